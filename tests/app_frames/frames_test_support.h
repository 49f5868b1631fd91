// A headless window that hosts one frame at a time, a scratch folder with the module state reset,
// and the operator's input: keys typed into a focused field and presses on spin buttons.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/state.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/commctrl.h"
#include "skin/graphics/png_graphic.h"
#include "tests/app_window/window_test_support.h"
#include "tests/support/win_support.h"

namespace framestest {

class FrameTest : public qorvel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        scratch_ = std::make_unique<wintest::ScratchDir>();
        fw::InitApplicationObjects();
        skin::PNGUnitStartup();
        host_ = new fw::TForm(nullptr);
        host_->SetBounds(0, 0, 1200, 800);
        log_ = new fw::TCheckBox(host_);
        log_->SetName("CheckBox1");
        log_->SetParent(host_);
        log_->SetBounds(1000, 4, 100, 17);
        host_->Show();
    }
    void TearDown() override {
        delete host_;
        host_ = nullptr;
        scratch_.reset();
        WindowTest::TearDown();
    }

    // Creates a frame of class F owned and shown by the host window.
    template <class F>
    F* Show() {
        auto* f = new F(host_);
        f->SetParent(host_);
        f->SetBounds(0, 30, f->Width(), f->Height());
        return f;
    }

    // Types `keys` into `edit` as the operator does (the field has the focus).
    static void Type(fw::TWinControl* edit, const std::string& keys) {
        edit->SetFocus();
        qorvel::test::TypeText(keys);
    }

    // One press on an arrow of a spin button.
    static void Spin(fw::TWinControl* upDown, bool up) {
        win::NMUPDOWN nm{};
        nm.hdr.hwndFrom = upDown->HandleAllocated() ? upDown->Handle() : nullptr;
        nm.hdr.code = win::UDN_DELTAPOS;
        nm.iDelta = up ? 1 : -1;
        upDown->Perform(fw::CN_NOTIFY, 0, reinterpret_cast<win::LPARAM>(&nm));
    }

    std::string Path(const std::string& name) const { return scratch_->Path(name); }

    fw::TForm* host_ = nullptr;
    fw::TCheckBox* log_ = nullptr;

private:
    std::unique_ptr<wintest::ScratchDir> scratch_;
};

}  // namespace framestest
