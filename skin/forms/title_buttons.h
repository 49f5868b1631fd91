// The title buttons of a skinned form: the button record shared by the frame painter, the hit test
// and the fade animation, and the user buttons and caption icon behind the provider's published
// TitleButtons and TitleIcon.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
#include "framework/vcl/controls.h"
#include "platform/sys/wintypes.h"

namespace skin {

class TsSkinProvider;

// One title button (system, MDI or user).
struct TsCaptionButton {
    int BtnState = 0;     // 0 normal, 1 hot, 2 pressed
    int MaskIndex = 0;    // the button's image in the skin, -1 when the skin has none
    win::RECT BtnRect{};  // in cache coordinates, set at every layout; empty until painted
    bool UseAlignment = false;
    int GlowIndex = -1;
    std::unique_ptr<fw::TObject> FadeTimer;  // the running fade animation, or null
    int HitValue = 0;
};

// A button that the application adds to the caption: an item of the provider's TitleButtons.
class TsTitleButton : public fw::TCollectionItem {
    FW_CLASS(TsTitleButton, fw::TCollectionItem)
public:
    explicit TsTitleButton(fw::TCollection* Collection);
    ~TsTitleButton() override;
    TsTitleButton(const TsTitleButton&) = delete;
    TsTitleButton& operator=(const TsTitleButton&) = delete;

    bool Visible = true;
    bool Enabled = true;
    bool UseSkinData = true;
    std::string Name;
    std::string Hint;
    std::unique_ptr<fw::TBitmap> Glyph;
    TsCaptionButton CaptionBtn;
    fw::TMouseEvent OnMouseDown;
    fw::TMouseEvent OnMouseUp;

    std::string DisplayName() const override { return Name; }
    void Assign(fw::TPersistent* Source) override;
    // Setters that repaint the caption of the provider the button belongs to.
    void SetVisible(bool Value);
    void SetEnabled(bool Value);
    void SetUseSkinData(bool Value);
    void SetName(const std::string& Value);
    void SetHint(const std::string& Value) { Hint = Value; }
    fw::TBitmap* GetGlyph() const { return Glyph.get(); }
    void SetGlyph(fw::TBitmap* Value);
    // Called by the form's window procedure when the button is pressed and released.
    void MouseDown(int BtnIndex, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    void MouseUp(int BtnIndex, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    // The provider whose caption shows the button, or null.
    TsSkinProvider* Provider() const;

    static void Publish(fw::TPublisher<TsTitleButton>& p);

private:
    void Repaint() const;
};

// The provider's user title buttons, in collection order.
class TsTitleButtons : public fw::TCollection {
    FW_CLASS(TsTitleButtons, fw::TCollection)
public:
    explicit TsTitleButtons(TsSkinProvider* Owner);
    ~TsTitleButtons() override;
    TsTitleButtons(const TsTitleButtons&) = delete;
    TsTitleButtons& operator=(const TsTitleButtons&) = delete;
    TsTitleButton* Add() { return static_cast<TsTitleButton*>(fw::TCollection::Add()); }
    TsTitleButton* Items(int Index) const {
        return static_cast<TsTitleButton*>(fw::TCollection::Items(Index));
    }
    TsSkinProvider* Owner() const { return owner_; }
    fw::TPersistent* GetOwner() override;

private:
    TsSkinProvider* owner_;
};

// A user picture for the caption icon; Width and Height, when not 0, fix the icon size.
class TsTitleIcon : public fw::TPersistent {
    FW_CLASS(TsTitleIcon, fw::TPersistent)
public:
    TsTitleIcon() : Glyph(std::make_unique<fw::TBitmap>()) {}
    fw::TBitmap* GetGlyph() const { return Glyph.get(); }
    void SetGlyph(fw::TBitmap* Value) { Glyph->Assign(Value); }
    static void Publish(fw::TPublisher<TsTitleIcon>& p);
    std::unique_ptr<fw::TBitmap> Glyph;
    int Width = 0;
    int Height = 0;
};

// Extra caption text shown after (or instead of) the form's caption.
class TmvAddedTitle : public fw::TPersistent {
    FW_CLASS(TmvAddedTitle, fw::TPersistent)
public:
    explicit TmvAddedTitle(TsSkinProvider* Owner) : owner_(Owner), Font(std::make_unique<fw::TFont>()) {}
    TsSkinProvider* Owner() const { return owner_; }
    // Setters that repaint the caption.
    void SetText(const std::string& Value);
    void SetShowMainCaption(bool Value);
    fw::TFont* GetFont() const { return Font.get(); }
    void SetFont(fw::TFont* Value);
    static void Publish(fw::TPublisher<TmvAddedTitle>& p);

private:
    TsSkinProvider* owner_;

public:
    std::unique_ptr<fw::TFont> Font;
    std::string Text;
    bool ShowMainCaption = true;
};

}  // namespace skin

#include "framework/vcl/extctrls.h"

namespace fw {
class TForm;
}

namespace skin {

class TmvBorderForm;
class TsCommonData;

// The fade of a title button: a layered window over the button shows the button's picture of the
// target state, its alpha rising by Step per tick to 255 (fading in) or falling to 0 (fading out).
class TmvSBAnimation : public fw::TTimer {
    FW_CLASS(TmvSBAnimation, fw::TTimer)
public:
    explicit TmvSBAnimation(fw::TComponent* AOwner);
    ~TmvSBAnimation() override;

    TsSkinProvider* OwnerProvider = nullptr;
    TmvBorderForm* OwnerBorder = nullptr;
    TsCommonData* OwnerSkinData = nullptr;
    win::HWND OwnerWnd = nullptr;
    TsCaptionButton* AnimButton = nullptr;
    int StepNow = 0;
    int TargetState = 0;
    bool FadingIn = false;
    int StepTotal = 0;
    std::unique_ptr<fw::TForm> FadeWindow;
    std::unique_ptr<fw::TBitmap> FadeImage;
    // The alpha last given to the fade window (-1 before the first).
    int LastAlpha = -1;

    void StartAnimation(int AState, bool AUp);
    void OnAnimTimer(fw::TObject* Sender);
    void UpdateForm(int Alpha);
    void MakeForm();
    void MakeImg();
    win::RECT GetFormBounds() const;
    int Offset() const;
    // The alpha added per step; with no steps the whole of it at once.
    int Step() const;
    void CheckMouseLeave();
    void ChangeState(int AState, bool AUp);
};

// Starts (or retargets) the fade of Btn toward State over Iterations steps.
void StartSBAnimation(TsCaptionButton* Btn, int State, int Iterations, bool Up, TsSkinProvider* Provider);
// The same for the title buttons of any window (a dialog skinned by handle): its skin state, its
// extended-border object (or null) and, for a form, its provider.
void StartSBAnimation(TsCaptionButton* Btn, int State, int Iterations, bool Up, win::HWND OwnerWnd,
                      TsCommonData* SkinData, TmvBorderForm* Border, TsSkinProvider* Provider = nullptr);

}  // namespace skin
