/// @file
/// The masked edit: an edit whose text follows an edit mask ("!99/99/0000;1;_" and the like):
/// literal characters stay in place, each other position takes one character of its class, typing
/// overwrites position by position, and ValidateEdit checks that every required position is filled.
#pragma once

#include <string>
#include <vector>

#include "framework/vcl/stdctrls.h"

namespace fw {

/// Raised by ValidateEdit for an incomplete masked text.
class EDBEditError : public Exception {
public:
    using Exception::Exception;
};

/// An edit whose text follows an edit mask (see the file description).
class TCustomMaskEdit : public TCustomEdit {
    FW_CLASS(TCustomMaskEdit, TCustomEdit)
public:
    /// A masked edit owned by owner.
    explicit TCustomMaskEdit(TComponent* owner);
    /// The edit mask: the picture, then ";1" or ";0" (save literals or not) and ";" with the blank character.
    const std::string& EditMask() const { return editMask_; }
    /// Sets the edit mask (an empty mask makes a plain edit).
    void SetEditMask(const std::string& value);
    /// True when a mask is set.
    bool IsMasked() const { return !slots_.empty(); }
    /// The text as shown: literals and blank characters included.
    std::string EditText() const;
    /// Sets the text as shown, position by position.
    void SetEditText(const std::string& value);
    /// The text without blanks (spaces in their places) and, unless the mask saves them, without literals.
    std::string GetText() const override;
    void SetText(const std::string& value) override;
    /// EDBEditError when a required position is empty (the caret goes there).
    virtual void ValidateEdit();
    /// Empties every position.
    void Clear();
    /// The character shown in empty positions.
    char32_t BlankChar() const { return blank_; }
    void Dispatch(TMessage& m) override;
    /// Publishes the masked edit's properties for form descriptions.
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

/// The masked edit class that form descriptions name.
class TMaskEdit : public TCustomMaskEdit {
    FW_CLASS(TMaskEdit, TCustomMaskEdit)
public:
    /// A masked edit owned by owner.
    explicit TMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
};

}  // namespace fw
