// Background requests: a control asks the window or control behind it for its background.
#include "skin/core/bg_request.h"

#include "framework/graphics/colors.h"
#include "framework/vcl/controls.h"
#include "platform/gdi/gdi.h"
#include "platform/win/messages.h"
#include "platform/win/winuser.h"
#include "skin/core/dc_fills.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"

namespace skin {

namespace {

win::LPARAM AsParam(TmvBGInfo* info) {
    return reinterpret_cast<win::LPARAM>(info);
}

// The receiver paints itself into the record's device context, moved so that R of the receiver
// lands at R of the context.
template <class Send>
void DrawInto(TmvBGInfo* BGInfo, Send&& send) {
    win::HDC dc = BGInfo->TargetDC;
    if (dc == nullptr) return;
    const int saved = win::SaveDC(dc);
    // With Offset (10, 5) and R (0, 0, 20, 20) the origin moves by (-10, -5) and the clip becomes
    // (10, 5, 30, 25), which covers (0, 0, 20, 20) as seen from the old origin. RestoreDC takes
    // back both the shift and the clip.
    win::OffsetViewportOrgEx(dc, -BGInfo->Offset.x, -BGInfo->Offset.y, nullptr);
    win::RECT r = BGInfo->R;
    win::OffsetRect(&r, BGInfo->Offset.x, BGInfo->Offset.y);
    win::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    // The background has to be erased first, or it would cover what the paint message draws.
    send(win::WM_ERASEBKGND, reinterpret_cast<win::WPARAM>(dc));
    send(win::WM_PAINT, reinterpret_cast<win::WPARAM>(dc));
    win::RestoreDC(dc, saved);
}

}  // namespace

bool GetBGInfo(TmvBGInfo* BGInfo, win::HWND Handle, bool Draw) {
    if (BGInfo == nullptr) return false;
    // Clearing the kind first keeps an answer left in a reused record from passing for a new one.
    // SendMessageA returns after the receiver has handled the command, so the record can be read
    // straight away.
    BGInfo->AnswerKind = btUnknown;
    BGInfo->DrawWanted = Draw;
    win::SendMessageA(Handle, SM_MORVANTCMD, MakeSkinCommand(SKC_GETBGINFO), AsParam(BGInfo));
    if (BGInfo->AnswerKind != btUnknown) return true;
    // DrawWanted is read back from the record, so a receiver that changed it while handling the
    // command decides this branch. AnswerKind stays btUnknown after the drawing.
    if (BGInfo->DrawWanted) {
        DrawInto(BGInfo, [&](win::UINT msg, win::WPARAM wp) { win::SendMessageA(Handle, msg, wp, 0); });
        return false;
    }
    BGInfo->AnswerKind = btFill;
    BGInfo->Color = DefaultManager != nullptr ? LookOf(DefaultManager)->GetGlobalColor() : fw::clBtnFace;
    return false;
}

bool GetBGInfo(TmvBGInfo* BGInfo, fw::TControl* Control, bool Draw) {
    if (BGInfo == nullptr || Control == nullptr) return false;
    BGInfo->AnswerKind = btUnknown;
    BGInfo->DrawWanted = Draw;
    auto* wc = dynamic_cast<fw::TWinControl*>(Control);
    // Without an allocated handle the messages go through Perform, and Handle() is not called.
    const bool byHandle = wc != nullptr && wc->HandleAllocated();
    auto send = [&](win::UINT msg, win::WPARAM wp, win::LPARAM lp) -> win::LRESULT {
        return byHandle ? win::SendMessageA(wc->Handle(), msg, wp, lp) : Control->Perform(msg, wp, lp);
    };
    send(SM_MORVANTCMD, MakeSkinCommand(SKC_GETBGINFO), AsParam(BGInfo));
    if (BGInfo->AnswerKind != btUnknown) return true;
    if (BGInfo->DrawWanted) {
        DrawInto(BGInfo, [&](win::UINT msg, win::WPARAM wp) {
            if (byHandle)
                win::SendMessageA(wc->Handle(), msg, wp, 0);
            else
                Control->Perform(msg, wp, 0);
        });
        return false;
    }
    BGInfo->AnswerKind = btFill;
    auto colour = static_cast<fw::TColor>(Control->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_GETCOLOR), 0));
    // A colour of 0 counts as no answer; the control's own Color, with system colours resolved,
    // takes its place.
    if (colour == 0) colour = fw::ColorToRGB(Control->Color());
    BGInfo->Color = colour;
    if (BGInfo->DrawWanted && BGInfo->Bmp != nullptr) FillDC(BGInfo->TargetDC, BGInfo->R, colour);
    return false;
}

// Ready also stays false for a btUnknown record, which GetBGInfo leaves behind when the receiver
// painted itself.
TCacheInfo BGInfoToCI(const TmvBGInfo& BGInfo) {
    if (BGInfo.AnswerKind == btCache) return MakeCacheInfo(BGInfo.Bmp, BGInfo.Offset.x, BGInfo.Offset.y);
    TCacheInfo ci;
    ci.Bmp = nullptr;
    ci.X = BGInfo.Offset.x;
    ci.Y = BGInfo.Offset.y;
    ci.Ready = false;
    // The colour may still be a system colour such as the clBtnFace stored by the window overload,
    // so it is resolved here.
    ci.FallbackColor = fw::ColorToRGB(static_cast<fw::TColor>(BGInfo.Color));
    return ci;
}

}  // namespace skin
