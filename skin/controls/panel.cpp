/*
 * Paints a panel from the skin, either through a window-sized cache picture or straight onto the
 * device context. WndProc offers each message to SkinCommand first, then sends it to the framework
 * while the panel is unskinned or not ready, and to SkinnedWndProc otherwise. Painting meets in
 * OurPaint, which rebuilds the picture with PrepareCache when needed and copies it, or calls
 * PaintDirect. These paths share BackgroundStale (the picture must be made again), UpdatingFlag
 * (painting has to wait) and CacheBitmap. OnPaint handlers may free the panel, so code that raises
 * them checks for that before touching a member again.
 */
#include "skin/controls/panel.h"

#include <algorithm>

#include "framework/graphics/colors.h"
#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/container_paint.h"
#include "skin/controls/frame_adapter.h"
#include "skin/controls/group_box.h"
#include "skin/controls/panel_extras.h"
#include "skin/controls/radio_group.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/colour_maths.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/borders.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

// Null without a manager or with an index the skin does not know, so callers must test the result.
const TsGeneralData* PanelSectionOf(const TsCommonData* data) {
    TsSkinArrays* manager = SkinOf(data->GetSkinManager());
    if (manager == nullptr || !manager->IsValidSkinIndex(data->SectionIndex)) return nullptr;
    return manager->SectionAt(data->SectionIndex);
}

// A percentage: 0 paints the panel's own colour, 100 only what lies behind it. Without a section
// it is 0.
int TransparencyOf(const TsCommonData* data) {
    const TsGeneralData* section = PanelSectionOf(data);
    return section != nullptr ? section->Transparency : 0;
}

// The section a bevel implies, empty for bvSpace.
const char* SectionOfBevel(fw::TBevelCut bevel) {
    switch (bevel) {
        case fw::bvNone:
            return "CHECKBOX";
        case fw::bvLowered:
            return "PANEL_LOW";
        case fw::bvRaised:
            return "PANEL";
        default:
            return "";
    }
}

}  // namespace

// A form description can create only registered classes, so this has to run before one that names
// these containers is read.
void RegisterSkinnedContainers() {
    fw::RegisterClasses<TsPanel, TsContainer, TsGroupBox, TsRadioGroup, TsFrameAdapter, TsDragBar, TsGrip,
                        TsColorsPanel, TsStdColorsPanel>();
}

TsPanel::TsPanel(fw::TComponent* AOwner)
    : fw::TPanel(AOwner), skinData_(std::make_unique<TsCommonData>(this, true)) {
    skinData_->CtrlCode = 51;
    // A container: redrawn without its children (no RDW_ALLCHILDREN), which it tells itself right
    // after, whether it waited or not, since their background is its picture. Answered on the
    // common path.
    skinData_->ParentUpdated = {
        .Wait = TParentUpdatedAnswer::pwOwn,
        .Redraw = win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_FRAME,
        .Common = true,
        .Step = [this] { SetParentUpdated(this); },
        .StepAlways = true};
    // A panel made in code is not loaded from a form description, so the skin data is prepared
    // here as well; Loaded repeats it once the properties have been read.
    skinData_->Loaded();
}

TsPanel::~TsPanel() {
    // Marks the panel as being destroyed while skinData_ still exists; the members are freed right
    // after this body, before the framework's destructor runs.
    Destroying();
}

void TsPanel::Loaded() {
    fw::TPanel::Loaded();
    skinData_->Loaded();
    // The loaded bevel is FollowBevel's starting point, so loading does not count as a change of
    // bevel.
    lastBevelOuter_ = BevelOuter();
}

// With BorderWidth 4, BevelWidth 2 and both bevels the inset is 4 + 2 * 2 = 8; with one bevel it
// is 6.
int TsPanel::Inset() const {
    int bevels = (BevelInner() != fw::bvNone ? 1 : 0) + (BevelOuter() != fw::bvNone ? 1 : 0);
    return BorderWidth() + BevelWidth() * bevels;
}

win::RECT TsPanel::TextRect() {
    win::RECT r = ClientRect();
    const int inset = Inset();
    win::InflateRect(&r, -inset, -inset);
    return r;
}

void TsPanel::PaintWindow(win::HDC DC) {
    // The framework's paint raises OnPaint, whose handler may free the panel.
    const fw::TFreeWatch watch(this);
    // The framework's painting is left out only when a skinned panel is being copied; in the other
    // cases the skin is painted over it.
    if ((ControlState() & fw::csPaintCopy) == 0 || !skinData_->Skinned()) fw::TPanel::PaintWindow(DC);
    if (!watch.Freed()) OurPaint(DC, true);
}

void TsPanel::Paint() {
    fw::TPanel::Paint();
    if (Showing() && OnPaint) OnPaint(this, Canvas());
}

// ---- Messages ----------------------------------------------------------------------------------------

bool TsPanel::SkinCommand(fw::TMessage& Message) {
    // The result tells WndProc whether the message is finished; false lets it go on to the normal
    // handling.
    if (Message.Msg != SM_MORVANTCMD) return false;
    // LParam names the manager that sends the command. The panel reacts only to its own, but the
    // broadcasts below happen either way, since a child may follow another manager.
    const bool own = Message.LParam == reinterpret_cast<win::LPARAM>(skinData_->GetSkinManager());
    switch (SkinCommandOfMessage(Message)) {
        case SKC_NEWSKIN:
            // The panel may let its parent show through, so it must not claim to cover its whole
            // area.
            controlStyle_ &= ~fw::csOpaque;
            MorvantBroadCast(this, Message);
            if (own) CommonWndProc(Message, skinData_.get());
            return true;
        case SKC_REMOVESKIN:
            controlStyle_ &= ~fw::csOpaque;
            if (own) {
                // The panel gives up its skin before the command is passed on, whereas a new skin
                // is passed on first.
                CommonWndProc(Message, skinData_.get());
                Invalidate();
            }
            MorvantBroadCast(this, Message);
            return true;
        case SKC_REFRESH:
            if (own) {
                CommonWndProc(Message, skinData_.get());
                // Repaints at once, but only a visible panel that has a window and is not loading.
                // The children are not part of this redraw; the broadcast below reaches them.
                if (HandleAllocated() && (ComponentState() & fw::csLoading) == 0 && Visible()) {
                    win::InvalidateRect(Handle(), nullptr, win::TRUE);
                    win::RedrawWindow(
                        Handle(), nullptr, nullptr,
                        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_FRAME);
                }
            }
            MorvantBroadCast(this, Message);
            return true;
        case SKC_GETBGINFO:
            // Children get the background with the panel's inset, so that border and bevels are
            // taken into account.
            return AnswerChildBackground(this, skinData_.get(), Message, Inset());
        case SKC_PREPARECACHE:
            if (skinData_->Skinned()) PrepareCache();
            // The command counts as handled even when there is no skin and nothing was prepared.
            return true;
        default:
            return AnswerPlainSkinCommand(Message, skinData_.get());
    }
}

void TsPanel::WndProc(fw::TMessage& Message) {
    // Nothing of the panel is touched after these: a handler of its mouse events may free it.
    if (SkinTakesNoPart(Message)) {
        fw::TPanel::WndProc(Message);
        return;
    }
    auto handle = [&] {
        if (SkinCommand(Message)) return;
        if (!ControlIsReady(this) || !skinData_->Skinned()) {
            if (Message.Msg == win::WM_PRINT) {
                if (OnPaint) {
                    // Without a skin a print request lets OnPaint draw on the panel's own canvas
                    // and then copies that into the given context. If the handler freed the panel,
                    // nothing more may be read.
                    if (!fw::Survives(this, [&] { OnPaint(this, Canvas()); })) return;
                    if (Message.WParam != 0)
                        win::BitBlt(reinterpret_cast<win::HDC>(Message.WParam), 0, 0, Width(), Height(),
                                    Canvas()->Handle(), 0, 0, win::SRCCOPY);
                }
            } else if (Message.Msg != win::WM_ERASEBKGND || !OnPaint) {
                fw::TPanel::WndProc(Message);
            }
        } else {
            SkinnedWndProc(Message);
        }
    };
    // The framework's handling raises the control's OnMouseEnter and OnMouseLeave; nothing of the
    // panel is touched after it, since their handlers may free it.
    handle();
}

// Cases that return have dealt with the message completely. Cases that break still pass through
// CommonWndProc and then the framework, after setting whatever marks they need.
void TsPanel::SkinnedWndProc(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    if (Message.Msg == SM_MORVANTCMD) {
        switch (SkinCommandOfMessage(Message)) {
            case SKC_GETUPDATING:
                // Without a picture the panel has not painted yet, and its children wait for it;
                // a picture freed after painting is made again for whoever asks for it.
                Message.Result =
                    (data->GetUpdating() ||
                     ((data->CacheBitmap == nullptr || data->CacheBitmap->Empty()) && !data->CacheReleased))
                        ? 1
                        : 0;
                return;
            default:
                CommonMessage(Message, data);
                return;
        }
    }
    switch (Message.Msg) {
        case win::WM_SIZE:
            data->BackgroundStale = true;
            break;
        case win::WM_SETFOCUS:
        case win::WM_KILLFOCUS:
            // Focus changes go straight to the framework and skip the common skin handling.
            fw::TPanel::WndProc(Message);
            return;
        case win::WM_PAINT:
            if (Visible() || (ComponentState() & fw::csDesigning) != 0) {
                PaintMessage(Message);
                return;
            }
            break;
        case win::WM_ERASEBKGND:
            EraseMessage(Message);
            return;
        case win::WM_NCPAINT: {
            // Without a band there is nothing of the panel's own to paint here, and the message
            // takes the normal way.
            if (BorderWidth() <= 0) break;
            const fw::TFreeWatch watch(this);
            PaintBorderBand();
            if (!watch.Freed()) ReleaseImage();
            Message.Result = 0;
            return;
        }
        case win::WM_WINDOWPOSCHANGING:
            // A see-through panel shows what lies behind it, so moving it changes its picture; an
            // opaque one keeps its picture.
            if (TransparencyOf(data) != 0) data->BackgroundStale = true;
            break;
        case win::WM_PRINT:
            data->UpdatingFlag = false;
            // The picture is made before painting, because the caller wants the result now. The
            // false keeps OurPaint from telling the children, as nothing changed on the screen.
            if (ControlIsReady(this) && fw::Survives(this, [this] { PrepareCache(); }))
                OurPaint(reinterpret_cast<win::HDC>(Message.WParam), false);
            return;
        case fw::CM_VISIBLECHANGED:
        case fw::CM_SHOWINGCHANGED:
            data->BackgroundStale = true;
            data->UpdatingFlag = false;
            fw::TPanel::WndProc(Message);
            return;
        case fw::CM_COLORCHANGED:
            // The colour property shows only with CustomColor; otherwise the skin supplies the
            // colour and the picture stays valid.
            if (data->CustomColor()) data->BackgroundStale = true;
            break;
        case fw::CM_TEXTCHANGED:
            if (Parent() != nullptr) data->Invalidate();
            return;
        case fw::CM_INVALIDATE:
            // A changed bevel is noticed through the invalidation it causes, so the section is
            // compared here.
            FollowBevel();
            break;
        default:
            break;
    }
    CommonWndProc(Message, data);
    fw::TPanel::WndProc(Message);
    // Runs after the framework has taken the new font. The message number is tested first, so
    // after a mouse message whose handler freed the panel no member is read. An empty caption
    // makes the font irrelevant.
    if (Message.Msg == win::WM_SETFONT && !Caption().empty()) {
        data->BackgroundStale = true;
        Repaint();
    } else if (Message.Msg == fw::CM_ENABLEDCHANGED) {
        data->Invalidate();
    }
}

void TsPanel::FollowBevel() {
    const fw::TBevelCut now = BevelOuter();
    if (now != lastBevelOuter_) {
        const std::string oldSection = SectionOfBevel(lastBevelOuter_);
        const std::string newSection = SectionOfBevel(now);
        // The section follows only while it is still the one the old bevel implied: from bvRaised
        // to bvLowered "PANEL" becomes "PANEL_LOW", but a section chosen by hand stays. A step
        // through bvSpace implies no section and breaks the chain, so "PANEL" then remains.
        if (!oldSection.empty() && !newSection.empty() && skinData_->SkinSection() == oldSection)
            skinData_->SetSkinSection(newSection);
    }
    lastBevelOuter_ = now;
}

void TsPanel::PaintMessage(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    win::PAINTSTRUCT ps{};
    // Kept in a local, because EndPaint needs the window handle even after the panel itself is
    // gone.
    const win::HWND wnd = Handle();
    // Called even when the message brings its own context, since WM_PAINT would keep coming until
    // the update region is validated.
    win::HDC paintDC = win::BeginPaint(wnd, &ps);
    const auto endPaint = fw::OnScopeExit([&] { win::EndPaint(wnd, &ps); });
    // OurPaint raises OnPaint, whose handler may free the panel: only the paint's own objects are
    // put back then.
    const fw::TFreeWatch watch(this);
    data->UpdatingFlag = data->GetUpdating();
    win::HDC dc = Message.WParam != 0 ? reinterpret_cast<win::HDC>(Message.WParam) : paintDC;
    if (IsCached(data) && !data->UpdatingFlag) {
        const int saved = win::SaveDC(dc);
        controlState_ |= fw::csCustomPaint;
        fw::TCanvas* canvas = Canvas();
        canvas->Lock();
        // While bound to dc, whatever is drawn with the panel's canvas lands in this paint.
        canvas->SetHandle(dc);
        const auto restore = fw::OnScopeExit([&] {
            // The canvas belongs to the panel and is released only if the panel still exists; the
            // device context is restored in either case, before EndPaint runs.
            if (!watch.Freed()) {
                canvas->SetHandle(nullptr);
                canvas->Unlock();
                controlState_ &= ~fw::csCustomPaint;
            }
            win::RestoreDC(dc, saved);
        });
        OurPaint(dc, true);
    } else {
        OurPaint(dc, true);
    }
    Message.Result = 0;
}

void TsPanel::EraseMessage(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    auto* dc = reinterpret_cast<win::HDC>(Message.WParam);
    // Different parameters mean an ordinary erase. A cached panel then draws nothing and leaves it
    // to WM_PAINT, which avoids flicker; one without a cache paints at once. Result 1 reports the
    // background as done. Equal parameters ask for the background in the given context.
    if (static_cast<win::WPARAM>(Message.LParam) != Message.WParam) {
        data->UpdatingFlag = data->GetUpdating();
        if (!IsCached(data) && !data->UpdatingFlag) OurPaint(dc, true);
        Message.Result = 1;
        return;
    }
    if (dc == nullptr) return;
    // The rebuild raises OnPaint, so the panel may be gone afterwards; then only the message is
    // still touched.
    if (data->BackgroundStale && !fw::Survives(this, [this] { PrepareCache(); })) {
        Message.Result = 1;
        return;
    }
    if (!data->BackgroundStale) {
        if (IsCached(data)) {
            win::BitBlt(dc, 0, 0, Width(), Height(), data->CacheBitmap->Canvas()->Handle(), 0, 0,
                        win::SRCCOPY);
            ReleaseImage();
        } else
            FillDC(dc, win::RECT{0, 0, Width(), Height()}, GetControlColor(Handle()));
    }
    Message.Result = 1;
}

// ---- Painting ----------------------------------------------------------------------------------------

void TsPanel::OurPaint(win::HDC DC, bool SendUpdated) {
    TsCommonData* data = skinData_.get();
    if (!Showing() || !data->Skinned()) return;
    // The picture raises OnPaint (and its graphic controls their own): a handler may free the panel,
    // and nothing of it is touched then.
    const fw::TFreeWatch watch(this);
    if (DC == nullptr) DC = Canvas()->Handle();
    // A custom colour sends even a cached panel to PaintDirect, except during an animation, which
    // always works from the picture.
    if ((IsCached(data) && !data->CustomColor()) || CoreState().InAnimationProcess) {
        data->UpdatingFlag = data->GetUpdating();
        if (!data->UpdatingFlag) {
            // Decided before Clipped is renewed below, as it concerns the previous paint: one that
            // was clipped makes this paint rebuild the picture.
            const bool rebuild = data->Clipped || data->BackgroundStale;
            if (data->RepaintIfMoved()) {
                win::RECT clip{};
                win::GetClipBox(DC, &clip);
                // Records whether this paint covers the whole panel: for a panel of 200 x 100 a
                // clip box ending at 40 sets Clipped.
                data->Clipped =
                    clip.left != 0 || clip.top != 0 || clip.right != Width() || clip.bottom != Height();
            } else {
                data->Clipped = false;
            }
            // A freed image is painted again even while an urgent paint holds the old one back.
            if ((rebuild && !data->PaintNow) || data->CacheBitmap == nullptr) {
                PrepareCache();
                if (watch.Freed()) return;
                // The band lies outside the client area and DC does not reach it, so it is
                // refreshed separately from the new picture.
                if (BorderWidth() > 0) PaintBorderBand();
                if (watch.Freed()) return;
            }
            // The client area starts inside the BorderWidth band of the window-sized cache.
            const int bw = BorderWidth();
            // With a band of 4 the picture's point (4, 4) goes to the client's (0, 0).
            CopyWinControlCache(this, data, win::RECT{bw, bw, Width(), Height()},
                                win::RECT{0, 0, Width() - bw, Height() - bw}, DC, false, 0, 0);
            // Child controls without a window of their own are drawn on top of the copied picture.
            skin::PaintControls(DC, this, rebuild && data->RepaintIfMoved(), win::POINT{0, 0}, nullptr, true);
            if (watch.Freed()) return;
            // Comes last, since the copying above still needs the picture.
            ReleaseImage();
        }
    } else {
        PaintDirect(DC);
        if (watch.Freed()) return;
    }
    // The children's background is taken from the panel, so they are told once it has been
    // painted.
    if (SendUpdated) NotifyChildrenRepainted(this);
}

void TsPanel::PaintDirect(win::HDC DC) {
    TsCommonData* data = skinData_.get();
    data->UpdatingFlag = false;
    const int border = SkinBorderMaxWidth(data);
    const win::RECT r{0, 0, Width(), Height()};
    const int saved = win::SaveDC(DC);
    // Takes the areas of graphic controls out of the clipping, so the fill does not paint under
    // them first; the RestoreDC before PaintControls gives those areas back.
    ExcludeControls(DC, this, actGraphic, 0, 0);

    TmvBGInfo bg{};
    if (data->CustomColor()) {
        bg.Color = fw::ColorToRGB(Color());
        bg.AnswerKind = btFill;
    } else {
        GetBGInfo(&bg, static_cast<fw::TControl*>(this), false);
    }
    // Shrunk because the direct way keeps no full picture; paintBorder sees the wrong size and
    // sets the bitmap up again when a frame is needed.
    if (data->CacheBitmap != nullptr) data->CacheBitmap->SetSize(1, 1);
    const int transparency = TransparencyOf(data);

    // Draws the frame in the cache bitmap and copies only its ring to DC; the callers paint the
    // inside themselves.
    auto paintBorder = [&](fw::TColor inner) {
        if (data->CacheBitmap == nullptr || data->CacheBitmap->Width() != Width() ||
            data->CacheBitmap->Height() != Height())
            InitCacheBmp(data);
        win::HDC cacheDC = data->CacheBitmap->Canvas()->Handle();
        const win::RECT in = PaintBorderFast(cacheDC, r, border, data, 0);
        FillDC(cacheDC, in, inner);
        BitBltBorder(DC, 0, 0, Width(), Height(), cacheDC, 0, 0, border);
    };

    // Fully transparent over a parent that has a picture: the matching piece is copied from it.
    // With an offset of (10, 20) and a frame of 2 the inside is read from (12, 22). While an
    // update is pending nothing is copied.
    if (transparency == 100 && bg.AnswerKind == btCache && bg.Bmp != nullptr) {
        data->UpdatingFlag = data->GetUpdating();
        if (!data->UpdatingFlag) {
            win::HDC parentDC = bg.Bmp->Canvas()->Handle();
            if (border > 0) {
                paintBorder(bg.Color);
                win::BitBlt(DC, border, border, Width() - 2 * border, Height() - 2 * border, parentDC,
                            bg.Offset.x + border, bg.Offset.y + border, win::SRCCOPY);
            } else {
                win::BitBlt(DC, 0, 0, Width(), Height(), parentDC, bg.Offset.x, bg.Offset.y, win::SRCCOPY);
            }
        }
    } else {
        const TsGeneralData* section = PanelSectionOf(data);
        const fw::TColor own = data->CustomColor() ? fw::ColorToRGB(Color())
                                                   : (section != nullptr ? section->Props[0].Color : 0);
        // At 0 the panel's own colour is used, at 100 the background's, and in between a mix: a
        // transparency of 30 passes 0.3 to MixColors.
        fw::TColor fill = own;
        if (transparency == 100)
            fill = bg.Color;
        else if (transparency != 0)
            fill = MixColors(bg.Color, own, transparency / 100.0);
        if (border > 0) {
            paintBorder(fill);
            win::RECT in{border, border, Width() - border, Height() - border};
            FillDC(DC, in, fill);
        } else {
            FillDC(DC, r, fill);
        }
    }

    {
        fw::TCanvas* canvas = Canvas();
        std::unique_ptr<fw::TCanvas> temporary;
        // Unless the panel's canvas already holds DC, a temporary canvas with the panel's font
        // wraps it, for the caption and for OnPaint.
        if (DC != canvas->HandleAllocated()) {
            temporary = std::make_unique<fw::TCanvas>();
            temporary->SetHandle(DC);
            temporary->Font()->Assign(Font());
            temporary->Brush()->SetStyle(fw::bsClear);
            canvas = temporary.get();
        }
        WriteText(TextRect(), canvas);
        const bool freed = OnPaint && !fw::Survives(this, [&] { OnPaint(this, canvas); });
        // DC belongs to the caller, so it is detached before the temporary canvas is destroyed.
        if (temporary) temporary->SetHandle(nullptr);
        if (freed) {
            // The saved state belongs to DC, not to the panel, so it can be restored even after
            // the panel was freed.
            win::RestoreDC(DC, saved);
            return;
        }
    }
    data->BackgroundStale = false;
    win::RestoreDC(DC, saved);
    skin::PaintControls(DC, this, true, win::POINT{0, 0}, nullptr, true);
}

void TsPanel::PaintBorderBand() {
    TsCommonData* data = skinData_.get();
    const int bw = BorderWidth();
    if (!HandleAllocated() || bw <= 0 || data->GetUpdating()) return;
    const win::HWND wnd = Handle();
    // The window's context is needed, because the client's does not include the band.
    win::HDC dc = win::GetWindowDC(wnd);
    if (dc == nullptr) return;
    const auto release = fw::OnScopeExit([&] { win::ReleaseDC(wnd, dc); });
    if (IsCached(data)) {
        // A missing or emptied picture is made again first. If the handler frees the panel
        // meanwhile, only the context is released.
        if ((data->BackgroundStale || data->CacheBitmap == nullptr || data->CacheBitmap->Empty()) &&
            !fw::Survives(this, [this] { PrepareCache(); }))
            return;
        if (data->CacheBitmap == nullptr || data->CacheBitmap->Empty()) return;
        BitBltBorder(dc, 0, 0, Width(), Height(), data->CacheBitmap->Canvas()->Handle(), 0, 0, bw);
        return;
    }
    // Drawn directly: the band takes the colour the panel fills itself with.
    const int saved = win::SaveDC(dc);
    // The client area is cut out, so the fill reaches nothing but the band.
    win::ExcludeClipRect(dc, bw, bw, Width() - bw, Height() - bw);
    FillDC(dc, win::RECT{0, 0, Width(), Height()}, GetControlColor(Handle()));
    win::RestoreDC(dc, saved);
}

void TsPanel::ReleaseImage() {
    // Panels that do not keep their image give it up after each use; OurPaint and PaintBorderBand
    // make it again when it is missing.
    if (!KeepsImage()) ReleasePaintedCache(skinData_.get());
}

void TsPanel::PrepareCache() {
    TsCommonData* data = skinData_.get();
    // A panel that is painted directly has no use for a picture, except while an animation runs.
    if (!IsCached(data) && !CoreState().InAnimationProcess) return;
    InitCacheBmp(data);
    // Order matters: skin background and frame first, then the caption, then OnPaint over both.
    // BackgroundStale is cleared last, once the picture is complete.
    PaintSkinControl(data, Parent(), true, 0, win::RECT{0, 0, Width(), Height()}, win::POINT{Left(), Top()},
                     data->CacheBitmap.get(), true);
    WriteText(TextRect(), data->CacheBitmap->Canvas());
    // A handler that frees the panel ends the rebuild (the callers watch the panel too).
    if (OnPaint && !fw::Survives(this, [&] { OnPaint(this, data->CacheBitmap->Canvas()); })) return;
    data->BackgroundStale = false;
}

void TsPanel::WriteText(const win::RECT& R, fw::TCanvas* Canvas, win::HDC DC) {
    std::unique_ptr<fw::TCanvas> temporary;
    // Without a canvas a temporary one is put around DC; with neither, nothing is written.
    if (Canvas == nullptr) {
        if (DC == nullptr) return;
        temporary = std::make_unique<fw::TCanvas>();
        temporary->SetHandle(DC);
        Canvas = temporary.get();
    }
    const auto release = fw::OnScopeExit([&] {
        if (temporary) temporary->SetHandle(nullptr);
    });
    const std::string caption = Caption();
    if (caption.empty()) return;
    const win::UINT flags = GetStringFlags(this, Alignment()) | win::DT_WORDBREAK;
    // The font has to be set before measuring, or the height would belong to another font.
    Canvas->Font()->Assign(Font());
    win::RECT measured = R;
    // DT_CALCRECT draws nothing and only adjusts the rectangle to the wrapped text.
    mvDrawText(Canvas->Handle(), caption, measured, flags | win::DT_CALCRECT);
    const int height = std::max(0, static_cast<int>(measured.bottom - measured.top));
    win::RECT place = R;
    // Centres the text block: with R from 4 to 96, a text height of 20 and BorderWidth 4 the top
    // is (92 - 20) / 2 + 4 = 40 and the bottom 60.
    place.top = (static_cast<int>(R.bottom - R.top) - height) / 2 + BorderWidth();
    place.bottom = place.top + height;
    mvWriteTextEx(Canvas, &caption, Enabled(), place, flags, skinData_.get(), false);
}

void TsPanel::Publish(fw::TPublisher<TsPanel>& p) {
    p.Object<TsCommonData>("SkinData", &TsPanel::SkinData);
    p.Event<void(fw::TObject*, fw::TCanvas*)>("OnPaint", &TsPanel::OnPaint, &TsPanel::OnPaint);
}

}  // namespace skin
