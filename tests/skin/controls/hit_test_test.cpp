// The hit test of the skinned controls: each answers WM_NCHITTEST as its framework class does, on
// its frame, inside it and beside it, with the skin on and off.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "platform/win/winuser.h"
#include "skin/controls/check_box.h"
#include "skin/controls/panel.h"
#include "skin/controls/skinned_button.h"
#include "skin/controls/skinned_edit.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"

namespace qorvel::test {
namespace {

class SkinnedHitTest : public DiagnosticFormTest {
protected:
    // The answers at points of the control's window, by their place relative to its top-left
    // corner: the corner, the frame's inner edge, the middle, the last pixel and just beside it.
    static std::string Answers(fw::TWinControl* c) {
        win::RECT r{};
        win::GetWindowRect(c->Handle(), &r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        const win::POINT at[] = {{0, 0}, {2, 2}, {w / 2, h / 2}, {w - 1, h - 1}, {w, h / 2}};
        std::string s;
        for (const win::POINT& p : at) {
            const auto x = static_cast<win::WORD>(r.left + p.x), y = static_cast<win::WORD>(r.top + p.y);
            s += std::to_string(win::SendMessage(c->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(x, y))) +
                 " ";
        }
        return s;
    }
};

TEST_F(SkinnedHitTest, ControlsAnswerAsTheirFrameworkClasses) {
    struct Row {
        const char* what;
        std::function<fw::TWinControl*(fw::TForm*)> skinned, plain;
    };
    const Row rows[] = {
        {"edit", [](fw::TForm* f) { return new skin::TsEdit(f); },
         [](fw::TForm* f) { return new fw::TEdit(f); }},
        {"check box", [](fw::TForm* f) { return new skin::TsCheckBox(f); },
         [](fw::TForm* f) { return new fw::TCheckBox(f); }},
        {"radio button", [](fw::TForm* f) { return new skin::TsRadioButton(f); },
         [](fw::TForm* f) { return new fw::TRadioButton(f); }},
        {"button", [](fw::TForm* f) { return new skin::TsButton(f); },
         [](fw::TForm* f) { return new fw::TButton(f); }},
        {"panel", [](fw::TForm* f) { return new skin::TsPanel(f); },
         [](fw::TForm* f) { return new fw::TPanel(f); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fw::TWinControl* skinned = row.skinned(form);
        fw::TWinControl* plain = row.plain(form);
        skinned->SetParent(form);
        plain->SetParent(form);
        skinned->SetBounds(10, 10, 120, 40);
        plain->SetBounds(10, 60, 120, 40);
        Process();
        const std::string expected = Answers(plain);
        EXPECT_EQ(Answers(skinned), expected) << "skinned";
        manager->SetActive(false);
        Process();
        EXPECT_EQ(Answers(skinned), expected) << "skin off";
        manager->SetActive(true);
        Process();
        EXPECT_EQ(Answers(skinned), expected) << "skin on again";
        delete skinned;
        delete plain;
        Process();
    }
}

}  // namespace
}  // namespace qorvel::test
