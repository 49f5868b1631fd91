// The handler of a bordered, possibly scrolling window: edits and memos, list boxes, the drop-down
// lists of combo boxes, and the base of the list-view, grid, tree-view and combo handlers.
//
// It paints the window's border from its section's cache image (section "EDIT" unless the creator
// names another), skinned scroll bars, gives a control the skin's background and font colours,
// repaints the frame when the control gains or loses the focus, refreshes the bars whenever the
// content may have scrolled, and composes the whole window for WM_PRINT.
#pragma once

#include "skin/windows/mdi_wnd.h"

namespace skin {

/// The handler of a bordered, possibly scrolling window known by its handle (edits, memos, list boxes, combo
/// lists): the border from its section's cache image, skinned scroll bars and the skin's colours. Its creator
/// owns it and frees it with TmvMainWnd::DestroyHandler.
class TmvEditWnd : public TmvBaseWnd {
    FW_CLASS(TmvEditWnd, TmvBaseWnd)
public:
    /// Unlike the base, the section is always set (SkinSection, or "EDIT" when empty), also over one
    /// the skin data had.
    TmvEditWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
               const std::string& SkinSection, bool Repaint);
    /// Attaches to the window and, unless the window keeps them, switches its visual styles off.
    void Attach(bool Repaint) override;
    /// Keeps the control's own colours (Color, the font colour, a FocusColor where the class has one) to give
    /// back later.
    void SaveStdParams() override;
    /// Gives the control its own colours back.
    void RestoreStdParams() override;
    /// Gives the control the skin's background and font colours.
    void SetSkinParams() override;
    /// The window's messages: border and scroll-bar painting, focus changes repainting the frame, scrolling
    /// and content changes refreshing the bars, WM_PRINT composing the whole window, skin commands; the rest
    /// passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// Erased as well (the edit paints its background on WM_ERASEBKGND, see kParentUpdatedRedraw) and
    /// painted at once; the command goes on to the replaced procedure as well.
    bool AnswerParentUpdated() override;

    /// The background colour given to the control: the section's colour, clWindow in a dialog.
    fw::TColor BackColor = 0;
    fw::TColor SavedFocusColor = 0;  ///< The control's own FocusColor, given back when the skin lets go.
    fw::TColor ListFrameColor = 0;   ///< The colour of a list's flat frame; 0 for none.

protected:
    // Whether visual styles are switched off for the window (a combo list created without repaint
    // keeps them).
    virtual bool DropsVisualStyle(const std::string& SkinSection, bool Repaint) const;
    // Refreshes the geometry fields from the window.
    void RefreshGeometry();
    // Paints the frame strips (LeftEdge wide) from the cache into DC.
    void CopyFrame(win::HDC DC);

private:
    bool FramePainting() const;
    bool DCIsEmpty(win::HDC DC) const;
    void OnPaint(fw::TMessage& Message);
    bool OnEraseBkgnd(fw::TMessage& Message);
    void OnNCPaint(fw::TMessage& Message);
    void OnPrint(fw::TMessage& Message);
    void AfterBase(win::UINT Msg, fw::TMessage& Message);
    bool visualStylesOff_ = false;
};

/// Lets the parent's background show through the transparent corner pixels of the skin border in a
/// handled window's cache image. Callers pass State 0.
void UpdateWndCorners(TsCommonData* SkinData, int State, TmvMainWnd* Handler);

}  // namespace skin
