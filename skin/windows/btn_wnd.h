// Handlers of push buttons and bitmap buttons known by handle: the whole button (section in its
// state, caption, focus frame and, for bitmap buttons, the glyph) is drawn into the skin data's cache
// and copied to the window; the skin's hover state follows the mouse.
#pragma once

#include "skin/forms/sb_utils.h"

namespace skin {

class TmvBtnWnd : public TmvMainWnd {
    FW_CLASS(TmvBtnWnd, TmvMainWnd)
public:
    // An empty SkinSection makes the section "BUTTON" (replacing one the skin data had).
    TmvBtnWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
              const std::string& SkinSection, bool Repaint);
    void mvWndProc(fw::TMessage& Message) override;

    virtual void DrawCaption();
    virtual void DrawGlyph() {}
    virtual win::SIZE GlyphSize() { return win::SIZE{0, 0}; }
    virtual void DoDrawText(win::RECT& R, win::UINT Flags);
    virtual win::RECT CaptionRect();
    virtual int MaxCaptionWidth();
    virtual win::SIZE TextRectSize();
    virtual void PrepareCache();

    // The skin state painted: 2 pressed, 1 focused, hovered or default, 0 otherwise.
    int CurrentState();
    win::DWORD CtrlStyle() const;
    bool Down() const;
    void Repaint();
    void MV_WMPaint(fw::TMessage& Message);

private:
    void SetHovered(bool Hovered);
    void AfterMouseMove();
};

class TmvBitBtnWnd : public TmvBtnWnd {
    FW_CLASS(TmvBitBtnWnd, TmvBtnWnd)
public:
    using TmvBtnWnd::TmvBtnWnd;
    void DrawGlyph() override;
    win::SIZE GlyphSize() override;
    win::RECT CaptionRect() override;
    int MaxCaptionWidth() override;
    win::RECT GlyphRect();
};

}  // namespace skin
