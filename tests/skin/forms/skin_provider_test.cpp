// The skin provider of a form: its refusals, its life cycle (the form's procedure is given back
// whichever goes first, deferred and inert providers), its answers to skin commands while skinned
// and not, the frame metrics and the non-client hit test.
#include "skin/forms/skin_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/sysutils.h"
#include "framework/vcl/menus.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/skinned_forms.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/system_menu.h"
#include "tests/skin/core/skin_state_fixture.h"
#include "tests/skin/forms/forms_test_support.h"

namespace qorvel::test {
namespace {

using namespace skin;

// A form that notes every skin command that reaches its own procedure.
class LoggingForm : public fw::TForm {
    // The form must be hooked by its provider through WindowProc, in front of this class's
    // WndProc. A command the provider answers itself therefore never gets here, and an empty list
    // means it was swallowed.
    FW_CLASS(LoggingForm, fw::TForm)
public:
    explicit LoggingForm(fw::TComponent* owner) : fw::TForm(owner) {}
    void WndProc(fw::TMessage& m) override {
        // The command is noted before the inherited procedure runs, so the entry stands whatever
        // that procedure does with the message. SkinCommandOf takes the bare command number out of
        // WParam, which can carry an argument as well.
        if (m.Msg == SM_MORVANTCMD) reached.push_back(SkinCommandOf(m.WParam));
        fw::TForm::WndProc(m);
    }
    std::vector<int> reached;
};

// A system menu whose answers the test sets.
class TestSysMenu : public TsSystemMenu {
public:
    using TsSystemMenu::TsSystemMenu;
    // Close rules the other two: with close false, max and min report hidden whatever their own
    // flags say, so one switch removes the whole group. The enabled answers are independent of it.
    bool VisibleClose() const override { return close; }
    bool VisibleMax() const override { return close && max; }
    bool VisibleMin() const override { return close && min; }
    bool EnabledMax() const override { return enabledMax; }
    bool EnabledMin() const override { return enabledMin; }
    bool EnabledRestore() const override { return enabledRestore; }
    bool close = true, max = true, min = true, enabledMax = true, enabledMin = true, enabledRestore = true;
};

// Each test works on the form kept in lform, with the manager and the second form, called form,
// coming from the base fixture. lform is the one this fixture frees, so a test that deletes it
// must set it to null.
class ProviderTest : public SkinStateTest {
protected:
    // The tests write through SkinGlobals() without checking it. A fatal failure here keeps the
    // test body from running, so a missing object shows as a failed assertion and not as a crash.
    void SetUp() override {
        SkinStateTest::SetUp();
        ASSERT_NE(manager->SkinGlobals(), nullptr);
    }
    // The form goes before the base fixture is taken down, so its provider is destroyed while the
    // manager is still there. A test that has already deleted the form leaves null here, which
    // delete accepts.
    void TearDown() override {
        delete lform;
        lform = nullptr;
        SkinStateTest::TearDown();
    }
    // Makes the manager's skin one the form's skin state finds.
    void LoadSkin() {
        // The order counts: FORM gets index 0, FORMTITLE 1 and CAPTION 2, and UpdatingAndRefresh
        // expects exactly 1 and 2 for the title and caption. The FORM colour 0x00C0C0C0 is what
        // SKC_GETCOLOR must answer later.
        SetSections({Section("FORM", 0x00C0C0C0, 0, 10, 0, 2), Section("FORMTITLE", 0x00FF0000),
                     Section("CAPTION", 0x0000FF00)});
        manager->SkinGlobals()->SkinActive = true;
    }
    // The handle is created here so that window styles, rectangles and messages work before the
    // form is shown. The 400 x 300 size enters the expected numbers of the metric and hit tests. A
    // second call overwrites lform without deleting the earlier form, so loops delete it first.
    LoggingForm* MakeForm(fw::TFormBorderStyle style = fw::bsSizeable) {
        lform = new LoggingForm(fw::Application);
        lform->SetBorderStyle(style);
        lform->SetBounds(10, 20, 400, 300);
        lform->HandleNeeded();
        return lform;
    }
    // The command goes through the real window, so it meets whatever procedure is hooked at that
    // moment, and the answer is back when the call returns. MakeSkinCommand gets no argument here;
    // a command that needs one has to be sent by hand.
    win::LRESULT Send(fw::TCustomForm* f, int command, win::LPARAM lParam = 0) {
        return win::SendMessage(f->Handle(), SM_MORVANTCMD, MakeSkinCommand(command), lParam);
    }
    LoggingForm* lform = nullptr;
};

// ---- Refusals ------------------------------------------------------------------------------------

TEST_F(ProviderTest, RefusesOwnersThatAreNoForms) {
    fw::TComponent plain(nullptr);
    auto* frame = new fw::TFrame(form);
    struct Row {
        const char* what;
        fw::TComponent* owner;
    };
    for (const Row& r : {Row{"no owner", nullptr}, Row{"a plain component", &plain}, Row{"a frame", frame}}) {
        SCOPED_TRACE(r.what);
        // A component enters its owner's list while it is being constructed. Comparing the count
        // before and after shows that the refused constructor has taken itself out again and left
        // no dangling entry.
        const int before = r.owner != nullptr ? r.owner->ComponentCount() : 0;
        try {
            new TsSkinProvider(r.owner);
            ADD_FAILURE() << "no exception";
        } catch (const fw::EAbort& e) {
            // The type matters as much as the text: another exception class would escape this
            // handler and fail the test.
            EXPECT_EQ(e.Message(), "TsSkinProvider component may be used with forms only!");
        }
        if (r.owner != nullptr) {
            EXPECT_EQ(r.owner->ComponentCount(), before);
        }
    }
}

TEST_F(ProviderTest, SecondDesignedProviderIsRefusedAndLeavesTheFormAsItWas) {
    // The design state has to be set before the first provider is made, since the constructor
    // decides by it whether to hook the form.
    form->SetDesigning(true);
    const fw::TWndMethod proc = form->WindowProc;
    auto* first = new TsSkinProvider(form);
    EXPECT_EQ(first->HostForm, form);
    EXPECT_TRUE(form->WindowProc == proc);  // nothing is hooked in the designer
    // This is a copy, not a reference, so the later comparison finds an entry added, removed or
    // moved by the refused second provider.
    const auto listed = HookedComponents;
    const int count = form->ComponentCount();
    try {
        new TsSkinProvider(form);
        ADD_FAILURE() << "no exception";
    } catch (const fw::EAbort& e) {
        EXPECT_EQ(e.Message(), "Only one instance of the TsSkinProvider component is allowed!");
    }
    EXPECT_TRUE(form->WindowProc == proc);
    EXPECT_EQ(HookedComponents, listed);
    EXPECT_EQ(form->ComponentCount(), count);
    form->SetDesigning(false);
}

// ---- Life cycle -----------------------------------------------------------------------------------

TEST_F(ProviderTest, FreeingTheProviderGivesTheFormItsProcedureBack) {
    LoggingForm* f = MakeForm();
    // The method is kept before the provider hooks it; comparing with it later tells whether the
    // very same object and function are back, not merely one that behaves alike.
    const fw::TWndMethod original = f->WindowProc;
    auto* p = new TsSkinProvider(f);
    EXPECT_FALSE(f->WindowProc == original);
    EXPECT_EQ(Send(f, SKC_GETPROVIDER), reinterpret_cast<win::LRESULT>(p));
    EXPECT_EQ(Send(f, SKC_ISSKINNED), 1);
    // Both shared pointers are aimed at this provider by hand, though it is no MDI provider, so
    // that its destructor has something to clear. Left alone, they would outlive the object they
    // point to.
    FormsState().MaximizedChildProvider = p;
    FormsState().MDISkinProvider = p;
    delete p;
    EXPECT_TRUE(f->WindowProc == original);
    EXPECT_EQ(FormsState().MaximizedChildProvider, nullptr);
    EXPECT_EQ(FormsState().MDISkinProvider, nullptr);
    EXPECT_EQ(std::count(HookedComponents.begin(), HookedComponents.end(), f), 0);
    // The window still works after the provider is gone. With nobody to answer, the command falls
    // through to the form's own procedure and yields 0.
    EXPECT_EQ(Send(f, SKC_GETPROVIDER), 0);
    EXPECT_EQ(Send(f, SKC_ISSKINNED), 0);
}

TEST_F(ProviderTest, FormFreedFirstLeavesNothingBehind) {
    LoggingForm* f = MakeForm();
    auto* p = new TsSkinProvider(f);
    FormsState().MaximizedChildProvider = p;
    FormsState().MDISkinProvider = p;
    // The form owns the provider and frees it as part of its own destruction, so p is dead after
    // this line too. That is the opposite order to the test above, and the shared pointers must be
    // cleared all the same.
    delete f;
    // Without this, TearDown would delete the form a second time.
    lform = nullptr;
    EXPECT_EQ(FormsState().MaximizedChildProvider, nullptr);
    EXPECT_EQ(FormsState().MDISkinProvider, nullptr);
    EXPECT_EQ(std::count(HookedComponents.begin(), HookedComponents.end(), static_cast<fw::TCustomForm*>(f)),
              0);
}

TEST_F(ProviderTest, DesignedProviderReplacesARunTimeOneAndNotTheOtherWayRound) {
    LoggingForm* f = MakeForm();
    const fw::TWndMethod original = f->WindowProc;

    // The second argument makes a run-time provider. It hooks the form at once and already answers
    // SKC_GETPROVIDER, but puts off its initialisation, which DeferredInit records.
    auto* runTime = new TsSkinProvider(f, true);
    EXPECT_TRUE(runTime->DeferredInit);
    EXPECT_EQ(Send(f, SKC_GETPROVIDER), reinterpret_cast<win::LRESULT>(runTime));
    auto* designed = new TsSkinProvider(f);  // frees the run-time one
    EXPECT_FALSE(designed->Inert);
    // The count of 1 proves that the earlier provider was freed and not just unhooked, as this
    // form has no other components. runTime must not be used from here on.
    EXPECT_EQ(f->ComponentCount(), 1);
    EXPECT_EQ(Send(f, SKC_GETPROVIDER), reinterpret_cast<win::LRESULT>(designed));

    // The newcomer is not refused with an exception but built inert: it exists as a component, yet
    // the designed provider keeps the form's procedure and keeps answering.
    auto* late = new TsSkinProvider(f, true);  // the designed one wins: the newcomer is inert
    EXPECT_TRUE(late->Inert);
    EXPECT_EQ(Send(f, SKC_GETPROVIDER), reinterpret_cast<win::LRESULT>(designed));
    // If an inert provider restored a procedure on its way out, it would cut off the designed one
    // that is still hooked; the next check would then get 0 instead of the designed provider.
    delete late;  // hooked nothing, so gives back nothing
    EXPECT_EQ(Send(f, SKC_GETPROVIDER), reinterpret_cast<win::LRESULT>(designed));
    delete designed;
    EXPECT_TRUE(f->WindowProc == original);
}

TEST_F(ProviderTest, DeferredProviderInitialisesOnItsFirstHitTest) {
    LoadSkin();
    LoggingForm* f = MakeForm();
    auto* p = new TsSkinProvider(f, true);
    EXPECT_TRUE(p->DeferredInit);
    EXPECT_EQ(p->SysMenu, nullptr);  // nothing prepared yet
    // The result of the hit test is of no interest here. The message only has to pass through the
    // hooked procedure, which completes the initialisation on its way, and the system menu object
    // appearing is the sign of it.
    win::SendMessage(f->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(200, 200));
    EXPECT_FALSE(p->DeferredInit);
    EXPECT_NE(p->SysMenu, nullptr);
}

TEST_F(ProviderTest, FormTheSkinDoesNotReachKeepsItsSystemMenu) {
    // The style is read from the window itself, so the test sees what the system would paint and
    // not only what the provider's SysMenuStripped flag claims.
    auto sysMenuStyle = [](fw::TCustomForm* f) {
        return (win::GetWindowLong(f->Handle(), win::GWL_STYLE) & static_cast<win::LONG>(win::WS_SYSMENU)) !=
               0;
    };
    // The manager is active but has no skin loaded: the system paints the frame.
    LoggingForm* f = MakeForm();
    auto* p = new TsSkinProvider(f);
    ASSERT_NE(p->SysMenu, nullptr);  // prepared
    EXPECT_TRUE(sysMenuStyle(f));
    EXPECT_FALSE(p->SysMenuStripped);
    // Even a new-skin command from the right manager must leave the style alone while no skin is
    // loaded. Stripped now, the form would have no system buttons from anyone.
    Send(f, SKC_NEWSKIN, reinterpret_cast<win::LPARAM>(manager));
    EXPECT_TRUE(sysMenuStyle(f));
    // Once the skin reaches the form, the provider draws the buttons itself.
    LoadSkin();
    Send(f, SKC_NEWSKIN, reinterpret_cast<win::LPARAM>(manager));
    EXPECT_FALSE(sysMenuStyle(f));
    EXPECT_TRUE(p->SysMenuStripped);
}

TEST_F(ProviderTest, SizeToolWindowEndsLoadInitFollowingTheSkin) {
    LoadSkin();
    LoggingForm* f = MakeForm(fw::bsSizeToolWin);
    auto* p = new TsSkinProvider(f);
    // The setting and the colour are both put to values the test does not expect at the end, so
    // the final state can only come from LoadInit. For this border style it overrides
    // UseGlobalColor and turns blending on moving off.
    p->UseGlobalColor = false;
    f->SetColor(fw::clRed);
    p->LoadInit();
    EXPECT_FALSE(p->AllowBlendOnMoving);
    EXPECT_TRUE(p->UseGlobalColor);
    EXPECT_EQ(f->Color(), manager->GetGlobalColor());
}

// A stand-in for the skin editor's main window: counts the preview announcements.
class EditorWindow : public fw::TForm {
    FW_CLASS(EditorWindow, fw::TForm)
public:
    explicit EditorWindow(fw::TComponent* owner) : fw::TForm(owner) {}
    void WndProc(fw::TMessage& m) override {
        // LParam carries the handle of the announced window. Returning without the inherited call
        // keeps the answer in Result, which the sender reads to decide whether to try again.
        if (m.Msg == 0xA400 && m.WParam == 3) {
            announced.push_back(reinterpret_cast<win::HWND>(m.LParam));
            m.Result = answer;
            return;
        }
        fw::TForm::WndProc(m);
    }
    std::vector<win::HWND> announced;
    win::LRESULT answer = 0;
};

TEST_F(ProviderTest, PreviewIsAnnouncedOnceAndGivesUpAfterAHundredAndOneTries) {
    EditorWindow editor(nullptr);
    editor.SetCaption("Tessalys Editor");
    editor.HandleNeeded();
    LoggingForm* f = MakeForm();
    auto* p = new TsSkinProvider(f);
    struct Row {
        const char* what;
        win::LRESULT answer;
        std::size_t messages;
    };
    for (const Row& r : {Row{"the editor never agrees", 0, 101}, Row{"the editor agrees at once", 1, 1}}) {
        SCOPED_TRACE(r.what);
        // Both fields are set anew for each row, because the first row leaves a recorded handle
        // and a cleared request behind, and either would keep the second row from announcing
        // anything.
        CoreState().mvPreviewNeeded = true;
        CoreState().mvPreviewHandle = nullptr;
        editor.answer = r.answer;
        editor.announced.clear();
        p->AnnouncePreviewForm(f->Handle());
        EXPECT_EQ(editor.announced.size(), r.messages);
        EXPECT_EQ(editor.announced.front(), f->Handle());
        // Agreement and giving up end alike: the handle is recorded and the request cleared. So
        // after 101 refusals the editor is not asked again by a later call.
        EXPECT_EQ(CoreState().mvPreviewHandle, f->Handle());
        EXPECT_FALSE(CoreState().mvPreviewNeeded);
    }
    // Nothing more once a window was announced, nor for a form that is not the main form.
    editor.announced.clear();
    // The request is raised again but the handle recorded by the loop is still there, so this call
    // sends nothing. Next the handle is cleared and another form made the main form, which must
    // stop the announcement on its own.
    CoreState().mvPreviewNeeded = true;
    p->AnnouncePreviewForm(f->Handle());
    CoreState().mvPreviewHandle = nullptr;
    fw::Application->SetMainForm(form);
    p->AnnouncePreviewForm(f->Handle());
    fw::Application->SetMainForm(nullptr);
    EXPECT_TRUE(editor.announced.empty());
    // The core state is shared and not owned by this test, so a request or a handle left here
    // would reach whatever test runs next.
    CoreState().mvPreviewNeeded = false;
    CoreState().mvPreviewHandle = nullptr;
}

// ---- Skin commands ----------------------------------------------------------------------------------

TEST_F(ProviderTest, CommandTableUnskinnedAndSkinned) {
    LoggingForm* f = MakeForm();
    auto* p = new TsSkinProvider(f);
    win::RECT wr{}, cr{};
    win::GetWindowRect(f->Handle(), &wr);
    win::GetClientRect(f->Handle(), &cr);
    // The client rectangle starts at 0, so cr.right is its width and half of the difference is one
    // side border. In the height, the difference less the lower frame leaves what lies above the
    // client: the upper frame and the caption.
    const int ox = ((wr.right - wr.left) - cr.right) / 2;
    const int oy = (wr.bottom - wr.top) - cr.bottom - Metric(win::SM_CXFRAME);
    // x fills the low word and y the high word. The shift binds tighter than the bitwise or, so
    // only y is moved.
    const auto offset =
        static_cast<win::LRESULT>(static_cast<win::DWORD>(ox) | static_cast<win::DWORD>(oy) << 16);
    const auto self = reinterpret_cast<win::LRESULT>(p);
    const auto app = reinterpret_cast<win::LRESULT>(fw::Application);
    struct Row {
        const char* what;
        int command;
        win::LRESULT unskinned;
        bool reachesFormUnskinned;
        win::LRESULT skinned;
        bool reachesFormSkinned;
    };
    // The first four commands are answered by the provider in both states. The last three show the
    // difference: unskinned they pass on to the form's own procedure, while skinned they stop at
    // the provider with 0, even a number no command uses.
    const std::vector<Row> rows = {
        {"is skinned", SKC_ISSKINNED, 1, false, 1, false},
        {"provider", SKC_GETPROVIDER, self, false, self, false},
        {"application", SKC_GETAPPLICATION, app, false, app, false},
        {"client offset, x low", SKC_GETCLIENTOFFSET, offset, false, offset, false},
        {"an unhandled command", SKC_GETCLIPPED, 0, true, 0, false},
        {"an unused number", 99, 0, true, 0, false},
        {"invalidate background", SKC_INVALIDATEBG, 0, true, 0, false},
    };
    // The unskinned pass has to come first, since loading the skin is not undone between passes.
    // The checks after the loop also rely on the form being left skinned.
    for (int skinned = 0; skinned < 2; ++skinned) {
        if (skinned == 1) {
            LoadSkin();
            Send(f, SKC_NEWSKIN, reinterpret_cast<win::LPARAM>(manager));
            ASSERT_TRUE(p->SkinData()->Skinned(true));
        }
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (skinned ? " (skinned)" : " (unskinned)"));
            // Clearing per row also drops whatever the form logged while the new skin was
            // announced, so the list speaks only of the command sent next.
            f->reached.clear();
            EXPECT_EQ(Send(f, r.command), skinned ? r.skinned : r.unskinned);
            EXPECT_EQ(!f->reached.empty(), skinned ? r.reachesFormSkinned : r.reachesFormUnskinned);
        }
    }
    // The skin state answers the section's colour and the move-repaint question while skinned.
    EXPECT_EQ(Send(f, SKC_GETCOLOR), 0x00C0C0C0);
    EXPECT_EQ(Send(f, SKC_MOVENEEDSREPAINT), 1);
}

TEST_F(ProviderTest, UpdatingAndRefresh) {
    LoadSkin();
    LoggingForm* f = MakeForm();
    auto* p = new TsSkinProvider(f);
    Send(f, SKC_NEWSKIN, reinterpret_cast<win::LPARAM>(manager));
    ASSERT_TRUE(p->SkinData()->Skinned(true));
    TsCommonData* sd = p->SkinData();

    // Send cannot pass the command's argument, so this one is built by hand: the 1 packed beside
    // the command switches updating on.
    win::SendMessage(f->Handle(), SM_MORVANTCMD, MakeSkinCommand(SKC_SETUPDATING, 1), 0);
    EXPECT_TRUE(sd->UpdatingFlag);
    EXPECT_TRUE(sd->BackgroundStale);
    Send(f, SKC_PARENTUPDATED);
    EXPECT_FALSE(sd->UpdatingFlag);

    // A refresh from another manager changes nothing; from the own one the colour follows the
    // skin and the update ends.
    f->Show();
    f->SetColor(fw::clRed);
    // The red colour and the running update are two separate witnesses: the foreign refresh must
    // touch neither, and the refresh from the own manager must change both.
    sd->SetUpdating(true);
    TsSkinManager other(nullptr);
    Send(f, SKC_REFRESH, reinterpret_cast<win::LPARAM>(&other));
    EXPECT_EQ(f->Color(), fw::clRed);
    EXPECT_TRUE(sd->UpdatingFlag);
    // The region is made again from the frame (here at once, by the frame's repaint): a region
    // the window was given meanwhile does not survive the refresh.
    p->RegionDirty = false;
    // A region of one pixel cannot be mistaken for the frame's. Once set, it belongs to the window
    // and is not deleted here, unlike the region made below for reading.
    win::SetWindowRgn(f->Handle(), win::CreateRectRgn(0, 0, 1, 1), win::FALSE);
    // A made-up count shows that the refresh throws the cached value away; -1 means not counted
    // yet, and GetLinesCount counts again on its next call.
    p->MenuLineCount = 2;
    Send(f, SKC_REFRESH, reinterpret_cast<win::LPARAM>(manager));
    EXPECT_EQ(f->Color(), manager->GetGlobalColor());
    EXPECT_FALSE(sd->UpdatingFlag);
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    win::RECT box{};
    // GetWindowRgn copies into an existing region, hence the empty one created first. If the
    // window has no region it reports an error and box stays zero, so the check below can then
    // pass only through RegionDirty.
    if (win::GetWindowRgn(f->Handle(), rgn) != win::ERROR) win::GetRgnBox(rgn, &box);
    win::DeleteObject(rgn);
    EXPECT_TRUE(p->RegionDirty || (box.right == f->Width() && box.bottom == f->Height()))
        << box.right << "x" << box.bottom;
    EXPECT_EQ(p->MenuLineCount, -1);

    // A new skin of another manager is ignored; of the own one the title section is looked up.
    p->TitleSectionIndex = 77;
    // 77 lies outside the three loaded sections, so it survives only if no lookup takes place. The
    // own manager's command then replaces it with index 1, the place of FORMTITLE in LoadSkin.
    Send(f, SKC_NEWSKIN, reinterpret_cast<win::LPARAM>(&other));
    EXPECT_EQ(p->TitleSectionIndex, 77);
    Send(f, SKC_NEWSKIN, reinterpret_cast<win::LPARAM>(manager));
    EXPECT_EQ(p->TitleSectionIndex, 1);
    EXPECT_EQ(p->CaptionSectionIndex, 2);
}

TEST_F(ProviderTest, RemoveSkinFromAnotherManagerOnlyReachesTheChildren) {
    LoadSkin();
    LoggingForm* f = MakeForm();
    auto* p = new TsSkinProvider(f);
    // The child logs the commands that reach it by name, which shows that the provider hands a
    // command on to the form's children even when it ignores it for the form.
    auto* child = Make<SkinnedWin>(f, "Child", &log);
    Send(f, SKC_NEWSKIN, reinterpret_cast<win::LPARAM>(manager));
    ASSERT_TRUE(p->SkinData()->Skinned(true));
    ASSERT_TRUE(p->SysMenuStripped);

    TsSkinManager other(nullptr);
    // The new-skin command sent above may have reached the child as well; without clearing, an old
    // entry could pass for the one under test.
    log.clear();
    Send(f, SKC_REMOVESKIN, reinterpret_cast<win::LPARAM>(&other));
    EXPECT_TRUE(p->SkinData()->Skinned(true));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().name, child->Name());
    EXPECT_EQ(log.back().command, SKC_REMOVESKIN);

    // From the own manager: the system menu style comes back and the colour is the system's.
    f->SetColor(fw::clRed);
    // The form was painted red just before, so clBtnFace can only come from the removal itself.
    Send(f, SKC_REMOVESKIN, reinterpret_cast<win::LPARAM>(manager));
    EXPECT_FALSE(p->SysMenuStripped);
    EXPECT_NE(win::GetWindowLong(f->Handle(), win::GWL_STYLE) & static_cast<win::LONG>(win::WS_SYSMENU), 0);
    EXPECT_EQ(f->Color(), fw::clBtnFace);
    EXPECT_EQ(p->TitleSectionIndex, -1);
    // SKC_ISSKINNED tells that a provider is attached to the form, not that a skin is in effect.
    // It stays 1 after the skin is removed and turns 0 only once the provider is gone.
    EXPECT_EQ(Send(f, SKC_ISSKINNED), 1);
}

TEST_F(ProviderTest, BackgroundRequestsAndPendingMenuChange) {
    LoadSkin();
    LoggingForm* f = MakeForm();
    auto* p = new TsSkinProvider(f);
    Send(f, SKC_NEWSKIN, reinterpret_cast<win::LPARAM>(manager));
    ASSERT_TRUE(p->SkinData()->Skinned(true));
    win::RECT wr{}, cr{};
    win::GetWindowRect(f->Handle(), &wr);
    win::GetClientRect(f->Handle(), &cr);
    const int ox = ((wr.right - wr.left) - cr.right) / 2;
    const int oy = (wr.bottom - wr.top) - cr.bottom - Metric(win::SM_CXFRAME);

    // The offset of the client area in the frame is added once, and twice for a request that
    // asks to be drawn at once (its offset is a position inside the client area).
    for (const bool draw : {false, true}) {
        SCOPED_TRACE(draw ? "drawn at once" : "answered");
        TmvBGInfo info;
        // The starting offset does not show in the expected result: the answer replaces it instead
        // of adding to it. With ox = 4 the plain request ends at 4 and the one drawn at once at 8,
        // never at 54.
        info.Offset = {50, 60};
        info.DrawWanted = draw;
        EXPECT_EQ(Send(f, SKC_GETBGINFO, reinterpret_cast<win::LPARAM>(&info)), 0);
        EXPECT_NE(info.AnswerKind, btUnknown);
        EXPECT_EQ(info.Offset.x, (draw ? 2 : 1) * ox);
        EXPECT_EQ(info.Offset.y, (draw ? 2 : 1) * oy);
    }
    // A null request is no fault.
    EXPECT_EQ(Send(f, SKC_GETBGINFO, 0), 0);

    // A menu change that came while updating is delivered when the update ends.
    p->SkinData()->StateFlags |= ssMenuChangePending;
    int menuChanges = 0;
    // The counter is put in front of the provider's procedure and forwards each message to it, so
    // the command still works as usual. It can see the menu change because that arrives through
    // the form's WindowProc.
    const fw::TWndMethod inner = f->WindowProc;
    struct Counter : fw::TObject {
        int* n;
        fw::TWndMethod next;
        void Proc(fw::TMessage& m) {
            if (m.Msg == fw::CM_MENUCHANGED) ++*n;
            next(m);
        }
    } counter;
    counter.n = &menuChanges;
    counter.next = inner;
    f->WindowProc = fw::TWndMethod(&counter, &Counter::Proc);
    Send(f, SKC_ENDUPDATE);
    EXPECT_EQ(menuChanges, 1);
    EXPECT_EQ(p->SkinData()->StateFlags & ssMenuChangePending, 0);
    // The first end of the update cleared the pending flag, so a second one must not deliver the
    // same menu change again.
    Send(f, SKC_ENDUPDATE);
    EXPECT_EQ(menuChanges, 1);
    // The counter lives on this function's stack while the form is destroyed later in TearDown, so
    // the provider's procedure must be back in place before the function returns.
    f->WindowProc = inner;
}

// ---- Metrics ------------------------------------------------------------------------------------

TEST_F(ProviderTest, MetricsOfTheBorderStyles) {
    struct Row {
        const char* what;
        fw::TFormBorderStyle style;
        bool minimized;
        int border;   // SysBorderWidth
        int caption;  // CaptionHeight
    };
    const int frame = Metric(win::SM_CXFRAME), dlg = Metric(win::SM_CXDLGFRAME);
    const int cap = Metric(win::SM_CYCAPTION), small = Metric(win::SM_CYSMCAPTION);
    const std::vector<Row> rows = {
        {"sizeable", fw::bsSizeable, false, frame, cap},
        {"single", fw::bsSingle, false, dlg, cap},
        {"dialog", fw::bsDialog, false, dlg, cap},
        {"tool window", fw::bsToolWindow, false, dlg, small},
        {"sizeable tool window", fw::bsSizeToolWin, false, frame, small},
        {"no border", fw::bsNone, false, 0, 0},
        {"iconic tool window: the normal caption", fw::bsToolWindow, true, dlg, cap},
        {"iconic without border: a caption all the same", fw::bsNone, true, 0, cap},
    };
    // Each row gets a fresh form and provider, so that neither the minimized state nor the border
    // width set below carries over into the next row.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        LoggingForm* f = MakeForm(r.style);
        auto* p = new TsSkinProvider(f);
        if (r.minimized) win::ShowWindow(f->Handle(), win::SW_MINIMIZE);
        // The minimized rows rest on this state. If the window did not become iconic, the numbers
        // below would test the wrong case, so the test stops here.
        ASSERT_EQ(win::IsIconic(f->Handle()) != 0, r.minimized);
        EXPECT_EQ(SysBorderWidth(f->Handle(), nullptr, true), r.border);
        EXPECT_EQ(SysBorderHeight(f->Handle(), nullptr, true), r.border);
        EXPECT_EQ(p->CaptionHeight(true), r.caption);
        EXPECT_EQ(p->CaptionHeight(false), r.caption);
        // SysCaptHeight knows only the tool window styles and the iconic state. A form without
        // border still gets the normal caption height from it, where CaptionHeight gives 0 unless
        // the form is minimized.
        EXPECT_EQ(SysCaptHeight(f), r.style == fw::bsToolWindow || r.style == fw::bsSizeToolWin
                                        ? (r.minimized ? cap : small)
                                        : cap);
        EXPECT_EQ(p->BorderWidth(true), r.border);
        f->SetBorderWidth(3);
        // SysBorderWidth measures the frame alone, while the provider's BorderWidth adds the
        // form's own inner border: a sizeable form with a frame of 4 gives 4 + 3 = 7.
        EXPECT_EQ(p->BorderWidth(true), r.border + 3);
        EXPECT_EQ(p->BorderHeight(false), r.border + 3);
        EXPECT_EQ(p->ShadowSize().left, 0);
        EXPECT_EQ(p->CaptionWidth(), r.minimized ? GetWindowWidth(f->Handle()) : f->Width());
        EXPECT_EQ(BigButtons(p), r.style == fw::bsSingle || r.style == fw::bsSizeable);
        delete lform;
        lform = nullptr;
    }
}

TEST_F(ProviderTest, MetricsWithAMenuAndCachedLineCount) {
    LoggingForm* f = MakeForm();
    auto* menu = new fw::TMainMenu(f);
    auto* item = new fw::TMenuItem(menu);
    item->SetCaption("File");
    menu->Items()->Add(item);
    f->SetMenu(menu);
    auto* p = new TsSkinProvider(f);
    // MenuHeight is one pixel less than the system's menu metric, yet HeaderHeight further down
    // counts the whole metric. The two must not be exchanged.
    const int menuHeight = Metric(win::SM_CYMENU) - 1;
    EXPECT_EQ(p->MenuHeight(), menuHeight);
    EXPECT_EQ(p->GetLinesCount(), 1);
    EXPECT_EQ(p->MenuLineCount, 1);
    p->MenuLineCount = 3;  // cached until someone resets it
    EXPECT_EQ(p->GetLinesCount(), 3);
    p->MenuLineCount = -1;
    EXPECT_EQ(p->GetLinesCount(), 1);
    // The header is the caption, the upper frame and the menu line.
    EXPECT_EQ(p->HeaderHeight(),
              Metric(win::SM_CXFRAME) + Metric(win::SM_CYCAPTION) + Metric(win::SM_CYMENU));
    // A menu that merges itself into another form's menu takes no line on its own form, so its
    // height drops to 0 although the menu is still assigned.
    menu->SetAutoMerge(true);
    EXPECT_EQ(p->MenuHeight(), 0);

    LoggingForm* g = new LoggingForm(fw::Application);
    g->HandleNeeded();
    auto* q = new TsSkinProvider(g);
    EXPECT_EQ(q->GetLinesCount(), 0);
    // The -1 must stay: a cached 0 would still be returned after a menu is assigned later.
    EXPECT_EQ(q->MenuLineCount, -1);  // nothing cached without a menu
    EXPECT_EQ(q->MenuHeight(), 0);
    // TearDown frees only lform, so this second form is deleted here, and its provider goes with
    // it.
    delete g;
}

TEST_F(ProviderTest, MetricsWithExtendedBorders) {
    LoggingForm* f = MakeForm();
    auto* p = new TsSkinProvider(f);
    TsSkinData* g = manager->SkinGlobals();
    g->BorderWidth = 7;
    g->TitleHeight = 30;
    g->MaxHeight = 26;
    g->BILeft = 2;
    g->CenterOffset = 1;
    manager->ShadowMargins = {5, 6, 9, 11};
    p->ExBorder = std::make_unique<TmvBorderForm>(p);
    const TmvBorderForm* ex = p->ExBorder.get();
    const int frame = Metric(win::SM_CXFRAME), cap = Metric(win::SM_CYCAPTION);

    // The last argument chooses between the skin's frame and the system's. With true the border
    // window's width of 7 counts, with false the window's real frame, as if there were no border
    // window.
    EXPECT_EQ(SysBorderWidth(f->Handle(), ex, true), 7);
    EXPECT_EQ(SysBorderWidth(f->Handle(), ex, false), frame);
    EXPECT_EQ(SysBorderHeight(f->Handle(), ex, true), 0);
    EXPECT_EQ(p->CaptionHeight(true), 30);
    EXPECT_EQ(p->CaptionHeight(false), cap);
    EXPECT_EQ(DiffBorder(ex), 7 - frame);
    EXPECT_EQ(DiffTitle(ex), 30 - cap - frame);
    // The offsets lead from the corner of the border window, shadow included, to the client: 7 of
    // border and 5 of left shadow make 12, and 30 of title and 6 of upper shadow make 36.
    EXPECT_EQ(p->OffsetX(), 7 + 5);
    EXPECT_EQ(p->OffsetY(), 30 + 6);
    EXPECT_EQ(p->HeaderHeight(), 30);
    // The form's width grows on both sides by what the skin's border exceeds the system's, and by
    // both shadows. With a frame of 4 that is 400 + 6 + 14 = 420.
    EXPECT_EQ(p->CaptionWidth(), 400 + 2 * (7 - frame) + 5 + 9);
    const win::POINT menuOffset = SkinMenuOffset(p);
    EXPECT_EQ(menuOffset.x, 7 - frame);
    EXPECT_EQ(menuOffset.y, 30 - cap);

    // Icon: SmallIconSize(30) = 16 square, centred in the caption below the shadow, moved down
    // by the centre offset.
    const win::RECT icon = p->IconRect();
    const int top0 = frame / 2 + 6 - 1;
    // With a frame of 4, top0 is 2 + 6 - 1 = 7. The room left is 36 - 7 - 16 = 13, half of it is
    // 6, and the centre offset adds 1, so the icon starts at 14.
    const int top = top0 + (0 + 30 + 6 - top0 - 16) / 2 + 1;
    EXPECT_EQ(icon.left, 7 + 2 + 5);
    EXPECT_EQ(icon.right, icon.left + 16);
    EXPECT_EQ(icon.top, top);
    EXPECT_EQ(icon.bottom, top + 16);

    // The skin's frame width 0: the system's.
    g->BorderWidth = 0;
    // A width of 0 in the skin means that none is given, not a frame without width, so the
    // system's value takes its place.
    EXPECT_EQ(SysBorderWidth(f->Handle(), ex, true), frame);
    p->ExBorder.reset();
}

TEST_F(ProviderTest, IconSizesAndTruncatingDivision) {
    // Each limit belongs to the smaller size: 16 still gives 8 and 17 is the first to give 16.
    // Above that the size no longer grows, and it does not fall below 1 even for a height of 0.
    for (const auto& [h, size] :
         std::vector<std::pair<int, int>>{{0, 1}, {8, 1}, {9, 8}, {16, 8}, {17, 16}, {40, 16}})
        EXPECT_EQ(SmallIconSize(h), size) << h;

    LoggingForm* f = MakeForm();
    auto* p = new TsSkinProvider(f);
    const int frame = Metric(win::SM_CXFRAME), cap = Metric(win::SM_CYCAPTION);
    ASSERT_TRUE(p->IconVisible());
    p->TitleIcon()->Height = 20;  // width from the caption height
    win::RECT r = p->IconRect();
    EXPECT_EQ(r.bottom - r.top, 20);
    EXPECT_EQ(r.right - r.left, SmallIconSize(cap));
    // An icon taller than the caption: the negative half is truncated toward zero.
    p->TitleIcon()->Height = cap + 2 * frame + 9;
    // Taking the remainder off first makes the halving round toward zero. A difference of -15 has
    // the remainder -1, so -14 is halved to -7; rounding down would give -8 and place the icon one
    // pixel higher.
    r = p->IconRect();
    const int top0 = frame / 2 - 1;
    const int diff = frame + cap - top0 - p->TitleIcon()->Height;
    ASSERT_LT(diff, 0);
    EXPECT_EQ(r.top, top0 + (diff - (diff % 2)) / 2);
    p->ShowAppIcon = false;
    EXPECT_EQ(p->IconWidth(), 0);
}

TEST_F(ProviderTest, TitleButtonWidths) {
    LoggingForm* f = MakeForm();
    auto* p = new TsSkinProvider(f);
    TsSkinData* g = manager->SkinGlobals();
    g->BIRight = 4;
    g->BISpace = 3;
    // Two user buttons, no system menu: BIRIGHT + 8 + both widths, each with the spacing.
    p->SysMenu.reset();
    TsTitleButton* a = p->TitleButtons()->Add();
    TsTitleButton* b = p->TitleButtons()->Add();
    b->Visible = false;  // counted all the same
    b->Glyph->SetSize(30, 10);
    // A button without a glyph width of its own gets 21. With a glyph it is the glyph's width and
    // 2 more, so 30 gives 32.
    EXPECT_EQ(p->UserButtonWidth(*a), 21);
    EXPECT_EQ(p->UserButtonWidth(*b), 32);
    EXPECT_EQ(p->SysButtonsCount(), 0);
    // 4 + 8 + 24 + 35 = 71. The invisible button takes part, so hiding a button does not change
    // the width reserved for the title buttons.
    EXPECT_EQ(p->TitleBtnsWidth(), 4 + 8 + (21 + 3) + (32 + 3));
    EXPECT_EQ(p->BarWidth(-1), p->TitleBtnsWidth());

    // With a system menu: close carries no spacing; masks give the widths.
    TsMaskData close;
    close.SectionName = "GLOBALINFO";
    close.KeyName = "BORDERICONCLOSE";
    // The three images lie side by side, so one button is 75 / 3 = 25 wide, while the height of 21
    // is used whole.
    close.R = {0, 0, 75, 21};
    close.ImageCount = 3;
    manager->Masks.push_back(close);
    auto menu = std::make_unique<TestSysMenu>(p);
    // The flag is set before the move, since the local pointer is empty afterwards. With minimize
    // hidden, close and maximize remain, hence the count of 2.
    menu->min = false;
    p->SysMenu = std::move(menu);
    // The index points at the mask just appended. Maximize gets -1, meaning no mask, and falls
    // back to the width of 21 used in the sum below.
    p->CloseButton.MaskIndex = static_cast<int>(manager->Masks.size()) - 1;
    p->MaxButton.MaskIndex = -1;
    EXPECT_EQ(p->SysButtonWidth(p->CloseButton), 25);
    EXPECT_EQ(p->ButtonHeight(), 21);
    EXPECT_EQ(p->SysButtonsCount(), 2);
    // 4 + 25 + 24 + 8 + 24 + 35 = 120. The 8 separates the system buttons from the user's buttons
    // and is added once.
    EXPECT_EQ(p->TitleBtnsWidth(), 4 + 25 + (21 + 3) + 8 + (21 + 3) + (32 + 3));
}

// ---- Hit testing --------------------------------------------------------------------------------

class HitTestTest : public ProviderTest {
protected:
    // The skin is loaded before the provider is made. The button rectangles are then set by hand,
    // so the hit tests do not depend on a painting pass having placed them.
    void SetUp() override {
        ProviderTest::SetUp();
        LoadSkin();
        f = MakeForm();
        f->SetBorderIcons(f->BorderIcons() | fw::BorderIconBit(fw::biHelp));
        p = new TsSkinProvider(f);
        auto m = std::make_unique<TestSysMenu>(p);
        // The provider owns the menu after the next line; this raw pointer lets the rows change
        // its answers and is good only as long as that provider lives.
        menu = m.get();
        p->SysMenu = std::move(m);
        win::RECT wr{};
        win::GetWindowRect(f->Handle(), &wr);
        origin = {wr.left, wr.top};
        frame = Metric(win::SM_CXFRAME);
        cap = Metric(win::SM_CYCAPTION);
        // Buttons from the right: close, max, min, help, then one user button.
        const int top = frame + 2, bottom = frame + cap - 2;
        // The rectangles are relative to the window's corner, not to the screen, and lie two
        // pixels inside the caption. Neighbours share an edge, so the tests aim at the middle of
        // each button.
        p->CloseButton.BtnRect = {370, top, 390, bottom};
        p->MaxButton.BtnRect = {350, top, 370, bottom};
        p->MinButton.BtnRect = {330, top, 350, bottom};
        p->HelpButton.BtnRect = {310, top, 330, bottom};
        user = p->TitleButtons()->Add();
        user->CaptionBtn.BtnRect = {280, top, 300, bottom};
    }
    // This asks HTProcess directly, without the window procedure. The message carries screen
    // coordinates, hence the origin is added. The casts to WORD keep a negative coordinate, as a
    // maximized window can have, from spilling into the other half of LParam.
    int Hit(int x, int y) {
        fw::TMessage m;
        m.Msg = win::WM_NCHITTEST;
        m.LParam =
            win::MAKELPARAM(static_cast<win::WORD>(origin.x + x), static_cast<win::WORD>(origin.y + y));
        return p->HTProcess(m);
    }

public:
    // These are public because the setup functions of the tables reach them through a HitTestTest
    // reference, which protected access would not allow from the derived test class.
    LoggingForm* f = nullptr;
    TsSkinProvider* p = nullptr;
    TestSysMenu* menu = nullptr;
    TsTitleButton* user = nullptr;
    win::POINT origin{};
    int frame = 0, cap = 0;
};

TEST_F(HitTestTest, PointsToCodes) {
    const int capY = frame + cap / 2;
    struct Row {
        const char* what;
        std::function<void(HitTestTest&)> setup;
        int x, y;
        int code;
    };
    auto none = [](HitTestTest&) {};
    // The codes up to 21 are the system's standard hit test results, such as 2 for the caption and
    // 1 for the client. 1000 is the provider's own code for the first user button. A button that
    // cannot be used yields the caption, so the form can still be dragged there.
    const std::vector<Row> rows = {
        {"close", none, 380, capY, 20},
        {"maximize", none, 360, capY, 9},
        {"minimize", none, 340, capY, 8},
        {"help", none, 320, capY, 21},
        {"user button", none, 290, capY, 1000},
        {"disabled user button: the caption", [](HitTestTest& t) { t.user->Enabled = false; }, 290, capY, 2},
        {"hidden user button: the caption", [](HitTestTest& t) { t.user->Visible = false; }, 290, capY, 2},
        {"maximize and restore disabled: the caption",
         [](HitTestTest& t) { t.menu->enabledMax = t.menu->enabledRestore = false; }, 360, capY, 2},
        {"only restore enabled: still the button", [](HitTestTest& t) { t.menu->enabledMax = false; }, 360,
         capY, 9},
        {"minimize disabled: the caption", [](HitTestTest& t) { t.menu->enabledMin = false; }, 340, capY, 2},
        {"no maximize: the second is minimize",
         [](HitTestTest& t) {
             // With maximize hidden, minimize moves up into its place. HTProcess goes by the
             // stored rectangles, so the test has to move the rectangle too; the point that gave 9
             // before must now give 8.
             t.menu->max = false;
             t.p->MinButton.BtnRect = t.p->MaxButton.BtnRect;
         },
         360, capY, 8},
        {"close hidden: no system buttons, the user button is first",
         [](HitTestTest& t) { t.menu->close = false; }, 290, capY, 1000},
        {"close hidden: its rectangle is the caption", [](HitTestTest& t) { t.menu->close = false; }, 380,
         capY, 2},
        {"caption", none, 100, capY, 2},
        {"icon", none, frame + 4, capY, 3},
        {"left edge", none, 0, 150, 10},
        {"right edge", none, 399, 150, 11},
        {"top edge", none, 200, 0, 12},
        {"bottom edge", none, 200, 299, 15},
        {"top left", none, 0, 0, 13},
        {"top right", none, 399, 0, 14},
        {"bottom left", none, 0, 299, 16},
        {"bottom right", none, 399, 299, 17},
        {"client", none, 200, 150, 1},
        {"extended borders: buttons and edges are the border window's",
         [](HitTestTest& t) { t.p->ExBorder = std::make_unique<TmvBorderForm>(t.p); }, 380, capY, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The rows share one form, so everything a setup function can change is put back before
        // the next one runs. A new row that touches another field must have it reset here as well.
        menu->close = menu->max = menu->min = menu->enabledMax = menu->enabledMin = menu->enabledRestore =
            true;
        user->Enabled = user->Visible = true;
        p->MinButton.BtnRect = {330, frame + 2, 350, frame + cap - 2};
        p->ExBorder.reset();
        r.setup(*this);
        EXPECT_EQ(Hit(r.x, r.y), r.code);
    }
    p->ExBorder.reset();
}

TEST_F(HitTestTest, EdgesOnlyWithASizingFrame) {
    struct Row {
        const char* what;
        fw::TFormBorderStyle style;
        bool maximize;
        int x, y, code;
    };
    const std::vector<Row> rows = {
        {"single: no left edge", fw::bsSingle, false, 0, 150, 1},
        {"single: the top is caption", fw::bsSingle, false, 200, 0, 2},
        {"maximized: no edges", fw::bsSizeable, true, 0, 150, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // This frees the provider made in SetUp along with the form, so menu and user are no
        // longer valid in this test. The new provider works with the system menu object it makes
        // itself.
        delete f;
        lform = nullptr;
        f = MakeForm(r.style);
        p = new TsSkinProvider(f);
        if (r.maximize) win::ShowWindow(f->Handle(), win::SW_MAXIMIZE);
        // The corner is read only now because maximizing moves the window, and an old origin would
        // send the point to the wrong place.
        win::RECT wr{};
        win::GetWindowRect(f->Handle(), &wr);
        origin = {wr.left, wr.top};
        EXPECT_EQ(Hit(r.x, r.y), r.code);
    }
}

TEST_F(HitTestTest, MenuLineAndGrip) {
    auto* mainMenu = new fw::TMainMenu(f);
    auto* item = new fw::TMenuItem(mainMenu);
    item->SetCaption("File");
    mainMenu->Items()->Add(item);
    f->SetMenu(mainMenu);
    // The provider was made before the form had a menu, so the cached count is dropped to have the
    // new line counted.
    p->MenuLineCount = -1;
    const int t = frame + cap;
    EXPECT_EQ(Hit(100, t), 5) << "the lower edge of the caption band with a menu line below";
    EXPECT_EQ(Hit(100, t + 5), 5);
    EXPECT_EQ(Hit(100, t + Metric(win::SM_CYMENU) + 5), 1);

    // The buttons of a maximized MDI child in the parent's menu line.
    f->SetFormStyle(fw::fsMDIForm);
    // An MDI child lives in the client of the application's MDI form.
    fw::TCustomForm* savedMain = fw::Application->MainForm();
    // The form must be the main form before the child's handle is created, since the child window
    // is placed in the main form's client area at that moment.
    fw::Application->SetMainForm(f);
    auto* child = new LoggingForm(fw::Application);
    child->SetFormStyle(fw::fsMDIChild);
    child->HandleNeeded();
    win::ShowWindow(child->Handle(), win::SW_MAXIMIZE);
    FormsState().MaximizedChildProvider = new TsSkinProvider(child);
    const int my = t + 4;
    // The three buttons are drawn in the parent's menu line but act on the child. Their codes 101,
    // 102 and 103 are asked for only while MaximizedChildProvider is set.
    p->MDICloseButton.BtnRect = {370, my - 2, 386, my + 10};
    p->MDIMaxButton.BtnRect = {350, my - 2, 366, my + 10};
    p->MDIMinButton.BtnRect = {330, my - 2, 346, my + 10};
    EXPECT_EQ(Hit(380, my), 101);
    EXPECT_EQ(p->HotHitCode, 101);
    EXPECT_EQ(Hit(360, my), 102);
    EXPECT_EQ(Hit(340, my), 103);
    EXPECT_EQ(Hit(200, my), 5);
    EXPECT_EQ(p->HotHitCode, 5);
    // Deleting the child frees its provider, which clears the shared pointer. The rectangles on
    // the parent stay as they were, yet the same point must give the plain menu code again.
    delete child;
    fw::Application->SetMainForm(savedMain);
    EXPECT_EQ(FormsState().MaximizedChildProvider, nullptr);
    EXPECT_EQ(Hit(380, my), 5);
    f->SetFormStyle(fw::fsNormal);

    // The grip: a 10 x 12 image in the lower right corner of the cache.
    TsMaskData grip;
    grip.SectionName = "GLOBALINFO";
    grip.KeyName = "GRIPIMAGE";
    grip.R = {0, 0, 10, 12};
    grip.ImageCount = 1;
    manager->Masks.push_back(grip);
    // The grip is placed from the size of the cached image, so a bitmap of the window's size is
    // enough and nothing needs to be painted in it.
    p->SkinData()->CacheBitmap = std::make_unique<fw::TBitmap>();
    p->SkinData()->CacheBitmap->SetSize(400, 300);
    // One pixel more than the frame is left free at the right and below. With a frame of 4 the
    // grip starts at 400 - 10 - 4 - 1 = 385 and 300 - 12 - 4 - 1 = 283.
    const int gx = 400 - 10 - frame - 1, gy = 300 - 12 - frame - 1;
    EXPECT_EQ(Hit(gx + 1, gy + 1), 1) << "no grip without the grip mode";
    p->GripMode = gmRightBottom;
    EXPECT_EQ(Hit(gx + 1, gy + 1), 17);
    EXPECT_EQ(p->HotHitCode, 17);
    // The starting column itself does not belong to the grip; only the next one does. Leaving the
    // grip also clears HotHitCode to 0, although the returned code is 1.
    EXPECT_EQ(Hit(gx, gy + 1), 1);
    EXPECT_EQ(p->HotHitCode, 0);
}

TEST_F(HitTestTest, WindowProcedureAnswersFromTheSkinnedGeometry) {
    Send(f, SKC_NEWSKIN, reinterpret_cast<win::LPARAM>(manager));
    ASSERT_TRUE(p->SkinData()->Skinned(true));
    // Unlike Hit, this sends a real message, so it covers the provider's decision whether to
    // answer itself or to leave the point to the system.
    auto hit = [&](int x, int y) {
        return win::SendMessage(
            f->Handle(), win::WM_NCHITTEST, 0,
            win::MAKELPARAM(static_cast<win::WORD>(origin.x + x), static_cast<win::WORD>(origin.y + y)));
    };
    EXPECT_EQ(hit(380, frame + cap / 2), 20);
    EXPECT_EQ(hit(0, 150), 10);
    // The client area is the system's answer.
    EXPECT_EQ(hit(200, 150), win::HTCLIENT);
    p->SetDrawNonClientArea(false);
    // Switched off, the form has its system menu back and the system frame answers.
    EXPECT_NE(win::GetWindowLong(f->Handle(), win::GWL_STYLE) & static_cast<win::LONG>(win::WS_SYSMENU), 0);
    EXPECT_EQ(hit(200, frame + cap / 2), win::HTCAPTION);
}

}  // namespace
}  // namespace qorvel::test
