// Alignment of child controls, anchors and constraints; focus, tab order and keyboard.
#include <memory>

#include "tests/framework/vcl/vcl_test_support.h"

namespace qorvel::test {
namespace {

using namespace fw;

// A bare windowed control that serves as parent, panel and leaf alike. It adds only a record of
// the key messages that get as far as its default handler.
class TBox : public TCustomControl {
    FW_CLASS(TBox, TCustomControl)
public:
    explicit TBox(TComponent* owner) : TCustomControl(owner) {}
    // Not owned. While it is null nothing is recorded, so tests that don't look at keys can leave
    // it unset.
    std::vector<std::string>* log = nullptr;
    std::string name;
    // Records what is left after the key events have run, then passes every message on. WParam is
    // the key code for WM_KEYDOWN and the character for WM_CHAR, so an unshifted A gives "a:down
    // 65" and then "a:char 97".
    void DefaultHandler(TMessage& m) override {
        if (log && (m.Msg == win::WM_KEYDOWN || m.Msg == win::WM_CHAR))
            log->push_back(name + (m.Msg == win::WM_KEYDOWN ? ":down " : ":char ") +
                           std::to_string(m.WParam));
        TCustomControl::DefaultHandler(m);
    }
};

struct Placed {
    // Both rectangles hold edges, not sizes: {0, 50, 10, 60} is a box 10 wide and 10 high whose
    // top is at 50.
    TAlign align;
    win::RECT start;  // left, top, right, bottom as set before alignment
    win::RECT want;
};

class AlignTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        container = new TBox(form.get());
        container->SetParent(form.get());
        // Every expected number in the alignment tests derives from this 400 by 300 area.
        container->SetBounds(0, 0, 400, 300);
        container->HandleNeeded();
    }
    void TearDown() override {
        form.reset();
        VclTest::TearDown();
    }
    // The result keeps the order of the items, so box i can be checked against item i.
    std::vector<TBox*> Build(const std::vector<Placed>& items) {
        // Built as a form description builds them: alignment waits until all are in place.
        std::vector<TBox*> r;
        // Alignment orders controls by where they stand. Laid out one at a time, a panel meant for
        // Top 50 could be moved to 0 before its siblings arrive, and the order under test would be
        // lost.
        container->DisableAlign();
        for (const auto& p : items) {
            auto* b = new TBox(form.get());
            b->SetBoundsRect(p.start);
            b->SetAlign(p.align);
            b->SetParent(container);
            r.push_back(b);
        }
        // Pairs with DisableAlign above and lets the layout run. Callers read the bounds straight
        // after Build, without pumping messages.
        container->EnableAlign();
        return r;
    }
    // Compares edge by edge, so that a failure tells which edge of which control is off. There
    // must be at least as many items as boxes.
    static void Expect(const std::vector<TBox*>& boxes, const std::vector<Placed>& items) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE("control " + std::to_string(i));
            win::RECT r = boxes[i]->BoundsRect();
            EXPECT_EQ(r.left, items[i].want.left);
            EXPECT_EQ(r.top, items[i].want.top);
            EXPECT_EQ(r.right, items[i].want.right);
            EXPECT_EQ(r.bottom, items[i].want.bottom);
        }
    }
    std::unique_ptr<TForm> form;
    TBox* container = nullptr;
};

TEST_F(AlignTest, AlignedControlsAreOrderedByTheirPosition) {
    struct Case {
        const char* what;
        std::vector<Placed> items;
    };
    // Top and bottom panels take the full width first, the side panels share the height left
    // between them, and alClient gets the rest even when created first. On the right, the box
    // whose right edge is 410 goes outermost to 380..400, and the one ending at 350 lands beside
    // it at 330..380.
    const Case cases[] = {
        {"top panels by Top, whatever the creation order",
         {{alTop, {0, 50, 10, 60}, {0, 50, 400, 60}},
          {alTop, {0, 0, 10, 20}, {0, 0, 400, 20}},
          {alTop, {0, 20, 10, 50}, {0, 20, 400, 50}}}},
        {"bottom panels: the lowest bottom edge goes to the bottom",
         {{alBottom, {0, 100, 10, 120}, {0, 250, 400, 270}},
          {alBottom, {0, 200, 10, 230}, {0, 270, 400, 300}}}},
        {"left and right",
         {{alLeft, {50, 0, 80, 10}, {40, 0, 70, 300}},
          {alLeft, {0, 0, 40, 10}, {0, 0, 40, 300}},
          {alRight, {300, 0, 350, 10}, {330, 0, 380, 300}},
          {alRight, {390, 0, 410, 10}, {380, 0, 400, 300}}}},
        {"client takes what the sides leave",
         {{alClient, {5, 5, 6, 6}, {30, 40, 380, 290}},
          {alTop, {0, 0, 10, 40}, {0, 0, 400, 40}},
          {alBottom, {0, 0, 10, 10}, {0, 290, 400, 300}},
          {alLeft, {0, 0, 30, 10}, {0, 40, 30, 290}},
          {alRight, {0, 0, 20, 10}, {380, 40, 400, 290}}}},
        {"unaligned controls stay put",
         {{alNone, {7, 8, 27, 38}, {7, 8, 27, 38}}, {alTop, {0, 0, 10, 10}, {0, 0, 400, 10}}}},
    };
    // The cases share one container, so the boxes of the previous case are deleted before new ones
    // are built. Index 0 is read again each time because a deletion shortens the list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        while (container->ControlCount() > 0) delete container->Controls(0);
        auto boxes = Build(c.items);
        Expect(boxes, c.items);
    }
}

TEST_F(AlignTest, HidingAndShowingAnAlignedControlReflowsTheOthers) {
    // The wanted rectangles stay empty because this test checks single edges and never calls
    // Expect.
    auto boxes =
        Build({{alTop, {0, 0, 10, 30}, {}}, {alTop, {0, 30, 10, 50}, {}}, {alClient, {0, 0, 10, 10}, {}}});
    TBox *a = boxes[0], *b = boxes[1], *client = boxes[2];
    EXPECT_EQ(b->Top(), 30);
    // With a gone, b (20 high) moves up to 0, and the client box starts at 20 and keeps 300 - 20 =
    // 280.
    a->SetVisible(false);
    EXPECT_EQ(b->Top(), 0);
    EXPECT_EQ(client->Top(), 20);
    EXPECT_EQ(client->Height(), 280);
    // Shown again it goes back above b (first among controls with the same Top).
    a->SetVisible(true);
    EXPECT_EQ(a->Top(), 0);
    EXPECT_EQ(b->Top(), 30);
    EXPECT_EQ(client->Top(), 50);
    // Changing a panel's height moves those after it.
    a->SetHeight(60);
    EXPECT_EQ(b->Top(), 60);
    EXPECT_EQ(client->Top(), 80);
    // The parent's size change stretches the aligned controls.
    container->SetBounds(0, 0, 500, 400);
    EXPECT_EQ(a->Width(), 500);
    // The panels now take 60 + 20 of the 400, which leaves 320.
    EXPECT_EQ(client->Height(), 320);
}

TEST_F(AlignTest, AnchorsFollowTheParentsSize) {
    auto* right = new TBox(form.get());
    right->SetBounds(350, 10, 40, 20);
    right->SetParent(container);
    // Set once bounds and parent are in place, so the distance to keep is the current one: 400 -
    // (350 + 40) = 10 from the right edge. At width 500 that puts Left at 450.
    right->SetAnchors(AnchorBit(akRight) | AnchorBit(akTop));
    auto* stretch = new TBox(form.get());
    stretch->SetBounds(10, 250, 380, 40);
    stretch->SetParent(container);
    // Left and right together stretch the box: 10 stays free on both sides, so 500 gives a width
    // of 480. Bottom without top moves it instead, from 250 to 300 when the parent grows by 50.
    stretch->SetAnchors(AnchorBit(akLeft) | AnchorBit(akRight) | AnchorBit(akBottom));
    auto* fixed = new TBox(form.get());
    fixed->SetBounds(10, 10, 30, 30);
    fixed->SetParent(container);
    container->SetBounds(0, 0, 500, 350);
    EXPECT_EQ(right->Left(), 450);
    EXPECT_EQ(right->Width(), 40);
    EXPECT_EQ(stretch->Width(), 480);
    EXPECT_EQ(stretch->Top(), 300);
    EXPECT_EQ(fixed->Left(), 10);
    // Going back to the first size must restore the first positions, so that repeated resizing
    // adds up no drift.
    container->SetBounds(0, 0, 400, 300);
    EXPECT_EQ(right->Left(), 350);
    EXPECT_EQ(stretch->Width(), 380);
}

TEST_F(AlignTest, FlippingMirrorsPositionsAndSwapsLeftAndRight) {
    auto boxes = Build({
        {alLeft, {0, 0, 50, 300}, {}},
        {alRight, {350, 0, 400, 300}, {}},
        {alNone, {100, 20, 130, 40}, {}},
    });
    boxes[2]->SetAnchors(AnchorBit(akLeft) | AnchorBit(akTop));
    container->FlipChildren(false);
    EXPECT_EQ(boxes[0]->Align(), alRight);
    EXPECT_EQ(boxes[0]->Left(), 350);
    EXPECT_EQ(boxes[1]->Align(), alLeft);
    EXPECT_EQ(boxes[1]->Left(), 0);
    // Mirrored, the old right edge becomes the new left: 400 - 130 = 270.
    EXPECT_EQ(boxes[2]->Left(), 270);
    EXPECT_EQ(boxes[2]->Anchors(), AnchorBit(akRight) | AnchorBit(akTop));
    // The swapped anchor keeps the box at its distance from the right edge.
    container->SetBounds(0, 0, 500, 300);
    EXPECT_EQ(boxes[2]->Left(), 370);
}

TEST_F(AlignTest, TextFlagsFollowTheReadingOrder) {
    struct Case {
        TBiDiMode mode;
        long in, want;
    };
    // bdRightToLeft swaps left and right and adds the reading flag, while centred text only gains
    // the flag. bdRightToLeftReadingOnly adds the flag without swapping. DT_LEFT is zero, so
    // "left" means that no other horizontal flag is set.
    const Case cases[] = {
        {bdLeftToRight, win::DT_LEFT, win::DT_LEFT},
        {bdLeftToRight, win::DT_RIGHT, win::DT_RIGHT},
        {bdRightToLeft, win::DT_LEFT, win::DT_RIGHT | win::DT_RTLREADING},
        {bdRightToLeft, win::DT_RIGHT, win::DT_LEFT | win::DT_RTLREADING},
        {bdRightToLeft, win::DT_CENTER | win::DT_VCENTER,
         win::DT_CENTER | win::DT_VCENTER | win::DT_RTLREADING},
        {bdRightToLeftReadingOnly, win::DT_LEFT, win::DT_LEFT | win::DT_RTLREADING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SCOPED_TRACE(c.in);
        container->SetBiDiMode(c.mode);
        EXPECT_EQ(container->DrawTextBiDiModeFlags(c.in), c.want);
    }
}

TEST_F(AlignTest, ConstraintsLimitTheSize) {
    auto* b = new TBox(form.get());
    b->SetParent(container);
    b->Constraints()->SetMinWidth(50);
    b->Constraints()->SetMaxHeight(40);
    // The asked width of 10 is raised to the minimum of 50, and the height of 100 is cut to the
    // maximum of 40.
    b->SetBounds(0, 0, 10, 100);
    EXPECT_EQ(b->Width(), 50);
    EXPECT_EQ(b->Height(), 40);
    b->SetAlign(alClient);
    // Constraints also bind alignment: the box gets the full width of 400 but not the height of
    // 300.
    EXPECT_EQ(b->Height(), 40);
    EXPECT_EQ(b->Width(), 400);
}

class FocusTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 400, 300);
    }
    void TearDown() override {
        form.reset();
        VclTest::TearDown();
    }
    // The form owns the box even when a panel is its parent. The name is stored twice: FocusName
    // reads the component's Name, while the field prefixes the key log.
    TBox* Add(TWinControl* parent, const std::string& name, bool tabStop, int left) {
        auto* b = new TBox(form.get());
        b->SetName(name);
        b->name = name;
        b->SetParent(parent);
        b->SetBounds(left, 10, 40, 20);
        b->SetTabStop(tabStop);
        return b;
    }
    // Starts from the window that really has the focus and maps it back to its control, so it
    // doesn't depend on what the form believes. "?" means that no control was found for it.
    static std::string FocusName() {
        TWinControl* c = TWinControl::FindControl(win::GetFocus());
        return c ? c->Name() : std::string("?");
    }
    std::unique_ptr<TForm> form;
};

TEST_F(FocusTest, TabAndShiftTabFollowTheTabOrderOfFocusableControls) {
    TBox* a = Add(form.get(), "a", true, 0);
    TBox* b = Add(form.get(), "b", true, 50);
    TBox* notab = Add(form.get(), "notab", false, 100);
    TBox* off = Add(form.get(), "off", true, 150);
    TBox* hidden = Add(form.get(), "hidden", true, 200);
    auto* panel = new TBox(form.get());
    panel->SetName("panel");
    panel->SetParent(form.get());
    panel->SetBounds(0, 100, 300, 100);
    TBox* inner = Add(panel, "inner", true, 10);
    off->SetEnabled(false);
    hidden->SetVisible(false);
    (void)notab;
    // Tab order: b first, then a (panel and its child after them).
    b->SetTabOrder(0);
    EXPECT_EQ(a->TabOrder(), 1);
    form->Show();
    Process();
    EXPECT_EQ(FocusName(), "b");  // the first control of the tab order gets the focus
    EXPECT_EQ(form->ActiveControl(), b);
    EXPECT_EQ(Screen->ActiveControl(), b);

    std::vector<std::string> order;
    // Four presses from b show the wrap-around as well: the step after inner comes back to b. The
    // panel itself, notab, off and hidden are passed over.
    for (int i = 0; i < 4; ++i) {
        PressKey(win::VK_TAB);
        Process();
        order.push_back(FocusName());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a", "inner", "b", "a"}));

    // Shift must stay down while Tab is pressed. The focus stands on a after the loop, so one step
    // back is b.
    KeyDown(win::VK_SHIFT);
    PressKey(win::VK_TAB);
    KeyUp(win::VK_SHIFT);
    Process();
    EXPECT_EQ(FocusName(), "b");
    EXPECT_EQ(form->ActiveControl(), b);
    EXPECT_TRUE(b->Focused());
    EXPECT_TRUE(inner->CanFocus());
    EXPECT_FALSE(off->CanFocus());
    EXPECT_FALSE(hidden->CanFocus());
}

TEST_F(FocusTest, ADeletedPanelLeavesTheTabOrder) {
    // A frame replaced by another, as the emulator does on every click in its tree.
    TBox* a = Add(form.get(), "a", true, 0);
    auto* frame = new TBox(form.get());
    frame->SetName("frame");
    frame->SetParent(form.get());
    frame->SetBounds(0, 100, 300, 100);
    Add(frame, "inner", true, 10);
    TBox* b = Add(form.get(), "b", true, 50);
    form->Show();
    Process();
    // Deleted while the form is shown, after the tab order has been in use. Both frame and its
    // child inner must drop out of the list.
    delete frame;
    std::vector<TWinControl*> order;
    form->GetTabOrderList(order);
    EXPECT_EQ(order, (std::vector<TWinControl*>{a, b}));
    std::vector<std::string> focus;
    for (int i = 0; i < 3; ++i) {
        PressKey(win::VK_TAB);
        Process();
        focus.push_back(FocusName());
    }
    // The focus starts on a, and with two stops left it alternates.
    EXPECT_EQ(focus, (std::vector<std::string>{"b", "a", "b"}));
}

TEST_F(FocusTest, EnterAndExitRunFromTheOldControlOutAndIntoTheNewOne) {
    auto* p1 = Add(form.get(), "p1", false, 0);
    auto* p2 = Add(form.get(), "p2", false, 100);
    // Replaces the 40 by 20 bounds from Add, to make room for a child at left 5.
    p1->SetBounds(0, 0, 100, 100);
    p2->SetBounds(150, 0, 100, 100);
    auto* a = Add(p1, "a", true, 5);
    auto* b = Add(p2, "b", true, 5);
    EventLog log;
    struct Events : TObject {
        EventLog* log;
        // The sender comes as a plain TObject. The cast holds because these handlers are set only
        // on the window controls below.
        void Enter(TObject* s) { log->Note("enter " + static_cast<TComponent*>(s)->Name()); }
        void Exit(TObject* s) { log->Note("exit " + static_cast<TComponent*>(s)->Name()); }
    } ev;
    ev.log = &log;
    for (TWinControl* c : {static_cast<TWinControl*>(p1), static_cast<TWinControl*>(p2),
                           static_cast<TWinControl*>(a), static_cast<TWinControl*>(b)}) {
        c->OnEnter = TNotifyEvent(&ev, &Events::Enter);
        c->OnExit = TNotifyEvent(&ev, &Events::Exit);
    }
    form->Show();
    Process();
    a->SetFocus();
    // Drops what focusing a recorded, so that only the move from a to b is compared.
    log.log.clear();
    b->SetFocus();
    Process();
    // Exits run from the inner control outwards and enters from the outer one inwards.
    EXPECT_EQ(log.Joined(), "exit a,exit p1,enter p2,enter b");
    EXPECT_EQ(Screen->ActiveControl(), b);
    // Hiding the focused control's parent moves the focus away from it.
    p2->SetVisible(false);
    EXPECT_NE(form->ActiveControl(), b);
    EXPECT_FALSE(b->Focused());
}

TEST_F(FocusTest, AKeySetToZeroIsSwallowed) {
    std::vector<std::string> log;
    TBox* a = Add(form.get(), "a", true, 0);
    a->log = &log;
    struct Filter : TObject {
        bool eatDown = false;
        bool eatChar = false;
        // The key comes by reference, and writing 0 to it marks it as handled, so the default
        // handler does not log it.
        void Down(TObject*, win::WORD& key, TShiftState) {
            if (eatDown) key = 0;
        }
        void Press(TObject*, char& key) {
            if (eatChar) key = 0;
        }
    } filter;
    a->OnKeyDown = TKeyEvent(&filter, &Filter::Down);
    a->OnKeyPress = TKeyPressEvent(&filter, &Filter::Press);
    form->Show();
    Process();
    a->SetFocus();
    PressKey('A');
    Process();
    EXPECT_EQ(log, (std::vector<std::string>{"a:down 65", "a:char 97"}));
    log.clear();
    filter.eatDown = true;
    // Both flags are needed for an empty log: swallowing the key down does not hold back the
    // character, as the C case below shows.
    filter.eatChar = true;
    PressKey('B');
    Process();
    EXPECT_TRUE(log.empty());
    // KeyPreview: the form sees the key first and can swallow it.
    filter.eatDown = false;
    filter.eatChar = false;
    struct Preview : TObject {
        void Down(TObject*, win::WORD& key, TShiftState) {
            if (key == 'C') key = 0;
        }
    } preview;
    form->SetKeyPreview(true);
    form->OnKeyDown = TKeyEvent(&preview, &Preview::Down);
    PressKey('C');
    PressKey('D');
    Process();
    // The form removes only the key down of C. Its character 99 still arrives, since nothing
    // filters key presses now, and D passes whole.
    EXPECT_EQ(log, (std::vector<std::string>{"a:char 99", "a:down 68", "a:char 100"}));
}

}  // namespace
}  // namespace qorvel::test
