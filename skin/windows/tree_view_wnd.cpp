/*
 * Keeps tree controls in the skin's colours by stepping in front of their window procedures, first
 * for a plain tree view and then for a virtual tree. The plain handler sends the tree its
 * background colour, fills the background itself on erase, and has the scroll bars painted again
 * after the tree's own paint. The virtual tree's host is reached through properties looked up by
 * name, so a property the host lacks is passed over. Its handler also hooks the header drawing
 * events, paints the frame from the shared cache bitmap and answers print requests. SaveStdParams,
 * SetSkinParams and RestoreStdParams form a cycle: what the first reads, the second overwrites and
 * the third puts back. Painting can detach a handler, so Detached() is asked again before members
 * are used.
 */
#include "skin/windows/tree_view_wnd.h"

#include <memory>
#include <utility>

#include "framework/graphics/colors.h"
#include "framework/vcl/comctrls.h"
#include "platform/controls/commctrl.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/forms/sb_utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

// The section the control is skinned with, or null when there is no skin data, no skin or no valid
// section index. Callers handle null themselves: SetSkinParams then leaves the colours alone and
// OnEraseBkgnd falls back to the window colour.
const TsGeneralData* TreeSectionOf(const TsCommonData* sd) {
    TsSkinArrays* m = SkinOf(sd != nullptr ? sd->GetSkinManager() : nullptr);
    if (m == nullptr || !m->IsValidSkinIndex(sd->SectionIndex)) return nullptr;
    return m->SectionAt(sd->SectionIndex);
}

}  // namespace

void TmvTreeViewWnd::SetSkinParams() {
    // Set ahead of the early returns, so a call that finds no skin data or no section still counts
    // as done.
    SkinParamsSet = true;
    if (SkinData == nullptr) return;
    fw::TColor C = fw::clWindow;
    // Inside a dialog the tree keeps the system window colour and its font is not touched;
    // elsewhere both colours come from the section.
    if (!InDialog) {
        const TsGeneralData* sec = TreeSectionOf(SkinData);
        if (sec == nullptr) return;
        // The hot colours need a section with more than one state as well as an active control; a
        // section with States 1 keeps its normal colours even when the control is active.
        const bool hot = sec->States > 1 && ControlIsActive(SkinData);
        C = static_cast<fw::TColor>(hot ? sec->HotColor : sec->Color);
        const auto fontColor = static_cast<fw::TColor>(hot ? sec->HotFontColor.Color : sec->FontColor.Color);
        if (fw::TControl* host = SkinData->HostControl) {
            if (!SkinData->CustomFont() && host->Font()->Color() != fontColor)
                host->Font()->SetColor(fontColor);
            // Asked after the font change and before the window is used. A custom colour belongs
            // to the application, and a host already in colour C needs no message.
            if (Detached() || SkinData->CustomColor() || C == host->Color()) return;
        }
    }
    // TVM_SETBKCOLOR takes a plain RGB value, while C may be a system colour such as clWindow,
    // hence the conversion.
    if (win::IsWindow(WndHandle))
        win::SendMessage(WndHandle, win::TVM_SETBKCOLOR, 0, static_cast<win::LPARAM>(fw::ColorToRGB(C)));
}

// The base restores first, then the tree gets the system window colour in place of the skin's. A
// window that is hidden or already gone gets no message.
void TmvTreeViewWnd::RestoreStdParams() {
    TmvEditWnd::RestoreStdParams();
    if (win::IsWindowVisible(WndHandle))
        win::SendMessage(WndHandle, win::TVM_SETBKCOLOR, 0,
                         static_cast<win::LPARAM>(fw::ColorToRGB(fw::clWindow)));
}

// Fills the whole window extent with one colour, after bringing a stale cache up to date. While
// the control is updating, nothing is painted and Message.Result stays as it came.
void TmvTreeViewWnd::OnEraseBkgnd(fw::TMessage& Message) {
    fw::TControl* host = SkinData->HostControl;
    // An application that draws the tree through OnAdvancedCustomDraw keeps the native erase,
    // since a fill here would replace what its handler paints.
    if (host != nullptr && host->Is<fw::TCustomTreeView>() &&
        static_cast<fw::TCustomTreeView*>(host)->OnAdvancedCustomDraw) {
        static_cast<void>(PassOn(Message));
        return;
    }
    SkinData->SetUpdating(SkinData->GetUpdating());
    if (SkinData->UpdatingFlag) return;
    if (SkinData->BackgroundStale) PrepareCache(SkinData, WndHandle, InDialog);
    auto dc = reinterpret_cast<win::HDC>(Message.WParam);
    // Without a DC in WParam the window's own is fetched, and only that one is released below; a
    // DC that came with the message belongs to its sender.
    const bool own = dc == nullptr;
    if (own) dc = win::GetDC(WndHandle);
    if (dc == nullptr) return;
    const TsGeneralData* sec = TreeSectionOf(SkinData);
    const fw::TColor color = InDialog || sec == nullptr ? fw::clWindow : static_cast<fw::TColor>(sec->Color);
    FillDC(dc, win::RECT{0, 0, WndExtent.cx, WndExtent.cy}, color);
    if (own) win::ReleaseDC(WndHandle, dc);
    Message.Result = 0;
}

// Returns whether the handler is still attached once the message is done. Unskinned, detached or
// passing through, it leaves everything to the base.
bool TmvTreeViewWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr || !SkinData->Skinned()) {
        return TmvEditWnd::mvWndProc(Message);
    }
    switch (Message.Msg) {
        case win::WM_ERASEBKGND:
            OnEraseBkgnd(Message);
            return !Detached();
        case win::WM_LBUTTONUP: {
            if (!TmvEditWnd::mvWndProc(Message)) return false;
            // The capture is let go only after the base has handled the button, so the tree still
            // holds it while it finishes the click.
            win::ReleaseCapture();
            return !Detached();
        }
        case win::WM_PAINT: {
            // The tree settles its scroll range while it paints, and the window then draws its own
            // bars over the skinned ones: they are painted again.
            const win::HWND wnd = WndHandle;
            // A false answer ends the case before any member is read again; the checks below use
            // the handle copied beforehand.
            if (!TmvEditWnd::mvWndProc(Message)) return false;
            if (!Detached() && win::IsWindow(wnd) &&
                (win::GetWindowLong(wnd, win::GWL_STYLE) & (win::WS_VSCROLL | win::WS_HSCROLL)) != 0)
                UpdateScrolls(this, true);
            return !Detached();
        }
        default:
            return TmvEditWnd::mvWndProc(Message);
    }
    return !Detached();
}

}  // namespace skin

// ---- Virtual tree ---------------------------------------------------------------------------------------

namespace skin {

namespace {

// The order matters: SaveStdParams and RestoreStdParams pair these names by index with their own
// lists of saved colours, so a change here must be made in both.
const char* const kTextColorNames[] = {"CompressedTextColor", "FileTextColor", "FolderTextColor"};

// Given as a plain object because the virtual tree is handled through its published properties,
// not through a class known here.
fw::TObject* HostOf(const TsCommonData* SkinData) {
    return SkinData != nullptr ? SkinData->HostControl : nullptr;
}

// An event property of the host with no handler assigned.
fw::PPropInfo FreeEvent(fw::TObject* Host, const std::string& Name) {
    // Null covers two cases alike: the host has no such event, or the application has already
    // assigned one. Either way the caller must not install its own.
    fw::PPropInfo info = fw::GetPropInfo(Host, Name);
    if (info == nullptr || info->Kind != fw::tkMethod) return nullptr;
    return fw::GetMethodProp(Host, info).Assigned() ? nullptr : info;
}

// A null object or a missing property is passed over, so callers can name properties that only
// some trees have.
void SetColorOf(fw::TObject* Obj, const std::string& Name, fw::TColor Color) {
    if (Obj != nullptr && HasProperty(Obj, Name)) SetIntProp(Obj, Name, static_cast<std::int64_t>(Color));
}

void SetFontColorOf(fw::TObject* Obj, fw::TColor Color) {
    fw::TObject* font = Obj != nullptr ? GetObjProp(Obj, "Font") : nullptr;
    if (font != nullptr && font->Is<fw::TFont>()) static_cast<fw::TFont*>(font)->SetColor(Color);
}

}  // namespace

// Has to run before SetSkinParams, which overwrites these text colours and may switch hoOwnerDraw
// on; read later, the skin's values would be saved as the originals.
void TmvVirtualTreeViewWnd::SaveStdParams() {
    TmvEditWnd::SaveStdParams();
    fw::TObject* host = HostOf(SkinData);
    if (host == nullptr) return;
    if (fw::TObject* colors = GetObjProp(host, "VETColors")) {
        fw::TColor* saved[] = {&SavedCompressedTextColor, &SavedFileTextColor, &SavedFolderTextColor};
        // A colour the object lacks leaves its saved field unchanged.
        for (int i = 0; i < 3; ++i)
            if (HasProperty(colors, kTextColorNames[i]))
                *saved[i] = static_cast<fw::TColor>(GetIntProp(colors, kTextColorNames[i]));
    }
    if (fw::TObject* header = GetObjProp(host, "Header"))
        SavedHeaderOwnerDraw = CheckSetProp(header, "Options", "hoOwnerDraw");
}

// Gives the text colours, header and info column the skin's colours and hooks the header drawing.
// It may be called again while the hooks are in place: FreeEvent then finds the event taken and
// the whole hooking block is skipped.
void TmvVirtualTreeViewWnd::SetSkinParams() {
    TmvEditWnd::SetSkinParams();
    fw::TObject* host = HostOf(SkinData);
    TsSkinLook* m = LookOf(SkinData != nullptr ? SkinData->GetSkinManager() : nullptr);
    if (host == nullptr || m == nullptr || Detached()) return;
    if (fw::TObject* colors = GetObjProp(host, "VETColors");
        colors != nullptr && m->IsValidSkinIndex(SkinData->SectionIndex)) {
        const auto font = static_cast<fw::TColor>(m->SectionAt(SkinData->SectionIndex)->FontColor.Color);
        for (const char* name : kTextColorNames) SetColorOf(colors, name, font);
    }
    // The events are taken in order, the second only if the first was free, and hoOwnerDraw is
    // switched on only when both were. An application that draws the header itself therefore keeps
    // its handler.
    EventPropInfo = FreeEvent(host, "OnAdvancedHeaderDraw");
    if (EventPropInfo != nullptr) {
        fw::SetMethodProp(host, EventPropInfo,
                          TAdvancedHeaderPaintEvent(this, &TmvVirtualTreeViewWnd::AdvancedHeaderDraw).Raw());
        EventPropInfo = FreeEvent(host, "OnHeaderDrawQueryElements");
        if (EventPropInfo != nullptr) {
            fw::SetMethodProp(
                host, EventPropInfo,
                THeaderPaintQueryElementsEvent(this, &TmvVirtualTreeViewWnd::HeaderDrawQueryElements).Raw());
            if (fw::TObject* header = GetObjProp(host, "Header"))
                SetSetPropValue(header, "Options", "hoOwnerDraw", true);
        }
    }
    if (fw::TObject* column = GetObjProp(host, "PaintInfoColumn")) {
        SetColorOf(column, "Color", m->GetGlobalColor());
        if (HasProperty(column, "Style")) SetIntProp(column, "Style", 1);
    }
    if (fw::TObject* header = GetObjProp(host, "Header")) {
        SetColorOf(header, "Color", m->GetActiveEditColor());
        SetFontColorOf(header, m->GetGlobalFontColor());
        // RDW_UPDATENOW repaints the client area and frame before the call returns, so the new
        // colours show at once.
        if (win::IsWindow(WndHandle))
            win::RedrawWindow(WndHandle, nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
    }
    if (HasProperty(host, "Themed")) SetIntProp(host, "Themed", 0);
}

// Undoes SetSkinParams. The text colours and hoOwnerDraw return to the values saved by
// SaveStdParams, while the column and header get fixed system button colours.
void TmvVirtualTreeViewWnd::RestoreStdParams() {
    TmvEditWnd::RestoreStdParams();
    fw::TObject* host = HostOf(SkinData);
    if (host == nullptr) return;
    if (fw::TObject* colors = GetObjProp(host, "VETColors")) {
        // Same order as kTextColorNames, which the loop indexes alongside it.
        const fw::TColor saved[] = {SavedCompressedTextColor, SavedFileTextColor, SavedFolderTextColor};
        for (int i = 0; i < 3; ++i) SetColorOf(colors, kTextColorNames[i], saved[i]);
    }
    // Only the handlers this handler installed are taken out: the application's own stay.
    const fw::TRawMethod ownDraw =
        TAdvancedHeaderPaintEvent(this, &TmvVirtualTreeViewWnd::AdvancedHeaderDraw).Raw();
    const fw::TRawMethod ownQuery =
        THeaderPaintQueryElementsEvent(this, &TmvVirtualTreeViewWnd::HeaderDrawQueryElements).Raw();
    // Tells whether a hook of this handler was found. If none was, hoOwnerDraw is left as it
    // stands, because it then belongs to the application.
    bool installed = false;
    for (const auto& [name, own] :
         {std::pair{"OnAdvancedHeaderDraw", ownDraw}, std::pair{"OnHeaderDrawQueryElements", ownQuery}}) {
        fw::PPropInfo info = fw::GetPropInfo(host, name);
        if (info == nullptr || info->Kind != fw::tkMethod) continue;
        if (fw::GetMethodProp(host, info) == own) {
            // An empty method unassigns the event. Left in place, it would go on calling this
            // handler after the skin is gone.
            fw::SetMethodProp(host, info, fw::TRawMethod{});
            installed = true;
        }
    }
    if (fw::TObject* header = GetObjProp(host, "Header"); header != nullptr && installed)
        SetSetPropValue(header, "Options", "hoOwnerDraw", SavedHeaderOwnerDraw);
    if (fw::TObject* column = GetObjProp(host, "PaintInfoColumn")) {
        if (HasProperty(host, "Themed")) SetIntProp(host, "Themed", 1);
        SetColorOf(column, "Color", fw::clBtnFace);
        if (fw::TObject* header = GetObjProp(host, "Header")) {
            SetColorOf(header, "Color", fw::clBtnFace);
            SetFontColorOf(header, fw::clBtnText);
        }
    }
}

// The size the frame takes, as negative numbers that add up over the styles. A window with
// WS_BORDER and a client edge of 2 pixels gives -1 - 2 = -3 each way; a window with none of these
// styles gives 0.
win::SIZE TmvVirtualTreeViewWnd::GetBorderDimensions() const {
    win::SIZE r{0, 0};
    const auto style = static_cast<win::DWORD>(win::GetWindowLong(WndHandle, win::GWL_STYLE));
    const auto exStyle = static_cast<win::DWORD>(win::GetWindowLong(WndHandle, win::GWL_EXSTYLE));
    if ((style & win::WS_BORDER) != 0) r.cx -= 1, r.cy -= 1;
    if ((style & win::WS_THICKFRAME) != 0)
        r.cx -= win::GetSystemMetrics(win::SM_CXDLGFRAME), r.cy -= win::GetSystemMetrics(win::SM_CYDLGFRAME);
    if ((exStyle & win::WS_EX_CLIENTEDGE) != 0)
        r.cx -= win::GetSystemMetrics(win::SM_CXEDGE), r.cy -= win::GetSystemMetrics(win::SM_CYEDGE);
    return r;
}

// Does nothing while the cache is current. Otherwise the skin parameters are set first if they
// never were, because the cache is painted after them. Callers ask Detached() straight afterwards.
void TmvVirtualTreeViewWnd::PrepareOnce(bool BorderMode) {
    if (!SkinData->BackgroundStale) return;
    if (!SkinParamsSet) SetSkinParams();
    PrepareCache(SkinData, WndHandle, BorderMode);
}

// Refreshes the window's position and size, then paints in layers: the frame from the cache, the
// tree's own WM_PRINT output, and the skinned non-client parts last so that they end up on top.
// While the control is updating nothing is painted.
void TmvVirtualTreeViewWnd::OnNCPaint(fw::TMessage& Message) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    SkinData->SetUpdating(SkinData->GetUpdating());
    if (SkinData->UpdatingFlag) return;
    PrepareOnce(InDialog);
    if (Detached()) return;
    UpdateWndCorners(SkinData, 0, this);
    win::HDC dc = win::GetWindowDC(WndHandle);
    if (dc == nullptr) return;
    const int saved = win::SaveDC(dc);
    CopyFrame(dc);
    win::LPARAM none = 0;
    // Sent with no print flags. If the handler is detached during the call, the skinned parts are
    // left out, but the DC is still restored and released below.
    const bool attached =
        CallPrevWndProc(WndHandle, win::WM_PRINT, reinterpret_cast<win::WPARAM>(dc), none).Attached;
    if (attached) Mv_NCPaint(this, WndHandle, Message.WParam, Message.LParam, -1, dc);
    win::RestoreDC(dc, saved);
    win::ReleaseDC(WndHandle, dc);
    Message.Result = 0;
}

// Prints in this order: the client area shifted past edge and header, the tree's own WM_PRINT,
// then the cached frame and the non-client parts over both. Each call into the tree may detach the
// handler, which ends the printing there.
void TmvVirtualTreeViewWnd::OnPrint(fw::TMessage& Message) {
    auto dc = reinterpret_cast<win::HDC>(Message.WParam);
    // A print request is not put off by a running update, unlike OnNCPaint, which returns when the
    // flag is set.
    SkinData->SetUpdating(false);
    PrepareOnce(false);
    if (Detached() || dc == nullptr) return;
    int headerHeight = 0;
    // Only a visible header takes up room; hidden or missing, it counts as 0 pixels.
    if (fw::TObject* header = GetObjProp(HostOf(SkinData), "Header");
        header != nullptr && CheckSetProp(header, "Options", "hoVisible") && HasProperty(header, "Height"))
        headerHeight = static_cast<int>(GetIntProp(header, "Height"));
    int saved = win::SaveDC(dc);
    win::POINT old;
    // Moving the window origin to negative values shifts the output right and down. With LeftEdge
    // 2, a header of 20 and an origin of 0,0, the origin becomes -2,-22 and the client point 0,0
    // lands at 2,22. RestoreDC takes the shift back before WM_PRINT.
    win::OffsetWindowOrgEx(dc, -LeftEdge, -(LeftEdge + headerHeight), &old);
    win::LPARAM none = 0;
    const bool attached = CallPrevWndProc(WndHandle, win::WM_PRINTCLIENT, Message.WParam, none).Attached;
    win::RestoreDC(dc, saved);
    if (!attached) return;
    win::LPARAM lp = Message.LParam;
    if (!CallPrevWndProc(WndHandle, win::WM_PRINT, Message.WParam, lp).Attached) return;
    UpdateWndCorners(SkinData, 0, this);
    saved = win::SaveDC(dc);
    CopyFrame(dc);
    Mv_NCPaint(this, WndHandle, 1, 0, -1, dc);
    win::RestoreDC(dc, saved);
    Message.Result = 0;
}

bool TmvVirtualTreeViewWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr || !SkinData->Skinned()) {
        return TmvEditWnd::mvWndProc(Message);
    }
    switch (Message.Msg) {
        case win::WM_ERASEBKGND:
            // Reports the background as erased without painting, so there is no fill to flicker
            // before the tree paints itself.
            Message.Result = 1;
            return !Detached();
        case win::WM_NCPAINT:
            // A hidden window has no frame to paint and goes to the base instead.
            if (win::IsWindowVisible(WndHandle)) {
                OnNCPaint(Message);
                return !Detached();
            }
            break;
        case win::WM_HSCROLL:
        case win::WM_VSCROLL:
            // While the thumb is dragged, the message carries only 16 bits of the position,
            // whereas GetScrollInfo gives the full 32-bit nTrackPos. It is stored as the bar's
            // position before the base sees the message, so a tree that reads the position from
            // the bar gets the dragged one. The bar is not redrawn here.
            if (win::LOWORD(static_cast<win::DWORD>(Message.WParam)) == win::SB_THUMBTRACK) {
                const int bar = Message.Msg == win::WM_HSCROLL ? win::SB_HORZ : win::SB_VERT;
                win::SCROLLINFO si{};
                si.cbSize = sizeof si;
                si.fMask = win::SIF_ALL;
                if (win::GetScrollInfo(WndHandle, bar, &si)) {
                    si.nPos = si.nTrackPos;
                    win::SetScrollInfo(WndHandle, bar, &si, win::FALSE);
                }
            }
            break;
        case win::WM_PRINT:
            OnPrint(Message);
            return !Detached();
        default:
            break;
    }
    return TmvEditWnd::mvWndProc(Message);
}

// Tells the tree which header elements AdvancedHeaderDraw paints; an element not named here is
// left to the tree.
void TmvVirtualTreeViewWnd::HeaderDrawQueryElements(fw::TPersistent*, THeaderPaintInfo&,
                                                    THeaderPaintElements& Elements) {
    Elements = hpeBackground | hpeDropMark | hpeSortGlyph | hpeText;
}

// Paints the header elements asked for. A call with hpeBackground paints the background and
// returns, so text, sort glyph and drop mark are painted by calls without that bit, over what is
// already on the target.
void TmvVirtualTreeViewWnd::AdvancedHeaderDraw(fw::TPersistent*, THeaderPaintInfo& PaintInfo,
                                               THeaderPaintElements Elements) {
    if (SelfScrolling || Detached() || SkinData == nullptr || !SkinData->Skinned() ||
        PaintInfo.TargetCanvas == nullptr)
        return;
    TsSkinManager* m = DefaultManager != nullptr ? DefaultManager : SkinData->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    if (m == nullptr) return;
    const win::RECT& PR = PaintInfo.PaintRectangle;
    const int w = PR.right - PR.left, h = PR.bottom - PR.top;
    win::HDC target = PaintInfo.TargetCanvas->Handle();
    // The stretch of header beside the columns has no column to draw and is filled with the
    // section's plain colour.
    if (PaintInfo.Column == nullptr) {
        if (skin->IsValidSkinIndex(SkinData->SectionIndex) && w > 0 && h > 0)
            FillDC(target, PR, static_cast<fw::TColor>(skin->SectionAt(SkinData->SectionIndex)->Color));
        return;
    }
    if (w <= 0 || h <= 0) return;
    // A skin without a column header section has its headers painted as buttons.
    const std::string section = skin->GetSkinIndex("COLHEADER") >= 0 ? "COLHEADER" : "BUTTON";
    const int sectionIndex = skin->GetSkinIndex(section);
    // Pressed wins over hovered: a column that is both gets state 2.
    const int state = PaintInfo.IsDownIndex ? 2 : PaintInfo.IsHoverIndex ? 1 : 0;
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    if ((Elements & hpeBackground) != 0) {
        PaintItem(
            sectionIndex, section,
            SkinData->CacheBitmap != nullptr ? MakeCacheInfo(SkinData->CacheBitmap.get()) : TCacheInfo{},
            true, state, win::RECT{0, 0, w, h}, win::POINT{0, 0}, bmp.get(), m);
        win::BitBlt(target, PR.left, PR.top, w, h, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
        return;
    }
    // The pixels already on the target are fetched first, because the last step copies the whole
    // bitmap back; without this the caption would land on an empty bitmap and wipe out the
    // background.
    win::BitBlt(bmp->Canvas()->Handle(), 0, 0, w, h, target, PR.left, PR.top, win::SRCCOPY);
    fw::TCanvas* canvas = bmp->Canvas();
    fw::TObject* header = GetObjProp(HostOf(SkinData), "Header");
    fw::TObject* font = header != nullptr ? GetObjProp(header, "Font") : nullptr;
    if (font != nullptr && font->Is<fw::TFont>()) canvas->Font()->Assign(static_cast<fw::TFont*>(font));
    // A clear brush keeps the text from filling a box behind itself.
    canvas->Brush()->SetStyle(fw::bsClear);
    const std::string text =
        HasProperty(PaintInfo.Column, "Text") ? fw::GetStrProp(PaintInfo.Column, "Text") : "";
    win::RECT tr = PaintInfo.TextRectangle;
    // The bitmap starts at the paint rectangle's corner, so header coordinates are moved by it:
    // with PR.left 100, text starting at 104 is written at 4.
    win::OffsetRect(&tr, -PR.left, -PR.top);
    // When text and drop mark are asked for together, the caption is left to the drop mark step
    // below, so it is not written twice.
    if ((Elements & hpeText) != 0 && (Elements & hpeDropMark) == 0)
        mvWriteTextEx(canvas, &text, true, tr, 0, sectionIndex, state != 0, m);
    if ((Elements & hpeSortGlyph) != 0 && PaintInfo.ShowSortGlyph) {
        const bool up = header != nullptr && HasProperty(header, "SortDirection") &&
                        GetIntProp(header, "SortDirection") != 0;
        // The skin has no sort arrows of its own here; the scroll button glyphs stand in, the
        // upward one for a non-zero SortDirection. Without a valid mask no glyph is drawn.
        const int mi = skin->GetMaskIndex(up ? "SCROLLBTNTOP" : "SCROLLBTNBOTTOM", "GLYPHMASK");
        if (skin->IsValidImgIndex(mi)) {
            const TsMaskData& glyph = *skin->MaskAt(mi);
            // Only the horizontal place comes from the tree; vertically the glyph is centred, so a
            // glyph 10 pixels high in a header of 24 starts at (24 - 10) / 2 = 7.
            DrawSkinGlyph(bmp.get(),
                          win::POINT{PaintInfo.SortGlyphPos.x - PR.left, (h - HeightOfImage(glyph)) / 2},
                          state, 1, glyph, MakeCacheInfo(bmp.get()));
        }
    }
    if ((Elements & hpeDropMark) != 0) {
        // A column with coWrapCaption breaks its caption into lines; otherwise it stays on one
        // line. Text too long to fit ends in an ellipsis.
        const bool wrap = CheckSetProp(PaintInfo.Column, "Options", "coWrapCaption");
        mvWriteTextEx(
            canvas, &text, true, tr,
            win::DT_END_ELLIPSIS | win::DT_VCENTER | (wrap ? win::DT_WORDBREAK : win::DT_SINGLELINE),
            sectionIndex, state != 0, m);
    }
    win::BitBlt(target, PR.left, PR.top, w, h, canvas->Handle(), 0, 0, win::SRCCOPY);
}

}  // namespace skin
