/*
 * Paints the two halves of an up-down control as skinned scroll buttons and tracks which half is
 * hovered or pressed. WndProc drives it: hit tests, presses, releases and leaving the control
 * change the drawing state, and each change repaints through PaintButtons, which has DrawBtn make
 * one half at a time in a shared bitmap. The skin comes from a skinned page control when that is
 * the parent, otherwise from the default manager. When no skin is active or its scroll button
 * sections are missing, the native control paints itself.
 */
#include "skin/compound/up_down.h"

#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/typinfo.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/messages.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"

namespace skin {

namespace {

// The skin data of a skinned page control, found by its class and published skin data.
TsCommonData* PageControlSkinData(fw::TWinControl* Parent) {
    // The class and the property are looked up by name. A missing parent, another class, no such
    // property or an object of another type all give null, and ButtonManager then turns to the
    // default manager.
    if (Parent == nullptr || !Parent->InheritsFrom("TsPageControl")) return nullptr;
    if (fw::GetPropInfo(Parent, "SkinData") == nullptr) return nullptr;
    return dynamic_cast<TsCommonData*>(fw::GetObjectProp(Parent, "SkinData"));
}

// What one half is drawn from: the name and index of its skin section, and the index of its arrow
// glyph.
struct ScrollButton {
    const char* name;
    int section;
    int glyph;
};

// Chooses by orientation and button, so vertical with ubPrev gives SCROLLBTNTOP. It reads the
// manager's arrays at once, so the manager must not be null; DrawBtn checks that before calling.
ScrollButton ScrollButtonOf(const TsSkinManager* m, bool vertical, TsUpDown::TsUpDownButton b) {
    const TConstantSkinData& c = SkinOf(m)->ConstIndexes;
    if (vertical)
        return b == TsUpDown::ubPrev
                   ? ScrollButton{"SCROLLBTNTOP", c.IndexScrollTop, c.ScrollGlyphTop}
                   : ScrollButton{"SCROLLBTNBOTTOM", c.IndexScrollBottom, c.ScrollGlyphBottom};
    return b == TsUpDown::ubPrev ? ScrollButton{"SCROLLBTNLEFT", c.IndexScrollLeft, c.ScrollGlyphLeft}
                                 : ScrollButton{"SCROLLBTNRIGHT", c.IndexScrollRight, c.ScrollGlyphRight};
}

// The casts to short keep the sign, since screen coordinates can be negative with several
// monitors. For example 0x0014FFF6 gives x -10 and y 20; without the cast x would be 65526.
win::POINT PointOf(win::LPARAM lParam) {
    return win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

}  // namespace

void RegisterUpDown() {
    fw::RegisterClasses<TsUpDown>();
}

TsUpDown::TsUpDown(fw::TComponent* AOwner) : fw::TCustomUpDown(AOwner) {
    // Without this style the framework treats a quick second press as an ordinary click.
    controlStyle_ &= ~fw::csDoubleClicks;
}

void TsUpDown::SetShowInaccessibility(bool Value) {
    if (showInaccessibility_ == Value) return;
    showInaccessibility_ = Value;
    Repaint();
}

void TsUpDown::SetDisabledKind(TsDisabledKind Value) {
    if (disabledKind_ == Value) return;
    disabledKind_ = Value;
    Repaint();
}

void TsUpDown::SetSkinSection(const std::string& Value) {
    if (buttonSkin_ == Value) return;
    buttonSkin_ = Value;
    Invalidate();
}

// The comparison saves a repaint when the state is set again to what it was, as when the mouse
// leaves an idle control.
void TsUpDown::SetDrawingState(TsDrawingState Value) {
    if (drawingState_ == Value) return;
    drawingState_ = Value;
    Repaint();
}

// The area of the ubPrev half: the top one, or the left one when horizontal. The division rounds
// down, so a height of 25 gives it 12 pixels and leaves 13 to the other half.
win::RECT TsUpDown::BtnRect() const {
    if (Orientation() == fw::udVertical) return win::RECT{0, 0, Width(), Height() / 2};
    return win::RECT{0, 0, Width() / 2, Height()};
}

// The position at which a button can go no further. Vertically the first button counts up,
// horizontally it counts down: with a range of 0 to 100, ubPrev ends at 100 when vertical and at 0
// when horizontal.
int TsUpDown::Limit(TsUpDownButton Button) const {
    if (Orientation() == fw::udVertical) return Button == ubPrev ? Max() : Min();
    return Button == ubPrev ? Min() : Max();
}

// With ShowInaccessibility off this is false at the limit too, so the button is neither dimmed nor
// denied its hover look. The press handling compares with Limit directly instead.
bool TsUpDown::AtLimit(TsUpDownButton Button) const {
    return showInaccessibility_ && Position() == Limit(Button);
}

// WithBackground tells DrawBtn whether to fetch the parent's cached background; on a skinned page
// control it is not fetched.
TsSkinManager* TsUpDown::ButtonManager(bool& WithBackground) const {
    if (TsCommonData* page = PageControlSkinData(Parent())) {
        WithBackground = false;
        return page->GetSkinManager();
    }
    WithBackground = true;
    return DefaultManager;
}

// Both sections of the current orientation must exist, even when ButtonSkin names another, because
// WM_PAINT uses this to choose between skinned and native painting for the whole control.
bool TsUpDown::HasSections(TsSkinManager* Manager) const {
    if (Manager == nullptr) return false;
    if (Orientation() == fw::udVertical)
        return SkinOf(Manager)->GetSkinIndex("SCROLLBTNTOP") >= 0 &&
               SkinOf(Manager)->GetSkinIndex("SCROLLBTNBOTTOM") >= 0;
    return SkinOf(Manager)->GetSkinIndex("SCROLLBTNLEFT") >= 0 &&
           SkinOf(Manager)->GetSkinIndex("SCROLLBTNRIGHT") >= 0;
}

// Draws one half into B, which must come in with the size of the first half. For ubNext the bitmap
// is resized to what is left of the control, so the caller has to read its size again afterwards.
void TsUpDown::DrawBtn(fw::TBitmap* B, TsUpDownButton Button) {
    bool withBackground = false;
    TsSkinManager* m = ButtonManager(withBackground);
    TsSkinArrays* skin = SkinOf(m);
    if (m == nullptr || B == nullptr) return;
    const bool vertical = Orientation() == fw::udVertical;
    const ScrollButton sb = ScrollButtonOf(m, vertical, Button);
    int section = -1;
    std::string name;
    // A ButtonSkin that the skin does not know falls back to the standard scroll button section.
    // The glyph comes from the standard button in both cases.
    if (!buttonSkin_.empty() && skin->IsValidSkinIndex(skin->GetSkinIndex(buttonSkin_))) {
        section = skin->GetSkinIndex(buttonSkin_);
        name = buttonSkin_;
    } else {
        section = sb.section;
        name = sb.name;
    }
    // 0 is idle, 1 hovered and 2 pressed. The drawing state names one half, so the other one gets
    // 0.
    int state = 0;
    if (Button == ubPrev) {
        state = drawingState_ == dsPrevUp ? 1 : drawingState_ == dsPrevDown ? 2 : 0;
    } else {
        state = drawingState_ == dsNextUp ? 1 : drawingState_ == dsNextDown ? 2 : 0;
    }
    win::POINT offset{0, 0};
    if (Button == ubNext) {
        if (vertical) {
            // The bitmap takes the remaining height, and the offset is then worked out from the
            // new size. With a height of 25 and a bitmap of 12, it becomes 13 high and starts at
            // 25 - 13 = 12, just below the first half.
            B->SetHeight(Height() - B->Height());
            offset.y = Height() - B->Height();
        } else {
            B->SetWidth(Width() - B->Width());
            offset.x = Width() - B->Width();
        }
    }
    const int w = B->Width(), h = B->Height();
    if (w <= 0 || h <= 0) return;
    const win::HWND handle = HandleAllocated() ? Handle() : nullptr;
    const TCacheInfo background = withBackground && handle != nullptr ? GetParentCacheHwnd(handle) : EmptyCI;
    PaintItem(section, name, background, true, state, win::RECT{0, 0, w, h},
              win::POINT{Left() + offset.x, Top() + offset.y}, B, m);
    if (skin->IsValidImgIndex(sb.glyph)) {
        const TsMaskData& md = *skin->MaskAt(sb.glyph);
        // The negative start value means no glyph: a bitmap glyph whose half height does not fit
        // in the button leaves it so, and the drawing below is skipped.
        win::POINT p{-1, -1};
        if (md.Bmp != nullptr) {
            if (md.Bmp->Height() / 2 < h)
                p = win::POINT{(w - md.Bmp->Width() / 3) / 2, (h - md.Bmp->Height() / 2) / 2};
        } else {
            // An image count of zero is taken as one frame, which also avoids a division by zero.
            const int frames = md.ImageCount > 0 ? md.ImageCount : 1;
            p = win::POINT{(w - (md.R.right - md.R.left) / frames) / 2,
                           (h - (md.R.bottom - md.R.top) / (md.MaskType + 1)) / 2};
        }
        if (p.x >= 0 && p.y >= 0) DrawSkinGlyph(B, p, state, 1, md, MakeCacheInfo(B));
    }
    // A half that cannot step is dimmed like a disabled one. With a cached parent background the
    // chosen DisabledKind is applied over it; otherwise the button is faded towards the parent's
    // colour, or the button face colour without a parent.
    if (!Enabled() || AtLimit(Button)) {
        fw::TWinControl* parent = Parent();
        if (background.Ready && parent != nullptr) {
            BmpDisabledKind(B, disabledKind_, parent, background,
                            win::POINT{Left() + offset.x, Top() + offset.y});
        } else {
            const fw::TColor colour =
                parent != nullptr ? fw::ColorToRGB(parent->Color()) : fw::ColorToRGB(fw::clBtnFace);
            FadeBmp(B, win::RECT{0, 0, w + 1, h + 1}, 60, TsColor::FromC(colour), 0, 0);
        }
    }
}

// The order matters: DrawBtn resizes the shared bitmap for the second half, so the first must be
// copied to the screen before that. The saved device context is restored on every way out.
void TsUpDown::PaintButtons(win::HDC DC) {
    const int saved = win::SaveDC(DC);
    const auto restore = fw::OnScopeExit([&] { win::RestoreDC(DC, saved); });
    const bool vertical = Orientation() == fw::udVertical;
    const int half = vertical ? Height() / 2 : Width() / 2;
    std::unique_ptr<fw::TBitmap> b = CreateBmp32(vertical ? Width() : half, vertical ? half : Height());
    DrawBtn(b.get(), ubPrev);
    win::BitBlt(DC, 0, 0, b->Width(), b->Height(), b->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    DrawBtn(b.get(), ubNext);
    win::BitBlt(DC, vertical ? 0 : half, vertical ? half : 0, b->Width(), b->Height(), b->Canvas()->Handle(),
                0, 0, win::SRCCOPY);
}

// A point outside the first half counts as the second, so the caller passes points over the
// control. While a button is held the state stays, so the pressed look is not lost when the mouse
// moves.
void TsUpDown::HoverAt(win::POINT Client) {
    const win::RECT first = BtnRect();
    TsDrawingState state = dsDefault;
    if (win::PtInRect(&first, Client)) {
        if (!AtLimit(ubPrev)) state = dsPrevUp;
    } else if (!AtLimit(ubNext)) {
        state = dsNextUp;
    }
    if (state != drawingState_ && !pressed_) SetDrawingState(state);
}

void TsUpDown::WndProc(fw::TMessage& Message) {
    const bool running = !HasState(fw::csDesigning);
    if (AnswerSkinQuery(Message)) return;
    if (Message.Msg == SM_MORVANTCMD) {
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_REMOVESKIN:
            case SKC_REFRESH:
                // Only a change of the default manager repaints and ends here; one for another
                // manager goes on to the framework.
                if (Message.LParam == reinterpret_cast<win::LPARAM>(DefaultManager)) {
                    Repaint();
                    return;
                }
                break;
            default:
                break;
        }
    }
    const bool active = DefaultManager != nullptr && LookOf(DefaultManager)->Active();
    switch (Message.Msg) {
        case win::WM_PAINT: {
            bool withBackground = false;
            TsSkinManager* m = ButtonManager(withBackground);
            if (!active || !HasSections(m) || !HandleAllocated()) break;
            win::PAINTSTRUCT ps{};
            // A device context in WParam, as the WM_PRINT case passes on, is painted into
            // directly. BeginPaint and EndPaint are used only when there is none, and always as a
            // pair.
            auto dc = reinterpret_cast<win::HDC>(Message.WParam);
            const bool own = dc == nullptr;
            if (own) dc = win::BeginPaint(Handle(), &ps);
            const auto end = fw::OnScopeExit([&] {
                if (own) win::EndPaint(Handle(), &ps);
            });
            PaintButtons(dc);
            Message.Result = 0;
            return;
        }
        case win::WM_ERASEBKGND:
        case win::WM_NCPAINT:
            if (!active) break;
            // Reports the background as erased without painting it, which avoids flicker, since
            // the two halves cover the whole client area.
            Message.Result = 1;
            return;
        // Windows sends this as the mouse moves, so it serves as hover tracking. The framework
        // runs first to set the result, and the screen point is then turned into client
        // coordinates.
        case win::WM_NCHITTEST: {
            fw::TCustomUpDown::WndProc(Message);
            if (running && HandleAllocated()) {
                win::POINT p = PointOf(Message.LParam);
                win::ScreenToClient(Handle(), &p);
                HoverAt(p);
            }
            return;
        }
        case win::WM_LBUTTONDOWN:
        case win::WM_LBUTTONDBLCLK:
        case win::WM_NCLBUTTONDBLCLK: {
            if (Message.Msg == win::WM_LBUTTONDOWN && !running) break;
            // The press steps the position, and OnClick may free the control.
            if (!fw::Survives(this, [&] { fw::TCustomUpDown::WndProc(Message); })) return;
            if (Message.Msg == win::WM_LBUTTONDOWN) pressed_ = true;
            // The position is compared after the step. A press that takes it from 9 to a limit of
            // 10 therefore keeps the hover look instead of the pressed one.
            if (drawingState_ == dsPrevUp && Position() != Limit(ubPrev))
                SetDrawingState(dsPrevDown);
            else if (drawingState_ == dsNextUp && Position() != Limit(ubNext))
                SetDrawingState(dsNextDown);
            if (Message.Msg == win::WM_LBUTTONDOWN) Message.Result = 1;
            return;
        }
        case win::WM_LBUTTONUP: {
            // A release with no press noted here is left to the framework.
            if (!running || !pressed_) break;
            if (!fw::Survives(this, [&] { fw::TCustomUpDown::WndProc(Message); })) return;
            pressed_ = false;
            const TsDrawingState next = drawingState_ == dsPrevDown ? dsPrevUp : dsNextUp;
            if (!AtLimit(next == dsPrevUp ? ubPrev : ubNext)) SetDrawingState(next);
            Message.Result = 1;
            return;
        }
        case win::WM_PRINT:
            // Printing takes the same path as painting, with the target device context handed on
            // in WParam.
            if (HandleAllocated()) win::SendMessage(Handle(), win::WM_PAINT, Message.WParam, Message.LParam);
            return;
        case fw::CM_MOUSELEAVE:
            fw::TCustomUpDown::WndProc(Message);
            if (running) {
                // Leaving also ends a press; otherwise HoverAt would keep refusing new states when
                // the mouse came back.
                pressed_ = false;
                SetDrawingState(dsDefault);
            }
            return;
        default:
            break;
    }
    fw::TCustomUpDown::WndProc(Message);
}

// The drawing state is not published, as it only follows the mouse.
void TsUpDown::Publish(fw::TPublisher<TsUpDown>& p) {
    p.Str("ButtonSkin", &TsUpDown::ButtonSkin, &TsUpDown::SetSkinSection);
    p.Set("DisabledKind", {"dkBlended", "dkGrayed"}, &TsUpDown::DisabledKind, &TsUpDown::SetDisabledKind)
        .SetDefault(dkBlended);
    p.Bool("ShowInaccessibility", &TsUpDown::ShowInaccessibility, &TsUpDown::SetShowInaccessibility)
        .SetDefault(1);
}

}  // namespace skin
