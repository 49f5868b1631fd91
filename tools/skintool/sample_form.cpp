#include "tools/skintool/sample_form.h"

#include "framework/vcl/menus.h"
#include "framework/vcl/stdctrls.h"
#include "skin/forms/skin_provider.h"

namespace skintool {

SampleForm MakeSampleForm(int Width, int Height, const std::string& Caption, int ControlCount) {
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
    int made = 0;
    auto place = [&](fw::TControl* c, int x, int y, int w, int h) {
        c->SetParent(form);
        c->SetBounds(x, y, w, h);
        ++made;
    };
    auto* label = new fw::TLabel(form);
    label->SetCaption("Name:");
    place(label, 12, 14, 60, 16);
    auto* edit = new fw::TEdit(form);
    edit->SetText("Sample text");
    place(edit, 80, 10, 160, 22);
    auto* check = new fw::TCheckBox(form);
    check->SetCaption("Enabled");
    check->SetChecked(true);
    place(check, 12, 44, 120, 20);
    auto* button = new fw::TButton(form);
    button->SetCaption("OK");
    place(button, 12, 74, 90, 26);
    auto* list = new fw::TListBox(form);
    list->Items()->Add("First");
    list->Items()->Add("Second");
    list->Items()->Add("Third");
    place(list, 260, 10, 140, 90);
    auto* group = new fw::TGroupBox(form);
    group->SetCaption("Options");
    place(group, 12, 110, 230, 70);
    // Each pass places one control: fill up to ControlCount with buttons and edits.
    const int extra = ControlCount - made;
    for (int i = 0; i < extra; ++i) {
        const int col = i % 6, row = i / 6;
        if ((i & 1) == 0) {
            auto* b = new fw::TButton(form);
            b->SetCaption("Button " + std::to_string(i + 1));
            place(b, 12 + col * 110, 200 + row * 34, 100, 26);
        } else {
            auto* e = new fw::TEdit(form);
            e->SetText("Edit " + std::to_string(i + 1));
            place(e, 12 + col * 110, 200 + row * 34, 100, 22);
        }
    }
    s.Form = form;
    form->HandleNeeded();
    s.Provider = new skin::TsSkinProvider(form);
    return s;
}

}  // namespace skintool
