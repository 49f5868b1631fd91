// A skin changed while a skinned form is on the screen repaints the form once it may draw again:
// the repaint that the change asks for must not fall into the time the form is frozen.
#include <gtest/gtest.h>

#include <string>

#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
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

// Standard controls that the form's adapter skins take the colours of each new skin, not only of the
// first one.
TEST_F(SkinChangeRepaintTest, StandardControlsTakeTheNewSkinsColours) {
    manager->ThirdPartyLists[tpEdit]->SetText("TEdit\nTListBox");
    auto* edit = new fw::TEdit(form);
    edit->SetParent(form);
    auto* list = new fw::TListBox(form);
    list->SetParent(form);
    list->SetTop(40);
    for (const char* name : {"Daylight", "Nightfall", "Diagnostic", "Daylight"}) {
        SCOPED_TRACE(name);
        manager->SetSkinName(name);
        ASSERT_TRUE(manager->SkinGlobals()->SkinActive);
        Pump();
        EXPECT_TRUE(skin::GetBoolMsg(edit->Handle(), skin::SKC_ISSKINNED));
        const int edits = manager->GetSkinIndex("EDIT");
        ASSERT_GE(edits, 0);
        const auto& sec = manager->Sections[static_cast<std::size_t>(edits)];
        // The focused edit shows the section's active state.
        const bool hot = edit->Focused() && sec.States > 1;
        EXPECT_EQ(static_cast<int>(edit->Color()), static_cast<int>(hot ? sec.HotColor : sec.Color));
        EXPECT_EQ(static_cast<int>(edit->Font()->Color()),
                  static_cast<int>(hot ? sec.HotFontColor.Color : sec.FontColor.Color));
        EXPECT_EQ(static_cast<int>(list->Color()), static_cast<int>(sec.Color));
    }
}

}  // namespace
