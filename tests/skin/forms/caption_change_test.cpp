// A shown skinned form given new captions (longer, shorter, empty, UTF-8, typed a letter at a time,
// too long for the title bar) while active, inactive or maximized: afterwards its window and its
// frame image hold, pixel for pixel, what a form painted afresh with the last caption holds; and at
// no moment of a change does the window hold anything the system's own caption handling painted.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/win_support.h"

namespace qorvel::test::caption_change {

using namespace skin;

// In the form's procedure chain below its provider: the window's pixels before and after the rest of
// the chain (down to the system's default handling) took a new text.
struct DefaultWatch : fw::TObject {
    fw::TForm* form = nullptr;
    fw::TWndMethod next;
    int changes = 0;       // texts taken
    int paintedOver = 0;   // of them, the ones after which the window's pixels were not as before
    bool watching = true;  // off: the messages only go on (reading the pixels repaints the window)
    void Proc(fw::TMessage& m) {
        if (m.Msg != win::WM_SETTEXT || !watching) {
            next(m);
            return;
        }
        const win::HWND h = form->Handle();
        const Image before = CaptureWindow(h);
        next(m);
        ++changes;
        if (CaptureWindow(h).pixels != before.pixels) ++paintedOver;
    }
};

enum class Look { Active, Inactive, Maximized };

struct Case {
    const char* name;
    Look look;
    const char* first;
    std::vector<std::string> captions;  // given in turn; the last one stays
};

// Each letter of Text typed, then taken back down to Keep letters: the captions a user's typing gives.
std::vector<std::string> Typed(const std::string& text, std::size_t keep) {
    std::vector<std::string> r;
    for (std::size_t n = 1; n <= text.size(); ++n) r.push_back(text.substr(0, n));
    for (std::size_t n = text.size(); n-- > keep;) r.push_back(text.substr(0, n));
    return r;
}

// A form of the case's look in the skin (made before its provider, with the watch in its chain).
struct SkinnedForm {
    std::unique_ptr<fw::TForm> form;
    TsSkinProvider* provider = nullptr;
    DefaultWatch watch;
    SkinnedForm(const std::string& caption, Look look) {
        form = std::make_unique<fw::TForm>(fw::Application);
        form->SetBorderStyle(fw::bsSizeable);
        form->SetBounds(30, 40, 420, 300);
        form->SetCaption(caption);
        form->HandleNeeded();
        watch.form = form.get();
        watch.next = form->WindowProc;
        form->WindowProc = fw::TWndMethod(&watch, &DefaultWatch::Proc);
        provider = new TsSkinProvider(form.get());
        form->Show();
        Pump();
        if (look == Look::Maximized) {
            win::ShowWindow(form->Handle(), win::SW_MAXIMIZE);
            Pump();
        }
        win::SendMessage(form->Handle(), win::WM_NCACTIVATE, look == Look::Inactive ? 0 : 1, 0);
        Pump();
    }
    // The window's pixels inside its region (what shows of it), the rest blank.
    std::vector<std::uint32_t> Shown() const {
        const win::HWND h = form->Handle();
        Image img = CaptureWindow(h);
        const win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
        const bool cut = win::GetWindowRgn(h, rgn) != win::ERROR;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (cut && !win::PtInRegion(rgn, x, y))
                    img.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + x] = 0;
        win::DeleteObject(rgn);
        return img.pixels;
    }
    std::vector<std::uint32_t> FrameImage() const {
        fw::TBitmap* cache = provider->SkinData()->CacheBitmap.get();
        std::vector<std::uint32_t> all;
        if (cache == nullptr) return all;
        for (int y = 0; y < cache->Height(); ++y) {
            const auto* row = static_cast<const std::uint32_t*>(cache->ScanLineToRead(y));
            all.insert(all.end(), row, row + cache->Width());
        }
        return all;
    }
};

// The first row and column in which two pictures of one size differ, for the failure's message.
std::string FirstDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                            int width) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "first at (" + std::to_string(static_cast<int>(i) % width) + ", " +
                   std::to_string(static_cast<int>(i) / width) + ")";
    return "none";
}

class CaptionChange : public ::testing::TestWithParam<const char*> {};

TEST_P(CaptionChange, FrameEqualsAFreshFormsAndTheSystemCaptionNeverShows) {
    std::unique_ptr<TsSkinManager> manager = diag::LoadDiagnostic(GetParam());
    ASSERT_TRUE(manager->Active());
    const std::string tooLong(120, 'W');
    const Case cases[] = {
        {"longer", Look::Active, "Frame", {"Frame and more", "Frame and a good deal more text"}},
        {"shorter", Look::Active, "A long caption for a start", {"A long", "A"}},
        {"empty", Look::Active, "Frame", {""}},
        {"from empty", Look::Active, "", {"Back"}},
        {"UTF-8", Look::Active, "Frame", {"Канал 12 — ведомый", "Ωμέγα ✓ ½"}},
        {"inactive", Look::Inactive, "Frame", {"Inactive caption", "Inact"}},
        {"maximized", Look::Maximized, "Frame", {"Maximized caption", "Max"}},
        {"typed", Look::Active, "", Typed("Channel 12 - slave 80", 3)},
        {"into the title buttons and back", Look::Active, "Frame", {tooLong, "Short again"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> shown, image;
        int width = 0;
        {
            SkinnedForm changed(c.first, c.look);
            for (const std::string& caption : c.captions) {
                changed.form->SetCaption(caption);
                Pump();
            }
            ASSERT_EQ(changed.form->Caption(), c.captions.back());
            EXPECT_EQ(changed.watch.changes, static_cast<int>(c.captions.size()));
            EXPECT_EQ(changed.watch.paintedOver, 0) << "the system's caption handling painted the window";
            shown = changed.Shown();
            image = changed.FrameImage();
            width = changed.form->Width();
        }
        SkinnedForm fresh(c.captions.back(), c.look);
        ASSERT_EQ(fresh.form->Width(), width);
        const std::vector<std::uint32_t> freshImage = fresh.FrameImage();
        ASSERT_FALSE(freshImage.empty());
        EXPECT_TRUE(image == freshImage) << "frame image: " << FirstDifference(image, freshImage, width);
        const std::vector<std::uint32_t> freshShown = fresh.Shown();
        EXPECT_TRUE(shown == freshShown) << "window: " << FirstDifference(shown, freshShown, width);
    }
}

// A new caption changes the title bar alone: the controls on the form keep their looks (their
// windows' look stamps, which the pictures they keep are filed under), while the form's own look is
// new.
TEST_P(CaptionChange, TheControlsOnTheFormKeepTheirLooks) {
    std::unique_ptr<TsSkinManager> manager = diag::LoadDiagnostic(GetParam());
    ASSERT_TRUE(manager->Active());
    for (const Look look : {Look::Active, Look::Inactive, Look::Maximized}) {
        SCOPED_TRACE(static_cast<int>(look));
        SkinnedForm skinned("Frame", look);
        skinned.watch.watching = false;
        auto* panel = new fw::TPanel(skinned.form.get());
        panel->SetBounds(10, 10, 120, 60);
        panel->SetParent(skinned.form.get());
        auto* inner = new fw::TPanel(skinned.form.get());
        inner->SetBounds(5, 5, 40, 20);
        inner->SetParent(panel);
        Pump();
        const win::HWND form = skinned.form->Handle();
        for (const std::string caption : {"Frame and more", "F", ""}) {
            SCOPED_TRACE(caption);
            const std::uint64_t formBefore = win::WindowLookStamp(form),
                                panelBefore = win::WindowLookStamp(panel->Handle()),
                                innerBefore = win::WindowLookStamp(inner->Handle());
            skinned.form->SetCaption(caption);
            Pump();
            EXPECT_NE(win::WindowLookStamp(form), formBefore);
            EXPECT_EQ(win::WindowLookStamp(panel->Handle()), panelBefore);
            EXPECT_EQ(win::WindowLookStamp(inner->Handle()), innerBefore);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, CaptionChange, ::testing::Values("Diagnostic", "Daylight", "Nightfall"));

}  // namespace qorvel::test::caption_change
