/*
 * Skins a list view together with its header, which is a separate child window and therefore gets
 * a window procedure of its own through a thunk. List messages pass through mvWndProc and, once
 * the edit handler is done, AfterEdit; header messages go to HeaderWndProc, which tracks the hot
 * and pressed columns and has PaintHeader draw each column. The header is hooked in the
 * constructor, or later when the list reports its creation. It must be unhooked before the thunk
 * is retired, which RestoreStdParams sees to.
 */
#include "skin/windows/list_view_wnd.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/vcl/imglist.h"
#include "platform/controls/header.h"
#include "platform/controls/listview.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/utils.h"
#include "skin/forms/forms_state.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

constexpr const char* kHeaderClass = "SysHeader32";

bool IsEmpty(const win::RECT& R) {
    return R.right <= R.left || R.bottom <= R.top;
}

}  // namespace

TmvListViewWnd::TmvListViewWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                               const std::string& SkinSection, bool Repaint)
    : TmvEditWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint) {
    // The thunk has to exist before SubclassHeader installs it. Messages for a window other than
    // the current header go straight to the previous procedure, which also covers a header already
    // let go.
    HeaderProcThunk = win::MakeWndProc([this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
        fw::TMessage msg{m, w, l, 0};
        if (h != HeaderWnd) return win::CallWindowProc(PrevHeaderProc, h, m, w, l);
        HeaderWndProc(msg);
        return msg.Result;
    });
    // A list may have its header already; one created later is taken over in AfterEdit on
    // WM_PARENTNOTIFY.
    if (win::HWND header = win::FindWindowEx(Wnd, nullptr, kHeaderClass, nullptr)) SubclassHeader(header);
}

TmvListViewWnd::~TmvListViewWnd() {
    // A handler freed without detaching (never the case through DestroyHandler) still leaves the
    // header's chain sound: the thunk passes straight on to the header's own procedure.
    if (HeaderProcThunk) win::RetireWndProc(HeaderProcThunk, PrevHeaderProc);
}

void TmvListViewWnd::SubclassHeader(win::HWND Header) {
    // Both fields are set before the procedure is switched, because the thunk needs them from its
    // first message on.
    HeaderWnd = Header;
    PrevHeaderProc = win::GetWindowProc(Header);
    win::SetWindowProc(Header, HeaderProcThunk);
}

void TmvListViewWnd::ReleaseHeader() {
    // The old procedure is put back only while the thunk is still the outermost one. If other code
    // has subclassed the header since, restoring would cut that code out of the chain; the thunk
    // then stays in place and, with HeaderWnd null, merely passes messages on.
    if (HeaderWnd != nullptr && win::IsWindow(HeaderWnd) && win::GetWindowProc(HeaderWnd) == HeaderProcThunk)
        win::SetWindowProc(HeaderWnd, PrevHeaderProc);
    HeaderWnd = nullptr;
}

// Null for a bare window or a host of another class, so callers need a fallback for both.
fw::TCustomListView* TmvListViewWnd::HostList() const {
    fw::TControl* host = SkinData != nullptr ? SkinData->HostControl : nullptr;
    return host != nullptr && host->Is<fw::TCustomListView>() ? static_cast<fw::TCustomListView*>(host)
                                                              : nullptr;
}

fw::TViewStyle TmvListViewWnd::ViewStyle() const {
    // A host control knows its own style; a bare window is asked by message, and a view other than
    // the three listed counts as vsList.
    if (fw::TCustomListView* lv = HostList()) return lv->ViewStyle();
    switch (win::SendMessage(WndHandle, win::LVM_GETVIEW, 0, 0)) {
        case 0:
            return fw::vsIcon;
        case 1:
            return fw::vsReport;
        case 2:
            return fw::vsSmallIcon;
        default:
            return fw::vsList;
    }
}

// Sums the widths in item order, which gives the same total however the columns are arranged.
// Without a host list the result is 0.
int TmvListViewWnd::AllColWidth() const {
    fw::TCustomListView* lv = HostList();
    if (lv == nullptr) return 0;
    int sum = 0;
    for (int i = 0; i < lv->Columns()->Count(); ++i) {
        const auto w = static_cast<int>(win::SendMessage(WndHandle, win::LVM_GETCOLUMNWIDTH, i, 0));
        // A width beyond 999999 in either direction is not believed: the sum stops there and keeps
        // the columns added so far.
        if (std::abs(w) > 999999) break;
        sum += w;
    }
    return sum;
}

// Position counts columns from left to right as displayed, while the header stores them by item
// index. With draggable columns and the order {2, 0, 1}, position 0 yields the rectangle of item
// 2. R is cleared first, so a failed query leaves an empty rectangle, which PaintHeader skips.
void TmvListViewWnd::GetHeaderColumnRect(int Position, win::RECT& R) {
    R = win::RECT{};
    int item = Position;
    if ((win::GetWindowLong(HeaderWnd, win::GWL_STYLE) & win::HDS_FULLDRAG) != 0) {
        const auto count = static_cast<int>(win::SendMessage(HeaderWnd, win::HDM_GETITEMCOUNT, 0, 0));
        if (count > 0 && Position < count) {
            std::vector<int> order(static_cast<std::size_t>(count));
            if (win::SendMessage(HeaderWnd, win::HDM_GETORDERARRAY, static_cast<win::WPARAM>(count),
                                 reinterpret_cast<win::LPARAM>(order.data())) != 0)
                item = order[static_cast<std::size_t>(Position)];
        }
    }
    win::SendMessage(HeaderWnd, win::HDM_GETITEMRECT, static_cast<win::WPARAM>(item),
                     reinterpret_cast<win::LPARAM>(&R));
}

// ---- Colours ----------------------------------------------------------------------------------------------

void TmvListViewWnd::SaveStdParams() {
    TmvEditWnd::SaveStdParams();
    // Read from the window itself, so this works for a bare list too. RestoreStdParams sends this
    // background back when there is no host control.
    SavedColor = static_cast<fw::TColor>(win::SendMessage(WndHandle, win::LVM_GETBKCOLOR, 0, 0));
    SavedFontColor = static_cast<fw::TColor>(win::SendMessage(WndHandle, win::LVM_GETTEXTCOLOR, 0, 0));
}

void TmvListViewWnd::RestoreStdParams() {
    if (win::IsWindow(WndHandle))
        win::SendMessage(WndHandle, win::LVM_SETTEXTCOLOR, 0,
                         static_cast<win::LPARAM>(fw::ColorToRGB(fw::clWindowText)));
    // The header must leave the thunk before the thunk is retired. Clearing the pointer afterwards
    // keeps the destructor from retiring it a second time.
    ReleaseHeader();
    if (HeaderProcThunk) {
        win::RetireWndProc(HeaderProcThunk, PrevHeaderProc);
        HeaderProcThunk = nullptr;
    }
    TmvEditWnd::RestoreStdParams();
    // The list's own background comes back with the control's colour; a bare window gets its own.
    if (SkinData != nullptr && SkinData->HostControl == nullptr && win::IsWindow(WndHandle))
        win::SendMessage(WndHandle, win::LVM_SETBKCOLOR, 0, static_cast<win::LPARAM>(SavedColor));
}

void TmvListViewWnd::SetSkinParams() {
    TmvEditWnd::SetSkinParams();
    // Asked again after the edit handler's step, since the messages below need a live window and
    // an attached handler.
    if (Detached() || !win::IsWindow(WndHandle)) return;
    win::COLORREF back, textBack, text;
    // A list in a dialog keeps the system's window colours; elsewhere they come from the list's
    // skin section, and without a valid section the present colours stay.
    if (InDialog) {
        back = textBack = fw::ColorToRGB(fw::clWindow);
        text = fw::ColorToRGB(fw::clWindowText);
    } else {
        TsSkinArrays* m = SkinOf(DefaultManager);
        if (m == nullptr || SkinData == nullptr || !m->IsValidSkinIndex(SkinData->SectionIndex)) return;
        const TsGeneralData& s = *m->SectionAt(SkinData->SectionIndex);
        back = textBack = fw::ColorToRGB(static_cast<fw::TColor>(s.Color));
        text = fw::ColorToRGB(static_cast<fw::TColor>(s.FontColor.Color));
    }
    // The list keeps separate colours for its empty area and for the ground behind item text.
    // Setting just the first would leave the text standing on blocks of the old colour.
    win::SendMessage(WndHandle, win::LVM_SETBKCOLOR, 0, static_cast<win::LPARAM>(back));
    win::SendMessage(WndHandle, win::LVM_SETTEXTBKCOLOR, 0, static_cast<win::LPARAM>(textBack));
    win::SendMessage(WndHandle, win::LVM_SETTEXTCOLOR, 0, static_cast<win::LPARAM>(text));
}

// ---- Window procedure -------------------------------------------------------------------------------------

bool TmvListViewWnd::ThumbTrack(fw::TMessage& Message) {
    const bool vert = Message.Msg == win::WM_VSCROLL;
    if (win::LOWORD(static_cast<win::DWORD>(Message.WParam)) != win::SB_THUMBTRACK) {
        win::LPARAM lp = 0;
        // Answered here, attached or not.
        Message.Result = CallPrevWndProc(WndHandle, Message.Msg, Message.WParam, lp).Result;
        return true;
    }
    // A non-zero LParam is taken as the full position. The high word of WParam holds just 16 bits,
    // so positions above 65535 would be cut off there.
    const int P = Message.LParam != 0
                      ? static_cast<int>(Message.LParam)
                      : static_cast<int>(win::HIWORD(static_cast<win::DWORD>(Message.WParam)));
    if (vert && P == FormsState().nLastSBPos) return true;
    int delta = P - FormsState().nLastSBPos;
    const fw::TViewStyle vs = ViewStyle();
    // In these two cases the bar counts items while the scroll distance is given in pixels, so the
    // size of item 0 converts it. In report view, moving from 5 to 8 with rows 17 pixels high
    // scrolls 3 * 17 = 51 pixels.
    if ((!vert && vs == fw::vsList) || (vert && vs == fw::vsReport)) {
        win::RECT r{};
        // LVM_GETITEMRECT reads the wanted kind of rectangle from the left field, so it must be
        // set before the call.
        r.left = win::LVIR_BOUNDS;
        win::SendMessage(WndHandle, win::LVM_GETITEMRECT, 0, reinterpret_cast<win::LPARAM>(&r));
        delta *= vert ? r.bottom - r.top : r.right - r.left;
    }
    win::SendMessage(WndHandle, win::LVM_SCROLL, static_cast<win::WPARAM>(vert ? 0 : delta),
                     static_cast<win::LPARAM>(vert ? delta : 0));
    return true;
}

// Follows the same rule as the edit handler: false means the handler was detached on the way. The
// checks after the inner call protect AfterEdit from running on a window that has gone.
bool TmvListViewWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough() || Detached() || SkinData == nullptr || !SkinData->Skinned()) {
        return TmvEditWnd::mvWndProc(Message);
    }
    const win::UINT msg = Message.Msg;
    if (msg == SM_MORVANTCMD) {
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_REFRESH:
                if (reinterpret_cast<TsSkinManager*>(Message.LParam) == SkinData->GetSkinManager()) {
                    if (!TmvEditWnd::mvWndProc(Message)) return false;
                    // The header is a window of its own, so refreshing the list does not repaint
                    // it. A paint message is handed directly to its handler.
                    if (!Detached() && HeaderWnd != nullptr) {
                        fw::TMessage paint{win::WM_PAINT, 0, 0, 0};
                        HeaderWndProc(paint);
                    }
                    return !Detached();
                }
                break;
            case SKC_GETSECTIONINDEX:
                if (Message.LParam != 0)
                    reinterpret_cast<TmvSectionInfo*>(Message.LParam)->SectionIndex = SkinData->SectionIndex;
                return !Detached();
            case SKC_BEFORESCROLL:
                Message.Result = 1;
                return !Detached();
            default:
                break;
        }
        return TmvEditWnd::mvWndProc(Message);
    }
    switch (msg) {
        case win::WM_PAINT:
            // The colours are sent again before each paint, so the list draws with the skin's even
            // if something has changed them in between.
            SetSkinParams();
            break;
        case win::WM_NCHITTEST:
            // A hit test on the list means the pointer has left the header, so its hot and pressed
            // marks are dropped and it is redrawn once.
            if (HotColumn != -1 || PressedColumn != -1) {
                HotColumn = PressedColumn = -1;
                PaintHeader(nullptr);
            }
            break;
        case win::WM_NCPAINT:
            Message.Result = 0;
            break;
        case win::WM_HSCROLL:
        case win::WM_VSCROLL:
            ThumbTrack(Message);
            return !Detached();
        default:
            break;
    }
    const win::HWND wnd = WndHandle;
    if (!TmvEditWnd::mvWndProc(Message)) return false;
    if (!Detached() && win::IsWindow(wnd)) AfterEdit(msg, Message);
    return !Detached();
}

void TmvListViewWnd::AfterEdit(win::UINT Msg, fw::TMessage& Message) {
    switch (Msg) {
        case win::WM_STYLECHANGED:
        case win::LVM_ARRANGE:
        case win::LVM_INSERTITEMA:
            // While the skin data is marked as updating, the bars are left alone.
            if (!SkinData->GetUpdating()) UpdateScrolls(this, true);
            break;
        case win::WM_LBUTTONUP:
            win::ReleaseCapture();
            break;
        case win::WM_PARENTNOTIFY:
            if (win::LOWORD(static_cast<win::DWORD>(Message.WParam)) == win::WM_CREATE) {
                auto child = reinterpret_cast<win::HWND>(Message.LParam);
                char cls[96] = {};
                win::GetClassName(child, cls, sizeof cls);
                if (std::string(cls) == kHeaderClass) {
                    // A second header replaces the first; the new one is only taken over when none
                    // is held (a recreated view sends its header again after the old one went).
                    if (HeaderWnd != nullptr)
                        ReleaseHeader();
                    else
                        SubclassHeader(child);
                }
            }
            break;
        case win::WM_PRINT:
            if (ViewStyle() == fw::vsReport && HeaderWnd != nullptr && Message.WParam != 0) {
                auto dc = reinterpret_cast<win::HDC>(Message.WParam);
                const int saved = win::SaveDC(dc);
                win::POINT old;
                // The header is drawn in its own coordinates, so the origin moves inside the
                // frame: with LeftEdge 2, a column starting at 0 appears at 2. RestoreDC gives the
                // caller its origin back.
                win::OffsetWindowOrgEx(dc, -LeftEdge, -LeftEdge, &old);
                PaintHeader(dc);
                win::RestoreDC(dc, saved);
            }
            break;
        default:
            break;
    }
}

// ---- Header -----------------------------------------------------------------------------------------------

void TmvListViewWnd::HeaderWndProc(fw::TMessage& Message) {
    // Copied because handling a message can clear HeaderWnd, and passOn still needs the handle.
    const win::HWND header = HeaderWnd;
    auto passOn = [&] {
        if (header != nullptr)
            Message.Result =
                win::CallWindowProc(PrevHeaderProc, header, Message.Msg, Message.WParam, Message.LParam);
    };
    // Outside report view the header is left entirely to its own procedure.
    if (ViewStyle() != fw::vsReport || header == nullptr) {
        passOn();
        return;
    }
    switch (Message.Msg) {
        case win::WM_PAINT:
            PaintHeader(nullptr);
            return;
        case win::WM_ERASEBKGND:
            // Reported as erased without filling anything: PaintHeader covers the columns and the
            // strip after them, and a fill beforehand would flicker.
            Message.Result = 1;
            return;
        case win::WM_WINDOWPOSCHANGING:
            if (win::IsWindowVisible(WndHandle)) win::SendMessage(WndHandle, win::WM_NCPAINT, 0, 0);
            passOn();
            return;
        case win::WM_NCDESTROY: {
            // The header is forgotten and its own procedure put back before it sees its last
            // message. PrevHeaderProc is cleared last, because the thunk still uses it for
            // anything that reaches it meanwhile.
            const win::WNDPROC prev = PrevHeaderProc;
            HeaderWnd = nullptr;
            win::SetWindowProc(header, prev);
            Message.Result = win::CallWindowProc(prev, header, Message.Msg, Message.WParam, Message.LParam);
            PrevHeaderProc = nullptr;
            return;
        }
        case win::WM_NCHITTEST: {
            // The header's own answer is the one returned; the rest merely follows the pointer.
            // This message carries screen coordinates, while the column rectangles are relative to
            // the header.
            passOn();
            win::POINT p{win::GET_X_LPARAM(Message.LParam), win::GET_Y_LPARAM(Message.LParam)};
            win::ScreenToClient(header, &p);
            // -2 stands for a pointer over the header but on no column, and is also the index
            // PaintHeader uses for the strip after the last column. -1 means that nothing is hot.
            int C = -2;
            const auto count = static_cast<int>(win::SendMessage(header, win::HDM_GETITEMCOUNT, 0, 0));
            for (int pos = 0; pos < count; ++pos) {
                win::RECT r;
                GetHeaderColumnRect(pos, r);
                if (win::PtInRect(&r, p)) {
                    C = pos;
                    break;
                }
            }
            // HotColumn holds an item index, not a display position, to match the index
            // ColumnSkinPaint compares it with. With the order {2, 0, 1}, pointing at the leftmost
            // column stores 2.
            const int index = C >= 0 ? static_cast<int>(win::SendMessage(header, win::HDM_ORDERTOINDEX,
                                                                         static_cast<win::WPARAM>(C), 0))
                                     : C;
            if (index != HotColumn) {
                // Repainting only on a change keeps the header from being redrawn at each mouse
                // movement.
                HotColumn = index;
                PaintHeader(nullptr);
            }
            return;
        }
        case win::WM_LBUTTONUP:
            PressedColumn = -1;
            passOn();
            return;
        default:
            break;
    }
    const win::UINT msg = Message.Msg;
    const win::LPARAM lp = Message.LParam;
    passOn();
    if (msg == win::WM_LBUTTONDOWN && HeaderWnd != nullptr) {
        win::HDHITTESTINFO hit{};
        hit.pt = win::POINT{win::GET_X_LPARAM(lp), win::GET_Y_LPARAM(lp)};
        win::SendMessage(HeaderWnd, win::HDM_HITTEST, 0, reinterpret_cast<win::LPARAM>(&hit));
        // A press on a divider starts a resize, so no column is shown as pressed. iItem is an item
        // index, like HotColumn.
        PressedColumn = (hit.flags & (win::HHT_ONDIVIDER | win::HHT_ONDIVOPEN)) != 0 ? -1 : hit.iItem;
        win::RedrawWindow(HeaderWnd, nullptr, nullptr, win::RDW_INVALIDATE);
    }
}

// Draws the visible columns from left to right and then the strip from the last right edge to the
// end of the header. With a null DC the columns go to the screen, otherwise into the given
// context.
void TmvListViewWnd::PaintHeader(win::HDC DC) {
    if (HeaderWnd == nullptr || ViewStyle() != fw::vsReport) return;
    win::PAINTSTRUCT ps;
    // BeginPaint marks the header as painted, without which WM_PAINT would keep coming. The
    // drawing itself uses the given DC or one fetched in ColumnSkinPaint, not the one in ps.
    win::BeginPaint(HeaderWnd, &ps);
    const auto count = static_cast<int>(win::SendMessage(HeaderWnd, win::HDM_GETITEMCOUNT, 0, 0));
    int maxRight = 0;
    for (int pos = 0; pos < count; ++pos) {
        win::RECT r;
        GetHeaderColumnRect(pos, r);
        if (IsEmpty(r)) continue;
        ColumnSkinPaint(r,
                        static_cast<int>(win::SendMessage(HeaderWnd, win::HDM_ORDERTOINDEX,
                                                          static_cast<win::WPARAM>(pos), 0)),
                        DC);
        maxRight = std::max(maxRight, static_cast<int>(r.right));
    }
    win::RECT cr;
    win::GetClientRect(HeaderWnd, &cr);
    // Columns ending at 180 in a header 250 wide leave a strip from 180 to 250; columns that fill
    // the header leave an empty rectangle and no strip.
    const win::RECT rest{maxRight, 0, cr.right, cr.bottom};
    if (!IsEmpty(rest)) ColumnSkinPaint(rest, -2, DC);
    win::EndPaint(HeaderWnd, &ps);
}

// Composes one column in a bitmap and copies it over in a single step, so no half-drawn state
// shows. An index below 0, or an item that cannot be read, gets the background alone.
void TmvListViewWnd::ColumnSkinPaint(const win::RECT& R, int Index, win::HDC DC) {
    const int w = R.right - R.left, h = R.bottom - R.top;
    TsSkinManager* m = SkinData != nullptr ? SkinData->GetSkinManager() : nullptr;
    TsSkinArrays* skin = SkinOf(m);
    if (w <= 0 || h <= 0 || m == nullptr) return;
    std::unique_ptr<fw::TBitmap> img = CreateBmp32(w, h);
    // 0 is normal, 1 hot and 2 pressed. While a column is pressed no other one lights up: with
    // column 1 pressed and the pointer over column 2, they get 2 and 0.
    const int State = PressedColumn >= 0 ? (PressedColumn == Index ? 2 : 0) : (HotColumn == Index ? 1 : 0);
    fw::TCustomListView* lv = HostList();
    const fw::TColor back = lv != nullptr ? lv->Color() : fw::clWindow;
    const int sectionIndex =
        PaintSection(img.get(), "COLHEADER", "BUTTON", State, m, win::POINT{R.left, R.top}, back, nullptr);
    fw::TCanvas* canvas = img->Canvas();
    canvas->Font()->SetHandle(
        reinterpret_cast<win::HFONT>(win::SendMessage(WndHandle, win::WM_GETFONT, 0, 0)));
    win::RECT T{4, 1, w - 4, h - 1};
    canvas->Brush()->SetStyle(fw::bsClear);
    char text[129] = {};
    win::HDITEM item{};
    item.mask = 0x36;  // text, format, lParam, image
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (Index >= 0 && win::SendMessage(HeaderWnd, win::HDM_GETITEMA, static_cast<win::WPARAM>(Index),
                                       reinterpret_cast<win::LPARAM>(&item)) != 0) {
        fw::TCustomImageList* images = lv != nullptr ? lv->SmallImages() : nullptr;
        const bool withImage = images != nullptr && (item.fmt & (win::HDF_IMAGE | win::HDF_OWNERDRAW)) != 0;
        // Image and arrow each reserve their width plus a gap (4 and 6 pixels), and 0 when absent,
        // so the alignment below needs no special cases.
        const int IW = withImage ? images->Width() + 4 : 0;
        const TsMaskData* arrow = nullptr;
        if ((item.fmt & (win::HDF_SORTDOWN | win::HDF_SORTUP)) != 0) {
            const char* sec = (item.fmt & win::HDF_SORTDOWN) != 0 ? "SCROLLBTNBOTTOM" : "SCROLLBTNTOP";
            const int mi = skin->GetMaskIndex(sec, "GLYPHMASK");
            arrow = skin->MaskAt(mi);
        }
        const int AW = arrow != nullptr ? WidthOfImage(*arrow) + 6 : 0;
        const int AH = arrow != nullptr ? HeightOfImage(*arrow) : 0;
        const std::string s(text);
        const int TW = canvas->TextWidth(s) + 5;
        // Places the text so that image, text and arrow stay together. Right-aligned text gives up
        // the arrow's room at the edge. For centred text in a column 100 wide, T runs from 4 to
        // 96; with TW 40, IW 20 and AW 14, C is 4 + (92 - 74) / 2 = 13, so the image starts at 13,
        // the text spans 33 to 73 and the arrow starts at 79.
        switch (item.fmt & 0xFF) {
            case 1:
                T.right -= AW;
                T.left = T.right - TW;
                break;
            case 2: {
                const int C = T.left + (T.right - T.left - (TW + AW + IW)) / 2;
                T.left = C + IW;
                T.right = T.left + TW;
                break;
            }
            default:
                T.left += IW;
                T.right = T.left + TW;
                break;
        }
        if (arrow != nullptr)
            DrawSkinGlyph(img.get(), win::POINT{T.right + 6, (T.bottom - T.top - AH) / 2}, State, 1, *arrow,
                          MakeCacheInfo(img.get()));
        // A pressed column shifts its text by one pixel, and the image follows through T.left and
        // the extra 1 in its top. The arrow is already drawn and stays where it is.
        if (State == 2) win::OffsetRect(&T, 1, 1);
        mvWriteTextEx(canvas, &s, true, T,
                      win::DT_END_ELLIPSIS | win::DT_EXPANDTABS | win::DT_SINGLELINE | win::DT_VCENTER,
                      sectionIndex, State != 0, m);
        if (withImage)
            images->Draw(canvas, T.left - IW,
                         (T.bottom - T.top - images->Height()) / 2 + (State == 2 ? 1 : 0), item.iImage,
                         lv->Enabled());
    }
    // A context fetched here is released here; one passed in remains the caller's.
    const bool own = DC == nullptr;
    win::HDC dc = own ? win::GetDC(HeaderWnd) : DC;
    win::BitBlt(dc, R.left, R.top, w, h, canvas->Handle(), 0, 0, win::SRCCOPY);
    if (own) win::ReleaseDC(HeaderWnd, dc);
}

}  // namespace skin
