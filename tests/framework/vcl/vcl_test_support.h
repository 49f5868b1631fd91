// Fixtures of the visual framework tests: a clean window system, the test clock, a record of the
// message boxes shown (answered through the dialog hook) and helpers to run the message loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/vcl/dialogs.h"
#include "framework/vcl/extctrls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "platform/controls/dialog.h"
#include "tests/support/win_support.h"

namespace qorvel::test {

// A key pressed and released through the presenter's input path.
inline void Key(win::UINT vk) {
    win::presenter::Key(vk, true);
    win::presenter::Key(vk, false);
}

struct ShownBox {
    std::string caption;
    std::string text;
    win::UINT type = 0;
    std::vector<int> buttons;
};

class VclTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        fw::InitApplicationObjects();
        fw::Application->SetMainForm(nullptr);
        fw::Application->OnException = nullptr;
        fw::Application->SetShowHint(true);
        boxes.clear();
        // Every message box is recorded and answered with `answer` (default: its first button).
        oldHook_ = win::SetDialogHook([this](win::HWND dlg) {
            if (!win::IsMessageBox(dlg)) {
                if (onDialog) onDialog(dlg);
                return;
            }
            ShownBox b{win::GetWindowTextString(dlg), win::MessageBoxText(dlg), win::MessageBoxType(dlg),
                       win::MessageBoxButtons(dlg)};
            boxes.push_back(b);
            if (onBox) {
                onBox(dlg);
                return;
            }
            win::EndDialog(dlg, answer ? answer : (b.buttons.empty() ? win::IDOK : b.buttons.front()));
        });
    }
    void TearDown() override {
        win::SetDialogHook(oldHook_);
        fw::Application->SetMainForm(nullptr);
        WindowTest::TearDown();
    }

    // Runs the application's loop until nothing is pending.
    static void Process() {
        fw::Application->ProcessMessages();
        Pump();
        fw::Application->ProcessMessages();
    }

    TestClock clock;
    std::vector<ShownBox> boxes;
    int answer = 0;
    std::function<void(win::HWND)> onBox;
    std::function<void(win::HWND)> onDialog;

private:
    win::DialogHook oldHook_;
};

// Records method calls as text (an object whose member functions can be events).
class EventLog : public fw::TObject {
public:
    std::vector<std::string> log;
    void Note(const std::string& s) { log.push_back(s); }
    std::string Joined() const {
        std::string r;
        for (const auto& s : log) r += (r.empty() ? "" : ",") + s;
        return r;
    }
};

}  // namespace qorvel::test
