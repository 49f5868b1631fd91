/// @file
/// TSpeedButton: a button without a window of its own, drawn on its parent; in a group (GroupIndex
/// other than 0) it stays down when clicked and lets the other buttons of its group up.
#pragma once

#include <memory>

#include "framework/vcl/buttons.h"
#include "framework/vcl/controls.h"

namespace fw {

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

class TSpeedButton : public TGraphicControl {
    FW_CLASS(TSpeedButton, TGraphicControl)
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* value);
    /// The glyph strip holds this many images side by side: up, disabled, down, exclusive (1..4).
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int value);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return margin_; }  // -1: the glyph and caption are centred together
    void SetMargin(int value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int value);
    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value);
    bool Down() const { return down_; }
    void SetDown(bool value);
    /// The button's state as drawn: up, disabled, pressed (down) or held down in its group.
    TButtonState State() const;
    bool MouseInControl() const { return mouseIn_; }
    void Click() override;
    void Dispatch(TMessage& message) override;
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
