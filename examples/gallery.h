// A gallery of controls: one of every skinned control of the library and one of every standard
// control that form descriptions know, each with a text to read, laid out on one form. The tests
// shoot it in our skins and measure how legible each control's text is; the README shows the shots.
//
// Use: make a form, call FillGallery (form, manager) with the form's skin manager, show the form.
// The standard controls are skinned by class (the manager's third-party lists) and the form by a
// skin provider, as a program would do it.
#pragma once

#include <algorithm>
#include <string>

#include "framework/vcl/bars.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/comboex.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/extctrls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/graphic_controls.h"
#include "framework/vcl/grids.h"
#include "framework/vcl/listview.h"
#include "framework/vcl/mask.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/radiogroup.h"
#include "framework/vcl/splitter.h"
#include "framework/vcl/stdctrls.h"
#include "framework/vcl/tabs.h"
#include "skin/compound/color_box.h"
#include "skin/compound/date_edit.h"
#include "skin/compound/list_view.h"
#include "skin/compound/memo.h"
#include "skin/compound/month_calendar.h"
#include "skin/compound/page_control.h"
#include "skin/compound/scroll_box.h"
#include "skin/compound/shell_combo.h"
#include "skin/compound/shell_list.h"
#include "skin/compound/shell_tree.h"
#include "skin/compound/spin_edit.h"
#include "skin/compound/splitter.h"
#include "skin/compound/status_bar.h"
#include "skin/compound/tab_control.h"
#include "skin/compound/tool_bar.h"
#include "skin/compound/tool_edit.h"
#include "skin/compound/tree_view.h"
#include "skin/compound/up_down.h"
#include "skin/controls/bit_button.h"
#include "skin/controls/check_box.h"
#include "skin/controls/combo_edit.h"
#include "skin/controls/gauge.h"
#include "skin/controls/group_box.h"
#include "skin/controls/labels.h"
#include "skin/controls/mask_edit.h"
#include "skin/controls/num_edit.h"
#include "skin/controls/panel.h"
#include "skin/controls/panel_extras.h"
#include "skin/controls/radio_group.h"
#include "skin/controls/skinned_button.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_combo_ex.h"
#include "skin/controls/skinned_edit.h"
#include "skin/controls/speed_button.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"

namespace gallery {

// Places controls left to right in rows across the form's client area.
class Flow {
public:
    // The limit `width` applies to a control's right edge, with no gap kept beyond it: a control
    // may end exactly at `width`. Positions are relative to the client area of `parent`, which
    // every added control gets as its parent.
    Flow(fw::TWinControl* parent, int width) : parent_(parent), width_(width) {}
    // The plain form passes a `prepare` that does nothing, so both forms share one placement path.
    // T can't be deduced from the arguments, so the caller names it, and it needs a constructor
    // that takes the owner.
    template <class T>
    T* Add(fw::TComponent* owner, int w, int h) {
        return Add<T>(owner, w, h, [](T*) {});
    }
    // The same, with `prepare` run on the control before it is placed (an alignment of its own that
    // would otherwise take it out of the flow, say).
    template <class T, class Prepare>
    T* Add(fw::TComponent* owner, int w, int h, Prepare prepare) {
        // The owner is passed to the constructor and the parent is set further down; they are
        // separate roles and may differ. Flow keeps no pointer to the control and never deletes
        // it.
        auto* c = new T(owner);
        prepare(c);
        // Starts a new row when the control would pass the right limit. With width 1000 and x_ at
        // 902, a control 120 wide would end at 1022, so it wraps. The second test keeps a control
        // wider than the whole row from wrapping when it is already first in its row, which would
        // only move it down needlessly.
        if (x_ + w > width_ && x_ > kGap) {
            x_ = kGap;
            // Uses the height of the row just finished, so it has to run before row_ is cleared. A
            // first row whose tallest control is 26 moves y_ from 8 to 8 + 26 + 8 = 42.
            y_ += row_ + kGap;
            row_ = 0;
        }
        // The bounds are set before the parent, so the control already has its place when it joins
        // the form. `prepare` has run by then, so an alignment it cleared can't act on these
        // bounds.
        c->SetBounds(x_, y_, w, h);
        c->SetParent(parent_);
        x_ += w + kGap;
        // The tallest control so far sets the row's height. Controls are aligned at their tops, so
        // shorter ones leave empty space below them.
        row_ = std::max(row_, h);
        return c;
    }
    // Room for a bound label left of the next control.
    void Skip(int w) { x_ += w; }
    // The lower edge of the current row plus one gap. It grows with later Add calls, so read it
    // after the last one.
    int Bottom() const { return y_ + row_ + kGap; }

private:
    // The space between controls and between rows, and also the margin at the left and top, where
    // x_ and y_ start.
    static constexpr int kGap = 8;
    fw::TWinControl* parent_;
    int width_;
    // The top left corner of the next control, and the height of the current row, 0 until
    // something is placed in it.
    int x_ = kGap, y_ = kGap, row_ = 0;
};

// Appends to whatever the control's Items() already holds. It suits list, combo and radio group
// controls; the memos expose Lines() instead and are filled directly.
template <class T>
void Lines(T* control, std::initializer_list<const char*> lines) {
    for (const char* l : lines) control->Items()->Add(l);
}

// The item views and the tab and tool bars, of one family (Prefix "T" or "Ts" names them).
template <class Tree, class View, class Tabs, class Pages, class Sheet, class Bar>
void Views(fw::TForm* form, Flow& flow, const std::string& prefix) {
    auto* tree = flow.Add<Tree>(form, 120, 60);
    // The returned node is kept because the child below is added under it.
    fw::TTreeNode* root = tree->Items()->Add(nullptr, prefix + "TreeView node");
    tree->Items()->AddChild(root, "Child node");
    auto* view = flow.Add<View>(form, 130, 60);
    view->SetViewStyle(fw::vsList);
    view->Items()->Add()->SetCaption(prefix + "ListView item");
    auto* tabs = flow.Add<Tabs>(form, 130, 50);
    tabs->Tabs()->Add(prefix + "TabControl");
    tabs->Tabs()->Add("Second");
    auto* pages = flow.Add<Pages>(form, 130, 60);
    // The sheet doesn't go through the flow: it belongs to the page control, which alone takes a
    // place in the row.
    auto* sheet = new Sheet(form);
    sheet->SetPageControl(pages);
    sheet->SetCaption(prefix + "PageControl");
    // A tool bar sits at its parent's top by default: here it takes its place in the flow.
    auto* bar = flow.Add<Bar>(form, 130, 26, [](Bar* b) { b->SetAlign(fw::alNone); });
    // The buttons' captions are the text to read here, so the bar has to be told to show them.
    bar->SetShowCaptions(true);
    // Both families use the framework's TToolButton; only the caption follows the prefix. Its
    // parent is the bar, so it gets no bounds from the flow.
    auto* tool = new fw::TToolButton(form);
    tool->SetParent(bar);
    tool->SetCaption(prefix + "ToolButton");
}

// The standard controls, skinned by class through the manager's lists.
inline void StandardControls(fw::TForm* form, Flow& flow) {
    auto* label = flow.Add<fw::TLabel>(form, 90, 17);
    label->SetCaption("TLabel text");
    auto* stat = flow.Add<fw::TStaticText>(form, 110, 17);
    stat->SetCaption("TStaticText text");
    auto* button = flow.Add<fw::TButton>(form, 90, 26);
    button->SetCaption("TButton");
    auto* bit = flow.Add<fw::TBitBtn>(form, 90, 26);
    bit->SetCaption("TBitBtn");
    auto* check = flow.Add<fw::TCheckBox>(form, 110, 20);
    check->SetCaption("TCheckBox");
    check->SetChecked(true);
    auto* radio = flow.Add<fw::TRadioButton>(form, 120, 20);
    radio->SetCaption("TRadioButton");
    auto* edit = flow.Add<fw::TEdit>(form, 110, 22);
    edit->SetText("TEdit text");
    auto* mask = flow.Add<fw::TMaskEdit>(form, 110, 22);
    mask->SetText("TMaskEdit");
    auto* combo = flow.Add<fw::TComboBox>(form, 120, 22);
    // The items go in before the index is set, since index 0 needs an item to select. The selected
    // item is the text the closed combo shows.
    Lines(combo, {"TComboBox item", "Second item"});
    combo->SetItemIndex(0);
    auto* comboEx = flow.Add<fw::TComboBoxEx>(form, 130, 22);
    comboEx->ItemsEx()->AddItem("TComboBoxEx item", -1, -1, -1, 0, nullptr);
    comboEx->SetItemIndex(0);
    auto* group = flow.Add<fw::TGroupBox>(form, 130, 70);
    group->SetCaption("TGroupBox");
    auto* inGroup = new fw::TCheckBox(form);
    // Placed by hand, relative to the group and not to the form: it ends at x 120 of 130 and y 44
    // of 70, so it stays inside. Change it together with the group's size.
    inGroup->SetBounds(10, 24, 110, 20);
    inGroup->SetParent(group);
    inGroup->SetCaption("In a group");
    auto* radios = flow.Add<fw::TRadioGroup>(form, 130, 70);
    radios->SetCaption("TRadioGroup");
    Lines(radios, {"First", "Second"});
    radios->SetItemIndex(0);
    auto* panel = flow.Add<fw::TPanel>(form, 100, 40);
    panel->SetCaption("TPanel");
    auto* memo = flow.Add<fw::TMemo>(form, 120, 60);
    memo->Lines()->Add("TMemo line");
    auto* list = flow.Add<fw::TListBox>(form, 120, 60);
    Lines(list, {"TListBox item", "Second item", "Third item"});
    Views<fw::TTreeView, fw::TListView, fw::TTabControl, fw::TPageControl, fw::TTabSheet, fw::TToolBar>(
        form, flow, "T");
    auto* track = flow.Add<fw::TTrackBar>(form, 100, 30);
    track->SetPosition(3);
    auto* updown = flow.Add<fw::TUpDown>(form, 17, 24);
    updown->SetPosition(1);
    auto* grid = flow.Add<fw::TStringGrid>(form, 150, 60);
    grid->SetCells(1, 1, "TStringGrid");
    // The string grid leaves x_ at 979, so this one wraps and starts a row at y 188.
    flow.Add<fw::TDrawGrid>(form, 100, 60);
    auto* scroll = flow.Add<fw::TScrollBox>(form, 100, 50);
    auto* inScroll = new fw::TLabel(form);
    // Ends at 86 of 100 across and 23 of 50 down, so the whole text is visible without scrolling.
    inScroll->SetBounds(6, 6, 80, 17);
    inScroll->SetParent(scroll);
    inScroll->SetCaption("TScrollBox");
    auto* frame = flow.Add<fw::TFrame>(form, 100, 50);
    auto* inFrame = new fw::TLabel(form);
    inFrame->SetBounds(6, 6, 80, 17);
    inFrame->SetParent(frame);
    inFrame->SetCaption("TFrame");
    // No text is set on these shapes and the splitter; they only take their places in the row.
    // Each 40-pixel one advances x_ by 48.
    flow.Add<fw::TBevel>(form, 40, 30);
    flow.Add<fw::TShape>(form, 40, 30);
    flow.Add<fw::TImage>(form, 40, 30);
    flow.Add<fw::TPaintBox>(form, 40, 30);
    flow.Add<fw::TSplitter>(form, 4, 30);
    // The alignment is cleared for the same reason as the tool bar's: an aligned status bar would
    // leave the place the flow gives it.
    auto* status =
        flow.Add<fw::TStatusBar>(form, 150, 22, [](fw::TStatusBar* bar) { bar->SetAlign(fw::alNone); });
    status->SetSimplePanel(true);
    status->SetSimpleText("TStatusBar text");
}

// The library's own controls.
inline void LibraryControls(fw::TForm* form, Flow& flow) {
    // Continues the row the standard controls ended in, because the same Flow is passed on: this
    // label lands at x 694, y 188.
    auto* label = flow.Add<skin::TsLabel>(form, 90, 17);
    label->SetCaption("TsLabel text");
    auto* web = flow.Add<skin::TsWebLabel>(form, 100, 17);
    web->SetCaption("TsWebLabel link");
    auto* fx = flow.Add<skin::TsLabelFX>(form, 110, 24);
    fx->SetCaption("TsLabelFX text");
    auto* button = flow.Add<skin::TsButton>(form, 90, 26);
    button->SetCaption("TsButton");
    auto* bit = flow.Add<skin::TsBitBtn>(form, 90, 26);
    bit->SetCaption("TsBitBtn");
    auto* speed = flow.Add<skin::TsSpeedButton>(form, 110, 26);
    speed->SetCaption("TsSpeedButton");
    auto* check = flow.Add<skin::TsCheckBox>(form, 110, 20);
    check->SetCaption("TsCheckBox");
    check->SetChecked(true);
    auto* radio = flow.Add<skin::TsRadioButton>(form, 120, 20);
    radio->SetCaption("TsRadioButton");
    // Room for the edit's bound label, "Edit:". The flow doesn't know about that label, so without
    // this it would have only the 8-pixel gap. Here x_ goes from 686 to 726. A wrap at the next
    // Add would drop the skipped room, so check this spot when sizes before it change.
    flow.Skip(40);
    auto* edit = flow.Add<skin::TsEdit>(form, 100, 22);
    edit->SetText("TsEdit text");
    edit->BoundLabel()->SetCaption("Edit:");
    edit->BoundLabel()->SetActive(true);
    auto* sticky = flow.Add<skin::TsStickyLabel>(form, 60, 17);
    sticky->SetCaption("Sticky:");
    auto* stuck = flow.Add<skin::TsMaskEdit>(form, 100, 22);
    stuck->SetText("TsMaskEdit");
    // The label is added before its edit, so the attachment has to wait until the edit exists.
    sticky->SetAttachTo(stuck);
    auto* comboEdit = flow.Add<skin::TsComboEdit>(form, 120, 22);
    comboEdit->SetText("TsComboEdit");
    auto* calc = flow.Add<skin::TsCalcEdit>(form, 100, 22);
    // The numeric edits are given a value, not a text; what they display is their own formatting
    // of it.
    calc->SetValue(12.5);
    auto* currency = flow.Add<skin::TsCurrencyEdit>(form, 100, 22);
    currency->SetValue(679.8);
    auto* combo = flow.Add<skin::TsComboBox>(form, 130, 22);
    Lines(combo, {"TsComboBox item", "Second item"});
    combo->SetItemIndex(0);
    auto* comboEx = flow.Add<skin::TsComboBoxEx>(form, 140, 22);
    comboEx->ItemsEx()->AddItem("TsComboBoxEx item", -1, -1, -1, 0, nullptr);
    comboEx->SetItemIndex(0);
    flow.Add<skin::TsColorBox>(form, 130, 22);
    auto* file = flow.Add<skin::TsFilenameEdit>(form, 130, 22);
    file->SetText("file.txt");
    auto* dir = flow.Add<skin::TsDirectoryEdit>(form, 130, 22);
    dir->SetText("/tmp");
    auto* date = flow.Add<skin::TsDateEdit>(form, 110, 22);
    // A fixed date, so the text in this control doesn't change with the day of the run.
    date->SetDate(fw::EncodeDate(2026, 3, 12));
    auto* spin = flow.Add<skin::TsSpinEdit>(form, 80, 22);
    spin->SetValue(7);
    auto* decimal = flow.Add<skin::TsDecimalSpinEdit>(form, 80, 22);
    decimal->SetValue(2.5);
    flow.Add<skin::TsTimePicker>(form, 90, 22);
    flow.Add<skin::TsSpinButton>(form, 20, 22);
    flow.Add<skin::TsUpDown>(form, 17, 24);
    auto* group = flow.Add<skin::TsGroupBox>(form, 140, 70);
    group->SetCaption("TsGroupBox");
    auto* inGroup = new skin::TsCheckBox(form);
    inGroup->SetBounds(10, 26, 120, 20);
    inGroup->SetParent(group);
    inGroup->SetCaption("In a group");
    auto* radios = flow.Add<skin::TsRadioGroup>(form, 130, 70);
    radios->SetCaption("TsRadioGroup");
    Lines(radios, {"First", "Second"});
    radios->SetItemIndex(0);
    auto* panel = flow.Add<skin::TsPanel>(form, 100, 40);
    panel->SetCaption("TsPanel");
    auto* container = flow.Add<skin::TsContainer>(form, 100, 40);
    container->SetCaption("TsContainer");
    auto* gauge = flow.Add<skin::TsGauge>(form, 120, 22);
    gauge->SetProgress(60);
    auto* memo = flow.Add<skin::TsMemo>(form, 120, 60);
    memo->Lines()->Add("TsMemo line");
    // The same content as the standard family, with "Ts" in the captions. The six types must come
    // in the order Views declares them: tree, list view, tabs, pages, sheet, bar.
    Views<skin::TsTreeView, skin::TsListView, skin::TsTabControl, skin::TsPageControl, skin::TsTabSheet,
          skin::TsToolBar>(form, flow, "Ts");
    auto* scroll = flow.Add<skin::TsScrollBox>(form, 100, 50);
    auto* inScroll = new skin::TsLabel(form);
    inScroll->SetBounds(6, 6, 80, 17);
    inScroll->SetParent(scroll);
    inScroll->SetCaption("TsScrollBox");
    flow.Add<skin::TsSplitter>(form, 4, 50);
    // The tallest control of the gallery. It alone sets its row's height, so the next row starts
    // 158 pixels lower, at y 634 instead of following the 60-pixel controls.
    flow.Add<skin::TsMonthCalendar>(form, 190, 150);
    flow.Add<skin::TsShellComboBox>(form, 150, 22);
    flow.Add<skin::TsShellTreeView>(form, 150, 90);
    flow.Add<skin::TsShellListView>(form, 180, 90);
    flow.Add<skin::TsColorsPanel>(form, 100, 60);
    flow.Add<skin::TsStdColorsPanel>(form, 100, 60);
    // A drag bar sits at the form's top by default, over the first row: here it takes its place in
    // the flow.
    flow.Add<skin::TsDragBar>(form, 100, 18, [](skin::TsDragBar* bar) { bar->SetAlign(fw::alNone); });
    flow.Add<skin::TsGrip>(form, 16, 16);
    auto* status =
        flow.Add<skin::TsStatusBar>(form, 150, 22, [](skin::TsStatusBar* bar) { bar->SetAlign(fw::alNone); });
    status->SetSimplePanel(true);
    status->SetSimpleText("TsStatusBar text");
}

// Fills the form with the gallery and sizes it to hold it. The manager skins the standard controls
// by class; a skin provider skins the form itself.
inline void FillGallery(fw::TForm* form, skin::TsSkinManager* manager) {
    // The width the controls flow in. Changing it moves the row breaks, and with them the form's
    // height.
    constexpr int kWidth = 1000;
    // Without a manager only the class lists are skipped; the controls are still made and the form
    // still gets its provider.
    if (manager != nullptr) {
        // Each list takes class names, one to a line, and is filled before any control is made.
        // TMemo and TListBox go with the edits here. A standard control added to the gallery needs
        // its class name in a fitting list to be skinned this way; TTrackBar, TUpDown and
        // TScrollBox, for example, are in none.
        manager->ThirdPartyLists[skin::tpEdit]->SetText("TEdit\nTMemo\nTListBox\nTMaskEdit");
        manager->ThirdPartyLists[skin::tpButton]->SetText("TButton");
        manager->ThirdPartyLists[skin::tpBitBtn]->SetText("TBitBtn");
        manager->ThirdPartyLists[skin::tpCheckBox]->SetText("TCheckBox\nTRadioButton");
        manager->ThirdPartyLists[skin::tpComboBox]->SetText("TComboBox\nTComboBoxEx");
        manager->ThirdPartyLists[skin::tpGroupBox]->SetText("TGroupBox\nTRadioGroup");
        manager->ThirdPartyLists[skin::tpPanel]->SetText("TPanel");
        manager->ThirdPartyLists[skin::tpTreeView]->SetText("TTreeView");
        manager->ThirdPartyLists[skin::tpListView]->SetText("TListView");
        manager->ThirdPartyLists[skin::tpPageControl]->SetText("TPageControl");
        manager->ThirdPartyLists[skin::tpTabControl]->SetText("TTabControl");
        manager->ThirdPartyLists[skin::tpToolBar]->SetText("TToolBar");
        manager->ThirdPartyLists[skin::tpStatusBar]->SetText("TStatusBar");
        manager->ThirdPartyLists[skin::tpGrid]->SetText("TStringGrid\nTDrawGrid");
    }
    form->SetCaption("Control gallery");
    // Each call starts a new Flow at the top left corner, so filling the same form twice would lay
    // a second set over the first.
    Flow flow(form, kWidth);
    StandardControls(form, flow);
    LibraryControls(form, flow);
    // Done after both groups, when Bottom() covers the last row. With the present controls it
    // gives 732, so the form becomes 1016 x 772. The extra 16 and 40 are there because the flow
    // measures the client area while these bounds are the form's own.
    form->SetBounds(0, 0, kWidth + 16, flow.Bottom() + 40);
    // The pointer isn't kept: the form is passed as the owner, which in the VCL's model frees its
    // components along with itself.
    new skin::TsSkinProvider(form);
}

}  // namespace gallery
