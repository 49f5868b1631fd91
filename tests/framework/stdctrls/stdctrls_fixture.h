// A form on the screen for the standard controls, an event recorder and input helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/buttons.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/graphic_controls.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/radiogroup.h"
#include "framework/vcl/splitter.h"
#include "framework/vcl/stdctrls.h"
#include "tests/support/win_support.h"

namespace stdtest {

// Event handlers that write what happened.
class Recorder : public fw::TObject {
public:
    std::vector<std::string> log;
    std::string swallow;  // characters the key filter swallows ("" = none); "*" swallows all
    bool swallowKeyDown = false;
    // The answer given by both asking handlers, ChangingEx and NodeChanging; false makes them
    // refuse the change.
    bool allowChange = true;

    void Click(fw::TObject*) { log.push_back("click"); }
    void Change(fw::TObject*) { log.push_back("change"); }
    void KeyPress(fw::TObject*, char& key) {
        // Setting the character to 0 drops it. The star is tested first and stands for everything,
        // so a filter for the star alone cannot be expressed.
        if (swallow == "*" || (!swallow.empty() && swallow.find(key) != std::string::npos)) key = 0;
    }
    void KeyDown(fw::TObject*, win::WORD& key, fw::TShiftState) {
        if (swallowKeyDown) key = 0;
    }
    void ChangingEx(fw::TObject*, bool& allow, short value, fw::TUpDownDirection dir) {
        // Logged before the answer is given, so refused changes are recorded too. A direction
        // other than up or down is written as none.
        log.push_back("changing " + std::to_string(value) +
                      (dir == fw::updUp     ? " up"
                       : dir == fw::updDown ? " down"
                                            : " none"));
        allow = allowChange;
    }
    void UdClick(fw::TObject*, fw::TUDBtnType b) {
        log.push_back(b == fw::btNext ? "click next" : "click prev");
    }
    void NodeChange(fw::TObject*, fw::TTreeNode* n) {
        // The node may be null, which is logged as none.
        log.push_back("change " + (n ? n->Text() : std::string("none")));
    }
    void NodeChanging(fw::TObject*, fw::TTreeNode* n, bool& allow) {
        log.push_back("changing " + (n ? n->Text() : std::string("none")));
        allow = allowChange;
    }
    void Moved(fw::TObject*) { log.push_back("moved"); }
    void ShapeDown(fw::TObject*, fw::TMouseButton, fw::TShiftState, int, int) { log.push_back("down"); }
    // Puts the log into one comma-separated string for short comparisons; an empty log gives an
    // empty string.
    std::string Joined() const {
        std::string r;
        for (const auto& s : log) r += (r.empty() ? "" : ",") + s;
        return r;
    }
};

class StdCtrlsTest : public qorvel::test::WindowTest {
protected:
    // The base fixture comes first, and the application objects must exist before Application is
    // used. Clearing the main form keeps one left by an earlier test from playing a part in this
    // one.
    void SetUp() override {
        WindowTest::SetUp();
        fw::InitApplicationObjects();
        fw::Application->SetMainForm(nullptr);
        form = std::make_unique<fw::TForm>(nullptr);
        form->SetBounds(40, 40, 640, 480);
        form->Show();
        Process();
    }
    void TearDown() override {
        // The form is destroyed here and not left to the destructor: rec is declared after form
        // and would be destroyed before it, while the controls still hold events pointing at it.
        // The base fixture follows once the remaining messages are handled.
        form.reset();
        Process();
        WindowTest::TearDown();
    }
    // Runs the framework's message loop first and then the test support's pump, so input and
    // repaints are dealt with before a test looks at the result.
    static void Process() {
        fw::Application->ProcessMessages();
        qorvel::test::Pump();
    }
    template <class T>
    T* Add(int x, int y, int w, int h) {
        // The form is both owner and parent: as owner it frees the control, so tests keep the
        // plain pointer and need not delete it; as parent it shows it.
        auto* c = new T(form.get());
        c->SetParent(form.get());
        c->SetBounds(x, y, w, h);
        return c;
    }
    // A screen point of a windowed control's client area.
    static win::POINT At(fw::TWinControl* c, int x, int y) {
        // Asks for the window handle, so it suits windowed controls alone; AtControl goes through
        // the control itself and serves the others too.
        return qorvel::test::ClientPoint(c->Handle(), x, y);
    }
    // A screen point of any control.
    static win::POINT AtControl(fw::TControl* c, int x, int y) { return c->ClientToScreen(win::POINT{x, y}); }

    std::unique_ptr<fw::TForm> form;
    // Shared by the handlers of one test; gtest builds a new fixture for each, so the log starts
    // empty.
    Recorder rec;
};

}  // namespace stdtest
