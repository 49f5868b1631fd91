// TsSpeedButton: the framework's speed button painted from the loaded skin (control-type code 92,
// section "SPEEDBUTTON"). It has no window: it paints its cache in Paint and repaints itself at once
// (GraphRepaint) when its state changes, cross-fading between the old and the new image with a
// TsAnimTimer where the skin asks for fading. Its glyph is the Glyph bitmap or an image of Images,
// placed with the caption by Layout, Margin, Spacing and Alignment. With the drop-down style it is
// 16 pixels wider and shows an arrow part; a press on that part (or anywhere on a button without
// OnClick) opens its DropdownMenu under the button. While the menu is open TempControl points at the
// button and the button looks pressed; the application's hints, switched off by the press, come
// back when the menu closes. The separator style shows only the background, the divider style the
// skin's divider.
#pragma once

#include <memory>
#include <string>

#include "framework/vcl/bars.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/speedbtn.h"
#include "skin/controls/glyph_routines.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

class TsAnimTimer;

/// The speed button painted from the skin (section SPEEDBUTTON): a button without a window or focus
/// that cross-fades between its looks, shows its Glyph or an image of Images beside its caption, and
/// with the drop-down style shows an arrow part that opens DropdownMenu. Use it as the framework's
/// TSpeedButton: Caption, Glyph, GroupIndex, Down, AllowAllUp, Flat and OnClick work as there.
class TsSpeedButton : public fw::TSpeedButton, public TsGlyphButton {
    FW_CLASS(TsSpeedButton, fw::TSpeedButton)
public:
    /// The width of the drop-down arrow part.
    static constexpr int kArrowWidth = 16;

    /// Makes the button, owned by `AOwner`, with its skin state.
    explicit TsSpeedButton(fw::TComponent* AOwner);
    /// Stops its fading and lets go of its image list.
    ~TsSpeedButton() override;
    /// The button's skin state: its section (SkinSection), manager and colour options.
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    /// The skinned message path: skin commands, hover and press with their fades, then the framework's.
    void WndProc(fw::TMessage& Message) override;
    /// Called after a form description set the properties: takes the skin's look.
    void Loaded() override;
    /// Forgets the image list or the drop-down menu when it is freed.
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;

    /// Which events (hover, press) fade the button's looks (the manager's setting by default).
    ///@{
    TmvAnimatEvents AnimatEvents() const { return animatEvents_; }
    void SetAnimatEvents(TmvAnimatEvents Value) { animatEvents_ = Value; }
    ///@}
    /// Plain, check, drop-down (with an arrow part), separator or divider; setting it repaints.
    ///@{
    fw::TToolButtonStyle ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(fw::TToolButtonStyle Value);
    ///@}
    /// The menu a press on the arrow part (or on a button without OnClick) opens under the button.
    ///@{
    fw::TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(fw::TPopupMenu* Value);
    ///@}
    /// How the button looks while disabled: blended into its background, greyed, or both.
    ///@{
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
    ///@}
    /// Moves the caption right (positive) or left by this many pixels.
    ///@{
    int TextOffset() const { return textOffset_; }
    void SetTextOffset(int Value);
    ///@}
    /// Whether the caption is written (true by default); false shows the glyph alone.
    ///@{
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool Value);
    ///@}
    /// Is the drop-down menu open?
    bool DroppedDown() const { return droppedDown_; }
    /// Where the glyph and caption together stand across the button: left, centred or right.
    ///@{
    fw::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(fw::TAlignment Value);
    ///@}
    /// How the lines of the caption are aligned among themselves.
    ///@{
    fw::TAlignment TextAlignment() const { return textAlignment_; }
    void SetTextAlignment(fw::TAlignment Value);
    ///@}
    /// How much the glyph is blended into the button, in percent (0: drawn as it is).
    ///@{
    int Blend() const { return blend_; }
    void SetBlend(int Value);
    ///@}
    /// Whether the glyph is drawn grey until the mouse comes over the button.
    ///@{
    bool Grayed() const { return grayed_; }
    void SetGrayed(bool Value);
    ///@}
    /// Whether the glyph is drawn with a fading mirror image below it.
    ///@{
    bool Reflected() const { return reflected_; }
    void SetReflected(bool Value);
    ///@}
    /// Whether the skin's border image is painted first and the glyph and caption over it (false: the
    /// border over them).
    ///@{
    bool DrawOverBorder() const { return drawOverBorder_; }
    void SetDrawOverBorder(bool Value);
    ///@}
    /// How the glyph looks while the button is disabled: blended, greyed, or both (dgBlended, dgGrayed).
    ///@{
    TsDisabledGlyphKind DisabledGlyphKind() const { return disabledGlyphKind_; }
    void SetDisabledGlyphKind(TsDisabledGlyphKind Value);
    ///@}
    /// The image of Images used as the glyph (-1: Glyph).
    ///@{
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    ///@}
    /// The image list the glyph comes from (null: Glyph); the button repaints when it changes.
    ///@{
    fw::TCustomImageList* Images() const { return images_; }
    void SetImages(fw::TCustomImageList* Value);
    ///@}
    /// The fade running now (null while none).
    TsAnimTimer* FadeTimer() const { return fadeTimer_.get(); }

    /// The state painted now.
    /// 0 normal, 1 hot, 2 pressed.
    virtual int CurrentState();
    /// The width of the arrow part (kArrowWidth with the drop-down style, else 0).
    int ArrowWidth() const { return buttonStyle_ == fw::tbsDropDown ? kArrowWidth : 0; }
    /// Rebuilds the cache image of the button in its present state.
    virtual void PrepareCache();
    /// Layout: the glyph's size (0 without a glyph), the caption's size as wrapped in the room the
    /// layout leaves it, and where the caption and the glyph go for the current state.
    virtual int GlyphWidth();
    /// The glyph's height (0 without a glyph).
    virtual int GlyphHeight();
    /// The caption's size as wrapped in the room the layout leaves it.
    virtual void TextRectSize(win::SIZE& Size);
    /// Where the caption goes for the present state.
    virtual void CaptionRect(win::RECT& R);
    /// Where the glyph goes for the present state.
    virtual void ImgRect(win::RECT& R);
    /// Rebuilds a stale cache and shows it (or the fade frame) at once. False when the button's
    /// OnPaint deleted it meanwhile: the caller touches nothing of it then.
    bool GraphRepaint();
    /// Draws the glyph into the cache (skinned) or onto the control's canvas.
    void DrawGlyph();

    /// What the shared glyph painter needs to know of this button (images, index, blend…).
    TBtnGlyphParams GlyphParams() override;
    /// The skin state the glyph painter paints over.
    TsCommonData* GlyphSkinData() override { return skinData_.get(); }

    /// Paints over the finished button in its cache bitmap.
    TBmpPaintEvent OnPaint;

    static void Publish(fw::TPublisher<TsSpeedButton>& p);

protected:
    void Paint() override;
    void MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;
    void MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;

private:
    void DropDown();
    void Changed();
    int ArrowState();
    int GenMargin() const { return Margin() < 0 ? 0 : Margin() + 3; }
    bool HasImage();
    void PaintArrowPart(fw::TCanvas* Canvas, const win::RECT& R, int State);
    void PaintFace(const TCacheInfo& Background, int State, const win::RECT& R, win::POINT Position);
    void DrawCaption();
    void PaintSiblings();
    // False when the button's OnPaint deleted it.
    bool ChangePaint(bool Half, bool Animate);
    void StartFade(bool Half);
    void StopFade();
    bool FadeFrameShown() const;
    void ImageListChange(fw::TObject* Sender);

    std::unique_ptr<TsCtrlSkinData> skinData_;
    TmvAnimatEvents animatEvents_ = AnimatEventBit(aeGlobalDef);
    fw::TToolButtonStyle buttonStyle_ = fw::tbsButton;
    fw::TPopupMenu* dropdownMenu_ = nullptr;
    TsDisabledKind disabledKind_ = dkBlended;
    int textOffset_ = 0;
    bool showCaption_ = true;
    bool droppedDown_ = false;
    bool heldByMenu_ = false;    // a button without OnClick stays pressed while its menu is open
    bool dropDownOpen_ = false;  // set while this button's drop-down menu is open
    fw::TAlignment alignment_ = fw::taCenter;
    fw::TAlignment textAlignment_ = fw::taCenter;
    int blend_ = 0;
    bool grayed_ = false;
    bool reflected_ = false;
    bool drawOverBorder_ = true;
    TsDisabledGlyphKind disabledGlyphKind_ = dgBlended;
    int imageIndex_ = -1;
    fw::TCustomImageList* images_ = nullptr;
    std::unique_ptr<fw::TChangeLink> imageLink_;
    std::unique_ptr<TsAnimTimer> fadeTimer_;  // while a fade runs
};

/// True when Control is a skinned speed button that shows itself hovered.
bool SkinnedSpeedButtonHovered(fw::TControl* Control);

}  // namespace skin
