// A skin changed while a skinned form is on the screen repaints the form once it may draw again:
// the repaint that the change asks for must not fall into the time the form is frozen.
#include <gtest/gtest.h>

#include <string>

#include "framework/vcl/forms.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/core/skin_state_fixture.h"
#include "tests/support/win_support.h"

namespace {

using namespace skin;
using namespace qorvel::test;

class SkinChangeRepaintTest : public SkinStateTest {
protected:
    void SetUp() override {
        SkinStateTest::SetUp();
        new TsSkinProvider(form);
        form->HandleNeeded();
        form->Show();
        manager->SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
    }
};

TEST_F(SkinChangeRepaintTest, FormPaintsAfterItIsReleased) {
    for (const char* first : {"Daylight", "Diagnostic"}) {
        const std::string second = std::string(first) == "Daylight" ? "Diagnostic" : "Daylight";
        SCOPED_TRACE(second);
        manager->SetSkinName(first);
        ASSERT_TRUE(manager->SkinGlobals()->SkinActive);
        MessageSpy spy;
        spy.Watch(form->Handle());
        manager->SetSkinName(second);
        ASSERT_TRUE(manager->SkinGlobals()->SkinActive);
        // The last release of the form, then its paint (frame and client area).
        const auto& log = spy.Log();
        std::size_t released = log.size();
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].message == win::WM_SETREDRAW && log[i].wParam != 0) released = i;
        ASSERT_LT(released, log.size()) << "the change froze and released the form";
        bool frame = false, client = false;
        for (std::size_t i = released + 1; i < log.size(); ++i) {
            frame = frame || log[i].message == win::WM_NCPAINT;
            client = client || log[i].message == win::WM_PAINT;
        }
        EXPECT_TRUE(frame) << "the frame keeps the old skin";
        EXPECT_TRUE(client) << "the client area keeps the old skin";
    }
}

}  // namespace
