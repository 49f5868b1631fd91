/*
 * Skins a speed button by standing in its WindowProc and painting it through an off-screen cache.
 * The constructor puts a method slot in front of the old procedure; WndProc then answers skin
 * commands and paints, and passes what it does not answer to the old procedure. A paint goes
 * through MV_WMPaint, where PrepareCache builds the image from the parent's background, the skin
 * section, the caption and the glyph before it is copied to the DC. ImgRect places the glyph and
 * CaptionRect places the text relative to it, both relying on text measured with the cache's font.
 */
#include "skin/windows/speed_btn_handler.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "framework/vcl/speedbtn.h"
#include "framework/vcl/stdctrls.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/sb_utils.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/text_paint.h"
#include "skin/windows/handler_paint.h"

namespace skin {

TmvSpeedButtonHandler::TmvSpeedButtonHandler(fw::TControl* AControl, TsCommonData* ASkinData,
                                             TsSkinManager* SkinManager, const std::string& SkinSection,
                                             bool /*Repaint*/)
    : fw::TComponent(nullptr), Control(AControl), SkinData(ASkinData), Manager(SkinManager) {
    if (Manager == nullptr && SkinData != nullptr) Manager = SkinData->GetSkinManager();
    if (SkinData != nullptr && SkinData->SkinSection().empty()) SkinData->SetSkinSection(SkinSection);
    if (Control == nullptr) return;
    // Control is not owned and may go first; this registration is what brings Notification the
    // news.
    Control->FreeNotification(this);
    // Read before the slot is installed, since the slot needs the replaced method as the place to
    // pass messages on to.
    OldWndProc = Control->WindowProc;
    Slot = TmvMethodSlot::Make(fw::TWndMethod(this, &TmvSpeedButtonHandler::WndProc), OldWndProc);
    Control->WindowProc = Slot->Method();
}

TmvSpeedButtonHandler::~TmvSpeedButtonHandler() {
    // Whoever still holds the slot (a later subclasser) reaches the replaced method from now on.
    if (Slot != nullptr) Slot->Retire();
    if (Control != nullptr && !Destroyed) {
        // A later subclasser keeps the slot, which passes straight on from now.
        if (Control->WindowProc == Slot->Method()) Control->WindowProc = OldWndProc;
        Control->RemoveFreeNotification(this);
    }
    Control = nullptr;
    Manager = nullptr;
}

void TmvSpeedButtonHandler::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    fw::TComponent::Notification(AComponent, Operation);
    if (Operation == fw::opRemove && AComponent == Control) {
        // With the flag set and the pointer cleared, the destructor no longer touches the control,
        // while the slot is still retired.
        Destroyed = true;
        Control = nullptr;
    }
}

// Any TControl can be handled. For one that is not a speed button this is null, and the layout
// code falls back to glyph left, no spacing and margin -1.
fw::TSpeedButton* TmvSpeedButtonHandler::Button() const {
    return Control != nullptr && Control->Is<fw::TSpeedButton>() ? static_cast<fw::TSpeedButton*>(Control)
                                                                 : nullptr;
}

void TmvSpeedButtonHandler::PassOn(fw::TMessage& Message) {
    if (OldWndProc) OldWndProc(Message);
}

void TmvSpeedButtonHandler::RepaintButton() {
    if (Control != nullptr && Control->Visible()) Control->Repaint();
}

void TmvSpeedButtonHandler::WndProc(fw::TMessage& Message) {
    if (Destroyed || Detached || SkinData == nullptr) {
        PassOn(Message);
        return;
    }
    if (Message.Msg == SM_MORVANTCMD) {
        // LParam names the manager that sent the command. New-skin, remove and refresh commands of
        // another manager are only passed on to the old procedure.
        const bool own = reinterpret_cast<TsSkinManager*>(Message.LParam) == Manager;
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_NEWSKIN:
                if (!own) break;
                // Only the skin state is updated here; unlike SKC_REFRESH, this branch asks for no
                // repaint.
                CommonWndProc(Message, SkinData);
                return;
            case SKC_REMOVESKIN:
                if (!own || Control->HasState(fw::csDestroying)) break;
                CommonWndProc(Message, SkinData);
                // The button paints itself again (through the slot while somebody subclassed it later).
                if (Control->WindowProc == Slot->Method()) Control->WindowProc = OldWndProc;
                // Set before the repaint, so that the paint goes to the old procedure even if a
                // later subclasser keeps the slot in the chain.
                Detached = true;
                RepaintButton();
                return;
            case SKC_REFRESH:
                if (!own) break;
                CommonWndProc(Message, SkinData);
                RepaintButton();
                return;
            case SKC_PARENTUPDATED:
                // Answered here: the skin state is the adapter's and outlives the handler, so it
                // carries no answer (nor a step) of the handler's.
                if (SkinData->EndParentWait()) {
                    RepaintButton();
                    return;
                }
                break;
            case SKC_REPAINTNOW:
                // Both are set before the repaint, so the paint runs with updating ended and the
                // background marked as out of date. The command then still reaches the old
                // procedure.
                SkinData->SetUpdating(false);
                SkinData->BackgroundStale = true;
                RepaintButton();
                break;
            default:
                if (AnswerSkinQuery(Message)) return;
                break;
        }
        PassOn(Message);
        return;
    }
    switch (Message.Msg) {
        case win::WM_PAINT:
            // While no skin applies, the old procedure paints the button.
            if (!SkinData->Skinned()) break;
            MV_WMPaint(Message);
            return;
        case fw::CM_MOUSEENTER:
        case fw::CM_MOUSELEAVE:
            // The message is also passed on afterwards, so the button's own tracking of the mouse
            // keeps working.
            SkinData->Hovered = Message.Msg == fw::CM_MOUSEENTER;
            SkinData->BackgroundStale = true;
            break;
        default:
            break;
    }
    PassOn(Message);
}

void TmvSpeedButtonHandler::MV_WMPaint(fw::TMessage& Message) {
    auto dc = reinterpret_cast<win::HDC>(Message.WParam);
    if (dc == nullptr || Control == nullptr) return;
    // The DC belongs to the sender of the message, so its state is put back after painting.
    const int saved = win::SaveDC(dc);
    PrepareCache();
    UpdateCorners(SkinData, 0);
    if (SkinData->CacheBitmap != nullptr)
        win::BitBlt(dc, 0, 0, Control->Width(), Control->Height(), SkinData->CacheBitmap->Canvas()->Handle(),
                    0, 0, win::SRCCOPY);
    win::RestoreDC(dc, saved);
    Message.Result = 0;
}

int TmvSpeedButtonHandler::CurrentState() const {
    if (fw::TSpeedButton* b = Button()) {
        const fw::TButtonState s = b->State();
        // Pressed is tested before hover, so a button that is down gives 2 even with the mouse
        // over it.
        if (s == fw::bsDown || s == fw::bsExclusive) return 2;
    }
    return ControlIsActive(SkinData) ? 1 : 0;
}

std::string TmvSpeedButtonHandler::Caption() const {
    return Control != nullptr ? Control->Caption() : std::string();
}

int TmvSpeedButtonHandler::GlyphWidth() const {
    fw::TSpeedButton* b = Button();
    if (b == nullptr || b->Glyph() == nullptr || b->Glyph()->Empty()) return 0;
    // The bitmap holds its images side by side: 32 pixels with NumGlyphs 2 give 16 for one. The
    // lower limit of 1 prevents a division by zero.
    return b->Glyph()->Width() / std::max(1, b->NumGlyphs());
}

int TmvSpeedButtonHandler::GlyphHeight() const {
    fw::TSpeedButton* b = Button();
    if (b == nullptr || b->Glyph() == nullptr || b->Glyph()->Empty()) return 0;
    return b->Glyph()->Height();
}

win::SIZE TmvSpeedButtonHandler::TextRectSize() {
    const std::string text = Caption();
    if (text.empty() || SkinData->CacheBitmap == nullptr) return win::SIZE{0, 0};
    // DT_CALCRECT sizes this rectangle without drawing. Text wider than 255 pixels wraps at word
    // breaks and makes the result taller, whatever the button's own width is.
    win::RECT r{0, 0, 255, 0};
    win::DrawText(SkinData->CacheBitmap->Canvas()->Handle(), text.c_str(), -1, &r,
                  win::DT_CALCRECT | win::DT_EXPANDTABS | win::DT_WORDBREAK);
    return win::SIZE{r.right - r.left, r.bottom - r.top};
}

win::RECT TmvSpeedButtonHandler::ImgRect() {
    fw::TSpeedButton* b = Button();
    const int W = Control->Width(), H = Control->Height();
    const int w = GlyphWidth(), h = GlyphHeight();
    const win::SIZE t = TextRectSize();
    const bool caption = !Caption().empty();
    const int spacing = b != nullptr ? b->Spacing() : 0, margin = b != nullptr ? b->Margin() : -1;
    // Spacing counts only between a glyph and a caption; with one of them missing the other is
    // centred alone.
    const int sx = w > 0 && caption ? spacing : 0, sy = h > 0 && caption ? spacing : 0;
    // Half the space left around glyph, gap and text together. With W 100, a glyph of 16, spacing
    // 4 and text of 40, hx is (100 - 16 - 4 - 40) / 2 = 20.
    const int hx = (W - w - sx - t.cx) / 2, hy = (H - h - sy - t.cy) / 2;
    int x = 0, y = 0;
    switch (b != nullptr ? b->Layout() : fw::blGlyphLeft) {
        case fw::blGlyphLeft:
            // Margin -1 centres the group, and any other value is the glyph's distance from the
            // edge named by the layout. With hx 20 the glyph spans 20 to 36; margin 6 would start
            // it at 6.
            x = margin == -1 ? hx : margin;
            y = (H - h) / 2;
            break;
        case fw::blGlyphRight:
            x = margin == -1 ? W - hx - w : W - w - margin;
            y = (H - h) / 2;
            break;
        case fw::blGlyphTop:
            x = (W - w) / 2;
            y = margin == -1 ? hy : margin;
            break;
        case fw::blGlyphBottom:
            x = (W - w) / 2;
            y = margin == -1 ? H - hy - h : H - h - margin;
            break;
    }
    // A pressed button moves its glyph by one pixel right and down. The caption follows only along
    // the axis it takes from this rectangle.
    if (CurrentState() == 2) {
        ++x;
        ++y;
    }
    return win::RECT{x, y, x + w, y + h};
}

win::RECT TmvSpeedButtonHandler::CaptionRect() {
    fw::TSpeedButton* b = Button();
    const int W = Control->Width(), H = Control->Height();
    const win::SIZE t = TextRectSize();
    const int spacing = b != nullptr ? b->Spacing() : 0, margin = b != nullptr ? b->Margin() : -1;
    const fw::TButtonLayout layout = b != nullptr ? b->Layout() : fw::blGlyphLeft;
    int x = (W - t.cx) / 2, y = (H - t.cy) / 2;
    // Without a glyph the caption stays centred unless a margin is set, which then moves it along
    // the layout's axis only. With W 100 and text of 40, x is 30; margin 5 with blGlyphRight makes
    // it 100 - 5 - 40 = 55.
    if (GlyphWidth() == 0) {
        if (margin != -1) {
            switch (layout) {
                case fw::blGlyphLeft:
                    x = margin;
                    break;
                case fw::blGlyphRight:
                    x = W - margin - t.cx;
                    break;
                case fw::blGlyphTop:
                    y = margin;
                    break;
                case fw::blGlyphBottom:
                    y = H - margin - t.cy;
                    break;
            }
        }
    } else {
        // The text is attached to the glyph's edge, so both move as one group. A glyph spanning 20
        // to 36 with spacing 4 puts the text at 40 to 80, leaving 20 on the right as on the left.
        const win::RECT i = ImgRect();
        switch (layout) {
            case fw::blGlyphLeft:
                x = i.right + spacing;
                break;
            case fw::blGlyphRight:
                x = i.left - spacing - t.cx;
                break;
            case fw::blGlyphTop:
                y = i.bottom + spacing;
                break;
            case fw::blGlyphBottom:
                y = i.top - spacing - t.cy;
                break;
        }
    }
    return win::RECT{x, y, x + t.cx, y + t.cy};
}

void TmvSpeedButtonHandler::DrawCaption() {
    std::string text = Caption();
    if (text.empty()) return;
    fw::TCanvas* canvas = SkinData->CacheBitmap->Canvas();
    canvas->SetFont(Control->Font());
    // A clear brush keeps the text output from filling its background over the skin already
    // painted.
    canvas->Brush()->SetStyle(fw::bsClear);
    win::RECT r = CaptionRect();
    unsigned flags = GetStringFlags(Control, fw::taLeftJustify) | win::DT_EXPANDTABS | win::DT_WORDBREAK;
    // DT_SINGLELINE is removed last, after both flag sources have had their say, because the
    // rectangle was measured with word breaks and a single line would not fit that layout.
    flags =
        static_cast<unsigned>(Control->DrawTextBiDiModeFlags(static_cast<long>(flags))) & ~win::DT_SINGLELINE;
    mvWriteTextEx(canvas, &text, true, r, flags, SkinData, CurrentState() != 0);
}

void TmvSpeedButtonHandler::DrawGlyph() {
    fw::TSpeedButton* b = Button();
    // Width 0 also covers a missing or empty bitmap, so b->Glyph() can be used below.
    if (b == nullptr || GlyphWidth() == 0) return;
    const win::RECT r = ImgRect();
    DrawGlyphEx(b->Glyph(), SkinData->CacheBitmap.get(), r, b->NumGlyphs(), b->Enabled(), dgBlended,
                CurrentState(), 0, b->Down(), false);
}

void TmvSpeedButtonHandler::PrepareCache() {
    // At least one pixel each way, so a button of zero size still gets a valid bitmap.
    const int W = std::max(1, Control->Width()), H = std::max(1, Control->Height());
    fw::TBitmap* cache = SizedCache(SkinData, W, H);
    // Set before any layout, since TextRectSize measures with the font of this canvas.
    cache->Canvas()->SetFont(Control->Font());
    TmvBGInfo bg;
    GetBGInfo(&bg, Control->Parent(), false);
    const TCacheInfo ci = BGInfoToCI(bg);
    // A ready background of zero width has nothing to paint from. Leaving here skips the reset of
    // BackgroundStale, so a stale mark stays.
    if (ci.Ready && ci.Bmp != nullptr && ci.Bmp->Width() == 0) return;
    const int state = CurrentState();
    // The section goes first because caption and glyph are drawn over it. The button's position in
    // its parent is passed so that the matching part of the parent's background can be used.
    PaintItem(SkinData, ci, true, state, win::RECT{0, 0, W, H}, win::POINT{Control->Left(), Control->Top()},
              cache, true);
    UpdateCorners(SkinData, state);
    DrawCaption();
    DrawGlyph();
    // Done on the finished image, so section, caption and glyph are all changed together.
    if (!Control->Enabled())
        BmpDisabledKind(cache, dkBlended, Control->Parent(), GetParentCache(SkinData),
                        win::POINT{Control->Left(), Control->Top()});
    SkinData->BackgroundStale = false;
}

// Accepts null, as delete does.
void FreeSpeedButtonHandler(TmvSpeedButtonHandler* Handler) {
    delete Handler;  // the adapter owns it but cannot see its class: it is freed here, through the hook
}

}  // namespace skin
