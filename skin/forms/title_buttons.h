// The title buttons of a skinned form: the button record shared by the frame painter, the hit test
// and the fade animation, and the user buttons and caption icon behind the provider's published
// TitleButtons and TitleIcon.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
#include "framework/vcl/controls.h"
#include "platform/sys/wintypes.h"

namespace skin {

class TsSkinProvider;

/// One title button (system, MDI or user).
/// Its window's provider or handler owns it.
struct TsCaptionButton {
    int BtnState = 0;     ///< 0 normal, 1 hot, 2 pressed.
    int MaskIndex = 0;    ///< The button's image in the skin, -1 when the skin has none.
    win::RECT BtnRect{};  ///< In cache coordinates, set at every layout; empty until painted.
    /// The button is placed by the skin's title-button alignment (the big buttons of a full frame).
    bool UseAlignment = false;
    int GlowIndex = -1;                      ///< The button's hover glow (an index of GlowList), -1 for none.
    std::unique_ptr<fw::TObject> FadeTimer;  ///< The running fade animation, or null; owned.
    int HitValue = 0;  ///< The hit-test code the button answers (HTCLOSE, HTMAXBUTTON ...).
};

/// A button that the application adds to the caption: an item of the provider's TitleButtons.
/// The collection owns it.
class TsTitleButton : public fw::TCollectionItem {
    FW_CLASS(TsTitleButton, fw::TCollectionItem)
public:
    /// Makes a visible, enabled button in Collection.
    explicit TsTitleButton(fw::TCollection* Collection);
    /// Frees the glyph.
    ~TsTitleButton() override;
    /// Not copyable.
    TsTitleButton(const TsTitleButton&) = delete;
    /// Not copyable.
    TsTitleButton& operator=(const TsTitleButton&) = delete;

    bool Visible = true;  ///< Whether the button shows.
    bool Enabled = true;  ///< Whether the button can be pressed.
    /// Whether the button is drawn from the skin's title-button image (else only its glyph).
    bool UseSkinData = true;
    std::string Name;                    ///< The button's name (UTF-8), shown in the collection editor.
    std::string Hint;                    ///< The button's hint (UTF-8).
    std::unique_ptr<fw::TBitmap> Glyph;  ///< The button's picture; owned.
    TsCaptionButton CaptionBtn;          ///< The button's place, state and skin image in the caption.
    fw::TMouseEvent OnMouseDown;         ///< Fired when the button is pressed.
    fw::TMouseEvent OnMouseUp;           ///< Fired when the button is released.

    /// The button's name in the collection editor.
    std::string DisplayName() const override { return Name; }
    /// Copies another title button's settings.
    void Assign(fw::TPersistent* Source) override;
    /// Setters that repaint the caption of the provider the button belongs to.
    /// Shows or hides the button.
    void SetVisible(bool Value);
    /// Enables or disables the button.
    void SetEnabled(bool Value);
    /// Sets whether the button is drawn from the skin's title-button image.
    void SetUseSkinData(bool Value);
    /// Renames the button.
    void SetName(const std::string& Value);
    /// Sets the hint.
    void SetHint(const std::string& Value) { Hint = Value; }
    /// The button's picture (owned by the button).
    fw::TBitmap* GetGlyph() const { return Glyph.get(); }
    /// Copies Value into the button's picture and repaints the caption.
    void SetGlyph(fw::TBitmap* Value);
    /// Called by the form's window procedure when the button is pressed and released.
    /// The button BtnIndex was pressed with Button at (X, Y); fires OnMouseDown.
    void MouseDown(int BtnIndex, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    /// The button BtnIndex was released; fires OnMouseUp.
    void MouseUp(int BtnIndex, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    /// The provider whose caption shows the button, or null.
    TsSkinProvider* Provider() const;

    static void Publish(fw::TPublisher<TsTitleButton>& p);

private:
    void Repaint() const;
};

/// The provider's user title buttons, in collection order.
/// The provider owns the collection.
class TsTitleButtons : public fw::TCollection {
    FW_CLASS(TsTitleButtons, fw::TCollection)
public:
    /// Makes the empty collection of Owner's form.
    explicit TsTitleButtons(TsSkinProvider* Owner);
    /// Frees the buttons.
    ~TsTitleButtons() override;
    /// Not copyable.
    TsTitleButtons(const TsTitleButtons&) = delete;
    /// Not copyable.
    TsTitleButtons& operator=(const TsTitleButtons&) = delete;
    /// Adds a new button at the end.
    TsTitleButton* Add() { return static_cast<TsTitleButton*>(fw::TCollection::Add()); }
    /// The button at Index.
    TsTitleButton* Items(int Index) const {
        return static_cast<TsTitleButton*>(fw::TCollection::Items(Index));
    }
    /// The provider the collection belongs to.
    TsSkinProvider* Owner() const { return owner_; }
    /// The collection's owner for the framework (the provider).
    fw::TPersistent* GetOwner() override;

private:
    TsSkinProvider* owner_;
};

/// A user picture for the caption icon; Width and Height, when not 0, fix the icon size.
/// The provider owns it.
class TsTitleIcon : public fw::TPersistent {
    FW_CLASS(TsTitleIcon, fw::TPersistent)
public:
    /// An empty picture, its size from the picture.
    TsTitleIcon() : Glyph(std::make_unique<fw::TBitmap>()) {}
    /// The picture (owned by the icon).
    fw::TBitmap* GetGlyph() const { return Glyph.get(); }
    /// Copies Value into the picture.
    void SetGlyph(fw::TBitmap* Value) { Glyph->Assign(Value); }
    static void Publish(fw::TPublisher<TsTitleIcon>& p);
    std::unique_ptr<fw::TBitmap> Glyph;  ///< The picture; owned.
    int Width = 0;                       ///< The icon's width in pixels; 0: the picture's.
    int Height = 0;                      ///< The icon's height in pixels; 0: the picture's.
};

/// Extra caption text shown after (or instead of) the form's caption.
/// The provider owns it.
class TmvAddedTitle : public fw::TPersistent {
    FW_CLASS(TmvAddedTitle, fw::TPersistent)
public:
    /// Makes the extra text of Owner's form, empty and after the caption.
    explicit TmvAddedTitle(TsSkinProvider* Owner) : owner_(Owner), Font(std::make_unique<fw::TFont>()) {}
    /// The provider the text belongs to.
    TsSkinProvider* Owner() const { return owner_; }
    /// Setters that repaint the caption.
    /// Sets the extra text (UTF-8).
    void SetText(const std::string& Value);
    /// Sets whether the form's caption shows before the extra text.
    void SetShowMainCaption(bool Value);
    /// The extra text's font (owned).
    fw::TFont* GetFont() const { return Font.get(); }
    /// Copies Value into the font and repaints the caption.
    void SetFont(fw::TFont* Value);
    static void Publish(fw::TPublisher<TmvAddedTitle>& p);

private:
    TsSkinProvider* owner_;

public:
    std::unique_ptr<fw::TFont> Font;  ///< The extra text's font; owned.
    std::string Text;                 ///< The extra text (UTF-8).
    bool ShowMainCaption = true;      ///< Whether the form's caption shows before the extra text.
};

}  // namespace skin

#include "framework/vcl/extctrls.h"

namespace fw {
class TForm;
}

namespace skin {

class TmvBorderForm;
class TsSkinManager;
class TsCommonData;

/// The fade of a title button: a layered window over the button shows the button's picture of the
/// target state, its alpha rising by Step per tick to 255 (fading in) or falling to 0 (fading out).
/// The button's owner (its provider or window) owns the timer through the button.
class TmvSBAnimation : public fw::TTimer {
    FW_CLASS(TmvSBAnimation, fw::TTimer)
public:
    /// Makes an idle timer owned by AOwner.
    explicit TmvSBAnimation(fw::TComponent* AOwner);
    /// Frees the fade window and image.
    ~TmvSBAnimation() override;

    /// The provider whose button fades (null for a dialog); not owned.
    TsSkinProvider* OwnerProvider = nullptr;
    /// The owner's extended-border object (null without one); not owned.
    TmvBorderForm* OwnerBorder = nullptr;
    TsCommonData* OwnerSkinData = nullptr;   ///< The owner's skin state; not owned.
    win::HWND OwnerWnd = nullptr;            ///< The window whose title button fades.
    TsCaptionButton* AnimButton = nullptr;   ///< The button fading; not owned.
    int StepNow = 0;                         ///< The number of the present step.
    int TargetState = 0;                     ///< The state faded toward: 0 normal, 1 hot, 2 pressed.
    bool FadingIn = false;                   ///< True while fading in, false while fading out.
    int StepTotal = 0;                       ///< The number of steps of the fade (-1 once a fade-in ended).
    std::unique_ptr<fw::TForm> FadeWindow;   ///< The layered window over the button; owned.
    std::unique_ptr<fw::TBitmap> FadeImage;  ///< The picture the fade window shows; owned.
    /// The alpha last given to the fade window (-1 before the first).
    int LastAlpha = -1;

    /// Starts fading toward AState (AUp: fading in); a pressed state shows at once.
    void StartAnimation(int AState, bool AUp);
    /// One tick: the alpha moved one step; the fade ends at full or no alpha.
    void OnAnimTimer(fw::TObject* Sender);
    /// Shows the fade window over the button with Alpha (0-255).
    void UpdateForm(int Alpha);
    /// Makes the fade window when there is none.
    void MakeForm();
    /// Paints the button's picture of the target state into FadeImage.
    void MakeImg();
    /// The same for a fade window at Bounds; ButtonGlowMask is the glow picture of the button's
    /// image as BoundsAndGlow found it (kGlowNotLooked: not looked up).
    void MakeImgIn(const win::RECT& Bounds, int ButtonGlowMask = kGlowNotLooked);
    /// GetFormBounds, telling in GlowMask the glow picture the bounds were grown by when it was
    /// looked up (-1: none), kGlowNotLooked otherwise.
    win::RECT BoundsAndGlow(int* GlowMask) const;
    /// The glow picture was not looked up (see BoundsAndGlow).
    static constexpr int kGlowNotLooked = -2;
    /// The fade window's rectangle in screen coordinates: the button's, grown by the glow margin.
    win::RECT GetFormBounds() const;
    /// The glow margin of the button's hot state, in pixels (0 without glowing).
    int Offset() const;
    /// The alpha added per step; with no steps the whole of it at once.
    int Step() const;
    /// Stops the fade when the mouse has left the button.
    void CheckMouseLeave();
    /// Turns the fade's way (AUp: fading in) and lets it run.
    void ChangeState(int AState, bool AUp);

private:
    // What FadeImage was last made from, when it is a glow picture copied whole: the same glow of
    // the same skin makes the same picture (a fade gives one picture again at every step).
    struct MadeFrom {
        const fw::TBitmap* image = nullptr;
        std::shared_ptr<fw::TBitmap> glow;  // held, so that no other bitmap takes its place
        std::uint64_t skinVersion = 0;
        int width = 0, height = 0;
        bool operator==(const MadeFrom&) const = default;
    };
    std::optional<MadeFrom> made_;
    int ButtonGlow(TsSkinManager* m) const;
    struct FoundGlow {
        TsSkinManager* manager = nullptr;
        std::uint64_t skinVersion = 0;
        int imageMask = -1;
        int glowMask = -1;
    };
    mutable FoundGlow glowFound_;
};

/// Starts (or retargets) the fade of Btn toward State over Iterations steps.
void StartSBAnimation(TsCaptionButton* Btn, int State, int Iterations, bool Up, TsSkinProvider* Provider);
/// The same for the title buttons of any window (a dialog skinned by handle): its skin state, its
/// extended-border object (or null) and, for a form, its provider.
void StartSBAnimation(TsCaptionButton* Btn, int State, int Iterations, bool Up, win::HWND OwnerWnd,
                      TsCommonData* SkinData, TmvBorderForm* Border, TsSkinProvider* Provider = nullptr);

}  // namespace skin
