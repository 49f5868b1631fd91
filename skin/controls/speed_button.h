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

class TsSpeedButton : public fw::TSpeedButton, public TsGlyphButton {
    FW_CLASS(TsSpeedButton, fw::TSpeedButton)
public:
    // The width of the drop-down arrow part.
    static constexpr int kArrowWidth = 16;

    explicit TsSpeedButton(fw::TComponent* AOwner);
    ~TsSpeedButton() override;
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    void WndProc(fw::TMessage& Message) override;
    void Loaded() override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;

    TmvAnimatEvents AnimatEvents() const { return animatEvents_; }
    void SetAnimatEvents(TmvAnimatEvents Value) { animatEvents_ = Value; }
    fw::TToolButtonStyle ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(fw::TToolButtonStyle Value);
    fw::TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(fw::TPopupMenu* Value);
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
    int TextOffset() const { return textOffset_; }
    void SetTextOffset(int Value);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool Value);
    // Is the drop-down menu open?
    bool DroppedDown() const { return droppedDown_; }
    fw::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(fw::TAlignment Value);
    fw::TAlignment TextAlignment() const { return textAlignment_; }
    void SetTextAlignment(fw::TAlignment Value);
    int Blend() const { return blend_; }
    void SetBlend(int Value);
    bool Grayed() const { return grayed_; }
    void SetGrayed(bool Value);
    bool Reflected() const { return reflected_; }
    void SetReflected(bool Value);
    bool DrawOverBorder() const { return drawOverBorder_; }
    void SetDrawOverBorder(bool Value);
    TsDisabledGlyphKind DisabledGlyphKind() const { return disabledGlyphKind_; }
    void SetDisabledGlyphKind(TsDisabledGlyphKind Value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    fw::TCustomImageList* Images() const { return images_; }
    void SetImages(fw::TCustomImageList* Value);
    // The fade running now (null while none).
    TsAnimTimer* FadeTimer() const { return fadeTimer_.get(); }

    // 0 normal, 1 hot, 2 pressed.
    virtual int CurrentState();
    int ArrowWidth() const { return buttonStyle_ == fw::tbsDropDown ? kArrowWidth : 0; }
    virtual void PrepareCache();
    // Layout: the glyph's size (0 without a glyph), the caption's size as wrapped in the room the
    // layout leaves it, and where the caption and the glyph go for the current state.
    virtual int GlyphWidth();
    virtual int GlyphHeight();
    virtual void TextRectSize(win::SIZE& Size);
    virtual void CaptionRect(win::RECT& R);
    virtual void ImgRect(win::RECT& R);
    // Rebuilds a stale cache and shows it (or the fade frame) at once.
    void GraphRepaint();
    // Draws the glyph into the cache (skinned) or onto the control's canvas.
    void DrawGlyph();

    TBtnGlyphParams GlyphParams() override;
    TsCommonData* GlyphSkinData() override { return skinData_.get(); }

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
    void ChangePaint(bool Half, bool Animate);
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

// True when Control is a skinned speed button that shows itself hovered.
bool SkinnedSpeedButtonHovered(fw::TControl* Control);

}  // namespace skin
