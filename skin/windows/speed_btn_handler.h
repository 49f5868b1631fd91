// The handler of a speed button (a control without a window of its own): it takes over the
// control's WindowProc and keeps the one it replaced, answers the skin commands for the button and
// paints it from the skin into the control's paint DC: the section in the button's state, the
// caption laid out as the speed button lays it out, and the glyph.
#pragma once

#include <string>

#include "framework/rtl/classes.h"
#include "framework/vcl/controls.h"

namespace fw {
class TSpeedButton;
}

namespace skin {

class TsCommonData;
class TsSkinManager;
class TmvMethodSlot;

/// The handler of a speed button, a control without a window of its own: it takes over the control's
/// WindowProc, answers the skin commands for the button and paints it from the skin (its section in the
/// button's state, caption and glyph). Its creator owns it and frees it with FreeSpeedButtonHandler.
class TmvSpeedButtonHandler : public fw::TComponent {
    FW_CLASS(TmvSpeedButtonHandler, fw::TComponent)
public:
    /// SkinManager null: the skin data's manager; SkinSection is given to the skin data only while
    /// its section is empty.
    TmvSpeedButtonHandler(fw::TControl* Control, TsCommonData* SkinData, TsSkinManager* SkinManager,
                          const std::string& SkinSection, bool Repaint);
    /// Gives the control its WindowProc back (when it is still on top) and retires the method slot.
    ~TmvSpeedButtonHandler() override;

    /// The button's messages: painting from the skin, mouse hover, skin commands; the rest passed to the
    /// replaced WindowProc.
    void WndProc(fw::TMessage& Message);
    /// Notes that the control went away (Destroyed).
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;

    /// Paints into the DC of a WM_PAINT (its WParam); nothing without one.
    void MV_WMPaint(fw::TMessage& Message);
    /// Draws the section in the button's state, the glyph and the caption into the skin data's cache image.
    void PrepareCache();
    /// 2 down or held down in its group, 1 active (hovered or focused), 0 otherwise.
    int CurrentState() const;
    /// The button's caption (UTF-8).
    std::string Caption() const;
    /// The size of the caption as written, in pixels.
    win::SIZE TextRectSize();
    /// The rectangle of the glyph in the button, in client coordinates.
    win::RECT ImgRect();
    /// The rectangle of the caption in the button, in client coordinates.
    win::RECT CaptionRect();
    /// The width of one image of the button's glyph, in pixels (0 without a glyph).
    int GlyphWidth() const;
    /// The height of the button's glyph, in pixels (0 without a glyph).
    int GlyphHeight() const;
    /// Writes the caption into the cache image in the section's font colour for the button's state.
    void DrawCaption();
    /// Draws the glyph into the cache image at ImgRect, greyed when the button is disabled.
    void DrawGlyph();

    fw::TControl* Control = nullptr;   ///< The speed button handled; not owned.
    TsCommonData* SkinData = nullptr;  ///< The skin state painted with; not owned.
    TsSkinManager* Manager = nullptr;  ///< The skin manager painted with; not owned.
    fw::TWndMethod OldWndProc;         ///< The control's WindowProc replaced by the handler.
    /// Set when the control went away; the handler then does nothing more.
    bool Destroyed = false;
    /// Set when the skin was removed by its own manager: the control's WindowProc is given back.
    bool Detached = false;

private:
    // Stands for the handler in the control's WindowProc.
    TmvMethodSlot* Slot = nullptr;
    fw::TSpeedButton* Button() const;
    void PassOn(fw::TMessage& Message);
    void RepaintButton();
};

/// Frees a handler; when somebody subclassed the button after it, its method slot stays in that chain
/// and passes straight on (never reaching freed memory).
void FreeSpeedButtonHandler(TmvSpeedButtonHandler* Handler);

}  // namespace skin
