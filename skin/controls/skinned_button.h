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

/// The space around a button's image.
class TImageMargins : public fw::TPersistent {
    FW_CLASS(TImageMargins, fw::TPersistent)
public:
    /// Makes margins of 0 on every side.
    TImageMargins() = default;
    /// The space left of the image, in pixels.
    int Left() const { return margins_[0]; }
    /// The space above the image, in pixels.
    int Top() const { return margins_[1]; }
    /// The space right of the image, in pixels.
    int Right() const { return margins_[2]; }
    /// The space below the image, in pixels.
    int Bottom() const { return margins_[3]; }
    /// Sets one side's margin and fires OnChange.
    /// Index 0 Left, 1 Top, 2 Right, 3 Bottom.
    void SetMargin(int Index, int Value);
    /// Copies another TImageMargins' four margins.
    void Assign(fw::TPersistent* Source) override;
    /// Fires OnChange (the button lays itself out again).
    void Change();
    /// Fired when a margin changes.
    fw::TNotifyEvent OnChange;
    static void Publish(fw::TPublisher<TImageMargins>& p);

private:
    int margins_[4] = {0, 0, 0, 0};
};

/// The kind of push button: plain, a command link (a larger caption with a hint line below), or a
/// split button (an arrow part at the right).
enum TButtonStyle { bsPushButton, bsCommandLink, bsSplitButton };

class TsButton;

/// The link of a skinned push button to its action: the image index follows the action's while
/// both are equal.
class TPushButtonActionLink : public fw::TButtonActionLink {
    FW_CLASS(TPushButtonActionLink, fw::TButtonActionLink)
public:
    /// Links `Client` to its action.
    explicit TPushButtonActionLink(TsButton* Client);
    /// Whether the button's image index still follows the action's.
    bool IsImageIndexLinked() const override;
    /// Takes the action's image index while it is linked.
    void SetImageIndex(int Value) override;

private:
    TsButton* button_;
};
/// Where a button's image stands against its caption: left, right, above, below or centred.
enum TImageAlignment { iaLeft, iaRight, iaTop, iaBottom, iaCenter };

/// The push button painted from the skin (section BUTTON): its normal, hot, pressed and focused looks
/// fade into one another, it can show an image per state from an image list, and it can be a command
/// link or a split button (Style). Without a skin it draws a classic push button. Use it as the
/// framework's TButton: Caption, Default, Cancel, ModalResult and OnClick work as there.
class TsButton : public TsButtonMessages<fw::TButton, TsButton>,
                 public TsButtonPainter,
                 public TsGlyphButton {
    FW_CLASS(TsButton, fw::TButton)
public:
    /// Makes the button, owned by `AOwner`, with its skin state.
    explicit TsButton(fw::TComponent* AOwner);
    /// Stops its fading and frees the skin state and the image links.
    ~TsButton() override;

    /// Dispatches a message to the button's handlers: answers an owner-draw item measure with the
    /// button's own size; skinned, the owner draw paints nothing (the window shows the cache).
    void Dispatch(fw::TMessage& Message) override;
    /// Called after a form description set the properties: takes the skin's look.
    void Loaded() override;
    /// Forgets the image list when it is freed.
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    /// Makes the button the form's default one (`ADefault`) or not, and repaints.
    void SetButtonStyle(bool ADefault) override;
    /// Takes the caption, image index and state of the button's action.
    void ActionChange(fw::TObject* Sender, bool CheckDefaults) override;
    /// Makes the link that keeps the button's image index with its action's.
    std::unique_ptr<fw::TControlActionLink> CreateActionLink() override;
    /// ImageIndex is not stored while the action supplies it.
    bool IsImageIndexStored() const;

    // Published.
    /// The button's skin state: its section (SkinSection), manager and colour options.
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    /// Which events (hover, press, focus) fade the button's looks (the manager's setting by default).
    ///@{
    TmvAnimatEvents AnimatEvents() const { return core_.AnimatEvents; }
    void SetAnimatEvents(TmvAnimatEvents Value) { core_.AnimatEvents = Value; }
    ///@}
    /// Whether the focused button shows a focus rectangle.
    ///@{
    bool ShowFocus() const { return core_.ShowFocus; }
    void SetShowFocus(bool Value);
    ///@}
    /// How the button looks while disabled: blended into its background, greyed, or both.
    ///@{
    TsDisabledKind DisabledKind() const { return core_.DisabledKind; }
    void SetDisabledKind(TsDisabledKind Value);
    ///@}
    /// Whether the button shows pressed, as a button that stays down does.
    ///@{
    bool Down() const { return core_.Down; }
    void SetDown(bool Value);
    ///@}
    /// How far inside the edge the focus rectangle is drawn, in pixels.
    ///@{
    int FocusMargin() const { return core_.FocusMargin; }
    void SetFocusMargin(int Value) { core_.FocusMargin = Value; }
    ///@}
    /// The line written under the caption of a command link (Style bsCommandLink).
    ///@{
    const std::string& CommandLinkHint() const { return commandLinkHint_; }
    void SetCommandLinkHint(const std::string& Value);
    ///@}
    /// The image shown while the button is disabled (-1: ImageIndex, greyed).
    ///@{
    int DisabledImageIndex() const { return imageIndexes_[4]; }
    void SetDisabledImageIndex(int Value) { SetImageIndexOf(4, Value); }
    ///@}
    /// The image shown while the mouse is over the button (-1: ImageIndex).
    ///@{
    int HotImageIndex() const { return imageIndexes_[1]; }
    void SetHotImageIndex(int Value) { SetImageIndexOf(1, Value); }
    ///@}
    /// The image shown while the button is pressed (-1: ImageIndex).
    ///@{
    int PressedImageIndex() const { return imageIndexes_[2]; }
    void SetPressedImageIndex(int Value) { SetImageIndexOf(2, Value); }
    ///@}
    /// The image shown while the button has the focus (-1: ImageIndex).
    ///@{
    int SelectedImageIndex() const { return imageIndexes_[3]; }
    void SetSelectedImageIndex(int Value) { SetImageIndexOf(3, Value); }
    ///@}
    /// The image shown in Images (-1: none).
    ///@{
    int ImageIndex() const { return imageIndexes_[0]; }
    void SetImageIndex(int Value) { SetImageIndexOf(0, Value); }
    ///@}
    /// The image list the button's images come from (null: none); the button repaints when it changes.
    ///@{
    fw::TCustomImageList* Images() const { return images_; }
    void SetImages(fw::TCustomImageList* Value);
    ///@}
    /// Where the image stands against the caption.
    ///@{
    TImageAlignment ImageAlignment() const { return imageAlignment_; }
    void SetImageAlignment(TImageAlignment Value);
    ///@}
    /// The space around the image; the setter copies the margins.
    ///@{
    TImageMargins* ImageMargins() const { return imageMargins_.get(); }
    void SetImageMargins(TImageMargins* Value) { imageMargins_->Assign(Value); }
    ///@}
    /// The space between the button's edge and its content, in pixels (6 by default).
    ///@{
    int ContentMargin() const { return contentMargin_; }
    void SetContentMargin(int Value);
    ///@}
    /// Plain button, command link or split button; setting it lays the button out again.
    ///@{
    TButtonStyle Style() const { return style_; }
    void SetStyle(TButtonStyle Value);
    ///@}
    /// Whether the image is drawn with a fading mirror image below it.
    ///@{
    bool Reflected() const { return core_.Reflected; }
    void SetReflected(bool Value);
    ///@}
    /// Whether a long caption wraps onto several lines.
    ///@{
    bool WordWrap() const { return core_.WordWrap; }
    void SetWordWrap(bool Value);
    ///@}

    // State and layout.
    /// The state painted now: 0 normal, 1 hot, 2 pressed.
    int CurrentState() override;
    /// Whether the button has an image to show.
    bool GlyphExist();
    /// The image index for the present state (see the image index properties).
    int GlyphIndex();
    /// Where the image is drawn, in client coordinates.
    win::RECT GlyphRect();
    /// Where the caption is written, in client coordinates.
    virtual win::RECT CaptionRect();
    /// Writes the caption on Canvas in the skin's font colour for the present state.
    virtual void DrawCaption(fw::TCanvas* Canvas);
    /// Draws the image for the present state on Canvas.
    virtual void DrawGlyph(fw::TCanvas* Canvas);
    /// Rebuilds the cache image of the button in its present state.
    void PrepareCache() override;
    /// Paints the skinned button onto DC.
    void OurPaintHandler(win::HDC DC) { core_.PaintHandler(DC); }
    /// The running fade between two looks, or null.
    TsFadeTimer* FadeTimer() const { return core_.FadeTimer; }
    /// The painting and state machinery the skinned buttons share.
    TsButtonCore& Core() { return core_; }

    /// What the shared image painter needs to know of this button (images, index, blend…).
    TBtnGlyphParams GlyphParams() override;
    /// The skin state the image painter paints over.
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
