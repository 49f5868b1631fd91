// TsButton: the push button painted from the loaded skin (control-type code 93, section "BUTTON").
// With a skin it paints itself from a 32-bit cache bitmap and gives its window a region cut from
// the skin's border mask; without one it draws a classic push button itself (its window is always
// owner-drawn). Hover, press and focus changes fade (skin/controls/fade.h).
#pragma once

#include <memory>
#include <string>

#include "framework/vcl/actnlist.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/stdctrls.h"
#include "skin/controls/button_core.h"
#include "skin/controls/glyph_routines.h"
#include "skin/core/common_data.h"

namespace skin {

// The space around a button's image.
class TImageMargins : public fw::TPersistent {
    FW_CLASS(TImageMargins, fw::TPersistent)
public:
    TImageMargins() = default;
    int Left() const { return margins_[0]; }
    int Top() const { return margins_[1]; }
    int Right() const { return margins_[2]; }
    int Bottom() const { return margins_[3]; }
    // Index 0 Left, 1 Top, 2 Right, 3 Bottom.
    void SetMargin(int Index, int Value);
    void Assign(fw::TPersistent* Source) override;
    void Change();
    fw::TNotifyEvent OnChange;
    static void Publish(fw::TPublisher<TImageMargins>& p);

private:
    int margins_[4] = {0, 0, 0, 0};
};

enum TButtonStyle { bsPushButton, bsCommandLink, bsSplitButton };

class TsButton;

// The link of a skinned push button to its action: the image index follows the action's while
// both are equal.
class TPushButtonActionLink : public fw::TButtonActionLink {
    FW_CLASS(TPushButtonActionLink, fw::TButtonActionLink)
public:
    explicit TPushButtonActionLink(TsButton* Client);
    bool IsImageIndexLinked() const override;
    void SetImageIndex(int Value) override;

private:
    TsButton* button_;
};
enum TImageAlignment { iaLeft, iaRight, iaTop, iaBottom, iaCenter };

class TsButton : public TsButtonMessages<fw::TButton, TsButton>,
                 public TsButtonPainter,
                 public TsGlyphButton {
    FW_CLASS(TsButton, fw::TButton)
public:
    explicit TsButton(fw::TComponent* AOwner);
    ~TsButton() override;

    void Dispatch(fw::TMessage& Message) override;
    void Loaded() override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    void SetButtonStyle(bool ADefault) override;
    void ActionChange(fw::TObject* Sender, bool CheckDefaults) override;
    std::unique_ptr<fw::TControlActionLink> CreateActionLink() override;
    // ImageIndex is not stored while the action supplies it.
    bool IsImageIndexStored() const;

    // Published.
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    TmvAnimatEvents AnimatEvents() const { return core_.AnimatEvents; }
    void SetAnimatEvents(TmvAnimatEvents Value) { core_.AnimatEvents = Value; }
    bool ShowFocus() const { return core_.ShowFocus; }
    void SetShowFocus(bool Value);
    TsDisabledKind DisabledKind() const { return core_.DisabledKind; }
    void SetDisabledKind(TsDisabledKind Value);
    bool Down() const { return core_.Down; }
    void SetDown(bool Value);
    int FocusMargin() const { return core_.FocusMargin; }
    void SetFocusMargin(int Value) { core_.FocusMargin = Value; }
    const std::string& CommandLinkHint() const { return commandLinkHint_; }
    void SetCommandLinkHint(const std::string& Value);
    int DisabledImageIndex() const { return imageIndexes_[4]; }
    void SetDisabledImageIndex(int Value) { SetImageIndexOf(4, Value); }
    int HotImageIndex() const { return imageIndexes_[1]; }
    void SetHotImageIndex(int Value) { SetImageIndexOf(1, Value); }
    int PressedImageIndex() const { return imageIndexes_[2]; }
    void SetPressedImageIndex(int Value) { SetImageIndexOf(2, Value); }
    int SelectedImageIndex() const { return imageIndexes_[3]; }
    void SetSelectedImageIndex(int Value) { SetImageIndexOf(3, Value); }
    int ImageIndex() const { return imageIndexes_[0]; }
    void SetImageIndex(int Value) { SetImageIndexOf(0, Value); }
    fw::TCustomImageList* Images() const { return images_; }
    void SetImages(fw::TCustomImageList* Value);
    TImageAlignment ImageAlignment() const { return imageAlignment_; }
    void SetImageAlignment(TImageAlignment Value);
    TImageMargins* ImageMargins() const { return imageMargins_.get(); }
    void SetImageMargins(TImageMargins* Value) { imageMargins_->Assign(Value); }
    int ContentMargin() const { return contentMargin_; }
    void SetContentMargin(int Value);
    TButtonStyle Style() const { return style_; }
    void SetStyle(TButtonStyle Value);
    bool Reflected() const { return core_.Reflected; }
    void SetReflected(bool Value);
    bool WordWrap() const { return core_.WordWrap; }
    void SetWordWrap(bool Value);

    // State and layout.
    int CurrentState() override;
    bool GlyphExist();
    int GlyphIndex();
    win::RECT GlyphRect();
    virtual win::RECT CaptionRect();
    virtual void DrawCaption(fw::TCanvas* Canvas);
    virtual void DrawGlyph(fw::TCanvas* Canvas);
    void PrepareCache() override;
    void OurPaintHandler(win::HDC DC) { core_.PaintHandler(DC); }
    TsFadeTimer* FadeTimer() const { return core_.FadeTimer; }
    TsButtonCore& Core() { return core_; }

    TBtnGlyphParams GlyphParams() override;
    TsCommonData* GlyphSkinData() override { return skinData_.get(); }

    static void Publish(fw::TPublisher<TsButton>& p);

protected:
    void CreateParams(fw::TCreateParams& Params) override;
    void MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;
    void MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;
    void StdDrawItem(const win::DRAWITEMSTRUCT& DrawItemStruct);

private:
    friend class TsButtonMessages<fw::TButton, TsButton>;
    static void InheritedWndProc(fw::TButton* Host, fw::TMessage& Message);
    void SetImageIndexOf(int Which, int Value);
    void ImageListChange(fw::TObject* Sender);
    void ImageMarginsChange(fw::TObject* Sender);
    win::SIZE CaptionExtent();
    int ImageExtentWithMargins() const;

    std::unique_ptr<TsCtrlSkinData> skinData_;
    TsButtonCore core_;
    TButtonStyle style_ = bsPushButton;
    int contentMargin_ = 6;
    std::string commandLinkHint_;
    std::unique_ptr<fw::TChangeLink> imageChangeLink_;
    fw::TCustomImageList* images_ = nullptr;
    TImageAlignment imageAlignment_ = iaLeft;
    int imageIndexes_[5] = {-1, -1, -1, -1, -1};  // normal, hot, pressed, selected, disabled
    std::unique_ptr<TImageMargins> imageMargins_;
};

}  // namespace skin
