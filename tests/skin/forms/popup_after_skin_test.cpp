// A popup menu of a skinned form after the skin goes off: the platform measures and draws it again,
// so it opens as wide as it did before the form was ever skinned.
#include <memory>
#include <string>

#include "skin/core/core_state.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/skin/library_state_test.h"
#include "tests/support/idle_script.h"

namespace qorvel::test {
namespace {

using namespace fw;

class PopupAfterSkin : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        skin::CoreState().IsNT = true;
        skin::CoreState().OSVersionInfo.dwMajorVersion = 6;
        MakeForm();
    }
    // A shown form with a popup menu of its own, opened by a right click on the form.
    void MakeForm() {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 400, 300);
        popup = new TPopupMenu(form.get());
        for (const char* c : {"&Copy", "&Paste", "-", "&Delete"}) {
            auto* i = new TMenuItem(form.get());
            i->SetCaption(c);
            popup->Items()->Add(i);
        }
        form->SetPopupMenu(popup);
        form->Show();
        Process();
    }
    void TearDown() override {
        form.reset();
        skin::ResetLibraryState();
        sm.reset();
        SkinLibraryTest::TearDown();
    }
    // The width of the popup's window, opened at the mouse's place as a right click opens it, and
    // closed again.
    int OpenedWidth() {
        Script script;
        int width = 0;
        script.Then([&] {
            win::HWND wnd = win::FindWindow(win::kPopupMenuClass, nullptr);
            if (wnd == nullptr) return;
            win::RECT wr{};
            win::GetWindowRect(wnd, &wr);
            width = wr.right - wr.left;
            Key(win::VK_ESCAPE);
        });
        win::SendMessage(form->Handle(), win::WM_CONTEXTMENU, reinterpret_cast<win::WPARAM>(form->Handle()),
                         win::MAKELPARAM(200, 200));
        Process();
        EXPECT_FALSE(script.overran);
        return width;
    }
    std::unique_ptr<skin::TsSkinManager> sm;
    std::unique_ptr<TForm> form;
    TPopupMenu* popup = nullptr;
};

TEST_F(PopupAfterSkin, OpensAsWideAsBeforeTheSkin) {
    const int plain = OpenedWidth();
    ASSERT_GT(plain, 0);
    for (const char* skinName : {"Diagnostic", "Daylight"}) {
        SCOPED_TRACE(skinName);
        MakeForm();
        sm = diag::LoadDiagnostic(skinName);
        ASSERT_TRUE(sm->Active());
        new skin::TsSkinProvider(form.get());
        Process();
        EXPECT_GT(OpenedWidth(), 0) << "the skinned popup opens";
        sm->SetActive(false);
        Process();
        EXPECT_EQ(OpenedWidth(), plain);
        form.reset();
        sm.reset();
    }
}

}  // namespace
}  // namespace qorvel::test
