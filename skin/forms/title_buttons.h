// The title buttons of a skinned form: the button record shared by the frame painter, the hit test
// and the fade animation, and the user buttons and caption icon behind the provider's published
// TitleButtons and TitleIcon.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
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

// A button that the application adds to the caption.
class TsTitleButton : public fw::TPersistent {
    FW_CLASS(TsTitleButton, fw::TPersistent)
public:
    TsTitleButton() : Glyph(std::make_unique<fw::TBitmap>()) {}
    bool Visible = true;
    bool Enabled = true;
    bool UseSkinData = true;
    std::string Name;
    std::string Hint;
    std::unique_ptr<fw::TBitmap> Glyph;
    TsCaptionButton CaptionBtn;
};

// The provider's user title buttons, in collection order.
class TsTitleButtons : public fw::TPersistent {
    FW_CLASS(TsTitleButtons, fw::TPersistent)
public:
    explicit TsTitleButtons(TsSkinProvider* Owner) : owner_(Owner) {}
    TsTitleButton* Add() {
        items_.push_back(std::make_unique<TsTitleButton>());
        return items_.back().get();
    }
    int Count() const { return static_cast<int>(items_.size()); }
    TsTitleButton* Items(int Index) const { return items_.at(static_cast<std::size_t>(Index)).get(); }
    TsSkinProvider* Owner() const { return owner_; }

private:
    TsSkinProvider* owner_;
    std::vector<std::unique_ptr<TsTitleButton>> items_;
};

// A user picture for the caption icon; Width and Height, when not 0, fix the icon size.
class TsTitleIcon : public fw::TPersistent {
    FW_CLASS(TsTitleIcon, fw::TPersistent)
public:
    TsTitleIcon() : Glyph(std::make_unique<fw::TBitmap>()) {}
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

}  // namespace skin
