/*
 * Runs the skinned colour dialog: a modal form with a hue and saturation field, a light-to-dark
 * gradient, two palettes, number edits and a screen picker, plus the component that opens it. The
 * form's shared state is hsv_ and baseColor_ (the hue and saturation at full value), gradRow_ (the
 * marked gradient row) and preview_ (the resulting colour). Edits, palettes, gradient and screen
 * picker go through SetCurrentColor, the field through SetInternalColor; both refill the other
 * controls with updating_ set, so the change events this raises are ignored.
 * TsColorDialog::Execute creates the form, passes in options and palettes, shows it and reads
 * CurrentColor before freeing it.
 */
#include "skin/compound/color_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "framework/graphics/colors.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/graphic_controls.h"
#include "framework/vcl/panels.h"
#include "platform/gdi/gdi.h"
#include "skin/compound/compound_state.h"
#include "skin/controls/bit_button.h"
#include "skin/controls/labels.h"
#include "skin/controls/mask_edit.h"
#include "skin/controls/num_edit.h"
#include "skin/controls/panel.h"
#include "skin/controls/panel_extras.h"
#include "skin/controls/speed_button.h"
#include "skin/core/consts.h"
#include "skin/core/fast32.h"
#include "skin/core/skin_look.h"
#include "skin/forms/skin_provider.h"

namespace skin {

using namespace win;

namespace {

// Null when the form has no component of that name or it is of another type, so the form
// description must hold the panels and edits the constructor wires up; sSkinProvider1 is tested
// for null wherever it is used.
template <class T>
T* Field(fw::TComponent* form, const char* name) {
    return dynamic_cast<T*>(form->FindComponent(name));
}

int Clamp255(double v) {
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

// Red takes the lowest byte, as in a Windows COLORREF: r 255, g 128, b 0 gives 0x0080FF. The
// arguments must already be within 0 to 255, or they spill into the neighbouring channel.
fw::TColor RgbColor(int r, int g, int b) {
    return static_cast<fw::TColor>(r | (g << 8) | (b << 16));
}

// The colour as six hexadecimal digits in red, green, blue order.
std::string HexText(fw::TColor c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X",
                  static_cast<unsigned>(SwapInteger(static_cast<int>(c))) & 0xFFFFFFu);
    return buf;
}

// The first word of a text read as hexadecimal; false when there is none or it does not parse.
bool ParseHex(const std::string& text, unsigned& value) {
    std::istringstream words(text);
    std::string word;
    words >> word;
    // Eight hexadecimal digits are the most that fit in 32 bits, so the sum below cannot overflow.
    if (word.empty() || word.size() > 8) return false;
    value = 0;
    for (char ch : word) {
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            return false;
        // After a failure `value` may hold the digits read so far, so callers must look at the
        // result first.
        value = value * 16 + static_cast<unsigned>(d);
    }
    return true;
}

}  // namespace

void RegisterColorDialog() {
    fw::RegisterClasses<TsColorDialogForm, TsColorDialog>();
}

// ---- TsColorDialogForm ----

TsColorDialogForm::TsColorDialogForm(fw::TComponent* AOwner) : fw::TForm(AOwner) {
    // The classes must be registered before InitInheritedForm builds the form from its
    // description, and the lookups below need the components that this creates.
    RegisterColorDialog();
    InitInheritedForm();
    MainPal = Field<TsColorsPanel>(this, "MainPal");
    AddPal = Field<TsColorsPanel>(this, "AddPal");
    ColorPanel = Field<TsPanel>(this, "ColorPanel");
    GradPanel = Field<TsPanel>(this, "GradPanel");
    SelectedPanel = Field<fw::TShape>(this, "SelectedPanel");
    sHEdit = Field<TsCurrencyEdit>(this, "sHEdit");
    sSEdit = Field<TsCurrencyEdit>(this, "sSEdit");
    sVEdit = Field<TsCurrencyEdit>(this, "sVEdit");
    sREdit = Field<TsCurrencyEdit>(this, "sREdit");
    sGEdit = Field<TsCurrencyEdit>(this, "sGEdit");
    sBEdit = Field<TsCurrencyEdit>(this, "sBEdit");
    sEditHex = Field<TsMaskEdit>(this, "sEditHex");
    sEditDecimal = Field<TsCurrencyEdit>(this, "sEditDecimal");
    sBitBtn1 = Field<TsBitBtn>(this, "sBitBtn1");
    sBitBtn2 = Field<TsBitBtn>(this, "sBitBtn2");
    sBitBtn3 = Field<TsBitBtn>(this, "sBitBtn3");
    sBitBtn4 = Field<TsBitBtn>(this, "sBitBtn4");
    sBitBtn5 = Field<TsBitBtn>(this, "sBitBtn5");
    sSpeedButton1 = Field<TsSpeedButton>(this, "sSpeedButton1");
    sLabel1 = Field<TsLabel>(this, "sLabel1");
    sLabel2 = Field<TsLabel>(this, "sLabel2");
    sSkinProvider1 = Field<TsSkinProvider>(this, "sSkinProvider1");

    ColorPanel->OnPaint = TPaintEvent(this, &TsColorDialogForm::FieldPaint);
    GradPanel->OnPaint = TPaintEvent(this, &TsColorDialogForm::GradPaint);
    ColorPanel->OnMouseDown = fw::TMouseEvent(this, &TsColorDialogForm::FieldMouseDown);
    ColorPanel->OnMouseMove = fw::TMouseMoveEvent(this, &TsColorDialogForm::FieldMouseMove);
    ColorPanel->OnMouseUp = fw::TMouseEvent(this, &TsColorDialogForm::FieldMouseUp);
    GradPanel->OnMouseDown = fw::TMouseEvent(this, &TsColorDialogForm::GradMouseDown);
    GradPanel->OnMouseMove = fw::TMouseMoveEvent(this, &TsColorDialogForm::GradMouseMove);
    GradPanel->OnMouseUp = fw::TMouseEvent(this, &TsColorDialogForm::GradMouseUp);
    OnMouseDown = fw::TMouseEvent(this, &TsColorDialogForm::FormMouseDown);
    OnMouseMove = fw::TMouseMoveEvent(this, &TsColorDialogForm::FormMouseMove);
    OnMouseUp = fw::TMouseEvent(this, &TsColorDialogForm::FormMouseUp);
    OnPaint = fw::TNotifyEvent(this, &TsColorDialogForm::FormPaint);
    // These change events also fire when the code itself writes the controls, so each handler
    // tests updating_ before acting.
    for (TsColorsPanel* pal : {MainPal, AddPal}) {
        pal->OnChange = fw::TNotifyEvent(this, &TsColorDialogForm::PalChange);
        pal->OnDblClick = fw::TNotifyEvent(this, &TsColorDialogForm::PalDblClick);
    }
    for (TsCurrencyEdit* e : {sHEdit, sSEdit, sVEdit})
        e->OnChange = fw::TNotifyEvent(this, &TsColorDialogForm::HsvEditChange);
    for (TsCurrencyEdit* e : {sREdit, sGEdit, sBEdit})
        e->OnChange = fw::TNotifyEvent(this, &TsColorDialogForm::RgbEditChange);
    sEditDecimal->OnChange = fw::TNotifyEvent(this, &TsColorDialogForm::EditDecimalChange);
    sEditHex->OnChange = fw::TNotifyEvent(this, &TsColorDialogForm::EditHexChange);
    sEditHex->OnKeyPress = fw::TKeyPressEvent(this, &TsColorDialogForm::EditHexKeyPress);

    nextSlot_ = 0;
    // Comes after the lookups because the bitmap takes its size from ColorPanel.
    CreateFieldBmp();
}

TsColorDialogForm::~TsColorDialogForm() {
    // The cursor clip is system-wide and would outlive the form if it closed in the middle of a
    // drag.
    ClipCursor(nullptr);
}

// Execute calls this for each new form, so the captions follow the strings current at that moment.
void TsColorDialogForm::InitLngCaptions() {
    sBitBtn1->SetCaption(mvs_MsgDlgOK);
    sBitBtn2->SetCaption(mvs_MsgDlgCancel);
    sBitBtn3->SetCaption(mvs_ColorDlgAdd);
    sBitBtn4->SetCaption(mvs_ColorDlgDefine);
    sBitBtn5->SetCaption(mvs_MsgDlgHelp);
    sLabel1->SetCaption(mvs_ColorDlgMainPal);
    sLabel2->SetCaption(mvs_ColorDlgAddPal);
    SetCaption(mvs_ColorDlgTitle);
    sREdit->BoundLabel()->SetCaption(mvs_ColorDlgRed);
    sGEdit->BoundLabel()->SetCaption(mvs_ColorDlgGreen);
    sBEdit->BoundLabel()->SetCaption(mvs_ColorDlgBlue);
    sEditHex->BoundLabel()->SetCaption(mvs_ColorDlgHex);
    sEditDecimal->BoundLabel()->SetCaption(mvs_ColorDlgDecimal);
}

// Hue runs from left to right and saturation falls from 1 at the top towards 0 at the bottom.
// Value also sinks to about two thirds, but only for display: with h 200, row 100 is drawn with s
// 0.5 and v 0.83, while FieldAt picks just the hue and the saturation.
void TsColorDialogForm::CreateFieldBmp() {
    const int w = std::max(1, ColorPanel->Width()), h = std::max(1, ColorPanel->Height());
    fieldBmp_ = std::make_unique<fw::TBitmap>();
    fieldBmp_->SetPixelFormat(fw::pf32bit);
    fieldBmp_->SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint32_t*>(fieldBmp_->ScanLine(y));
        const double s = 1.0 - static_cast<double>(y) / h;
        const double v = 1.0 - static_cast<double>(y) / (3.0 * h);
        // A 32-bit bitmap row holds blue in the lowest byte and a TColor holds red there, hence
        // the swap; FieldPixel and SnapshotPixel undo it when reading.
        for (int x = 0; x < w; ++x) row[x] = SwapRedBlue(Hsv2Rgb(360.0 * x / w, s, v)) & 0xFFFFFFu;
    }
}

fw::TColor TsColorDialogForm::FieldPixel(int X, int Y) const {
    if (!fieldBmp_ || X < 0 || Y < 0 || X >= fieldBmp_->Width() || Y >= fieldBmp_->Height()) return 0;
    const auto* row = static_cast<const std::uint32_t*>(fieldBmp_->ScanLine(Y));
    return SwapRedBlue(row[X]) & 0xFFFFFFu;
}

fw::TColor TsColorDialogForm::CurrentColor() const {
    return preview_;
}

// The upper half runs from white to baseColor_, the lower half from baseColor_ to black. With
// height 200 (half is 100) and a base component of 55, row 50 gives 255 - 2 * 50 = 155 and row 180
// gives 55 - 0.55 * 80 = 11. Rows below zero count as 0, and rows past the end give white.
fw::TColor TsColorDialogForm::GradToColor(int Row) const {
    const int h = GradPanel->Height();
    const int half = std::max(1, h / 2);
    if (Row >= h) return 0xFFFFFF;
    Row = std::max(0, Row);
    const TsColor base = TsColor::FromC(baseColor_);
    const int comps[3] = {base.R, base.G, base.B};
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const int c = comps[i];
        double v;
        if (Row <= half) {
            v = 255.0 - (255.0 - c) / half * Row;
            int r = Clamp255(v);
            // Snaps nearly empty and nearly full channels to 0 and 255, so rounding leaves no 1, 2
            // or 254 in a pure colour; this applies to the upper half only.
            if (r < 3) r = 0;
            if (r > 253) r = 255;
            out[i] = r;
            continue;
        }
        v = c - static_cast<double>(c) / half * (Row - half);
        out[i] = Clamp255(v);
    }
    return RgbColor(out[0], out[1], out[2]);
}

// Inverse of GradToColor by a scan from the top: the first row whose three channels each lie
// within 2 of the wanted ones, or row 0 when none does. It depends on baseColor_, which must be
// set for the new colour beforehand.
int TsColorDialogForm::GetColorCoord(fw::TColor C) const {
    const TsColor want = TsColor::FromC(C);
    for (int row = 0; row < GradPanel->Height(); ++row) {
        const TsColor got = TsColor::FromC(GradToColor(row));
        if (std::abs(got.R - want.R) <= 2 && std::abs(got.G - want.G) <= 2 && std::abs(got.B - want.B) <= 2)
            return row;
    }
    return 0;
}

void TsColorDialogForm::SetEditValue(TsCurrencyEdit* Edit, double Value) {
    Edit->SetValue(static_cast<double>(std::lround(Value)));
}

// Takes a finished colour and brings the other controls into line with it. Two flags limit what is
// rewritten: editSource_ spares the edit group the user is typing in, and fromGradient_ keeps hue,
// saturation and base colour.
void TsColorDialogForm::SetCurrentColor(fw::TColor C) {
    updating_ = true;
    const auto done = fw::OnScopeExit([&] { updating_ = false; });
    C = fw::ColorToRGB(C) & 0xFFFFFFu;
    // A colour taken from the gradient may be white, grey or black, from which the hue cannot be
    // recovered, and the gradient itself is drawn from baseColor_. Recomputing here would change
    // the gradient under the pointer during a drag.
    if (!fromGradient_) {
        hsv_ = Rgb2Hsv(TsColor::FromC(C));
        baseColor_ = Hsv2Rgb(hsv_.h, hsv_.s, 1);
    }
    if ((editSource_ & srcHsv) == 0) {
        SetEditValue(sHEdit, hsv_.h);
        if (fromGradient_) {
            const int h = GradPanel->Height();
            const int half = std::max(1, h / 2);
            // In the upper half the shown saturation grows with the row: height 200, saturation
            // 0.8 and row 49 give 0.8 * 100 * 2 / 200 * 50 = 40. In the lower half the value falls
            // instead: row 150 gives 50.
            if (gradRow_ < half)
                SetEditValue(sSEdit, std::min(100.0, hsv_.s * 100 * 2 / h * (gradRow_ + 1)));
            else
                SetEditValue(sVEdit, (1.0 - std::abs(half - gradRow_) / static_cast<double>(half)) * 100);
        } else {
            SetEditValue(sSEdit, hsv_.s * 100);
            SetEditValue(sVEdit, hsv_.v * 100);
        }
    }
    if ((editSource_ & srcRgb) == 0) {
        const TsColor c = TsColor::FromC(C);
        SetEditValue(sREdit, c.R);
        SetEditValue(sGEdit, c.G);
        SetEditValue(sBEdit, c.B);
    }
    if ((editSource_ & srcDecimal) == 0) SetEditValue(sEditDecimal, static_cast<double>(C));
    if ((editSource_ & srcHex) == 0) sEditHex->SetText(HexText(C));
    preview_ = C;
    SelectedPanel->Brush()->SetColor(C);
    // Inverse of FieldAt: hue 180 and saturation 0.25 on a 200 by 100 panel put the circle at
    // (100, 75).
    if (!fromGradient_)
        pickPoint_ = POINT{static_cast<int>(std::lround(ColorPanel->Width() * hsv_.h / 360.0)),
                           static_cast<int>(std::lround((1 - hsv_.s) * ColorPanel->Height()))};
    // Both calls work from preview_, so they must follow its assignment.
    SetMarker();
    ExitPanels();
}

// Sets hue and saturation from the field and leaves gradRow_ alone, so the new colour keeps its
// place on the light-to-dark scale. The base colour has to change before GradToColor is asked for
// the result. It writes every edit whatever editSource_ holds, since its caller is the mouse code.
void TsColorDialogForm::SetInternalColor(int Hue, double Saturation) {
    updating_ = true;
    const auto done = fw::OnScopeExit([&] { updating_ = false; });
    Hue = std::clamp(Hue, 0, 359);
    Saturation = std::clamp(Saturation, 0.0, 1.0);
    hsv_.h = Hue;
    hsv_.s = Saturation;
    baseColor_ = Hsv2Rgb(Hue, Saturation, 1);
    SetEditValue(sHEdit, Hue);
    SetEditValue(sSEdit, Saturation * 100);
    const int half = std::max(1, GradPanel->Height() / 2);
    SetEditValue(sVEdit, gradRow_ < half
                             ? 100.0
                             : (1.0 - std::abs(half - gradRow_) / static_cast<double>(half)) * 100);
    GradPanel->SkinData()->Invalidate();
    GradPanel->Invalidate();
    const fw::TColor c = GradToColor(gradRow_);
    const TsColor rgb = TsColor::FromC(c);
    SetEditValue(sREdit, rgb.R);
    SetEditValue(sGEdit, rgb.G);
    SetEditValue(sBEdit, rgb.B);
    SetEditValue(sEditDecimal, static_cast<double>(c));
    sEditHex->SetText(HexText(c));
    preview_ = c;
    SelectedPanel->Brush()->SetColor(c);
    pickPoint_ = POINT{static_cast<int>(std::lround(ColorPanel->Width() * Hue / 360.0)),
                       static_cast<int>(std::lround((1 - Saturation) * ColorPanel->Height()))};
    ExitPanels();
}

// Drops a palette selection that no longer matches the current colour. For the additional palette
// the slot is remembered in nextSlot_, so the next added colour goes there: select slot 5, type
// another colour, press the add button, and slot 5 is the one written.
void TsColorDialogForm::ExitPanels() {
    if (MainPal->ItemIndex() >= 0 && MainPal->ColorValue() != preview_) MainPal->SetItemIndex(-1);
    if (AddPal->ItemIndex() >= 0 && AddPal->ColorValue() != preview_) {
        nextSlot_ = AddPal->ItemIndex();
        AddPal->SetItemIndex(-1);
    }
}

// ---- painting ----

void TsColorDialogForm::FieldPaint(fw::TObject*, fw::TCanvas* Canvas) {
    if (!fieldBmp_) return;
    Canvas->Draw(0, 0, fieldBmp_.get());
    // The circle is left out during a drag, when the pointer itself marks the spot; FieldMouseUp
    // clears the flag before it invalidates, so the circle comes back.
    if (fieldDragging_) return;
    const int r = 5;
    Canvas->Brush()->SetStyle(fw::bsClear);
    // Black shows up on the pale, bright part of the field, white on the rest.
    Canvas->Pen()->SetColor(hsv_.v > 0.5 && hsv_.s < 0.5 ? fw::clBlack : fw::clWhite);
    Canvas->Ellipse(pickPoint_.x - r, pickPoint_.y - r, pickPoint_.x + r, pickPoint_.y + r);
}

// Each row is filled from GradToColor, the function GradAt also picks with, so the colour under
// the pointer is the one chosen.
void TsColorDialogForm::GradPaint(fw::TObject*, fw::TCanvas* Canvas) {
    const int w = GradPanel->Width(), h = GradPanel->Height();
    if (w <= 0 || h <= 0) return;
    fw::TBitmap bmp;
    bmp.SetPixelFormat(fw::pf32bit);
    bmp.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint32_t*>(bmp.ScanLine(y));
        const std::uint32_t px = SwapRedBlue(GradToColor(y)) & 0xFFFFFFu;
        std::fill(row, row + w, px);
    }
    Canvas->Draw(0, 0, &bmp);
}

// The area right of the gradient that holds the marker. The four extra pixels at the bottom are
// needed because the marker reaches four rows below its own row, even when that is the last one.
RECT TsColorDialogForm::StripRect() {
    return RECT{GradPanel->Left() + GradPanel->Width(), 0, ClientWidth(),
                GradPanel->Top() + GradPanel->Height() + 4};
}

void TsColorDialogForm::DrawMarker(HDC DC) {
    fw::TColor color = fw::clBlack;
    if (DefaultManager && sSkinProvider1 && sSkinProvider1->SkinData()->Skinned())
        color = LookOf(DefaultManager)->GetGlobalFontColor();
    const int x = GradPanel->Left() + GradPanel->Width();
    const int y = GradPanel->Top() + gradRow_;
    // The two tests draw the halves of a triangle pointing left at the gradient: one pixel at x +
    // 1 on the marked row, widening to rows y - 4 to y + 4 at x + 5.
    for (int i = 0; i <= 5; ++i)
        for (int j = 0; j <= 5; ++j) {
            if (i < j) SetPixel(DC, x + j, y + i, color);
            if (5 - i < j) SetPixel(DC, x + j, y + i - 5, color);
        }
}

void TsColorDialogForm::FormPaint(fw::TObject*) {
    if (!HandleAllocated()) return;
    fw::TCanvas* canvas = Canvas();
    // A skinned form has just erased the strip from its own background; a plain one is filled.
    if (!(sSkinProvider1 && sSkinProvider1->SkinData()->Skinned())) {
        canvas->Brush()->SetStyle(fw::bsSolid);
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(StripRect());
    }
    DrawMarker(canvas->Handle());
}

void TsColorDialogForm::SetMarker() {
    // The gradient is repainted along with the marker because baseColor_ may have changed with the
    // colour.
    GradPanel->SkinData()->Invalidate();
    GradPanel->Invalidate();
    gradRow_ = GetColorCoord(preview_);
    RedrawStrip();
}

void TsColorDialogForm::RedrawStrip() {
    if (!HandleAllocated()) return;
    const RECT strip = StripRect();
    // RDW_UPDATENOW erases the old marker before this call returns; with a delayed paint the
    // marker drawn below would be wiped out later.
    RedrawWindow(Handle(), &strip, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The strip's background is back; the marker goes straight onto the window (a skinned form
    // paints its client from its own cache and need not ask the form to paint).
    const HDC dc = GetDC(Handle());
    if (dc == nullptr) return;
    DrawMarker(dc);
    ReleaseDC(Handle(), dc);
}

// ---- mouse ----

void TsColorDialogForm::FieldAt(int X, int Y) {
    const int w = std::max(1, ColorPanel->Width()), h = std::max(1, ColorPanel->Height());
    X = std::clamp(X, 0, w - 1);
    Y = std::clamp(Y, 0, h - 1);
    // Rounding can reach 360, which is hue 0 again: with w 1000, X 999 gives 359.64, rounded to
    // 360, then 0. Without the remainder SetInternalColor would clamp it to 359.
    SetInternalColor(static_cast<int>(std::lround(360.0 * X / w)) % 360, 1.0 - static_cast<double>(Y) / h);
}

void TsColorDialogForm::FieldMouseDown(fw::TObject*, fw::TMouseButton, fw::TShiftState, int X, int Y) {
    if (ColorPanel->CanFocus()) ColorPanel->SetFocus();
    // Set before FieldAt, and thus before the repaint, so that FieldPaint already leaves the
    // circle out.
    fieldDragging_ = true;
    FieldAt(X, Y);
    ColorPanel->SkinData()->Invalidate();
    ColorPanel->Invalidate();
    if (ColorPanel->HandleAllocated()) {
        RECT r{};
        GetWindowRect(ColorPanel->Handle(), &r);
        // Keeps the pointer on the panel until FieldMouseUp, or the destructor, lifts the clip.
        ClipCursor(&r);
    }
}

void TsColorDialogForm::FieldMouseMove(fw::TObject*, fw::TShiftState, int X, int Y) {
    if (fieldDragging_) FieldAt(X, Y);
}

void TsColorDialogForm::FieldMouseUp(fw::TObject*, fw::TMouseButton, fw::TShiftState, int, int) {
    ClipCursor(nullptr);
    fieldDragging_ = false;
    ColorPanel->SkinData()->Invalidate();
    ColorPanel->Invalidate();
}

void TsColorDialogForm::GradAt(int Y) {
    gradRow_ = std::clamp(Y, 0, std::max(0, GradPanel->Height() - 1));
    // Makes SetCurrentColor keep the hue and base colour; the guard clears it on every way out,
    // since a later colour from an edit or palette must recompute them.
    fromGradient_ = true;
    const auto done = fw::OnScopeExit([&] { fromGradient_ = false; });
    // A copy is needed because SetCurrentColor ends in SetMarker, which overwrites gradRow_.
    const int row = gradRow_;
    SetCurrentColor(GradToColor(row));
    // The marker stays where the pointer put it rather than at the first row of a matching colour.
    gradRow_ = row;
    RedrawStrip();
}

void TsColorDialogForm::GradMouseDown(fw::TObject*, fw::TMouseButton, fw::TShiftState, int, int Y) {
    if (GradPanel->CanFocus()) GradPanel->SetFocus();
    gradDragging_ = true;
    GradAt(Y);
    if (HandleAllocated()) {
        // The pointer is confined to a band 8 pixels wide beside the gradient, over the marker
        // strip. Moves and the button release can then arrive at the form rather than the panel,
        // which is why FormMouseMove and FormMouseUp pass them on.
        POINT p{GradPanel->Left() + GradPanel->Width(), GradPanel->Top()};
        win::ClientToScreen(Handle(), &p);
        const RECT clip{p.x, p.y, p.x + 8, p.y + GradPanel->Height() - 1};
        ClipCursor(&clip);
    }
}

void TsColorDialogForm::GradMouseMove(fw::TObject*, fw::TShiftState, int, int Y) {
    if (gradDragging_) GradAt(Y);
}

void TsColorDialogForm::GradMouseUp(fw::TObject*, fw::TMouseButton, fw::TShiftState, int, int) {
    ClipCursor(nullptr);
    gradDragging_ = false;
}

bool TsColorDialogForm::InStrip(int X, int Y) {
    const int left = GradPanel->Left() + GradPanel->Width();
    return X >= left && X < ClientWidth() && Y >= GradPanel->Top() &&
           Y < GradPanel->Top() + GradPanel->Height();
}

void TsColorDialogForm::FormMouseDown(fw::TObject* Sender, fw::TMouseButton Button, fw::TShiftState Shift,
                                      int X, int Y) {
    if (InStrip(X, Y)) GradMouseDown(Sender, Button, Shift, X - GradPanel->Left(), Y - GradPanel->Top());
}

void TsColorDialogForm::FormMouseMove(fw::TObject* Sender, fw::TShiftState Shift, int X, int Y) {
    // Hovering over the strip without a drag does nothing, as GradMouseMove tests gradDragging_
    // itself. The form's coordinates are shifted to the gradient's, whose row 0 is the panel's
    // top.
    if (gradDragging_ || InStrip(X, Y))
        GradMouseMove(Sender, Shift, X - GradPanel->Left(), Y - GradPanel->Top());
}

void TsColorDialogForm::FormMouseUp(fw::TObject* Sender, fw::TMouseButton Button, fw::TShiftState Shift,
                                    int X, int Y) {
    if (gradDragging_ || InStrip(X, Y))
        GradMouseUp(Sender, Button, Shift, X - GradPanel->Left(), Y - GradPanel->Top());
}

// ---- palettes, edits, buttons ----

void TsColorDialogForm::PalChange(fw::TObject* Sender) {
    auto* pal = static_cast<TsColorsPanel*>(Sender);
    const int i = pal->ItemIndex();
    // A negative index is a selection being cleared, by ExitPanels for instance, and carries no
    // colour.
    if (i < 0 || updating_) return;
    // A white slot in the additional palette counts as empty: it stays selected as the target for
    // the add button, but the current colour is left as it is.
    if (pal == AddPal && pal->Colors()->Strings(i) == "FFFFFF") return;
    // A choice in one palette ends the other's.
    TsColorsPanel* other = pal == MainPal ? AddPal : MainPal;
    if (other->ItemIndex() >= 0 && other->ColorValue() != pal->ColorValue()) {
        // As in ExitPanels, the slot given up becomes the next one to be filled.
        if (other == AddPal) nextSlot_ = other->ItemIndex();
        other->SetItemIndex(-1);
    }
    SetCurrentColor(pal->ColorValue());
    ColorPanel->SkinData()->Invalidate();
    ColorPanel->Invalidate();
}

void TsColorDialogForm::PalDblClick(fw::TObject*) {
    // The first click of the pair has already chosen the colour through PalChange, so this only
    // has to confirm.
    sBitBtn1->Click();
}

// Common path for typed colours. While Group is set in editSource_, SetCurrentColor does not
// rewrite those edits, so the user's text is not reformatted or rounded during typing.
void TsColorDialogForm::FromEdit(unsigned Group, fw::TColor C) {
    editSource_ |= Group;
    const auto done = fw::OnScopeExit([&] { editSource_ &= ~Group; });
    SetCurrentColor(C);
    // ExitPanels keeps a selection whose colour equals the typed one; this clears the main
    // palette's in that case too.
    MainPal->SetItemIndex(-1);
    ColorPanel->SkinData()->Invalidate();
    ColorPanel->Invalidate();
}

void TsColorDialogForm::EditHexChange(fw::TObject*) {
    if (updating_) return;
    unsigned v = 0;
    // Text that does not parse, such as an empty edit, leaves the current colour unchanged.
    if (!ParseHex(sEditHex->GetText(), v)) return;
    // The text is in red, green, blue order and a TColor is the reverse, so "FF8000" becomes
    // 0x0080FF. Of more than six digits the last six count.
    FromEdit(srcHex, static_cast<fw::TColor>(SwapInteger(static_cast<int>(v & 0xFFFFFFu))) & 0xFFFFFFu);
}

void TsColorDialogForm::EditHexKeyPress(fw::TObject*, char& Key) {
    const bool hex = (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'F') || (Key >= 'a' && Key <= 'f');
    if (!hex && Key != '\r' && Key != 27) Key = 0;
}

// The decimal edit holds the TColor number itself, with red in the lowest byte: pure red is 255
// here but FF0000 in the hexadecimal edit.
void TsColorDialogForm::EditDecimalChange(fw::TObject*) {
    if (updating_) return;
    const double v = sEditDecimal->Value();
    FromEdit(srcDecimal, static_cast<fw::TColor>(std::clamp<double>(v, 0, 0xFFFFFF)));
}

void TsColorDialogForm::HsvEditChange(fw::TObject*) {
    if (updating_) return;
    // SetCurrentColor works out hsv_ again from the resulting RGB colour, so it may differ
    // slightly from the typed figures. The three edits keep what was typed, for example a hue
    // entered while the value is 0 and the colour black.
    FromEdit(srcHsv, Hsv2Rgb(sHEdit->Value(), sSEdit->Value() / 100, sVEdit->Value() / 100));
}

void TsColorDialogForm::RgbEditChange(fw::TObject*) {
    if (updating_) return;
    const int r = std::clamp(static_cast<int>(sREdit->Value()), 0, 255);
    const int g = std::clamp(static_cast<int>(sGEdit->Value()), 0, 255);
    const int b = std::clamp(static_cast<int>(sBEdit->Value()), 0, 255);
    FromEdit(srcRgb, RgbColor(r, g, b));
}

void TsColorDialogForm::sBitBtn1Click(fw::TObject*) {
    SetModalResult(fw::mrOk);
}

void TsColorDialogForm::sBitBtn2Click(fw::TObject*) {
    SetModalResult(fw::mrCancel);
}

// Writes the hexadecimal text into the selected slot, or else into nextSlot_, which then moves on.
// It stops at the last slot: with 16 slots it stays at 15, and further colours replace that one.
void TsColorDialogForm::sBitBtn3Click(fw::TObject*) {
    const int last = AddPal->Count() - 1;
    if (last < 0) return;
    const std::string hex = sEditHex->GetText();
    int slot = AddPal->ItemIndex();
    if (slot < 0) {
        slot = std::clamp(nextSlot_, 0, last);
        if (nextSlot_ < last) ++nextSlot_;
    }
    AddPal->Colors()->Put(slot, hex);
    // The palette's text list was changed directly, so its colours have to be rebuilt from it
    // before the repaint.
    AddPal->GenerateColors();
    AddPal->SkinData()->Invalidate();
    AddPal->Repaint();
}

void TsColorDialogForm::sBitBtn4Click(fw::TObject*) {
    // Opens the full form. The button is disabled because there is no way back to the narrow one.
    SetWidth(Constraints()->MaxWidth());
    sBitBtn4->SetEnabled(false);
}

void TsColorDialogForm::sBitBtn5Click(fw::TObject*) {
    if (fw::Application && Dialog) fw::Application->HelpContext(Dialog->HelpContext());
}

void TsColorDialogForm::FormShow(fw::TObject*) {
    // Execute sets Dialog before showing the form; without it the form keeps the state it was
    // built with.
    if (Dialog) {
        SetCurrentColor(fw::ColorToRGB(Dialog->Color()));
        Dialog->DoShow();
    }
}

// ---- screen colour picker ----

fw::TColor TsColorDialogForm::SnapshotPixel(int X, int Y) const {
    // Off the snapshot the current colour is returned, so the picker's preview stays as it is.
    if (!snapshot_ || X < 0 || Y < 0 || X >= snapshot_->Width() || Y >= snapshot_->Height()) return preview_;
    const auto* row = static_cast<const std::uint32_t*>(snapshot_->ScanLine(Y));
    return SwapRedBlue(row[X]) & 0xFFFFFFu;
}

void TsColorDialogForm::PickPaint(fw::TObject*) {
    if (pickForm_ && snapshot_) pickForm_->Canvas()->Draw(0, 0, snapshot_.get());
}

void TsColorDialogForm::PickMouseMove(fw::TObject*, fw::TShiftState, int X, int Y) {
    if (pickPanel_) pickPanel_->SetColor(SnapshotPixel(X, Y));
}

void TsColorDialogForm::PickMouseDown(fw::TObject*, fw::TMouseButton Button, fw::TShiftState, int X, int Y) {
    if (Button != fw::mbLeft || !pickForm_) return;
    pickedColor_ = SnapshotPixel(X, Y);
    // The colour is applied here, before the picker closes; sSpeedButton1Click ignores the modal
    // result, so Escape simply leaves the current colour alone.
    SetCurrentColor(pickedColor_);
    ColorPanel->SkinData()->Invalidate();
    ColorPanel->Invalidate();
    pickForm_->SetModalResult(fw::mrOk);
}

void TsColorDialogForm::PickKeyDown(fw::TObject*, unsigned short& Key, fw::TShiftState) {
    if (Key == VK_ESCAPE && pickForm_) pickForm_->SetModalResult(fw::mrCancel);
}

// Picks a colour from a picture of the screen: the monitor holding the dialog is copied to a
// bitmap and shown in a borderless form laid over it, and the mouse handlers read pixels from the
// copy. A non-null pickForm_ blocks a second start while one is running.
void TsColorDialogForm::sSpeedButton1Click(fw::TObject*) {
    if (pickForm_ || !HandleAllocated()) return;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    // The primary screen's size serves if the monitor query fails.
    RECT mon{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (GetMonitorInfo(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &mi)) mon = mi.rcMonitor;
    const int w = mon.right - mon.left, h = mon.bottom - mon.top;
    snapshot_ = std::make_unique<fw::TBitmap>();
    snapshot_->SetPixelFormat(fw::pf32bit);
    snapshot_->SetSize(w, h);
    HDC screen = GetDC(nullptr);
    // Copied before the picker form exists, so the picture cannot contain it. The copy starts at
    // the monitor's corner, so on a monitor whose left edge is at 1920, client x 10 of the form
    // and column 10 of the bitmap are both screen x 1930.
    BitBlt(snapshot_->Canvas()->Handle(), 0, 0, w, h, screen, mon.left, mon.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    snapshotOrigin_ = POINT{mon.left, mon.top};

    std::unique_ptr<fw::TForm> form(fw::TForm::CreateNew(this));
    pickForm_ = form.get();
    // Declared after `form`, so it runs first: the pointers are null and the snapshot is gone
    // before the form is destroyed, and the Pick handlers test for that.
    const auto clear = fw::OnScopeExit([&] {
        pickForm_ = nullptr;
        pickPanel_ = nullptr;
        snapshot_.reset();
    });
    form->SetTag(-98);
    form->SetVisible(false);
    form->SetDoubleBuffered(true);
    form->SetBorderStyle(fw::bsNone);
    form->SetBounds(mon.left, mon.top, w, h);
    form->SetWindowState(fw::wsMaximized);
    form->SetCursor(fw::crCross);
    form->SetKeyPreview(true);
    form->OnPaint = fw::TNotifyEvent(this, &TsColorDialogForm::PickPaint);
    form->OnMouseMove = fw::TMouseMoveEvent(this, &TsColorDialogForm::PickMouseMove);
    form->OnMouseDown = fw::TMouseEvent(this, &TsColorDialogForm::PickMouseDown);
    form->OnKeyDown = fw::TKeyEvent(this, &TsColorDialogForm::PickKeyDown);
    auto* panel = new fw::TPanel(form.get());
    pickPanel_ = panel;
    // The live preview covers the dialog's own colour sample. Its position goes through screen
    // coordinates and then relative to the monitor, where the picker form has its origin.
    POINT at{SelectedPanel->Left(), SelectedPanel->Top()};
    win::ClientToScreen(Handle(), &at);
    panel->SetBounds(at.x - mon.left, at.y - mon.top, SelectedPanel->Width(), SelectedPanel->Height());
    panel->SetBevelOuter(fw::bvNone);
    panel->SetBorderStyle(fw::bsSingle);
    panel->SetColor(preview_);
    panel->SetParent(form.get());
    form->ShowModal();
}

void TsColorDialogForm::Publish(fw::TPublisher<TsColorDialogForm>& p) {
    // The constructor does not assign these handlers; they are published by name for the form
    // description to refer to.
    p.Method("FormShow", &TsColorDialogForm::FormShow);
    p.Method("sBitBtn1Click", &TsColorDialogForm::sBitBtn1Click);
    p.Method("sBitBtn2Click", &TsColorDialogForm::sBitBtn2Click);
    p.Method("sBitBtn3Click", &TsColorDialogForm::sBitBtn3Click);
    p.Method("sBitBtn4Click", &TsColorDialogForm::sBitBtn4Click);
    p.Method("sBitBtn5Click", &TsColorDialogForm::sBitBtn5Click);
    p.Method("sSpeedButton1Click", &TsColorDialogForm::sSpeedButton1Click);
}

// ---- TsColorDialog ----

TsColorDialog::TsColorDialog(fw::TComponent* AOwner)
    : fw::TColorDialog(AOwner), mainColors_(std::make_unique<fw::TStringList>()) {
    SetOptions(fw::ColorDialogOption(fw::cdFullOpen));
}

TsColorDialog::~TsColorDialog() = default;

void TsColorDialog::SetMainColors(fw::TStrings* Value) {
    // Copies the entries into the dialog's own list, so the caller keeps its list.
    mainColors_->Assign(Value);
}

bool TsColorDialog::Execute() {
    // Without a skin manager, or on request, the framework's standard dialog runs instead.
    if (standardDlg_ || DefaultManager == nullptr) return fw::TColorDialog::Execute();
    auto owned = std::make_unique<TsColorDialogForm>(fw::Application);
    CompoundState().ColorDialogForm = owned.get();
    // Declared after `owned`, so the form is freed at this point on every way out, and the shared
    // pointer is cleared only once the form is gone.
    const auto free = fw::OnScopeExit([&] {
        owned.reset();
        CompoundState().ColorDialogForm = nullptr;
    });
    TsColorDialogForm* form = CompoundState().ColorDialogForm;
    form->InitLngCaptions();
    form->Dialog = this;
    // An empty list leaves the form with the palette from its description.
    if (CustomColors()->Count() > 0) form->AddPal->SetColors(CustomColors());
    if (mainColors_->Count() > 0) form->MainPal->SetColors(mainColors_.get());
    // Cancel is the starting result, so only an explicit confirmation changes the colour.
    form->SetModalResult(fw::mrCancel);
    form->SetBorderStyle(fw::bsSingle);
    const bool fullOpen = (Options() & fw::ColorDialogOption(fw::cdFullOpen)) != 0;
    form->sBitBtn4->SetEnabled(!fullOpen);
    // The full form is as wide as the form allows.
    form->SetWidth(form->sBitBtn4->Enabled() ? 235 : form->Constraints()->MaxWidth());
    // Must follow the width above, which reads the button's state: with cdPreventFullOpen alone
    // the form has to stay narrow, and disabling the button earlier would open it wide.
    if (Options() & fw::ColorDialogOption(fw::cdPreventFullOpen)) form->sBitBtn4->SetEnabled(false);
    form->sBitBtn5->SetVisible((Options() & fw::ColorDialogOption(fw::cdShowHelp)) != 0);
    if (form->sSkinProvider1) form->sSkinProvider1->PrepareForm();
    form->SelectedPanel->Brush()->SetColor(fw::ColorToRGB(Color()));
    const fw::TModalResult result = form->ShowModal();
    // The additional palette is kept after a cancel too; only the colour depends on the result.
    // Both are read while the form still exists.
    SetCustomColors(form->AddPal->Colors());
    DoClose();
    if (result == fw::mrOk) SetColor(form->CurrentColor());
    return result == fw::mrOk;
}

void TsColorDialog::Publish(fw::TPublisher<TsColorDialog>& p) {
    p.Set("Options", {"cdFullOpen", "cdPreventFullOpen", "cdShowHelp", "cdSolidColor", "cdAnyColor"},
          &TsColorDialog::Options, &TsColorDialog::SetOptions)
        .SetDefault(1);
    p.Object<fw::TStrings>("MainColors", &TsColorDialog::MainColors, &TsColorDialog::SetMainColors);
    p.Bool("StandardDlg", &TsColorDialog::StandardDlg, &TsColorDialog::SetStandardDlg).SetDefault(0);
}

}  // namespace skin
