// The default handling of skin commands and window messages for every owner of a skin state.
#include "framework/graphics/graphics.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/stdctrls.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/menu_skin.h"
#include "skin/core/services.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/skin_look.h"
#include "skin/core/skin_options.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"

namespace skin {

namespace {

// A null control counts as not being destroyed, so loops over children can pass what they get
// without a test of their own.
bool IsDestroying(const fw::TComponent* c) {
    return c != nullptr && c->HasState(fw::csDestroying);
}

// Gives null both for a null control and for one without a window of its own. Callers rely on this
// single test to skip the work on child controls and window handles.
fw::TWinControl* WindowedOf(fw::TControl* c) {
    return c != nullptr && c->Is<fw::TWinControl>() ? static_cast<fw::TWinControl*>(c) : nullptr;
}

// Null means that the skin state has no manager or that SectionAt found nothing. SectionIndex is
// passed on as it is, and RemoveSkin sets it to -1.
const TsGeneralData* MessageSection(const TsCommonData* sd) {
    TsSkinManager* m = sd->GetSkinManager();
    return m != nullptr ? SkinOf(m)->SectionAt(sd->SectionIndex) : nullptr;
}

// The command's manager is the skin state's own (a skin state without a manager has none).
bool OwnManager(const fw::TMessage& message, const TsCommonData* sd) {
    TsSkinManager* m = sd->GetSkinManager();
    return m != nullptr && message.LParam == reinterpret_cast<win::LPARAM>(m);
}

// The colour of the host's parent: a skinned parent's answer to SKC_GETCOLOR (its Color when it
// answers "no colour"); an unskinned parent's own Color.
fw::TColor ParentColor(fw::TControl* host) {
    // The host must have a parent here, because the pointer is used without a test. ColorAnswer
    // makes sure of that before it calls.
    fw::TWinControl* parent = host->Parent();
    if (!GetBoolMsg(parent, SKC_ISSKINNED)) return fw::ColorToRGB(parent->Color());
    const auto answer = static_cast<fw::TColor>(SendAMessage(parent, SKC_GETCOLOR, 0));
    if (answer == static_cast<fw::TColor>(sFuchsia)) return fw::ColorToRGB(parent->Color());
    return answer;
}

// Picks the colour in steps: an unskinned host gives its own Color, an opaque section its section
// colour, a fully transparent one the parent's colour, and values between are mixed. ParentColor
// may send SKC_GETCOLOR to the parent, which can ask its own parent in turn, so the question
// climbs until a control can answer without looking further up.
win::LRESULT ColorAnswer(TsCommonData* sd) {
    fw::TControl* host = sd->HostControl;
    if (!sd->Skinned(false)) return fw::ColorToRGB(host->Color());
    const TsGeneralData* s = MessageSection(sd);
    const int t = s->Props[0].Transparency;
    const fw::TColor section = fw::ColorToRGB(static_cast<fw::TColor>(s->Props[0].Color));
    if (t <= 0) return section;
    // Any transparency above 0 needs something behind the host. Without a parent there is nothing
    // to mix with, so the host's own Color stands in.
    if (host->Parent() == nullptr) return fw::ColorToRGB(host->Color());
    const fw::TColor parent = ParentColor(host);
    if (t >= 100) return parent;
    // Each of red, green and blue moves t/256 of the way from the section's colour toward the
    // parent's; the fourth byte is the parent's.
    fw::TColor result = parent & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int p = static_cast<int>((parent >> shift) & 0xFF);
        const int c = static_cast<int>((section >> shift) & 0xFF);
        // With t = 50, a section byte of 200 and a parent byte of 100 the sum is -100 * 50 + 200 *
        // 256 = 46200, and shifted right by 8 that gives 180. Multiplying c by 256 first keeps the
        // fraction until the final shift.
        result |= static_cast<fw::TColor>(IntToByte(((p - c) * t + c * 256) >> 8)) << shift;
    }
    return result;
}

// Returns the state and its host to an unskinned look. It does not use the manager, so it also
// works after SKC_REMOVESKIN has dropped the pointer. With UpdatingFlag raised, SKC_GETUPDATING
// answers 1, and SKC_REFRESH lowers the flag again.
void RemoveSkin(TsCommonData* sd) {
    sd->BorderMaskIndex = sd->SectionIndex = sd->TextureIndex = sd->HotTextureIndex = -1;
    sd->UpdatingFlag = true;
    // Only the pixels are given up. The bitmap object stays, so other code may keep testing
    // CacheBitmap for null, and a bitmap that is already 0 by 0 is left alone.
    if (sd->CacheBitmap != nullptr && (sd->CacheBitmap->Width() != 0 || sd->CacheBitmap->Height() != 0))
        sd->CacheBitmap->SetSize(0, 0);
    fw::TControl* host = sd->HostControl;
    if (host == nullptr) return;
    // Edits go back to the system window colours, except where the owner asked for a custom colour
    // or font. RDW_FRAME is needed because the border lies outside the client area, which a plain
    // invalidation would not repaint.
    if (host->Is<fw::TCustomEdit>()) {
        if (!sd->CustomColor()) host->SetColor(fw::clWindow);
        if (!sd->CustomFont()) host->Font()->SetColor(fw::clWindowText);
        auto* edit = static_cast<fw::TWinControl*>(host);
        if (edit->HandleAllocated())
            win::RedrawWindow(edit->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
    } else if (fw::TWinControl* w = WindowedOf(host)) {
        // Only labels placed directly on the host are reset. Labels deeper down belong to other
        // parents and are not visited here.
        for (int i = 0; i < w->ControlCount(); ++i)
            if (w->Controls(i)->Is<fw::TLabel>()) w->Controls(i)->Font()->SetColor(fw::clWindowText);
    }
}

// Passes a move down the control tree. A child that handles SKC_MOVED through CommonMessage
// arrives here again with its own state, so the news goes down level by level and ends at a
// control whose RepaintIfMoved is false.
void Moved(fw::TMessage& message, TsCommonData* sd) {
    const bool repaint = sd->RepaintIfMoved();
    // The flag is only ever raised here. A background that was already stale stays so even when
    // this move needs no repaint.
    sd->BackgroundStale = sd->BackgroundStale || repaint;
    fw::TWinControl* w = WindowedOf(sd->HostControl);
    if (w == nullptr) return;
    // A low word of 1 asks for a redraw of the window and its children, and it is honoured even
    // when RepaintIfMoved said no. WM_MOVE and WM_SIZE in CommonWndProc send the command with 1.
    if (message.WParamLo() == 1 && w->HandleAllocated())
        win::RedrawWindow(
            w->Handle(), nullptr, nullptr,
            win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_NOERASE | win::RDW_NOINTERNALPAINT);
    if (!repaint) return;
    for (int i = 0; i < w->ControlCount(); ++i) {
        fw::TControl* child = w->Controls(i);
        if (!IsDestroying(child)) SendAMessage(child, SKC_MOVED, 0);
    }
}

// Controls that never look hot (and the three kinds of the library's own helpers) show no glow.
bool CanGlow(const TsCommonData* sd) {
    // MouseEnter and MouseLeave share this test, so the kinds that are never given a glow do not
    // clear glows either. Codes 92, 93 and 94 are refused, while 91 and 95 depend on the
    // sCanNotBeHot list alone.
    return !CodeIn(sCanNotBeHot, sd->CtrlCode) && (sd->CtrlCode < 92 || sd->CtrlCode > 94);
}

// A section with a single state has no separate hot or focused look, so callers can spare the
// repaint of the frame.
bool SectionHasStates(const TsCommonData* sd) {
    const TsGeneralData* s = MessageSection(sd);
    return s != nullptr && s->States > 1;
}

void MouseEnter(fw::TMessage& message, TsCommonData* sd) {
    fw::TWinControl* w = WindowedOf(sd->HostControl);
    if (w != nullptr && DefaultManager != nullptr) {
        auto* leaving = reinterpret_cast<fw::TControl*>(message.LParam);
        // Children that still count as hovered speed buttons are told that the mouse has left, so
        // that they do not stay hot beside the control now entered. The control passed in LParam
        // is left out.
        for (int i = 0; i < w->ControlCount(); ++i) {
            fw::TControl* child = w->Controls(i);
            if (child == w || child == leaving) continue;
            if (RequireService<TsControlServices>().SpeedButtonHovered(child))
                child->Perform(fw::CM_MOUSELEAVE, 0, 0);
        }
    }
    // Set before the glow and the frame paint below, so that both run with the new state in place.
    // It also applies to hosts without a window, which go no further than the next test.
    if (!CodeIn(sForbidMouse, sd->CtrlCode)) sd->Hovered = true;
    if (w == nullptr || DefaultManager == nullptr) return;
    if (w->HandleAllocated()) LookOf(DefaultManager)->SetActiveControl(w->Handle());
    if (CanGlow(sd)) ShowGlowingIfNeeded(sd, false, nullptr);
    if (CodeIn(sEditCtrls, sd->CtrlCode) && SectionHasStates(sd)) {
        sd->BackgroundStale = true;
        // WM_NCPAINT is sent rather than posted, so the frame is repainted before this call
        // returns. BackgroundStale has to be raised first for that paint to find it.
        if (w->HandleAllocated()) win::SendMessage(w->Handle(), win::WM_NCPAINT, 0, 0);
    }
}

void MouseLeave(TsCommonData* sd) {
    if (!CodeIn(sForbidMouse, sd->CtrlCode)) sd->Hovered = false;
    if (CanGlow(sd)) {
        // ClearGlows takes no control, so it is not limited to this host's glow. Setting
        // GlowHandle to -1 then records that this state holds none.
        RequireService<TsFormServices>().ClearGlows();
        sd->GlowHandle = -1;
    }
    fw::TControl* host = sd->HostControl;
    if (host != nullptr && host->Visible() && CodeIn(sEditCtrls, sd->CtrlCode)) {
        sd->BackgroundStale = true;
        if (fw::TWinControl* w = WindowedOf(host); w != nullptr && w->HandleAllocated())
            win::SendMessage(w->Handle(), win::WM_NCPAINT, 0, 0);
    }
}

bool Designing(const TsCommonData* sd) {
    return sd->HostControl != nullptr && sd->HostControl->HasState(fw::csDesigning);
}

}  // namespace

// The return value and Message.Result are separate. SKC_GETAPPLICATION fills Result but returns
// false, SKC_SETPRINTDC returns true without touching Result, and commands that only change flags
// mostly return false so that the caller can carry on. The command is taken from WParam, whose low
// word holds a small argument, while LParam carries a pointer, handle or number depending on the
// command.
bool CommonMessage(fw::TMessage& Message, TsCommonData* SkinData) {
    if (SkinData == nullptr || Message.Msg != SM_MORVANTCMD) return false;
    switch (SkinCommandOf(Message.WParam)) {
        case SKC_NEWSKIN:
            if (!OwnManager(Message, SkinData)) return false;
            // The indexes are looked up again before the state is updated, since those held so far
            // belong to the previous skin.
            SkinData->UpdateIndexes();
            UpdateSkinState(SkinData, false);
            // RestrictDrawing is shared by the whole library, so the first control to handle the
            // new skin lifts it for all.
            CoreState().RestrictDrawing = false;
            return false;
        case SKC_REMOVESKIN:
            // This test must come before the manager is dropped below, because a state without a
            // manager matches no command.
            if (!OwnManager(Message, SkinData)) return false;
            // A manager being destroyed is dropped.
            if (SkinData->skinManager_ != nullptr &&
                LookOf(SkinData->skinManager_)->ManagerHasState(fw::csDestroying))
                SkinData->skinManager_ = nullptr;
            RemoveSkin(SkinData);
            return false;
        case SKC_REFRESH:
            if (!OwnManager(Message, SkinData)) return false;
            SkinData->BackgroundStale = true;
            SkinData->UpdatingFlag = false;
            SkinData->ApplySkinColors(true);
            UpdateSkinState(SkinData, false);
            return false;
        case SKC_ISSKINNED:
            Message.Result = 1;
            return true;
        case SKC_SETUPDATING:
            // Only a low word of exactly 1 raises the flag; any other value lowers it.
            // SKC_SETURGENT follows the same rule.
            SkinData->UpdatingFlag = Message.WParamLo() == 1;
            return false;
        case SKC_SETURGENT:
            SkinData->PaintNow = Message.WParamLo() == 1;
            return false;
        case SKC_GETUPDATING:
            Message.Result = SkinData->BackgroundStale || SkinData->UpdatingFlag ? 1 : 0;
            return true;
        case SKC_GETCLIPPED:
            Message.Result = SkinData->Clipped ? 1 : 0;
            return true;
        case SKC_SECTIONCHANGED:
            // Only the control's own section name is converted, so GlobalSectionName has to be
            // held in upper case for the two to match.
            if (fw::UpperCase(SkinData->SkinSection()) == CoreState().GlobalSectionName) {
                CoreState().RestrictDrawing = false;
                SkinData->Invalidate();
            }
            return false;
        case SKC_SETSECTION:
            // LParam points to the sender's TmvSectionInfo. This command reads the name from it,
            // while SKC_GETSECTIONINDEX writes the index back into the same kind of record.
            if (Message.LParam != 0)
                SkinData->SetSkinSection(
                    reinterpret_cast<const TmvSectionInfo*>(Message.LParam)->SectionName);
            return false;
        case SKC_INVALIDATEBG:
            SkinData->BackgroundStale = true;
            return false;
        case SKC_MOVENEEDSREPAINT: {
            const TsGeneralData* s = SkinData->SectionIndex >= 0 ? MessageSection(SkinData) : nullptr;
            if (s == nullptr) return false;
            // Behind a fully transparent section only the parent's texture matters. Otherwise any
            // gradient or image share means the picture depends on the position: with a gradient
            // of 0 and an image share of 30 the sum is 30 and the answer is 1, without asking
            // RepaintIfMoved. A fully transparent host without a parent is judged by this second
            // rule too.
            if (s->Props[0].Transparency == 100 && SkinData->HostControl != nullptr &&
                SkinData->HostControl->Parent() != nullptr)
                Message.Result = ParentTextured(SkinData) ? 1 : 0;
            else
                Message.Result =
                    s->Props[0].GradientPercent + s->Props[0].ImagePercent > 0 || SkinData->RepaintIfMoved()
                        ? 1
                        : 0;
            return true;
        }
        case SKC_MOVED:
            Moved(Message, SkinData);
            return false;
        case SKC_GETCOLOR:
            if (SkinData->HostControl == nullptr) return false;
            Message.Result = ColorAnswer(SkinData);
            return true;
        case SKC_SETCLIPPED:
            SkinData->Clipped = true;
            return false;
        case SKC_GETSECTIONINDEX:
            if (Message.LParam != 0)
                reinterpret_cast<TmvSectionInfo*>(Message.LParam)->SectionIndex = SkinData->SectionIndex;
            return true;
        case SKC_GETBGINFO:
            if (Message.LParam != 0)
                InitBGInfo(SkinData, *reinterpret_cast<TmvBGInfo*>(Message.LParam), 0, nullptr);
            return true;
        case SKC_SKINSTATE:
            // LParam 1 asks for the state to be worked out again and leaves Result alone. Any
            // other value only reads the current flags.
            if (Message.LParam == 1)
                UpdateSkinState(SkinData, true);
            else
                Message.Result = SkinData->StateFlags;
            return true;
        case SKC_SETPRINTDC:
            if (Message.LParam != 0)
                SkinData->StateFlags |= ssPrinting;
            else
                SkinData->StateFlags &= static_cast<std::uint16_t>(~ssPrinting);
            // The handle is stored in both cases, so PrintTarget is null exactly when this command
            // has cleared ssPrinting. Sending 0 ends the printing state.
            SkinData->PrintTarget = reinterpret_cast<win::HDC>(Message.LParam);
            return true;
        case SKC_GETAPPLICATION:
            Message.Result = reinterpret_cast<win::LRESULT>(fw::Application);
            return false;
        case SKC_PARENTUPDATED:
            // The common answer, for a control whose description opts in (Common).
            return SkinData->ParentUpdated.Common && SkinData->AnswerParentUpdated();
        default:
            return false;
    }
}

// Needs no skin state, so it can serve a receiver that has none. Unlike CommonMessage, it returns
// true for SKC_GETAPPLICATION.
bool AnswerSkinQuery(fw::TMessage& Message) {
    if (Message.Msg != SM_MORVANTCMD) return false;
    switch (SkinCommandOf(Message.WParam)) {
        case SKC_ISSKINNED:
            Message.Result = 1;
            return true;
        case SKC_GETAPPLICATION:
            Message.Result = reinterpret_cast<win::LRESULT>(fw::Application);
            return true;
        default:
            return false;
    }
}

// Skin commands go to CommonMessage and keep its return value. For window messages the function
// only updates the state and asks for repaints, then returns false in each case, so the message
// still goes on to its normal handling.
bool CommonWndProc(fw::TMessage& Message, TsCommonData* SkinData) {
    if (SkinData == nullptr) return false;
    if (Message.Msg == SM_MORVANTCMD) return CommonMessage(Message, SkinData);
    fw::TControl* host = SkinData->HostControl;
    fw::TWinControl* w = WindowedOf(host);
    switch (Message.Msg) {
        case win::WM_MOVE:
            // A glow left where the control was would float beside it.
            DropGlow(SkinData);
            if (!SkinData->RepaintIfMoved()) return false;
            SkinData->BackgroundStale = true;
            // The command goes through the host's own message handling instead of straight to
            // Moved, which gives the host a chance to react to it first.
            if (host != nullptr) host->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_MOVED, 1), 0);
            return false;
        case win::WM_SIZE: {
            if (!SkinData->Skinned(false)) return false;
            SkinData->BackgroundStale = true;
            const TsGeneralData* s = MessageSection(SkinData);
            // A gradient spans the whole host, so a new size changes what lies behind children
            // that did not move themselves.
            if (w != nullptr && s != nullptr && s->Props[0].GradientPercent > 0) {
                for (int i = 0; i < w->ControlCount(); ++i) {
                    fw::TControl* child = w->Controls(i);
                    if (IsDestroying(child)) continue;
                    const fw::TAnchors anchors = child->Anchors();
                    // Children tied to the right or bottom edge are skipped, because the resize
                    // changes their own bounds and brings them their own messages. A child
                    // anchored left and top gets the command, one anchored left, top and right
                    // does not.
                    if ((anchors & (fw::AnchorBit(fw::akRight) | fw::AnchorBit(fw::akBottom))) != 0) continue;
                    child->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_MOVED, 1), 0);
                }
            }
            DropGlow(SkinData);
            return false;
        }
        case win::WM_SETFOCUS:
            // A control that is not a tab stop is not tracked as focused, so HasFocus keeps its
            // value for it.
            if (w == nullptr || !w->CanFocus() || !w->TabStop()) return false;
            SkinData->BackgroundStale = true;
            SkinData->HasFocus = true;
            if (SkinData->Skinned(false) && CodeIn(sEditCtrls, SkinData->CtrlCode) &&
                SectionHasStates(SkinData) && w->HandleAllocated())
                win::RedrawWindow(w->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
            return false;
        case win::WM_KILLFOCUS:
            if (w == nullptr || !w->CanFocus() || !w->TabStop()) return false;
            SkinData->BackgroundStale = true;
            SkinData->HasFocus = false;
            if (CodeIn(sEditCtrls, SkinData->CtrlCode) && w->Visible() && w->HandleAllocated())
                win::RedrawWindow(w->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
            return false;
        case win::WM_FONTCHANGE:
        case fw::CM_ENABLEDCHANGED:
            // Hover and focus are forgotten together. This matters when a control is disabled,
            // because WM_KILLFOCUS ignores a control that can no longer take the focus and would
            // leave HasFocus set.
            SkinData->Hovered = false;
            SkinData->HasFocus = false;
            if (host != nullptr && !host->Enabled()) DropGlow(SkinData);
            return false;
        case win::WM_CONTEXTMENU:
            if (host != nullptr && host->PopupMenu() != nullptr) {
                TsSkinManager* m = SkinData->GetSkinManager();
                // The menu is hooked before the message travels on, so that it is prepared by the
                // time the default handling opens it.
                if (m != nullptr && OptionsOf(m)->MenuSkin() != nullptr)
                    OptionsOf(m)->MenuSkin()->HookPopupMenu(host->PopupMenu(), LookOf(m)->Active());
            }
            return false;
        case win::WM_PARENTNOTIFY:
            // The low word names the child's event. On creation it is the parent that is handed to
            // AddToAdapter, not the new child.
            if (Message.WParamLo() == win::WM_CREATE && w != nullptr) AddToAdapter(w);
            return false;
        case fw::CM_VISIBLECHANGED:
            // Without a cache, and without one that was released earlier, there is nothing to
            // rebuild or free. Showing then marks the background stale so that it is drawn afresh,
            // and hiding frees the pixels.
            if (SkinData->CacheBitmap == nullptr && !SkinData->CacheReleased) return false;
            if (Message.WParam != 0) {
                SkinData->UpdatingFlag = false;
                SkinData->BackgroundStale = true;
            } else if (SkinData->CacheBitmap != nullptr &&
                       (SkinData->CacheBitmap->Width() != 0 || SkinData->CacheBitmap->Height() != 0)) {
                SkinData->CacheBitmap->SetSize(0, 0);
            }
            return false;
        case fw::CM_MOUSEENTER:
            if (!Designing(SkinData) && SkinData->Skinned(false)) MouseEnter(Message, SkinData);
            return false;
        case fw::CM_MOUSELEAVE:
            if (!Designing(SkinData) && SkinData->Skinned(false)) MouseLeave(SkinData);
            return false;
        case fw::CM_SHOWINGCHANGED:
            // Showing can change many times in a control's life, so Loaded has to bear repeated
            // calls.
            if (host != nullptr && host->Visible()) SkinData->Loaded();
            return false;
        default:
            return false;
    }
}

}  // namespace skin
