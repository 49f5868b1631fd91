// TsBitBtn: the bit button (caption and a Glyph bitmap with NumGlyphs cells, Layout, Margin,
// Spacing) painted from the loaded skin (control-type code 94, section "BUTTON"). It behaves as
// TsButton step for step; it differs in its glyph (also from an image list, dimmed by Blend,
// Grayed and DisabledGlyphKind, optionally reflected), its layout (CalcButtonLayout with an extra
// horizontal Alignment) and its caption (own TextAlignment, word wrap and end ellipsis).
#pragma once

#include <memory>

#include "framework/vcl/buttons.h"
#include "framework/vcl/imglist.h"
#include "skin/controls/button_core.h"
#include "skin/controls/glyph_routines.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"

namespace skin {

class TsBitBtn : public TsButtonMessages<fw::TBitBtn, TsBitBtn>,
                 public TsButtonPainter,
                 public TsGlyphButton {
    FW_CLASS(TsBitBtn, fw::TBitBtn)
public:
    explicit TsBitBtn(fw::TComponent* AOwner);
    ~TsBitBtn() override;

    void Loaded() override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    void SetButtonStyle(bool ADefault) override;
    void ActionChange(fw::TObject* Sender, bool CheckDefaults) override;

    // Published.
    TBmpPaintEvent OnPaint;
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    TmvAnimatEvents AnimatEvents() const { return core_.AnimatEvents; }
    void SetAnimatEvents(TmvAnimatEvents Value) { core_.AnimatEvents = Value; }
    TsDisabledKind DisabledKind() const { return core_.DisabledKind; }
    void SetDisabledKind(TsDisabledKind Value);
    bool Down() const { return core_.Down; }
    void SetDown(bool Value);
    int FocusMargin() const { return core_.FocusMargin; }
    void SetFocusMargin(int Value) { core_.FocusMargin = Value; }
    bool ShowFocus() const { return core_.ShowFocus; }
    void SetShowFocus(bool Value);
    bool WordWrap() const { return core_.WordWrap; }
    void SetWordWrap(bool Value);
    bool Reflected() const { return core_.Reflected; }
    void SetReflected(bool Value);
    fw::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(fw::TAlignment Value);
    int Blend() const { return blend_; }
    void SetBlend(int Value);
    TsDisabledGlyphKind DisabledGlyphKind() const { return disabledGlyphKind_; }
    void SetDisabledGlyphKind(TsDisabledGlyphKind Value);
    bool Grayed() const { return grayed_; }
    void SetGrayed(bool Value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    fw::TCustomImageList* Images() const { return images_; }
    void SetImages(fw::TCustomImageList* Value);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool Value);
    bool DrawOverBorder() const { return drawOverBorder_; }
    void SetDrawOverBorder(bool Value);
    int TextOffset() const { return textOffset_; }
    void SetTextOffset(int Value);
    fw::TAlignment TextAlignment() const { return textAlignment_; }
    void SetTextAlignment(fw::TAlignment Value);

    // State and layout.
    virtual int CurrentStateOf() { return core_.StdCurrentState(); }
    int CurrentState() override { return CurrentStateOf(); }
    int GlyphWidth();
    int GlyphHeight();
    // The glyph's rectangle from the last layout.
    win::RECT ImgRect();
    win::SIZE TextRectSize();
    int GenMargin() const { return Margin() < 0 ? 0 : Margin() + 3; }
    // Computes the glyph position and the caption rectangle.
    void CalcLayout();
    win::POINT GlyphPos() const { return glyphPos_; }
    win::RECT CaptionRectOfLayout() const { return captionRect_; }
    void DrawCaption(fw::TCanvas* Canvas);
    void DoDrawText(win::RECT& R, win::UINT Flags);
    void PrepareCache() override;
    void OurPaintHandler(win::HDC DC) { core_.PaintHandler(DC); }
    TsFadeTimer* FadeTimer() const { return core_.FadeTimer; }
    TsButtonCore& Core() { return core_; }

    TBtnGlyphParams GlyphParams() override;
    TsCommonData* GlyphSkinData() override { return skinData_.get(); }

    static void Publish(fw::TPublisher<TsBitBtn>& p);

protected:
    void InvalidateImpl() override;
    void MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;
    void MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;
    void StdDrawItem(const win::DRAWITEMSTRUCT& DrawItemStruct);

private:
    friend class TsButtonMessages<fw::TBitBtn, TsBitBtn>;
    static void InheritedWndProc(fw::TButton* Host, fw::TMessage& Message);
    void ImageListChange(fw::TObject* Sender);
    bool ImageValid() const;
    void Changed();

    int lastSpacing_;
    std::unique_ptr<TsCtrlSkinData> skinData_;
    TsButtonCore core_;
    TsDisabledGlyphKind disabledGlyphKind_ = dgBlended;
    bool grayed_ = false;
    int blend_ = 0;
    int textOffset_ = 0;
    int imageIndex_ = -1;
    fw::TCustomImageList* images_ = nullptr;
    bool showCaption_ = true;
    fw::TAlignment alignment_ = fw::taCenter;
    bool drawOverBorder_ = true;
    fw::TAlignment textAlignment_ = fw::taCenter;
    std::unique_ptr<fw::TChangeLink> imageChangeLink_;
    win::POINT glyphPos_{0, 0};
    win::RECT captionRect_{0, 0, 0, 0};
    fw::TButtonLayout lastLayout_;
};

}  // namespace skin
