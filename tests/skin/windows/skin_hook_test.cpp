// The window-creation hook: forms without a skin provider, popup menus, and what is left when the
// manager goes.
#include <gtest/gtest.h>

#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/menus.h"
#include "skin/forms/skin_provider.h"
#include "skin/windows/dials.h"
#include "skin/windows/mnu_wnd.h"
#include "skin/windows/skin_hook.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Skin commands that reached the menu window's own procedure.
int menuCommands = 0;
// A plain function and not a lambda with captures, so that the last test can compare its address
// with the window's procedure. That is also why the counter is a global; tests reset it before
// they use it.
win::LRESULT MenuProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    if (m == SM_MORVANTCMD) ++menuCommands;
    return win::DefWindowProc(h, m, w, l);
}

// A form class that the hook's skip list names.
class TfcPopup : public fw::TForm {
    // Apart from its name the class is a plain TForm, so a different result in the tests comes
    // from the name.
    FW_CLASS(TfcPopup, fw::TForm)
public:
    using fw::TForm::TForm;
};

// Base of the hook tests. It makes sure the hook is installed, then supplies a menu window class
// and a count of the providers that the hook has made.
class SkinHookTest : public WindowSkinTest {
protected:
    void SetUp() override {
        WindowSkinTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on the
        // hook and on the list being there.
        ASSERT_NE(HookCallback, nullptr);
        ASSERT_NE(mvSupportedList, nullptr);
        // This is the platform's class name for popup menu windows. Having it registered lets the
        // tests create such a window directly, without running a modal menu loop.
        RegisterTestClass("#32768", win::WNDPROC(&MenuProc));
    }
    static int Providers() {
        int n = 0;
        // The list may hold empty slots, so Count() by itself is not the number of providers: two
        // entries with a null between them count as 2.
        for (int i = 0; i < mvSupportedList->Count(); ++i) n += mvSupportedList->Items(i) != nullptr;
        return n;
    }
    // Creating the window is what brings the hook into play; the tests make no call of their own
    // to attach a handler.
    win::HWND PopupMenuWindow() {
        win::HWND h = win::CreateWindowEx(win::WS_EX_TOPMOST | win::WS_EX_TOOLWINDOW, "#32768", "",
                                          win::WS_POPUP | win::WS_BORDER | win::WS_VISIBLE, 300, 300, 120, 90,
                                          nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        windows.push_back(h);
        return h;
    }
};

TEST_F(SkinHookTest, FormWithoutProviderIsSkinnedWhenShown) {
    struct Case {
        const char* name;
        std::intptr_t tag;
        bool skinnedFromTag;
    };
    // Tags 0 and -99 let the hook skin the form; -98, -1 and -33 keep it out. So a negative tag is
    // not enough to exclude a form, and the neighbours -99 and -98 behave differently.
    for (const Case& c : {Case{"tag 0", 0, true}, Case{"tag -99", -99, true}, Case{"tag -98", -98, false},
                          Case{"tag -1", -1, false}, Case{"tag -33", -33, false}}) {
        SCOPED_TRACE(c.name);
        auto* form = new fw::TForm(fw::Application);
        form->SetTag(c.tag);
        form->SetBounds(20, 20, 300, 200);
        form->Show();
        Pump();
        EXPECT_EQ(GetBoolMsg(form->Handle(), SKC_ISSKINNED), c.skinnedFromTag);
        // The form counts as taken in if either lookup knows it; for an excluded form both must
        // come back empty.
        EXPECT_EQ(FindFormInList(form->Handle()) != nullptr || Providers() > 0, c.skinnedFromTag);
        delete form;
        EXPECT_EQ(Providers(), 0);  // the form's provider went with the form
    }
}

TEST_F(SkinHookTest, SkipListAndRulesAreObeyed) {
    {
        // With the rules still as the fixture left them, the class name alone must keep this form
        // native.
        auto* form = new TfcPopup(fw::Application);
        form->SetBounds(20, 20, 300, 200);
        form->Show();
        Pump();
        EXPECT_FALSE(GetBoolMsg(form->Handle(), SKC_ISSKINNED));
        delete form;
    }
    // The rules are a set of bits. This leaves just the one for standard dialogs, so an ordinary
    // form is no longer covered even though its class and tag would allow it.
    manager->SetSkinningRules(1u << srStdDialogs);
    auto* form = new fw::TForm(fw::Application);
    form->SetBounds(20, 20, 300, 200);
    form->Show();
    Pump();
    EXPECT_FALSE(GetBoolMsg(form->Handle(), SKC_ISSKINNED));
    delete form;
}

class HookedMdiChild : public fw::TForm {
    FW_CLASS(HookedMdiChild, fw::TForm)
public:
    // The style is set in the constructor, before the window exists, so the form's window is
    // created as an MDI child from the start.
    explicit HookedMdiChild(fw::TComponent* owner) : fw::TForm(owner) { SetFormStyle(fw::fsMDIChild); }
};

// An MDI form taken in by handle brings its children along; a child with a provider of its own
// keeps it, and a child offered again gets no second handler.
TEST_F(SkinHookTest, MdiFormTakesInItsChildren) {
    struct Case {
        const char* name;
        int children;
        bool firstHasProvider;
    };
    for (const Case& c : {Case{"no children", 0, false}, Case{"two children", 2, false},
                          Case{"one child already skinned", 2, true}}) {
        SCOPED_TRACE(c.name);
        auto* parent = new fw::TForm(fw::Application);
        parent->SetTag(-98);  // kept from the hook while its children are made
        parent->SetFormStyle(fw::fsMDIForm);
        parent->SetBounds(20, 20, 500, 400);
        // The framework looks for the MDI parent in the application's main form, so this has to be
        // set before the children are created.
        fw::Application->SetMainForm(parent);
        parent->Show();
        std::vector<fw::TForm*> kids;
        for (int i = 0; i < c.children; ++i) {
            auto* kid = new HookedMdiChild(parent);
            kid->SetBounds(10 + 30 * i, 10 + 30 * i, 150, 100);
            // This child gets its provider before it is shown, so it is already skinned when the
            // parent is taken in below.
            if (i == 0 && c.firstHasProvider) {
                kid->HandleNeeded();
                new TsSkinProvider(kid);
            }
            kid->Show();
            kids.push_back(kid);
        }
        Pump();
        ASSERT_EQ(parent->MDIChildCount(), c.children);
        // The child's own provider is not in this list, which is why the count is 0 even in the
        // last row.
        ASSERT_EQ(Providers(), 0);
        for (int i = 0; i < c.children; ++i)
            ASSERT_EQ(GetBoolMsg(kids[i]->Handle(), SKC_ISSKINNED), i == 0 && c.firstHasProvider);

        // Lifts the exclusion now that the children exist; from here on the form may be skinned by
        // handle.
        parent->SetTag(0);
        EXPECT_TRUE(AddSupportedForm(parent->Handle(), nullptr));
        // The parent plus the children without a provider of their own: 1 with no children, 1 + 2
        // = 3 with two, and 1 + 2 - 1 = 2 when one of the two is already skinned.
        const int byHandle = 1 + c.children - (c.firstHasProvider ? 1 : 0);
        EXPECT_EQ(Providers(), byHandle);
        win::RedrawWindow(parent->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        Pump();
        EXPECT_TRUE(GetBoolMsg(parent->Handle(), SKC_ISSKINNED));
        for (fw::TForm* kid : kids) {
            EXPECT_TRUE(GetBoolMsg(kid->Handle(), SKC_ISSKINNED));
            // False means nothing was added. That holds for the child with its own provider as
            // well as for those just taken in, and the unchanged count below confirms it.
            EXPECT_FALSE(AddSupportedForm(kid->Handle(), nullptr));
        }
        EXPECT_FALSE(AddSupportedForm(parent->Handle(), nullptr));
        EXPECT_EQ(Providers(), byHandle);
        // The children are owned by the parent and go with it. The main form is then reset, so
        // that the application keeps no pointer to the deleted form.
        delete parent;
        fw::Application->SetMainForm(nullptr);
        EXPECT_EQ(Providers(), 0);
    }
}

TEST_F(SkinHookTest, PopupMenusGetOneHandlerEach) {
    const std::size_t before = MnuArray.size();
    win::HWND menu = PopupMenuWindow();
    ASSERT_EQ(MnuArray.size(), before + 1);
    EXPECT_EQ(MnuArray.back()->WndHandle, menu);
    EXPECT_TRUE(GetBoolMsg(menu, SKC_ISSKINNED));
    // Skin commands other than the menu's own are not answered by the menu window.
    menuCommands = 0;
    // The command travels in the high word of wParam. The handler's procedure sees the message
    // first and must not pass it on, so the counter in MenuProc stays at 0.
    win::SendMessage(menu, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_GETCOLOR), 0);
    EXPECT_EQ(menuCommands, 0);
    // A second menu while the first is open, then both close: the handlers are freed at the next
    // safe point, so the array does not grow with every menu ever shown.
    win::HWND sub = PopupMenuWindow();
    EXPECT_EQ(MnuArray.size(), before + 2);
    win::DestroyWindow(sub);
    win::DestroyWindow(menu);
    // Five more menus open and close here, and an eighth stays open. At most two entries may
    // remain: the open menu's and one handler still waiting to be freed.
    for (int i = 0; i < 5; ++i) win::DestroyWindow(PopupMenuWindow());
    PopupMenuWindow();
    EXPECT_LE(MnuArray.size(), 2u);
    manager->SetSkinnedPopups(false);
    // Counted after the switch, so the comparison covers just the window created next.
    const std::size_t now = MnuArray.size();
    PopupMenuWindow();
    EXPECT_EQ(MnuArray.size(), now);
}

TEST_F(SkinHookTest, MenuFramePaintedOnlyWhileTheLibraryDrawsItems) {
    win::HWND menu = PopupMenuWindow();
    FormsState().mvCanHookMenu = true;
    // The menu's border belongs to the frame and not to the client area, so RDW_FRAME is needed to
    // have it painted.
    win::RedrawWindow(menu, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
    Pump();
    // MAINMENU is section 8 of the diagnostic skin: its border mask frames the menu.
    EXPECT_EQ(At(menu, 1, 1).section, 8);
    FormsState().mvCanHookMenu = false;
    win::DestroyWindow(menu);
    // Closing the menu with the flag off must not turn it on again.
    EXPECT_FALSE(FormsState().mvCanHookMenu);
}

TEST_F(SkinHookTest, ClosingAPopupMenuDropsItsPreparedBackground) {
    fw::TPopupMenu popupMenu(nullptr);
    auto* item = new fw::TMenuItem(&popupMenu);
    item->SetCaption("Open");
    popupMenu.Items()->Add(item);
    TsSkinableMenus* menus = manager->SkinableMenus();
    // Starts from an empty store, so the exact counts below come from this test's menus.
    ClearCache();

    win::HWND first = PopupMenuWindow();
    // Asking for the item's information prepares a background of 80 by 60 for this menu window and
    // stores one entry, which must vanish when the window is destroyed.
    const TmvMenuInfo shown = menus->GetMenuInfo(item, 80, 60, first);
    ASSERT_NE(shown.BgBitmap, nullptr);
    EXPECT_EQ(FormsState().MenuInfoArray.size(), 1u);
    win::DestroyWindow(first);
    EXPECT_TRUE(FormsState().MenuInfoArray.empty());

    // Opened again with another item, the menu is taller: its background is made for that size.
    auto* added = new fw::TMenuItem(&popupMenu);
    added->SetCaption("Save");
    popupMenu.Items()->Add(added);
    win::HWND again = PopupMenuWindow();
    // The same item is asked for again, now with a height of 90. A height of 60 here would mean
    // that the bitmap of the first opening had survived.
    const TmvMenuInfo reopened = menus->GetMenuInfo(item, 80, 90, again);
    ASSERT_NE(reopened.BgBitmap, nullptr);
    EXPECT_EQ(reopened.BgBitmap->Height(), 90);
    EXPECT_EQ(FormsState().MenuInfoArray.size(), 1u);
    win::DestroyWindow(again);
    EXPECT_TRUE(FormsState().MenuInfoArray.empty());
}

TEST_F(SkinHookTest, NothingStaysAttachedWhenTheManagerGoes) {
    win::HWND menu = PopupMenuWindow();
    // Checked beforehand, so that the missing property at the end proves a removal.
    ASSERT_NE(win::GetProp(menu, "MVSBSC"), nullptr);
    auto* form = new fw::TForm(fw::Application);
    form->SetBounds(20, 20, 300, 200);
    form->Show();
    Pump();
    ASSERT_TRUE(GetBoolMsg(form->Handle(), SKC_ISSKINNED));
    // The manager goes while a menu and a form are still open, so it has to detach from live
    // windows.
    manager.reset();
    EXPECT_EQ(HookCallback, nullptr);
    EXPECT_TRUE(MnuArray.empty());
    EXPECT_EQ(win::GetProp(menu, "MVSBSC"), nullptr);
    EXPECT_FALSE(GetBoolMsg(menu, SKC_ISSKINNED));
    // The window has its own procedure back, not just one that forwards to it.
    EXPECT_EQ(win::GetWindowProc(menu), win::WNDPROC(&MenuProc));
    // The form outlives the manager, so its destruction also has to work with no skin manager
    // left.
    delete form;
}

}  // namespace
}  // namespace qorvel::test
