/*
 * Makes, places and frees the caption label standing beside a skinned control. SetActive creates
 * the label control, sets it up from the stored settings and ends in AlignLabel, which works out
 * position and size from the bound control's bounds. Setters store their value first and touch the
 * label only if there is one, so caption, indent, width and layout can be set before activation,
 * while font and skin colour need an existing label. The label pointer is shared with the label
 * control, which reports its own destruction through LabelDestroyed.
 */
#include "skin/controls/bound_label.h"

#include <algorithm>

#include "framework/vcl/controls.h"
#include "skin/controls/labels.h"
#include "skin/core/common_data.h"

namespace skin {

TsBoundLabel::TsBoundLabel(fw::TObject* /*Owner*/, TsCommonData* OwnerSkinData)
    : font_(std::make_unique<fw::TFont>()), ownerSkinData_(OwnerSkinData) {}

TsBoundLabel::~TsBoundLabel() {
    fw::FreeAndNil(label_);
}

// Null when there is no skin data or it has no host; SetActive, SetFont and AlignLabel each test
// for that.
fw::TControl* TsBoundLabel::BoundControl() const {
    return ownerSkinData_ != nullptr ? ownerSkinData_->HostControl : nullptr;
}

void TsBoundLabel::LabelDestroyed(TsEditLabel* Label) {
    // A report from a label other than the current one is ignored. For the current one the pointer
    // must go, or the destructor would free it a second time.
    if (Label == label_) {
        label_ = nullptr;
        active_ = false;
    }
}

void TsBoundLabel::SetActive(bool Value) {
    if (Value == active_) return;
    if (!Value) {
        fw::FreeAndNil(label_);
        active_ = false;
        return;
    }
    fw::TControl* control = BoundControl();
    // With no control to bind to, active_ stays false, so a later SetActive(true) tries again.
    if (control == nullptr) return;
    active_ = true;
    if (label_ == nullptr) label_ = new TsEditLabel(control, this);
    // Hidden while it gets its parent, name and caption. It must be shown again before the
    // AlignLabel call at the end, because AlignLabel leaves an invisible label alone.
    label_->SetVisible(false);
    label_->SetParent(control->Parent());
    label_->SetFocusControl(control->Is<fw::TWinControl>() ? static_cast<fw::TWinControl*>(control)
                                                           : nullptr);
    UpdateAlignment();
    label_->SetName(control->Name() + "Label");
    // The control's name becomes the stored caption, so Caption returns it from then on, even
    // after the label is freed.
    if (caption_.empty()) caption_ = control->Name();
    label_->SetCaption(caption_);
    label_->SetVisible(control->Visible() || label_->HasState(fw::csDesigning));
    label_->SetEnabled(control->Enabled());
    AlignLabel();
}

void TsBoundLabel::SetCaption(const std::string& Value) {
    if (Value == caption_) return;
    caption_ = Value;
    if (active_ && label_ != nullptr) {
        label_->SetCaption(caption_);
        AlignLabel();
    }
}

void TsBoundLabel::SetIndent(int Value) {
    if (Value == indent_) return;
    indent_ = Value;
    if (active_) AlignLabel();
}

void TsBoundLabel::SetMaxWidth(int Value) {
    if (Value == maxWidth_) return;
    maxWidth_ = Value;
    if (active_) AlignLabel();
}

void TsBoundLabel::SetLayout(TsCaptionLayout Value) {
    if (Value == layout_) return;
    layout_ = Value;
    UpdateAlignment();
    if (active_) AlignLabel();
}

fw::TFont* TsBoundLabel::Font() const {
    return label_ != nullptr ? label_->Font() : font_.get();
}

void TsBoundLabel::SetFont(fw::TFont* Value) {
    // Without a label the value is not kept.
    if (label_ == nullptr || Value == nullptr) return;
    // Assign copies into the label's own font, so the caller keeps its font object. A new font
    // changes the label's size, hence the AlignLabel below.
    label_->Font()->Assign(Value);
    if (fw::TControl* control = BoundControl()) label_->SetParent(control->Parent());
    AlignLabel();
}

bool TsBoundLabel::UseSkinColor() const {
    return label_ != nullptr ? label_->UseSkinColor() : true;
}

void TsBoundLabel::SetUseSkinColor(bool Value) {
    if (label_ != nullptr) label_->SetUseSkinColor(Value);
}

void TsBoundLabel::UpdateAlignment() {
    if (label_ == nullptr) return;
    switch (layout_) {
        case sclTopLeft:
            label_->SetAlignment(fw::taLeftJustify);
            break;
        case sclTopCenter:
            label_->SetAlignment(fw::taCenter);
            break;
        // A label at the left has its text pushed to the right edge, next to the control.
        case sclLeft:
        case sclTopRight:
            label_->SetAlignment(fw::taRightJustify);
            break;
    }
}

void TsBoundLabel::AlignLabel() {
    fw::TControl* f = BoundControl();
    TsEditLabel* l = label_;
    if (l == nullptr || !l->Visible() || f == nullptr) return;
    l->SetAutoSize(true);
    // The label gets its final size before it is placed, so a fixed-width, word-wrapped label keeps
    // the same distance from the control as a self-sizing one and never covers it.
    if (maxWidth_ != 0) {
        l->SetAutoSize(false);
        l->SetWidth(maxWidth_);
        l->SetWordWrap(true);
        // A fixed-width label is at least as tall as its control: label height 13 beside a control
        // of height 21 becomes 21.
        l->SetHeight(std::max(l->Height(), f->Height()));
    }
    int left = f->Left();
    // Default place, above the control and flush left. Control at (100, 50), label 13 high, indent
    // 2: top is 50 - 13 - 2 = 35.
    int top = f->Top() - l->Height() - indent_;
    switch (layout_) {
        case sclLeft:
            // Control at (100, 50) and 21 high, label 40 x 13, indent 2: left is 100 - 40 - 4 - 2
            // = 54 and top is 50 + 8 / 2 - 1 = 53.
            left = f->Left() - l->Width() - 4 - indent_;
            top = f->Top() + (f->Height() - l->Height()) / 2 - 1;
            break;
        case sclTopLeft:
            break;
        case sclTopCenter:
            left = f->Left() + (f->Width() - l->Width()) / 2;
            break;
        case sclTopRight:
            left = f->Left() + f->Width() - l->Width();
            break;
    }
    l->SetBounds(left, top, l->Width(), l->Height());
    l->SetParent(f->Parent());
}

void TsBoundLabel::Publish(fw::TPublisher<TsBoundLabel>& p) {
    // The defaults given here equal the initial values of the members, and for UseSkinColor the
    // answer given without a label; they have to be changed together.
    p.Bool("Active", &TsBoundLabel::Active, &TsBoundLabel::SetActive).SetDefault(0);
    p.Str("Caption", &TsBoundLabel::Caption, &TsBoundLabel::SetCaption);
    p.Int("Indent", &TsBoundLabel::Indent, &TsBoundLabel::SetIndent).SetDefault(0);
    p.Object<fw::TFont>("Font", &TsBoundLabel::Font, &TsBoundLabel::SetFont);
    p.Enum("Layout", {"sclLeft", "sclTopLeft", "sclTopCenter", "sclTopRight"}, &TsBoundLabel::Layout,
           &TsBoundLabel::SetLayout)
        .SetDefault(0);
    p.Int("MaxWidth", &TsBoundLabel::MaxWidth, &TsBoundLabel::SetMaxWidth).SetDefault(0);
    p.Bool("UseSkinColor", &TsBoundLabel::UseSkinColor, &TsBoundLabel::SetUseSkinColor).SetDefault(1);
}

}  // namespace skin
