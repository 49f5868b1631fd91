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
/// The label on the skin: its text in the skin's font colour, optionally over a section of the skin.
/// TsLabel publishes it; use it as the framework's TLabel.
class TsCustomLabel : public fw::TCustomLabel {
    FW_CLASS(TsCustomLabel, fw::TCustomLabel)
public:
    /// Makes the label, owned by `AOwner`, painting in the skin's font colour.
    explicit TsCustomLabel(fw::TComponent* AOwner);
    /// The label's message path: skin commands repaint it in the new skin's colours; the pointer's
    /// coming and going raises the control's OnMouseEnter and OnMouseLeave, once each.
    void WndProc(fw::TMessage& Message) override;
    /// Paint the caption in the skin's font colour.
    bool UseSkinColor() const { return useSkinColor_; }
    /// Switches between the skin's font colour and the label's own Font colour, and repaints.
    void SetUseSkinColor(bool Value);
    /// A section painted as the label's background (empty: none).
    const std::string& SkinSection() const { return skinSection_; }
    /// Paints another section of the skin behind the text (empty: none) and repaints.
    void SetSkinSection(const std::string& Value);
    /// The font to paint with, its colour taken from the skin.
    virtual fw::TFont* GetCurrentFont();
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

/// The skinned label: TsCustomLabel with its properties published for form descriptions.
class TsLabel : public TsCustomLabel {
    FW_CLASS(TsLabel, TsCustomLabel)
public:
    using TsCustomLabel::TsCustomLabel;
};

/// The label control of a bound label (TsBoundLabel, skin/controls/bound_label.h): a TsLabel that keeps
/// its partner.
class TsEditLabel : public TsLabel {
    FW_CLASS(TsEditLabel, TsLabel)
public:
    /// Makes the label of the bound label `BoundLabel`, owned by `AOwner`.
    TsEditLabel(fw::TComponent* AOwner, fw::TObject* BoundLabel);
    /// Tells its bound label that the control is gone.
    ~TsEditLabel() override;
    /// The bound label (TsBoundLabel) this control shows.
    fw::TObject* BoundLabel() const { return boundLabel_; }

private:
    fw::TObject* boundLabel_;
};

// Opens an address (the web label's click). The default runs "xdg-open" with the address as its
// only argument.
/// Opens an address for a web label (by default the desktop's opener).
using TUrlLauncher = std::function<void(const std::string& Url)>;
/// Replaces the launcher of every web label; returns the previous one. An empty launcher restores
/// the default.
TUrlLauncher SetUrlLauncher(TUrlLauncher Launcher);

/// Clicking opens URL through the launcher of SetUrlLauncher.
/// A label that shows an address and opens it when clicked; hovered it paints in HoverFont.
class TsWebLabel : public TsLabel {
    FW_CLASS(TsWebLabel, TsLabel)
public:
    /// Makes the web label, owned by `AOwner`, with a hand cursor and an underlined hover font.
    explicit TsWebLabel(fw::TComponent* AOwner);
    /// Frees the hover font.
    ~TsWebLabel() override;
    /// The label's message path, with the click that opens URL and the hover that switches fonts.
    void WndProc(fw::TMessage& Message) override;
    /// HoverFont while the mouse is over the label, else the label's font.
    fw::TFont* GetCurrentFont() override;
    /// The address opened when the label is clicked.
    const std::string& URL() const { return url_; }
    /// Sets the address opened when the label is clicked.
    void SetURL(const std::string& Value) { url_ = Value; }
    /// The font the text takes while the mouse is over it.
    fw::TFont* HoverFont() const { return hoverFont_.get(); }
    /// Copies `Value` into the hover font.
    void SetHoverFont(fw::TFont* Value) { hoverFont_->Assign(Value); }
    /// True while the mouse is over the label.
    bool Hovered() const { return hovered_; }

    static void Publish(fw::TPublisher<TsWebLabel>& p);

private:
    std::unique_ptr<fw::TFont> hoverFont_;
    std::unique_ptr<fw::TFont> normalFont_;
    std::string url_;
    bool hovered_ = false;
};

/// The side of its control a sticky label keeps to.
enum TAlignTo { altLeft, altTop, altBottom, altRight };

/// A label glued to one side of a windowed control: it follows the control's moves, size,
/// visibility and enabling, and moving the label moves the control.
class TsStickyLabel : public TsLabel {
    FW_CLASS(TsStickyLabel, TsLabel)
public:
    /// Makes the sticky label, owned by `AOwner`, attached to nothing yet.
    explicit TsStickyLabel(fw::TComponent* AOwner);
    /// Lets go of its control.
    ~TsStickyLabel() override;
    /// The label's message path; a move of the label moves its control.
    void WndProc(fw::TMessage& Message) override;
    /// Lets go of the control when it is freed.
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    /// The control the label sticks to (null: none); setting it places the label against it.
    ///@{
    fw::TWinControl* AttachTo() const { return attachTo_; }
    void SetAttachTo(fw::TWinControl* Value);
    ///@}
    /// The side of the control the label stands on.
    ///@{
    TAlignTo AlignTo() const { return alignTo_; }
    void SetAlignTo(TAlignTo Value);
    ///@}
    /// The space between the label and its control, in pixels.
    ///@{
    int Gap() const { return gap_; }
    void SetGap(int Value);
    ///@}
    /// Places the label against the control (MoveLabel) or the control against the label.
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

/// Where a TsLabelFX's shadow comes from: none, its own settings, or the skin's first shadow.
enum TsShadowMode { smNone, smCustom, smSkin1 };

/// The drop shadow of a TsLabelFX: its colour, blur passes and offset, or the skin's first shadow.
class TsShadow : public fw::TPersistent {
    FW_CLASS(TsShadow, fw::TPersistent)
public:
    /// Makes the shadow of `OwnerLabel`.
    explicit TsShadow(TsLabelFX* OwnerLabel);
    /// How many blur passes soften the shadow.
    ///@{
    int BlurCount() const { return blurCount_; }
    void SetBlurCount(int Value);
    ///@}
    /// How far the shadow falls from the text, in pixels.
    ///@{
    int Distance() const { return distance_; }
    void SetDistance(int Value);
    ///@}
    /// The shadow's colour (with Mode smCustom).
    ///@{
    fw::TColor Color() const { return color_; }
    void SetColor(fw::TColor Value);
    ///@}
    /// Where the shadow comes from; setting it repaints the label.
    ///@{
    TsShadowMode Mode() const { return mode_; }
    void SetMode(TsShadowMode Value);
    ///@}
    /// The red, green and blue bytes of the shadow colour in use.
    void UpdateRGB(fw::TColor Colour);
    ///@{
    /// The red, green and blue bytes that UpdateRGB found.
    int SR = 0, SG = 0, SB = 0;
    ///@}

    static void Publish(fw::TPublisher<TsShadow>& p);

private:
    void Changed();
    TsLabelFX* ownerLabel_;
    int blurCount_ = 4;
    int distance_ = 1;
    fw::TColor color_ = 0;
    TsShadowMode mode_ = smSkin1;
};

/// Where a TsLabelFX's text colour comes from: the label's font, TsKind's Color, or the skin.
enum TsKindType { ktStandard, ktCustom, ktSkin };

/// Where the text colour of a TsLabelFX comes from: the label's own Color, Color here, or the skin.
class TsKind : public fw::TPersistent {
    FW_CLASS(TsKind, fw::TPersistent)
public:
    /// Makes the colour choice of `OwnerLabel`.
    explicit TsKind(TsLabelFX* OwnerLabel) : ownerLabel_(OwnerLabel) {}
    /// Where the text colour comes from; setting it repaints the label.
    ///@{
    TsKindType KindType() const { return kindType_; }
    void SetKindType(TsKindType Value);
    ///@}
    /// The text colour with KindType ktCustom.
    ///@{
    fw::TColor Color() const { return color_; }
    void SetColor(fw::TColor Value);
    ///@}

    static void Publish(fw::TPublisher<TsKind>& p);

private:
    TsLabelFX* ownerLabel_;
    TsKindType kindType_ = ktSkin;
    fw::TColor color_ = 0xFFFFFF;
};

// A label whose text stands on a blurred drop shadow.
/// A label drawn with a soft drop shadow (Shadow) and a text colour of its choice (Kind).
class TsLabelFX : public TsCustomLabel {
    FW_CLASS(TsLabelFX, TsCustomLabel)
public:
    /// Makes the label, owned by `AOwner`, with the skin's shadow.
    explicit TsLabelFX(fw::TComponent* AOwner);
    /// Frees the shadow and colour settings.
    ~TsLabelFX() override;
    /// The drop shadow's settings; the setter copies them.
    ///@{
    TsShadow* Shadow() const { return shadow_.get(); }
    void SetShadow(TsShadow* Value);
    ///@}
    /// Where the text colour comes from; the setter copies it.
    ///@{
    TsKind* Kind() const { return kind_.get(); }
    void SetKind(TsKind* Value);
    ///@}
    /// The room kept around the text for the shadow (set by a measuring call).
    int ShiftMin() const { return shiftMin_; }
    /// The room kept after the text for the shadow (see ShiftMin).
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
/// Makes the skinned labels known to form descriptions (the library's start-up calls it).
void RegisterSkinnedLabels();

}  // namespace skin
