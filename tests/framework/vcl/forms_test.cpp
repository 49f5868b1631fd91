// Forms from descriptions, showing and closing, modal loops with timers, the application's loop,
// frames, scroll boxes, the screen and the synchronisation of worker threads.
#include <atomic>
#include <memory>
#include <thread>

#include "framework/rtl/formstream.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/edit.h"
#include "platform/win/presenter.h"
#include "tests/framework/vcl/vcl_test_support.h"

namespace qorvel::test {
namespace {

using namespace fw;

// Drives forms the way a program does and checks the outcome through both the framework's
// properties and the window calls. Tests that need a full form read kFormText into a TTestForm.
// Names in the text are matched to its published methods, and the log it keeps is compared as one
// joined string. Posted input and messages take effect when Process() runs the queue, while timers
// follow the test's clock, so expected times and tick counts can be exact. Other tests build plain
// forms in code or read small descriptions of their own.
class TTestBox : public TCustomControl {
    FW_CLASS(TTestBox, TCustomControl)
public:
    explicit TTestBox(TComponent* owner) : TCustomControl(owner) {}
};

// Records its events in call order. The close handlers answer from fields that a test sets
// beforehand, so one class serves every way of closing.
class TTestForm : public TForm {
    FW_CLASS(TTestForm, TForm)
public:
    explicit TTestForm(TComponent* owner) : TForm(owner) {}
    EventLog events;
    void FormCreate(TObject*) { events.Note("create"); }
    void FormShow(TObject*) { events.Note("show"); }
    void FormClose(TObject*, TCloseAction& action) {
        events.Note("close");
        action = closeAction;
    }
    void FormCloseQuery(TObject*, bool& canClose) {
        events.Note("query");
        canClose = allowClose;
    }
    // The log dies with the form, so destruction is reported through a pointer to a flag outside
    // it. That flag must outlive the form; a null pointer means no one is listening.
    void FormDestroy(TObject*) {
        if (destroyed) *destroyed = true;
    }
    void ItemClick(TObject* s) { events.Note("item " + static_cast<TComponent*>(s)->Name()); }
    void TimerTick(TObject*) { ++ticks; }
    TCloseAction closeAction = caHide;
    bool allowClose = true;
    bool* destroyed = nullptr;
    int ticks = 0;
    // These strings must match the handler names in kFormText letter for letter, because reading
    // the description binds events such as OnCreate = FormCreate by name.
    static void Publish(TPublisher<TTestForm>& p) {
        p.Method("FormCreate", &TTestForm::FormCreate);
        p.Method("FormShow", &TTestForm::FormShow);
        p.Method("FormClose", &TTestForm::FormClose);
        p.Method("FormCloseQuery", &TTestForm::FormCloseQuery);
        p.Method("FormDestroy", &TTestForm::FormDestroy);
        p.Method("ItemClick", &TTestForm::ItemClick);
        p.Method("TimerTick", &TTestForm::TimerTick);
    }
};

// The boxes are listed out of visual order (Bottom1, Top2, Top1) so that alignment has to go by
// position, not by order of reading. Menu and PopupMenu name components that come later in the
// text, so such references can be settled only after those are read. Timer1 starts disabled and
// stays quiet until a test enables it.
const char* kFormText = R"(object TestForm: TTestForm
  Left = 120
  Top = 80
  Width = 400
  Height = 300
  Caption = 'Проба'
  Menu = MainMenu1
  OnCreate = FormCreate
  OnShow = FormShow
  OnClose = FormClose
  OnCloseQuery = FormCloseQuery
  object Bottom1: TTestBox
    Left = 0
    Top = 200
    Width = 100
    Height = 30
    Align = alBottom
  end
  object Top2: TTestBox
    Left = 0
    Top = 40
    Width = 100
    Height = 20
    Align = alTop
  end
  object Top1: TTestBox
    Left = 0
    Top = 0
    Width = 100
    Height = 40
    Align = alTop
    object Inner: TTestBox
      Left = 4
      Top = 4
      Width = 10
      Height = 10
    end
  end
  object Client: TTestBox
    Left = 0
    Top = 0
    Width = 10
    Height = 10
    Align = alClient
    PopupMenu = PopupMenu1
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 100
    OnTimer = TimerTick
  end
  object MainMenu1: TMainMenu
    object FileItem: TMenuItem
      Caption = '&File'
      object OpenItem: TMenuItem
        Caption = '&Open'
        ShortCut = 16463
        OnClick = ItemClick
      end
    end
    object ExitItem: TMenuItem
      Caption = 'E&xit'
      OnClick = ItemClick
    end
  end
  object PopupMenu1: TPopupMenu
    object CopyItem: TMenuItem
      Caption = 'Copy'
      OnClick = ItemClick
    end
  end
end
)";

class FormsTest : public VclTest {
protected:
    // The base fixture comes first. The box class must be registered because the reader creates
    // nested objects from their class names. The terminated flag is cleared because the test that
    // runs the application's loop leaves it set.
    void SetUp() override {
        VclTest::SetUp();
        RegisterClasses<TTestBox>();
        Application->ClearTerminated();
    }
};

TEST_F(FormsTest, AFormIsBuiltFromItsDescription) {
    auto form = std::make_unique<TTestForm>(nullptr);
    ReadComponentFromText(form.get(), kFormText, "test.dfm");
    // Called by hand after the read, so that OnCreate is already bound when it is raised. Called
    // before the read, it would find no handler and the log would stay empty.
    form->AfterConstruction();
    EXPECT_EQ(form->events.Joined(), "create");
    EXPECT_EQ(form->Caption(), "Проба");
    EXPECT_EQ(form->Left(), 120);
    auto* top1 = dynamic_cast<TTestBox*>(form->FindComponent("Top1"));
    auto* top2 = dynamic_cast<TTestBox*>(form->FindComponent("Top2"));
    auto* bottom = dynamic_cast<TTestBox*>(form->FindComponent("Bottom1"));
    auto* client = dynamic_cast<TTestBox*>(form->FindComponent("Client"));
    auto* inner = dynamic_cast<TTestBox*>(form->FindComponent("Inner"));
    ASSERT_TRUE(top1 && top2 && bottom && client && inner);
    // Nesting in the text sets the parent, not the owner: Inner sits in Top1 but belongs to the
    // form, which is why the form's FindComponent finds it.
    EXPECT_EQ(inner->Parent(), top1);
    EXPECT_EQ(inner->Owner(), form.get());
    ASSERT_NE(form->Menu(), nullptr);
    // Only the top level counts, FileItem and ExitItem; OpenItem is a child of FileItem.
    EXPECT_EQ(form->Menu()->Items()->Count(), 2);
    EXPECT_EQ(client->PopupMenu(), form->FindComponent("PopupMenu1"));
    auto* timer = dynamic_cast<TTimer*>(form->FindComponent("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->Interval(), 100u);
    EXPECT_FALSE(timer->Enabled());

    form->Show();
    Process();
    // The aligned panels were placed in the order of their positions, after loading.
    win::RECT cr = form->ClientRect();
    EXPECT_EQ(top1->Top(), 0);
    EXPECT_EQ(top2->Top(), 40);
    EXPECT_EQ(bottom->Top(), cr.bottom - 30);
    // Top1 takes 0 to 40 and Top2 40 to 60, so the client box starts at 60. With the 30 of Bottom1
    // also gone, 60 + 30 = 90 is missing from its height. The sizes written for it in the text, 10
    // by 10, are overridden.
    EXPECT_EQ(client->Top(), 60);
    EXPECT_EQ(client->Height(), cr.bottom - 90);
    EXPECT_EQ(client->Width(), cr.right);
    EXPECT_EQ(form->events.Joined(), "create,show");
    EXPECT_EQ(win::GetWindowTextString(form->Handle()), "Проба");
    EXPECT_TRUE(win::GetMenu(form->Handle()) != nullptr);
}

TEST_F(FormsTest, AFormWithoutDescriptionReportsTheMissingResource) {
    // It has no FW_CLASS of its own, so the class name it reports is the inherited one and the
    // expected message names TForm.
    struct TNoResourceForm : public TForm {
        explicit TNoResourceForm(TComponent* o) : TForm(o) {}
        void Load() { InitInheritedForm(); }
    };
    TNoResourceForm form(nullptr);
    try {
        form.Load();
        FAIL() << "no exception";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource TForm not found");
    }
}

TEST_F(FormsTest, AlphaBlendMakesTheWindowLayeredAndCreateNewIsEmpty) {
    std::unique_ptr<TForm> form(TForm::CreateNew(nullptr));
    EXPECT_EQ(form->ControlCount(), 0);
    // 300 does not fit in a byte: it has to be held at 255, where plain truncation would give 44.
    form->SetAlphaBlendValue(300);
    EXPECT_EQ(form->AlphaBlendValue(), 255);
    // Value and switch are both set before the form is shown, so the window must pick them up from
    // the form's properties.
    form->SetAlphaBlendValue(128);
    form->SetAlphaBlend(true);
    form->Show();
    Process();
    EXPECT_TRUE(win::GetWindowLongPtr(form->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED);
    win::BYTE alpha = 0;
    win::DWORD flags = 0;
    ASSERT_TRUE(win::GetLayeredWindowAttributes(form->Handle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_TRUE(flags & win::LWA_ALPHA);
    // Switching the blend off must also act on a window that is already on the screen, without
    // showing it again.
    form->SetAlphaBlend(false);
    EXPECT_FALSE(win::GetWindowLongPtr(form->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED);
}

TEST_F(FormsTest, CloseRunsCloseQueryAndTheCloseAction) {
    // visibleAfter and state are compared only when the form survives, so in the "free" row they
    // have no effect.
    struct Case {
        const char* what;
        bool allow;
        TCloseAction action;
        bool visibleAfter;
        bool destroyedAfter;
        TWindowState state;
    };
    const Case cases[] = {
        {"refused", false, caHide, true, false, wsNormal},
        {"hide", true, caHide, false, false, wsNormal},
        {"none", true, caNone, true, false, wsNormal},
        {"minimize", true, caMinimize, true, false, wsMinimized},
        {"free", true, caFree, false, true, wsNormal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A raw pointer, because with caFree the form goes away by itself and a smart pointer
        // would delete it a second time. The rows whose form survives delete it at the end of the
        // loop.
        auto* form = new TTestForm(nullptr);
        ReadComponentFromText(form, kFormText, "test.dfm");
        bool destroyed = false;
        form->destroyed = &destroyed;
        // The description does not mention OnDestroy, so it is bound here.
        form->OnDestroy = TNotifyEvent(form, &TTestForm::FormDestroy);
        form->allowClose = c.allow;
        form->closeAction = c.action;
        form->AfterConstruction();
        form->Show();
        Process();
        // Through the window: WM_CLOSE as the close box sends it.
        win::PostMessage(form->Handle(), win::WM_CLOSE, 0, 0);
        // The posted WM_CLOSE is handled only while the queue runs, and with caFree the form must
        // be gone by the time this returns.
        Process();
        EXPECT_EQ(destroyed, c.destroyedAfter);
        if (!destroyed) {
            EXPECT_EQ(form->Visible(), c.visibleAfter);
            EXPECT_EQ(form->WindowState(), c.state);
            // Only the first entry is compared, since what follows depends on how far the closing
            // got in each row. The delete below still writes to the local flag, which is alive
            // until the end of the pass.
            EXPECT_EQ(form->events.log.front(), "create");
            delete form;
        }
    }
}

TEST_F(FormsTest, ModalLoopKeepsEveryTimerRunning) {
    auto owner = std::make_unique<TForm>(nullptr);
    owner->SetBounds(10, 10, 300, 200);
    owner->Show();
    auto* background = new TTimer(owner.get());
    background->SetInterval(30);
    int backgroundTicks = 0;
    struct Counter : TObject {
        int* n;
        void Tick(TObject*) { ++*n; }
    } bg{};
    bg.n = &backgroundTicks;
    background->OnTimer = TNotifyEvent(&bg, &Counter::Tick);

    auto dialog = std::make_unique<TForm>(nullptr);
    dialog->SetBounds(50, 50, 200, 100);
    auto* timer = new TTimer(dialog.get());
    timer->SetInterval(50);
    // Closes the dialog from inside its own modal loop: the fifth tick sets the modal result, and
    // ShowModal then returns it. ownerDisabled is overwritten on each tick, so the value checked
    // afterwards is that of the last one.
    struct Closer : TObject {
        TForm* form;
        int ticks = 0;
        bool ownerDisabled = false;
        win::HWND owner;
        void Tick(TObject*) {
            ++ticks;
            ownerDisabled = !win::IsWindowEnabled(owner);
            if (ticks == 5) form->SetModalResult(mrOk);
        }
    } closer;
    closer.form = dialog.get();
    // The handle is taken while the owner is shown, so the ticks can ask the window itself whether
    // it is enabled.
    closer.owner = owner->Handle();
    timer->OnTimer = TNotifyEvent(&closer, &Closer::Tick);
    std::uint64_t start = clock.Now();
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(closer.ticks, 5);
    EXPECT_TRUE(closer.ownerDisabled);
    EXPECT_TRUE(win::IsWindowEnabled(owner->Handle()));
    // Five ticks of 50 ms make exactly 250 ms on the test's clock. The equality would not hold
    // against real time.
    EXPECT_EQ(clock.Now() - start, 250u);
    // 250 ms contain eight full periods of 30 ms (240 ms), so a timer outside the dialog must have
    // gone on firing during the modal loop.
    EXPECT_GE(backgroundTicks, 8);
    EXPECT_FALSE(dialog->Visible());
    // A visible form cannot be made modal.
    owner->Show();
    EXPECT_THROW(owner->ShowModal(), EInvalidOperation);
}

TEST_F(FormsTest, TimerIntervalZeroNeverFiresAndEnablingRestartsThePeriod) {
    auto form = std::make_unique<TForm>(nullptr);
    auto* t = new TTimer(form.get());
    int ticks = 0;
    struct Counter : TObject {
        int* n;
        void Tick(TObject*) { ++*n; }
    } c{};
    c.n = &ticks;
    t->OnTimer = TNotifyEvent(&c, &Counter::Tick);
    t->SetInterval(100);
    clock.Advance(250);
    // Periods end at 100 and 200 ms; the remaining 50 ms already count towards the third one.
    EXPECT_EQ(ticks, 2);
    clock.Advance(40);  // 90 ms into the period
    t->SetEnabled(false);
    t->SetEnabled(true);  // a new period starts now
    // Had the old period gone on, 90 + 60 = 150 ms would have passed its end. The count staying at
    // 2 shows that enabling started a new one.
    clock.Advance(60);
    EXPECT_EQ(ticks, 2);
    // 60 + 40 = 100 ms since the restart, so the third tick is due exactly now.
    clock.Advance(40);
    EXPECT_EQ(ticks, 3);
    // Enabled is not touched: the zero interval alone must keep the timer silent, even over 1000
    // ms.
    t->SetInterval(0);
    clock.Advance(1000);
    EXPECT_EQ(ticks, 3);
}

TEST_F(FormsTest, RunEndsWhenTheMainFormCloses) {
    auto* main = Application->CreateForm<TTestForm>();
    ReadComponentFromText(main, kFormText, "test.dfm");
    // The first form created became the main form; a later one must not take its place.
    auto* second = Application->CreateForm<TForm>();
    EXPECT_EQ(Application->MainForm(), main);
    auto* timer = dynamic_cast<TTimer*>(main->FindComponent("Timer1"));
    struct Closer : TObject {
        TTestForm* form;
        void Tick(TObject*) {
            // Closing on the third tick ends Run() even though the close action is the default
            // caHide, which leaves the form object alive for the checks below.
            if (++form->ticks == 3) form->Close();
        }
    } closer;
    closer.form = main;
    // Replaces the TimerTick handler bound by the description, so that ticks are counted only
    // once, by the closer.
    timer->OnTimer = TNotifyEvent(&closer, &Closer::Tick);
    timer->SetEnabled(true);
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(main->ticks, 3);
    // There is no "create" because the handlers were bound by the read, after CreateForm had
    // returned, and AfterConstruction is not called here. "show" appears without a call to Show():
    // the loop shows the main form.
    EXPECT_EQ(main->events.Joined(), "show,query,close");
    delete second;
    delete main;
    // Deleting the main form must clear the application's pointer to it, or later tests would find
    // a dangling one.
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(FormsTest, ActivationMovesBetweenForms) {
    EventLog log;
    struct Ev : TObject {
        EventLog* log;
        void Act(TObject* s) { log->Note("activate " + static_cast<TComponent*>(s)->Name()); }
        void Deact(TObject* s) { log->Note("deactivate " + static_cast<TComponent*>(s)->Name()); }
    } ev;
    auto a = std::make_unique<TForm>(nullptr);
    auto b = std::make_unique<TForm>(nullptr);
    a->SetName("A");
    b->SetName("B");
    // The two forms lie side by side, 0 to 200 and 300 to 500, so the click below reaches A
    // without B covering it.
    a->SetBounds(0, 0, 200, 100);
    b->SetBounds(300, 0, 200, 100);
    ev.log = &log;
    for (TForm* f : {a.get(), b.get()}) {
        f->OnActivate = TNotifyEvent(&ev, &Ev::Act);
        f->OnDeactivate = TNotifyEvent(&ev, &Ev::Deact);
    }
    a->Show();
    Process();
    b->Show();
    Process();
    Click(ClientPoint(a->Handle(), 10, 10));
    Process();
    // The form that loses activation is told before the one that gains it. The last pair comes
    // from the click alone, not from a Show().
    EXPECT_EQ(log.Joined(), "activate A,deactivate A,activate B,deactivate B,activate A");
    EXPECT_EQ(Screen->ActiveCustomForm(), a.get());
    EXPECT_EQ(Screen->ActiveForm(), a.get());
    EXPECT_GE(Screen->FormCount(), 2);
    // The active form is expected at index 0 of the screen's list.
    EXPECT_EQ(Screen->CustomForms(0), a.get());
}

TEST_F(FormsTest, BorderStyleAndStayOnTopShapeTheWindow) {
    // wantStyle and wantEx list bits that must all be present, noStyle bits that must all be
    // absent; bits in neither go unchecked.
    struct Case {
        TFormBorderStyle border;
        TFormStyle style;
        win::DWORD wantStyle;
        win::DWORD noStyle;
        win::DWORD wantEx;
    };
    const Case cases[] = {
        {bsSizeable, fsNormal, win::WS_CAPTION | win::WS_THICKFRAME | win::WS_SYSMENU | win::WS_MAXIMIZEBOX,
         win::WS_CHILD, 0},
        {bsDialog, fsNormal, win::WS_CAPTION | win::WS_POPUP, win::WS_THICKFRAME | win::WS_MAXIMIZEBOX,
         win::WS_EX_DLGMODALFRAME},
        {bsNone, fsStayOnTop, win::WS_POPUP, win::WS_CAPTION, win::WS_EX_TOPMOST},
        {bsToolWindow, fsNormal, win::WS_CAPTION, win::WS_THICKFRAME, win::WS_EX_TOOLWINDOW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.border));
        auto f = std::make_unique<TForm>(nullptr);
        f->SetBorderStyle(c.border);
        f->SetFormStyle(c.style);
        f->Show();
        auto style = static_cast<win::DWORD>(win::GetWindowLong(f->Handle(), win::GWL_STYLE));
        auto ex = static_cast<win::DWORD>(win::GetWindowLong(f->Handle(), win::GWL_EXSTYLE));
        // Comparing with the mask itself requires every bit in it; a test for a nonzero result
        // would pass with just one.
        EXPECT_EQ(style & c.wantStyle, c.wantStyle);
        EXPECT_EQ(style & c.noStyle, 0u);
        EXPECT_EQ(ex & c.wantEx, c.wantEx);
        EXPECT_EQ(win::GetClassNameString(f->Handle()), "TForm");
    }
}

TEST_F(FormsTest, PositionCentresTheFormOnFirstShow) {
    auto f = std::make_unique<TForm>(nullptr);
    f->SetBounds(0, 0, 400, 300);
    f->SetPosition(poScreenCenter);
    f->Show();
    // On the 1920 by 1080 screen this gives Left = 760 and Top = 390, replacing the 0, 0 set
    // above. The position is already right when Show() returns.
    EXPECT_EQ(f->Left(), (Screen->Width() - 400) / 2);
    EXPECT_EQ(f->Top(), (Screen->Height() - 300) / 2);
    EXPECT_EQ(Screen->Width(), 1920);
    EXPECT_EQ(Screen->Height(), 1080);
    EXPECT_EQ(Screen->MonitorCount(), 1);
    EXPECT_TRUE(Screen->Monitors(0)->Primary());
}

// Adds no behaviour; it supplies the class name that the frame descriptions below use.
class TTestFrame : public TFrame {
    FW_CLASS(TTestFrame, TFrame)
public:
    explicit TTestFrame(TComponent* owner) : TFrame(owner) {}
};

TEST_F(FormsTest, AFrameIsAContainerBuiltAtRunTime) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* holder = new TTestBox(form.get());
    holder->SetParent(form.get());
    holder->SetBounds(10, 10, 200, 150);
    auto* frame = new TTestFrame(form.get());
    // The frame is the root of its own description, so Pic is owned by the frame and not by the
    // form, unlike controls read as part of the form.
    ReadComponentFromText(frame, R"(object TestFrame: TTestFrame
  Width = 50
  Height = 50
  object Pic: TTestBox
    Align = alClient
  end
end
)",
                          "frame.dfm");
    frame->SetParent(holder);
    // Aligning to the holder replaces the 50 by 50 of the description with 200 by 150, and Pic,
    // aligned inside the frame, has to follow.
    frame->SetAlign(alClient);
    form->Show();
    auto* pic = dynamic_cast<TControl*>(frame->FindComponent("Pic"));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Owner(), frame);
    EXPECT_EQ(frame->Width(), 200);
    EXPECT_EQ(pic->Width(), 200);
    EXPECT_EQ(pic->Height(), 150);
    EXPECT_TRUE(win::IsWindowVisible(frame->Handle()));
    EXPECT_EQ(win::GetParent(frame->Handle()), holder->Handle());
}

// A form that holds an inline frame writes everything inside the frame (controls nested in
// controls, and the frame's non-visual components), and reading the written text gives the same
// frame again.
TEST_F(FormsTest, AnInlineFrameKeepsItsChildrenWhenItsFormIsWritten) {
    // The reader creates objects by class name, and the fixture's SetUp adds only TTestBox.
    RegisterClasses<TTestFrame, TTimer>();
    const std::string text = R"(object Host: TForm
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  inline Part: TTestFrame
    Left = 8
    Top = 8
    Width = 200
    Height = 120
    object Outer: TTestBox
      Left = 4
      Top = 4
      Width = 100
      Height = 60
      object Inner: TTestBox
        Left = 2
        Top = 3
        Width = 20
        Height = 10
      end
    end
    object Ticker: TTimer
      Interval = 250
    end
  end
end
)";
    auto first = std::make_unique<TForm>(nullptr);
    ReadComponentFromText(first.get(), text, "inline.dfm");
    const std::string written = WriteComponentToText(first.get());
    auto second = std::make_unique<TForm>(nullptr);
    ReadComponentFromText(second.get(), written, "inline_again.dfm");
    // The search goes through the frame: it owns its parts, so they are looked up in it and not in
    // the form.
    auto* part = dynamic_cast<TTestFrame*>(second->FindComponent("Part"));
    ASSERT_NE(part, nullptr) << written;
    // The state shows that the frame came back as an inline one and not as an ordinary nested
    // object.
    EXPECT_TRUE(part->HasState(csInline));
    auto* outer = dynamic_cast<TTestBox*>(part->FindComponent("Outer"));
    auto* inner = dynamic_cast<TTestBox*>(part->FindComponent("Inner"));
    auto* ticker = dynamic_cast<TTimer*>(part->FindComponent("Ticker"));
    ASSERT_NE(outer, nullptr) << written;
    ASSERT_NE(inner, nullptr) << written;
    ASSERT_NE(ticker, nullptr) << written;
    EXPECT_EQ(outer->Parent(), part);
    EXPECT_EQ(inner->Parent(), outer);
    EXPECT_EQ(inner->Top(), 3);
    EXPECT_EQ(ticker->Interval(), 250u);
    // The second writing is compared with the first, not with the text above, whose wording the
    // writer need not reproduce.
    EXPECT_EQ(WriteComponentToText(second.get()), written);
}

// The drag and dock properties and events are read from a description, act, and are written back.
class TDockForm : public TForm {
    FW_CLASS(TDockForm, TForm)
public:
    explicit TDockForm(TComponent* owner) : TForm(owner) {}
    EventLog events;
    // Logs the site being left and then the control leaving it; allow must be true for the move to
    // go on.
    void SiteUnDock(TObject* sender, TControl* client, TWinControl*, bool& allow) {
        events.Note("undock " + static_cast<TComponent*>(sender)->Name() + " " + client->Name());
        allow = true;
    }
    void BoxDragDrop(TObject*, TObject*, int, int) {}
    void BoxStartDrag(TObject*, TDragObject*&) {}
    static void Publish(TPublisher<TDockForm>& p) {
        p.Method("SiteUnDock", &TDockForm::SiteUnDock);
        p.Method("BoxDragDrop", &TDockForm::BoxDragDrop);
        p.Method("BoxStartDrag", &TDockForm::BoxStartDrag);
    }
};

TEST_F(FormsTest, DragAndDockSettingsComeFromTheDescriptionAndGoBackIntoIt) {
    RegisterClasses<TDockForm>();
    // OnUnDock is set on Site1 only, so the log shows departures from that site and no others.
    const std::string text = R"(object DockForm: TDockForm
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  object Site1: TTestBox
    Left = 0
    Top = 0
    Width = 150
    Height = 100
    DockSite = True
    OnUnDock = SiteUnDock
  end
  object Site2: TTestBox
    Left = 200
    Top = 0
    Width = 150
    Height = 100
    DockSite = True
  end
  object Box: TTestBox
    Left = 10
    Top = 150
    Width = 60
    Height = 30
    DragMode = dmAutomatic
    DragKind = dkDock
    OnDragDrop = BoxDragDrop
    OnStartDrag = BoxStartDrag
  end
end
)";
    auto form = std::make_unique<TDockForm>(nullptr);
    ReadComponentFromText(form.get(), text, "dock.dfm");
    auto* site1 = dynamic_cast<TTestBox*>(form->FindComponent("Site1"));
    auto* site2 = dynamic_cast<TTestBox*>(form->FindComponent("Site2"));
    auto* box = dynamic_cast<TTestBox*>(form->FindComponent("Box"));
    ASSERT_TRUE(site1 && site2 && box);
    EXPECT_TRUE(site1->DockSite());
    EXPECT_EQ(box->DragMode(), dmAutomatic);
    EXPECT_EQ(box->DragKind(), dkDock);
    // The description does not set DragCursor, so this is the default, and the written text below
    // must leave it out.
    EXPECT_EQ(box->DragCursor(), crDrag);
    EXPECT_TRUE(box->OnDragDrop.Assigned());

    // The round trip is done before anything is shown or docked, because docking would change the
    // box's host and placement.
    const std::string written = WriteComponentToText(form.get());
    EXPECT_NE(written.find("DragKind = dkDock"), std::string::npos) << written;
    EXPECT_EQ(written.find("DragCursor"), std::string::npos) << "a default is not written: " << written;
    auto again = std::make_unique<TDockForm>(nullptr);
    ReadComponentFromText(again.get(), written, "dock_again.dfm");
    EXPECT_EQ(WriteComponentToText(again.get()), written);

    form->Show();
    Process();
    // The first dock starts from no site and logs nothing. The second one takes the box out of
    // Site1, which gives the single entry expected below.
    ASSERT_TRUE(box->ManualDock(site1));
    ASSERT_TRUE(box->ManualDock(site2));
    EXPECT_EQ(box->HostDockSite(), site2);
    EXPECT_EQ(form->events.Joined(), "undock Site1 Box");
}

TEST_F(FormsTest, ScrollBoxScrollsAControlIntoView) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 400);
    auto* box = new TScrollBox(form.get());
    box->SetBorderStyle(bsNone);
    box->SetParent(form.get());
    box->SetBounds(0, 0, 200, 200);
    auto* near = new TTestBox(form.get());
    near->SetParent(box);
    near->SetBounds(0, 0, 50, 50);
    auto* far = new TTestBox(form.get());
    far->SetParent(box);
    far->SetBounds(10, 500, 50, 100);
    form->Show();
    Process();
    // The far box ends at 500 + 100 = 600, which sets the vertical range. Across, it ends at 60,
    // well inside the 200 wide box, so no horizontal bar is needed.
    EXPECT_EQ(box->VertScrollBar()->Range(), 600);
    EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());
    box->ScrollInView(far);
    int ch = box->ClientHeight();
    // Scrolling stops as soon as the far box's lower edge meets the bottom of the view. With a
    // client height of 200 the position would be 400, the far box would stand at 100 and the near
    // one at -400: a child's Top is relative to the scrolled view.
    EXPECT_EQ(box->VertScrollBar()->Position(), 600 - ch);
    EXPECT_EQ(far->Top(), ch - 100);
    EXPECT_EQ(near->Top(), -(600 - ch));
    box->ScrollInView(near);
    EXPECT_EQ(box->VertScrollBar()->Position(), 0);
    EXPECT_EQ(far->Top(), 500);
    // The scroll bar moves the content too.
    win::SendMessage(box->Handle(), win::WM_VSCROLL, win::SB_LINEDOWN, 0);
    // One line down moves the content by 8 pixels. SendMessage returns after the message is
    // handled, so no Process() is needed first.
    EXPECT_EQ(near->Top(), -8);
}

// The mouse wheel over a scrolling control scrolls it (three increments a notch), also when the
// wheel reaches it from a focused child; within its range only.
TEST_F(FormsTest, MouseWheelScrollsAScrollingControl) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 400);
    auto* box = new TScrollBox(form.get());
    box->SetBorderStyle(bsNone);
    box->SetParent(form.get());
    box->SetBounds(0, 0, 200, 200);
    auto* inside = new TTestBox(form.get());
    inside->SetParent(box);
    inside->SetBounds(0, 0, 50, 50);
    auto* far = new TTestBox(form.get());
    far->SetParent(box);
    far->SetBounds(10, 500, 50, 100);
    form->Show();
    Process();
    // The focus is in the child while the pointer, at 100, 100, lies outside its 50 by 50 area, so
    // the wheel has to travel from the child up to the box.
    win::SetFocus(inside->Handle());
    const win::POINT over = box->ClientToScreen(win::POINT{100, 100});
    win::presenter::MouseWheel(-120, over);  // one notch towards the user: down
    Process();
    EXPECT_EQ(box->VertScrollBar()->Position(), 3 * box->VertScrollBar()->Increment());
    EXPECT_EQ(far->Top(), 500 - 3 * box->VertScrollBar()->Increment());
    // One notch back would be enough; the other two must be stopped at 0.
    for (int i = 0; i < 3; ++i) win::presenter::MouseWheel(120, over);
    Process();
    EXPECT_EQ(box->VertScrollBar()->Position(), 0);
    // Far more than the range holds: at 8 pixels a line, 40 notches of three lines would be 960.
    // The position must stop where the end of the content meets the bottom of the view.
    for (int i = 0; i < 40; ++i) win::presenter::MouseWheel(-120, over);
    Process();
    EXPECT_EQ(box->VertScrollBar()->Position(), 600 - box->ClientHeight());
}

// A control whose window scrolls itself (a memo, a tree, a list) scrolls with the wheel when its
// own handlers do not take it; a scrolling parent is not turned instead.
TEST_F(FormsTest, MouseWheelReachesTheWindowsOwnProcedure) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 400);
    auto* box = new TScrollBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(0, 0, 300, 300);
    auto* memo = new TMemo(form.get());
    memo->SetParent(box);
    memo->SetBounds(0, 0, 200, 100);
    memo->SetScrollBars(ssVertical);
    auto* far = new TTestBox(form.get());
    far->SetParent(box);
    // Placed far below the view so that the box could scroll too; otherwise its unchanged position
    // would prove nothing.
    far->SetBounds(0, 600, 50, 50);
    for (int i = 0; i < 60; ++i) memo->Lines()->Add("line " + std::to_string(i));
    form->Show();
    Process();
    memo->SetFocus();
    win::presenter::MouseWheel(-120, memo->ClientToScreen(win::POINT{50, 50}));
    Process();
    EXPECT_EQ(win::SendMessage(memo->Handle(), win::EM_GETFIRSTVISIBLELINE, 0, 0), 3);
    EXPECT_EQ(box->VertScrollBar()->Position(), 0);
}

TEST_F(FormsTest, WorkerThreadsReachTheLoopThroughTheWakeUp) {
    // Atomic because the worker writes it while the main thread may read it. The plain counter ran
    // is changed only by the hook, which Process() calls on the main thread.
    std::atomic<int> pending{0};
    int ran = 0;
    SetSynchronizeHooks(
        [&]() {
            // The result tells the caller whether any work was done in this call.
            bool any = false;
            while (pending > 0) {
                --pending;
                ++ran;
                any = true;
            }
            return any;
        },
        nullptr);
    std::thread worker([&] {
        // The work is recorded before the wake-up, so that a loop woken at once already finds it.
        pending = 2;
        WakeMainThread();
    });
    // Joining first makes sure that both items are pending before the loop runs, whatever the
    // timing of the threads.
    worker.join();
    Process();
    EXPECT_EQ(ran, 2);
    // The hook set above captures this test's locals by reference, so it must be replaced before
    // they go out of scope.
    ConnectThreadCalls();
}

}  // namespace
}  // namespace qorvel::test
