// Handlers of container windows: framework panels (section chosen from their bevels), panel-like
// windows of a framework control found by handle (a six-pixel skinned margin around the window's
// own content) and embedded dialog pages (the section's background behind their children).
#pragma once

#include "skin/forms/sb_utils.h"

namespace skin {

/// The handler of a framework panel (or a panel-like window) known by its handle: its section, chosen from
/// the panel's bevels unless given, and its caption drawn into the skin data's cache and copied to the
/// window. Its creator owns it.
class TmvPanelWnd : public TmvMainWnd {
    FW_CLASS(TmvPanelWnd, TmvMainWnd)
public:
    /// With a host panel and an empty SkinSection the section follows the panel's bevels.
    TmvPanelWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                const std::string& SkinSection, bool Repaint);
    /// The panel's messages: paint, non-client paint, erasing and printing from the cache, caption changes
    /// and skin commands; the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// A panel that holds controls is redrawn whether it waited or not, erased, without its
    /// children; any other panel answers as the base does.
    bool AnswerParentUpdated() override;
    /// Draws the section in the panel's size and its caption into the skin data's cache image.
    virtual void PrepareCache();
    /// Paints the client area onto DC (null: the window's own) from the cache prepared anew.
    virtual void MV_WMPaint(win::HDC DC);
    /// Paints the border onto DC (null: the window DC) from the cache.
    void MV_WMNCPaint(win::HDC DC);
    /// Writes the panel's caption centred within R on Canvas, in the panel's font and the section's font
    /// colours (greyed when the panel is disabled).
    void WriteText(win::RECT R, fw::TCanvas* Canvas);
};

/// The section a panel with these bevels and border gets.
std::string PanelSection(int BevelOuter, int BevelInner, bool HasBorder);

/// The handler of a panel-like window of a framework control found by handle, or an embedded dialog page: a
/// six-pixel skinned margin (or the section's background) around the window's own content. Its creator owns
/// it.
class TmvDlgPanelWnd : public TmvMainWnd {
    FW_CLASS(TmvDlgPanelWnd, TmvMainWnd)
public:
    /// Makes the handler; WndControl is the framework control behind Wnd, when there is one.
    TmvDlgPanelWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                   const std::string& SkinSection, bool Repaint);
    /// Gives the control the skin's global colour.
    void SetSkinParams() override;
    /// The window's messages: paint and non-client paint from the cache, erasing swallowed, skin commands;
    /// the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// Draws the section in the window's size into the skin data's cache image.
    void PrepareCache();
    /// Paints the client area onto DC (null: the window's own) from the cache.
    void MV_WMPaint(win::HDC DC);
    /// Paints the border onto DC (null: the window DC) from the cache.
    void MV_WMNCPaint(win::HDC DC);

    /// The framework control behind the window (null for a foreign window); not owned.
    fw::TWinControl* WndControl = nullptr;

private:
    void TakeGlobalColor();
};

/// The handler of a transparent panel known by its handle: its background erased with the parent's image
/// behind it, its frame not painted. Its creator owns it.
class TmvTransPanelWnd : public TmvMainWnd {
    FW_CLASS(TmvTransPanelWnd, TmvMainWnd)
public:
    /// Made as a plain handler, given the same arguments.
    using TmvMainWnd::TmvMainWnd;
    /// The panel's messages: erasing paints the parent's background, the non-client paint is swallowed; the
    /// rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// Paints the parent's background behind the panel onto the message's device context (WParam).
    virtual void MV_WMPaint(fw::TMessage& Message);
};

}  // namespace skin
