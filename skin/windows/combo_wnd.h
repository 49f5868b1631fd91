// The handlers of the two windows of a combo box, and the handler of a combo control whose
// drop-down list is a list-box control of its own.
//
// TmvComboBoxWnd lets the combo box paint its content, then paints the 3-pixel frame from its
// section's cache image and the drop-down button ("COMBOBTN" with the skin's combo arrow glyph)
// over it. When the combo box first asks for the colours of its drop-down list, it attaches a
// TmvComboListWnd to the list window: a flat frame, skinned scroll bars and the section's colours.
// The list handler leaves the mouse capture of an open drop-down list where it is when a press on
// its scroll bars ends, so the open list keeps watching the mouse.
#pragma once

#include <memory>

#include "skin/windows/edit_wnd.h"
#include "skin/windows/windows_state.h"

namespace fw {
class TWinControl;
class TCustomListBox;
}  // namespace fw

namespace skin {

class TmvComboListWnd;

class TmvComboBoxWnd : public TmvEditWnd {
    FW_CLASS(TmvComboBoxWnd, TmvEditWnd)
public:
    TmvComboBoxWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                   const std::string& SkinSection, bool Repaint);
    ~TmvComboBoxWnd() override;
    void mvWndProc(fw::TMessage& Message) override;

    // The drop-down button in window coordinates (empty without a button).
    virtual win::RECT ButtonRect();
    // The height of one row of the skin's combo glyph (16 without one).
    int ButtonHeight() const;
    bool DroppedDown() const { return WindowsState().ComboDroppedDown; }
    void Invalidate() {}
    void PaintButton(win::HDC DC);
    void RepaintButton();
    // Writes the current text into the cache image.
    void PaintText();
    // The cache of a simple combo box: only its edit field is framed.
    void PrepareSimple();

    win::HWND ListHandle = nullptr;
    TmvComboListWnd* ListHandler = nullptr;  // owned
    bool ListOpening = false;

protected:
    int WindowHeight() const;

private:
    void OnPaint(fw::TMessage& Message);
    void OnCtlColorListBox(fw::TMessage& Message);
    void OnPrint(fw::TMessage& Message);
    void FreeList();
    win::HBRUSH listBrush_ = nullptr;  // the brush answered to the list's colour requests
    win::COLORREF listBrushColor_ = 0;
};

class TmvComboListWnd : public TmvEditWnd {
    FW_CLASS(TmvComboListWnd, TmvEditWnd)
public:
    TmvComboListWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                    const std::string& SkinSection, bool Repaint, bool SimpleStyle = false);
    void Attach(bool Repaint) override;
    void mvWndProc(fw::TMessage& Message) override;
    // The open drop-down list (not of a simple combo box, not a control of its own) keeps the capture.
    bool KeepsCaptureAfterPress() const override;

    bool ListShown = false;
    bool SimpleStyle = false;

protected:
    bool DropsVisualStyle(const std::string& SkinSection, bool Repaint) const override;

private:
    void PrepareListFrame();
    void GeneralPath(fw::TMessage& Message);
    void OnNCPaint(fw::TMessage& Message);
    void OnLButtonUp(fw::TMessage& Message);
    void OnPrint(fw::TMessage& Message);
};

// The combo control of another maker whose drop-down list is a list-box child control created on
// demand: the list box gets a skin data and an edit handler of its own when it appears.
class TmvWWComboBoxWnd : public TmvComboBoxWnd {
    FW_CLASS(TmvWWComboBoxWnd, TmvComboBoxWnd)
public:
    // Made with Create<TmvWWComboBoxWnd>(Control->Handle(), ..., Control).
    TmvWWComboBoxWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                     const std::string& SkinSection, bool Repaint, fw::TWinControl* Control = nullptr);
    ~TmvWWComboBoxWnd() override;
    win::RECT ButtonRect() override;
    void mvWndProc(fw::TMessage& Message) override;
    static bool GetShowButton(fw::TWinControl* Control);

    fw::TCustomListBox* DropList = nullptr;
    TmvScrollWnd* DropListHandler = nullptr;  // owned
    std::unique_ptr<TsCommonData> DropListSkinData;
    bool ButtonShown = false;

private:
    void TakeUpDropList();
};

}  // namespace skin
