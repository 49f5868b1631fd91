// Up-downs bound to edits, tree views with their nodes, radio groups, splitters, panels, images,
// shapes and bit buttons.
#include "tests/framework/stdctrls/stdctrls_fixture.h"

#include "platform/controls/treeview.h"

using namespace fw;
using stdtest::Recorder;
using stdtest::StdCtrlsTest;
namespace t = qorvel::test;

namespace {

// Exercises up-downs, trees, radio groups, splitters, panels, shapes, images, labels and bit
// buttons as a user and a program would. Fixtures build the controls and attach handlers of the
// shared recorder; tests then send mouse and key input or call setters, let Process() handle
// pending messages, and compare properties, the recorder's log, native window answers or pixels.
// The order of the log matters, since it shows which events ran and in what sequence. Setting the
// recorder's allowChange to false makes its "changing" handlers refuse.
class UpDownTest : public StdCtrlsTest {
protected:
    void SetUp() override {
        StdCtrlsTest::SetUp();
        edit = Add<TEdit>(10, 10, 60, 21);
        ud = Add<TUpDown>(70, 10, 16, 21);
        ud->SetMin(0);
        ud->SetMax(5);
        ud->SetAssociate(edit);
        ud->SetPosition(5);
        // The handlers are attached after the position is set, so the set-up leaves nothing in the
        // log. The position starts at the maximum, which lets the first test press against the
        // limit.
        ud->OnChangingEx = TUDChangingEventEx(&rec, &Recorder::ChangingEx);
        ud->OnClick = TUDClickEvent(&rec, &Recorder::UdClick);
        Process();
    }
    void Press(bool up) {
        win::RECT rc;
        win::GetClientRect(ud->Handle(), &rc);
        // Two pixels from the top lies in the up arrow and three from the bottom in the down
        // arrow, both at half the width.
        t::Click(At(ud, rc.right / 2, up ? 2 : rc.bottom - 3));
        Process();
    }
    TEdit* edit = nullptr;
    TUpDown* ud = nullptr;
};

TEST_F(UpDownTest, ChangingExOnEveryPressClickOnlyWhenThePositionChanged) {
    EXPECT_EQ(edit->Text(), "5");
    Press(true);  // at the limit
    Press(false);
    // At 5 the up press still proposes 6 and is logged, but the position stays and no click
    // follows. The down press proposes 4, is accepted and gives the click.
    EXPECT_EQ(rec.Joined(), "changing 6 up,changing 4 down,click prev");
    EXPECT_EQ(edit->Text(), "4");
    EXPECT_EQ(ud->Position(), 4);
    win::RECT er, ur;
    win::GetWindowRect(edit->Handle(), &er);
    win::GetWindowRect(ud->Handle(), &ur);
    EXPECT_EQ(ur.left, er.right) << "the up-down sits at the right of its edit";
}

TEST_F(UpDownTest, TheEditTextIsReadBeforeEachStepAndRefusalKeepsIt) {
    // Only the edit is changed; the up-down last stood at 5. A step from 5 would hit the limit, so
    // the 3 below proves that the text was read first.
    edit->SetText("2");
    Press(true);
    EXPECT_EQ(edit->Text(), "3");
    rec.allowChange = false;
    rec.log.clear();
    Press(true);
    EXPECT_EQ(edit->Text(), "3");
    // The proposal is 3 + 1 = 4, and after the refusal neither a click nor a new text follows.
    EXPECT_EQ(rec.Joined(), "changing 4 up");
}

TEST_F(UpDownTest, WrapGoesAroundAndArrowKeysStep) {
    ud->SetWrap(true);
    Process();
    // The focus is on the edit, not the up-down, so the arrow keys have to pass from one to the
    // other. With wrapping, up from 5 gives 0 and down from 0 gives 5.
    edit->SetFocus();
    t::PressKey(win::VK_UP);
    Process();
    EXPECT_EQ(edit->Text(), "0");
    t::PressKey(win::VK_DOWN);
    Process();
    EXPECT_EQ(edit->Text(), "5");
}

class Trees : public StdCtrlsTest {
protected:
    void SetUp() override {
        StdCtrlsTest::SetUp();
        tree = Add<TTreeView>(10, 10, 200, 300);
        tree->SetReadOnly(true);
        tree->SetRowSelect(true);
        tree->SetHideSelection(false);
        // Builds seven nodes, numbered depth first: the root is 0, the first channel 1, its
        // heading 2, the three sensors 3 to 5 and the second channel 6. The tests count on these
        // numbers.
        root = tree->Items()->AddChild(nullptr, "Система");
        ch1 = tree->Items()->AddChildObject(root, "Канал 1", &data1);
        heading = tree->Items()->AddChild(ch1, "Датчики температуры");
        for (int i = 1; i <= 3; ++i) tree->Items()->AddChild(heading, "ДТ" + std::to_string(i));
        ch2 = tree->Items()->AddChild(root, "Канал 2");
        tree->FullExpand();
        // Attached after the tree is built and expanded, so the log holds only what a test itself
        // causes.
        tree->OnChange = TTVChangedEvent(&rec, &Recorder::NodeChange);
        tree->OnChanging = TTVChangingEvent(&rec, &Recorder::NodeChanging);
        tree->OnClick = TNotifyEvent(&rec, &Recorder::Click);
        Process();
    }
    // Returns the rectangle of a node's text in client coordinates. The message expects the item
    // handle in the first bytes of the same RECT that it then overwrites with the answer, hence
    // the memcpy. The node must be visible, with its parents expanded, to have a rectangle.
    win::RECT RectOf(TTreeNode* n) {
        win::RECT r{};
        win::HTREEITEM item = n->ItemId();
        std::memcpy(static_cast<void*>(&r), &item, sizeof item);
        win::SendMessage(tree->Handle(), win::TVM_GETITEMRECT, 1, reinterpret_cast<win::LPARAM>(&r));
        return r;
    }
    int data1 = 1;
    TTreeView* tree = nullptr;
    TTreeNode *root = nullptr, *ch1 = nullptr, *heading = nullptr, *ch2 = nullptr;
};

TEST_F(Trees, NodeFacts) {
    // The absolute number counts through the whole tree, index counts among siblings and count
    // covers direct children only. So "ДТ3" is 5 in the tree, at level 3, and 2 under its heading,
    // while the root counts 2 although six nodes lie below it.
    struct Row {
        int absolute;
        const char* text;
        int level, index, count;
    } rows[] = {{0, "Система", 0, 0, 2}, {1, "Канал 1", 1, 0, 1}, {2, "Датчики температуры", 2, 0, 3},
                {3, "ДТ1", 3, 0, 0},     {5, "ДТ3", 3, 2, 0},     {6, "Канал 2", 1, 1, 0}};
    EXPECT_EQ(tree->Items()->Count(), 7);
    for (const Row& r : rows) {
        TTreeNode* n = tree->Items()->Item(r.absolute);
        EXPECT_EQ(n->Text(), r.text);
        EXPECT_EQ(n->Level(), r.level) << r.text;
        EXPECT_EQ(n->Index(), r.index) << r.text;
        EXPECT_EQ(n->Count(), r.count) << r.text;
        EXPECT_EQ(n->AbsoluteIndex(), r.absolute) << r.text;
    }
    EXPECT_EQ(ch1->Data(), &data1);
    EXPECT_EQ(ch1->getNextSibling(), ch2);
    EXPECT_EQ(root->getFirstChild(), ch1);
    // The last sensor has no child and no next sibling, so GetNext climbs past the heading and the
    // first channel to the second channel.
    EXPECT_EQ(heading->Item(2)->GetNext(), ch2);
    EXPECT_TRUE(ch1->Expanded());
    EXPECT_THROW(root->Item(5), EListError);
}

TEST_F(Trees, ClickOnANodeRunsChangingChangeThenClick) {
    win::RECT r = RectOf(ch2);
    t::Click(At(tree, r.left + 5, (r.top + r.bottom) / 2));
    Process();
    EXPECT_EQ(tree->Selected(), ch2);
    EXPECT_EQ(rec.Joined(), "changing Канал 2,change Канал 2,click");
    EXPECT_EQ(tree->GetNodeAt(r.left + 5, (r.top + r.bottom) / 2), ch2);
    EXPECT_EQ(tree->GetNodeAt(150, (r.top + r.bottom) / 2), ch2)
        << "a whole-row tree finds the node beside its text";
    rec.log.clear();
    // The refusal holds for a selection made by the program as well as by the mouse, so the second
    // channel stays selected.
    rec.allowChange = false;
    ch1->SetSelected(true);
    EXPECT_EQ(tree->Selected(), ch2);
}

TEST_F(Trees, DeletingAndClearingKeepsTheTreeAndWindowInStep) {
    // The selected node is one of those about to be deleted, so the selection has to find another
    // place.
    tree->SetSelected(heading->Item(1));
    heading->DeleteChildren();
    EXPECT_EQ(heading->Count(), 0);
    // The window is asked as well as the node list: 7 nodes less 3 sensors leaves 4.
    EXPECT_EQ(win::SendMessage(tree->Handle(), win::TVM_GETCOUNT, 0, 0), 4);
    EXPECT_NE(tree->Selected(), nullptr) << "the selection moved to a living node";
    ch2->Delete();
    EXPECT_EQ(root->Count(), 1);
    rec.log.clear();
    tree->Items()->Clear();
    EXPECT_EQ(tree->Items()->Count(), 0);
    EXPECT_EQ(win::SendMessage(tree->Handle(), win::TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(tree->Selected(), nullptr);
}

TEST_F(Trees, NodesSurviveANewWindowAndThousandsScroll) {
    TTreeNode* big = tree->Items()->AddChild(nullptr, "big");
    // BeginUpdate and EndUpdate must pair up; they bracket the bulk insertion.
    tree->Items()->BeginUpdate();
    for (int i = 0; i < 3000; ++i) tree->Items()->AddChild(big, "n" + std::to_string(i));
    tree->Items()->EndUpdate();
    // The children need an expanded parent before the last one can be scrolled to and measured.
    // False expands this node only, not the levels below.
    big->Expand(false);
    TTreeNode* last = big->GetLastChild();
    last->MakeVisible();
    win::RECT r = RectOf(last);
    EXPECT_GE(r.top, 0);
    EXPECT_LT(r.bottom, tree->ClientHeight() + 1);
    tree->SetShowLines(false);  // a new window
    Process();
    // The new window must hold everything the old one did: 7 nodes from the set-up, "big" and its
    // 3000 children make 3008. "big" has number 7, so its first child is number 8.
    EXPECT_EQ(win::SendMessage(tree->Handle(), win::TVM_GETCOUNT, 0, 0), 3008);
    EXPECT_TRUE(big->Expanded());
    EXPECT_EQ(tree->Items()->Item(8)->Text(), "n0");
}

class Radio : public StdCtrlsTest {};

TEST_F(Radio, OnClickWhenTheIndexChangesByUserOrProgram) {
    auto* rg = Add<TRadioGroup>(10, 10, 160, 100);
    rg->SetCaption("Тип канала (ТОД)");
    for (const char* s : {"ППП", "Группа ДД(ГрДД)", "Группа ДЗО(ГрДЗО)"}) rg->Items()->Add(s);
    rg->OnClick = TNotifyEvent(&rec, &Recorder::Click);
    rg->SetItemIndex(0);
    EXPECT_EQ(rec.Joined(), "click");
    // Setting the same index again is no change and must not raise a second click.
    rg->SetItemIndex(0);
    EXPECT_EQ(rec.log.size(), 1u);
    Process();
    TRadioButton* b = rg->Button(2);
    ASSERT_NE(b, nullptr);
    t::Click(At(b, 5, 8));
    Process();
    EXPECT_EQ(rg->ItemIndex(), 2);
    // One click came from the program and one from the mouse. Unchecking the first button on the
    // way must not add a third.
    EXPECT_EQ(rec.Joined(), "click,click");
    EXPECT_FALSE(rg->Button(0)->Checked());
    // Three columns for three buttons put them side by side, so the first must lie left of the
    // second.
    rg->SetColumns(3);
    EXPECT_LT(rg->Button(0)->Left(), rg->Button(1)->Left());
}

class Layout : public StdCtrlsTest {};

TEST_F(Layout, DraggingTheSplitterResizesTheControlBesideIt) {
    auto* left = Add<TPanel>(0, 0, 100, 100);
    left->SetAlign(alLeft);
    auto* split = Add<TSplitter>(100, 0, 4, 100);
    split->SetAlign(alLeft);
    split->SetMinSize(30);
    split->SetResizeStyle(rsUpdate);
    split->OnMoved = TNotifyEvent(&rec, &Recorder::Moved);
    auto* client = Add<TPanel>(200, 0, 100, 100);
    client->SetAlign(alClient);
    Process();
    EXPECT_EQ(split->Left(), 100);
    // The splitter is grabbed one pixel inside its edge, and only the distance moved counts: 100 +
    // 50 = 150 for the panel and the splitter, and 150 + 4 = 154 for the client panel behind it.
    win::POINT p = AtControl(split, 1, 50);
    t::MouseDown(p);
    t::MoveMouse(win::POINT{p.x + 50, p.y});
    t::MouseUp(win::POINT{p.x + 50, p.y});
    Process();
    EXPECT_EQ(left->Width(), 150);
    EXPECT_EQ(split->Left(), 150);
    EXPECT_EQ(client->Left(), 154);
    EXPECT_FALSE(rec.log.empty());
    // Dragging far left stops at the minimum (or snaps away below half of it).
    p = AtControl(split, 1, 50);
    t::MouseDown(p);
    // 150 - 125 = 25 is below the minimum of 30 but above half of it, so the panel stops at 30
    // instead of snapping shut.
    t::MoveMouse(win::POINT{p.x - 125, p.y});
    t::MouseUp(win::POINT{p.x - 125, p.y});
    Process();
    EXPECT_EQ(left->Width(), 30);
}

// While a splitter is dragged the place it would go shows as an inverted line (every other pixel
// for the halftone pattern); the line goes with the drag and leaves no mark when the drag ends.
TEST_F(Layout, DraggedSplitterShowsWhereItGoes) {
    auto* left = Add<TPanel>(0, 0, 100, 100);
    left->SetAlign(alLeft);
    auto* split = Add<TSplitter>(100, 0, 4, 100);
    split->SetAlign(alLeft);
    auto* client = Add<TPanel>(200, 0, 100, 100);
    client->SetAlign(alClient);
    Process();
    const win::HWND f = form->Handle();
    // Reads 80 pixels down one column of the form, rows 10 to 89, so a pattern on every other
    // pixel changes 40 of them.
    auto column = [&](int x) {
        std::vector<win::COLORREF> c;
        for (int y = 10; y < 90; ++y) c.push_back(t::ClientPixel(f, x, y));
        return c;
    };
    auto changed = [](const std::vector<win::COLORREF>& a, const std::vector<win::COLORREF>& b) {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
        return n;
    };
    // The splitter covers columns 100 to 103. Moved by 40 it would cover 140 to 143 and by 60, 160
    // to 163, so 141 and 161 lie inside the line. Both are read before the drag as the reference.
    const auto before40 = column(141), before60 = column(161);
    const win::POINT p = AtControl(split, 1, 50);
    t::MouseDown(p);
    t::MoveMouse(win::POINT{p.x + 40, p.y});
    Process();
    const auto during = column(141);
    EXPECT_EQ(changed(during, before40), 40);  // half the pixels of the column, inverted
    for (std::size_t i = 0; i < during.size(); ++i)
        if (during[i] != before40[i]) {
            // XOR with white gives the exact complement, so this tells an inverted pixel from one
            // merely painted in another colour.
            EXPECT_EQ(during[i], before40[i] ^ 0xFFFFFFu) << i;
        }
    t::MoveMouse(win::POINT{p.x + 60, p.y});
    Process();
    EXPECT_EQ(changed(column(141), before40), 0);  // the line left its old place
    EXPECT_EQ(changed(column(161), before60), 40);
    // The drag ends where it began, so the layout stays the same and any pixel that still differs
    // must come from the line.
    t::MoveMouse(p);
    t::MouseUp(p);
    Process();
    EXPECT_EQ(left->Width(), 100);
    EXPECT_EQ(changed(column(141), before40), 0);
    EXPECT_EQ(changed(column(161), before60), 0);
}

// A splitter between two panels stacked from the top (as the main window's frame panel and log):
// after a drag, up or down, with either line style, the window looks as a full repaint of the new
// layout draws it, with no edge of the panel's bevel left where the splitter was.
TEST_F(Layout, DraggedSplitterLeavesNoMarkWhereItWas) {
    const struct {
        int drag;
        TResizeStyle style;
    } cases[] = {{40, rsPattern}, {-40, rsPattern}, {40, rsLine}, {-40, rsLine}, {40, rsUpdate}};
    for (const auto& c : cases) {
        auto* host = Add<TPanel>(0, 0, 400, 400);
        host->SetAlign(alClient);
        auto* top = new TPanel(host);
        top->SetParent(host);
        top->SetAlign(alTop);
        top->SetHeight(150);
        auto* split = new TSplitter(host);
        split->SetParent(host);
        split->SetAlign(alTop);
        // Controls aligned to the top stack by their Top, so 151 places the splitter below the
        // panel, which ends at 150.
        split->SetTop(151);
        split->SetHeight(3);
        split->SetResizeStyle(c.style);
        auto* bottom = new TPanel(host);
        bottom->SetParent(host);
        bottom->SetAlign(alClient);
        Process();
        const win::POINT p = AtControl(split, 100, 1);
        t::MouseDown(p);
        // The drag takes two steps with messages handled between, so a line is shown halfway and
        // has to be removed again before the end.
        t::MoveMouse(win::POINT{p.x, p.y + c.drag / 2});
        Process();
        t::MoveMouse(win::POINT{p.x, p.y + c.drag});
        Process();
        t::MouseUp(win::POINT{p.x, p.y + c.drag});
        Process();
        // Gives 190 or 110. The pictures would prove nothing if the drag had not moved the panel,
        // so the test stops here.
        ASSERT_EQ(top->Height(), 150 + c.drag) << c.drag << " " << c.style;
        const t::Image dragged = t::CaptureWindow(form->Handle());
        // The picture taken before this call is what the drag left; erasing and redrawing every
        // child gives the reference for the same layout.
        win::RedrawWindow(form->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        Process();
        const t::Image repainted = t::CaptureWindow(form->Handle());
        ASSERT_EQ(dragged.pixels.size(), repainted.pixels.size());
        int differ = 0, firstRow = -1;
        // The counter is raised only for pixels that differ, and the first of them also fixes the
        // row: its index divided by the image width.
        for (std::size_t i = 0; i < dragged.pixels.size(); ++i)
            if (dragged.pixels[i] != repainted.pixels[i] && differ++ == 0)
                firstRow = static_cast<int>(i) / dragged.width;
        EXPECT_EQ(differ, 0) << "drag " << c.drag << ", style " << c.style << ": first in window row "
                             << firstRow;
        delete host;
        Process();
    }
}

TEST_F(Layout, PanelBevelsAndClientArea) {
    auto* panel = Add<TPanel>(10, 10, 100, 60);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    panel->SetBorderWidth(2);
    auto* inner = Add<TPanel>(0, 0, 10, 10);
    inner->SetParent(panel);
    inner->SetAlign(alClient);
    Process();
    // The border is outside the client area; the two bevels are inside it.
    EXPECT_EQ(panel->ClientWidth(), 96);
    // The border of 2 on each side leaves 100 - 4 = 96 of client width. Each bevel is one pixel
    // wide, so the inner panel starts at 2 and is 96 - 4 = 92 wide.
    EXPECT_EQ(inner->Left(), 2);
    EXPECT_EQ(inner->Width(), 92);
    win::UpdateWindow(form->Handle());
    Process();
    EXPECT_EQ(t::ClientPixel(panel->Handle(), 0, 0), static_cast<win::COLORREF>(ColorToRGB(clBtnHighlight)));
    // The client area is 96 by 56, so this is its last pixel. A raised bevel is light at the top
    // left and dark at the bottom right; a lowered one starts dark, as the pixel at 1, 1 shows.
    EXPECT_EQ(t::ClientPixel(panel->Handle(), 95, 55), static_cast<win::COLORREF>(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(t::ClientPixel(panel->Handle(), 1, 1), static_cast<win::COLORREF>(ColorToRGB(clBtnShadow)))
        << "inner lowered bevel";
}

TEST_F(Layout, ShapeDrawsItsBrushAndReportsMouseDown) {
    auto* shape = Add<TShape>(20, 20, 40, 40);
    shape->SetShape(stCircle);
    shape->Brush()->SetColor(clWhite);
    shape->OnMouseDown = TMouseEvent(&rec, &Recorder::ShapeDown);
    Process();
    win::UpdateWindow(form->Handle());
    // The shape has no window of its own and paints on the form, so its centre is read there, at
    // 20 + 20 in both directions.
    EXPECT_EQ(t::ClientPixel(form->Handle(), 40, 40), win::RGB(255, 255, 255));
    // The middle byte of a colour is green, so 0x008000 is RGB(0, 128, 0). Nothing invalidates the
    // shape here: the brush change itself must cause the repaint.
    shape->Brush()->SetColor(static_cast<TColor>(0x008000));
    win::UpdateWindow(form->Handle());
    Process();
    EXPECT_EQ(t::ClientPixel(form->Handle(), 40, 40), win::RGB(0, 128, 0));
    t::Click(AtControl(shape, 20, 20));
    Process();
    EXPECT_EQ(rec.Joined(), "down");
}

TEST_F(Layout, StretchedImageIsScaledOncePerSize) {
    auto* img = Add<TImage>(0, 0, 200, 100);
    img->SetStretch(true);
    TBitmap* bmp = img->Picture()->Bitmap();
    bmp->SetSize(20, 10);
    bmp->Canvas()->Brush()->SetColor(clRed);
    bmp->Canvas()->FillRect(win::RECT{0, 0, 20, 10});
    img->Picture()->SetBitmap(bmp);
    Process();
    win::RedrawWindow(form->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW);
    // The second repaint at the same size must reuse the scaled picture, so the count stays at 1
    // until the width changes.
    win::RedrawWindow(form->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW);
    Process();
    EXPECT_EQ(img->ScaleCount(), 1);
    EXPECT_EQ(t::ClientPixel(form->Handle(), 190, 90), win::RGB(255, 0, 0));
    img->SetWidth(100);
    win::RedrawWindow(form->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW);
    Process();
    EXPECT_EQ(img->ScaleCount(), 2);
    img->SetProportional(true);
    img->SetCenter(true);
    // The control is now 100 by 100 and the picture 20 by 10. The width allows a factor of 5,
    // giving 100 by 50, and centring leaves (100 - 50) / 2 = 25 above it.
    win::RECT d = img->DestRect();
    EXPECT_EQ(d.right - d.left, 100);
    EXPECT_EQ(d.bottom - d.top, 50);
    EXPECT_EQ(d.top, 25);
}

TEST_F(Layout, LabelSizesToItsText) {
    auto* l = Add<TLabel>(10, 10, 5, 5);
    l->SetCaption("Номер канала");
    // The label starts at 5 by 5 and must grow as soon as the caption is set, before any messages
    // are handled.
    EXPECT_GT(l->Width(), 40);
    EXPECT_GT(l->Height(), 8);
    int w = l->Width();
    l->SetCaption("Номер канала и ещё");
    EXPECT_GT(l->Width(), w);
}

TEST_F(Layout, BitBtnKindAndGlyphLayout) {
    auto* b = Add<TBitBtn>(10, 10, 120, 30);
    b->SetKind(bkOK);
    EXPECT_EQ(b->Caption(), "OK");
    EXPECT_EQ(b->ModalResult(), mrOk);
    EXPECT_TRUE(b->Default());
    TBitmap glyph;
    // The bitmap is twice as wide as it is high, so it counts as two glyphs of 16 by 16, and the
    // layout below uses a width of 16.
    glyph.SetSize(32, 16);
    b->SetGlyph(&glyph);
    EXPECT_EQ(b->NumGlyphs(), 2);
    struct Case {
        TButtonLayout layout;
        int margin;
        int glyphX, textX;
    } cases[] = {{blGlyphLeft, -1, 32, 52}, {blGlyphLeft, 4, 4, 24}, {blGlyphRight, 4, 100, 60}};
    for (const Case& c : cases) {
        b->SetLayout(c.layout);
        b->SetMargin(c.margin);
        win::POINT gp;
        win::RECT tr;
        // The text size is passed in as 36 by 12, so the expected positions do not depend on the
        // font.
        b->CalcLayout(win::RECT{0, 0, 120, 30}, win::SIZE{36, 12}, gp, tr);
        EXPECT_EQ(gp.x, c.glyphX) << c.layout << " " << c.margin;
        EXPECT_EQ(tr.left, c.textX) << c.layout << " " << c.margin;
    }
    b->OnClick = TNotifyEvent(&rec, &Recorder::Click);
    Process();
    t::Click(At(b, 60, 15));
    Process();
    EXPECT_EQ(rec.Joined(), "click");
}

}  // namespace
