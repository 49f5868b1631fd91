/*
 * Builds a form filled with fixed sample controls, and tells a skin manager which control classes
 * to skin. MakeSampleForm creates the form and its menu, hands the form to one of two fillers,
 * then creates the window handle and lastly the skin provider. Both fillers place controls through
 * Placer, whose running count lets the smaller one work out how many extra controls are still due.
 * RegisterSampleClasses stands apart: it touches only the manager's class lists and needs no form.
 */
#include "tools/skintool/sample_form.h"

#include "framework/vcl/bars.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/listview.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/stdctrls.h"
#include "framework/vcl/tabs.h"
#include "skin/controls/gauge.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"

namespace skintool {

namespace {

// Places controls on the form and counts them.
struct Placer {
    fw::TForm* form;
    int made = 0;
    // The form is both the constructor argument and the parent, so x and y are positions on the
    // form itself. Controls that sit inside another control or get no bounds are created directly
    // with new and do not enter the count.
    template <class T>
    T* Add(int x, int y, int w, int h) {
        auto* c = new T(form);
        c->SetParent(form);
        c->SetBounds(x, y, w, h);
        ++made;
        return c;
    }
};

void AddFew(Placer& p, int ControlCount) {
    p.Add<fw::TLabel>(12, 14, 60, 16)->SetCaption("Name:");
    p.Add<fw::TEdit>(80, 10, 160, 22)->SetText("Sample text");
    auto* check = p.Add<fw::TCheckBox>(12, 44, 120, 20);
    check->SetCaption("Enabled");
    check->SetChecked(true);
    p.Add<fw::TButton>(12, 74, 90, 26)->SetCaption("OK");
    auto* list = p.Add<fw::TListBox>(260, 10, 140, 90);
    for (const char* line : {"First", "Second", "Third"}) list->Items()->Add(line);
    p.Add<fw::TGroupBox>(12, 110, 230, 70)->SetCaption("Options");
    // Each pass places one control: fill up to ControlCount with buttons and edits.
    const int extra = ControlCount - p.made;
    // Six controls are already placed, so a ControlCount of 6 or less leaves extra at zero or
    // below and the loop does not run. With 8 it runs twice and adds one button and one edit.
    for (int i = 0; i < extra; ++i) {
        // Columns are 110 apart and rows 34 apart, starting at (12, 200) below the fixed controls.
        // For i = 7, col and row are both 1, which puts "Edit 8" at (122, 234). As six is even, a
        // column holds either buttons or edits, not a mix.
        const int col = i % 6, row = i / 6;
        if ((i & 1) == 0)
            p.Add<fw::TButton>(12 + col * 110, 200 + row * 34, 100, 26)
                ->SetCaption("Button " + std::to_string(i + 1));
        else
            p.Add<fw::TEdit>(12 + col * 110, 200 + row * 34, 100, 22)
                ->SetText("Edit " + std::to_string(i + 1));
    }
}

void AddEveryFamily(Placer& p) {
    fw::TForm* form = p.form;
    // Combining the bit with the current value keeps the icons the form already has.
    form->SetBorderIcons(form->BorderIcons() | fw::BorderIconBit(fw::biHelp));
    auto* bar = new fw::TToolBar(form);
    bar->SetParent(form);
    bar->SetShowCaptions(true);
    bar->SetEdgeBorders(0);  // the skin paints the bar; a raised edge of its own would be the platform's
    for (const char* text : {"Open", "Save"}) {
        auto* tool = new fw::TToolButton(form);
        tool->SetParent(bar);
        tool->SetCaption(text);
    }
    auto* status = new fw::TStatusBar(form);
    status->SetParent(form);
    status->SetSimplePanel(true);
    status->SetSimpleText("Ready");
    // Leaves the strip above to the tool bar. The controls placed on the form below take their y
    // from this value, so changing it moves them together.
    const int top = 34;
    p.Add<fw::TLabel>(12, top + 4, 44, 16)->SetCaption("Name:");
    p.Add<fw::TEdit>(58, top, 120, 22)->SetText("Sample text");
    auto* combo = p.Add<fw::TComboBox>(186, top, 110, 22);
    for (const char* line : {"Combo item", "Second"}) combo->Items()->Add(line);
    combo->SetItemIndex(0);
    auto* check = p.Add<fw::TCheckBox>(12, top + 30, 90, 20);
    check->SetCaption("Enabled");
    check->SetChecked(true);
    auto* ok = p.Add<fw::TButton>(104, top + 28, 70, 26);
    ok->SetCaption("OK");
    // The focus starts on the button: an edit that took it would show its text selected, in the
    // selection's colours instead of its own.
    form->SetActiveControl(ok);
    p.Add<skin::TsGauge>(186, top + 30, 110, 20)->SetProgress(60);
    // More lines than fit: the list shows a vertical scroll bar; the second line is selected.
    auto* list = p.Add<fw::TListBox>(306, top, 150, 78);
    for (int i = 1; i <= 12; ++i) list->Items()->Add("List line " + std::to_string(i));
    list->SetItemIndex(1);
    auto* pages = p.Add<fw::TPageControl>(12, top + 62, 160, 92);
    for (const char* text : {"General", "More"}) {
        auto* sheet = new fw::TTabSheet(form);
        // A sheet joins through SetPageControl, and this has to happen before Pages(0) is asked
        // for below.
        sheet->SetPageControl(pages);
        sheet->SetCaption(text);
    }
    auto* group = new fw::TGroupBox(form);
    // Placer would parent the box to the form; here it goes on the first sheet, so its bounds
    // count from that sheet.
    group->SetParent(pages->Pages(0));
    group->SetBounds(6, 4, 140, 50);
    group->SetCaption("Options");
    auto* tree = p.Add<fw::TTreeView>(180, top + 62, 116, 92);
    fw::TTreeNode* root = tree->Items()->Add(nullptr, "Tree root");
    tree->Items()->AddChild(root, "Child node");
    tree->Items()->AddChild(root, "Other child");
    root->Expand(false);
    // Report view: column headers over the items, wider than the view (a horizontal scroll bar).
    auto* view = p.Add<fw::TListView>(306, top + 86, 150, 68);
    view->SetViewStyle(fw::vsReport);
    for (const char* text : {"Column", "Value"}) {
        fw::TListColumn* column = view->Columns()->Add();
        column->SetCaption(text);
        // Two columns of 100 make 200 against a view width of 150, hence the horizontal scroll
        // bar.
        column->SetWidth(100);
    }
    for (const char* text : {"Item", "Other"}) {
        fw::TListItem* item = view->Items()->Add();
        item->SetCaption(text);
        // The caption fills the first column; this sub-item fills the one headed "Value".
        item->SubItems()->Add("1");
    }
}

}  // namespace

SampleForm MakeSampleForm(int Width, int Height, const std::string& Caption, int ControlCount,
                          SampleContents Contents) {
    SampleForm s;
    auto* form = new fw::TForm(fw::Application);
    form->SetBorderStyle(fw::bsSizeable);
    form->SetBounds(40, 30, Width, Height);
    form->SetCaption(Caption);
    auto* menu = new fw::TMainMenu(form);
    for (const char* text : {"File", "Edit", "Help"}) {
        auto* item = new fw::TMenuItem(menu);
        item->SetCaption(text);
        auto* sub = new fw::TMenuItem(menu);
        sub->SetCaption("Open");
        item->Add(sub);
        menu->Items()->Add(item);
    }
    form->SetMenu(menu);
    Placer placer{form};
    // ControlCount matters only to AddFew; the other set is fixed.
    if (Contents == SampleContents::EveryFamily)
        AddEveryFamily(placer);
    else
        AddFew(placer, ControlCount);
    s.Form = form;
    // The form is not shown yet, so its handle is requested explicitly. The provider then attaches
    // to a form that already has its window, menu and controls.
    form->HandleNeeded();
    s.Provider = new skin::TsSkinProvider(form);
    return s;
}

void RegisterSampleClasses(skin::TsSkinManager& Manager) {
    // Pairs a control type with class names separated by newlines. List boxes are filed with the
    // edits. TMemo, TRadioButton and TTabControl are named too, although neither filler creates
    // one.
    const std::pair<skin::TmvThirdPartyTypes, const char*> lists[] = {
        {skin::tpEdit, "TEdit\nTMemo\nTListBox"},
        {skin::tpButton, "TButton"},
        {skin::tpCheckBox, "TCheckBox\nTRadioButton"},
        {skin::tpComboBox, "TComboBox"},
        {skin::tpGroupBox, "TGroupBox"},
        {skin::tpTreeView, "TTreeView"},
        {skin::tpListView, "TListView"},
        {skin::tpPageControl, "TPageControl"},
        {skin::tpTabControl, "TTabControl"},
        {skin::tpToolBar, "TToolBar"},
        {skin::tpStatusBar, "TStatusBar"},
    };
    for (const auto& [type, names] : lists) Manager.ThirdPartyLists[type]->SetText(names);
}

}  // namespace skintool
