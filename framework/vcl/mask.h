/// @file
/// The masked edit: an edit whose text follows an edit mask ("!99/99/0000;1;_" and the like):
/// literal characters stay in place, each other position takes one character of its class, typing
/// overwrites position by position, and ValidateEdit checks that every required position is filled.
#pragma once

#include <string>
#include <vector>

#include "framework/vcl/stdctrls.h"

namespace fw {

class EDBEditError : public Exception {
public:
    using Exception::Exception;
};

class TCustomMaskEdit : public TCustomEdit {
    FW_CLASS(TCustomMaskEdit, TCustomEdit)
public:
    explicit TCustomMaskEdit(TComponent* owner);
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(const std::string& value);
    bool IsMasked() const { return !slots_.empty(); }
    /// The text as shown: literals and blank characters included.
    std::string EditText() const;
    void SetEditText(const std::string& value);
    /// The text without blanks (spaces in their places) and, unless the mask saves them, without literals.
    std::string GetText() const override;
    void SetText(const std::string& value) override;
    /// EDBEditError when a required position is empty (the caret goes there).
    virtual void ValidateEdit();
    void Clear();
    /// The character shown in empty positions.
    char32_t BlankChar() const { return blank_; }
    void Dispatch(TMessage& m) override;
    static void Publish(TPublisher<TCustomMaskEdit>& p);

protected:
    void CreateWnd() override;

private:
    struct Slot {
        bool literal = false;
        char32_t ch = 0;     ///< literal character
        char cls = 0;        ///< L l A a C c 0 9 #
        int caseMode = 0;    ///< 1 upper, -1 lower
        char32_t value = 0;  ///< 0: empty
    };
    void ParseMask();
    bool Accepts(const Slot& s, char32_t c) const;
    int NextEditable(int from) const;
    int PrevEditable(int before) const;
    void Show(int caret);
    bool TypeChar(char32_t c);
    void Erase(bool backwards);
    int Caret();
    std::string editMask_;
    std::vector<Slot> slots_;
    bool saveLiterals_ = true;
    char32_t blank_ = '_';
};

class TMaskEdit : public TCustomMaskEdit {
    FW_CLASS(TMaskEdit, TCustomMaskEdit)
public:
    explicit TMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
};

}  // namespace fw
