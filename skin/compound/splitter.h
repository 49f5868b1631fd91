// TsSplitter: the splitter (a bar that resizes the control aligned beside it) painted from the
// skin section "SPLITTER" (control-type code 75), with hover or focus (state 1) and, while dragged
// with ResizeStyle rsUpdate, sizing (state 2) looks and an optional glyph in its middle. It keeps
// no cache between paints. Hints are off while it is dragged.
#pragma once

#include <memory>
#include <optional>

#include "framework/graphics/graphics.h"
#include "framework/vcl/splitter.h"
#include "skin/core/common_data.h"

namespace skin {

/// The splitter, a bar that resizes the control aligned beside it, painted from the skin (section
/// SPLITTER), with its own look under the mouse and while dragged, and an optional glyph in its middle.
class TsSplitter : public fw::TSplitter {
    FW_CLASS(TsSplitter, fw::TSplitter)
public:
    /// Makes the splitter, owned by `AOwner`, with its skin state.
    explicit TsSplitter(fw::TComponent* AOwner);
    /// Frees the skin state and the glyph.
    ~TsSplitter() override;
    /// Called after a form description set the properties: takes the skin's look.
    void Loaded() override;
    /// The skinned message path: skin commands and hover, then the framework's splitter.
    void WndProc(fw::TMessage& Message) override;

    /// The splitter's skin state: its section (SkinSection) and manager.
    TsCommonData* SkinData() const { return skinData_.get(); }
    /// A picture drawn in the middle of the bar (a grip, say); empty by default. The setter copies it and
    /// repaints.
    ///@{
    fw::TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(fw::TBitmap* Value);
    ///@}
    /// True while the bar is being dragged.
    bool Sizing() const { return sizing_; }
    /// Fired when the mouse comes over the bar.
    fw::TNotifyEvent OnMouseEnter;
    /// Fired when the mouse leaves the bar.
    fw::TNotifyEvent OnMouseLeave;

    static void Publish(fw::TPublisher<TsSplitter>& p);

protected:
    void Paint() override;
    void MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;
    void MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;

private:
    int CurrentState() const;
    void DrawGlyph(fw::TBitmap* Target, int X, int Y);
    void ChangeLook();
    // Puts back the application's hint setting kept while the bar is dragged.
    void GiveHintsBack();

    std::unique_ptr<TsCommonData> skinData_;
    std::unique_ptr<fw::TBitmap> glyph_;
    bool sizing_ = false;
    // The application's hint setting, kept from the press until the release (or until the bar is
    // freed in the middle of a drag).
    std::optional<bool> keptShowHint_;
};

/// Makes TsSplitter known to form descriptions (the library's start-up calls it).
void RegisterSplitter();

}  // namespace skin
