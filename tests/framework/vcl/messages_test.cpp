// The message path of controls: WindowProc, class handlers, default handler and window procedure;
// component messages and where they come from; exceptions in handlers; mouse enter and leave.
#include <memory>
#include <utility>

#include "tests/framework/vcl/vcl_test_support.h"

namespace qorvel::test {
namespace {

using namespace fw;

// A number from the private range. The probes log this message alone, so the ordinary traffic of a
// window stays out of the expected sequences.
constexpr win::UINT kProbeMsg = win::WM_USER + 77;

// Overrides the three stages a message goes through inside a control and logs each before passing
// it to the base class, so the log shows the order and where a message stopped.
class TProbe : public TCustomControl {
    FW_CLASS(TProbe, TCustomControl)
public:
    explicit TProbe(TComponent* owner) : TCustomControl(owner) {}
    // Not owned, and null by default. Tests that just need a windowed control leave it unset, and
    // the overrides then only call the base class.
    std::vector<std::string>* log = nullptr;
    void WndProc(TMessage& m) override {
        if (m.Msg == kProbeMsg && log) log->push_back("WndProc");
        TCustomControl::WndProc(m);
    }
    void Dispatch(TMessage& m) override {
        if (m.Msg == kProbeMsg && log) {
            log->push_back("Dispatch");
            // A way to tell a handled message from an unhandled one: with WParam 1 it gets the
            // result 42 and the base class is not called, so "Default" must be absent from the
            // log.
            if (m.WParam == 1) {  // handled here: the default handler is not reached
                m.Result = 42;
                return;
            }
        }
        TCustomControl::Dispatch(m);
    }
    void DefaultHandler(TMessage& m) override {
        if (m.Msg == kProbeMsg && log) log->push_back("Default");
        TCustomControl::DefaultHandler(m);
    }
};

// A control without a window, for the colour and mouse tests: its messages come from its parent's
// window and not from one of its own.
class TPaintProbe : public TGraphicControl {
    FW_CLASS(TPaintProbe, TGraphicControl)
public:
    explicit TPaintProbe(TComponent* owner) : TGraphicControl(owner) {}
};

// Logs the messages a control's WindowProc sees, then passes them on.
class MessageRecorder : public TObject {
public:
    // Puts its own method in the place of the control's WindowProc and keeps the former one to
    // call. The control must outlive the recorder, whose destructor still reads it. The output
    // list may be null, in which case only the message numbers are kept.
    MessageRecorder(TControl* c, std::vector<std::string>* out, std::string name)
        : control_(c), out_(out), name_(std::move(name)) {
        old_ = c->WindowProc;
        c->WindowProc = TWndMethod(this, &MessageRecorder::Proc);
    }
    ~MessageRecorder() override {
        // Puts the former method back only if this recorder is still the one installed, so that a
        // hook set later is not thrown out.
        if (control_->WindowProc == TWndMethod(this, &MessageRecorder::Proc)) control_->WindowProc = old_;
    }
    // The installed method is bound to this object's address. A copy would not be the hook, yet
    // its destructor would look at the same control.
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    std::vector<win::UINT> seen;
    // Records before it passes the message on, so a message sent from inside a handler appears
    // after the one that caused it, and one whose handler throws is recorded too.
    void Proc(TMessage& m) {
        seen.push_back(m.Msg);
        if (m.Msg == kProbeMsg && out_) out_->push_back(name_);
        old_(m);
    }
    int Count(win::UINT msg) const { return static_cast<int>(std::count(seen.begin(), seen.end(), msg)); }

private:
    TControl* control_;
    std::vector<std::string>* out_;
    std::string name_;
    TWndMethod old_;
};

class MessagePathTest : public VclTest {};

TEST_F(MessagePathTest, PerformSkipsTheWindowAndSendMessagePassesThroughItsSubclass) {
    auto form = std::make_unique<TForm>(nullptr);
    auto* probe = new TProbe(form.get());
    probe->SetParent(form.get());
    probe->SetBounds(10, 10, 50, 50);
    std::vector<std::string> log;
    probe->log = &log;
    // Asking for the handle creates the window, although the form is never shown. From then on the
    // control can be found by its handle.
    win::HWND h = probe->Handle();
    ASSERT_TRUE(win::IsWindow(h));
    EXPECT_EQ(win::GetClassNameString(h), "TProbe");
    EXPECT_EQ(TWinControl::FindControl(h), probe);

    // The spy watches what reaches the window, while the recorder watches the control's
    // WindowProc. Together they tell a call of Perform(), which goes straight to the WindowProc,
    // from a message sent to the window.
    MessageSpy spy;
    spy.Watch(h);
    MessageRecorder hook(probe, &log, "Hook");

    // Unhandled: every stage in order; handled in Dispatch: the default handler is skipped.
    probe->Perform(kProbeMsg, 0, 0);
    EXPECT_EQ(spy.Count(h, kProbeMsg), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"Hook", "WndProc", "Dispatch", "Default"}));

    log.clear();
    // WParam 1 makes TProbe::Dispatch answer 42. The value comes back as the result of
    // SendMessage, so the result also travels the whole path.
    EXPECT_EQ(win::SendMessage(h, kProbeMsg, 1, 0), 42);
    EXPECT_EQ(spy.Count(h, kProbeMsg), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"Hook", "WndProc", "Dispatch"}));
}

TEST_F(MessagePathTest, ComponentMessagesHaveTheFrameworkNumbers) {
    // The system compares raw numbers.
    EXPECT_EQ(CM_ACTIVATE, 0xB000u);
    EXPECT_EQ(CM_FONTCHANGED, 0xB00Eu);
    EXPECT_EQ(CM_TEXTCHANGED, 0xB012u);
    EXPECT_EQ(CM_MOUSEENTER, 0xB013u);
    EXPECT_EQ(CM_MOUSELEAVE, 0xB014u);
    EXPECT_EQ(CM_SHOWINGCHANGED, 0xB019u);
    EXPECT_EQ(CM_CONTROLLISTCHANGE, 0xB02Cu);
    EXPECT_EQ(CM_RECREATEWND, 0xB033u);
    EXPECT_EQ(CM_MOUSEWHEEL, 0xB043u);
    // The CN_ numbers are the window message plus 0xBC00: WM_COMMAND 0x0111 gives 0xBD11,
    // WM_NOTIFY 0x004E gives 0xBC4E and WM_KEYDOWN 0x0100 gives 0xBD00.
    EXPECT_EQ(CN_COMMAND, 0xBD11u);
    EXPECT_EQ(CN_NOTIFY, 0xBC4Eu);
    EXPECT_EQ(CN_KEYDOWN, 0xBD00u);
}

TEST_F(MessagePathTest, ChangesSendTheirComponentMessages) {
    struct Case {
        const char* what;
        // Gets both controls, because some changes are made to the parent and noticed by the
        // child, as with the parent's colour and font or when it is hidden.
        std::function<void(TCustomControl* parent, TCustomControl* child)> change;
        bool toChild;  // else to the parent
        win::UINT msg;
    };
    const Case cases[] = {
        {"hide", [](TCustomControl*, TCustomControl* c) { c->SetVisible(false); }, true, CM_VISIBLECHANGED},
        {"disable", [](TCustomControl*, TCustomControl* c) { c->SetEnabled(false); }, true,
         CM_ENABLEDCHANGED},
        {"caption", [](TCustomControl*, TCustomControl* c) { c->SetCaption("x"); }, true, CM_TEXTCHANGED},
        {"color", [](TCustomControl*, TCustomControl* c) { c->SetColor(clRed); }, true, CM_COLORCHANGED},
        {"font", [](TCustomControl*, TCustomControl* c) { c->Font()->SetSize(14); }, true, CM_FONTCHANGED},
        {"parent color", [](TCustomControl* p, TCustomControl*) { p->SetColor(clLime); }, true,
         CM_PARENTCOLORCHANGED},
        {"parent font", [](TCustomControl* p, TCustomControl*) { p->Font()->SetName("Arial"); }, true,
         CM_PARENTFONTCHANGED},
        {"parent hidden", [](TCustomControl* p, TCustomControl*) { p->SetVisible(false); }, true,
         CM_SHOWINGCHANGED},
        {"bidi", [](TCustomControl*, TCustomControl* c) { c->SetBiDiMode(bdRightToLeft); }, true,
         CM_BIDIMODECHANGED},
        {"child added", [](TCustomControl* p, TCustomControl*) { (new TProbe(p))->SetParent(p); }, false,
         CM_CONTROLLISTCHANGE},
        {"recreate", [](TCustomControl*, TCustomControl* c) { c->RecreateWnd(); }, true, CM_RECREATEWND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case, so that a change such as hiding the parent does not carry over
        // into the next one.
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        auto* parent = new TProbe(form.get());
        parent->SetParent(form.get());
        parent->SetBounds(0, 0, 200, 100);
        auto* child = new TProbe(form.get());
        child->SetParent(parent);
        child->SetBounds(5, 5, 50, 20);
        form->Show();
        // Attached after the form is shown, so that messages from building the window do not count
        // as the effect of the change. Being declared after the form, the recorders are also
        // destroyed first and unhook themselves from living controls.
        MessageRecorder pr(parent, nullptr, "");
        MessageRecorder cr(child, nullptr, "");
        c.change(parent, child);
        // At least one, since a change may lead to the same message more than once.
        EXPECT_GE((c.toChild ? cr : pr).Count(c.msg), 1);
    }
}

TEST_F(MessagePathTest, ParentColorAndFontFollowTheParentUntilSetLocally) {
    auto form = std::make_unique<TForm>(nullptr);
    auto* parent = new TProbe(form.get());
    parent->SetParent(form.get());
    parent->SetColor(clYellow);
    parent->Font()->SetSize(12);
    auto* child = new TPaintProbe(form.get());
    // Taking a parent adopts the colour and font it has at that moment, so the values set before
    // this line must show at once.
    child->SetParent(parent);
    EXPECT_EQ(child->Color(), clYellow);
    EXPECT_EQ(child->Font()->Size(), 12);
    EXPECT_TRUE(child->ParentColor());

    parent->SetColor(clAqua);
    EXPECT_EQ(child->Color(), clAqua);
    // A colour of the control's own switches ParentColor off, and the parent's later navy no
    // longer reaches it. Turning ParentColor on again takes the parent's present colour at once,
    // without waiting for its next change.
    child->SetColor(clRed);
    EXPECT_FALSE(child->ParentColor());
    parent->SetColor(clNavy);
    EXPECT_EQ(child->Color(), clRed);
    child->SetParentColor(true);
    EXPECT_EQ(child->Color(), clNavy);
}

TEST_F(MessagePathTest, ExceptionInAHandlerIsShownAndTheLoopGoesOn) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // A dot follows a last character beyond '.'; texts that end in '.', '!' or ')' stay as they are.
    const Case cases[] = {{"Boom", "Boom."}, {"Done.", "Done."},    {"Stop!", "Stop!"},
                          {"(x)", "(x)"},    {"Ошибка", "Ошибка."}, {"", ""}};
    // The comparison is by character value: '!' is 33 and ')' is 41, both below '.' at 46, so they
    // get no dot, while 'm' at 109 does. An empty text has no last character and stays empty, but
    // its box is still shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 200);
        auto* probe = new TProbe(form.get());
        probe->SetParent(form.get());
        probe->SetBounds(10, 10, 100, 50);
        EventLog clicks;
        struct Thrower : TObject {
            const char* text;
            int* count;
            void Click(TObject*) {
                // Counts before it throws, so the number tells how often the handler was entered,
                // even though it never returns normally.
                ++*count;
                throw EConvertError(text);
            }
        } thrower;
        int count = 0;
        thrower.text = c.message;
        thrower.count = &count;
        probe->OnClick = TNotifyEvent(&thrower, &Thrower::Click);
        form->Show();
        Process();
        // Drops whatever was recorded while the form came up, so the single box expected below
        // must come from the click.
        boxes.clear();
        win::POINT p = ClientPoint(probe->Handle(), 20, 20);
        Click(p);
        Process();
        // Stops the test if there is no box, because the lines below read the first one.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.shown);
        EXPECT_EQ(boxes[0].caption, Application->Title());
        EXPECT_EQ(boxes[0].type & win::MB_ICONMASK, win::MB_ICONERROR);
        EXPECT_EQ(boxes[0].buttons, (std::vector<int>{win::IDOK}));
        // The program goes on: the next click is handled (and shown) again.
        Click(p);
        Process();
        EXPECT_EQ(count, 2);
        EXPECT_EQ(boxes.size(), 2u);
    }
}

// With a handler set, the application calls it instead of showing a box. The thrown
// std::runtime_error is not a framework exception, yet the handler receives it as an Exception
// with the same text.
TEST_F(MessagePathTest, OnExceptionReplacesTheBox) {
    struct Catcher : TObject {
        std::string seen;
        void Handle(TObject*, const Exception& e) { seen = e.Message(); }
    } catcher;
    Application->OnException = TExceptionEvent(&catcher, &Catcher::Handle);
    auto form = std::make_unique<TForm>(nullptr);
    // Creates the window without showing the form, since the test only sends a message to it.
    form->HandleNeeded();
    struct Thrower : TObject {
        void Proc(TMessage&) { throw std::runtime_error("plain"); }
    } thrower;
    // From here on each message that reaches the form's WindowProc throws, so only the probe
    // message is sent before the method is put back.
    form->WindowProc = TWndMethod(&thrower, &Thrower::Proc);
    win::SendMessage(form->Handle(), kProbeMsg, 0, 0);
    // Must come before the form is destroyed, because its closing messages would otherwise run
    // into the throwing method. WndProc is virtual, so binding it through TControl still reaches
    // the form's own version.
    form->WindowProc = TWndMethod(form.get(), &TControl::WndProc);
    EXPECT_EQ(catcher.seen, "plain");
    EXPECT_TRUE(boxes.empty());
}

// EAbort ends an operation quietly. The first message is sent without an OnException handler and
// must show no box; the second is sent with one, which must not be called.
TEST_F(MessagePathTest, SilentExceptionIsNeitherShownNorHandedToTheHandler) {
    struct Catcher : TObject {
        int calls = 0;
        void Handle(TObject*, const Exception&) { ++calls; }
    } catcher;
    auto form = std::make_unique<TForm>(nullptr);
    form->HandleNeeded();
    struct Thrower : TObject {
        void Proc(TMessage&) { throw EAbort("quiet"); }
    } thrower;
    form->WindowProc = TWndMethod(&thrower, &Thrower::Proc);
    win::SendMessage(form->Handle(), kProbeMsg, 0, 0);
    EXPECT_TRUE(boxes.empty());
    Application->OnException = TExceptionEvent(&catcher, &Catcher::Handle);
    win::SendMessage(form->Handle(), kProbeMsg, 0, 0);
    form->WindowProc = TWndMethod(form.get(), &TControl::WndProc);
    EXPECT_EQ(catcher.calls, 0);
    EXPECT_TRUE(boxes.empty());
}

class MouseTrackTest : public VclTest {};

TEST_F(MouseTrackTest, GraphicAndWindowedControlsGetEnterAndLeave) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, 400, 300);
    auto* panel = new TProbe(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 300, 200);
    auto* g1 = new TPaintProbe(form.get());
    g1->SetParent(panel);
    g1->SetBounds(10, 10, 50, 50);
    auto* g2 = new TPaintProbe(form.get());
    g2->SetParent(panel);
    g2->SetBounds(100, 10, 50, 50);
    auto* hidden = new TPaintProbe(form.get());
    hidden->SetParent(panel);
    hidden->SetBounds(200, 10, 50, 50);
    // A hidden control still has its bounds, so the test can point at its place and expect the
    // panel below to be found.
    hidden->SetVisible(false);
    form->Show();
    Process();

    std::vector<std::string> log;
    // Writes the enter and leave messages of four controls into one list. A list for each control
    // would not show that the old control is left before the new one is entered.
    struct Watch : TObject {
        std::vector<std::string>* log;
        std::string name;
        TWndMethod old;
        void Proc(TMessage& m) {
            if (m.Msg == CM_MOUSEENTER) log->push_back("enter " + name);
            if (m.Msg == CM_MOUSELEAVE) log->push_back("leave " + name);
            old(m);
        }
    };
    // The hooks are bound to the addresses of these elements, so the array has to stay in place
    // while they are installed.
    Watch w[4];
    TControl* ctls[4] = {panel, g1, g2, hidden};
    const char* names[4] = {"panel", "g1", "g2", "hidden"};
    for (int i = 0; i < 4; ++i) {
        w[i].log = &log;
        w[i].name = names[i];
        w[i].old = ctls[i]->WindowProc;
        ctls[i]->WindowProc = TWndMethod(&w[i], &Watch::Proc);
    }
    win::HWND ph = panel->Handle();
    // Only the innermost control under the mouse is entered: the first move goes straight to g1,
    // at 10 to 60, and the panel around it gets nothing. 110 lies in g2, and 210 in the hidden
    // control, so it counts for the panel.
    MoveMouse(ClientPoint(ph, 20, 20));
    MoveMouse(ClientPoint(ph, 25, 25));  // no change: no messages
    MoveMouse(ClientPoint(ph, 110, 20));
    MoveMouse(ClientPoint(ph, 210, 20));  // over the hidden one: the panel
    MoveMouse(win::POINT{900, 900});      // out of every window
    Process();
    EXPECT_EQ(log, (std::vector<std::string>{"enter g1", "leave g1", "enter g2", "leave g2", "enter panel",
                                             "leave panel"}));
    // The watchers are destroyed before the form, so the former methods have to be back by then,
    // or the controls would call into dead objects while the form goes down.
    for (int i = 0; i < 4; ++i) ctls[i]->WindowProc = w[i].old;
}

TEST_F(MouseTrackTest, GraphicControlInsideAChildWindowKeepsTheMouseWhenComingFromTheForm) {
    // The form's own leave notice, sent as the cursor goes from the form into the child window, must
    // not take the mouse from a graphic control of that child window.
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, 400, 300);
    auto* panel = new TProbe(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 300, 200);
    auto* g = new TPaintProbe(form.get());
    g->SetParent(panel);
    g->SetBounds(10, 10, 50, 50);
    form->Show();
    Process();
    // The second round starts with the graphic control as the last one under the mouse, so the way
    // back to the form and in again is covered too.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The panel ends at 300 by 200, so this point belongs to the form itself.
        MoveMouse(ClientPoint(form->Handle(), 350, 250));
        EXPECT_EQ(MouseControl(), form.get());
        MoveMouse(ClientPoint(panel->Handle(), 20, 20));
        // Lets the form's pending leave notice arrive before the check, since that is the message
        // that could take the mouse away from the graphic control.
        Process();
        EXPECT_EQ(MouseControl(), g);
    }
    MoveMouse(win::POINT{900, 900});
    Process();
}

TEST_F(MouseTrackTest, ClicksReachTheGraphicControlUnderTheMouse) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(50, 50, 300, 200);
    auto* g = new TPaintProbe(form.get());
    g->SetParent(form.get());
    g->SetBounds(40, 30, 60, 40);
    struct Clicks : TObject {
        int clicks = 0;
        int downX = -1, downY = -1;
        void OnClick(TObject*) { ++clicks; }
        void OnDown(TObject*, TMouseButton, TShiftState, int x, int y) {
            downX = x;
            downY = y;
        }
    } rec;
    g->OnClick = TNotifyEvent(&rec, &Clicks::OnClick);
    g->OnMouseDown = TMouseEvent(&rec, &Clicks::OnDown);
    form->Show();
    Process();
    // The handler gets coordinates relative to the control: the form's point 45, 35 minus the
    // control's corner at 40, 30 gives 5, 5.
    Click(ClientPoint(form->Handle(), 45, 35));
    Process();
    EXPECT_EQ(rec.clicks, 1);
    EXPECT_EQ(rec.downX, 5);
    EXPECT_EQ(rec.downY, 5);
    // Pressed on the control, released outside it: no click.
    MouseDown(ClientPoint(form->Handle(), 45, 35));
    // The control ends at 100 by 70, so this release lies outside it, and the count must stay at
    // the 1 from the click before.
    MouseUp(ClientPoint(form->Handle(), 200, 150));
    Process();
    EXPECT_EQ(rec.clicks, 1);
}

// The control a point of a parent lies on: the topmost one there that is shown, enabled unless
// disabled ones are asked for, and graphic unless windowed ones are asked for.
TEST_F(MouseTrackTest, ControlAtPosFindsTheTopmostControlTheFlagsAllow) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, 400, 300);
    // Places a control at the given left edge, 100 wide and 50 high. Each call puts its control
    // above the earlier ones, so the order of the calls below is the stacking order the cases rely
    // on.
    auto put = [&](TControl* c, int left) {
        c->SetParent(form.get());
        c->SetBounds(left, 10, 100, 50);
        return c;
    };
    // From the bottom up at x 10..110: a graphic control, a disabled graphic one over it, a windowed
    // one over both (x 60..160), and a hidden graphic one on top.
    TControl* graphic = put(new TPaintProbe(form.get()), 10);
    TControl* disabled = put(new TPaintProbe(form.get()), 10);
    disabled->SetEnabled(false);
    TControl* windowed = put(new TProbe(form.get()), 60);
    TControl* hidden = put(new TPaintProbe(form.get()), 10);
    hidden->SetVisible(false);
    // One point and one pair of flags for each case. At x 20 only the graphic controls lie, at 80
    // the windowed one covers them, and at 140 it is alone. The hidden control covers the first
    // two points and must not be returned for either.
    struct Case {
        const char* what;
        win::POINT p;
        bool allowDisabled, allowWinControls;
        TControl* expected;
    };
    const Case cases[] = {
        {"graphic ones only, the disabled one passed over", {20, 20}, false, false, graphic},
        {"the disabled one when asked for", {20, 20}, true, false, disabled},
        {"the windowed one passed over", {80, 20}, false, false, graphic},
        {"the windowed one when asked for", {80, 20}, false, true, windowed},
        {"the windowed one alone, passed over", {140, 20}, true, false, nullptr},
        {"the windowed one alone, asked for", {140, 20}, true, true, windowed},
        {"nothing there", {300, 200}, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(form->ControlAtPos(c.p, c.allowDisabled, c.allowWinControls), c.expected);
    }
}

// A control whose OnMouseEnter frees it, reached by the mouse moving onto it: the move that raised
// the event is done with, and neither the freed control nor its window is touched again (the
// sanitizer build sees a touch). A windowed control and a graphic one.
TEST_F(MouseTrackTest, AControlFreedByItsOwnMouseEnterIsNotTouchedAgain) {
    struct Freer : TObject {
        TControl* victim = nullptr;
        // The pointer is cleared before the delete, so a second call cannot free the control
        // twice, and a null pointer afterwards proves that the handler ran.
        void Free(TObject*) { delete std::exchange(victim, nullptr); }
    };
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "graphic");
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 200);
        TControl* c = windowed ? static_cast<TControl*>(new TProbe(form.get()))
                               : static_cast<TControl*>(new TPaintProbe(form.get()));
        c->SetParent(form.get());
        c->SetBounds(20, 20, 80, 40);
        form->Show();
        Process();
        Freer freer;
        // The form would free the control as its owner. Deleting it earlier is allowed because its
        // destructor takes it out of the form, which the count of 0 below confirms.
        freer.victim = c;
        c->OnMouseEnter = TNotifyEvent(&freer, &Freer::Free);
        MoveMouse(ClientPoint(form->Handle(), 40, 30));
        Process();
        EXPECT_EQ(freer.victim, nullptr);
        EXPECT_EQ(form->ControlCount(), 0);
        // The form goes on answering the mouse.
        MoveMouse(ClientPoint(form->Handle(), 200, 150));
        Process();
        // The control last noted under the mouse was the freed one, so the next move must replace
        // it with the form without using it.
        EXPECT_EQ(MouseControl(), form.get());
        // Moves the mouse off the form before it is destroyed at the end of the round, so the next
        // round starts with the pointer outside.
        MoveMouse(win::POINT{900, 900});
        Process();
    }
}

}  // namespace
}  // namespace qorvel::test
