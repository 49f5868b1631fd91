/*
 * Puts text labels on a skin: a base that takes its font colour and background from the active
 * skin, and on top of it a link label, a label that sticks to a control and a label with a blurred
 * shadow. Painting writes the skin's colour into the label's own font, and the flag painting_
 * keeps the font message this raises from asking for another paint. Measuring and drawing both go
 * through DoDrawText, told apart by DT_CALCRECT; the shadowed label notes at measuring how much
 * room it added and uses that when it draws. The sticky label replaces the control's WindowProc
 * and has to give it back before it goes.
 */
#include "skin/controls/labels.h"

#include <spawn.h>
#include <sys/wait.h>

#include <utility>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/bound_label.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/messages.h"
#include "skin/core/skin_look.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/item_paint.h"

// POSIX leaves the declaration of this variable to the program; it hands the child process the
// environment of this one.
extern char** environ;

namespace skin {

namespace {

// Accepts a null manager, so callers can pass on the result of ActiveManager and test just the
// section for null.
const TsGeneralData* SectionAtIndex(TsSkinManager* m, int index) {
    return m != nullptr ? SkinOf(m)->SectionAt(index) : nullptr;
}

// The default manager while its skin is active, otherwise null. Null is the sign for the labels to
// keep their own or the framework's look.
TsSkinManager* ActiveManager() {
    return DefaultManager != nullptr && LookOf(DefaultManager)->Active() ? DefaultManager : nullptr;
}

void DefaultLaunch(const std::string& url) {
    // The address is one argument of its own, never a shell line; one that would read as an option
    // is not handed over.
    if (url.empty() || url[0] == '-') return;
    // posix_spawnp wants a null-terminated array of non-const pointers, hence the casts and the
    // last entry. url must outlive the call, as the array points into it.
    std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // A failure comes back as a nonzero error number, and then there is no child to wait for; the
    // click simply has no effect.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) return;
    // xdg-open hands the address over and ends at once.
    int status = 0;
    // Collects the ended child, which would otherwise stay behind as a zombie. The caller is held
    // up until xdg-open ends.
    waitpid(pid, &status, 0);
}

// The launcher lives inside the function, so it is built at first use and is ready whatever order
// the program's static objects start in.
TUrlLauncher& Launcher() {
    static TUrlLauncher launcher = DefaultLaunch;
    return launcher;
}

}  // namespace

// TsEditLabel is not among the registered classes: its constructor takes the bound partner besides
// the owner.
void RegisterSkinnedLabels() {
    fw::RegisterClasses<TsLabel, TsWebLabel, TsStickyLabel, TsLabelFX>();
}

// Hands back the launcher in force until now, so that a caller can put it back later. An empty L
// brings back DefaultLaunch, so Launcher() holds something callable afterwards.
TUrlLauncher SetUrlLauncher(TUrlLauncher L) {
    TUrlLauncher old = std::move(Launcher());
    Launcher() = L ? std::move(L) : TUrlLauncher(DefaultLaunch);
    return old;
}

// ---- TsCustomLabel -----------------------------------------------------------------------------------

TsCustomLabel::TsCustomLabel(fw::TComponent* AOwner) : fw::TCustomLabel(AOwner) {
    SetTransparent(true);
}

void TsCustomLabel::SetUseSkinColor(bool Value) {
    if (Value == useSkinColor_) return;
    useSkinColor_ = Value;
    Invalidate();
}

void TsCustomLabel::SetSkinSection(const std::string& Value) {
    if (Value == skinSection_) return;
    skinSection_ = Value;
    Repaint();
}

// Decides whether GetCurrentFont may write a skin colour into the font. It may not while the label
// is being destroyed, without an active skin, with UseSkinColor off, or in the designer for a
// label inside a frame.
bool TsCustomLabel::SkinColorAllowed() const {
    if (HasState(fw::csDestroying) || ActiveManager() == nullptr || !useSkinColor_) return false;
    return !(HasState(fw::csDesigning) && GetOwnerFrame(const_cast<TsCustomLabel*>(this)) != nullptr);
}

// Changes the label's own font rather than a copy: the colour comes from the section GetFontIndex
// finds for the label, or from the skin's global font colour when there is no such section. Since
// the font itself is changed, WndProc has to set its colour anew when the skin is removed.
fw::TFont* TsCustomLabel::GetCurrentFont() {
    if (!SkinColorAllowed()) return Font();
    TsSkinManager* m = ActiveManager();
    const int index = GetFontIndex(this, -1, m);
    const TsGeneralData* s = SectionAtIndex(m, index);
    const fw::TColor colour =
        s != nullptr ? static_cast<fw::TColor>(s->FontColor.Color) : LookOf(m)->GetGlobalFontColor();
    // sFuchsia stands for no colour here and leaves the font alone. Comparing with the present
    // colour avoids a font change, and the message it raises, when nothing differs.
    if (colour != static_cast<fw::TColor>(sFuchsia) && colour != Font()->Color()) Font()->SetColor(colour);
    return Font();
}

// Works in three steps: settle the font, paint the background of the label's own section, then let
// the framework paint the text over it.
void TsCustomLabel::Paint() {
    if (HasState(fw::csDestroying)) return;
    TsSkinManager* m = ActiveManager();
    const int section = m != nullptr && !skinSection_.empty() ? SkinOf(m)->GetSkinIndex(skinSection_) : -1;
    // The guard covers the font changes only. While it is set, WndProc drops CM_FONTCHANGED;
    // without it a colour set here would invalidate the label in the middle of its own paint.
    if (!painting_) {
        TFlagGuard guard(painting_);
        fw::TFont* f = GetCurrentFont();
        if (f != Font()) Font()->Assign(f);
        // Comes after GetCurrentFont, so the colour of the section named by SkinSection wins over
        // the one found there, and it applies even when UseSkinColor is off.
        if (const TsGeneralData* s = SectionAtIndex(m, section)) {
            const auto colour = static_cast<fw::TColor>(s->FontColor.Color);
            if (Font()->Color() != colour) Font()->SetColor(colour);
        }
    }
    // The section is painted over the parent's background, which is why a parent is needed; the
    // label's Left and Top tell PaintItem where in that background the label lies.
    if (section > 0 && Parent() != nullptr) {
        TmvBGInfo bg{};
        GetBGInfo(&bg, Parent(), false);
        PaintItem(section, skinSection_, BGInfoToCI(bg), true, 0, win::RECT{0, 0, Width(), Height()},
                  win::POINT{Left(), Top()}, Canvas()->Handle(), m);
    }
    fw::TCustomLabel::Paint();
}

// Leaves an enabled label, or one without an active skin, to the framework. The rest serves a
// disabled label on a skin, for measuring as well as drawing.
void TsCustomLabel::DoDrawText(win::RECT& R, unsigned Flags) {
    TsSkinManager* m = ActiveManager();
    if (Enabled() || m == nullptr) {
        fw::TCustomLabel::DoDrawText(R, Flags);
        return;
    }
    // Disabled on a skin: 40 % of the text colour over the background.
    std::string text = Caption();
    // An empty caption, or a lone accelerator mark, would measure as nothing; the added space
    // gives the label the height of a line.
    if ((Flags & win::DT_CALCRECT) && (text.empty() || (ShowAccelChar() && text == "&"))) text += " ";
    if (!ShowAccelChar()) Flags |= win::DT_NOPREFIX;
    fw::TCanvas* c = Canvas();
    const fw::TColor colour =
        MixColors(fw::ColorToRGB(Font()->Color()), fw::ColorToRGB(GetControlColor(Parent())), 0.4);
    c->Font()->SetColor(colour);
    win::SetTextColor(c->Handle(), fw::ColorToRGB(colour));
    win::DrawText(c->Handle(), text.c_str(), -1, &R, Flags);
}

// Handles font changes itself and passes other messages to the framework first, then reacts to the
// skin commands.
void TsCustomLabel::WndProc(fw::TMessage& m) {
    // AdjustBounds may lead to another font change. With fontChanging_ set, such a message skips
    // this branch and goes to the framework, so the measuring does not start over inside itself.
    if (m.Msg == fw::CM_FONTCHANGED && !HasState(fw::csDestroying) && !fontChanging_) {
        if (painting_) return;
        TFlagGuard guard(fontChanging_);
        if (AutoSize()) AdjustBounds();
        Invalidate();
        return;
    }
    // The framework's handling raises OnMouseEnter and OnMouseLeave, once each; their handlers may
    // free the label: nothing of it is touched afterwards.
    if (!fw::Survives(this, [&] { fw::TCustomLabel::WndProc(m); })) return;
    // GetCurrentFont wrote the skin's colour into the font, so it would stay there after the skin
    // has gone; the window text colour takes its place.
    if (m.Msg == SM_MORVANTCMD && SkinCommandOf(m.WParam) == SKC_REMOVESKIN && !HasState(fw::csDestroying) &&
        useSkinColor_) {
        if (Font()->Color() != fw::clWindowText) Font()->SetColor(fw::clWindowText);
    }
    // The skin's text effects take room of their own: a label sized to its text is measured again
    // once the skin has changed or gone.
    if (m.Msg == SM_MORVANTCMD && !HasState(fw::csDestroying) && AutoSize() &&
        (SkinCommandOf(m.WParam) == SKC_REMOVESKIN || SkinCommandOf(m.WParam) == SKC_REFRESH)) {
        AdjustBounds();
        Invalidate();
    }
}

void TsCustomLabel::Publish(fw::TPublisher<TsCustomLabel>& p) {
    p.Str("SkinSection", &TsCustomLabel::SkinSection, &TsCustomLabel::SetSkinSection);
    p.Bool("UseSkinColor", &TsCustomLabel::UseSkinColor, &TsCustomLabel::SetUseSkinColor).SetDefault(1);
}

// ---- TsEditLabel -------------------------------------------------------------------------------------

TsEditLabel::TsEditLabel(fw::TComponent* AOwner, fw::TObject* BoundLabel)
    : TsLabel(AOwner), boundLabel_(BoundLabel) {}

// The partner is held as a plain object, so the cast is made after its type is checked.
// boundLabel_ is read here, so it has to be null or point to a live object at this time.
TsEditLabel::~TsEditLabel() {
    // Freed by its owner or its parent: the partner must not free it again.
    if (boundLabel_ != nullptr && boundLabel_->Is<TsBoundLabel>())
        static_cast<TsBoundLabel*>(boundLabel_)->LabelDestroyed(this);
}

// ---- TsWebLabel --------------------------------------------------------------------------------------

TsWebLabel::TsWebLabel(fw::TComponent* AOwner)
    : TsLabel(AOwner), hoverFont_(std::make_unique<fw::TFont>()), normalFont_(std::make_unique<fw::TFont>()) {
    SetCursor(fw::crHandPoint);
    // The value -1 means no colour of its own: GetCurrentFont replaces it with the default link
    // colour.
    hoverFont_->SetColor(static_cast<fw::TColor>(-1));
    hoverFont_->SetStyle(fw::TFontStyles().Include(fw::fsUnderline));
}

TsWebLabel::~TsWebLabel() = default;

// Picks the hover or the normal font, then its colour: the skin's global section first if
// UseSkinColor allows it, else the font's own. When hot, the hover font is copied into the label's
// own font, which is what gets painted; the normal one comes back from normalFont_ when the mouse
// leaves.
fw::TFont* TsWebLabel::GetCurrentFont() {
    const bool hot = hovered_ && !HasState(fw::csDesigning);
    fw::TFont* f = hot ? hoverFont_.get() : Font();
    TsSkinManager* m = ActiveManager();
    fw::TColor colour = f->Color();
    if (UseSkinColor() && m != nullptr) {
        if (const TsGeneralData* g = SectionAtIndex(m, SkinOf(m)->ConstIndexes.IndexGlobalInfo)) {
            // The global section's contour colours name the link colours.
            colour = static_cast<fw::TColor>(hot ? g->FontColor.Top : g->FontColor.Bottom);
        }
    }
    // Colours hold red in the lowest byte, so 0x0000FF is red for the hot link and 0xFF0000 is
    // blue for the resting one. This also catches a skin whose contour colour is -1.
    if (colour == static_cast<fw::TColor>(-1)) colour = hot ? 0x0000FF : 0xFF0000;
    if (hot) {
        fw::TFont* painted = Font();
        painted->Assign(hoverFont_.get());
        painted->SetColor(colour);
        return painted;
    }
    Font()->SetColor(colour);
    return Font();
}

void TsWebLabel::WndProc(fw::TMessage& m) {
    switch (m.Msg) {
        case fw::CM_MOUSEENTER:
        case fw::CM_MOUSELEAVE: {
            const bool enter = m.Msg == fw::CM_MOUSEENTER;
            // Saved only on the first of several enter messages: by a second one the label's font
            // may already be the hover font, and saving that would lose the normal one.
            if (enter && !hovered_) normalFont_->Assign(Font());  // kept while the hover font shows
            if (!enter && hovered_) {
                // The normal font comes back.
                TFlagGuard guard(painting_);
                // With painting_ set, the message from this font change is dropped; the measuring
                // and the repaint follow once, at the end of the case.
                Font()->Assign(normalFont_.get());
            }
            if (!fw::Survives(this, [&] { TsLabel::WndProc(m); })) return;
            hovered_ = enter;
            if (AutoSize()) AdjustBounds();
            Invalidate();
            return;
        }
        // Swallowed here, so neither the base label nor the framework erases the background.
        case win::WM_ERASEBKGND:
            return;
        case win::WM_LBUTTONDOWN:
            TsLabel::WndProc(m);
            if (!url_.empty()) Launcher()(url_);
            return;
        default:
            TsLabel::WndProc(m);
    }
}

void TsWebLabel::Publish(fw::TPublisher<TsWebLabel>& p) {
    p.Str("URL", &TsWebLabel::URL, &TsWebLabel::SetURL);
    p.Object<fw::TFont>("HoverFont", &TsWebLabel::HoverFont, &TsWebLabel::SetHoverFont);
}

// ---- TsStickyLabel -----------------------------------------------------------------------------------

TsStickyLabel::TsStickyLabel(fw::TComponent* AOwner) : TsLabel(AOwner) {}

// Gives the control its window procedure back. Otherwise the control would go on calling
// NewWinProc on a freed label.
TsStickyLabel::~TsStickyLabel() {
    SetAttachTo(nullptr);
}

void TsStickyLabel::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    // Clearing attachTo_ here also keeps SetAttachTo and the destructor from touching the freed
    // control later.
    if (Operation == fw::opRemove && AComponent != nullptr && AComponent == attachTo_) {
        // The control is going: its window procedure is not ours to give back any more.
        attachTo_ = nullptr;
        oldWindowProc_ = fw::TWndMethod();
    }
    TsLabel::Notification(AComponent, Operation);
}

// Lets go of the old control completely before taking the new one, because oldWindowProc_ holds a
// single saved procedure. Null just detaches.
void TsStickyLabel::SetAttachTo(fw::TWinControl* Value) {
    if (Value == attachTo_) return;
    if (attachTo_ != nullptr) {
        attachTo_->WindowProc = oldWindowProc_;
        attachTo_->RemoveFreeNotification(this);
    }
    attachTo_ = Value;
    oldWindowProc_ = fw::TWndMethod();
    if (attachTo_ == nullptr) return;
    attachTo_->FreeNotification(this);
    // The label takes its place, its enabled state and its visibility before the hook goes in, as
    // NewWinProc only hears of later changes.
    Adjust(true);
    SetEnabled(attachTo_->Enabled());
    SetVisible(attachTo_->Visible());
    // The old procedure has to be saved before it is replaced; NewWinProc passes each message on
    // to it.
    oldWindowProc_ = attachTo_->WindowProc;
    attachTo_->WindowProc = fw::TWndMethod(this, &TsStickyLabel::NewWinProc);
}

void TsStickyLabel::SetAlignTo(TAlignTo Value) {
    if (Value == alignTo_) return;
    alignTo_ = Value;
    Adjust(true);
}

void TsStickyLabel::SetGap(int Value) {
    if (Value == gap_) return;
    gap_ = Value;
    Adjust(true);
}

// Puts one of the two beside the other, with gap_ pixels between them: the label beside the
// control when MoveLabel is true, the control beside the label otherwise. Example for altLeft with
// gap 2: a control at left 100 and a label 30 wide put the label at 100 - 30 - 2 = 68. Sizes are
// left as they are.
void TsStickyLabel::Adjust(bool MoveLabel) {
    if (attachTo_ == nullptr) return;
    // SetBounds makes the moved one report its move. While adjusting_ is set, NewWinProc and
    // WndProc do not answer that, otherwise the two would keep moving each other.
    adjusting_ = true;
    const auto done = fw::OnScopeExit([this] { adjusting_ = false; });
    fw::TControl* moved = MoveLabel ? static_cast<fw::TControl*>(this) : attachTo_;
    fw::TControl* fixed = MoveLabel ? static_cast<fw::TControl*>(attachTo_) : this;
    TAlignTo side = alignTo_;
    if (!MoveLabel) {
        // Seen from the label, the control lies on the opposite side. With the label at 68 and 30
        // wide, altLeft turns into altRight and the control lands at 68 + 30 + 2 = 100, where it
        // was. The table is indexed by the enum's value, so it must follow the order left, top,
        // bottom, right; a change of TAlignTo has to be made here too.
        static constexpr TAlignTo opposite[4] = {altRight, altBottom, altTop, altLeft};
        side = opposite[side];
    }
    int x = fixed->Left(), y = fixed->Top();
    switch (side) {
        case altLeft:
            x = fixed->Left() - moved->Width() - gap_;
            y = fixed->Top() + (fixed->Height() - moved->Height()) / 2;
            break;
        // Above and below, x stays as set before the switch, so the left edges line up; at the
        // sides the two are centred on each other vertically.
        case altTop:
            y = fixed->Top() - moved->Height() - gap_;
            break;
        case altRight:
            x = fixed->Left() + fixed->Width() + gap_;
            y = fixed->Top() + (fixed->Height() - moved->Height()) / 2;
            break;
        case altBottom:
            y = fixed->Top() + fixed->Height() + gap_;
            break;
    }
    moved->SetBounds(x, y, moved->Width(), moved->Height());
}

// Stands in for the attached control's window procedure. When the control moves, the label
// follows; when it is resized, the label stays and the control is set against it again. Visibility
// and enabled state are copied to the label.
void TsStickyLabel::NewWinProc(fw::TMessage& m) {
    // A copy, because the calls below can run other code that attaches the label elsewhere and so
    // changes oldWindowProc_; this message still belongs to the procedure saved when it came in.
    fw::TWndMethod old = oldWindowProc_;
    if (!HasState(fw::csDestroying) && attachTo_ != nullptr && !adjusting_) {
        switch (m.Msg) {
            case win::WM_MOVE:
            case win::WM_WINDOWPOSCHANGED:
                Adjust(true);
                break;
            case win::WM_SIZE:
                Adjust(false);
                break;
            case fw::CM_VISIBLECHANGED:
                SetVisible(attachTo_->Visible());
                break;
            case fw::CM_ENABLEDCHANGED:
                SetEnabled(attachTo_->Enabled());
                break;
            default:
                break;
        }
    }
    if (old.Assigned()) old(m);
}

void TsStickyLabel::WndProc(fw::TMessage& m) {
    // The other direction of the bond: a label that was moved takes the control with it, unless
    // the move came from Adjust.
    if (!HasState(fw::csDestroying) && attachTo_ != nullptr && !adjusting_ &&
        m.Msg == win::WM_WINDOWPOSCHANGED)
        Adjust(false);
    TsLabel::WndProc(m);
}

void TsStickyLabel::Publish(fw::TPublisher<TsStickyLabel>& p) {
    p.Enum("AlignTo", {"altLeft", "altTop", "altBottom", "altRight"}, &TsStickyLabel::AlignTo,
           &TsStickyLabel::SetAlignTo)
        .SetDefault(altLeft);
    p.Object<fw::TWinControl>("AttachTo", &TsStickyLabel::AttachTo, &TsStickyLabel::SetAttachTo);
    p.Int("Gap", &TsStickyLabel::Gap, &TsStickyLabel::SetGap).SetDefault(2);
}

// ---- TsLabelFX ---------------------------------------------------------------------------------------

TsShadow::TsShadow(TsLabelFX* OwnerLabel) : ownerLabel_(OwnerLabel) {
    UpdateRGB(color_);
}

// A shadow object without an owner label merely holds its values and repaints nothing.
void TsShadow::Changed() {
    if (ownerLabel_ != nullptr) ownerLabel_->Invalidate();
}

void TsShadow::SetBlurCount(int Value) {
    if (blurCount_ == Value) return;
    blurCount_ = Value;
    Changed();
}

void TsShadow::SetDistance(int Value) {
    if (distance_ == Value) return;
    distance_ = Value;
    Changed();
}

void TsShadow::SetColor(fw::TColor Value) {
    if (color_ == Value) return;
    color_ = Value;
    UpdateRGB(color_);
    Changed();
}

void TsShadow::SetMode(TsShadowMode Value) {
    if (mode_ == Value) return;
    mode_ = Value;
    // DoDrawText may have left the skin's shadow colour in SR, SG and SB; this brings the object's
    // own colour back.
    UpdateRGB(color_);
    Changed();
}

// Splits a colour into its bytes, red lowest: 0x204060 gives SR 0x60, SG 0x40 and SB 0x20. The
// Color property is not changed, so a skin's colour can be set here for painting without being
// taken for the user's choice.
void TsShadow::UpdateRGB(fw::TColor Colour) {
    const fw::TColor rgb = fw::ColorToRGB(Colour);
    SR = static_cast<int>(rgb & 0xFF);
    SG = static_cast<int>((rgb >> 8) & 0xFF);
    SB = static_cast<int>((rgb >> 16) & 0xFF);
}

void TsShadow::Publish(fw::TPublisher<TsShadow>& p) {
    p.Enum("Mode", {"smNone", "smCustom", "smSkin1"}, &TsShadow::Mode, &TsShadow::SetMode)
        .SetDefault(smSkin1);
    p.Int("Color", &TsShadow::Color, &TsShadow::SetColor).SetDefault(0);
    p.Int("BlurCount", &TsShadow::BlurCount, &TsShadow::SetBlurCount).SetDefault(4);
    p.Int("Distance", &TsShadow::Distance, &TsShadow::SetDistance).SetDefault(1);
}

void TsKind::SetKindType(TsKindType Value) {
    if (kindType_ == Value) return;
    kindType_ = Value;
    if (ownerLabel_ != nullptr) ownerLabel_->Invalidate();
}

void TsKind::SetColor(fw::TColor Value) {
    if (color_ == Value) return;
    color_ = Value;
    if (ownerLabel_ != nullptr) ownerLabel_->Invalidate();
}

void TsKind::Publish(fw::TPublisher<TsKind>& p) {
    p.Enum("KindType", {"ktStandard", "ktCustom", "ktSkin"}, &TsKind::KindType, &TsKind::SetKindType)
        .SetDefault(ktSkin);
    p.Int("Color", &TsKind::Color, &TsKind::SetColor).SetDefault(0xFFFFFF);
}

TsLabelFX::TsLabelFX(fw::TComponent* AOwner)
    : TsCustomLabel(AOwner),
      shadow_(std::make_unique<TsShadow>(this)),
      kind_(std::make_unique<TsKind>(this)),
      shadowBmp_(CreateBmp32(0, 0)) {}

TsLabelFX::~TsLabelFX() = default;

// Copies the values and keeps the label's own object; Value stays the caller's. The setters skip
// equal values, so the label is invalidated only for what differs.
void TsLabelFX::SetShadow(TsShadow* Value) {
    if (Value == nullptr) return;
    shadow_->SetMode(Value->Mode());
    shadow_->SetColor(Value->Color());
    shadow_->SetBlurCount(Value->BlurCount());
    shadow_->SetDistance(Value->Distance());
}

void TsLabelFX::SetKind(TsKind* Value) {
    if (Value == nullptr) return;
    kind_->SetKindType(Value->KindType());
    kind_->SetColor(Value->Color());
}

// Without a shadow mode the base draws. Otherwise it settles the shadow's values, then either
// measures, draws plain text, or builds a blurred shadow in shadowBmp_, copies it to the canvas
// and draws the text on top.
void TsLabelFX::DoDrawText(win::RECT& R, unsigned Flags) {
    if (shadow_->Mode() == smNone) {
        // Room noted by an earlier measurement with a shadow must not shift the text any more.
        if ((Flags & win::DT_CALCRECT) != 0) shiftMin_ = shiftMax_ = 0;
        TsCustomLabel::DoDrawText(R, Flags);
        return;
    }
    // The shadow's colour, blur passes and offset.
    fw::TColor shadowColour = shadow_->Color();
    int blur = shadow_->BlurCount(), distance = shadow_->Distance();
    TsSkinManager* m = ActiveManager();
    // m may be null here, so what skin points to is read only after m has been tested.
    TsSkinArrays* skin = SkinOf(m);
    // A skin whose Shadow1Blur is -1 brings no shadow of its own, and the label's own values stay.
    if (shadow_->Mode() == smSkin1 && m != nullptr && skin->SkinGlobals() != nullptr &&
        skin->SkinGlobals()->Shadow1Blur != -1) {
        shadowColour = static_cast<fw::TColor>(skin->SkinGlobals()->Shadow1Color);
        blur = skin->SkinGlobals()->Shadow1Blur;
        distance = skin->SkinGlobals()->Shadow1Offset;
    }
    shadow_->UpdateRGB(shadowColour);
    std::string text = Caption();
    if ((Flags & win::DT_CALCRECT) && (text.empty() || (ShowAccelChar() && text == "&"))) text += " ";
    if (!ShowAccelChar()) Flags |= win::DT_NOPREFIX;
    Flags = static_cast<unsigned>(DrawTextBiDiModeFlags(static_cast<long>(Flags)));
    fw::TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    c->Brush()->SetStyle(fw::bsClear);
    win::HDC dc = c->Handle();
    // A disabled label gets an engraved look instead of the blurred shadow: the light text one
    // pixel to the right and down, then the dark text over it. The order matters, as the second
    // covers the first.
    if (!Enabled()) {
        win::RECT r = R;
        win::OffsetRect(&r, 1, 1);
        // The canvas font keeps its colour: a font change would leave the device context with a
        // freed font selected.
        win::SetTextColor(dc, fw::ColorToRGB(fw::clBtnHighlight));
        win::DrawText(dc, text.c_str(), -1, &r, Flags);
        win::SetTextColor(dc, fw::ColorToRGB(fw::clBtnShadow));
        win::DrawText(dc, text.c_str(), -1, &R, Flags);
        return;
    }
    fw::TColor textColour = kind_->Color();
    if (kind_->KindType() == ktStandard) {
        textColour = Color();
    } else if (kind_->KindType() == ktSkin && m != nullptr) {
        const int gi = skin->ConstIndexes.IndexGlobalInfo;
        // A value of -1 means the skin names no colour here; the colour from Kind stays.
        if (const TsGeneralData* g = SectionAtIndex(m, gi); g != nullptr && g->FontColor.Left != -1)
            textColour = static_cast<fw::TColor>(g->FontColor.Left);
    }
    textColour = fw::ColorToRGB(textColour);
    // A shadow needs a colour and at least one blur pass, else the text is drawn plainly.
    const bool withShadow = shadowColour != fw::clNone && blur != 0;
    if ((Flags & win::DT_CALCRECT) != 0 || !withShadow) {
        win::SetBkMode(dc, win::TRANSPARENT);
        win::SetTextColor(dc, textColour);
        win::DrawText(dc, text.c_str(), -1, &R, Flags);
        // With distance 1 and blur 4, shiftMin_ is min(0, -3) = -3 and shiftMax_ is max(0, 5) = 5,
        // so a text measured at 50 by 13 asks for 58 by 21. A distance greater than the blur
        // leaves shiftMin_ at 0, since the shadow then does not reach past the text's left and
        // top.
        if ((Flags & win::DT_CALCRECT) != 0 && withShadow) {
            // Room for the blur on both sides of a measured text.
            shiftMin_ = std::min(0, distance - blur);
            shiftMax_ = std::max(0, distance + blur);
            R.right += shiftMax_ - shiftMin_;
            R.bottom += shiftMax_ - shiftMin_;
        } else if ((Flags & win::DT_CALCRECT) != 0) {
            shiftMin_ = shiftMax_ = 0;  // measured without a shadow: no room kept
        }
        return;
    }
    const int w = std::max(0, static_cast<int>(R.right - R.left)),
              h = std::max(0, static_cast<int>(R.bottom - R.top));
    // Negative sizes were raised to 0 above, so an empty rectangle gives an empty bitmap and the
    // loops below do nothing.
    shadowBmp_->SetSize(w, h);
    fw::TCanvas* sc = shadowBmp_->Canvas();
    sc->Brush()->SetStyle(fw::bsSolid);
    sc->Brush()->SetColor(0);
    sc->FillRect(win::RECT{0, 0, w, h});
    sc->Font()->Assign(c->Font());
    // White on black: any pixel that is not black afterwards belongs to the text, whatever the
    // label's colours are.
    sc->Font()->SetColor(0xFFFFFF);
    sc->Brush()->SetStyle(fw::bsClear);
    // Takes off the room added at measuring. With shifts -3 and 5, a rectangle from 0 to 58
    // becomes 3 to 53, the measured 50 again, with 3 pixels before it and 5 after it for the
    // shadow.
    win::RECT textRect{R.left - shiftMin_, R.top - shiftMin_, R.right - shiftMax_, R.bottom - shiftMax_};
    win::RECT shadowRect = textRect;
    win::OffsetRect(&shadowRect, distance, distance);
    win::HDC sdc = sc->Handle();
    win::SetBkMode(sdc, win::TRANSPARENT);
    win::SetBkColor(sdc, 0);
    win::SetTextColor(sdc, 0xFFFFFF);
    win::DrawText(sdc, text.c_str(), -1, &shadowRect, Flags);
    // The blurred mask: a one-cell frame of zeros around the bitmap's cells.
    const int stride = w + 2, rows = h + 2;
    const std::size_t cells = static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows);
    // The buffer is kept between paints and only grows, so it may hold an older mask; the part in
    // use is zeroed next.
    if (maskBuf_.size() < 2 * cells) maskBuf_.resize(2 * cells);
    std::fill(maskBuf_.begin(), maskBuf_.begin() + static_cast<std::ptrdiff_t>(2 * cells), std::uint8_t{0});
    std::uint8_t* mask = maskBuf_.data();
    auto pixel = [&](int x, int y) { return static_cast<std::uint32_t>(win::GetPixel(sc->Handle(), x, y)); };
    // The text's pixels are noted apart from the bitmap because every blur pass needs them again.
    // One byte of the colour is enough to test, and faint edge pixels count as full ink.
    std::vector<std::uint8_t> ink(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ink[static_cast<std::size_t>(y * w + x)] = ((pixel(x, y) >> 16) & 0xFF) != 0 ? 1 : 0;
    for (int pass = 0; pass < blur; ++pass) {
        // The text is put back at full strength before each pass; otherwise the averaging would
        // soon fade thin strokes away.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (ink[static_cast<std::size_t>(y * w + x)] != 0) mask[(y + 1) * stride + x + 1] = 255;
        // Each cell becomes the mean of its four neighbours, in place, so the upper and left ones
        // already have this pass's value. For a lone ink cell, the cells above and to the left
        // become 255 / 4 = 63, and the ink cell itself (63 + 63) / 4 = 31. The frame of zeros lets
        // edge cells read their neighbours without a bounds check.
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x) {
                const int i = y * stride + x;
                mask[i] = static_cast<std::uint8_t>(
                    (mask[i - stride] + mask[i + stride] + mask[i - 1] + mask[i + 1]) / 4);
            }
    }
    // Compositing over what lies behind the label (transparent) or over its colour.
    if (Transparent()) win::BitBlt(sc->Handle(), 0, 0, w, h, dc, 0, 0, win::SRCCOPY);
    const fw::TColor back = fw::ColorToRGB(Color());
    const int shadowBytes[3] = {shadow_->SR, shadow_->SG, shadow_->SB};
    // Mixes the shadow over the background by the mask's strength. With a = 63, a background byte
    // of 200 and a black shadow the result is 192 * 200 / 256 = 150. Each pixel is read before it
    // is overwritten, so the bitmap serves as both source and target.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The offset by one row and one column skips the mask's frame.
            const int a = mask[(y + 1) * stride + x + 1];
            const std::uint32_t under = Transparent() ? pixel(x, y) : back;
            int out[3];
            for (int ch = 0; ch < 3; ++ch) {
                const int b = static_cast<int>((under >> (8 * ch)) & 0xFF);
                const int sh = shadowBytes[ch];
                out[ch] = Transparent() ? ((255 - a) * b + sh * a) / 256 : (sh * a + (255 - a) * b) / 256;
            }
            win::SetPixel(sc->Handle(), x, y, win::RGB(out[0], out[1], out[2]));
        }
    // The finished background and shadow go to the canvas first, as the copy covers whatever is
    // there; the text itself has to come last.
    win::BitBlt(dc, 0, 0, w, h, sc->Handle(), 0, 0, win::SRCCOPY);
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, textColour);
    win::DrawText(dc, text.c_str(), -1, &textRect, Flags);
}

void TsLabelFX::Publish(fw::TPublisher<TsLabelFX>& p) {
    p.Object<TsKind>("Kind", &TsLabelFX::Kind, &TsLabelFX::SetKind);
    p.Object<TsShadow>("Shadow", &TsLabelFX::Shadow, &TsLabelFX::SetShadow);
}

}  // namespace skin
