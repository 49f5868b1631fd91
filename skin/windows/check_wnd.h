// Handlers of check boxes, radio buttons and group boxes known by handle. A check box is drawn
// from its section, its caption and the check image of the skin's GLOBALINFO images; a group box
// from its section framed below a caption band that shows the parent's background, the caption cut
// into the frame.
#pragma once

#include "skin/forms/sb_utils.h"

namespace skin {

class TmvCheckBoxWnd : public TmvMainWnd {
    FW_CLASS(TmvCheckBoxWnd, TmvMainWnd)
public:
    // An empty SkinSection makes the section "CHECKBOX".
    TmvCheckBoxWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                   const std::string& SkinSection, bool Repaint);
    void mvWndProc(fw::TMessage& Message) override;

    void MV_WMPaint(fw::TMessage& Message);
    void PrepareCache();
    void DrawCheckText();
    win::RECT CheckRect();
    // The image frame: 2 pressed, 1 focused or hovered, 0 otherwise.
    int CtlState();
    // The GLOBALINFO image of a check state (0 unchecked, 1 checked, 2 indeterminate), -1 when the
    // skin lacks it.
    int GlyphMaskIndex(int CheckState);
    win::RECT SkinCheckRect(int MaskIndex);
    int SkinGlyphWidth(int MaskIndex);
    int SkinGlyphHeight(int MaskIndex);
    void DrawSkinGlyph(int MaskIndex);
    // 2 indeterminate, 1 checked, 0 unchecked.
    int State();

    bool OwnerDrawn = false;
};

class TmvGroupBoxWnd : public TmvMainWnd {
    FW_CLASS(TmvGroupBoxWnd, TmvMainWnd)
public:
    // An empty SkinSection makes the section "GROUPBOX".
    TmvGroupBoxWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                   const std::string& SkinSection, bool Repaint);
    void mvWndProc(fw::TMessage& Message) override;

    void MV_WMPaint(fw::TMessage& Message);
    void PrepareCache();
    // The caption band in window coordinates.
    win::RECT CaptionRect();
    void WriteText(const win::RECT& C);
};

}  // namespace skin
