// Sending skin commands and broadcasting them down control trees, to all forms and to the windows
// skinned by handle.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/third_party.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/windows/dialog_wnd.h"
#include "skin/windows/dials.h"
#include "tests/skin/core/skin_state_fixture.h"
#include "tests/skin/library_state_test.h"

namespace qorvel::test {
namespace {

using namespace skin;

TEST(SkinCommandTable, NumbersAndNamesOfEveryCommand) {
    MessagesStartup();
    EXPECT_EQ(SM_MORVANTCMD, 0xA100u);
    MessagesShutdown();
    int count = 0;
    const TSkinCommandName* table = SkinCommandTable(count);
    ASSERT_EQ(count, 39);
    const std::vector<std::pair<int, std::string>> expected = {{1, "SKC_NEWSKIN"},
                                                               {2, "SKC_REMOVESKIN"},
                                                               {3, "SKC_REFRESH"},
                                                               {4, "SKC_GETPROVIDER"},
                                                               {5, ""},
                                                               {6, "SKC_PARENTUPDATED"},
                                                               {7, "SKC_ISSKINNED"},
                                                               {8, "SKC_SETUPDATING"},
                                                               {9, "SKC_SETURGENT"},
                                                               {10, "SKC_GETUPDATING"},
                                                               {11, "SKC_GETCLIPPED"},
                                                               {13, "SKC_SECTIONCHANGED"},
                                                               {14, "SKC_POPUPSTATE"},
                                                               {15, "SKC_SETSECTION"},
                                                               {16, "SKC_STOPFADING"},
                                                               {17, "SKC_INVALIDATEBG"},
                                                               {18, "SKC_REPAINTNOW"},
                                                               {19, "SKC_MOVENEEDSREPAINT"},
                                                               {20, "SKC_MOVED"},
                                                               {21, "SKC_GETCOLOR"},
                                                               {22, "SKC_SETCLIPPED"},
                                                               {23, "SKC_PREPARECACHE"},
                                                               {24, "SKC_RESETREGION"},
                                                               {25, "SKC_ADDTOADAPTER"},
                                                               {26, "SKC_GETSECTIONINDEX"},
                                                               {27, "SKC_GETCAPTIONHEIGHT"},
                                                               {28, "SKC_INITCONTROLS"},
                                                               {29, "SKC_MOUSEENTER"},
                                                               {30, "SKC_MOUSELEAVE"},
                                                               {31, "SKC_BEGINUPDATE"},
                                                               {32, "SKC_ENDUPDATE"},
                                                               {34, "SKC_GETBGINFO"},
                                                               {35, "SKC_GETDISABLEDKIND"},
                                                               {36, "SKC_SKINSTATE"},
                                                               {38, "SKC_SETPRINTDC"},
                                                               {51, "SKC_BEFORESCROLL"},
                                                               {52, "SKC_AFTERSCROLL"},
                                                               {60, "SKC_GETAPPLICATION"},
                                                               {61, "SKC_GETCLIENTOFFSET"}};
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(table[i].Command, expected[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(table[i].Name, expected[static_cast<std::size_t>(i)].second);
        EXPECT_EQ(SkinCommandName(table[i].Command), expected[static_cast<std::size_t>(i)].second);
    }
    EXPECT_EQ(SkinCommandName(12), "");
    // Command in the high word, value in the low word.
    EXPECT_EQ(MakeSkinCommand(SKC_MOVED, 1), static_cast<win::WPARAM>(0x00140001));
    EXPECT_EQ(SkinCommandOf(MakeSkinCommand(SKC_GETCLIENTOFFSET, 7)), 61);
    EXPECT_EQ(SkinCommandValueOf(MakeSkinCommand(SKC_GETCLIENTOFFSET, 7)), 7);
}

// The broadcast tree of the tests, below the form:
//   A  plain windowed, handle     -> A1 graphic, A2 plain windowed (handle), A3 skinned windowed (handle) ->
//   A31 graphic B  graphic C  skinned windowed, handle   -> C1 graphic, C2 plain windowed D  plain windowed,
//   no handle  -> D1 graphic E  skinned windowed, no handle F  skinned graphic
class BroadcastTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        MessagesStartup();
        form = new fw::TForm(fw::Application);
        form->SetBounds(0, 0, 300, 200);
        a = Make<PlainWin>(form, "A", &log);
        Make<PlainGraphic>(a, "A1", &log);
        Make<PlainWin>(a, "A2", &log);
        auto* a3 = Make<SkinnedWin>(a, "A3", &log);
        Make<PlainGraphic>(a3, "A31", &log);
        Make<PlainGraphic>(form, "B", &log);
        c = Make<SkinnedWin>(form, "C", &log);
        Make<PlainGraphic>(c, "C1", &log);
        Make<PlainWin>(c, "C2", &log);
        form->HandleNeeded();
        // Windows for everything made so far; D and E are made afterwards without one.
        for (fw::TWinControl* w : {static_cast<fw::TWinControl*>(a), static_cast<fw::TWinControl*>(c)}) {
            w->HandleNeeded();
            for (int i = 0; i < w->ControlCount(); ++i)
                if (auto* cw = dynamic_cast<fw::TWinControl*>(w->Controls(i))) cw->HandleNeeded();
        }
        d = new PlainWin(form, &log);
        d->SetName("D");
        Make<PlainGraphic>(d, "D1", &log);
        e = new SkinnedWin(form, &log);
        e->SetName("E");
        // Children are inserted without a window: SetParent of an unshown parent creates none.
        d->SetParent(form);
        e->SetParent(form);
        Make<SkinnedGraphic>(form, "F", &log);
    }
    void TearDown() override {
        delete form;
        MessagesShutdown();
        SkinLibraryTest::TearDown();
    }
    std::vector<std::string> Receivers() const {
        std::vector<std::string> names;
        for (const auto& s : log) names.push_back(s.name);
        return names;
    }
    fw::TMessage Command(int cmd, win::LPARAM lParam = 0) {
        return fw::TMessage{SM_MORVANTCMD, MakeSkinCommand(cmd), lParam, 0};
    }

    CommandLog log;
    fw::TForm* form = nullptr;
    PlainWin* a = nullptr;
    SkinnedWin* c = nullptr;
    PlainWin* d = nullptr;
    SkinnedWin* e = nullptr;
};

TEST_F(BroadcastTest, TreeWalkReachesEachReceiverOnceInChildOrder) {
    ASSERT_FALSE(d->HandleAllocated());
    ASSERT_FALSE(e->HandleAllocated());
    MessageSpy spy;
    spy.Watch(c->Handle());
    spy.Watch(static_cast<fw::TWinControl*>(a->Controls(2))->Handle());  // A3
    spy.Watch(static_cast<fw::TWinControl*>(a->Controls(1))->Handle());  // A2
    log.clear();
    fw::TMessage m = Command(SKC_STOPFADING, 5);
    MorvantBroadCast(form, m);

    // The skinned windowed children that answer SKC_ISSKINNED (A3, C) are asked first, then get the
    // message; their children are reached only through them. Plain windowed controls with a window
    // are descended into and get nothing themselves.
    std::vector<std::string> got;
    for (const auto& s : log)
        if (s.command == SKC_STOPFADING) got.push_back(s.name);
    EXPECT_EQ(got, (std::vector<std::string>{"A1", "A3", "B", "C", "D", "E", "F"}));
    for (const auto& s : log) {
        if (s.command == SKC_STOPFADING) {
            EXPECT_EQ(s.lParam, 5) << s.name;
        }
    }
    // A3 and C got it through their windows; nothing created a window for D or E.
    EXPECT_EQ(spy.Count(c->Handle(), SM_MORVANTCMD), 2);  // the question, then the message
    EXPECT_EQ(spy.Count(static_cast<fw::TWinControl*>(a->Controls(1))->Handle(), SM_MORVANTCMD),
              1);  // A2: question
    EXPECT_FALSE(d->HandleAllocated());
    EXPECT_FALSE(e->HandleAllocated());
}

TEST_F(BroadcastTest, ChildBeingDestroyedEndsTheWholeWalk) {
    // A's third child (A3) is being destroyed: A1 has been reached, nothing after A3 is, not even
    // the form's later children.
    a->Controls(2)->Destroying();
    log.clear();
    fw::TMessage m = Command(SKC_REPAINTNOW);
    MorvantBroadCast(form, m);
    std::vector<std::string> got;
    for (const auto& s : log)
        if (s.command == SKC_REPAINTNOW) got.push_back(s.name);
    EXPECT_EQ(got, (std::vector<std::string>{"A1"}));
}

TEST_F(BroadcastTest, FilterSkipsAForeignContainerAndEverythingInIt) {
    static fw::TControl* skipped = nullptr;
    skipped = a;
    CheckDevEx = [](fw::TControl* control) { return control == skipped; };
    log.clear();
    fw::TMessage m = Command(SKC_REPAINTNOW);
    MorvantBroadCast(form, m);
    CheckDevEx = nullptr;
    std::vector<std::string> got;
    for (const auto& s : log)
        if (s.command == SKC_REPAINTNOW) got.push_back(s.name);
    EXPECT_EQ(got, (std::vector<std::string>{"B", "C", "D", "E", "F"}));
}

TEST_F(BroadcastTest, ReceiverThatFreesALaterSiblingDoesNotEndTheWalkOrTouchIt) {
    // B, a graphic control, frees D when it receives the command: the walk re-reads the child
    // count and goes on with E and F.
    class Freeing : public PlainGraphic {
    public:
        Freeing(fw::TComponent* o, CommandLog* l, fw::TControl** victim)
            : PlainGraphic(o, l), victim_(victim) {}
        void WndProc(fw::TMessage& m) override {
            PlainGraphic::WndProc(m);
            if (m.Msg == SM_MORVANTCMD && SkinCommandOf(m.WParam) == SKC_REPAINTNOW && *victim_ != nullptr) {
                delete *victim_;
                *victim_ = nullptr;
            }
        }

    private:
        fw::TControl** victim_;
    };
    fw::TControl* victim = d;
    auto* freeing = new Freeing(form, &log, &victim);
    freeing->SetName("G");
    freeing->SetParent(form);
    // G comes first in the walk, D later.
    freeing->SendToBack();
    log.clear();
    fw::TMessage m = Command(SKC_REPAINTNOW);
    MorvantBroadCast(form, m);
    std::vector<std::string> got;
    for (const auto& s : log)
        if (s.command == SKC_REPAINTNOW) got.push_back(s.name);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(std::count(got.begin(), got.end(), "D"), 0);
    EXPECT_EQ(got.back(), "F");
}

TEST_F(BroadcastTest, HandleBroadcastReachesDirectChildWindowsOnly) {
    log.clear();
    fw::TMessage m = Command(SKC_REPAINTNOW);
    MorvantBroadCast(form->Handle(), m);
    std::set<std::string> got;
    for (const auto& s : log)
        if (s.command == SKC_REPAINTNOW) got.insert(s.name);
    // A and C are the form's child windows (D and E have none); graphic controls have no window.
    EXPECT_EQ(got, (std::set<std::string>{"A", "C"}));

    log.clear();
    BroadCastMsg(form->Handle(), m);
    got.clear();
    for (const auto& s : log)
        if (s.command == SKC_REPAINTNOW) got.insert(s.name);
    EXPECT_EQ(got, (std::set<std::string>{"A", "C"}));
}

TEST_F(BroadcastTest, SendingNeverCreatesAWindow) {
    EXPECT_EQ(SendAMessage(d, SKC_ISSKINNED), 0);
    EXPECT_EQ(SendAMessage(e, SKC_ISSKINNED), 0);
    EXPECT_FALSE(GetBoolMsg(e, SKC_ISSKINNED));
    EXPECT_FALSE(d->HandleAllocated());
    EXPECT_FALSE(e->HandleAllocated());
    EXPECT_EQ(SendAMessage(static_cast<fw::TControl*>(nullptr), SKC_ISSKINNED), 0);
    EXPECT_EQ(SendAMessage(static_cast<win::HWND>(nullptr), SKC_ISSKINNED), 0);
    // A graphic control is asked through Perform; a windowed one with a window by its window.
    EXPECT_EQ(SendAMessage(form->Controls(form->ControlCount() - 1), SKC_ISSKINNED), 1);  // F
    EXPECT_EQ(SendAMessage(c, SKC_ISSKINNED), 1);
    EXPECT_EQ(SendAMessage(c->Handle(), SKC_ISSKINNED), 1);
    EXPECT_EQ(SendAMessage(a, SKC_ISSKINNED), 0);
}

TEST_F(BroadcastTest, ParentUpdatedReachesShowingWindowedChildrenOnly) {
    d->SetVisible(false);
    form->Show();
    Process();
    ASSERT_TRUE(e->HandleAllocated());
    log.clear();
    SetParentUpdated(form);
    std::set<std::string> got;
    for (const auto& s : log)
        if (s.command == SKC_PARENTUPDATED) got.insert(s.name);
    // Graphic children are skipped; D is not showing.
    EXPECT_EQ(got, (std::set<std::string>{"A", "C", "E"}));

    log.clear();
    CoreState().InAnimationProcess = true;
    SetParentUpdated(form);
    CoreState().InAnimationProcess = false;
    EXPECT_TRUE(log.empty());

    // By handle: every child window, shown or not.
    log.clear();
    SetParentUpdated(form->Handle());
    got.clear();
    for (const auto& s : log)
        if (s.command == SKC_PARENTUPDATED) got.insert(s.name);
    std::set<std::string> windows{"A", "C", "E"};
    if (d->HandleAllocated()) windows.insert("D");
    EXPECT_EQ(got, windows);
}

// A window that answers SKC_ISSKINNED with 2.
class AnswersTwo : public fw::TWinControl {
    FW_CLASS(AnswersTwo, fw::TWinControl)
public:
    using fw::TWinControl::TWinControl;
    void WndProc(fw::TMessage& m) override {
        if (m.Msg == SM_MORVANTCMD && SkinCommandOf(m.WParam) == SKC_ISSKINNED) {
            m.Result = 2;
            return;
        }
        fw::TWinControl::WndProc(m);
    }
};

TEST_F(BroadcastTest, BooleanAnswersByHandleAndByControl) {
    auto* two = Make<AnswersTwo>(form, "Two");
    two->HandleNeeded();
    EXPECT_FALSE(GetBoolMsg(two->Handle(), SKC_ISSKINNED));  // by handle: exactly 1
    EXPECT_TRUE(GetBoolMsg(two, SKC_ISSKINNED));             // by control: low byte not 0
    EXPECT_TRUE(GetBoolMsg(c->Handle(), SKC_ISSKINNED));
    EXPECT_FALSE(GetBoolMsg(a->Handle(), SKC_ISSKINNED));

    // SetBoolMsg puts the value in the low word.
    c->skinData->UpdatingFlag = false;
    SetBoolMsg(c->Handle(), SKC_SETUPDATING, true);
    EXPECT_TRUE(c->skinData->UpdatingFlag);
    SetBoolMsg(c->Handle(), SKC_SETUPDATING, false);
    EXPECT_FALSE(c->skinData->UpdatingFlag);

    // The section request travels through Perform.
    TrySetSkinSection(c, "panel");
    EXPECT_EQ(c->skinData->SkinSection(), "PANEL");
    TrySetSkinSection(nullptr, "panel");
}

win::LRESULT ForeignProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    return win::DefWindowProc(h, m, w, l);
}

TEST_F(BroadcastTest, ColourOfControlsAndWindowsThatDoNotAnswer) {
    EXPECT_EQ(GetControlColor(static_cast<fw::TControl*>(nullptr)), 0xFF00FFu);
    EXPECT_EQ(GetControlColor(static_cast<win::HWND>(nullptr)), 0xFF00FFu);
    a->SetColor(0x123456);
    // An unskinned control and its window give its own colour, never the 0 of an unanswered command.
    EXPECT_EQ(GetControlColor(a), 0x123456u);
    EXPECT_EQ(GetControlColor(a->Handle()), 0x123456u);
    a->SetColor(fw::clBtnFace);
    EXPECT_EQ(GetControlColor(a->Handle()), fw::ColorToRGB(fw::clBtnFace));
    // A foreign window (not a framework control) that does not answer: the button face.
    RegisterTestClass("ForeignWnd", &ForeignProc);
    win::HWND foreign = win::CreateWindowEx(0, "ForeignWnd", "x", win::WS_CHILD, 0, 0, 10, 10, form->Handle(),
                                            nullptr, nullptr, nullptr);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(GetControlColor(foreign), fw::ColorToRGB(fw::clBtnFace));
    win::DestroyWindow(foreign);
}

// ---- Forms: all forms of the application and the ones skinned at run time ----------------------------

class FormBroadcastTest : public SkinStateTest {
protected:
    int CountFor(const std::string& name, int cmd) const {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const SeenCommand& s) {
            return s.name == name && s.command == cmd;
        }));
    }
};

// A form that records the skin commands reaching its window procedure.
class LoggingForm : public fw::TForm {
    FW_CLASS(LoggingForm, fw::TForm)
public:
    LoggingForm(fw::TComponent* owner, CommandLog* log) : fw::TForm(owner), log_(log) {}
    void WndProc(fw::TMessage& m) override {
        NoteCommand(log_, Name(), m);
        fw::TForm::WndProc(m);
    }

private:
    CommandLog* log_;
};

TEST_F(FormBroadcastTest, EveryFormIsReachedOnceAndProvidersOnlyThroughTheRegistry) {
    auto* plain = new LoggingForm(fw::Application, &log);
    plain->SetName("Plain");
    Make<PlainGraphic>(plain, "PlainChild", &log);
    auto* skinned = new LoggingForm(fw::Application, &log);
    skinned->SetName("Skinned");
    Make<PlainGraphic>(skinned, "SkinnedChild", &log);
    auto* provider = new TsSkinProvider(skinned);
    auto* mdiChild = new LoggingForm(fw::Application, &log);
    mdiChild->SetName("Child");
    mdiChild->SetFormStyle(fw::fsMDIChild);
    plain->HandleNeeded();
    skinned->HandleNeeded();
    ASSERT_EQ(HookedComponents, (std::vector<fw::TCustomForm*>{skinned}));

    log.clear();
    fw::TMessage m{SM_MORVANTCMD, MakeSkinCommand(SKC_STOPFADING), 0, 0};
    AppBroadCastS(m);
    EXPECT_EQ(CountFor("Plain", SKC_STOPFADING), 1);
    EXPECT_EQ(CountFor("PlainChild", SKC_STOPFADING), 1);
    EXPECT_EQ(CountFor("Skinned", SKC_STOPFADING), 1);
    EXPECT_EQ(CountFor("SkinnedChild", SKC_STOPFADING), 1);
    EXPECT_EQ(CountFor("Child", SKC_STOPFADING), 0);

    delete provider;
    EXPECT_TRUE(HookedComponents.empty());
    delete mdiChild;
    delete skinned;
    delete plain;
}

TEST_F(FormBroadcastTest, HookedWindowsGetTheMessageWhileVisible) {
    class Recorder : public fw::TForm {
    public:
        Recorder(fw::TComponent* o, int* count) : fw::TForm(o), count_(count) {}
        void WndProc(fw::TMessage& m) override {
            if (m.Msg == SM_MORVANTCMD && SkinCommandOf(m.WParam) == SKC_REFRESH) ++*count_;
            fw::TForm::WndProc(m);
        }

    private:
        int* count_;
    };
    int count = 0;
    auto* dialogLike = new Recorder(nullptr, &count);
    dialogLike->HandleNeeded();
    mvSupportedList = std::make_unique<fw::TList>();
    fw::TList& list = *mvSupportedList;
    auto* provider = new TmvProvider(nullptr);
    // A dialog handler that knows its window but never attached to it.
    struct Unattached : TmvDialogWnd {
        using TmvDialogWnd::TmvDialogWnd;
        static TmvDialogWnd* Make(win::HWND h) {
            return new Unattached(h, nullptr, nullptr, "DIALOG", false);
        }
    };
    provider->DlgWnd = Unattached::Make(dialogLike->Handle());
    list.Add(nullptr);  // a freed slot stays in place
    list.Add(provider);

    fw::TMessage m{SM_MORVANTCMD, MakeSkinCommand(SKC_REFRESH), 0, 0};
    SendToHooked(m);
    EXPECT_EQ(count, 0);  // hidden
    win::ShowWindow(dialogLike->Handle(), win::SW_SHOWNA);
    SendToHooked(m);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(provider->SkinnedWindow(), dialogLike->Handle());

    mvSupportedList = nullptr;
    delete provider;
    delete dialogLike;
}

TEST_F(FormBroadcastTest, ProviderTakesCommandsForItselfAndTheFormTakesAdapterRequests) {
    auto* f = new LoggingForm(fw::Application, &log);
    f->SetName("Host");
    auto* provider = new TsSkinProvider(f);
    auto* second = new TsSkinProvider(f);  // only the first provider is handed the message
    // The skin arrives after the providers were made.
    SetSections({Section("FORM", 0x808080)});
    EXPECT_EQ(provider->SkinData()->SectionIndex, -1);
    fw::TMessage m{SM_MORVANTCMD, MakeSkinCommand(SKC_NEWSKIN), reinterpret_cast<win::LPARAM>(manager), 0};
    SendToProvider(f, m);
    EXPECT_EQ(provider->SkinData()->SectionIndex, 0);
    EXPECT_EQ(second->SkinData()->SectionIndex, -1);

    // A windowed control on the form asks the form to adapt it; not while it is being loaded.
    f->HandleNeeded();
    auto* control = Make<PlainWin>(f, "Control", &log);
    log.clear();
    AddToAdapter(control);
    ASSERT_EQ(CountFor("Host", SKC_ADDTOADAPTER), 1);
    EXPECT_EQ(log.back().lParam, reinterpret_cast<win::LPARAM>(control));
    control->SetLoadingState(true);
    AddToAdapter(control);
    control->SetLoadingState(false);
    EXPECT_EQ(CountFor("Host", SKC_ADDTOADAPTER), 1);
    // Not on a form: nothing.
    auto* loose = new PlainWin(nullptr, &log);
    AddToAdapter(loose);
    AddToAdapter(nullptr);
    delete loose;
    EXPECT_EQ(CountFor("Host", SKC_ADDTOADAPTER), 1);
    delete f;
    EXPECT_TRUE(HookedComponents.empty());
}

TEST_F(FormBroadcastTest, UpdatingStateComesFromTheParent) {
    SetSections({Section("PANEL", 0x808080), Section("CHILD", 0x404040, 50)});
    auto* parent = Make<SkinnedWin>(form, "Parent", &log, 51);
    parent->skinData->SetSkinSection("PANEL");
    auto* child = Make<SkinnedWin>(parent, "Child", &log, 51);
    child->skinData->SetSkinSection("CHILD");
    parent->HandleNeeded();
    TsCommonData* sd = child->skinData.get();
    sd->UpdatingFlag = false;
    parent->skinData->UpdatingFlag = false;
    parent->skinData->BackgroundStale = false;
    EXPECT_FALSE(sd->GetUpdating());
    parent->skinData->BackgroundStale = true;  // the parent's answer: stale background
    EXPECT_TRUE(sd->GetUpdating());
    parent->skinData->BackgroundStale = false;
    sd->UpdatingFlag = true;
    EXPECT_TRUE(sd->GetUpdating());
    // A container painting on its parent's background answers its own flag only while inactive.
    sd->UpdatingFlag = false;
    sd->StateFlags |= ssNoOwnCache;
    parent->skinData->BackgroundStale = true;
    EXPECT_FALSE(sd->GetUpdating());
}

// The two ways a state's wait ends when its parent's update ends (SKC_PARENTUPDATED): a control
// waits while it or its parent updates and stops waiting at once; a container or handler waits on
// its own flag and keeps waiting while its parent still updates.
TEST_F(FormBroadcastTest, AParentsUpdateEndsTheWaitByTheStatesRule) {
    SetSections({Section("PANEL", 0x808080), Section("CHILD", 0x404040, 50)});
    auto* parent = Make<SkinnedWin>(form, "Parent", &log, 51);
    parent->skinData->SetSkinSection("PANEL");
    auto* child = Make<SkinnedWin>(parent, "Child", &log, 51);
    child->skinData->SetSkinSection("CHILD");
    parent->HandleNeeded();
    TsCommonData* sd = child->skinData.get();
    struct Case {
        const char* name;
        bool ownRule;     // EndOwnWait, else EndParentWait
        bool ownFlag;     // the state's own flag before
        bool parentBusy;  // the parent still updates (its background is stale)
        bool answered;    // the routine's answer
        bool flagAfter;   // the state's own flag after: still waiting
    };
    const Case cases[] = {
        {"control, nothing to wait for", false, false, false, false, false},
        {"control, waiting for the parent", false, false, true, true, false},
        {"control, its own update", false, true, true, true, false},
        {"container, flag not set", true, false, true, false, false},
        {"container, parent done", true, true, false, true, false},
        {"container, parent still busy", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sd->UpdatingFlag = c.ownFlag;
        parent->skinData->UpdatingFlag = false;
        parent->skinData->BackgroundStale = c.parentBusy;
        EXPECT_EQ(c.ownRule ? sd->EndOwnWait() : sd->EndParentWait(), c.answered);
        EXPECT_EQ(sd->UpdatingFlag, c.flagAfter);
    }
}

}  // namespace
}  // namespace qorvel::test
