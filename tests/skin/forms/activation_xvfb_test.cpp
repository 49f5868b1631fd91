// A skinned form whose activation changes on a real X server (a private Xvfb, no compositing
// manager): the client area shows the body of the new look at once, everywhere, as a full repaint
// of the form would show it; and an activation that leaves the body as it was does not repaint the
// client area.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/x11_fixture.h"
#include "tools/skintool/sample_form.h"

namespace {

using qorvel::x11test::PumpUntil;
using qorvel::x11test::PumpUntilScreenShows;
using qorvel::x11test::ServerPixels;

class ActivationOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
    }

    // The skinned sample form (a few controls, bare client area beside them) and a plain form
    // beside it that takes the activation; the skinned form is active when this returns.
    void ShowForms(const std::function<void(skin::TsSkinManager&)>& adjust = nullptr) {
        manager_ = diag::LoadDiagnostic("Daylight");
        ASSERT_TRUE(manager_->SkinGlobals()->SkinActive);
        if (adjust) adjust(*manager_);
        other_ = std::make_unique<fw::TForm>(fw::Application);
        other_->SetBounds(500, 40, 200, 150);
        other_->Show();
        skintool::SampleForm sample = skintool::MakeSampleForm(420, 320, "Activation");
        form_.reset(sample.Form);
        provider_ = sample.Provider;
        form_->SetBounds(40, 40, 420, 320);
        form_->Show();
        ASSERT_TRUE(Activate(form_.get(), true));
    }

    // Activates `target` and waits until the skinned form's look is `formActive`, its windows
    // are painted and the server shows them. The focused edit's caret blinks on a clock, so it is
    // hidden before the screen is read: a shot taken later could catch it in the other phase.
    bool Activate(fw::TForm* target, bool formActive) {
        win::SetActiveWindow(target->Handle());
        if (!PumpUntil([&] {
                return win::GetActiveWindow() == target->Handle() && provider_->ActiveState == formActive &&
                       !AnythingToPaint();
            }))
            return false;
        win::HideCaret(nullptr);
        return PumpUntilScreenShows();
    }

    bool AnythingToPaint() const {
        if (win::GetUpdateRect(form_->Handle(), nullptr, win::FALSE)) return true;
        for (int i = 0; i < form_->ControlCount(); ++i) {
            auto* c = dynamic_cast<fw::TWinControl*>(form_->Controls(i));
            if (c != nullptr && c->HandleAllocated() && win::GetUpdateRect(c->Handle(), nullptr, win::FALSE))
                return true;
        }
        return false;
    }

    // The skinned form's client area as the X server shows it.
    std::vector<std::uint32_t> ClientOnScreen() const {
        win::RECT r{};
        win::GetClientRect(form_->Handle(), &r);
        win::POINT lt{0, 0};
        win::ClientToScreen(form_->Handle(), &lt);
        return ServerPixels(win::RECT{lt.x, lt.y, lt.x + r.right, lt.y + r.bottom});
    }

    // The client area after the whole form has been painted anew in its present look.
    std::vector<std::uint32_t> ClientRepaintedWhole() {
        win::RedrawWindow(form_->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN |
                              win::RDW_UPDATENOW);
        EXPECT_TRUE(PumpUntil([&] { return !AnythingToPaint(); }) && PumpUntilScreenShows());
        return ClientOnScreen();
    }

    // The whole form (frame and client area) as the X server shows it.
    std::vector<std::uint32_t> WindowOnScreen() const {
        win::RECT r{};
        win::GetWindowRect(form_->Handle(), &r);
        return ServerPixels(r);
    }

    // The whole form after its frame image has been blackened and built again from nothing in its
    // present look, and everything painted from it anew.
    std::vector<std::uint32_t> WindowRebuiltWhole() {
        fw::TBitmap* image = provider_->SkinData()->CacheBitmap.get();
        if (image != nullptr)
            for (int y = 0; y < image->Height(); ++y)
                std::fill_n(static_cast<std::uint32_t*>(image->ScanLine(y)), image->Width(), 0xFF000000u);
        provider_->SkinData()->BackgroundStale = true;
        win::RedrawWindow(form_->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN |
                              win::RDW_UPDATENOW);
        EXPECT_TRUE(PumpUntil([&] { return !AnythingToPaint(); }) && PumpUntilScreenShows());
        return WindowOnScreen();
    }

    // How many pixels differ, with the first few named (`width`: of the compared area, the
    // client area's when 0).
    std::string Differences(const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& whole,
                            int width = 0) {
        win::RECT r{};
        win::GetClientRect(form_->Handle(), &r);
        const int w = width != 0 ? width : static_cast<int>(r.right);
        return qorvel::x11test::PixelDifferences(shown, whole, w);
    }

    std::unique_ptr<skin::TsSkinManager> manager_;
    std::unique_ptr<fw::TForm> other_;
    std::unique_ptr<fw::TForm> form_;
    skin::TsSkinProvider* provider_ = nullptr;
};

TEST_F(ActivationOnScreen, ClientAreaShowsTheNewLookWhole) {
    ShowForms();
    if (HasFatalFailure()) return;
    std::vector<std::uint32_t> before = ClientRepaintedWhole();
    struct Step {
        const char* name;
        bool formActive;
    };
    for (const Step& step : {Step{"another window activated", false}, Step{"activated again", true}}) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(Activate(step.formActive ? form_.get() : other_.get(), step.formActive));
        const std::vector<std::uint32_t> shown = ClientOnScreen();
        const std::vector<std::uint32_t> whole = ClientRepaintedWhole();
        // The skin paints the body differently in the two looks: otherwise nothing is shown here.
        ASSERT_NE(before, whole);
        EXPECT_EQ(Differences(shown, whole), "");
        before = whole;
    }
}

// The form section's body made alike in both looks in the ways a skin can: one state only, or
// the same flat fill in both states. The frame still changes its look; the client area is not
// painted again.
TEST_F(ActivationOnScreen, SameBodyInBothLooksLeavesTheClientAreaAlone) {
    struct Case {
        const char* name;
        std::function<void(skin::TsGeneralData&)> adjust;
        bool repainted;
    };
    const Case cases[] = {
        {"as shipped: tinted texture and flat fill", [](skin::TsGeneralData&) {}, true},
        {"one state", [](skin::TsGeneralData& s) { s.States = 1; }, false},
        {"the same flat fill",
         [](skin::TsGeneralData& s) {
             s.Props[0].ImagePercent = 0;
             s.Props[1] = s.Props[0];
             s.ImgBottomLeft = s.ImgBottomRight = -1;
         },
         false},
        // The bottom corner images reach into the client area, with a picture for each look.
        {"the same flat fill under corner images of two looks",
         [](skin::TsGeneralData& s) {
             s.Props[0].ImagePercent = 0;
             s.Props[1] = s.Props[0];
         },
         true},
        {"flat fills of two colours",
         [](skin::TsGeneralData& s) {
             s.Props[0].ImagePercent = 0;
             s.Props[1] = s.Props[0];
             s.Props[1].Color = 0x00FF00;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowForms([&](skin::TsSkinManager& m) {
            const int index = m.GetSkinIndex("FORM");
            ASSERT_GE(index, 0);
            c.adjust(*m.SectionAt(index));
        });
        if (HasFatalFailure()) return;
        // Right after the change, before anything is painted.
        win::SetActiveWindow(other_->Handle());
        EXPECT_FALSE(provider_->ActiveState);
        EXPECT_EQ(win::GetUpdateRect(form_->Handle(), nullptr, win::FALSE) != 0, c.repainted);
        EXPECT_TRUE(Activate(other_.get(), false));
        EXPECT_EQ(Differences(ClientOnScreen(), ClientRepaintedWhole()), "");
        form_.reset();
        other_.reset();
        manager_.reset();
    }
}

// The look the form leaves on an activation change is kept for its return; whatever changes the
// form in between, each look shown afterwards is the one a frame built from nothing shows.
TEST_F(ActivationOnScreen, EachLookShownMatchesAFrameBuiltAfresh) {
    struct Case {
        const char* name;
        std::function<void(skin::TsSkinManager&, fw::TForm&)> change;  // while the form is inactive
    };
    const Case cases[] = {
        {"nothing changed", [](skin::TsSkinManager&, fw::TForm&) {}},
        {"another skin", [](skin::TsSkinManager& m, fw::TForm&) { m.SetSkinName("Diagnostic"); }},
        {"a new size", [](skin::TsSkinManager&, fw::TForm& f) { f.SetBounds(40, 40, 460, 290); }},
        {"a new caption", [](skin::TsSkinManager&, fw::TForm& f) { f.SetCaption("Another caption"); }},
        {"hidden and shown",
         [](skin::TsSkinManager&, fw::TForm& f) {
             f.Hide();
             f.Show();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowForms();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Activate(other_.get(), false));
        c.change(*manager_, *form_);
        ASSERT_TRUE(Activate(other_.get(), false));
        struct Step {
            const char* name;
            bool formActive;
        };
        // Back to the kept look, and away again to the look built before the change.
        for (const Step& step : {Step{"activated", true}, Step{"deactivated", false}}) {
            SCOPED_TRACE(step.name);
            ASSERT_TRUE(Activate(step.formActive ? form_.get() : other_.get(), step.formActive));
            const std::vector<std::uint32_t> shown = WindowOnScreen();
            EXPECT_EQ(Differences(shown, WindowRebuiltWhole(), form_->Width()), "");
        }
        form_.reset();
        other_.reset();
        manager_.reset();
    }
}

// Both looks are kept while only the activation changes, and each comes back whole on its return:
// whatever changed the form before, every look shown over several changes of activation is the one
// a frame built from nothing shows, in either skin.
TEST_F(ActivationOnScreen, LooksComingBackWholeMatchAFrameBuiltAfresh) {
    struct Case {
        const char* name;
        std::function<void(skin::TsSkinManager&, fw::TForm&)> change;  // while active
    };
    const Case cases[] = {
        {"nothing changed", [](skin::TsSkinManager&, fw::TForm&) {}},
        {"a new size", [](skin::TsSkinManager&, fw::TForm& f) { f.SetBounds(40, 40, 460, 290); }},
        {"another skin",
         [](skin::TsSkinManager& m, fw::TForm&) {
             m.SetSkinName(m.SkinName() == "Diagnostic" ? "Daylight" : "Diagnostic");
         }},
        {"a new caption", [](skin::TsSkinManager&, fw::TForm& f) { f.SetCaption("Another caption"); }},
        {"disabled", [](skin::TsSkinManager&, fw::TForm& f) { f.SetEnabled(false); }},
    };
    for (const char* skinName : {"Diagnostic", "Daylight"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(skinName) + ", " + c.name);
            ShowForms([&](skin::TsSkinManager& m) { m.SetSkinName(skinName); });
            if (HasFatalFailure()) return;
            // Both looks built once.
            ASSERT_TRUE(Activate(other_.get(), false));
            ASSERT_TRUE(Activate(form_.get(), true));
            c.change(*manager_, *form_);
            ASSERT_TRUE(PumpUntil([] { return skin::CoreState().mvAnimCount == 0; }));
            ASSERT_TRUE(Activate(form_.get(), true));
            std::vector<std::vector<std::uint32_t>> shown[2];
            for (int i = 0; i < 5; ++i) {
                const bool active = i % 2 == 1;
                ASSERT_TRUE(Activate(active ? form_.get() : other_.get(), active));
                ASSERT_TRUE(PumpUntil([] { return skin::CoreState().mvAnimCount == 0; }));
                shown[active ? 1 : 0].push_back(WindowOnScreen());
            }
            for (const bool active : {true, false}) {
                SCOPED_TRACE(active ? "active" : "inactive");
                ASSERT_TRUE(Activate(active ? form_.get() : other_.get(), active));
                const std::vector<std::uint32_t> fresh = WindowRebuiltWhole();
                for (const std::vector<std::uint32_t>& shot : shown[active ? 1 : 0])
                    EXPECT_EQ(Differences(shot, fresh, form_->Width()), "");
            }
            form_.reset();
            other_.reset();
            manager_.reset();
        }
    }
}

}  // namespace
