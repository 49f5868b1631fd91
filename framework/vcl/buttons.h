/// @file
/// TBitBtn: a push button with a glyph beside its caption, drawn by the framework.
#pragma once

#include <memory>

#include "framework/vcl/stdctrls.h"

namespace fw {

/// Where a button puts its glyph beside its caption (bit buttons and speed buttons).
enum TButtonLayout {
    blGlyphLeft,   ///< The glyph left of the caption.
    blGlyphRight,  ///< The glyph right of the caption.
    blGlyphTop,    ///< The glyph above the caption.
    blGlyphBottom  ///< The glyph below the caption.
};
/// A ready-made kind of bit button: its caption, glyph, modal result and Default/Cancel role.
enum TBitBtnKind {
    /// The button's own caption and glyph.
    bkCustom,
    /// "OK", modal result mrOk, the default button.
    bkOK,
    /// "Cancel", modal result mrCancel, the cancel button.
    bkCancel,
    /// "Help", no modal result.
    bkHelp,
    /// "Yes", modal result mrYes, the default button.
    bkYes,
    /// "No", modal result mrNo, the cancel button.
    bkNo,
    /// "Close": clicking it closes the form.
    bkClose,
    /// "Abort", modal result mrAbort, the cancel button.
    bkAbort,
    /// "Retry", modal result mrRetry.
    bkRetry,
    /// "Ignore", modal result mrIgnore.
    bkIgnore,
    /// "All", modal result mrAll.
    bkAll
};

/// A push button with a glyph beside its caption, drawn by the framework.
class TBitBtn : public TButton {
    FW_CLASS(TBitBtn, TButton)
public:
    /// A bit button owned by owner.
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;
    /// The glyph (a strip of NumGlyphs images: up, disabled, down, exclusive).
    TBitmap* Glyph() const { return glyph_.get(); }
    /// Copies a glyph into the button.
    void SetGlyph(TBitmap* value);
    /// The number of images in the glyph strip (1..4).
    int NumGlyphs() const { return numGlyphs_; }
    /// Sets the number of images in the glyph strip.
    void SetNumGlyphs(int value);
    /// Where the glyph goes beside the caption.
    TButtonLayout Layout() const { return layout_; }
    /// Sets where the glyph goes.
    void SetLayout(TButtonLayout value);
    /// The distance from the edge to the glyph; -1: the glyph and caption are centred together.
    int Margin() const { return margin_; }
    /// Sets the distance from the edge to the glyph.
    void SetMargin(int value);
    /// The space between the glyph and the caption.
    int Spacing() const { return spacing_; }
    /// Sets the space between the glyph and the caption.
    void SetSpacing(int value);
    /// Setting a kind other than bkCustom sets the caption, the modal result and Default/Cancel.
    TBitBtnKind Kind() const { return kind_; }
    /// Sets the kind (see Kind).
    void SetKind(TBitBtnKind value);
    void Click() override;
    void Dispatch(TMessage& m) override;
    /// Owner-drawn: the default look is remembered and drawn, the window style is left alone.
    void SetButtonStyle(bool ADefault) override;
    /// Where the glyph and the caption go in a button of the given size (for drawing and tests).
    void CalcLayout(const win::RECT& client, const win::SIZE& textSize, win::POINT& glyphPos,
                    win::RECT& textRect) const;
    /// Publishes the bit button's properties for form descriptions.
    static void Publish(TPublisher<TBitBtn>& p);

protected:
    void CreateParams(TCreateParams& params) override;

private:
    void DrawItem(const win::DRAWITEMSTRUCT& di);
    void GlyphChanged(TObject*) { Invalidate(); }
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    TBitBtnKind kind_ = bkCustom;
    bool isDefaultLook_ = false;
};

}  // namespace fw
