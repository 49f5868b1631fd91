#include "skin/windows/tab_wnd.h"

#include <algorithm>
#include <memory>

#include "framework/graphics/graphics.h"
#include "platform/controls/tabctrl.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

std::vector<TmvPageWnd*>* PageWndList = nullptr;

void FreePageWndList() {
    if (PageWndList == nullptr) return;
    std::unique_ptr<std::vector<TmvPageWnd*>> list(PageWndList);
    PageWndList = nullptr;
    for (TmvPageWnd* h : *list) TmvMainWnd::DestroyHandler(h);
}

namespace {

void AddPageHandler(TmvPageWnd* h) {
    if (PageWndList == nullptr) PageWndList = new std::vector<TmvPageWnd*>();
    PageWndList->push_back(h);
}

}  // namespace

// ---- Tab control -------------------------------------------------------------------------------------

TmvTabControlWnd::TmvTabControlWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                                   const std::string& SkinSection, bool Repaint)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint) {
    if (SkinSection.empty()) SkinData->SetSkinSection("PAGECONTROL");
}

int TmvTabControlWnd::TabCount() const {
    return static_cast<int>(win::SendMessage(WndHandle, win::TCM_GETITEMCOUNT, 0, 0));
}

int TmvTabControlWnd::ActiveTabIndex() const {
    return static_cast<int>(win::SendMessage(WndHandle, win::TCM_GETCURSEL, 0, 0));
}

win::RECT TmvTabControlWnd::TabRect(int Index) const {
    win::RECT r{};
    win::SendMessage(WndHandle, win::TCM_GETITEMRECT, static_cast<win::WPARAM>(Index),
                     reinterpret_cast<win::LPARAM>(&r));
    return r;
}

int TmvTabControlWnd::TabPosition() const {
    const auto style = static_cast<win::DWORD>(win::GetWindowLong(WndHandle, win::GWL_STYLE));
    if ((style & win::TCS_VERTICAL) != 0) return (style & win::TCS_RIGHT) != 0 ? 3 : 2;
    return (style & win::TCS_BOTTOM) != 0 ? 1 : 0;
}

int TmvTabControlWnd::Style() const {
    const auto style = static_cast<win::DWORD>(win::GetWindowLong(WndHandle, win::GWL_STYLE));
    if ((style & win::TCS_FLATBUTTONS) != 0) return 2;
    return (style & win::TCS_BUTTONS) != 0 ? 1 : 0;
}

win::RECT TmvTabControlWnd::ClientRect() {
    win::RECT r{0, 0, WndExtent.cx, WndExtent.cy};
    win::SendMessage(WndHandle, win::TCM_ADJUSTRECT, 0, reinterpret_cast<win::LPARAM>(&r));
    r.top += 2;
    return r;
}

win::RECT TmvTabControlWnd::PageRect() {
    const int W = WndExtent.cx, H = WndExtent.cy;
    if (TabCount() == 0) return {0, 0, W, H};
    const win::RECT C = ClientRect();
    switch (TabPosition()) {
        case 1:
            return {0, 0, W, C.bottom + 1};
        case 2:
            return {C.left - 1, 0, W, H};
        case 3:
            return {0, 0, C.right + 1, H};
        default:
            return {0, C.top - 4, W, H};
    }
}

win::RECT TmvTabControlWnd::TabsRect() {
    const int W = WndExtent.cx, H = WndExtent.cy;
    if (TabCount() == 0) return {0, 0, W, H};
    const win::RECT C = ClientRect();
    switch (TabPosition()) {
        case 1:
            return {0, C.bottom + 1, W, H};
        case 2:
            return {0, 0, C.left - 1, H};
        case 3:
            return {C.right + 1, 0, W, H};
        default:
            return {0, 0, W, C.top - 4};
    }
}

win::RECT TmvTabControlWnd::SkinTabRect(int Index, bool Active) const {
    if (Index < 0 || Index >= TabCount()) return {};
    win::RECT R = TabRect(Index);
    if (Style() != 0 || win::IsRectEmpty(&R)) return R;
    const int a = Active ? 1 : 0;
    if (Active) {
        R.bottom -= 1;
    } else {
        R.bottom += 3;
        R.right -= 1;
    }
    switch (TabPosition()) {
        case 0:
            win::InflateRect(&R, 2 * a, 2 * a);
            R.bottom += 1;
            break;
        case 1:
            win::InflateRect(&R, 2 * a, a);
            R.top -= 2;
            R.bottom += Active ? 1 : -3;
            break;
        case 2:
            win::InflateRect(&R, 0, 1);
            R.right += 2;
            if (Active) {
                win::InflateRect(&R, 1, 1);
            } else {
                R.bottom -= 4;
                R.right += 2;
            }
            break;
        default:
            win::InflateRect(&R, 1, 0);
            win::OffsetRect(&R, -1, -1);
            if (Active) {
                win::InflateRect(&R, 1, 1);
                R.bottom += 3;
            } else {
                R.bottom -= 2;
            }
            break;
    }
    return R;
}

void TmvTabControlWnd::DrawSkinTab(int Index, int State, fw::TBitmap* Target) {
    TsSkinManager* m = SkinData->GetSkinManager();
    if (Index < 0 || m == nullptr || Target == nullptr) return;
    const bool active = State == 2 && Index == ActiveTabIndex();
    const win::RECT R = SkinTabRect(Index, active);
    const int w = R.right - R.left, h = R.bottom - R.top;
    if (w <= 0 || h <= 0 || (State == 1 && R.left < 0)) return;
    char text[4096] = {};
    win::TCITEM item{};
    item.mask = win::TCIF_TEXT | win::TCIF_IMAGE | win::TCIF_STATE;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(sizeof(text));
    win::SendMessage(WndHandle, win::TCM_GETITEM, static_cast<win::WPARAM>(Index),
                     reinterpret_cast<win::LPARAM>(&item));
    static constexpr const char* kByPosition[] = {"TABTOP", "TABBOTTOM", "TABLEFT", "TABRIGHT"};
    const int style = Style();
    const std::string section = style == 1   ? "BUTTON"
                                : style == 2 ? "TOOLBUTTON"
                                             : kByPosition[TabPosition()];
    const int si = m->GetSkinIndex(section);
    if (m->ConstIndexes.IndexTabTop > 0 && m->IsValidSkinIndex(si)) {
        std::unique_ptr<fw::TBitmap> tab = CreateBmp32(w, h);
        PaintItem(si, section, MakeCacheInfo(Target, R.left, R.top), true, State, win::RECT{0, 0, w, h},
                  win::POINT{0, 0}, tab.get(), m);
        win::BitBlt(Target->Canvas()->Handle(), R.left, R.top, w, h, tab->Canvas()->Handle(), 0, 0,
                    win::SRCCOPY);
    }
    win::RECT T = R;
    win::InflateRect(&T, -3, -3);
    fw::TCanvas* c = Target->Canvas();
    if (fw::TControl* host = SkinData->HostControl; host != nullptr && host->Is<fw::TWinControl>())
        c->Font()->Assign(static_cast<fw::TWinControl*>(host)->Font());
    c->Brush()->SetStyle(fw::bsClear);
    const std::string s = text;
    mvWriteTextEx(c, &s, true, T, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE,
                  m->IsValidSkinIndex(si) ? si : SkinData->SectionIndex, State != 0, m);
}

void TmvTabControlWnd::DrawSkinTabs() {
    const int active = ActiveTabIndex();
    for (int i = 0; i < TabCount(); ++i)
        if (i != active) DrawSkinTab(i, i == HotTab ? 1 : 0, SkinData->CacheBitmap);
}

void TmvTabControlWnd::MV_WMPaint(win::HDC DC) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    TsSkinManager* m = SkinData->GetSkinManager();
    if (m == nullptr || SkinData->GetUpdating() || WndExtent.cx <= 0 || WndExtent.cy <= 0) return;
    const bool own = DC == nullptr;
    win::HDC dc = own ? win::GetDC(WndHandle) : DC;
    if (dc == nullptr) return;
    SkinData->BackgroundStale = true;
    std::string section = SkinData->SkinSection();
    if (TabCount() == 0) {
        section = "CHECKBOX";
    } else if (section == "PAGECONTROL") {
        static constexpr const char* kByPosition[] = {"PAGECONTROL", "PAGECONTROLBOTTOM", "PAGECONTROLLEFT",
                                                      "PAGECONTROLRIGHT"};
        section = kByPosition[TabPosition()];
    }
    SkinData->SectionIndex = m->GetSkinIndex(section);
    const TCacheInfo parentCache = GetParentCacheHwnd(WndHandle);
    if (SkinData->CacheBitmap == nullptr) SkinData->CacheBitmap = CreateBmp32(1, 1).release();
    fw::TBitmap* cache = SkinData->CacheBitmap;
    cache->SetSize(WndExtent.cx, WndExtent.cy);
    // The strip behind the tabs shows the parent's background.
    const win::RECT strip = TabsRect();
    if (parentCache.Ready && parentCache.Bmp != nullptr) {
        win::BitBlt(cache->Canvas()->Handle(), strip.left, strip.top, strip.right - strip.left,
                    strip.bottom - strip.top, parentCache.Bmp->Canvas()->Handle(),
                    parentCache.X + WndOrigin.x + strip.left, parentCache.Y + WndOrigin.y + strip.top,
                    win::SRCCOPY);
    } else {
        cache->Canvas()->Brush()->SetColor(static_cast<fw::TColor>(parentCache.FallbackColor));
        cache->Canvas()->FillRect(strip);
    }
    DrawSkinTabs();
    if (m->IsValidSkinIndex(SkinData->SectionIndex)) {
        const win::RECT page = PageRect();
        std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(page.right - page.left, page.bottom - page.top);
        TCacheInfo ci = parentCache;
        ci.X += WndOrigin.x + page.left;
        ci.Y += WndOrigin.y + page.top;
        PaintItem(SkinData->SectionIndex, section, ci, true, 0,
                  win::RECT{0, 0, page.right - page.left, page.bottom - page.top}, win::POINT{0, 0},
                  bmp.get(), m);
        win::BitBlt(cache->Canvas()->Handle(), page.left, page.top, page.right - page.left,
                    page.bottom - page.top, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    }
    SkinData->BackgroundStale = false;
    // The active tab last, over the page frame.
    const int active = ActiveTabIndex();
    if (active >= 0) DrawSkinTab(active, 2, cache);
    win::BitBlt(dc, 0, 0, WndExtent.cx, WndExtent.cy, cache->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    if (own) win::ReleaseDC(WndHandle, dc);
}

void TmvTabControlWnd::TrackMouse(win::LPARAM LParam) {
    int hot = -1;
    if (LParam != -1) {
        win::TCHITTESTINFO hit{};
        hit.pt = win::POINT{static_cast<short>(LParam & 0xFFFF), static_cast<short>((LParam >> 16) & 0xFFFF)};
        hot = static_cast<int>(
            win::SendMessage(WndHandle, win::TCM_HITTEST, 0, reinterpret_cast<win::LPARAM>(&hit)));
    }
    if (hot == HotTab) return;
    HotTab = hot;
    MV_WMPaint(nullptr);
}

bool TmvTabControlWnd::HandleCommonCommands(fw::TMessage& Message) {
    if (Message.Msg != SM_MORVANTCMD) return false;
    switch (SkinCommandOf(Message.WParam)) {
        case SKC_ISSKINNED:
            Message.Result = 1;
            return true;
        case SKC_GETCAPTIONHEIGHT:
            Message.Result = reinterpret_cast<win::LRESULT>(SkinData->GetSkinManager());
            return true;
        case SKC_PARENTUPDATED:
            SkinData->SetUpdating(false);
            win::InvalidateRect(WndHandle, nullptr, win::FALSE);
            return true;
        case SKC_GETUPDATING:
            Message.Result = SkinData->GetUpdating() ? 1 : 0;
            return true;
        case SKC_GETBGINFO:
            CommonWndProc(Message, SkinData);
            return true;
        default:
            return false;
    }
}

void TmvTabControlWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough || Detached || SkinData == nullptr || !SkinData->Skinned()) {
        TmvMainWnd::mvWndProc(Message);
        return;
    }
    if (HandleCommonCommands(Message)) return;
    switch (Message.Msg) {
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps;
            win::BeginPaint(WndHandle, &ps);
            win::EndPaint(WndHandle, &ps);
            MV_WMPaint(nullptr);
            return;
        }
        case win::WM_ERASEBKGND:
            if (win::IsWindowVisible(WndHandle) && !InAnimationProcess)
                MV_WMPaint(reinterpret_cast<win::HDC>(Message.WParam));
            Message.Result = 0;
            return;
        case win::WM_NCPAINT:
            return;
        case win::WM_PRINT:
            MV_WMPaint(reinterpret_cast<win::HDC>(Message.WParam));
            return;
        case win::WM_MOUSEMOVE:
            TrackMouse(Message.LParam);
            break;
        case win::WM_MOUSELEAVE:
            TrackMouse(-1);
            break;
        default:
            break;
    }
    TmvMainWnd::mvWndProc(Message);
}

// ---- Page control ------------------------------------------------------------------------------------

TmvPageControlWnd::TmvPageControlWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                                     const std::string& SkinSection, bool Repaint)
    : TmvTabControlWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint) {}

void TmvPageControlWnd::Attach(bool Repaint) {
    TmvTabControlWnd::Attach(Repaint);
    InitPages();
}

void TmvPageControlWnd::InitPages() {
    fw::TControl* host = SkinData->HostControl;
    if (host != nullptr && host->Is<fw::TPageControl>()) {
        auto* pc = static_cast<fw::TPageControl*>(host);
        for (int i = 0; i < pc->PageCount(); ++i) {
            fw::TTabSheet* sheet = pc->Pages(i);
            if (GetBoolMsg(sheet->Handle(), SKC_ISSKINNED)) continue;
            TmvPageWnd* h =
                TmvMainWnd::Create<TmvPageWnd>(sheet->Handle(), nullptr, Manager, "CHECKBOX", true);
            h->HostSheet = sheet;
            AddPageHandler(h);
        }
        return;
    }
    for (win::HWND child = win::GetWindow(WndHandle, win::GW_CHILD); child != nullptr;
         child = win::GetWindow(child, win::GW_HWNDNEXT)) {
        if (GetBoolMsg(child, SKC_ISSKINNED)) continue;
        AddPageHandler(TmvMainWnd::Create<TmvPageWnd>(child, nullptr, Manager, "CHECKBOX", true));
    }
}

void TmvPageControlWnd::mvWndProc(fw::TMessage& Message) {
    if (!PassThrough && !Detached && SkinData != nullptr && SkinData->Skinned()) {
        switch (Message.Msg) {
            case win::WM_ERASEBKGND:
                if (win::IsWindowVisible(WndHandle) && !InAnimationProcess)
                    MV_WMPaint(reinterpret_cast<win::HDC>(Message.WParam));
                Message.Result = 1;
                return;
            case win::WM_NCPAINT:
                InitPages();
                return;
            case win::WM_PARENTNOTIFY: {
                const int event = static_cast<int>(Message.WParam & 0xFFFF);
                if (event == win::WM_CREATE || event == win::WM_DESTROY) InitPages();
                break;
            }
            case win::WM_PRINT:
                InitPages();
                MV_WMPaint(reinterpret_cast<win::HDC>(Message.WParam));
                return;
            default:
                break;
        }
    }
    TmvTabControlWnd::mvWndProc(Message);
}

// ---- Page --------------------------------------------------------------------------------------------

TmvPageWnd::TmvPageWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                       const std::string& SkinSection, bool Repaint)
    : TmvMainWnd(Wnd, SkinData_, SkinManager, SkinSection, Repaint) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
}

void TmvPageWnd::MV_WMEraseBKGnd(win::HDC DC) {
    InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
    if (DC == nullptr) return;
    TmvBGInfo bg;
    GetBGInfo(&bg, ParentWindow, false);
    if (bg.AnswerKind == btCache && bg.Bmp != nullptr) {
        win::BitBlt(DC, 0, 0, WndExtent.cx, WndExtent.cy, bg.Bmp->Canvas()->Handle(),
                    bg.Offset.x + WndOrigin.x, bg.Offset.y + WndOrigin.y, win::SRCCOPY);
    } else {
        win::HBRUSH brush = win::CreateSolidBrush(bg.Color);
        const win::RECT r{0, 0, WndExtent.cx, WndExtent.cy};
        win::FillRect(DC, &r, brush);
        win::DeleteObject(brush);
    }
}

void TmvPageWnd::mvWndProc(fw::TMessage& Message) {
    if (PassThrough || Detached || SkinData == nullptr) {
        TmvMainWnd::mvWndProc(Message);
        return;
    }
    if (Message.Msg == SM_MORVANTCMD) {
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_ISSKINNED:
                Message.Result = 1;
                return;
            case SKC_GETBGINFO: {
                auto* info = reinterpret_cast<TmvBGInfo*>(Message.LParam);
                if (info == nullptr) return;
                InitCtrlData(WndHandle, ParentWindow, WndBounds, ParentBounds, WndExtent, WndOrigin);
                GetBGInfo(info, ParentWindow, info->DrawWanted);
                info->Offset.x += WndOrigin.x;
                info->Offset.y += WndOrigin.y;
                return;
            }
            default:
                break;
        }
    }
    const bool visible = win::IsWindowVisible(WndHandle) != 0;
    switch (Message.Msg) {
        case win::WM_PAINT:
            if (!visible) break;
            {
                win::PAINTSTRUCT ps;
                win::HDC dc = win::BeginPaint(WndHandle, &ps);
                MV_WMEraseBKGnd(dc);
                win::EndPaint(WndHandle, &ps);
            }
            return;
        case win::WM_ERASEBKGND:
            if (!visible) break;
            MV_WMEraseBKGnd(reinterpret_cast<win::HDC>(Message.WParam));
            Message.Result = 1;
            return;
        case win::WM_NCPAINT:
            return;
        case win::WM_PRINT:
            MV_WMEraseBKGnd(reinterpret_cast<win::HDC>(Message.WParam));
            return;
        default:
            break;
    }
    TmvMainWnd::mvWndProc(Message);
}

}  // namespace skin
