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

// A skinned form with a menu line of one item; the form owns the menu and the provider.
struct FormWithMenu {
    fw::TForm* form;
    fw::TMainMenu* menu;
    TsSkinProvider* provider;
};

FormWithMenu MakeFormWithMenu(int left) {
    auto* form = new fw::TForm(fw::Application);
    form->SetBounds(left, 40, 300, 200);
    auto* menu = new fw::TMainMenu(form);
    auto* file = new fw::TMenuItem(menu);
    file->SetCaption("File");
    menu->Items()->Add(file);
    form->SetMenu(menu);
    form->HandleNeeded();
    return FormWithMenu{form, menu, new TsSkinProvider(form)};
}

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
    const FormWithMenu skinned = MakeFormWithMenu(40);
    fw::TForm* form = skinned.form;
    fw::TMainMenu* mainMenu = skinned.menu;
    TsSkinProvider* provider = skinned.provider;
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

// The menu line's re-entry flag belongs to one provider: while one form rebuilds its menu line,
// a rebuild that asks again for that form is refused, and another form's rebuild still runs.
TEST(ReentryFlags, OneFormsMenuRebuildLeavesAnotherFormsAlone) {
    std::unique_ptr<TsSkinManager> sm = diag::LoadDiagnostic();
    const FormWithMenu a = MakeFormWithMenu(40);
    const FormWithMenu b = MakeFormWithMenu(360);

    struct Asker : fw::TObject {
        TsSkinProvider* self = nullptr;
        TsSkinProvider* other = nullptr;
        int calls = 0;
        bool selfAgain = true;
        bool otherRan = false;
        void Changed(fw::TObject*) {
            if (calls++ != 0) return;
            selfAgain = self->UpdateMenu();
            otherRan = other->UpdateMenu();
        }
    } asker;
    asker.self = a.provider;
    asker.other = b.provider;
    a.menu->OnChange = fw::TNotifyEvent(&asker, &Asker::Changed);

    EXPECT_TRUE(a.provider->UpdateMenu());
    EXPECT_EQ(asker.calls, 1);
    EXPECT_FALSE(asker.selfAgain) << "the same form's rebuild is asked again while it runs";
    EXPECT_TRUE(asker.otherRan) << "another form's rebuild runs meanwhile";
    // Both flags are down again.
    EXPECT_TRUE(a.provider->UpdateMenu());
    EXPECT_TRUE(b.provider->UpdateMenu());

    a.menu->OnChange = nullptr;
    delete b.form;
    delete a.form;
}

}  // namespace
