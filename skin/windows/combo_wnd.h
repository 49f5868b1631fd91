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

/// The handler of a combo box known by its handle: the box paints its own content, then the handler paints
/// the 3-pixel frame and the drop-down button over it, and skins the drop-down list when it first appears.
/// Its creator owns it (and it owns the list's handler).
class TmvComboBoxWnd : public TmvEditWnd {
    FW_CLASS(TmvComboBoxWnd, TmvEditWnd)
public:
    /// Attaches as an edit-field handler would; the drop-down list is found when the box first asks for its
    /// colours.
    TmvComboBoxWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                   const std::string& SkinSection, bool Repaint);
    /// Frees the drop-down list's handler and the brush answered to the list.
    ~TmvComboBoxWnd() override;
    /// The combo box's messages: paint and print (content, frame, button), the list's colour requests,
    /// drop-down and close-up, mouse hover, skin commands; the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;

    /// The drop-down button in window coordinates (empty without a button).
    virtual win::RECT ButtonRect();
    /// The height of one row of the skin's combo glyph (16 without one).
    int ButtonHeight() const;
    /// True while the drop-down list is open.
    bool DroppedDown() const { return WindowsState().ComboDroppedDown; }
    /// Nothing: kept for the handlers that share the edit field's interface.
    void Invalidate() {}
    /// Paints the drop-down button ("COMBOBTN" in its state, with the skin's combo arrow glyph) onto DC.
    void PaintButton(win::HDC DC);
    /// Repaints the drop-down button on the window.
    void RepaintButton();
    /// Writes the current text into the cache image.
    void PaintText();
    /// The cache of a simple combo box: only its edit field is framed.
    void PrepareSimple();

    win::HWND ListHandle = nullptr;  ///< The window of the drop-down list (null until it first shows).
    /// The drop-down list's handler, owned by this handler (null until the list first shows).
    TmvComboListWnd* ListHandler = nullptr;
    /// True while the list is being skinned, so the colour request it triggers is not answered twice.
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

/// The handler of a combo box's drop-down list window (or of a simple combo box's list): a flat frame,
/// skinned scroll bars and the section's colours. The combo box's handler owns it.
class TmvComboListWnd : public TmvEditWnd {
    FW_CLASS(TmvComboListWnd, TmvEditWnd)
public:
    /// SimpleStyle: the list of a simple combo box, always shown below the edit field.
    TmvComboListWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                    const std::string& SkinSection, bool Repaint, bool SimpleStyle = false);
    /// Attaches to the list window and, for an open drop-down list, prepares its flat frame.
    void Attach(bool Repaint) override;
    /// The list's messages: non-client paint (flat frame and scroll bars), print, showing and hiding, mouse
    /// release; the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// The open drop-down list (not of a simple combo box, not a control of its own) keeps the capture.
    bool KeepsCaptureAfterPress() const override;

    bool ListShown = false;    ///< True while the drop-down list is shown.
    bool SimpleStyle = false;  ///< True for the list of a simple combo box (always shown).

protected:
    bool DropsVisualStyle(const std::string& SkinSection, bool Repaint) const override;

private:
    void PrepareListFrame();
    void GeneralPath(fw::TMessage& Message);
    void OnNCPaint(fw::TMessage& Message);
    void OnLButtonUp(fw::TMessage& Message);
    void OnPrint(fw::TMessage& Message);
};

/// The combo control of another maker whose drop-down list is a list-box child control created on
/// demand: the list box gets a skin data and an edit handler of its own when it appears.
class TmvWWComboBoxWnd : public TmvComboBoxWnd {
    FW_CLASS(TmvWWComboBoxWnd, TmvComboBoxWnd)
public:
    /// Made with Create<TmvWWComboBoxWnd>(Control->Handle(), ..., Control).
    TmvWWComboBoxWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                     const std::string& SkinSection, bool Repaint, fw::TWinControl* Control = nullptr);
    /// Frees the list box's handler and skin data.
    ~TmvWWComboBoxWnd() override;
    /// The drop-down button in window coordinates: the rightmost square of the box's height, empty when the
    /// control shows no button.
    win::RECT ButtonRect() override;
    /// The combo control's messages: the list box child skinned when it appears, the rest as a combo box's.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// Whether Control shows a drop-down button: true for a framework combo box in a drop-down style and for
    /// any control that is not a framework combo box.
    static bool GetShowButton(fw::TWinControl* Control);

    /// The list-box child control holding the drop-down list (null until it first appears); not owned.
    fw::TCustomListBox* DropList = nullptr;
    /// The scroll handler of the drop-down list box, owned by this handler.
    TmvScrollWnd* DropListHandler = nullptr;
    /// The skin data of the drop-down list box, owned by this handler.
    std::unique_ptr<TsCommonData> DropListSkinData;
    /// True when the control shows a drop-down button (GetShowButton at construction).
    bool ButtonShown = false;

private:
    void TakeUpDropList();
};

}  // namespace skin
