/*
 * Puts the skin's colours on a grid through properties looked up by name, so grid classes with
 * different sets of properties are served by the same code. Saving must come before restoring: the
 * saved fields start at 0, and a restore without a save would write those zeros into the
 * properties the grid does publish. Messages of a skinned grid mostly go through the edit handler
 * first; AfterEdit then adds the grid's own work, provided the handler is still attached and the
 * window still exists. Erasing, printing and vertical scrolling also get handling of their own.
 */
#include "skin/windows/grid_wnd.h"

#include "framework/graphics/colors.h"
#include "framework/vcl/grids.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/graphics/graph_utils.h"

namespace skin {

namespace {

constexpr fw::TColor kNone = 0x1FFFFFFF;
constexpr fw::TColor kBtnFace = 0x8000000F;

// Gives 0 both for a missing property and for one whose value is 0. The two need no telling apart,
// because SetProp tests for the property again before it writes.
fw::TColor Prop(fw::TObject* o, const char* name) {
    return o != nullptr && HasProperty(o, name) ? static_cast<fw::TColor>(GetIntProp(o, name)) : 0;
}
// Accepts a null object, so the result of Obj can be passed straight in: a grid without a
// TitleFont is simply skipped.
void SetProp(fw::TObject* o, const char* name, fw::TColor v) {
    if (o != nullptr && HasProperty(o, name)) SetIntProp(o, name, static_cast<std::int64_t>(v));
}
// Null when the object is null or does not publish the property, which lets callers chain it with
// Prop and SetProp.
fw::TObject* Obj(fw::TObject* o, const char* name) {
    return o != nullptr && HasProperty(o, name) ? GetObjProp(o, name) : nullptr;
}
// Applied to the saved gradient ends, so a gradient colour that was kNone is given back as
// kBtnFace.
fw::TColor NoneToFace(fw::TColor c) {
    return c == kNone ? kBtnFace : c;
}

}  // namespace

// The edit handler's values are kept first, then the grid's. A window without a host control has
// no properties to read, so its fields stay as they were.
void TmvGridWnd::SaveStdParams() {
    TmvEditWnd::SaveStdParams();
    fw::TObject* host = SkinData != nullptr ? SkinData->HostControl : nullptr;
    if (host == nullptr) return;
    SavedFixedColor = Prop(host, "FixedColor");
    if (fw::TObject* f = Obj(host, "TitleFont")) SavedTitleFontColor = Prop(f, "Color");
    // ControlLook serves as the test for a whole group of properties. Saving, restoring and
    // skinning all ask the same question, so the fields given back under it are the ones that were
    // filled under it.
    if (HasProperty(host, "ControlLook")) {
        if (fw::TObject* f = Obj(host, "FixedFont")) SavedTitleFontColor = fw::ColorToRGB(Prop(f, "Color"));
        SavedGridFixedLineColor = Prop(host, "GridFixedLineColor");
        SavedGridLineColor = Prop(host, "GridLineColor");
        if (fw::TObject* look = Obj(host, "ControlLook")) {
            SavedGradientFrom = NoneToFace(Prop(look, "FixedGradientFrom"));
            SavedGradientTo = NoneToFace(Prop(look, "FixedGradientTo"));
            SavedGradientMirrorFrom = NoneToFace(Prop(look, "FixedGradientMirrorFrom"));
            SavedGradientMirrorTo = NoneToFace(Prop(look, "FixedGradientMirrorTo"));
        }
        SavedSelectionColor = Prop(host, "SelectionColor");
        SavedSelectionTextColor = Prop(host, "SelectionTextColor");
    }
    SavedFooterColor = Prop(host, "FooterColor");
    SavedFooterCellColor = Prop(host, "FooterCellColor");
    SavedTitleColor = Prop(host, "TitleColor");
    SavedIndicatorColor = Prop(host, "IndicatorIconColor");
}

void TmvGridWnd::RestoreStdParams() {
    TmvEditWnd::RestoreStdParams();
    fw::TControl* host = SkinData != nullptr ? SkinData->HostControl : nullptr;
    // A host that is being destroyed is left alone, since setting a property would run its setters
    // on a partly torn down control.
    if (host == nullptr || host->HasState(fw::csDestroying)) return;
    SetProp(host, "FixedColor", SavedFixedColor);
    SetProp(Obj(host, "TitleFont"), "Color", SavedTitleFontColor);
    if (HasProperty(host, "ControlLook")) {
        SetProp(Obj(host, "FixedFont"), "Color", SavedTitleFontColor);
        SetProp(host, "GridFixedLineColor", SavedGridFixedLineColor);
        SetProp(host, "GridLineColor", SavedGridLineColor);
        if (fw::TObject* look = Obj(host, "ControlLook")) {
            SetProp(look, "FixedGradientFrom", SavedGradientFrom);
            SetProp(look, "FixedGradientTo", SavedGradientTo);
            SetProp(look, "FixedGradientMirrorFrom", SavedGradientMirrorFrom);
            SetProp(look, "FixedGradientMirrorTo", SavedGradientMirrorTo);
        }
        SetProp(host, "SelectionColor", SavedSelectionColor);
        SetProp(host, "SelectionTextColor", SavedSelectionTextColor);
    }
    SetProp(host, "FooterColor", SavedFooterColor);
    SetProp(host, "FooterCellColor", SavedFooterCellColor);
    SetProp(host, "TitleColor", SavedTitleColor);
    SetProp(host, "IndicatorIconColor", SavedIndicatorColor);
}

// Writes no grid colour unless there is a host control, a skin manager and a handler still
// attached after the edit handler's own step. SaveStdParams must have run before, as the values
// overwritten here are kept nowhere else.
void TmvGridWnd::SetSkinParams() {
    TmvEditWnd::SetSkinParams();
    fw::TControl* host = SkinData != nullptr ? SkinData->HostControl : nullptr;
    TsSkinManager* m = SkinData != nullptr ? SkinData->GetSkinManager() : nullptr;
    TsSkinLook* lookView = LookOf(m);
    if (host == nullptr || m == nullptr || Detached()) return;
    const fw::TColor G = lookView->GetGlobalColor();
    SetProp(host, "FixedColor", G);
    SetProp(Obj(host, "TitleFont"), "Color", lookView->GetGlobalFontColor());
    if (HasProperty(host, "ControlLook")) {
        SetProp(Obj(host, "FixedFont"), "Color", lookView->GetGlobalFontColor());
        if (const TsSkinData* globals = lookView->SkinGlobals())
            SetProp(host, "GridFixedLineColor", static_cast<fw::TColor>(globals->BorderColor));
        // Lines and gradients take the edit colours of the default manager, and those of the
        // grid's own manager when there is no default one. The fixed cells and the selection use
        // the grid's manager in either case.
        TsSkinLook* d = LookOf(DefaultManager != nullptr ? DefaultManager : m);
        SetProp(host, "GridLineColor", MixColors(d->GetActiveEditColor(), d->GetActiveEditFontColor(), 0.7));
        if (fw::TObject* look = Obj(host, "ControlLook")) {
            // The gradient ends are derived from the global colour G, mixed with the edit colour,
            // black (0) or white (0xFFFFFF), so they follow the skin without needing entries of
            // their own.
            SetProp(look, "FixedGradientFrom", MixColors(G, d->GetActiveEditColor(), 0.5));
            SetProp(look, "FixedGradientTo", G);
            SetProp(look, "FixedGradientMirrorFrom", MixColors(G, 0, 0.95));
            SetProp(look, "FixedGradientMirrorTo", MixColors(G, 0xFFFFFF, 0.9));
        }
        SetProp(host, "SelectionColor", lookView->GetHighLightColor(true));
        SetProp(host, "SelectionTextColor", lookView->GetHighLightFontColor(true));
    }
    const int gi = lookView->GetSkinIndex("GLOBALINFO");
    // A skin may lack this section. The footer and title colours then keep their present values
    // instead of being read through an invalid index.
    if (lookView->IsValidSkinIndex(gi)) {
        const auto c = static_cast<fw::TColor>(lookView->SectionAt(gi)->Color);
        SetProp(host, "FooterColor", c);
        SetProp(host, "FooterCellColor", c);
        SetProp(host, "TitleColor", c);
    }
    if (lookView->IsValidSkinIndex(SkinData->SectionIndex))
        SetProp(host, "IndicatorIconColor",
                static_cast<fw::TColor>(lookView->SectionAt(SkinData->SectionIndex)->FontColor.Color));
}

// Returns false once the handler has been detached while the message was handled; callers must not
// go on using its skin data then. Unskinned, detached or passed-through windows get the edit
// handler's treatment alone.
bool TmvGridWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr || !SkinData->Skinned()) {
        return TmvEditWnd::mvWndProc(Message);
    }
    const win::UINT msg = Message.Msg;
    fw::TControl* host = SkinData->HostControl;
    switch (msg) {
        case win::WM_ERASEBKGND:
            SkinData->SetUpdating(SkinData->GetUpdating());
            return !Detached();
        case win::WM_VSCROLL:
            // Applies to grids that publish a DataSource and have a skinned vertical bar. The
            // break below still sends the message on to the edit handler.
            if (host != nullptr && HasProperty(host, "DataSource") && VertBar != nullptr) {
                const int code = win::LOWORD(static_cast<win::DWORD>(Message.WParam));
                win::SCROLLINFO& si = VertBar->ScrollInfo;
                if (code == win::SB_THUMBPOSITION || code == win::SB_THUMBTRACK) {
                    si.cbSize = 28;
                    si.fMask = 23;
                    // The dragged position is stored as the bar's real position before the grid
                    // handles the message, so a grid that asks for the position reads the new one.
                    // The final FALSE keeps the system from redrawing its bar.
                    si.nPos = si.nTrackPos;
                    win::SetScrollInfo(WndHandle, win::SB_VERT, &si, win::FALSE);
                } else if (code == win::SB_ENDSCROLL && host->ClassName() != "TwwDBGrid") {
                    // The end of a scroll carries no position of its own, so the last tracked one
                    // is sent as a final thumb position.
                    SendScrollMessage(WndHandle, win::WM_VSCROLL, win::SB_THUMBPOSITION, si.nTrackPos);
                }
            }
            break;
        case win::WM_PRINT: {
            // The edit handler composes the window first; the cells are then painted over it
            // inside the frame.
            if (!TmvEditWnd::mvWndProc(Message)) return false;
            auto dc = reinterpret_cast<win::HDC>(Message.WParam);
            if (Detached() || dc == nullptr) return !Detached();
            const int saved = win::SaveDC(dc);
            win::POINT old;
            // Moves the origin inside the frame. With LeftEdge 2 and a 200 x 100 window, logical
            // (0, 0) lands on device (2, 2) and the clip of 196 x 96 ends at (198, 98), so the
            // cells cannot paint over the border.
            win::OffsetWindowOrgEx(dc, -LeftEdge, -LeftEdge, &old);
            win::IntersectClipRect(dc, 0, 0, WndExtent.cx - 2 * LeftEdge, WndExtent.cy - 2 * LeftEdge);
            // The device context travels in WParam, where VCL controls look for one to paint on
            // instead of the screen.
            win::SendMessage(WndHandle, win::WM_PAINT, Message.WParam, Message.LParam);
            win::RestoreDC(dc, saved);
            return !Detached();
        }
        default:
            break;
    }
    // Copied beforehand because handling the message may destroy the window or detach the handler.
    const win::HWND wnd = WndHandle;
    if (!TmvEditWnd::mvWndProc(Message)) return false;
    if (!Detached() && win::IsWindow(wnd)) AfterEdit(msg, Message);
    return !Detached();
}

void TmvGridWnd::AfterEdit(win::UINT Msg, fw::TMessage& Message) {
    // The command names the manager whose skin goes away, so a grid skinned by another manager
    // ignores it.
    if (Msg == SM_MORVANTCMD && SkinCommandOf(Message.WParam) == SKC_REMOVESKIN &&
        reinterpret_cast<TsSkinManager*>(Message.LParam) == SkinData->GetSkinManager()) {
        if (fw::TControl* host = SkinData->HostControl; host != nullptr && host->Is<fw::TCustomGrid>()) {
            // The grid rebuilds its system scroll bars. Not by switching its ScrollBars off and on:
            // that recreates the window, and a skinned form would hook the new window again while the
            // skin is being removed.
            auto* grid = static_cast<fw::TCustomGrid*>(host);
            grid->SetColCount(grid->ColCount());
        }
    } else if (Msg == win::WM_PAINT) {
        UpdateScrolls(this, true);
    } else if (Msg == win::WM_WINDOWPOSCHANGED && win::IsWindowVisible(WndHandle)) {
        // A moved or resized window needs its frame drawn again at the new extent; a hidden one is
        // skipped.
        win::SendMessage(WndHandle, win::WM_NCPAINT, 0, 0);
    }
}

}  // namespace skin
