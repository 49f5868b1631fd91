// Buttons, check boxes, edits, memos, lists and combo boxes as the program and a person use them.
#include "framework/vcl/buttons.h"
#include "tests/framework/stdctrls/stdctrls_fixture.h"

#include "framework/rtl/typinfo.h"
#include "platform/controls/button.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"

using namespace fw;
using stdtest::Recorder;
using stdtest::StdCtrlsTest;
namespace t = qorvel::test;

namespace {

class Std : public StdCtrlsTest {};

TEST_F(Std, ButtonClickRunsOnClickOnce) {
    auto* b = Add<TButton>(10, 10, 75, 25);
    b->SetCaption("Применить");
    b->OnClick = TNotifyEvent(&rec, &Recorder::Click);
    Process();
    t::Click(At(b, 20, 10));
    Process();
    // An exact match: a second notification for the same press would read click,click.
    EXPECT_EQ(rec.Joined(), "click");
    EXPECT_EQ(win::GetWindowTextString(b->Handle()), "Применить");
    // The window class carries the framework's class name, so the button can be found by it from
    // outside.
    EXPECT_EQ(win::GetClassNameString(b->Handle()), "TButton");
}

// Enter presses the focused push button (as Space does); with the focus elsewhere it presses the
// form's default button.
TEST_F(Std, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    // Logs which button was pressed, by component name, since all three share this one handler.
    struct Names : fw::TObject {
        std::vector<std::string> clicked;
        void Click(fw::TObject* sender) { clicked.push_back(static_cast<fw::TComponent*>(sender)->Name()); }
    } names;
    auto* apply = Add<TButton>(10, 10, 90, 25);
    apply->SetName("Apply");
    auto* applyAll = Add<TBitBtn>(110, 10, 120, 25);
    applyAll->SetName("ApplyAll");
    auto* ok = Add<TButton>(240, 10, 75, 25);
    ok->SetName("Ok");
    ok->SetDefault(true);
    auto* edit = Add<TEdit>(10, 50, 100, 22);
    // The cast gives the list elements one common type, without which the loop's initializer list
    // could not be deduced.
    for (TButton* b : {apply, static_cast<TButton*>(applyAll), ok})
        b->OnClick = TNotifyEvent(&names, &Names::Click);
    Process();
    // Pairs the focused control with the button that Enter must press. Ok is the default, so the
    // first two rows show that a focused button goes before it, and the last that an edit leaves
    // the key to it.
    const std::pair<fw::TWinControl*, const char*> cases[] = {
        {apply, "Apply"}, {applyAll, "ApplyAll"}, {ok, "Ok"}, {edit, "Ok"}};
    for (const auto& [focus, expected] : cases) {
        SCOPED_TRACE(expected);
        names.clicked.clear();
        focus->SetFocus();
        Process();
        t::PressKey(win::VK_RETURN);
        Process();
        // Comparing the whole list also shows that the default button is not pressed in addition
        // to the focused one.
        EXPECT_EQ(names.clicked, std::vector<std::string>{expected});
    }
}

TEST_F(Std, CheckBoxRunsOnClickForUserAndProgramChanges) {
    auto* cb = Add<TCheckBox>(10, 10, 150, 20);
    cb->SetCaption("Подключен");
    cb->OnClick = TNotifyEvent(&rec, &Recorder::Click);
    // Setting the state from code runs OnClick just as a click does, but only if the state really
    // changes.
    cb->SetChecked(true);
    EXPECT_EQ(rec.Joined(), "click");
    cb->SetChecked(true);  // no change, no click
    EXPECT_EQ(rec.log.size(), 1u);
    Process();
    // The box was checked by the program, so the user's click unchecks it and brings the second
    // entry.
    t::Click(At(cb, 5, 10));
    Process();
    EXPECT_FALSE(cb->Checked());
    EXPECT_EQ(rec.Joined(), "click,click");
    // The window's own state must agree with the component's; 0 means unchecked.
    EXPECT_EQ(win::SendMessage(cb->Handle(), win::BM_GETCHECK, 0, 0), 0);
}

TEST_F(Std, RadioButtonsOfAParentExcludeEachOther) {
    auto* a = Add<TRadioButton>(10, 10, 100, 20);
    auto* b = Add<TRadioButton>(10, 40, 100, 20);
    a->SetChecked(true);
    // The handler sits on b alone, so the single click in the log says nothing about notifications
    // from a, which is unchecked at the same time.
    b->OnClick = TNotifyEvent(&rec, &Recorder::Click);
    Process();
    t::Click(At(b, 5, 10));
    Process();
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(rec.Joined(), "click");
}

TEST_F(Std, KeyFilterSwallowsTypedAndPastedCharacters) {
    auto* e = Add<TEdit>(10, 10, 120, 21);
    e->OnKeyPress = TKeyPressEvent(&rec, &Recorder::KeyPress);
    e->OnChange = TNotifyEvent(&rec, &Recorder::Change);
    // Of the typed 1a2b.3 the characters 1, 2 and 3 pass. Three change entries show that a
    // swallowed character does not count as a change.
    rec.swallow = "ab.";
    Process();
    e->SetFocus();
    t::TypeText("1a2b.3");
    EXPECT_EQ(e->Text(), "123");
    EXPECT_EQ(rec.Joined(), "change,change,change");
    ASSERT_TRUE(win::OpenClipboard(nullptr));
    win::EmptyClipboard();
    // The clipboard takes over the memory once it is set, so the test must not free it.
    win::SetClipboardData(win::CF_TEXT, win::MakeClipboardText("4a5"));
    win::CloseClipboard();
    // Pasted text passes the same filter: 4a5 loses its a, and 45 goes in at the caret behind 123.
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "12345");
    // The entries made by the paste are dropped, so the next check sees the program's change
    // alone.
    rec.log.clear();
    e->SetText("7");
    EXPECT_EQ(rec.Joined(), "change") << "a change by the program is a change too";
}

TEST_F(Std, EditMaxLengthCountsCharacters) {
    auto* e = Add<TEdit>(10, 10, 120, 21);
    e->SetMaxLength(5);
    Process();
    e->SetFocus();
    // Nine letters are typed and five stay. Cyrillic text is used because a limit counted in bytes
    // would give another result wherever a letter takes more than one byte.
    t::TypeText("Заводской");
    EXPECT_EQ(e->Text(), "Завод");
    e->SelectAll();
    EXPECT_EQ(e->SelLength(), 5);
    EXPECT_EQ(e->SelText(), "Завод");
}

TEST_F(Std, MemoLinesAndAppendScrollsToTheEnd) {
    // At 60 pixels the memo shows just a few of the 40 lines, so a first visible line beyond 30
    // means that adding lines scrolled it to the end.
    auto* m = Add<TMemo>(10, 10, 200, 60);
    m->SetScrollBars(ssVertical);
    m->Lines()->Clear();
    for (int i = 0; i < 40; ++i) m->Lines()->Add("строка " + std::to_string(i));
    EXPECT_EQ(m->Lines()->Count(), 40);
    EXPECT_EQ(m->Lines()->Get(39), "строка 39");
    int first = static_cast<int>(win::SendMessage(m->Handle(), win::EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_GT(first, 30);
    m->Lines()->Delete(0);
    EXPECT_EQ(m->Lines()->Get(0), "строка 1");
    // A bare line feed is accepted as a line break, but the text comes back with the carriage
    // return that the edit window needs.
    m->Lines()->SetText("a\nb");
    EXPECT_EQ(m->Text(), "a\r\nb");
    EXPECT_EQ(m->Lines()->Count(), 2);
}

class Combos : public StdCtrlsTest {
protected:
    // The handler is attached after the style and the items are set, so filling the list leaves
    // nothing in the log.
    TComboBox* MakeCombo(TComboBoxStyle style) {
        auto* c = Add<TComboBox>(20, 20, 160, 21);
        c->SetStyle(style);
        for (const char* s : {"Норма(0х00)", "Вне диапазона(0х01)", "Нет связи(0х02)"}) c->Items()->Add(s);
        c->OnChange = TNotifyEvent(&rec, &Recorder::Change);
        Process();
        return c;
    }
};

TEST_F(Combos, SettingItemIndexDoesNotRunOnChange) {
    auto* c = MakeCombo(csDropDownList);
    // Unlike SetChecked of a check box, choosing an item from code is silent; OnChange is left for
    // the user's choices.
    c->SetItemIndex(2);
    EXPECT_EQ(c->ItemIndex(), 2);
    EXPECT_EQ(c->Text(), "Нет связи(0х02)");
    EXPECT_TRUE(rec.log.empty());
    // Items survive a new window.
    c->SetStyle(csDropDown);
    EXPECT_EQ(c->Items()->Count(), 3);
    // The choice must be restored along with the items, not just the list.
    EXPECT_EQ(c->ItemIndex(), 2);
}

TEST_F(Combos, PickAnItemWithTheMouse) {
    auto* c = MakeCombo(csDropDownList);
    t::Click(At(c, 20, 10));
    Process();
    // Stops here if the list did not open, since the steps below click inside its window.
    ASSERT_TRUE(c->DroppedDown());
    // The open list is a window of its own, so the item rectangle and the click point are relative
    // to it and not to the combo box.
    win::HWND list = c->ListHandle();
    win::RECT item{};
    win::SendMessage(list, win::LB_GETITEMRECT, 1, reinterpret_cast<win::LPARAM>(&item));
    win::POINT p = t::ClientPoint(list, 10, item.top + 2);
    // The pointer is moved onto the item before the press, as a person's hand would do it.
    t::MoveMouse(p);
    t::Click(p);
    Process();
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_EQ(c->ItemIndex(), 1);
    EXPECT_EQ(rec.Joined(), "change");
}

TEST_F(Combos, PickWithTheKeyboardAndKeyDownFilter) {
    auto* c = MakeCombo(csDropDownList);
    c->SetFocus();
    // Nothing is chosen at first, so the two presses go to item 0 and then item 1, with one change
    // each.
    t::PressKey(win::VK_DOWN);
    t::PressKey(win::VK_DOWN);
    Process();
    EXPECT_EQ(c->ItemIndex(), 1);
    EXPECT_EQ(rec.Joined(), "change,change");
    // Attached after the first two presses, so the filter affects only the third.
    c->OnKeyDown = TKeyEvent(&rec, &Recorder::KeyDown);
    rec.swallowKeyDown = true;
    t::PressKey(win::VK_DOWN);
    Process();
    EXPECT_EQ(c->ItemIndex(), 1) << "a swallowed key-down does not move the selection";
}

TEST_F(Combos, TypingInTheEditPartGoesThroughOnKeyPress) {
    auto* c = MakeCombo(csDropDown);
    c->OnKeyPress = TKeyPressEvent(&rec, &Recorder::KeyPress);
    // All three letters are dropped before they reach the edit part, so the text stays empty and
    // no change is logged.
    rec.swallow = "*";
    c->SetFocus();
    t::TypeText("abc");
    Process();
    EXPECT_EQ(c->Text(), "");
    rec.swallow = "";
    t::TypeText("COM3");
    Process();
    EXPECT_EQ(c->Text(), "COM3");
    // Four entries for the four letters of COM3; the three swallowed earlier added none.
    EXPECT_EQ(rec.log.size(), 4u) << "each typed character changes the text";
}

TEST_F(Std, ListBoxItemsAndUserSelection) {
    auto* lb = Add<TListBox>(10, 10, 120, 100);
    lb->Items()->Add("one");
    lb->Items()->Add("two");
    // Chosen before the handler is attached, so the log holds nothing but the user's click.
    lb->SetItemIndex(1);
    lb->OnClick = TNotifyEvent(&rec, &Recorder::Click);
    Process();
    EXPECT_EQ(lb->ItemIndex(), 1);
    win::RECT r{};
    win::SendMessage(lb->Handle(), win::LB_GETITEMRECT, 0, reinterpret_cast<win::LPARAM>(&r));
    // Two pixels below the top of item 0, taken from the window so that the test does not depend
    // on the font height.
    t::Click(At(lb, 5, r.top + 2));
    Process();
    EXPECT_EQ(lb->ItemIndex(), 0);
    EXPECT_EQ(rec.Joined(), "click");
    lb->Items()->Delete(0);
    // Deleting through Items must remove the row from the window as well.
    EXPECT_EQ(win::SendMessage(lb->Handle(), win::LB_GETCOUNT, 0, 0), 1);
}

TEST_F(Std, StandardClassesAreRegisteredForFormDescriptions) {
    RegisterStandardControlClasses();
    for (const char* name :
         {"TButton", "TCheckBox", "TRadioButton", "TGroupBox", "TStaticText", "TLabel",     "TEdit",
          "TMemo",   "TListBox",  "TComboBox",    "TBitBtn",   "TTreeView",   "TUpDown",    "TPanel",
          "TBevel",  "TShape",    "TImage",       "TPaintBox", "TSplitter",   "TRadioGroup"}) {
        // An unregistered name gives null, and the assertion prints which one it was before the
        // pointer is used.
        TClass cls = GetClass(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->Name(), name);
    }
    // Form descriptions can set published properties only, so one particular to each of three
    // classes is checked.
    EXPECT_TRUE(IsPublishedProp(TUpDown::StaticClass(), "OnChangingEx"));
    EXPECT_TRUE(IsPublishedProp(TMemo::StaticClass(), "Lines"));
    EXPECT_TRUE(IsPublishedProp(TCheckBox::StaticClass(), "Checked"));
    // The customisable ancestors that descendants (and class tests) rely on.
    const std::pair<TClass, const char*> ancestors[] = {
        {TLabel::StaticClass(), "TCustomLabel"},     {TCheckBox::StaticClass(), "TCustomCheckBox"},
        {TListBox::StaticClass(), "TCustomListBox"}, {TComboBox::StaticClass(), "TCustomComboBox"},
        {TUpDown::StaticClass(), "TCustomUpDown"},   {TTreeView::StaticClass(), "TCustomTreeView"},
        {TEdit::StaticClass(), "TCustomEdit"},
    };
    for (const auto& [cls, parent] : ancestors) {
        SCOPED_TRACE(cls->Name());
        // Compares the direct parent, so a class slipped in between the control and its
        // customisable ancestor would fail here.
        EXPECT_EQ(cls->Parent()->Name(), parent);
    }
}

}  // namespace
