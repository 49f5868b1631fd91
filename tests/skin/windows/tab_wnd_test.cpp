// Page controls and tab controls skinned by handle, checked by the diagnostic skin's pixels: the page
// area's section follows the tab side, the active, hot and normal tabs show their states, the pages
// show the page control's background, and every handler lets go of its window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/bars.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/tabs.h"
#include "platform/controls/tabctrl.h"
#include "skin/core/common_data.h"
#include "skin/core/defaults.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/ctrl_adapter.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/skin_provider.h"
#include "skin/windows/bar_wnd.h"
#include "skin/windows/spin_wnd.h"
#include "skin/windows/tab_wnd.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kUpDown = 26, kPageControl = 40, kTabTop = 45, kTabLeft = 47;

class TabHandlerTest : public WindowSkinTest {
protected:
    void SetUp() override {
        WindowSkinTest::SetUp();
        form = std::make_unique<fw::TForm>(fw::Application);
        form->SetBounds(40, 40, 420, 300);
        pc = new fw::TPageControl(form.get());
        pc->SetParent(form.get());
        pc->SetBounds(10, 10, 380, 240);
        for (const char* name : {"First page", "Second page", "Third page"}) {
            auto* sheet = new fw::TTabSheet(form.get());
            sheet->SetPageControl(pc);
            sheet->SetText(name);
        }
        pc->SetActivePage(pc->Pages(0));
        form->Show();
        Pump();
        data = std::make_unique<TsCommonData>(pc, true);
    }
    void TearDown() override {
        TmvMainWnd::DestroyHandler(handler);
        FreePageWndList();
        data.reset();
        form.reset();
        WindowSkinTest::TearDown();
    }
    void Attach() {
        handler = TmvMainWnd::Create<TmvPageControlWnd>(pc->Handle(), data.get(), manager.get(), "", true);
        Redraw();
    }
    void Redraw() {
        win::RedrawWindow(pc->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
        Pump();
    }
    win::RECT Item(int i) const {
        win::RECT r{};
        win::SendMessage(pc->Handle(), win::TCM_GETITEMRECT, static_cast<win::WPARAM>(i),
                         reinterpret_cast<win::LPARAM>(&r));
        return r;
    }
    // A point inside tab i clear of its borders and, for short captions, of its text.
    DiagPixel TabPixel(int i) { return At(pc->Handle(), Item(i).left + 6, Item(i).top + 6); }
    win::RECT Display() const {
        win::RECT r{0, 0, pc->Width(), pc->Height()};
        win::SendMessage(pc->Handle(), win::TCM_ADJUSTRECT, 0, reinterpret_cast<win::LPARAM>(&r));
        return r;
    }

    std::unique_ptr<fw::TForm> form;
    fw::TPageControl* pc = nullptr;
    std::unique_ptr<TsCommonData> data;
    TmvPageControlWnd* handler = nullptr;
};

// The page area takes the page-control section of the tab side; the active tab is drawn in state 2
// from the tab section of that side; a page shows the page control's background through its own
// handler.
TEST_F(TabHandlerTest, PageAreaAndActiveTabFollowTheTabSide) {
    struct Case {
        fw::TTabPosition position;
        int pageSection;
        int tabSection;
    };
    const Case cases[] = {{fw::tpTop, kPageControl, kTabTop},
                          {fw::tpBottom, kPageControl + 3, kTabTop + 1},
                          {fw::tpLeft, kPageControl + 1, kTabTop + 2},
                          {fw::tpRight, kPageControl + 2, kTabTop + 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        for (int i = 0; i < pc->PageCount(); ++i)
            pc->Pages(i)->SetText(std::string(1, static_cast<char>('A' + i)));
        pc->SetTabPosition(c.position);
        Pump();
        // A new tab side may give the control a new window: attach afresh.
        TmvMainWnd::DestroyHandler(handler);
        FreePageWndList();
        Attach();
        EXPECT_EQ(data->SkinSection(), "PAGECONTROL");
        ASSERT_NE(PageWndList, nullptr);
        EXPECT_EQ(PageWndList->size(), 3u);
        const win::RECT d = Display();
        const DiagPixel page = At(pc->Handle(), (d.left + d.right) / 2, (d.top + d.bottom) / 2);
        EXPECT_EQ(page.section, c.pageSection);
        EXPECT_EQ(page.piece, diag::Back);
        const DiagPixel tab = TabPixel(0);
        EXPECT_EQ(tab.section, c.tabSection);
        EXPECT_EQ(tab.state, 2);
        EXPECT_EQ(TabPixel(2).section, c.tabSection);
        EXPECT_EQ(TabPixel(2).state, 0);
    }
}

// The tab under an injected mouse turns hot and cools when the mouse moves on; the active tab stays
// active throughout.
TEST_F(TabHandlerTest, HotTabFollowsTheMouse) {
    for (int i = 0; i < pc->PageCount(); ++i)
        pc->Pages(i)->SetText(std::string(1, static_cast<char>('A' + i)));
    Attach();
    auto screen = [&](int i) {
        win::POINT p{(Item(i).left + Item(i).right) / 2, (Item(i).top + Item(i).bottom) / 2};
        win::ClientToScreen(pc->Handle(), &p);
        return p;
    };
    auto states = [&] {
        std::vector<int> s;
        for (int i = 0; i < 3; ++i) s.push_back(TabPixel(i).state);
        return s;
    };
    EXPECT_EQ(states(), (std::vector<int>{2, 0, 0}));
    MoveMouse(screen(1));
    EXPECT_EQ(handler->HotTab, 1);
    EXPECT_EQ(states(), (std::vector<int>{2, 1, 0}));
    MoveMouse(screen(2));
    EXPECT_EQ(handler->HotTab, 2);
    EXPECT_EQ(states(), (std::vector<int>{2, 0, 1}));
    MoveMouse(screen(0));
    EXPECT_EQ(handler->HotTab, 0);
    EXPECT_EQ(states(), (std::vector<int>{2, 0, 0}));
}

// A tab control without tabs is painted whole with the check-box section.
TEST_F(TabHandlerTest, TabControlWithoutTabsUsesTheCheckBoxSection) {
    auto* tc = new fw::TTabControl(form.get());
    tc->SetParent(form.get());
    tc->SetBounds(10, 10, 200, 100);
    tc->BringToFront();
    Pump();
    TsCommonData own(tc, true);
    auto* h = TmvMainWnd::Create<TmvTabControlWnd>(tc->Handle(), &own, manager.get(), "", true);
    win::RedrawWindow(tc->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(At(tc->Handle(), 100, 50).section, kCheckBox);
    TmvMainWnd::DestroyHandler(h);
}

// Letting go gives the control and its pages back their procedures and properties.
TEST_F(TabHandlerTest, DetachesCleanly) {
    const win::WNDPROC proc = win::GetWindowProc(pc->Handle());
    const win::WNDPROC pageProc = win::GetWindowProc(pc->Pages(0)->Handle());
    Attach();
    EXPECT_NE(win::GetProp(pc->Pages(0)->Handle(), kHandlerProp), nullptr);
    TmvMainWnd::DestroyHandler(handler);
    handler = nullptr;
    FreePageWndList();
    EXPECT_EQ(PageWndList, nullptr);
    Redraw();
    EXPECT_EQ(win::GetWindowProc(pc->Handle()), proc);
    EXPECT_EQ(win::GetWindowProc(pc->Pages(0)->Handle()), pageProc);
    EXPECT_EQ(win::GetProp(pc->Handle(), kHandlerProp), nullptr);
    EXPECT_EQ(win::GetProp(pc->Pages(0)->Handle(), kHandlerProp), nullptr);
    EXPECT_NE(TabPixel(0).section, kTabTop);
}

// The adapter gives a form's page control, tab control and tool bar their handlers by the class lists, the
// page control's pages their page handlers, and takes all of them back when it goes.
TEST_F(TabHandlerTest, AdapterAttachesTabAndPageControlHandlers) {
    auto* tc = new fw::TTabControl(form.get());
    tc->SetParent(form.get());
    tc->SetBounds(10, 255, 200, 30);
    auto* bar = new fw::TToolBar(form.get());
    bar->SetParent(form.get());
    Pump();
    struct Row {
        fw::TWinControl* control;
        int kind;
        const char* names;
        const char* handler;
    };
    const Row rows[] = {{pc, tpPageControl, "TPageControl", "TmvPageControlWnd"},
                        {tc, tpTabControl, "TTabControl", "TmvTabControlWnd"},
                        {bar, tpToolBar, "TToolBar", "TmvToolBarVCLWnd"}};
    for (auto& l : manager->ThirdPartyLists) l->Clear();
    for (const Row& r : rows) manager->ThirdPartyLists[static_cast<std::size_t>(r.kind)]->SetText(r.names);
    std::vector<win::WNDPROC> procs;
    for (const Row& r : rows) procs.push_back(win::GetWindowProc(r.control->Handle()));
    auto* provider = new TsSkinProvider(form.get());
    provider->AdapterCreate();
    Pump();
    TmvCtrlAdapter* a = provider->CtrlAdapter.get();
    ASSERT_NE(a, nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.names);
        const int i = a->IndexOf(r.control);
        ASSERT_GE(i, 0);
        ASSERT_NE(a->GetItem(i)->WndHandler, nullptr);
        EXPECT_EQ(a->GetItem(i)->WndHandler->ClassName(), r.handler);
        EXPECT_EQ(a->GetItem(i)->WndHandler->WndHandle, r.control->Handle());
    }
    EXPECT_TRUE(GetBoolMsg(pc->Pages(1)->Handle(), SKC_ISSKINNED));
    provider->AdapterRemove();
    FreePageWndList();
    Pump();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].names);
        EXPECT_EQ(win::GetProp(rows[i].control->Handle(), kHandlerProp), nullptr);
        EXPECT_EQ(win::GetWindowProc(rows[i].control->Handle()), procs[i]);
    }
    EXPECT_EQ(win::GetProp(pc->Pages(1)->Handle(), kHandlerProp), nullptr);
    delete provider;
}

// Through the adapter, a form's page control, tab control, tool bar and status bar are painted from
// their own sections (the page area by tab side), not from the adapter item's default "EDIT".
TEST_F(TabHandlerTest, AdaptedBarsAndTabControlsPaintFromTheirOwnSections) {
    constexpr int kToolBar = 29, kStatusBar = 33;
    pc->SetBounds(10, 40, 380, 150);
    auto* tc = new fw::TTabControl(form.get());
    tc->SetParent(form.get());
    tc->SetBounds(10, 195, 200, 40);
    for (const char* t : {"A", "B"}) tc->Tabs()->Add(t);
    auto* tools = new fw::TToolBar(form.get());
    tools->SetParent(form.get());
    auto* status = new fw::TStatusBar(form.get());
    status->SetParent(form.get());
    for (int i = 0; i < pc->PageCount(); ++i)
        pc->Pages(i)->SetText(std::string(1, static_cast<char>('A' + i)));
    Pump();
    for (auto& l : manager->ThirdPartyLists) l->Clear();
    manager->ThirdPartyLists[tpPageControl]->SetText("TPageControl");
    manager->ThirdPartyLists[tpTabControl]->SetText("TTabControl");
    manager->ThirdPartyLists[tpToolBar]->SetText("TToolBar");
    manager->ThirdPartyLists[tpStatusBar]->SetText("TStatusBar");
    auto middle = [&](fw::TWinControl* c) {
        win::RECT r{};
        win::GetWindowRect(c->Handle(), &r);
        return At(c->Handle(), (r.right - r.left) / 2, (r.bottom - r.top) / 2);
    };
    auto pageMiddle = [&] {
        const win::RECT d = Display();
        return At(pc->Handle(), (d.left + d.right) / 2, (d.top + d.bottom) / 2);
    };
    auto display = [](fw::TWinControl* c) {
        win::RECT r{0, 0, c->Width(), c->Height()};
        win::SendMessage(c->Handle(), win::TCM_ADJUSTRECT, 0, reinterpret_cast<win::LPARAM>(&r));
        return r;
    };
    struct Case {
        fw::TTabPosition position;
        int pageSection;
    };
    auto provider = std::make_unique<TsSkinProvider>(form.get());
    provider->AdapterCreate();
    ASSERT_NE(provider->CtrlAdapter, nullptr);
    EXPECT_EQ(provider->CtrlAdapter->Count(), 4);
    for (const Case& c : {Case{fw::tpTop, kPageControl}, Case{fw::tpBottom, kPageControl + 3}}) {
        SCOPED_TRACE(static_cast<int>(c.position));
        // A new tab side may give the page control a new window: the form adapts it again.
        pc->SetTabPosition(c.position);
        Pump();
        for (fw::TWinControl* w : std::vector<fw::TWinControl*>{pc, tc, tools, status})
            ASSERT_TRUE(GetBoolMsg(w->Handle(), SKC_ISSKINNED)) << w->ClassName();
        win::RedrawWindow(form->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
        Pump();
        EXPECT_EQ(pageMiddle().section, c.pageSection);
        EXPECT_EQ(pageMiddle().piece, diag::Back);
        const win::RECT td = display(tc);
        EXPECT_EQ(At(tc->Handle(), (td.left + td.right) / 2, (td.top + td.bottom) / 2).section, kPageControl);
        EXPECT_EQ(middle(tools).section, kToolBar);
        EXPECT_EQ(middle(status).section, kStatusBar);
    }
    provider.reset();
    FreePageWndList();
}

// The reduced tab handler keeps the control's own painting out (a paint only validates the window
// and sizes the cache); in a dialog its non-client paint copies the cache's bands above and left of
// the display rectangle, leaving the display rectangle alone.
TEST_F(TabHandlerTest, ReducedTabHandlerCopiesTheBandsOutsideTheDisplayInADialog) {
    constexpr win::COLORREF kCacheColour = 0x00345678;
    auto* tc = new fw::TTabControl(form.get());
    tc->SetParent(form.get());
    tc->SetBounds(10, 10, 200, 100);
    for (const char* t : {"A", "B"}) tc->Tabs()->Add(t);
    tc->BringToFront();
    Pump();
    const win::WNDPROC proc = win::GetWindowProc(tc->Handle());
    FormsState().mvDlgMode = true;
    auto* h = TmvMainWnd::Create<TmvTabWnd>(tc->Handle(), nullptr, manager.get(), "PAGECONTROL", true);
    FormsState().mvDlgMode = false;
    EXPECT_TRUE(h->InDialog);
    win::RedrawWindow(tc->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
    Pump();
    EXPECT_FALSE(win::GetUpdateRect(tc->Handle(), nullptr, win::FALSE)) << "the paint validates the window";
    fw::TBitmap* cache = h->SkinData->CacheBitmap.get();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->Width(), tc->Width());
    EXPECT_EQ(cache->Height(), tc->Height());
    cache->Canvas()->Brush()->SetColor(static_cast<fw::TColor>(kCacheColour));
    cache->Canvas()->FillRect(win::RECT{0, 0, cache->Width(), cache->Height()});
    const win::RECT d = h->DisplayRect();
    ASSERT_GT(d.top, 4);
    const win::COLORREF inside = WindowPixel(tc->Handle(), (d.left + d.right) / 2, (d.top + d.bottom) / 2);
    win::SendMessage(tc->Handle(), win::WM_NCPAINT, 1, 0);
    Pump();
    EXPECT_EQ(WindowPixel(tc->Handle(), tc->Width() - 3, d.top / 2), kCacheColour) << "the band above";
    if (d.left > 0) {
        EXPECT_EQ(WindowPixel(tc->Handle(), d.left - 1, (d.top + d.bottom) / 2), kCacheColour)
            << "the band left";
    }
    EXPECT_EQ(WindowPixel(tc->Handle(), (d.left + d.right) / 2, (d.top + d.bottom) / 2), inside);
    TmvMainWnd::DestroyHandler(h);
    EXPECT_EQ(win::GetProp(tc->Handle(), kHandlerProp), nullptr);
    EXPECT_EQ(win::GetWindowProc(tc->Handle()), proc);
}

// Tabs that overflow their row get scroll arrows: the handler skins them through a spin handler, the
// arrows scroll the tabs, and when the tabs fit again the arrows' handler is freed. Removing the skin
// lets the arrows go as well.
TEST_F(TabHandlerTest, ScrollArrowsAreSkinnedWhileThereAreAny) {
    for (const char* name : {"Fourth page", "Fifth page", "Sixth page", "Seventh page", "Eighth page"}) {
        auto* sheet = new fw::TTabSheet(form.get());
        sheet->SetPageControl(pc);
        sheet->SetText(name);
    }
    Pump();
    Attach();
    const win::HWND arrows = win::FindWindowEx(pc->Handle(), nullptr, win::UPDOWN_CLASS, nullptr);
    ASSERT_NE(arrows, nullptr);
    ASSERT_NE(handler->ArrowsHandler, nullptr);
    EXPECT_EQ(handler->ArrowsHandler->WndHandle, arrows);
    win::RedrawWindow(arrows, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(At(arrows, 2, 0).section, kUpDown);
    const int firstLeft = Item(0).left;
    win::RECT ar{};
    win::GetClientRect(arrows, &ar);
    const win::POINT next = ClientPoint(arrows, ar.right - 4, ar.bottom / 2);
    MoveMouse(next);
    Click(next);
    Redraw();
    EXPECT_EQ(Item(1).left, firstLeft);
    EXPECT_EQ(TabPixel(1).section, kTabTop);
    // Fewer pages: everything fits.
    while (pc->PageCount() > 3) delete pc->Pages(pc->PageCount() - 1);
    Redraw();
    EXPECT_EQ(win::FindWindowEx(pc->Handle(), nullptr, win::UPDOWN_CLASS, nullptr), nullptr);
    EXPECT_EQ(handler->ArrowsHandler, nullptr);
    // Back to many pages, then the skin goes.
    for (const char* name : {"Fourth page", "Fifth page", "Sixth page", "Seventh page", "Eighth page"}) {
        auto* sheet = new fw::TTabSheet(form.get());
        sheet->SetPageControl(pc);
        sheet->SetText(name);
    }
    Redraw();
    ASSERT_NE(handler->ArrowsHandler, nullptr);
    fw::TMessage remove{SM_MORVANTCMD, static_cast<win::WPARAM>(SKC_REMOVESKIN) << 16,
                        reinterpret_cast<win::LPARAM>(manager.get()), 0};
    win::SendMessage(pc->Handle(), remove.Msg, remove.WParam, remove.LParam);
    EXPECT_EQ(handler->ArrowsHandler, nullptr);
}

// Tabs at the left show their text upright in the tab section's font colours (the selected one in
// the hot colour); the tab control answers the page enumeration's question for its manager.
TEST_F(TabHandlerTest, SideTabsAndSkinCommands) {
    pc->Font()->SetSize(24);
    for (int i = 0; i < pc->PageCount(); ++i) pc->Pages(i)->SetText("H");
    pc->SetTabPosition(fw::tpLeft);
    Pump();
    Attach();
    auto count = [&](int tab, const DiagPixel& want) {
        win::RECT r = Item(tab);
        win::InflateRect(&r, 0, -3);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (At(pc->Handle(), x, y) == want) ++n;
        return n;
    };
    EXPECT_EQ(TabPixel(1).section, kTabLeft);
    EXPECT_GT(count(1, Diag(kTabLeft, 0, diag::Font, 0)), 10);
    EXPECT_EQ(count(1, Diag(kTabLeft, 1, diag::Font, 0)), 0);
    EXPECT_GT(count(0, Diag(kTabLeft, 1, diag::Font, 0)), 10);
    EXPECT_EQ(win::SendMessage(pc->Handle(), SM_MORVANTCMD,
                               static_cast<win::WPARAM>(SKC_GETCAPTIONHEIGHT) << 16, 0),
              reinterpret_cast<win::LRESULT>(manager.get()));
    EXPECT_EQ(handler->TabRow(2), 1);
}

// A page answers the skin commands for itself: skinned, not updating, and its children's background
// is the page control's.
TEST_F(TabHandlerTest, PagesAnswerSkinCommands) {
    Attach();
    const win::HWND page = pc->Pages(0)->Handle();
    auto command = [&](int cmd, win::LPARAM lp) {
        return win::SendMessage(page, SM_MORVANTCMD, static_cast<win::WPARAM>(cmd) << 16, lp);
    };
    EXPECT_EQ(command(SKC_ISSKINNED, 0), 1);
    EXPECT_EQ(command(SKC_GETUPDATING, 0), 0);
    // The diagnostic page section is a plain colour: the page hands it on.
    TmvBGInfo info;
    command(SKC_GETBGINFO, reinterpret_cast<win::LPARAM>(&info));
    ASSERT_EQ(info.AnswerKind, btFill);
    EXPECT_EQ(Decode(static_cast<win::COLORREF>(info.Color)),
              Diag(kPageControl, 0, diag::Back, diag::Colours));
}

}  // namespace
}  // namespace qorvel::test
