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
    int BtnState = 0;      // 0 normal, 1 hot, 2 pressed
    int MaskIndex = 0;     // the button's image in the skin, -1 when the skin has none
    win::RECT BtnRect{};   // in cache coordinates, set at every layout; empty until painted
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
