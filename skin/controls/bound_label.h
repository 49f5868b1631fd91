// The caption label of an edit-like skinned control: owned by the control, it owns a label control
// (TsEditLabel) placed on the control's parent beside the control, kept aligned by AlignLabel,
// which the control calls whenever it moves, resizes, changes visibility or parent.
#pragma once

#include <memory>
#include <string>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"

namespace fw {
class TControl;
}

namespace skin {

class TsCommonData;
class TsEditLabel;

/// Where a bound label stands against its control: left of it, or above it at the left, centre or right.
enum TsCaptionLayout : unsigned char { sclLeft, sclTopLeft, sclTopCenter, sclTopRight };

/// The caption label of a skinned edit-like control (its BoundLabel): switch it on with SetActive(true)
/// and give it a Caption; the label control it makes stands on the control's parent beside the control,
/// and moves, hides and enables with it.
class TsBoundLabel : public fw::TPersistent {
    FW_CLASS(TsBoundLabel, fw::TPersistent)
public:
    /// OwnerSkinData: the owning control's skin data; the bound control is its HostControl.
    TsBoundLabel(fw::TObject* Owner, TsCommonData* OwnerSkinData);
    /// Frees the label control.
    ~TsBoundLabel() override;
    TsBoundLabel(const TsBoundLabel&) = delete;
    TsBoundLabel& operator=(const TsBoundLabel&) = delete;

    /// Whether the label shows; setting it true makes the label control, false frees it.
    ///@{
    bool Active() const { return active_; }
    void SetActive(bool Value);
    ///@}
    /// The label's text.
    ///@{
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& Value);
    ///@}
    /// The same as SetCaption.
    void SetText(const std::string& Value) { SetCaption(Value); }
    /// The space between the label and its control, in pixels.
    ///@{
    int Indent() const { return indent_; }
    void SetIndent(int Value);
    ///@}
    /// The label's font while the label exists, else the own font.
    fw::TFont* Font() const;
    /// Copies `Value` into the label's font.
    void SetFont(fw::TFont* Value);
    /// Where the label stands against its control; setting it places it again.
    ///@{
    TsCaptionLayout Layout() const { return layout_; }
    void SetLayout(TsCaptionLayout Value);
    ///@}
    /// 0: the label sizes itself; otherwise its fixed width, with word wrap.
    int MaxWidth() const { return maxWidth_; }
    /// Sets the fixed width (0: the label sizes itself) and places the label again.
    void SetMaxWidth(int Value);
    /// Whether the label's text takes the skin's font colour: the label's switch (true while there is
    /// no label); written only while the label exists.
    bool UseSkinColor() const;
    /// Lets the label's text take the skin's font colour (true) or keep its font's colour.
    void SetUseSkinColor(bool Value);

    /// The label control; null while inactive.
    TsEditLabel* TheLabel() const { return label_; }
    /// Positions the label beside the bound control.
    void AlignLabel();
    /// The label's text alignment from Layout.
    void UpdateAlignment();
    /// Told by the label control when it is freed by someone else (its owner or its parent).
    void LabelDestroyed(TsEditLabel* Label);

    static void Publish(fw::TPublisher<TsBoundLabel>& p);

private:
    fw::TControl* BoundControl() const;
    int maxWidth_ = 0;
    std::string caption_;
    TsCaptionLayout layout_ = sclLeft;
    std::unique_ptr<fw::TFont> font_;
    int indent_ = 0;
    bool active_ = false;
    TsEditLabel* label_ = nullptr;
    TsCommonData* ownerSkinData_ = nullptr;
};

}  // namespace skin
