// The handler of a common-controls tool bar known by its handle: the bar painted entirely by the
// handler from its section, with skinned buttons (section "TOOLBUTTON"), separators ("DIVIDER"),
// images, drop-down arrows and captions.
//
// The handler of a status bar known by its handle: the bar painted from its section (by default
// "STATUSBAR") with the panel frames, the dividers between parts and the panel texts; owner-drawn
// panels of a framework status bar are drawn by the bar's own event over the skinned background.
#pragma once

#include "framework/vcl/bars.h"
#include "skin/forms/sb_utils.h"

namespace skin {

/// The handler of a common-controls tool bar known by its handle: paints the whole bar, its buttons,
/// separators, images and captions from the skin, in a cache image copied to the window.
class TmvToolBarWnd : public TmvMainWnd {
    FW_CLASS(TmvToolBarWnd, TmvMainWnd)
public:
    using TmvMainWnd::TmvMainWnd;
    /// The tool bar's messages: paint, print and non-client paint from the cache, skin commands, and the rest
    /// passed on to the bar's own procedure.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// Skinned, the tool bar waits as a control does, for an updating ancestor too, then is redrawn
    /// as the base redraws; otherwise the base's answer.
    bool AnswerParentUpdated() override;

    /// Paints the client area: the cache prepared anew and copied to the window's device context (the
    /// message's, or one of its own).
    void MV_WMPaint(fw::TMessage& Message);
    /// Paints the frame around the client area from the cache image.
    void MV_WMNCPaint(fw::TMessage& Message);
    /// Prints the whole bar, frame and buttons, into the device context the message carries.
    void MV_WMPrint(fw::TMessage& Message);
    /// Draws the bar's section and its buttons into the skin data's cache image.
    void PrepareCache();
    /// Draws every visible button into Bitmap, the cache image, at its place in the client area.
    void DrawButtons(fw::TBitmap* Bitmap);
    /// Draws the button Index within R on DC: its section in its state, image, drop-down arrow and caption.
    void DrawBtn(int Index, const win::RECT& R, win::HDC DC);
    /// The number of buttons on the bar, separators included.
    int Count() const;
    /// The rectangle of the button Index, in client coordinates, as the bar reports it.
    win::RECT ButtonRect(int Index) const;

    win::RECT ClientArea{};  ///< The client rectangle measured when the cache was last prepared.
    int FrameWidth = 0;      ///< The width of the frame around the client area, in pixels.

private:
    bool Updating();
};

/// The handler of a framework tool bar: it takes over the bar's advanced custom-draw events and paints
/// the bar from its section (by default "TOOLBAR") and each button from "TOOLBUTTON" in its state (hot
/// under the mouse, pressed when down or checked), drop-down buttons with a framed arrow part.
/// The handler is made by the control adapter, which owns it.
class TmvToolBarVCLWnd : public TmvMainWnd {
    FW_CLASS(TmvToolBarVCLWnd, TmvMainWnd)
public:
    /// Takes HostToolBar from the control behind Wnd and hooks its custom-draw events.
    TmvToolBarVCLWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                     const std::string& SkinSection, bool Repaint);
    /// The framework bar's messages: skin commands (refreshing, removing the skin), mouse tracking for the
    /// hot button, and painting through the custom-draw events.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// Gives the bar back its own drawing (the events cleared).
    void RestoreStdParams() override;

    /// The bar's background event: paints the bar's section from its cache image and says the default drawing
    /// is not wanted.
    void OurAdvancedCustomDraw(fw::TToolBar* Sender, const win::RECT& ARect, fw::TCustomDrawStage Stage,
                               bool& DefaultDraw);
    /// The event of one button: paints Button from "TOOLBUTTON" in its state, with image, caption and
    /// drop-down arrow, and says the default drawing is not wanted.
    void OurAdvancedCustomDrawButton(fw::TToolBar* Sender, fw::TToolButton* Button,
                                     fw::TCustomDrawState State, fw::TCustomDrawStage Stage,
                                     fw::TTBCustomDrawFlags& Flags, bool& DefaultDraw);
    /// Draws the bar's section, its size and state, into the skin data's cache image.
    void PrepareCache();
    /// Repaints the button Index (nothing for an index out of range).
    void RepaintButton(int Index);
    /// The index of the button under P (client coordinates), -1 over no button.
    int IndexByMouse(win::POINT P) const;
    /// Paints the bands around the client area (the bar's edges) onto DC from the cache image, the
    /// client area left alone.
    void WMNCPaint(win::HDC DC);
    /// The client rectangle in window coordinates (as the client rectangle when it is the whole bar).
    win::RECT DisplayRect() const;

    fw::TToolBar* HostToolBar = nullptr;  ///< The framework tool bar handled; not owned.
    /// The button whose drop-down menu is open, painted pressed until it closes; not owned.
    fw::TToolButton* DroppedButton = nullptr;
    int HotIndex = -1;  ///< The index of the button under the mouse, painted hot; -1 for none.

private:
    void InstallEvents();
    // Copies the four bands of the cache image around C (window coordinates) onto DC.
    void CopyBands(win::HDC DC, const win::RECT& C);
    // The whole bar, edges and client area, printed into DC.
    void Print(win::HDC DC);
    // The button the notification names becomes the one whose menu is open.
    void DropDownNotified(const win::NMHDR* Header);
};

/// The handler of a status bar known by its handle: the bar, its panels, dividers and texts painted from the
/// skin (by default section "STATUSBAR"). The control adapter owns it.
class TmvStatusBarWnd : public TmvMainWnd {
    FW_CLASS(TmvStatusBarWnd, TmvMainWnd)
public:
    /// Takes HostStatusBar from the control behind Wnd (null for a bar that is not the framework's).
    TmvStatusBarWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                    const std::string& SkinSection, bool Repaint);
    /// The status bar's messages: paint and non-client paint from the cache, size changes, skin commands; the
    /// rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;

    /// Paints the client area onto DC (null: the window's own device context) from the cache prepared anew.
    void WMPaint(win::HDC DC);
    /// Paints the frame onto DC (null: the window's own device context).
    void WMNCPaint(win::HDC DC);
    /// Draws the bar's section, its size and state, into the skin data's cache image, then its panels.
    void PrepareCache();
    /// Draws every part of the bar (or the single simple panel) into the cache image.
    void PaintPanels();
    /// Draws the part Index within R into the cache image: its frame, its text, or for an owner-drawn panel
    /// of a framework bar the bar's own drawing event.
    void InternalDrawPanel(int Index, const win::RECT& R);
    /// The rectangle of the part Index, in client coordinates.
    win::RECT PartRect(int Index) const;
    /// The number of parts of the bar.
    int PartsCount() const;
    /// The text of the part Index as the bar holds it (UTF-8).
    std::string PartText(int Index) const;
    /// True while the bar shows one simple panel instead of its parts.
    bool SimplePanel() const;

    /// The framework status bar handled (null for another maker's bar); not owned.
    fw::TStatusBar* HostStatusBar = nullptr;
};

}  // namespace skin
