// A control whose text is emptied on a skinned form on a real X server: what it showed goes from
// the screen, and it looks as the same control made without a text looks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/bars.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "skin/compound/date_edit.h"
#include "skin/compound/status_bar.h"
#include "skin/compound/tool_bar.h"
#include "skin/compound/tool_edit.h"
#include "skin/controls/combo_edit.h"
#include "skin/controls/mask_edit.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/compound/skin_on_screen.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/win_support.h"

namespace {

using EmptiedTextOnScreen = qorvel::x11test::SkinOnScreen;

// A control of one kind on a form: `make` builds it (with its text when `text` is not empty) and
// gives back the control whose area is compared; `empty` empties its text.
struct Case {
    const char* name;
    std::function<fw::TControl*(fw::TForm*, const std::string& text)> make;
    std::function<void(fw::TControl*)> empty;
};

template <class T>
Case TextCase(const char* name, int width, int height) {
    return Case{name,
                [width, height](fw::TForm* form, const std::string& text) -> fw::TControl* {
                    auto* c = new T(form);
                    c->SetBounds(20, 50, width, height);
                    c->SetParent(form);
                    if (!text.empty()) c->SetText(text);
                    return c;
                },
                [](fw::TControl* c) { c->SetText(""); }};
}

template <class Bar>
Case StatusBarCase(const char* name) {
    return Case{name,
                [](fw::TForm* form, const std::string& text) -> fw::TControl* {
                    auto* bar = new Bar(form);
                    bar->SetAlign(fw::alNone);
                    bar->SetBounds(20, 50, 180, 22);
                    bar->SetParent(form);
                    bar->SetSimplePanel(true);
                    if (!text.empty()) bar->SetSimpleText(text);
                    return bar;
                },
                [](fw::TControl* c) { c->SetText(""); }};
}

// A tool button on a tool bar that shows captions: the bar's area is compared.
template <class Bar>
Case ToolButtonCase(const char* name) {
    return Case{name,
                [](fw::TForm* form, const std::string& text) -> fw::TControl* {
                    auto* bar = new Bar(form);
                    bar->SetAlign(fw::alNone);
                    bar->SetBounds(20, 50, 180, 26);
                    bar->SetParent(form);
                    bar->SetShowCaptions(true);
                    auto* button = new fw::TToolButton(form);
                    button->SetParent(bar);
                    if (!text.empty()) button->SetCaption(text);
                    return bar;
                },
                [](fw::TControl* c) {
                    auto* bar = static_cast<fw::TToolBar*>(c);
                    for (int i = 0; i < bar->ControlCount(); ++i) bar->Controls(i)->SetText("");
                }};
}

struct Shown {
    std::unique_ptr<fw::TForm> form;
    fw::TControl* control = nullptr;
};

// A skinned form at a fixed place holding a button (which takes the focus) and the case's control.
Shown Show(const Case& c, const std::string& text) {
    Shown s;
    s.form = std::make_unique<fw::TForm>(fw::Application);
    s.form->SetBounds(40, 40, 320, 160);
    auto* button = new fw::TButton(s.form.get());
    button->SetBounds(220, 10, 80, 24);
    button->SetParent(s.form.get());
    s.control = c.make(s.form.get(), text);
    new skin::TsSkinProvider(s.form.get());
    s.form->Show();
    return s;
}

// The screen's pixels under a control.
std::vector<std::uint32_t> Under(fw::TControl* c) {
    const qorvel::test::Image shot = qorvel::test::CaptureScreen();
    const win::POINT at = c->ClientToScreen(win::POINT{0, 0});
    std::vector<std::uint32_t> out;
    for (int y = at.y; y < at.y + c->Height(); ++y)
        for (int x = at.x; x < at.x + c->Width(); ++x) out.push_back(shot.At(x, y));
    return out;
}

TEST_F(EmptiedTextOnScreen, EmptiedControlLooksAsOneMadeWithoutText) {
    std::unique_ptr<skin::TsSkinManager> sm = diag::LoadDiagnostic();
    sm->ThirdPartyLists[skin::tpToolBar]->SetText("TToolBar");
    sm->ThirdPartyLists[skin::tpStatusBar]->SetText("TStatusBar");
    const std::vector<Case> cases{
        TextCase<fw::TLabel>("TLabel", 120, 17),
        ToolButtonCase<fw::TToolBar>("TToolButton on a TToolBar"),
        ToolButtonCase<skin::TsToolBar>("TToolButton on a TsToolBar"),
        StatusBarCase<fw::TStatusBar>("TStatusBar"),
        StatusBarCase<skin::TsStatusBar>("TsStatusBar"),
        TextCase<skin::TsMaskEdit>("TsMaskEdit", 140, 22),
        TextCase<skin::TsComboEdit>("TsComboEdit", 140, 22),
        TextCase<skin::TsFilenameEdit>("TsFilenameEdit", 140, 22),
        TextCase<skin::TsDirectoryEdit>("TsDirectoryEdit", 140, 22),
        TextCase<skin::TsDateEdit>("TsDateEdit", 140, 22),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> blank;
        std::string blankText;
        {
            Shown s = Show(c, "");
            ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(s.form->Handle()));
            blank = Under(s.control);
            blankText = s.control->GetText();
        }
        // A date, so that the date edit takes it too.
        Shown s = Show(c, "12.03.2026");
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(s.form->Handle()));
        EXPECT_TRUE(Under(s.control) != blank) << "the text shows";
        c.empty(s.control);
        EXPECT_EQ(s.control->GetText(), blankText);
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(s.form->Handle()));
        EXPECT_TRUE(Under(s.control) == blank) << "the old text stays on the screen";
    }
}

}  // namespace
