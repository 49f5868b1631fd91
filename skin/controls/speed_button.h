// TsSpeedButton: the framework's speed button painted from the loaded skin (control-type code 92,
// section "SPEEDBUTTON"). It has no window: it paints its cache in Paint. With the drop-down style
// it is 16 pixels wider and shows an arrow part; a press on that part (or anywhere on a button
// without OnClick) opens its DropdownMenu under the button. While the menu is open TempControl
// points at the button and the button looks pressed; the application's hints, switched off by the
// press, come back when the menu closes. Its glyph is the framework's Glyph bitmap or an image of
// Images (NumGlyphs cells side by side: normal, hot, pressed), drawn by DrawBtnGlyph.
#pragma once

#include <memory>
#include <string>

#include "framework/vcl/bars.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/speedbtn.h"
#include "skin/controls/glyph_routines.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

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

    fw::TCustomImageList* Images() const { return images_; }
    void SetImages(fw::TCustomImageList* Value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    // Transparency of the glyph in the normal state, in percent (0..100).
    int Blend() const { return blend_; }
    void SetBlend(int Value);
    bool Grayed() const { return grayed_; }
    void SetGrayed(bool Value);
    TsDisabledGlyphKind DisabledGlyphKind() const { return disabledGlyphKind_; }
    void SetDisabledGlyphKind(TsDisabledGlyphKind Value);
    bool Reflected() const { return reflected_; }
    void SetReflected(bool Value);
    // An image of Images is chosen (and ImageIndex lies inside the list).
    bool ImageValid() const;

    // 0 normal, 1 hot, 2 pressed.
    virtual int CurrentState();
    int ArrowWidth() const { return buttonStyle_ == fw::tbsDropDown ? kArrowWidth : 0; }
    virtual void PrepareCache();
    // Glyph cell size: of the Glyph bitmap, else of a valid image of Images; 0 without either.
    virtual int GlyphWidth();
    virtual int GlyphHeight();
    // Where the glyph goes for the current state.
    virtual win::RECT ImgRect();
    // Draws the glyph into the cache (skinned) or onto the control's canvas.
    virtual void DrawGlyph();

    TBtnGlyphParams GlyphParams() override;
    TsCommonData* GlyphSkinData() override { return skinData_.get(); }

    static void Publish(fw::TPublisher<TsSpeedButton>& p);

protected:
    void Paint() override;
    void MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;
    void MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;

private:
    // Inside a BeginUpdate of the skin data: glyph changes are painted later.
    bool InUpdating() const;
    void DropDown();
    void Changed();
    int ArrowState();
    void PaintArrowPart(fw::TCanvas* Canvas, const win::RECT& R, int State);

    std::unique_ptr<TsCtrlSkinData> skinData_;
    fw::TCustomImageList* images_ = nullptr;
    int imageIndex_ = -1;
    int blend_ = 0;
    bool grayed_ = false;
    TsDisabledGlyphKind disabledGlyphKind_ = dgBlended;
    bool reflected_ = false;
    TmvAnimatEvents animatEvents_ = AnimatEventBit(aeGlobalDef);
    fw::TToolButtonStyle buttonStyle_ = fw::tbsButton;
    fw::TPopupMenu* dropdownMenu_ = nullptr;
    TsDisabledKind disabledKind_ = dkBlended;
    int textOffset_ = 0;
    bool showCaption_ = true;
    bool droppedDown_ = false;
    bool heldByMenu_ = false;  // a button without OnClick stays pressed while its menu is open
};

}  // namespace skin
