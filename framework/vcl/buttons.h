/// @file
/// TBitBtn: a push button with a glyph beside its caption, drawn by the framework.
#pragma once

#include <memory>

#include "framework/vcl/stdctrls.h"

namespace fw {

/// Where a button puts its glyph beside its caption (bit buttons and speed buttons).
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

class TBitBtn : public TButton {
    FW_CLASS(TBitBtn, TButton)
public:
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* value);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int value);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return margin_; }
    void SetMargin(int value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int value);
    /// Setting a kind other than bkCustom sets the caption, the modal result and Default/Cancel.
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind value);
    void Click() override;
    void Dispatch(TMessage& m) override;
    /// Owner-drawn: the default look is remembered and drawn, the window style is left alone.
    void SetButtonStyle(bool ADefault) override;
    /// Where the glyph and the caption go in a button of the given size (for drawing and tests).
    void CalcLayout(const win::RECT& client, const win::SIZE& textSize, win::POINT& glyphPos,
                    win::RECT& textRect) const;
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
