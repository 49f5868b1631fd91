// The library's skinned labels: transparent graphic controls that take their font colour (and
// optionally a background section) from the default skin manager. TsWebLabel opens its URL when
// clicked, through a replaceable launcher; TsStickyLabel keeps itself beside a windowed control.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/vcl/stdctrls.h"

namespace skin {

// Base class of the library's own skinned labels (the control adapter leaves them alone).
class TsCustomLabel : public fw::TCustomLabel {
    FW_CLASS(TsCustomLabel, fw::TCustomLabel)
public:
    explicit TsCustomLabel(fw::TComponent* AOwner);
    void WndProc(fw::TMessage& Message) override;
    // Paint the caption in the skin's font colour.
    bool UseSkinColor() const { return useSkinColor_; }
    void SetUseSkinColor(bool Value);
    // A section painted as the label's background (empty: none).
    const std::string& SkinSection() const { return skinSection_; }
    void SetSkinSection(const std::string& Value);
    // The font to paint with, its colour taken from the skin.
    virtual fw::TFont* GetCurrentFont();
    fw::TNotifyEvent OnMouseEnter;
    fw::TNotifyEvent OnMouseLeave;

    static void Publish(fw::TPublisher<TsCustomLabel>& p);

protected:
    void Paint() override;
    void DoDrawText(win::RECT& R, unsigned Flags) override;
    bool SkinColorAllowed() const;

    // Set while Paint adjusts this label's font (or a derived label puts its font back): the font
    // change it causes does not paint again.
    bool painting_ = false;

private:
    bool useSkinColor_ = true;
    std::string skinSection_;
    bool fontChanging_ = false;  // set while the label reacts to a font change
};

class TsLabel : public TsCustomLabel {
    FW_CLASS(TsLabel, TsCustomLabel)
public:
    using TsCustomLabel::TsCustomLabel;
};

// The label control of a bound label (TsBoundLabel, skin/controls/bound_label.h): a TsLabel that keeps
// its partner.
class TsEditLabel : public TsLabel {
    FW_CLASS(TsEditLabel, TsLabel)
public:
    TsEditLabel(fw::TComponent* AOwner, fw::TObject* BoundLabel);
    ~TsEditLabel() override;
    fw::TObject* BoundLabel() const { return boundLabel_; }

private:
    fw::TObject* boundLabel_;
};

// Opens an address (the web label's click). The default runs "xdg-open" with the address as its
// only argument.
using TUrlLauncher = std::function<void(const std::string& Url)>;
// Replaces the launcher of every web label; returns the previous one. An empty launcher restores
// the default.
TUrlLauncher SetUrlLauncher(TUrlLauncher Launcher);

// A label that shows an address and opens it when clicked; hovered it paints in HoverFont.
class TsWebLabel : public TsLabel {
    FW_CLASS(TsWebLabel, TsLabel)
public:
    explicit TsWebLabel(fw::TComponent* AOwner);
    ~TsWebLabel() override;
    void WndProc(fw::TMessage& Message) override;
    fw::TFont* GetCurrentFont() override;
    const std::string& URL() const { return url_; }
    void SetURL(const std::string& Value) { url_ = Value; }
    fw::TFont* HoverFont() const { return hoverFont_.get(); }
    void SetHoverFont(fw::TFont* Value) { hoverFont_->Assign(Value); }
    bool Hovered() const { return hovered_; }

    static void Publish(fw::TPublisher<TsWebLabel>& p);

private:
    std::unique_ptr<fw::TFont> hoverFont_;
    std::unique_ptr<fw::TFont> normalFont_;
    std::string url_;
    bool hovered_ = false;
};

enum TAlignTo { altLeft, altTop, altBottom, altRight };

// A label glued to one side of a windowed control: it follows the control's moves, size,
// visibility and enabling, and moving the label moves the control.
class TsStickyLabel : public TsLabel {
    FW_CLASS(TsStickyLabel, TsLabel)
public:
    explicit TsStickyLabel(fw::TComponent* AOwner);
    ~TsStickyLabel() override;
    void WndProc(fw::TMessage& Message) override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    fw::TWinControl* AttachTo() const { return attachTo_; }
    void SetAttachTo(fw::TWinControl* Value);
    TAlignTo AlignTo() const { return alignTo_; }
    void SetAlignTo(TAlignTo Value);
    int Gap() const { return gap_; }
    void SetGap(int Value);
    // Places the label against the control (MoveLabel) or the control against the label.
    void Adjust(bool MoveLabel);

    static void Publish(fw::TPublisher<TsStickyLabel>& p);

private:
    void NewWinProc(fw::TMessage& Message);
    fw::TWinControl* attachTo_ = nullptr;
    TAlignTo alignTo_ = altLeft;
    int gap_ = 2;
    fw::TWndMethod oldWindowProc_;
    bool adjusting_ = false;
};

class TsLabelFX;

enum TsShadowMode { smNone, smCustom, smSkin1 };

// The drop shadow of a TsLabelFX: its colour, blur passes and offset, or the skin's first shadow.
class TsShadow : public fw::TPersistent {
    FW_CLASS(TsShadow, fw::TPersistent)
public:
    explicit TsShadow(TsLabelFX* OwnerLabel);
    int BlurCount() const { return blurCount_; }
    void SetBlurCount(int Value);
    int Distance() const { return distance_; }
    void SetDistance(int Value);
    fw::TColor Color() const { return color_; }
    void SetColor(fw::TColor Value);
    TsShadowMode Mode() const { return mode_; }
    void SetMode(TsShadowMode Value);
    // The red, green and blue bytes of the shadow colour in use.
    void UpdateRGB(fw::TColor Colour);
    int SR = 0, SG = 0, SB = 0;

    static void Publish(fw::TPublisher<TsShadow>& p);

private:
    void Changed();
    TsLabelFX* ownerLabel_;
    int blurCount_ = 4;
    int distance_ = 1;
    fw::TColor color_ = 0;
    TsShadowMode mode_ = smSkin1;
};

enum TsKindType { ktStandard, ktCustom, ktSkin };

// Where the text colour of a TsLabelFX comes from: the label's own Color, Color here, or the skin.
class TsKind : public fw::TPersistent {
    FW_CLASS(TsKind, fw::TPersistent)
public:
    explicit TsKind(TsLabelFX* OwnerLabel) : ownerLabel_(OwnerLabel) {}
    TsKindType KindType() const { return kindType_; }
    void SetKindType(TsKindType Value);
    fw::TColor Color() const { return color_; }
    void SetColor(fw::TColor Value);

    static void Publish(fw::TPublisher<TsKind>& p);

private:
    TsLabelFX* ownerLabel_;
    TsKindType kindType_ = ktSkin;
    fw::TColor color_ = 0xFFFFFF;
};

// A label whose text stands on a blurred drop shadow.
class TsLabelFX : public TsCustomLabel {
    FW_CLASS(TsLabelFX, TsCustomLabel)
public:
    explicit TsLabelFX(fw::TComponent* AOwner);
    ~TsLabelFX() override;
    TsShadow* Shadow() const { return shadow_.get(); }
    void SetShadow(TsShadow* Value);
    TsKind* Kind() const { return kind_.get(); }
    void SetKind(TsKind* Value);
    // The room kept around the text for the shadow (set by a measuring call).
    int ShiftMin() const { return shiftMin_; }
    int ShiftMax() const { return shiftMax_; }

    static void Publish(fw::TPublisher<TsLabelFX>& p);

protected:
    void DoDrawText(win::RECT& R, unsigned Flags) override;

private:
    std::unique_ptr<TsShadow> shadow_;
    std::unique_ptr<TsKind> kind_;
    std::unique_ptr<fw::TBitmap> shadowBmp_;
    std::vector<std::uint8_t> maskBuf_;
    int shiftMin_ = 0, shiftMax_ = 0;
};

// Makes the labels known to form descriptions.
void RegisterSkinnedLabels();

}  // namespace skin
