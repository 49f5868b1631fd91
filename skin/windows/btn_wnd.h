// Handlers of push buttons and bitmap buttons known by handle: the whole button (section in its
// state, caption, focus frame and, for bitmap buttons, the glyph) is drawn into the skin data's cache
// and copied to the window; the skin's hover state follows the mouse.
#pragma once

#include "skin/forms/sb_utils.h"

namespace skin {

/// The handler of a push button known by its handle: the whole button (its section in its state, caption and
/// focus frame) drawn into the skin data's cache and copied to the window, the skin's hover state following
/// the mouse. Its creator owns it and frees it with TmvMainWnd::DestroyHandler.
class TmvBtnWnd : public TmvMainWnd {
    FW_CLASS(TmvBtnWnd, TmvMainWnd)
public:
    /// An empty SkinSection makes the section "BUTTON" (replacing one the skin data had).
    TmvBtnWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
              const std::string& SkinSection, bool Repaint);
    /// The button's messages: paint and print from the cache, mouse hover and press, focus and state changes
    /// repainting it, skin commands; the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// The base's answer whatever the skin manager's state (the base answers only while it is
    /// active): a button paints again in every case.
    bool AnswerParentUpdated() override;

    /// Writes the caption into the cache image, in the section's font colour for the button's state, with the
    /// focus frame when the button has the focus.
    virtual void DrawCaption();
    /// Draws the glyph into the cache image; a plain push button has none.
    virtual void DrawGlyph() {}
    /// The glyph's size in pixels; a plain push button has none (0 by 0).
    virtual win::SIZE GlyphSize() { return win::SIZE{0, 0}; }
    /// Writes the caption within R into the cache image with the text-drawing Flags (DT_* values); R may be
    /// changed by a measuring call (DT_CALCRECT).
    virtual void DoDrawText(win::RECT& R, win::UINT Flags);
    /// The rectangle the caption is written in, in window coordinates.
    virtual win::RECT CaptionRect();
    /// The widest the caption may be, in pixels: the button's width less its margins.
    virtual int MaxCaptionWidth();
    /// The size of the caption as written, in pixels.
    virtual win::SIZE TextRectSize();
    /// Paints the section in the button's state, then the glyph and the caption, into the skin data's cache
    /// image.
    virtual void PrepareCache();

    /// The skin state painted: 2 pressed, 1 focused, hovered or default, 0 otherwise.
    int CurrentState();
    /// The window's style bits (GWL_STYLE), which say the kind of button (push, default, owner drawn ...).
    win::DWORD CtrlStyle() const;
    /// True while the button is pressed (BM_GETSTATE).
    bool Down() const;
    /// Prepares the cache anew and copies it to the window.
    void Repaint();
    /// Answers a paint message: the cache prepared anew (when stale) and copied to the message's device
    /// context or the window's own.
    void MV_WMPaint(fw::TMessage& Message);

private:
    void SetHovered(bool Hovered);
    void AfterMouseMove();
};

/// The handler of a bitmap button known by its handle: a push button whose glyph, the window's bitmap or
/// icon, is drawn beside the caption.
class TmvBitBtnWnd : public TmvBtnWnd {
    FW_CLASS(TmvBitBtnWnd, TmvBtnWnd)
public:
    /// Made as a push button's handler, given the same arguments.
    using TmvBtnWnd::TmvBtnWnd;
    /// Draws the window's bitmap or icon into the cache image at GlyphRect, greyed when the button is
    /// disabled.
    void DrawGlyph() override;
    /// The size of the window's bitmap or icon in pixels (0 by 0 without one).
    win::SIZE GlyphSize() override;
    /// The caption's rectangle beside the glyph, in window coordinates.
    win::RECT CaptionRect() override;
    /// The widest the caption may be beside the glyph, in pixels.
    int MaxCaptionWidth() override;
    /// The rectangle the glyph is drawn in, in window coordinates.
    win::RECT GlyphRect();
};

}  // namespace skin
