// The handler that skins a whole system dialog by handle: frame and caption from the skin's
// "DIALOG" and "FORMTITLE" sections, the small icon, the title buttons (hot and pressed states,
// faded in 12 ms steps when the skin allows glowing), the skinned system menu, the client
// background, the window region cut from the frame's transparent corners, the optional extended
// borders and the translucent move.
//
// It is made by the dialog provider (skin/windows/dials.h), which attaches the children's handlers
// too, and is tied to its window like every handler: Create<T> attaches it, DestroyHandler frees it.
// While attached it strips WS_SYSMENU from the window (the system draws no buttons and has no menu
// of its own); a handler that lets go of a live window gives the style and the region back.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/colors.h"
#include "skin/forms/border_owner.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/title_buttons.h"

namespace fw {
class TBitmap;
class TFont;
class TForm;
}  // namespace fw

namespace skin {

class TmvProvider;
class TmvSystemMenu;
class TmvMoveTimer;

/// The frame kind of a dialog, from its style.
enum TmvBorderStyle { mvbsDialog, mvbsSingle, mvbsNone, mvbsSizeable, mvbsToolWindow, mvbsSizeToolWin };

/// The handler that skins a whole system dialog known by its handle: frame, caption, icon, title buttons,
/// system menu, client background and region from the skin. The dialog provider (TmvProvider) makes and owns
/// it; TmvMainWnd::DestroyHandler frees it.
class TmvDialogWnd : public TmvScrollWnd, public TmvBorderOwner {
    FW_CLASS(TmvDialogWnd, TmvScrollWnd)
public:
    /// Makes the handler of the dialog Wnd (section "DIALOG" when SkinSection is empty); Create<TmvDialogWnd>
    /// attaches it.
    TmvDialogWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                 const std::string& SkinSection, bool Repaint);
    /// Frees the extended borders, the system menu, the move timer and the caption font.
    ~TmvDialogWnd() override;

    /// The end of construction: the system menu, the window's transitions and the menu painter.
    void Attach(bool Repaint) override;
    /// Gives a live window its WS_SYSMENU and its own region back.
    void RestoreStdParams() override;
    /// The dialog's messages: frame and client painting, hit tests and the title buttons, activation, moves
    /// and resizes, skin commands; the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;

    // ---- State ----
    std::vector<win::RECT> CornerRects;  ///< The frame's transparent corners, in window coordinates.
    int HotHitCode = 0;                  ///< The hot or pressed title element (an HT* code), 0 when none.
    bool DlgBtnPressed = false;          ///< True while a title button is held down.
    bool DlgRgnChanging = false;         ///< True while a region change of the dialog is under way.
    /// True while the dialog is the active window (the frame painted in its active state).
    bool FormActive = true;
    /// WM_PAINT only validates: the client is wholly painted from the skin (cleared for dialogs
    /// with edits, list boxes or combo boxes, which paint their client themselves).
    bool ClientPaintOff = true;
    /// The skin section of the caption band ("CAPTION"), -1 when the skin lacks it.
    int CaptionSkinIndex = -1;
    /// The timer of the translucent move (null when none runs); owned.
    std::unique_ptr<TmvMoveTimer> MoveTimer;
    bool Initialized = false;  ///< True once the first WM_ERASEBKGND was seen.
    /// A window covering the dialog while it is resized, holding its last image; owned (null when none).
    std::unique_ptr<fw::TForm> CoverWindow;
    /// The extended-border window of the dialog, null without extended borders.
    std::unique_ptr<TmvBorderForm> ExBorder;
    /// The dialog's title buttons: their places, hit codes, skin images and states.
    ///@{
    TsCaptionButton CloseButton, HelpButton, MaxButton, MinButton;
    ///@}
    /// The client rectangle when the dialog was last resized, in client coordinates.
    win::RECT PrevClientRect{};
    /// The client and window size at the start of a resize (read by the border window).
    ///@{
    win::SIZE SavedClientSize{}, SavedWindowSize{};
    ///@}
    win::HICON TitleIcon = nullptr;        ///< The small icon shown in the caption; not owned.
    std::unique_ptr<fw::TFont> TitleFont;  ///< The caption's font, made from the skin's caption font; owned.
    /// Blend on moving runs; the border window follows a resize.
    TsFormStates StateBits;
    /// The window's styles when InitParams ran.
    ///@{
    win::DWORD dwStyle = 0, dwExStyle = 0;
    ///@}
    bool RegionStale = true;  ///< True when the window region must be built anew before the next frame paint.
    /// The dialog's window rectangle in screen coordinates, as last read by CursorToPoint.
    win::RECT DialogRect{};
    TmvBorderStyle BorderStyle = mvbsSingle;   ///< The frame kind, from the dialog's styles.
    std::unique_ptr<fw::TBitmap> HeaderStrip;  ///< The caption rows of the frame, without buttons; owned.
    /// The skinned system menu shown instead of the window menu; owned.
    std::unique_ptr<TmvSystemMenu> SystemMenu;
    TmvProvider* Provider = nullptr;  ///< The provider that made this handler; not owned.

    // ---- Set-up ----
    /// Reads the styles, frame kind, icon, button images and caption font; strips WS_SYSMENU.
    void InitParams();
    /// Gives the title buttons their hit codes and the skin's button images (nothing without the skin's
    /// GLOBALINFO section).
    void UpdateIconsIndexes();
    /// Makes (for a captioned top-level dialog) or frees the extended borders.
    void InitExBorders(bool Value);

    // ---- Metrics ----
    /// The dialog's state bits (blend on moving runs, the border window follows a resize).
    TsFormStates FormState() const { return StateBits; }
    /// The margins of the extended borders' shadow in pixels; all 0 without extended borders.
    win::RECT ShadowSize() const;
    /// The caption's height in pixels: from the skin (UseSkin) or the system's metrics; 0 for a dialog
    /// without a caption.
    int CaptionHeight(bool UseSkin) const;
    /// The height of the frame above the client area (caption and top border), in pixels.
    int HeaderHeight() const;
    /// The height of the bottom border, in pixels.
    int BorderHeight() const;
    /// The distance of the client area from the window's left edge (shadow included), in pixels.
    int OffsetX() const;
    /// The distance of the client area from the window's top edge (shadow included), in pixels.
    int OffsetY() const;
    /// The rectangle of the caption's icon, in window coordinates.
    win::RECT IconRect() const;
    /// The width of Button's skin image, one state of it, in pixels (21 without one).
    int SysButtonWidth(const TsCaptionButton& Button) const;
    /// The height of the skin's button image MaskIndex in pixels (21 without one).
    int ButtonHeight(int MaskIndex) const;
    /// The width of all visible title buttons together, in pixels (0 without a close button).
    int TitleBtnsWidth() const;
    /// The width of the bar behind the title buttons drawn from the skin image MaskIndex: the buttons and the
    /// bar's two ends, in pixels.
    int BarWidth(int MaskIndex) const;
    /// Whether the title button shows (from the styles InitParams read).
    bool VisibleClose() const;
    /// Whether the maximize button shows.
    bool VisibleMax() const;
    /// Whether the minimize button shows.
    bool VisibleMin() const;
    /// Whether the help button shows.
    bool VisibleHelp() const;
    /// Whether the restore button shows instead of maximize.
    bool VisibleRestore() const;
    /// Whether the close button is enabled (the system menu's close item).
    bool EnabledClose() const;
    /// Whether the maximize button is enabled.
    bool EnabledMax() const;
    /// Whether the minimize button is enabled.
    bool EnabledMin() const;
    /// Whether the restore button is enabled.
    bool EnabledRestore() const;

    // ---- Painting ----
    /// Rebuilds the frame image in the cache bitmap when the background is stale.
    void PaintAll();
    /// The frame strips from the cache into a window DC.
    void PaintCaption(win::HDC DC);
    /// Draws the title buttons, each in its state, into the cache image.
    void PaintBorderIcons();
    /// The client background from the cache into a client DC.
    void PaintForm(win::HDC DC);
    /// Repaints the title button with the hit code HT on the window's frame.
    void RepaintButton(int HT);
    /// Draws the small icon into the cache image at IconRect.
    void DrawAppIcon();

    // ---- Title buttons and input ----
    /// The title button with the hit code HT (HTCLOSE, HTHELP, HTMAXBUTTON, HTMINBUTTON), null for another
    /// code.
    TsCaptionButton* ButtonOf(int HT);
    /// Makes HT the hot title element, the previous one cooled; Repaint repaints the buttons concerned.
    void SetHotHT(int HT, bool Repaint = true);
    /// Makes HT the pressed title element and repaints its button.
    void SetPressedHT(int HT);
    /// The hit code of the screen point in Message's LParam: a title button's code over a button, otherwise
    /// the frame's code; sets the hot element.
    int HTProcess(fw::TMessage& Message);
    /// The screen point (X, Y) in window coordinates; reads DialogRect.
    win::POINT CursorToPoint(int X, int Y);
    /// True when the screen point in Message's LParam lies on the outer two pixels of the frame or outside it
    /// (the hot element cleared then).
    bool AboveBorder(fw::TMessage& Message);
    /// Shows the skinned system menu at the screen point (X, Y).
    void DropSysMenu(int X, int Y);
    /// Stops the title buttons' fading.
    void KillAnimations();
    /// Answers WM_ACTIVATE: the frame repainted in the new active state.
    void Mv_WMActivate(fw::TMessage& Message);

    // ---- The owner of the extended-border window ----
    // (final: the border object asks them while the handler goes, see the destructor)
    /// The dialog's window.
    win::HWND BorderOwnerHandle() const final { return WndHandle; }
    /// The dialog's skin data.
    TsCommonData* BorderOwnerSkinData() const final { return SkinData; }
    /// The dialog's skin manager.
    TsSkinManager* BorderOwnerManager() const final { return Manager; }
    /// The caption's height (CaptionHeight).
    int BorderCaptionHeight(bool CheckSkin) const final { return CaptionHeight(CheckSkin); }
    /// The icon's rectangle (IconRect).
    win::RECT BorderIconRect() const final { return IconRect(); }
    /// The dialog's state bits (FormState).
    TsFormStates BorderFormState() const final { return FormState(); }
    /// The client area's offset in the window (OffsetX, OffsetY).
    win::POINT BorderClientOffset() const final { return win::POINT{OffsetX(), OffsetY()}; }
    /// The client size at the start of a resize.
    win::SIZE BorderSavedClientSize() const final { return SavedClientSize; }
    /// The window size at the start of a resize.
    win::SIZE BorderSavedWindowSize() const final { return SavedWindowSize; }
    /// The title button at P, window coordinates: 1 close, 2 help, 0 none.
    int BorderTitleButtonAt(win::POINT P) const final;
    /// Makes Code the hot title element and repaints.
    void BorderSetHotHT(int Code) final { SetHotHT(Code, true); }
    /// Stops the title buttons' fading.
    void BorderKillAnimations() final { KillAnimations(); }
    /// Starts the translucent move (StartBlendOnMovingDlg).
    void BorderStartBlendOnMoving() final;

protected:
    // A dialog lets go of its window as a plain window handler (UninitializeMVWnd).
    void LetGoOfWindow() override;

private:
    void PaintCaptionText(int Width, int HeaderBottom, bool FullMode);
    void ClientPaint(win::HDC DC);
    void NCPaint();
    // The router of mvWndProc: true when Message is answered, false when it goes on to the
    // inherited handling. The handlers below answer one message each; those returning bool may
    // leave it to the inherited handling.
    bool Route(fw::TMessage& Message);
    void FocusGot(fw::TMessage& Message);
    bool EnabledChanged(fw::TMessage& Message);
    bool TextChanged(fw::TMessage& Message);
    void Paint(fw::TMessage& Message);
    void EraseBackground(fw::TMessage& Message);
    void ShowWindow(fw::TMessage& Message);
    void DrawItem(fw::TMessage& Message);
    void HitTest(fw::TMessage& Message);
    bool NCActivate(fw::TMessage& Message);
    void NCLButtonDown(fw::TMessage& Message);
    void LButtonUp(fw::TMessage& Message);
    void NCLButtonDblClk(fw::TMessage& Message);
    void NCRButtonUp(fw::TMessage& Message);
    bool Command(fw::TMessage& Message);
    void CtlColorDlg(fw::TMessage& Message);
    // An edit's or list box's colours, for a skinned field: its section's background and font
    // colours, as the same control shows them on a skinned form. False for another child.
    bool CtlColorField(fw::TMessage& Message);
    void ControlsCreated(fw::TMessage& Message);
    void ControlsChanged(fw::TMessage& Message);
    // After the inherited handling of Msg (Wnd: the dialog as it was when the message came).
    void AfterInherited(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam);
    void Resize(fw::TMessage& Message);
    void WindowPosChanged(fw::TMessage& Message);
    void ButtonDown(fw::TMessage& Message);
    void ButtonUp(fw::TMessage& Message);
    bool SkinCommand(fw::TMessage& Message);
    // The scroll handler's handling of Message; false when the handler is no longer attached after it.
    [[nodiscard]] bool CallInherited(fw::TMessage& Message);
    TsSkinManager* SkinManager() const;
    // The styles the buttons follow: as InitParams read them, the window's own until then.
    win::DWORD SavedStyle() const;
    win::DWORD SavedExStyle() const;
    bool SysMenuStripped = false;
    bool ParamsRead = false;
    win::HBRUSH DialogBrush = nullptr;  // the answer to WM_CTLCOLORDLG, owned
    fw::TColor DialogBrushColour = 0;
    // The answers to WM_CTLCOLOREDIT and WM_CTLCOLORLISTBOX, one brush per colour; owned.
    std::vector<std::pair<fw::TColor, win::HBRUSH>> FieldBrushes;
};

/// The dialog's region: the transparent corner runs of the frame (collected by FillArOR) cut out
/// of the window rectangle, or the frame's inner rectangle with extended borders. Nothing for a
/// borderless dialog or a window that keeps its own region.
void FillArOR(TmvDialogWnd* Dlg);
/// The dialog's region from its corner runs, the window rectangle at (X, Y) without CornerRects; the caller
/// owns the region.
win::HRGN GetRgnFromArOR(TmvDialogWnd* Dlg, int X, int Y);
/// Builds the dialog's region anew (FillArOR) and sets it; Redraw repaints the window.
void UpdateRgn(TmvDialogWnd* Dlg, bool Redraw);
/// Drags the dialog translucent: its border window (or the dialog itself) runs the system's move loop
/// and the dialog follows when the drag ends. Nothing when it runs already or the manager's
/// blend-on-moving effect is off.
void StartBlendOnMovingDlg(TmvDialogWnd* Dialog);
/// Ends the translucent move: the dialog moved where the drag ended, opaque again and repainted.
void FinishBlendOnMovingDlg(TmvDialogWnd* Dialog);
/// Prints the dialog's child windows into DC at their places.
void PrintDialogControls(win::HWND Dialog, win::HDC DC);

}  // namespace skin
