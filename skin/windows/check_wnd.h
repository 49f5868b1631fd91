// Handlers of check boxes, radio buttons and group boxes known by handle. A check box is drawn
// from its section, its caption and the check image of the skin's GLOBALINFO images; a group box
// from its section framed below a caption band that shows the parent's background, the caption cut
// into the frame.
#pragma once

#include "skin/forms/sb_utils.h"

namespace skin {

/// The handler of a check box or a radio button known by its handle: drawn from its section, its caption and
/// the check image of the skin's GLOBALINFO images into the skin data's cache. Its creator owns it and frees
/// it with TmvMainWnd::DestroyHandler.
class TmvCheckBoxWnd : public TmvMainWnd {
    FW_CLASS(TmvCheckBoxWnd, TmvMainWnd)
public:
    /// An empty SkinSection makes the section "CHECKBOX".
    TmvCheckBoxWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                   const std::string& SkinSection, bool Repaint);
    /// The check box's messages: paint and print from the cache, mouse hover and press, check changes and
    /// focus repainting it, skin commands; the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;

    /// Answers a paint message: the cache prepared anew and copied to the message's device context or the
    /// window's own.
    void MV_WMPaint(fw::TMessage& Message);
    /// Paints the section in the check box's state, the check image and the caption into the skin data's
    /// cache image.
    void PrepareCache();
    /// Writes the caption into the cache image beside the check image, with the focus frame when focused.
    void DrawCheckText();
    /// The rectangle of the check image, in window coordinates.
    win::RECT CheckRect();
    /// The image frame: 2 pressed, 1 focused or hovered, 0 otherwise.
    int CtlState();
    /// The GLOBALINFO image of a check state (0 unchecked, 1 checked, 2 indeterminate), -1 when the
    /// skin lacks it.
    int GlyphMaskIndex(int CheckState);
    /// The rectangle of the skin's check image MaskIndex in the window, in window coordinates (centred
    /// vertically, left or right by the alignment).
    win::RECT SkinCheckRect(int MaskIndex);
    /// The width of one frame of the skin's check image MaskIndex, in pixels.
    int SkinGlyphWidth(int MaskIndex);
    /// The height of the skin's check image MaskIndex, in pixels.
    int SkinGlyphHeight(int MaskIndex);
    /// Draws the skin's check image MaskIndex, in the frame CtlState gives, into the cache image.
    void DrawSkinGlyph(int MaskIndex);
    /// 2 indeterminate, 1 checked, 0 unchecked.
    int State();

    /// True for an owner-drawn button (BS_OWNERDRAW): the handler leaves its painting to the owner.
    bool OwnerDrawn = false;
};

/// The handler of a group box known by its handle: its section framed below a caption band that shows the
/// parent's background, the caption cut into the frame. Its creator owns it and frees it with
/// TmvMainWnd::DestroyHandler.
class TmvGroupBoxWnd : public TmvMainWnd {
    FW_CLASS(TmvGroupBoxWnd, TmvMainWnd)
public:
    /// An empty SkinSection makes the section "GROUPBOX".
    TmvGroupBoxWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                   const std::string& SkinSection, bool Repaint);
    /// The group box's messages: paint and print from the cache, background erasing swallowed, skin commands;
    /// the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;

    /// Answers a paint message: the cache prepared anew and copied to the message's device context or the
    /// window's own.
    void MV_WMPaint(fw::TMessage& Message);
    /// Paints the parent's background, the framed section and the caption into the skin data's cache image.
    void PrepareCache();
    /// The caption band in window coordinates.
    win::RECT CaptionRect();
    /// Writes the caption into the cache image within C, the caption band, in the section's font colour.
    void WriteText(const win::RECT& C);
};

}  // namespace skin
