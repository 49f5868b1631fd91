// An MDI program as a user of the library writes it: a main form with a menu, a tool bar and a
// status bar; text children made by File > New; a Window menu that arranges and lists them. Each
// form has its skin provider, so the program is skinned whenever a skin manager has a skin and
// plain otherwise. docs/controls.md shows this code; the on-screen test MdiProgramOnScreen runs it.
#pragma once

#include <string>

#include "framework/vcl/bars.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/stdctrls.h"
#include "skin/forms/skin_provider.h"

namespace example {

// A child: three edits that Tab and Shift+Tab go through. Closed, it frees itself.
class TTextChild : public fw::TForm {
public:
    TTextChild(fw::TComponent* owner, const std::string& caption) : fw::TForm(owner) {
        SetFormStyle(fw::fsMDIChild);
        SetCaption(caption);
        SetBounds(0, 0, 320, 200);
        for (int i = 0; i < 3; ++i) {
            auto* edit = new fw::TEdit(this);
            edit->SetName("Edit" + std::to_string(i + 1));
            edit->SetBounds(12, 12 + 34 * i, 180, 24);
            edit->SetParent(this);
        }
        new skin::TsSkinProvider(this);
        OnClose = fw::TCloseEvent(this, &TTextChild::Closed);
    }

private:
    void Closed(fw::TObject*, fw::TCloseAction& action) { action = fw::caFree; }
};

// The main form: File (New Ctrl+N, Exit), Window (Cascade Shift+F5, Tile F5, then the list of the
// children), a tool bar above the children and a status bar below them.
class TMdiMainForm : public fw::TForm {
public:
    explicit TMdiMainForm(fw::TComponent* owner) : fw::TForm(owner) {
        SetFormStyle(fw::fsMDIForm);
        SetCaption("MDI program");
        SetBounds(20, 20, 640, 480);

        auto* menu = new fw::TMainMenu(this);
        auto* file = AddItem(menu, menu->Items(), "&File", 0);
        NewItem = AddItem(menu, file, "&New", fw::ShortCut('N', fw::ssCtrl));
        NewItem->OnClick = fw::TNotifyEvent(this, &TMdiMainForm::NewClick);
        AddItem(menu, file, "E&xit", 0)->OnClick = fw::TNotifyEvent(this, &TMdiMainForm::ExitClick);
        WindowItem = AddItem(menu, menu->Items(), "&Window", 0);
        CascadeItem = AddItem(menu, WindowItem, "&Cascade", fw::ShortCut(win::VK_F5, fw::ssShift));
        CascadeItem->OnClick = fw::TNotifyEvent(this, &TMdiMainForm::CascadeClick);
        TileItem = AddItem(menu, WindowItem, "&Tile", fw::ShortCut(win::VK_F5, 0));
        TileItem->OnClick = fw::TNotifyEvent(this, &TMdiMainForm::TileClick);
        SetMenu(menu);
        SetWindowMenu(WindowItem);

        ToolBar = new fw::TToolBar(this);
        ToolBar->SetAlign(fw::alTop);
        ToolBar->SetShowCaptions(true);
        ToolBar->SetParent(this);
        auto* newButton = new fw::TToolButton(this);
        newButton->SetCaption("New");
        newButton->OnClick = fw::TNotifyEvent(this, &TMdiMainForm::NewClick);
        newButton->SetParent(ToolBar);

        StatusBar = new fw::TStatusBar(this);
        StatusBar->SetAlign(fw::alBottom);
        StatusBar->SetSimplePanel(true);
        StatusBar->SetParent(this);

        new skin::TsSkinProvider(this);
    }

    // Makes and shows the next child, which becomes the active one.
    TTextChild* NewChild() {
        auto* child = new TTextChild(this, "Text " + std::to_string(++made_));
        child->Show();
        StatusBar->SetSimpleText(std::to_string(MDIChildCount()) + " open");
        return child;
    }

    fw::TMenuItem* NewItem = nullptr;
    fw::TMenuItem* WindowItem = nullptr;
    fw::TMenuItem* CascadeItem = nullptr;
    fw::TMenuItem* TileItem = nullptr;
    fw::TToolBar* ToolBar = nullptr;
    fw::TStatusBar* StatusBar = nullptr;

private:
    static fw::TMenuItem* AddItem(fw::TMenu* menu, fw::TMenuItem* to, const char* caption,
                                  fw::TShortCut key) {
        auto* item = new fw::TMenuItem(menu);
        item->SetCaption(caption);
        item->SetShortCut(key);
        to->Add(item);
        return item;
    }
    void NewClick(fw::TObject*) { NewChild(); }
    void ExitClick(fw::TObject*) { Close(); }
    void CascadeClick(fw::TObject*) { Cascade(); }
    void TileClick(fw::TObject*) { Tile(); }

    int made_ = 0;
};

}  // namespace example
