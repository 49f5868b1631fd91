// Re-entry flags of the form code: a user's event handler that throws inside the guarded section
// must not leave the flag set, or every later call would take the section for a re-entry and skip
// it for good.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/graphics/graphics.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/menus.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/blending.h"
#include "tests/skin/graphics/diagnostic_skin.h"

namespace {

using namespace skin;

// A user's handler: counts its calls and throws while armed.
struct UserHandler : fw::TObject {
    int calls = 0;
    bool throws = false;
    void Hit() {
        ++calls;
        if (throws) throw fw::Exception("the user's handler failed");
    }
    void ExtraLine(fw::TMenuItem*, std::string&, std::string&, fw::TBitmap*& glyph, bool& visible) {
        // A glyph is handed over before the failure: the menu code owns it from here.
        glyph = CreateBmp32(8, 8).release();
        visible = false;
        Hit();
    }
    void Changed(fw::TObject*) { Hit(); }
};

TEST(ReentryFlags, AThrowingUserHandlerLeavesTheSectionOpenForTheNextCall) {
    std::unique_ptr<TsSkinManager> sm = diag::LoadDiagnostic();
    fw::TComponent owner{nullptr};

    // The extra line's question, asked while a popup item is measured.
    fw::TPopupMenu popup{&owner};
    auto* popupItem = new fw::TMenuItem(&owner);
    popupItem->SetCaption("Alpha");
    popup.Items()->Add(popupItem);
    std::unique_ptr<fw::TBitmap> canvas = CreateBmp32(4, 4);
    UserHandler asker;
    sm->OnGetMenuExtraLineData = TmvGetExtraLineData(&asker, &UserHandler::ExtraLine);

    // The menu line's update, which lets the main menu tell its change.
    auto* form = new fw::TForm(fw::Application);
    form->SetBounds(40, 40, 300, 200);
    auto* mainMenu = new fw::TMainMenu(form);
    auto* file = new fw::TMenuItem(mainMenu);
    file->SetCaption("File");
    mainMenu->Items()->Add(file);
    form->SetMenu(mainMenu);
    form->HandleNeeded();
    auto* provider = new TsSkinProvider(form);
    UserHandler changed;
    mainMenu->OnChange = fw::TNotifyEvent(&changed, &UserHandler::Changed);

    struct Case {
        const char* name;
        UserHandler* handler;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"extra line asked while measuring", &asker,
         [&] {
             ClearCache();
             int w = -1, h = -1;
             sm->SkinableMenus()->sMeasureItem(popupItem, canvas->Canvas(), w, h);
         }},
        {"menu line updated", &changed, [&] { provider->UpdateMenu(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.handler->calls = 0;
        c.handler->throws = true;
        EXPECT_THROW(c.run(), fw::Exception);
        ASSERT_EQ(c.handler->calls, 1);
        c.handler->throws = false;
        // Were the flag still set, the section would be skipped and the handler never reached.
        c.run();
        EXPECT_EQ(c.handler->calls, 2);
        c.run();
        EXPECT_EQ(c.handler->calls, 3);
    }
    EXPECT_FALSE(FormsState().ExtraLineAsking);

    sm->OnGetMenuExtraLineData = nullptr;
    mainMenu->OnChange = nullptr;
    ClearCache();
    delete form;
}

}  // namespace
