// The base of the bordered scrolling handlers and the handler of an MDI client window.
//
// TmvBaseWnd rebuilds its window's cache on request, repaints the frame after resizing and enabling
// and refreshes the skinned bars after scrolling; the edit-like handlers derive from it.
//
// TmvMDIWnd skins the client window of a skinned MDI parent form: the client's background and
// border come from the parent provider's painted form image (its "MDIAREA" area), its scroll bars
// are skinned, thumb dragging scrolls once on release, and the parent's provider hears about child
// changes so that its menu line shows the right child icon and buttons.
#pragma once

#include "skin/forms/sb_utils.h"

namespace fw {
class TCustomForm;
}

namespace skin {

class TsSkinProvider;

/// The base of the bordered scrolling handlers: rebuilds its window's cache on request, repaints the frame
/// after resizing and enabling and refreshes the skinned bars after scrolling.
class TmvBaseWnd : public TmvScrollWnd {
    FW_CLASS(TmvBaseWnd, TmvScrollWnd)
public:
    /// Made as a scroll handler, given the same arguments.
    using TmvScrollWnd::TmvScrollWnd;
    /// The window's messages: skin refresh commands, resizing, enabling and scrolling; the rest as a scroll
    /// handler's.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
};

/// The handler of the client window of a skinned MDI parent form: background and border from the parent
/// provider's painted image, skinned scroll bars, and the provider told of child changes. Made by
/// MakeMdiClientHandler, freed by FreeMdiClientHandler.
class TmvMDIWnd : public TmvBaseWnd {
    FW_CLASS(TmvMDIWnd, TmvBaseWnd)
    // Made and attached here only (its fields are needed while it attaches).
    friend TmvMDIWnd* MakeMdiClientHandler(win::HWND Client, fw::TCustomForm* Parent,
                                           TsSkinProvider* Provider);

public:
    /// Made as a scroll handler, given the same arguments; MakeMdiClientHandler fills its fields before
    /// attaching it.
    using TmvBaseWnd::TmvBaseWnd;
    /// Nothing of its own: the window was given back before.
    ~TmvMDIWnd() override;
    /// The client's messages: background and border from the form image, child activation, maximizing and
    /// restoring reported to the parent's provider, thumb dragging scrolling once on release.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// The client's bars lie over the MDI parent's painted image.
    bool BarImageOffset(win::HWND Wnd, win::POINT& Offset) const override;

    fw::TCustomForm* MDIParentForm = nullptr;  ///< The MDI parent whose client is handled; not owned.
    /// The parent provider's skin data (its cache holds the form's image); not owned.
    TsCommonData* ProviderSkinData = nullptr;
    TsSkinProvider* Provider = nullptr;  ///< The parent form's skin provider; not owned.

    /// The client area's place in the provider's form image.
    win::RECT ClientPlace() const;
    /// Copies the client background from the provider's form image (PrintMode: no client edge).
    void PaintClientBackground(win::HDC DC, bool PrintMode);
    /// The client's frame strips from the form image (or in the form colour).
    void PaintClientBorder(win::HDC DC);
    /// With a maximized child, the form paints the background of its splitters.
    void UpdateGraphControls();

private:
    bool SkinnedMDI() const;
    bool MaximizedChild() const;
    bool HandleMDIMessage(fw::TMessage& Message);
};

/// The handler of the client window Client of Parent, a skinned MDI parent form whose provider is
/// Provider (section "CHECKBOX", the provider's manager), attached.
TmvMDIWnd* MakeMdiClientHandler(win::HWND Client, fw::TCustomForm* Parent, TsSkinProvider* Provider);
/// Gives the client window back (a handler whose window is gone was detached with it) and frees the
/// handler (kept as a pass-through while somebody subclassed after it).
void FreeMdiClientHandler(TmvMDIWnd* Handler);

}  // namespace skin
