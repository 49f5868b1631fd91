// A shown form on the diagnostic skin, for the tests of skinned controls placed on a form: the skin
// messages are started, the test's classes registered, the diagnostic skin (or the shipped skin
// SkinName() names) is the default manager, and a form of FormSize() at (40, 40) is shown before
// Populate() places the test's controls; everything is undone after.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/vcl/forms.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {

class DiagnosticFormTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        skin::MessagesStartup();
        RegisterClasses();
        manager = diag::LoadDiagnostic(SkinName());
        ASSERT_EQ(skin::DefaultManager, manager.get());
        const win::SIZE size = FormSize();
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, size.cx, size.cy);
        form->Show();
        Populate();
    }
    void TearDown() override {
        delete form;
        Process();
        manager.reset();
        skin::MessagesShutdown();
        SkinLibraryTest::TearDown();
    }
    // Makes the test's classes known (before the skin is loaded).
    virtual void RegisterClasses() {}
    // The skin loaded.
    virtual std::string SkinName() const { return "Diagnostic"; }
    // The form's size.
    virtual win::SIZE FormSize() const { return win::SIZE{400, 300}; }
    // Places the test's controls on the shown form.
    virtual void Populate() {}

    std::unique_ptr<skin::TsSkinManager> manager;
    fw::TForm* form = nullptr;
};

}  // namespace qorvel::test
