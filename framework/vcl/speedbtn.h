/// @file
/// TSpeedButton: a button without a window of its own, drawn on its parent; in a group (GroupIndex
/// other than 0) it stays down when clicked and lets the other buttons of its group up.
#pragma once

#include <memory>

#include "framework/vcl/buttons.h"
#include "framework/vcl/controls.h"

namespace fw {

/// How a speed button is drawn: up, disabled, down (pressed) or held down in its group.
enum TButtonState {
    bsUp,        ///< Up (the normal state).
    bsDisabled,  ///< Disabled.
    bsDown,      ///< Pressed by the mouse.
    bsExclusive  ///< Held down in its group.
};

/// A flat-capable button without a window, with a glyph; it can stay down in a group of speed buttons.
class TSpeedButton : public TGraphicControl {
    FW_CLASS(TSpeedButton, TGraphicControl)
public:
    /// A speed button owned by owner.
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    /// The glyph (a strip of NumGlyphs images).
    TBitmap* Glyph() const { return glyph_.get(); }
    /// Copies a glyph into the button.
    void SetGlyph(TBitmap* value);
    /// The glyph strip holds this many images side by side: up, disabled, down, exclusive (1..4).
    int NumGlyphs() const { return numGlyphs_; }
    /// Sets the number of images in the glyph strip.
    void SetNumGlyphs(int value);
    /// Where the glyph goes beside the caption.
    TButtonLayout Layout() const { return layout_; }
    /// Sets where the glyph goes.
    void SetLayout(TButtonLayout value);
    /// The distance from the edge to the glyph; -1: the glyph and caption are centred together.
    int Margin() const { return margin_; }
    /// Sets the distance from the edge to the glyph (-1: centred).
    void SetMargin(int value);
    /// The space between the glyph and the caption.
    int Spacing() const { return spacing_; }
    /// Sets the space between the glyph and the caption.
    void SetSpacing(int value);
    /// True when the button shows no frame until the mouse is over it.
    bool Flat() const { return flat_; }
    /// Sets the flat look.
    void SetFlat(bool value);
    /// The group of speed buttons of which one stays down (0: none).
    int GroupIndex() const { return groupIndex_; }
    /// Sets the group.
    void SetGroupIndex(int value);
    /// True when every button of the group may be up.
    bool AllowAllUp() const { return allowAllUp_; }
    /// Sets whether every button of the group may be up.
    void SetAllowAllUp(bool value);
    /// True when the button is held down (in its group).
    bool Down() const { return down_; }
    /// Holds the button down or lets it up (the others of its group go up).
    void SetDown(bool value);
    /// The button's state as drawn: up, disabled, pressed (down) or held down in its group.
    TButtonState State() const;
    /// True while the mouse is over the button.
    bool MouseInControl() const { return mouseIn_; }
    void Click() override;
    void Dispatch(TMessage& message) override;
    /// Publishes the speed button's properties for form descriptions.
    static void Publish(TPublisher<TSpeedButton>& p);

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void UpdateExclusive();
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    bool flat_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool down_ = false;
    bool pressed_ = false;  ///< the mouse holds it down
    bool mouseIn_ = false;
};

}  // namespace fw
