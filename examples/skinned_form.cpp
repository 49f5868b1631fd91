// A skinned form, written as an application developer writes one: a menu, the standard controls
// and the library's own skinned controls, a skin manager that starts with the Daylight skin, and a "Skin"
// menu (F2: the next skin) that switches between the skins found in the program's skin folder while the
// program runs.
#include <string>

#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/stdctrls.h"
#include "skin/compound/date_edit.h"
#include "skin/compound/list_view.h"
#include "skin/compound/month_calendar.h"
#include "skin/compound/page_control.h"
#include "skin/compound/scroll_box.h"
#include "skin/compound/spin_edit.h"
#include "skin/compound/tool_bar.h"
#include "skin/compound/tree_view.h"
#include "skin/compound/up_down.h"
#include "skin/controls/check_box.h"
#include "skin/controls/combo_edit.h"
#include "skin/controls/gauge.h"
#include "skin/controls/group_box.h"
#include "skin/controls/labels.h"
#include "skin/controls/num_edit.h"
#include "skin/controls/panel.h"
#include "skin/controls/radio_group.h"
#include "skin/controls/skinned_button.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_edit.h"
#include "skin/controls/speed_button.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "skin/library.h"

namespace {

class TMainForm : public fw::TForm {
    FW_CLASS(TMainForm, fw::TForm)
public:
    explicit TMainForm(fw::TComponent* owner) : fw::TForm(owner) {
        SetCaption("Qorvel example");
        SetBounds(20, 20, 970, 640);
        // The form owns its skin manager. Its skin folder is left at the default: "skins" beside
        // the program (or the XDG data folders, see the README).
        skins_ = new skin::TsSkinManager(this);
        // The standard controls of the form are skinned by class: each list names the classes of a
        // kind (only TButton is listed by default).
        skins_->ThirdPartyLists[skin::tpEdit]->SetText("TEdit\nTMemo\nTListBox");
        skins_->ThirdPartyLists[skin::tpCheckBox]->SetText("TCheckBox\nTRadioButton");
        skins_->ThirdPartyLists[skin::tpComboBox]->SetText("TComboBox");
        skins_->ThirdPartyLists[skin::tpGroupBox]->SetText("TGroupBox");
        skins_->SetSkinName("Daylight");
        BuildMenu();
        BuildControls();
        // The provider skins the form's frame, caption and menu bar.
        new skin::TsSkinProvider(this);
    }

private:
    void BuildMenu() {
        auto* menu = new fw::TMainMenu(this);
        auto* file = AddItem(menu->Items(), "File");
        AddItem(file, "Exit")->OnClick = fw::TNotifyEvent(this, &TMainForm::ExitClick);
        auto* skinMenu = AddItem(menu->Items(), "Skin");
        auto* next = AddItem(skinMenu, "Next skin");
        next->SetShortCut(fw::ShortCut(win::VK_F2, 0));
        next->OnClick = fw::TNotifyEvent(this, &TMainForm::NextSkinClick);
        AddItem(skinMenu, "-");
        fw::TStringList names;
        skins_->GetSkinNames(&names);
        for (int i = 0; i < names.Count(); ++i)
            AddItem(skinMenu, names.Strings(i))->OnClick = fw::TNotifyEvent(this, &TMainForm::SkinClick);
        SetMenu(menu);
    }

    void BuildControls() {
        // A skinned control of the library: the label takes the skin's font colour.
        auto* label = new skin::TsLabel(this);
        Place(label, this, 16, 18, 70, 16);
        label->SetCaption("Name:");
        auto* edit = new fw::TEdit(this);
        Place(edit, this, 90, 14, 190, 22);
        edit->SetText("Tank 1");
        auto* check = new fw::TCheckBox(this);
        Place(check, this, 16, 48, 160, 20);
        check->SetCaption("Show alarms");
        check->SetChecked(true);
        auto* combo = new fw::TComboBox(this);
        Place(combo, this, 90, 78, 190, 22);
        combo->SetStyle(fw::csDropDownList);
        for (const char* unit : {"Metres", "Feet", "Inches"}) combo->Items()->Add(unit);
        combo->SetItemIndex(0);
        auto* list = new fw::TListBox(this);
        Place(list, this, 300, 14, 190, 150);
        for (const char* tank : {"Tank 1", "Tank 2", "Tank 3", "Tank 4", "Tank 5"}) list->Items()->Add(tank);
        list->SetItemIndex(0);
        auto* group = new fw::TGroupBox(this);
        Place(group, this, 16, 180, 474, 90);
        group->SetCaption("Sensors");
        auto* temperature = new fw::TCheckBox(this);
        Place(temperature, group, 16, 28, 140, 20);
        temperature->SetCaption("Temperature");
        auto* density = new fw::TCheckBox(this);
        Place(density, group, 16, 54, 140, 20);
        density->SetCaption("Density");
        auto* button = new fw::TButton(this);
        Place(button, this, 390, 286, 100, 28);
        button->SetCaption("Next skin");
        button->OnClick = fw::TNotifyEvent(this, &TMainForm::NextSkinClick);
        // A speed button of the library with a drop-down part: its arrow opens the skins menu.
        auto* skinsButton = new skin::TsSpeedButton(this);
        Place(skinsButton, this, 240, 286, 130, 28);
        skinsButton->SetCaption("Skins");
        skinsButton->SetButtonStyle(fw::tbsDropDown);
        auto* skinsMenu = new fw::TPopupMenu(this);
        fw::TStringList names;
        skins_->GetSkinNames(&names);
        for (int i = 0; i < names.Count(); ++i)
            AddItem(skinsMenu->Items(), names.Strings(i))->OnClick =
                fw::TNotifyEvent(this, &TMainForm::SkinClick);
        skinsButton->SetDropdownMenu(skinsMenu);
        BuildSkinnedControls();
    }

    // The library's own controls paint themselves from the skin.
    void BuildSkinnedControls() {
        auto* group = new skin::TsGroupBox(this);
        Place(group, this, 16, 324, 474, 164);
        group->SetCaption("Library controls");
        auto* edit = new skin::TsEdit(this);
        Place(edit, group, 90, 26, 150, 22);
        edit->SetText("679.8");
        edit->BoundLabel()->SetCaption("Level:");
        edit->BoundLabel()->SetActive(true);
        auto* combo = new skin::TsComboBox(this);
        Place(combo, group, 260, 26, 196, 22);
        for (const char* kind : {"Probe", "Pressure group", "Gas group"}) combo->Items()->Add(kind);
        combo->SetItemIndex(0);
        auto* check = new skin::TsCheckBox(this);
        Place(check, group, 16, 58, 130, 20);
        check->SetCaption("Log frames");
        check->SetChecked(true);
        auto* single = new skin::TsRadioButton(this);
        Place(single, group, 160, 58, 90, 20);
        single->SetCaption("Single");
        single->SetChecked(true);
        auto* cycle = new skin::TsRadioButton(this);
        Place(cycle, group, 260, 58, 90, 20);
        cycle->SetCaption("Cycle");
        auto* gauge = new skin::TsGauge(this);
        Place(gauge, group, 16, 92, 300, 22);
        gauge->SetProgress(64);
        auto* apply = new skin::TsButton(this);
        Place(apply, group, 340, 88, 116, 28);
        apply->SetCaption("Apply");
        // Edits with a drop-down button: a calculator under the number, a plain button beside the name.
        auto* volume = new skin::TsCalcEdit(this);
        Place(volume, group, 90, 126, 150, 21);
        volume->SetValue(1250.5);
        volume->BoundLabel()->SetCaption("Volume:");
        volume->BoundLabel()->SetActive(true);
        auto* tag = new skin::TsComboEdit(this);
        Place(tag, group, 260, 126, 196, 21);
        tag->SetText("TK-101");
        tag->OnButtonClick = fw::TNotifyEvent(this, &TMainForm::TagButtonClick);
        // An up-down beside the level edit, and a tool bar along the bottom with a drop-down button.
        auto* step = new skin::TsUpDown(this);
        Place(step, group, 242, 26, 16, 22);
        step->SetPosition(50);
        BuildToolBar();
        BuildViews();
        BuildPages();
    }

    void BuildToolBar() {
        auto* bar = new skin::TsToolBar(this);
        bar->SetAlign(fw::alBottom);
        bar->SetParent(this);
        bar->SetShowCaptions(true);
        bar->SetButtonWidth(76);
        auto* views = new fw::TPopupMenu(this);
        AddItem(views->Items(), "Channels");
        AddItem(views->Items(), "Frames");
        int left = 0;
        for (const char* caption : {"Start", "Stop", "", "View"}) {
            auto* b = new fw::TToolButton(this);
            b->SetLeft(left++);  // each after the one before
            b->SetParent(bar);
            if (*caption == '\0') {
                b->SetStyle(fw::tbsDivider);
                b->SetWidth(8);
                continue;
            }
            b->SetCaption(caption);
        }
        bar->Buttons(3)->SetStyle(fw::tbsDropDown);
        bar->Buttons(3)->SetDropdownMenu(views);
    }

    // A list view with columns and a tree view, both painted from the skin.
    void BuildViews() {
        auto* list = new skin::TsListView(this);
        Place(list, this, 500, 14, 230, 200);
        list->SetViewStyle(fw::vsReport);
        list->SetRowSelect(true);
        for (const char* caption : {"Tank", "Level, mm"}) {
            fw::TListColumn* column = list->Columns()->Add();
            column->SetCaption(caption);
            column->SetWidth(100);
        }
        const char* levels[] = {"679.8", "1204.5", "88.0", "2310.2", "15.7"};
        for (int i = 0; i < 5; ++i) {
            fw::TListItem* item = list->Items()->Add();
            item->SetCaption("Tank " + std::to_string(i + 1));
            item->SubItems()->Add(levels[i]);
        }
        list->Items()->Item(0)->SetSelected(true);
        auto* tree = new skin::TsTreeView(this);
        Place(tree, this, 500, 230, 230, 224);
        fw::TTreeNode* site = tree->Items()->Add(nullptr, "Site");
        for (const char* group : {"Probes", "Pressure groups", "Gas groups"}) {
            fw::TTreeNode* node = tree->Items()->AddChild(site, group);
            for (int i = 1; i <= 2; ++i) tree->Items()->AddChild(node, "Channel " + std::to_string(i));
        }
        site->Expand(false);
    }

    // A number with arrows, a date with a drop-down calendar and a month calendar.
    void BuildDateControls(fw::TWinControl* page) {
        auto* interval = new skin::TsSpinEdit(this);
        Place(interval, page, 12, 14, 164, 22);
        interval->SetMinValue(1);
        interval->SetMaxValue(3600);
        interval->SetValue(60);
        auto* due = new skin::TsDateEdit(this);
        Place(due, page, 12, 50, 164, 22);
        due->SetDate(fw::Date());
        auto* calendar = new skin::TsMonthCalendar(this);
        Place(calendar, page, 6, 90, 178, 139);
    }

    // A page control of the library: three pages, the last with a close button on its tab.
    void BuildPages() {
        auto* pages = new skin::TsPageControl(this);
        Place(pages, this, 746, 14, 204, 474);
        pages->SetShowCloseBtns(true);
        // The last caption leaves room for the close button.
        const char* captions[] = {"Alarms", "Schedule", "Notes     "};
        for (const char* caption : captions) {
            auto* sheet = new skin::TsTabSheet(this);
            sheet->SetPageControl(pages);
            sheet->SetText(caption);
            sheet->SetUseCloseBtn(caption == captions[2]);
        }
        pages->SetActivePageIndex(1);
        BuildDateControls(pages->Pages(1));
        auto* high = new skin::TsCheckBox(this);
        Place(high, pages->Pages(0), 12, 16, 150, 20);
        high->SetCaption("High level alarm");
        high->SetChecked(true);
        auto* low = new skin::TsCheckBox(this);
        Place(low, pages->Pages(0), 12, 44, 150, 20);
        low->SetCaption("Low level alarm");
        // A radio group of the library picks the alarm's sound.
        auto* sound = new skin::TsRadioGroup(this);
        Place(sound, pages->Pages(0), 8, 76, 180, 110);
        sound->SetCaption("Alarm sound");
        for (const char* item : {"Beep", "Siren", "None"}) sound->Items()->Add(item);
        sound->SetItemIndex(0);
        auto* note = new skin::TsLabel(this);
        Place(note, pages->Pages(2), 12, 16, 160, 16);
        note->SetCaption("Close this page with X.");
        // A scroll box with a panel taller than itself: its bars are the skin's.
        auto* box = new skin::TsScrollBox(this);
        Place(box, pages->Pages(2), 8, 44, 180, 200);
        auto* panel = new skin::TsPanel(this);
        Place(panel, box, 4, 4, 150, 360);
        panel->SetCaption("A panel of the library");
    }

    fw::TMenuItem* AddItem(fw::TMenuItem* parent, const std::string& caption) {
        auto* item = new fw::TMenuItem(this);
        item->SetCaption(caption);
        parent->Add(item);
        return item;
    }
    static void Place(fw::TControl* control, fw::TWinControl* parent, int x, int y, int w, int h) {
        control->SetParent(parent);
        control->SetBounds(x, y, w, h);
    }

    void NextSkinClick(fw::TObject*) {
        fw::TStringList names;
        skins_->GetSkinNames(&names);
        if (names.Count() == 0) return;
        const int at = names.IndexOf(skins_->SkinName());
        skins_->SetSkinName(names.Strings((at + 1) % names.Count()));
    }
    void SkinClick(fw::TObject* sender) {
        skins_->SetSkinName(static_cast<fw::TMenuItem*>(sender)->Caption());
    }
    void ExitClick(fw::TObject*) { Close(); }
    void TagButtonClick(fw::TObject* sender) { static_cast<skin::TsComboEdit*>(sender)->SetText("TK-102"); }

    skin::TsSkinManager* skins_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    skin::StartSkinnedApplication(argc, argv);
    fw::Application->SetTitle("Qorvel example");
    fw::Application->CreateForm<TMainForm>();
    fw::Application->Run();
    skin::EndSkinnedApplication();
    return 0;
}
