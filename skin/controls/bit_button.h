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

/// The bit button (a caption and a glyph) painted from the skin (section BUTTON), with the push
/// button's fading looks; its glyph can come from Glyph or an image list, dimmed or greyed while
/// disabled, and the caption has its own alignment. Use it as the framework's TBitBtn: Glyph,
/// NumGlyphs, Layout, Margin, Spacing, Kind and OnClick work as there.
class TsBitBtn : public TsButtonMessages<fw::TBitBtn, TsBitBtn>,
                 public TsButtonPainter,
                 public TsGlyphButton {
    FW_CLASS(TsBitBtn, fw::TBitBtn)
public:
    /// Makes the button, owned by `AOwner`, with its skin state.
    explicit TsBitBtn(fw::TComponent* AOwner);
    /// Stops its fading and frees the skin state and the image link.
    ~TsBitBtn() override;

    /// Called after a form description set the properties: takes the skin's look.
    void Loaded() override;
    /// Forgets the image list when it is freed.
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    /// Makes the button the form's default one (`ADefault`) or not, and repaints.
    void SetButtonStyle(bool ADefault) override;
    /// Takes the caption, image index and state of the button's action.
    void ActionChange(fw::TObject* Sender, bool CheckDefaults) override;

    // Published.
    /// Paints over the finished button in its cache bitmap, after the skin, glyph and caption.
    TBmpPaintEvent OnPaint;
    /// The button's skin state: its section (SkinSection), manager and colour options.
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    /// Which events (hover, press, focus) fade the button's looks (the manager's setting by default).
    ///@{
    TmvAnimatEvents AnimatEvents() const { return core_.AnimatEvents; }
    void SetAnimatEvents(TmvAnimatEvents Value) { core_.AnimatEvents = Value; }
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
    /// Whether the focused button shows a focus rectangle.
    ///@{
    bool ShowFocus() const { return core_.ShowFocus; }
    void SetShowFocus(bool Value);
    ///@}
    /// Whether a long caption wraps onto several lines.
    ///@{
    bool WordWrap() const { return core_.WordWrap; }
    void SetWordWrap(bool Value);
    ///@}
    /// Whether the glyph is drawn with a fading mirror image below it.
    ///@{
    bool Reflected() const { return core_.Reflected; }
    void SetReflected(bool Value);
    ///@}
    /// Where the glyph and caption together stand across the button: left, centred or right.
    ///@{
    fw::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(fw::TAlignment Value);
    ///@}
    /// How much the glyph is blended into the button, in percent (0: drawn as it is).
    ///@{
    int Blend() const { return blend_; }
    void SetBlend(int Value);
    ///@}
    /// How the glyph looks while the button is disabled: blended, greyed, or both (dgBlended, dgGrayed).
    ///@{
    TsDisabledGlyphKind DisabledGlyphKind() const { return disabledGlyphKind_; }
    void SetDisabledGlyphKind(TsDisabledGlyphKind Value);
    ///@}
    /// Whether the glyph is drawn grey until the mouse comes over the button.
    ///@{
    bool Grayed() const { return grayed_; }
    void SetGrayed(bool Value);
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
    /// Whether the caption is written (true by default); false shows the glyph alone.
    ///@{
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool Value);
    ///@}
    /// Whether the skin's border image is painted first and the glyph and caption over it (false: the
    /// border over them).
    ///@{
    bool DrawOverBorder() const { return drawOverBorder_; }
    void SetDrawOverBorder(bool Value);
    ///@}
    /// A shift of the caption in pixels; stored for form descriptions, the present layout does not use it.
    ///@{
    int TextOffset() const { return textOffset_; }
    void SetTextOffset(int Value);
    ///@}
    /// How the lines of the caption are aligned among themselves.
    ///@{
    fw::TAlignment TextAlignment() const { return textAlignment_; }
    void SetTextAlignment(fw::TAlignment Value);
    ///@}

    /// The state painted now: 0 normal, 1 hot, 2 pressed.
    /// State and layout.
    virtual int CurrentStateOf() { return core_.StdCurrentState(); }
    /// The state painted now (CurrentStateOf).
    int CurrentState() override { return CurrentStateOf(); }
    /// The width of one cell of the glyph, in pixels.
    int GlyphWidth();
    /// The height of the glyph, in pixels.
    int GlyphHeight();
    /// The glyph's rectangle from the last layout.
    win::RECT ImgRect();
    /// The size the caption takes with the present font and wrapping.
    win::SIZE TextRectSize();
    /// The margin between the edge and the glyph (Margin plus 3; 0 when Margin is negative).
    int GenMargin() const { return Margin() < 0 ? 0 : Margin() + 3; }
    /// Computes the glyph position and the caption rectangle.
    void CalcLayout();
    /// Where the glyph stands after the last layout, in client coordinates.
    win::POINT GlyphPos() const { return glyphPos_; }
    /// Where the caption stands after the last layout, in client coordinates.
    win::RECT CaptionRectOfLayout() const { return captionRect_; }
    /// Writes the caption into the cache in the skin's font colour for the present state.
    void DrawCaption(fw::TCanvas* Canvas);
    /// Writes the caption text into R with the draw-text flags given.
    void DoDrawText(win::RECT& R, win::UINT Flags);
    /// Rebuilds the cache image of the button in its present state.
    void PrepareCache() override;
    /// Paints the skinned button onto DC.
    void OurPaintHandler(win::HDC DC) { core_.PaintHandler(DC); }
    /// The running fade between two looks, or null.
    TsFadeTimer* FadeTimer() const { return core_.FadeTimer; }
    /// The painting and state machinery the skinned buttons share.
    TsButtonCore& Core() { return core_; }

    /// What the shared glyph painter needs to know of this button (images, index, blend…).
    TBtnGlyphParams GlyphParams() override;
    /// The skin state the glyph painter paints over.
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
