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

// The frame kind of a dialog, from its style.
enum TmvBorderStyle { mvbsDialog, mvbsSingle, mvbsNone, mvbsSizeable, mvbsToolWindow, mvbsSizeToolWin };

class TmvDialogWnd : public TmvScrollWnd, public TmvBorderOwner {
    FW_CLASS(TmvDialogWnd, TmvScrollWnd)
public:
    TmvDialogWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                 const std::string& SkinSection, bool Repaint);
    ~TmvDialogWnd() override;

    // The end of construction: the system menu, the window's transitions and the menu painter.
    void Attach(bool Repaint) override;
    // Gives a live window its WS_SYSMENU and its own region back.
    void RestoreStdParams() override;
    void mvWndProc(fw::TMessage& Message) override;

    // ---- State ----
    std::vector<win::RECT> CornerRects;  // transparent corners of the frame (window coordinates)
    int HotHitCode = 0;                  // the hot or pressed title element, 0 when none
    bool DlgBtnPressed = false;          // a title button is held down
    bool DlgRgnChanging = false;         // a region change of the dialog is under way
    bool FormActive = true;
    // WM_PAINT only validates: the client is wholly painted from the skin (cleared for dialogs
    // with edits, list boxes or combo boxes, which paint their client themselves).
    bool ClientPaintOff = true;
    int CaptionSkinIndex = -1;
    std::unique_ptr<TmvMoveTimer> MoveTimer;
    bool Initialized = false;  // the first WM_ERASEBKGND was seen
    std::unique_ptr<fw::TForm> CoverWindow;
    // The extended-border window of the dialog, null without extended borders.
    std::unique_ptr<TmvBorderForm> ExBorder;
    TsCaptionButton CloseButton, HelpButton, MaxButton, MinButton;
    win::RECT PrevClientRect{};
    // The client and window size at the start of a resize (read by the border window).
    win::SIZE SavedClientSize{}, SavedWindowSize{};
    win::HICON TitleIcon = nullptr;  // not owned
    std::unique_ptr<fw::TFont> TitleFont;
    // Blend on moving runs; the border window follows a resize.
    TsFormStates StateBits;
    win::DWORD dwStyle = 0, dwExStyle = 0;  // the window's styles when InitParams ran
    bool RegionStale = true;
    win::RECT DialogRect{};
    TmvBorderStyle BorderStyle = mvbsSingle;
    std::unique_ptr<fw::TBitmap> HeaderStrip;  // the caption rows of the frame, without buttons
    std::unique_ptr<TmvSystemMenu> SystemMenu;
    TmvProvider* Provider = nullptr;

    // ---- Set-up ----
    // Reads the styles, frame kind, icon, button images and caption font; strips WS_SYSMENU.
    void InitParams();
    void UpdateIconsIndexes();
    // Makes (for a captioned top-level dialog) or frees the extended borders.
    void InitExBorders(bool Value);

    // ---- Metrics ----
    TsFormStates FormState() const { return StateBits; }
    win::RECT ShadowSize() const;
    int CaptionHeight(bool UseSkin) const;
    int HeaderHeight() const;
    int BorderHeight() const;
    int OffsetX() const;
    int OffsetY() const;
    win::RECT IconRect() const;
    int SysButtonWidth(const TsCaptionButton& Button) const;
    int ButtonHeight(int MaskIndex) const;
    int TitleBtnsWidth() const;
    int BarWidth(int MaskIndex) const;
    bool VisibleClose() const;
    bool VisibleMax() const;
    bool VisibleMin() const;
    bool VisibleHelp() const;
    bool VisibleRestore() const;
    bool EnabledClose() const;
    bool EnabledMax() const;
    bool EnabledMin() const;
    bool EnabledRestore() const;

    // ---- Painting ----
    // Rebuilds the frame image in the cache bitmap when the background is stale.
    void PaintAll();
    // The frame strips from the cache into a window DC.
    void PaintCaption(win::HDC DC);
    void PaintBorderIcons();
    // The client background from the cache into a client DC.
    void PaintForm(win::HDC DC);
    void RepaintButton(int HT);
    void DrawAppIcon();

    // ---- Title buttons and input ----
    TsCaptionButton* ButtonOf(int HT);
    void SetHotHT(int HT, bool Repaint = true);
    void SetPressedHT(int HT);
    int HTProcess(fw::TMessage& Message);
    win::POINT CursorToPoint(int X, int Y);
    bool AboveBorder(fw::TMessage& Message);
    void DropSysMenu(int X, int Y);
    void KillAnimations();
    void Mv_WMActivate(fw::TMessage& Message);

    // ---- The owner of the extended-border window ----
    // (final: the border object asks them while the handler goes, see the destructor)
    win::HWND BorderOwnerHandle() const final { return WndHandle; }
    TsCommonData* BorderOwnerSkinData() const final { return SkinData; }
    TsSkinManager* BorderOwnerManager() const final { return Manager; }
    int BorderCaptionHeight(bool CheckSkin) const final { return CaptionHeight(CheckSkin); }
    win::RECT BorderIconRect() const final { return IconRect(); }
    TsFormStates BorderFormState() const final { return FormState(); }
    win::POINT BorderClientOffset() const final { return win::POINT{OffsetX(), OffsetY()}; }
    win::SIZE BorderSavedClientSize() const final { return SavedClientSize; }
    win::SIZE BorderSavedWindowSize() const final { return SavedWindowSize; }
    int BorderTitleButtonAt(win::POINT P) const final;
    void BorderSetHotHT(int Code) final { SetHotHT(Code, true); }
    void BorderKillAnimations() final { KillAnimations(); }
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
    void ControlsCreated(fw::TMessage& Message);
    void ControlsChanged(fw::TMessage& Message);
    // After the inherited handling of Msg (Wnd: the dialog as it was when the message came).
    void AfterInherited(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam);
    void Resize(fw::TMessage& Message);
    void WindowPosChanged(fw::TMessage& Message);
    void ButtonDown(fw::TMessage& Message);
    void ButtonUp(fw::TMessage& Message);
    bool SkinCommand(fw::TMessage& Message);
    void CallInherited(fw::TMessage& Message);
    TsSkinManager* SkinManager() const;
    // The styles the buttons follow: as InitParams read them, the window's own until then.
    win::DWORD SavedStyle() const;
    win::DWORD SavedExStyle() const;
    bool SysMenuStripped = false;
    bool ParamsRead = false;
    win::HBRUSH DialogBrush = nullptr;  // the answer to WM_CTLCOLORDLG, owned
    fw::TColor DialogBrushColour = 0;
};

// The dialog's region: the transparent corner runs of the frame (collected by FillArOR) cut out
// of the window rectangle, or the frame's inner rectangle with extended borders. Nothing for a
// borderless dialog or a window that keeps its own region.
void FillArOR(TmvDialogWnd* Dlg);
win::HRGN GetRgnFromArOR(TmvDialogWnd* Dlg, int X, int Y);
void UpdateRgn(TmvDialogWnd* Dlg, bool Redraw);
// Drags the dialog translucent: its border window (or the dialog itself) runs the system's move loop
// and the dialog follows when the drag ends. Nothing when it runs already or the manager's
// blend-on-moving effect is off.
void StartBlendOnMovingDlg(TmvDialogWnd* Dialog);
void FinishBlendOnMovingDlg(TmvDialogWnd* Dialog);
// Prints the dialog's child windows into DC at their places.
void PrintDialogControls(win::HWND Dialog, win::HDC DC);

}  // namespace skin
