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

enum TsCaptionLayout : unsigned char { sclLeft, sclTopLeft, sclTopCenter, sclTopRight };

class TsBoundLabel : public fw::TPersistent {
    FW_CLASS(TsBoundLabel, fw::TPersistent)
public:
    // OwnerSkinData: the owning control's skin data; the bound control is its HostControl.
    TsBoundLabel(fw::TObject* Owner, TsCommonData* OwnerSkinData);
    ~TsBoundLabel() override;
    TsBoundLabel(const TsBoundLabel&) = delete;
    TsBoundLabel& operator=(const TsBoundLabel&) = delete;

    bool Active() const { return active_; }
    void SetActive(bool Value);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& Value);
    // The same as SetCaption.
    void SetText(const std::string& Value) { SetCaption(Value); }
    int Indent() const { return indent_; }
    void SetIndent(int Value);
    // The label's font while the label exists, else the own font.
    fw::TFont* Font() const;
    void SetFont(fw::TFont* Value);
    TsCaptionLayout Layout() const { return layout_; }
    void SetLayout(TsCaptionLayout Value);
    // 0: the label sizes itself; otherwise its fixed width, with word wrap.
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int Value);
    // The label's switch (true while there is no label); written only while the label exists.
    bool UseSkinColor() const;
    void SetUseSkinColor(bool Value);

    // The label control; null while inactive.
    TsEditLabel* TheLabel() const { return label_; }
    // Positions the label beside the bound control.
    void AlignLabel();
    // The label's text alignment from Layout.
    void UpdateAlignment();
    // Told by the label control when it is freed by someone else (its owner or its parent).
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
