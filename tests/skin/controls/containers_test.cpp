// The skinned containers on the diagnostic skin: the panel's own picture with its graphic and
// windowed children over it, the backgrounds its children ask for, the news of each repaint, and
// the group box's caption box and frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/container_paint.h"
#include "skin/controls/frame_adapter.h"
#include "skin/controls/group_box.h"
#include "skin/controls/panel.h"
#include "skin/controls/panel_extras.h"
#include "skin/controls/radio_group.h"
#include "skin/core/consts.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/bg_info.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/skin/graphics/bitmap_test_support.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"
#include "tests/support/idle_script.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kPanel = 27, kGroupBox = 34, kCheckBox = 21;

// A graphic child that fills itself with one colour and counts its paints.
class TFilledBox : public fw::TGraphicControl {
public:
    explicit TFilledBox(fw::TComponent* owner) : fw::TGraphicControl(owner) {}
    int paints = 0;

protected:
    void Paint() override {
        ++paints;
        Canvas()->Brush()->SetColor(0x00123456);
        Canvas()->FillRect(win::RECT{0, 0, Width(), Height()});
    }
};

// A windowed child that counts the news of its parent's repaints.
class TUpdateListener : public fw::TCustomControl {
public:
    explicit TUpdateListener(fw::TComponent* owner) : fw::TCustomControl(owner) {}
    int updates = 0;
    void WndProc(fw::TMessage& m) override {
        if (SkinCommandOfMessage(m) == SKC_PARENTUPDATED) ++updates;
        fw::TCustomControl::WndProc(m);
    }

private:
    static int SkinCommandOfMessage(const fw::TMessage& m) {
        return m.Msg == SM_MORVANTCMD ? static_cast<int>(m.WParam >> 16) : 0;
    }
};

class ContainerTest : public DiagnosticFormTest {
protected:
    void RegisterClasses() override { RegisterSkinnedContainers(); }
    win::SIZE FormSize() const override { return win::SIZE{460, 360}; }
    void Populate() override { Process(); }
    TsPanel* AddPanel(fw::TWinControl* parent, int x, int y, int w, int h, const std::string& section = "") {
        auto* p = new TsPanel(form);
        p->SetCaption("");
        if (!section.empty()) p->SkinData()->SetSkinSection(section);
        p->SetBounds(x, y, w, h);
        p->SetParent(parent);
        Process();
        return p;
    }
    static DiagPixel At(fw::TWinControl* c, int x, int y) { return Decode(WindowPixel(c->Handle(), x, y)); }
    // The raw blue byte: the key number plus 128 on the first row or column of a tile.
    static int Blue(fw::TWinControl* c, int x, int y) {
        return win::GetBValue(WindowPixel(c->Handle(), x, y));
    }
};

// The panel's centre piece (draw mode: tiled) starts a tile every 14 columns from x 4 and every 12
// rows from y 5; a pixel on a tile's first row or column has the origin bit in its blue byte.
bool TileOrigin(int px, int py) {
    const int cw = diag::FW - diag::WL - diag::WR, ch = diag::FH - diag::WT - diag::WB;
    return (px - diag::WL) % cw == 0 || (py - diag::WT) % ch == 0;
}

TEST_F(ContainerTest, ChildrenShowThePanelsBackgroundAtTheirPlace) {
    TsPanel* panel = AddPanel(form, 20, 20, 220, 160);
    // A transparent windowed child, a graphic child and an opaque windowed child.
    auto& sheet = manager->Sections[static_cast<std::size_t>(manager->GetSkinIndex("TABSHEET"))];
    sheet.Transparency = sheet.Props[0].Transparency = 100;
    TsPanel* clear = AddPanel(panel, 37, 29, 50, 40, "TABSHEET");
    auto* box = new TFilledBox(form);
    box->SetBounds(120, 30, 40, 30);
    box->SetParent(panel);
    TsPanel* opaque = AddPanel(panel, 120, 90, 60, 40, "CHECKBOX");
    panel->Invalidate();
    Process();

    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // The transparent child: the panel's centre piece, with the tiles where the panel has them.
        for (int x : {5, 9, 10, 23, 30})
            for (int y : {6, 7, 8, 19}) {
                EXPECT_EQ(At(clear, x, y), Diag(kPanel, 0, diag::C, diag::BordersMask)) << x << "," << y;
                EXPECT_EQ(Blue(clear, x, y) >= 128, TileOrigin(37 + x, 29 + y)) << x << "," << y;
            }
        // The graphic child is painted into the panel's picture; the opaque child is its own.
        EXPECT_EQ(WindowPixel(panel->Handle(), 140, 45), 0x00123456u);
        EXPECT_EQ(At(opaque, 30, 20).section, kCheckBox);
        EXPECT_EQ(At(panel, 100, 100), Diag(kPanel, 0, diag::C, diag::BordersMask));
    };
    check("in place");
    panel->SetBounds(70, 45, 220, 160);
    Process();
    check("after the panel moved");
}

TEST_F(ContainerTest, ChildrenHearOfEachRepaintOnce) {
    TsPanel* panel = AddPanel(form, 20, 20, 200, 150);
    auto* listener = new TUpdateListener(form);
    listener->SetBounds(10, 10, 30, 30);
    listener->SetParent(panel);
    Process();
    for (int paints = 1; paints <= 3; ++paints) {
        listener->updates = 0;
        win::InvalidateRect(panel->Handle(), nullptr, win::TRUE);
        win::UpdateWindow(panel->Handle());
        EXPECT_EQ(listener->updates, 1) << "paint " << paints;
    }
}

TEST_F(ContainerTest, ChildsBackgroundRequestIsAnsweredFromTheCache) {
    TsPanel* panel = AddPanel(form, 20, 20, 200, 150);
    TmvBGInfo info;
    ASSERT_EQ(SendAMessage(panel->Handle(), SKC_GETBGINFO, reinterpret_cast<win::LPARAM>(&info)), 0);
    EXPECT_EQ(info.AnswerKind, btCache);
    ASSERT_NE(info.Bmp, nullptr);
    EXPECT_EQ(info.Bmp, panel->SkinData()->CacheBitmap.get());
    // A border around the client area moves the children's background by the inset.
    panel->SetBorderWidth(3);
    panel->SetBevelInner(fw::bvLowered);
    panel->SetBevelWidth(2);
    Process();
    EXPECT_EQ(panel->Inset(), 7);
    TmvBGInfo inset;
    SendAMessage(panel->Handle(), SKC_GETBGINFO, reinterpret_cast<win::LPARAM>(&inset));
    EXPECT_EQ(inset.Offset.x, info.Offset.x + 7);
    EXPECT_EQ(inset.Offset.y, info.Offset.y + 7);
}

TEST_F(ContainerTest, PanelSectionFollowsItsOuterBevel) {
    struct Case {
        std::string section;
        fw::TBevelCut from, to;
        std::string expected;
    } cases[] = {
        {"PANEL", fw::bvRaised, fw::bvNone, "CHECKBOX"}, {"PANEL", fw::bvRaised, fw::bvLowered, "PANEL_LOW"},
        {"CHECKBOX", fw::bvNone, fw::bvRaised, "PANEL"}, {"PANEL_LOW", fw::bvLowered, fw::bvNone, "CHECKBOX"},
        {"BUTTON", fw::bvRaised, fw::bvNone, "BUTTON"},  {"PANEL", fw::bvRaised, fw::bvSpace, "PANEL"},
    };
    for (const Case& c : cases) {
        TsPanel* panel = AddPanel(form, 10, 10, 100, 80);
        panel->SetBevelOuter(c.from);
        panel->Perform(fw::CM_INVALIDATE, 0, 0);
        panel->SkinData()->SetSkinSection(c.section);
        panel->SetBevelOuter(c.to);
        panel->Perform(fw::CM_INVALIDATE, 0, 0);
        EXPECT_EQ(panel->SkinData()->SkinSection(), c.expected) << c.section << " " << c.from << "->" << c.to;
        delete panel;
    }
}

TEST_F(ContainerTest, PanelsComeFromFormDescriptions) {
    const std::string text =
        "object Form1: TForm\n  object P: TsPanel\n    Left = 8\n    Top = 9\n    Width = 120\n"
        "    Height = 70\n    Caption = 'Hi'\n    SkinData.SkinSection = 'PANEL_LOW'\n"
        "    object G: TsGroupBox\n      Left = 4\n      Top = 4\n      Width = 100\n      Height = 50\n"
        "      Caption = 'Box'\n      CaptionLayout = clTopRight\n      CaptionYOffset = 3\n    end\n  "
        "end\nend\n";
    fw::TForm loaded(nullptr);
    fw::ReadComponentFromText(&loaded, text, "containers.form");
    auto* panel = dynamic_cast<TsPanel*>(loaded.FindComponent("P"));
    auto* group = dynamic_cast<TsGroupBox*>(loaded.FindComponent("G"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(panel->SkinData()->SkinSection(), "PANEL_LOW");
    EXPECT_EQ(group->Parent(), panel);
    EXPECT_EQ(group->CaptionLayout(), clTopRight);
    EXPECT_EQ(group->CaptionYOffset(), 3);
    const std::string written = fw::WriteComponentToText(&loaded);
    EXPECT_EQ(written.find("CaptionSkin"), std::string::npos) << written;
}

// ---- Group box ---------------------------------------------------------------------------------------

class GroupBoxTest : public ContainerTest {
protected:
    TsGroupBox* AddGroup(const std::string& caption, int w = 200, int h = 120) {
        auto* g = new TsGroupBox(form);
        g->SetCaption(caption);
        g->SetBounds(20, 20, w, h);
        g->SetParent(form);
        Process();
        return g;
    }
    // The caption's width measured on a canvas of our own with the box's font.
    static int CaptionWidth(TsGroupBox* g) {
        fw::TBitmap b;
        b.SetSize(4, 4);
        b.Canvas()->Font()->Assign(g->Font());
        return b.Canvas()->TextWidth(g->Caption());
    }
};

TEST_F(GroupBoxTest, CaptionBoxFollowsTheLayout) {
    TsGroupBox* g = AddGroup("Options");
    const int w = CaptionWidth(g);
    ASSERT_GT(w, 10);
    struct Case {
        sgroupbox::TsCaptionLayout layout;
        int left;
    } cases[] = {{clTopLeft, 6}, {clTopCenter, (200 - w - 10) / 2}, {clTopRight, 200 - w - 14}};
    for (const Case& c : cases) {
        g->SetCaptionLayout(c.layout);
        const win::RECT r = g->CaptionRect();
        EXPECT_EQ(r.left, c.left) << c.layout;
        EXPECT_EQ(r.right, c.left + w + 8) << c.layout;
    }
    // A caption wider than the box fills its width.
    g->SetCaption(std::string(60, 'W'));
    g->SetCaptionLayout(clTopRight);
    const win::RECT wide = g->CaptionRect();
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.right, 200);
}

TEST_F(GroupBoxTest, FrameStartsHalfWayDownTheCaption) {
    for (int offset : {0, 6, -4}) {
        TsGroupBox* g = AddGroup("Options");
        g->SetCaptionYOffset(offset);
        g->Invalidate();
        Process();
        const int th = g->TextHeight();
        const int top = offset < 0 ? 0 : (th + offset) / 2;
        SCOPED_TRACE(offset);
        // Left of the caption box: the frame's top-left corner starts at its row.
        EXPECT_EQ(At(g, 2, top).section, kGroupBox);
        if (top > 0) {
            EXPECT_NE(At(g, 2, top - 1).section, kGroupBox);
        }
        // The caption box is painted with the check box's section.
        const win::RECT cr = g->CaptionRect();
        EXPECT_EQ(cr.top, std::min(offset, 0));
        EXPECT_EQ(cr.bottom, th + offset);
        EXPECT_EQ(At(g, cr.left + 1, (cr.top + cr.bottom) / 2).section, kCheckBox);
        // Inside, below the frame's top border: the section's colour (the frame is not tiled).
        EXPECT_EQ(At(g, 100, top + 40), Diag(kGroupBox, 0, diag::Back, diag::Colours));
        delete g;
    }
}

// ---- Frame adapter ------------------------------------------------------------------------------------

class FrameAdapterTest : public ContainerTest {
protected:
    fw::TFrame* AddFrame() {
        auto* f = new fw::TFrame(form);
        f->SetBounds(30, 30, 160, 120);
        f->SetParent(form);
        Process();
        return f;
    }
};

TEST_F(FrameAdapterTest, FrameIsPaintedThroughTheAdapter) {
    // The form is skinned by the default manager: its frames get an adapter of the library's own;
    // a second adapter takes the frame over and gives it back.
    fw::TFrame* frame = AddFrame();
    ASSERT_EQ(SendAMessage(form->Handle(), SKC_ISSKINNED), 1);
    auto* adapter = new TsFrameAdapter(frame);
    adapter->SkinData()->SetSkinSection("PANEL");
    EXPECT_EQ(SendAMessage(frame->Handle(), SKC_ISSKINNED), 1);
    win::RedrawWindow(frame->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN);
    Process();
    // The panel section tiles its centre over the frame, from the frame's corner.
    EXPECT_EQ(At(frame, 60, 50), Diag(kPanel, 0, diag::C, diag::BordersMask));
    EXPECT_EQ(Blue(frame, 60, 50) >= 128, TileOrigin(60, 50));
    EXPECT_EQ(Blue(frame, 61, 51) >= 128, TileOrigin(61, 51));
    EXPECT_EQ(SendAMessage(frame->Handle(), SKC_GETCOLOR, 0xFF00FF), 0xFF00FF);  // a cached picture
    // Freed, the adapter hands the frame back to the procedure it found.
    delete adapter;
    win::RedrawWindow(frame->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN);
    Process();
    EXPECT_NE(At(frame, 60, 50).section, kPanel);
}

TEST_F(FrameAdapterTest, FrameOfASkinnedFormIsPlainAgainWithTheSkinOff) {
    fw::TFrame* frame = AddFrame();
    win::RedrawWindow(frame->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN);
    Process();
    ASSERT_EQ(At(frame, 60, 50).section, kGroupBox);
    manager->SetActive(false);
    Process();
    win::RedrawWindow(frame->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN);
    Process();
    EXPECT_EQ(WindowPixel(frame->Handle(), 60, 50), fw::ColorToRGB(frame->Color()));
}

TEST_F(FrameAdapterTest, OnlyFramesCanBeAdapted) {
    ConstStartup();
    try {
        TsFrameAdapter adapter(form);
        ADD_FAILURE() << "a form was adapted";
    } catch (const fw::EInvalidOperation& e) {
        EXPECT_EQ(std::string(e.what()), "TsFrameAdapter adapter must be placed on the handled frame");
    }
    ConstShutdown();
}

TEST_F(FrameAdapterTest, ColourAnswerMixesWithTheParent) {
    form->SetColor(0x000000);
    fw::TFrame* frame = AddFrame();
    auto* adapter = new TsFrameAdapter(frame);
    auto& section = manager->Sections[static_cast<std::size_t>(adapter->SkinData()->SectionIndex)];
    struct Case {
        int transparency;
        win::LRESULT expected;
    } cases[] = {
        {0, 0xFFFFFF},
        {100, 0x000002},  // the skinned form's colour: FORM, normal state, background, COLOR key
        {40, 0xD7D7D7},   // each byte (40 * (parent - 255) + 255 * 256) shr 8
    };
    for (const Case& c : cases) {
        section.Color = 0xFFFFFF;
        section.Transparency = section.Props[0].Transparency = c.transparency;
        const win::LRESULT answer = SendAMessage(frame->Handle(), SKC_GETCOLOR, 0xFF00FF);
        if (IsCached(adapter->SkinData()))
            EXPECT_EQ(answer, 0xFF00FF) << c.transparency;
        else
            EXPECT_EQ(answer, c.expected) << c.transparency;
    }
}

// ---- Radio group --------------------------------------------------------------------------------------

class RadioGroupTest : public ContainerTest {
public:
    void Veto(fw::TObject*, int index, bool& allow) {
        asked.push_back(index);
        allow = !refuse;
    }
    // A mouse click on the button's window.
    void Click(fw::TWinControl* c) {
        const win::LPARAM at = win::MAKELPARAM(5, 5);
        win::SendMessage(c->Handle(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
        win::SendMessage(c->Handle(), win::WM_LBUTTONUP, 0, at);
        Process();
    }
    std::vector<int> asked;
    bool refuse = false;
};

TEST_F(RadioGroupTest, ComesFromAFormDescriptionWithItsSelection) {
    const std::string text =
        "object Form1: TForm\n  object R: TsRadioGroup\n    Left = 8\n    Top = 8\n    Width = 310\n"
        "    Height = 120\n    Caption = 'Mode'\n    Columns = 3\n    ItemIndex = 4\n"
        "    Items.Strings = (\n      'a'\n      'b'\n      'c'\n      'd'\n      'e'\n      'f'\n      "
        "'g')\n"
        "  end\nend\n";
    fw::TForm loaded(nullptr);
    fw::ReadComponentFromText(&loaded, text, "radio.form");
    auto* group = dynamic_cast<TsRadioGroup*>(loaded.FindComponent("R"));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->ButtonCount(), 7);
    EXPECT_EQ(group->ItemIndex(), 4);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(group->Buttons(i)->Checked(), i == 4) << i;
        EXPECT_EQ(group->Buttons(i)->Caption(), std::string(1, static_cast<char>('a' + i)));
    }
    // Seven items in three columns: three per column, the last alone at the top of the third.
    const int width = (310 - 10) / 3;
    struct Case {
        int item, column, row;
    } cases[] = {{0, 0, 0}, {2, 0, 2}, {3, 1, 0}, {5, 1, 2}, {6, 2, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(group->Buttons(c.item)->Left(), c.column * width + 8) << c.item;
        EXPECT_EQ(group->Buttons(c.item)->Top(), group->Buttons(c.row)->Top()) << c.item;
    }
    EXPECT_LT(group->Buttons(0)->Top(), group->Buttons(1)->Top());
    // Written back, the buttons are not part of the description.
    const std::string written = fw::WriteComponentToText(&loaded);
    EXPECT_EQ(written.find("TsGroupButton"), std::string::npos) << written;
}

TEST_F(RadioGroupTest, SelectionIsClampedAndMayBeRefused) {
    auto* group = new TsRadioGroup(form);
    group->SetBounds(10, 10, 200, 140);
    group->SetParent(form);
    for (const char* s : {"one", "two", "three", "four"}) group->Items()->Add(s);
    Process();
    struct Case {
        int set, expected;
    } indexes[] = {{10, 3}, {-5, -1}, {1, 1}};
    for (const Case& c : indexes) {
        group->SetItemIndex(c.set);
        EXPECT_EQ(group->ItemIndex(), c.expected) << c.set;
    }
    for (int columns : {0, -3, 20}) {
        group->SetColumns(columns);
        EXPECT_EQ(group->Columns(), columns > 16 ? 16 : 1);
    }
    group->SetColumns(1);
    // A click on a button asks first; refused, the old button stays checked.
    group->OnChanging = TmvIndexChangingEvent(this, &RadioGroupTest::Veto);
    refuse = true;
    Click(group->Buttons(2));
    EXPECT_EQ(asked, std::vector<int>{2});
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_TRUE(group->Buttons(1)->Checked());
    refuse = false;
    Click(group->Buttons(2));
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_TRUE(group->Buttons(2)->Checked());
    EXPECT_FALSE(group->Buttons(1)->Checked());
    // Deleting the selected last item moves the selection to the new last item.
    group->SetItemIndex(3);
    group->Items()->Delete(3);
    EXPECT_EQ(group->ButtonCount(), 3);
    EXPECT_EQ(group->ItemIndex(), 2);
}

TEST_F(RadioGroupTest, ButtonsPaintTheSkinsRadioImages) {
    constexpr int kRadioChecked = 25, kRadioUnchecked = 26;
    const int section = manager->GetSkinIndex("RADIOBUTTON");
    ASSERT_GE(section, 0);
    manager->Sections[static_cast<std::size_t>(section)].FadingEnabled = false;
    auto* group = new TsRadioGroup(form);
    group->SetBounds(10, 10, 200, 140);
    group->SetParent(form);
    for (const char* s : {"", ""}) group->Items()->Add(s);
    group->SetItemIndex(1);
    MoveMouse(ClientPoint(form->Handle(), 440, 330));
    Process();
    // The 16 x 16 box sits Margin (2) from the left, centred vertically; its middle is the image.
    for (int i = 0; i < 2; ++i) {
        TsGroupButton* b = group->Buttons(i);
        ASSERT_TRUE(b->SkinData()->Skinned());
        EXPECT_EQ(b->SkinData()->SkinSection(), "RADIOBUTTON");
        const int x = 2 + 8, y = (b->Height() - 16) / 2 + 8;
        EXPECT_EQ(At(b, x, y), Diag(kGlobalInfo, 0, diag::Whole, i == 1 ? kRadioChecked : kRadioUnchecked))
            << i;
    }
    // Hovered, the button shows the hot image.
    TsGroupButton* first = group->Buttons(0);
    const int y = (first->Height() - 16) / 2 + 8;
    MoveMouse(ClientPoint(first->Handle(), 10, y));
    EXPECT_EQ(At(first, 10, y), Diag(kGlobalInfo, 1, diag::Whole, kRadioUnchecked));
    MoveMouse(ClientPoint(form->Handle(), 440, 330));
}

// ---- Drag bar and colour panels -----------------------------------------------------------------------

TEST_F(ContainerTest, DragBarMovesItsFormWithTheMouse) {
    const std::string text =
        "object Form1: TForm\n  Left = 60\n  Top = 50\n  Width = 300\n  Height = 200\n"
        "  object Bar: TsDragBar\n    Caption = 'Title'\n  end\nend\n";
    auto* owner = new fw::TForm(fw::Application);
    fw::ReadComponentFromText(owner, text, "drag.form");
    auto* bar = dynamic_cast<TsDragBar*>(owner->FindComponent("Bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->DraggedControl(), owner);
    EXPECT_EQ(bar->Align(), fw::alTop);
    EXPECT_EQ(bar->Height(), 20);
    EXPECT_EQ(bar->SkinData()->CtrlCode, 56);
    owner->Show();
    Process();
    const int left = owner->Left(), top = owner->Top();
    const win::POINT grab = ClientPoint(bar->Handle(), 100, 10);
    const win::POINT drop{grab.x + 40, grab.y + 30};
    int ups = 0;
    struct Counter {
        int* ups;
        void Up(fw::TObject*, fw::TMouseButton, fw::TShiftState, int, int) { ++*ups; }
    } counter{&ups};
    bar->OnMouseUp = fw::TMouseEvent(&counter, &Counter::Up);
    MoveMouse(grab);
    win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, true, grab);
    {
        Script script;
        script.Then([drop] { win::presenter::MouseMove(drop); });
        script.Then(
            [drop] { win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false, drop); });
        Process();
        EXPECT_FALSE(script.overran);
    }
    Process();
    EXPECT_EQ(owner->Left(), left + 40);
    EXPECT_EQ(owner->Top(), top + 30);
    EXPECT_EQ(ups, 1) << "the bar reports the release the move consumed";
    // The bar takes the caption colour of the application's state.
    struct Case {
        win::WPARAM active;
        fw::TColor colour;
    } states[] = {{0, fw::clInactiveCaption}, {1, fw::clActiveCaption}};
    for (const Case& c : states) {
        win::SendMessage(bar->Handle(), win::WM_ACTIVATEAPP, c.active, 0);
        EXPECT_EQ(bar->Color(), c.colour) << c.active;
    }
    delete owner;
    Process();
}

TEST_F(ContainerTest, ColourSwatchesLieOnTheGrid) {
    auto* colours = new TsColorsPanel(form);
    struct Case {
        int width, height, margin, columns, rows, item;
        win::RECT expected;
    } cases[] = {
        {21, 21, 6, 5, 2, 0, {6, 6, 27, 27}},      // the defaults: first at (6, 6)
        {21, 21, 6, 5, 2, 6, {33, 33, 54, 54}},    // second row, second column, pitch 27
        {21, 21, 6, 5, 2, 9, {114, 33, 135, 54}},  // the last of ten
        {10, 16, 2, 3, 4, 11, {26, 56, 36, 72}},   // row by row: item 11 is row 3, column 2
        {30, 12, 0, 1, 3, 2, {0, 24, 30, 36}},     // no margin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        colours->SetItemWidth(c.width);
        colours->SetItemHeight(c.height);
        colours->SetItemMargin(c.margin);
        colours->SetColCount(c.columns);
        colours->SetRowCount(c.rows);
        ASSERT_EQ(colours->Items().size(), static_cast<std::size_t>(c.columns * c.rows));
        const TsColorItem& item = colours->Items()[static_cast<std::size_t>(c.item)];
        EXPECT_EQ(item.Index, c.item);
        EXPECT_EQ(item.R.left, c.expected.left);
        EXPECT_EQ(item.R.top, c.expected.top);
        EXPECT_EQ(item.R.right, c.expected.right);
        EXPECT_EQ(item.R.bottom, c.expected.bottom);
        EXPECT_GE(colours->Count(), c.columns * c.rows) << "the list grows to fill the grid";
    }
    // Colour lines: red, green, blue digits; the rest of the line ignored; bad text is black.
    colours->SetColCount(5);
    colours->SetRowCount(2);
    fw::TStringList lines;
    for (const char* s : {"FF8000 orange", "00ff00", "zz1234", "0000FF blue"}) lines.Add(s);
    colours->SetColors(&lines);
    const fw::TColor expected[] = {0x000080FF, 0x0000FF00, 0, 0x00FF0000};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(colours->Items()[static_cast<std::size_t>(i)].Color, expected[i]) << i;
    EXPECT_EQ(colours->Items()[4].Color, 0x00FFFFFFu) << "missing lines are white";
}

class ColoursPanelTest : public ContainerTest {
public:
    void Changed(fw::TObject* sender) { changes.push_back(static_cast<TsColorsPanel*>(sender)->ItemIndex()); }
    std::vector<int> changes;
};

TEST_F(ColoursPanelTest, ClickSelectsTheSwatchAndTellsOfTheChange) {
    auto* colours = new TsColorsPanel(form);
    colours->SetBounds(20, 20, 180, 90);
    colours->SetParent(form);
    fw::TStringList lines;
    for (const char* s : {"FF0000", "00FF00", "0000FF", "FFFF00", "00FFFF"}) lines.Add(s);
    colours->SetColors(&lines);
    colours->OnChange = fw::TNotifyEvent(this, &ColoursPanelTest::Changed);
    Process();
    EXPECT_EQ(colours->ColorValue(), 0x00FFFFFFu) << "nothing selected reads as white";
    // Swatch 1 spans 33..54; the zones overlap in the margins, where the lower number wins.
    struct Case {
        int x, y, selected;
    } clicks[] = {{40, 10, 1}, {28, 10, 0}, {30, 40, 5}, {170, 80, -1}, {2, 2, 0}};
    for (const Case& c : clicks) {
        Click(ClientPoint(colours->Handle(), c.x, c.y));
        EXPECT_EQ(colours->ItemIndex(), c.selected) << c.x << "," << c.y;
    }
    EXPECT_EQ(changes, (std::vector<int>{1, 0, 5, -1, 0}));
    EXPECT_TRUE(colours->Items()[0].Selected);
    EXPECT_FALSE(colours->Items()[1].Selected);
    EXPECT_EQ(colours->ColorValue(), 0x000000FFu);
    // The same swatch again changes nothing.
    Click(ClientPoint(colours->Handle(), 10, 10));
    EXPECT_EQ(changes.size(), 5u);
    // On screen: the swatch's colour, framed white then black.
    EXPECT_EQ(WindowPixel(colours->Handle(), 15, 15), 0x000000FFu);
    EXPECT_EQ(WindowPixel(colours->Handle(), 5, 15), 0x00FFFFFFu);
    EXPECT_EQ(WindowPixel(colours->Handle(), 4, 15), 0x00000000u);
    // The swatches are part of the panel's skinned picture, over its section's background: its
    // cache holds them, but not the selection frame.
    fw::TBitmap* cache = colours->SkinData()->CacheBitmap.get();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(win::GetPixel(cache->Canvas()->Handle(), 15, 15), 0x000000FFu);
    EXPECT_EQ(win::GetPixel(cache->Canvas()->Handle(), 40, 15), 0x0000FF00u);
    EXPECT_NE(win::GetPixel(cache->Canvas()->Handle(), 5, 15), 0x00FFFFFFu);
}

// A see-through grip shows the bottom-right corner of its linked control's background.
TEST_F(ContainerTest, SeeThroughGripShowsTheLinkedControlsCorner) {
    TsPanel* linked = AddPanel(form, 10, 10, 200, 120, "PANEL");
    // Alone, the panel keeps no painted image: the grip's request has it painted again.
    ASSERT_EQ(linked->SkinData()->CacheBitmap.get(), nullptr);
    auto* grip = new TsGrip(form);
    grip->SetParent(linked);
    grip->SetBounds(180, 100, 20, 20);
    grip->Transparent = true;
    grip->LinkedControl = linked;
    grip->Invalidate();
    Process();
    // The linked panel's background, as it answers its children, at its own bottom-right corner.
    TmvBGInfo bg;
    GetBGInfo(&bg, linked, false);
    const TCacheInfo ci = BGInfoToCI(bg);
    ASSERT_TRUE(ci.Ready);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{10, 10}, std::pair{19, 19}})
        EXPECT_EQ(WindowPixel(grip->Handle(), x, y),
                  win::GetPixel(ci.Bmp->Canvas()->Handle(), ci.Bmp->Width() + ci.X - 20 + x,
                                ci.Bmp->Height() + ci.Y - 20 + y))
            << x << "," << y;
}

TEST_F(ContainerTest, PanelRelativesComeFromFormDescriptions) {
    const std::string text =
        "object Form1: TForm\n  object G: TsGrip\n  end\n  object S: TsStdColorsPanel\n    ColCount = 3\n"
        "    RowCount = 1\n    Colors.Strings = (\n      '102030'\n      '405060')\n  end\nend\n";
    fw::TForm loaded(nullptr);
    fw::ReadComponentFromText(&loaded, text, "relatives.form");
    auto* grip = dynamic_cast<TsGrip*>(loaded.FindComponent("G"));
    auto* std = dynamic_cast<TsStdColorsPanel*>(loaded.FindComponent("S"));
    ASSERT_NE(grip, nullptr);
    ASSERT_NE(std, nullptr);
    EXPECT_EQ(grip->Width(), 20);
    EXPECT_EQ(grip->Height(), 20);
    EXPECT_EQ(grip->SkinData()->SkinSection(), "CHECKBOX");
    ASSERT_EQ(std->Items().size(), 3u);
    EXPECT_EQ(std->Items()[1].Color, 0x00605040);
    EXPECT_EQ(std->Items()[2].Color, 0x00FFFFFF);
    // A selection in a grid larger than the default survives a round trip.
    std->SetRowCount(4);
    std->SetItemIndex(11);
    fw::TForm again(nullptr);
    fw::ReadComponentFromText(&again, fw::WriteComponentToText(&loaded), "again.form");
    auto* copy = dynamic_cast<TsStdColorsPanel*>(again.FindComponent("S"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ItemIndex(), 11);
    EXPECT_TRUE(copy->Items()[11].Selected);
    EXPECT_EQ(copy->ColorValue(), 0x00FFFFFFu);
}

}  // namespace
}  // namespace qorvel::test
