// MDI forms of the framework: the MDI form's client, its children in order, the active child,
// the Window menu's list and the child's menu merged into the bar while it is active.
#include <memory>

#include "tests/framework/vcl/vcl_test_support.h"

namespace qorvel::test {
namespace {

using namespace fw;

TMenuItem* AddTop(TMainMenu* menu, const char* caption, int group) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    item->SetGroupIndex(group);
    auto* sub = new TMenuItem(menu);
    sub->SetCaption(std::string(caption) + "…");
    item->Add(sub);
    menu->Items()->Add(item);
    return item;
}

std::vector<std::string> Texts(win::HMENU m) {
    std::vector<std::string> r;
    for (int i = 0; i < win::GetMenuItemCount(m); ++i) {
        const win::UINT st = win::GetMenuState(m, static_cast<win::UINT>(i), win::MF_BYPOSITION);
        r.push_back((st & win::MF_SEPARATOR) ? "-"
                                             : win::GetMenuText(m, i) + ((st & win::MF_CHECKED) ? "*" : ""));
    }
    return r;
}

class MdiForms : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        main = new TForm(Application);
        main->SetFormStyle(fsMDIForm);
        main->SetBounds(40, 40, 640, 480);
        main->SetCaption("Frame");
        auto* menu = new TMainMenu(main);
        AddTop(menu, "&File", 0);
        windowItem = AddTop(menu, "&Window", 9);
        main->SetMenu(menu);
        main->SetWindowMenu(windowItem);
        Application->SetMainForm(main);
        main->Show();
        Process();
    }
    void TearDown() override {
        for (TForm* c : children) delete c;
        delete main;
        VclTest::TearDown();
    }
    TForm* Child(const char* caption) {
        auto* f = new TForm(Application);
        f->SetFormStyle(fsMDIChild);
        f->SetCaption(caption);
        f->SetBounds(0, 0, 300, 200);
        f->Show();
        Process();
        children.push_back(f);
        return f;
    }
    TForm* main = nullptr;
    TMenuItem* windowItem = nullptr;
    std::vector<TForm*> children;
};

TEST_F(MdiForms, ChildrenLiveInTheClientAndAreListed) {
    ASSERT_TRUE(main->ClientHandle());
    EXPECT_EQ(win::GetClassNameString(main->ClientHandle()), "MDICLIENT");
    EXPECT_EQ(win::GetParent(main->ClientHandle()), main->Handle());
    EXPECT_EQ(main->MDIChildCount(), 0);
    EXPECT_EQ(main->ActiveMDIChild(), nullptr);
    TForm* a = Child("Канал 1");
    TForm* b = Child("Канал 2");
    TForm* c = Child("Канал 3");
    EXPECT_EQ(win::GetParent(a->Handle()), main->ClientHandle());
    ASSERT_EQ(main->MDIChildCount(), 3);
    EXPECT_EQ(main->MDIChildren(0), a);
    EXPECT_EQ(main->MDIChildren(2), c);
    EXPECT_EQ(main->MDIChildren(3), nullptr);
    EXPECT_EQ(main->ActiveMDIChild(), c);
    using V = std::vector<std::string>;
    EXPECT_EQ(Texts(windowItem->Handle()), (V{"&Window…", "-", "&1 Канал 1", "&2 Канал 2", "&3 Канал 3*"}));
    b->BringToFrontForm();
    win::SendMessage(main->ClientHandle(), win::WM_MDIACTIVATE, reinterpret_cast<win::WPARAM>(b->Handle()),
                     0);
    EXPECT_EQ(main->ActiveMDIChild(), b);

    // Maximized, the child's buttons join the MDI form's bar; its state reads maximized.
    b->SetWindowState(wsMaximized);
    EXPECT_EQ(b->WindowState(), wsMaximized);
    win::HMENU bar = win::GetMenu(main->Handle());
    EXPECT_EQ(win::GetMenuItemID(bar, win::GetMenuItemCount(bar) - 1), win::SC_CLOSE);
    b->SetWindowState(wsNormal);
    EXPECT_EQ(win::GetMenuItemCount(bar), 2);
}

TEST_F(MdiForms, ActiveChildMenuIsMergedIntoTheBar) {
    TForm* a = Child("A");
    auto* menu = new TMainMenu(a);
    AddTop(menu, "&Edit", 1);
    a->SetMenu(menu);
    TForm* b = Child("B");
    using V = std::vector<std::string>;
    EXPECT_EQ(Texts(win::GetMenu(main->Handle())), (V{"&File", "&Window"})) << "B has no menu";
    win::SendMessage(main->ClientHandle(), win::WM_MDIACTIVATE, reinterpret_cast<win::WPARAM>(a->Handle()),
                     0);
    EXPECT_EQ(Texts(win::GetMenu(main->Handle())), (V{"&File", "&Edit", "&Window"}));
    EXPECT_EQ(Texts(windowItem->Handle()).size(), 4u) << "the list follows the rebuilt Window menu";
    win::SendMessage(main->ClientHandle(), win::WM_MDIACTIVATE, reinterpret_cast<win::WPARAM>(b->Handle()),
                     0);
    EXPECT_EQ(Texts(win::GetMenu(main->Handle())), (V{"&File", "&Window"}));
}

// The form state tells a child whose MDI window the framework made, while that window lives: the
// MDI form and a form that stops being a child are none.
TEST_F(MdiForms, ChildMadeByTheFrameworkSaysSoInItsState) {
    const auto made = [](const TForm* f) { return (f->FormState() & FormStateBit(fsCreatedMDIChild)) != 0; };
    EXPECT_FALSE(made(main));
    TForm* a = Child("Канал 1");
    EXPECT_TRUE(made(a));
    a->SetFormStyle(fsNormal);  // made again as a window of its own
    ASSERT_TRUE(a->HandleAllocated());
    EXPECT_EQ(win::GetParent(a->Handle()), nullptr);
    EXPECT_FALSE(made(a));
    a->SetFormStyle(fsMDIChild);
    EXPECT_TRUE(made(a));
}

TEST_F(MdiForms, ChildWithoutAnMdiFormIsAnError) {
    Application->SetMainForm(nullptr);
    TForm f(nullptr);
    f.SetFormStyle(fsMDIChild);
    EXPECT_THROW(f.Handle(), EInvalidOperation);
}

}  // namespace
}  // namespace qorvel::test
