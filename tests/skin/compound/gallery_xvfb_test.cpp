// The control gallery (examples/gallery.h: one of every library control and of every standard
// control) on a real X server in each of our shipped skins: shot into <build>/screenshots/
// gallery_<skin>.png (and into <folder>/gallery-<skin>.png when $QORVEL_GALLERY_PICTURES names a
// folder), each control of the form cut out of the shot into <build>/screenshots/controls/
// <class>-<skin>.png (or into the folder $QORVEL_CONTROL_PICTURES names: scripts/control_pictures.sh
// renews docs/images/controls/ and the README's docs/images/gallery-<skin>.png that way), and every
// enabled control's text measured against what lies under it.
//
// A text's legibility is measured by taking it away: the control is shown with its text and with
// its text emptied, and the pixels that differ are the text's ink over its background. The strongest
// ink pixel against the background at the same place must reach a contrast of 4.5:1.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "examples/gallery.h"
#include "framework/vcl/forms.h"
#include "skin/core/colour_maths.h"
#include "skin/core/skin_manager.h"
#include "skin/library.h"
#include "tests/skin/compound/skin_on_screen.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/png_writer.h"
#include "tests/support/win_support.h"
#include "tests/support/x11_fixture.h"

namespace {

class GalleryOnScreen : public qorvel::x11test::SkinOnScreen {
protected:
    GalleryOnScreen() : SkinOnScreen(qorvel::x11test::ScreenOptions().Size(1280, 1024)) {}
};

// Every control inside `parent`, depth first.
void AllControls(fw::TWinControl* parent, std::vector<fw::TControl*>& out) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        fw::TControl* c = parent->Controls(i);
        out.push_back(c);
        if (auto* w = dynamic_cast<fw::TWinControl*>(c)) AllControls(w, out);
    }
}

// Empties the text a control shows and gives back what puts it back; null when the control shows
// no text of its own.
std::function<void()> TakeTextAway(fw::TControl* c) {
    if (auto* list = dynamic_cast<fw::TCustomListBox*>(c)) {
        if (list->Items()->Count() == 0) return nullptr;
        auto saved = std::make_shared<fw::TStringList>();
        saved->Assign(list->Items());
        list->Items()->Clear();
        return [list, saved] { list->Items()->Assign(saved.get()); };
    }
    if (auto* combo = dynamic_cast<fw::TCustomComboBox*>(c)) {
        const int index = combo->ItemIndex();
        if (index < 0) return nullptr;
        combo->SetItemIndex(-1);
        return [combo, index] { combo->SetItemIndex(index); };
    }
    if (auto* comboEx = dynamic_cast<fw::TCustomComboBoxEx*>(c)) {
        const int index = comboEx->ItemIndex();
        if (index < 0) return nullptr;
        comboEx->SetItemIndex(-1);
        comboEx->SetText("");
        return [comboEx, index] { comboEx->SetItemIndex(index); };
    }
    // Item views, calendars, grids and the shell's views show their items, not a text of their own.
    if (dynamic_cast<fw::TCustomTreeView*>(c) != nullptr ||
        dynamic_cast<fw::TCustomListView*>(c) != nullptr || dynamic_cast<fw::TCustomGrid*>(c) != nullptr ||
        dynamic_cast<skin::TsMonthCalendar*>(c) != nullptr)
        return nullptr;
    const std::string text = c->GetText();
    if (text.empty() || text.find_first_not_of(' ') == std::string::npos) return nullptr;
    c->SetText("");
    return [c, text] { c->SetText(text); };
}

// The screen rectangle where a control's text shows: its own, or for a tab sheet its page control's
// (the caption is the tab).
win::RECT TextArea(fw::TControl* c) {
    fw::TControl* shown = c;
    if (dynamic_cast<fw::TTabSheet*>(c) != nullptr && c->Parent() != nullptr) shown = c->Parent();
    const win::POINT origin = shown->ClientToScreen(win::POINT{0, 0});
    return win::RECT{origin.x, origin.y, origin.x + shown->ClientWidth(), origin.y + shown->ClientHeight()};
}

// The calendars show one fixed month, without today marked, so that the pictures of the controls
// come out the same on any day.
void ShowFixedDates(fw::TForm* form) {
    for (int i = 0; i < form->ControlCount(); ++i)
        if (auto* calendar = dynamic_cast<skin::TsMonthCalendar*>(form->Controls(i))) {
            calendar->SetShowCurrentDate(false);
            calendar->SetCalendarDate(fw::EncodeDate(2026, 3, 12));
        }
}

// The form's own controls other than `c` that are shown and overlap it.
std::vector<fw::TControl*> Covering(fw::TForm* form, fw::TControl* c) {
    std::vector<fw::TControl*> out;
    for (int i = 0; i < form->ControlCount(); ++i) {
        fw::TControl* o = form->Controls(i);
        if (o == c || !o->Visible()) continue;
        if (o->Left() < c->Left() + c->Width() && c->Left() < o->Left() + o->Width() &&
            o->Top() < c->Top() + c->Height() && c->Top() < o->Top() + o->Height())
            out.push_back(o);
    }
    return out;
}

// Cuts each control placed on the form itself out of a shot of the form, with a few pixels of what
// surrounds it, into <folder>/<class>-<skin>.png (the skin's name in lower case); the controls that
// overlap it are hidden for its shot. A class placed twice gets the control's position in the form
// after its name.
void WriteControlPictures(fw::TForm* form, const qorvel::test::Image& shot, const std::string& skinName) {
    const char* env = std::getenv("QORVEL_CONTROL_PICTURES");
    const std::string folder = env != nullptr && *env != 0
                                   ? std::string(env)
                                   : std::string(QORVEL_BINARY_DIR "/screenshots/controls");
    ::mkdir(folder.c_str(), 0755);
    std::string skinLower = skinName;
    for (char& ch : skinLower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    win::RECT wr;
    ASSERT_TRUE(win::GetWindowRect(form->Handle(), &wr));
    constexpr int kMargin = 3;
    std::vector<std::string> written;
    std::vector<fw::TControl*> controls;
    for (int i = 0; i < form->ControlCount(); ++i) controls.push_back(form->Controls(i));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        fw::TControl* c = controls[i];
        if (!c->Visible()) continue;
        const std::vector<fw::TControl*> covering = Covering(form, c);
        qorvel::test::Image alone;
        win::POINT at = form->ClientToScreen(win::POINT{c->Left(), c->Top()});
        if (!covering.empty()) {
            for (fw::TControl* o : covering) o->SetVisible(false);
            EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
            alone = qorvel::test::CaptureWindow(form->Handle());
            at = form->ClientToScreen(win::POINT{c->Left(), c->Top()});  // an aligned control moves
            for (fw::TControl* o : covering) o->SetVisible(true);
            EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
        }
        const qorvel::test::Image& from = covering.empty() ? shot : alone;
        const int left = std::max(0, at.x - wr.left - kMargin), top = std::max(0, at.y - wr.top - kMargin);
        const int right = std::min(from.width, at.x - wr.left + c->Width() + kMargin);
        const int bottom = std::min(from.height, at.y - wr.top + c->Height() + kMargin);
        if (right <= left || bottom <= top) continue;
        std::vector<std::uint32_t> cut;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                cut.push_back(
                    from.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(from.width) + x]);
        std::string name = c->ClassName();
        if (std::find(written.begin(), written.end(), name) != written.end()) name += std::to_string(i);
        written.push_back(name);
        EXPECT_TRUE(qorvel::test::WritePng(folder + "/" + name + "-" + skinLower + ".png", cut.data(),
                                           right - left, bottom - top))
            << name;
    }
}

struct Legibility {
    std::string name;
    double contrast = 0;  // 0: the text changes nothing on the screen
};

Legibility Measure(fw::TForm* form, fw::TControl* c) {
    Legibility out{c->ClassName() + " " + c->Name() + " \"" + c->GetText() + "\"", -1};
    // Only the text's area is read, so only it need be on the screen: a caret blinking elsewhere on
    // the form does not hold the reading up.
    const win::RECT area = TextArea(c);
    EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows(area));
    // Only the text's area is composed and compared: both shots are of the same (clipped) area.
    const qorvel::test::Image with = qorvel::test::CaptureScreenArea(area);
    std::function<void()> restore = TakeTextAway(c);
    if (!restore) return out;
    EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows(area));
    const qorvel::test::Image without = qorvel::test::CaptureScreenArea(area);
    restore();
    out.contrast = 0;
    EXPECT_EQ(with.pixels.size(), without.pixels.size());
    const std::size_t count = std::min(with.pixels.size(), without.pixels.size());
    const std::uint32_t* a = with.pixels.data();
    const std::uint32_t* b = without.pixels.data();
    // 0x00RRGGBB to a colour (0x00BBGGRR), only for the pixels that differ.
    auto colour = [](std::uint32_t p) {
        return static_cast<fw::TColor>(((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu));
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] == b[i]) continue;
        out.contrast = std::max(out.contrast, skin::ContrastRatio(colour(a[i]), colour(b[i])));
    }
    return out;
}

// Shows the gallery in `startSkin`, changes it to `skinName` at run time when the two differ, and
// checks that the text of every enabled control that shows one is legible against what it is
// written on. The form is shot into <build>/screenshots/gallery_<skin>.png (gallery_<start>_to_
// <skin>.png after a change); shown in its skin from the start, each control is cut out of the shot
// as well.
void ExpectLegibleGallery(const std::string& startSkin, const std::string& skinName) {
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    std::unique_ptr<skin::TsSkinManager> sm = diag::LoadDiagnostic(startSkin);
    auto form = std::make_unique<fw::TForm>(fw::Application);
    gallery::FillGallery(form.get(), sm.get());
    ShowFixedDates(form.get());
    form->Show();
    ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
    const bool changed = startSkin != skinName;
    if (changed) {
        sm->SetSkinName(skinName);
        ASSERT_EQ(sm->SkinName(), skinName);
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
    }
    const qorvel::test::Image shot = qorvel::test::CaptureWindow(form->Handle());
    const std::string shotName = changed ? startSkin + "_to_" + skinName : skinName;
    EXPECT_TRUE(
        qorvel::test::WritePng(std::string(QORVEL_BINARY_DIR "/screenshots/gallery_") + shotName + ".png",
                               shot.pixels.data(), shot.width, shot.height));
    if (!changed) {
        if (const char* gallery = std::getenv("QORVEL_GALLERY_PICTURES");
            gallery != nullptr && *gallery != 0) {
            std::string skinLower = skinName;
            for (char& ch : skinLower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_TRUE(qorvel::test::WritePng(std::string(gallery) + "/gallery-" + skinLower + ".png",
                                               shot.pixels.data(), shot.width, shot.height));
        }
        WriteControlPictures(form.get(), shot, skinName);
    }
    std::vector<fw::TControl*> controls;
    AllControls(form.get(), controls);
    std::vector<std::string> poor, unseen;
    int measured = 0;
    for (fw::TControl* c : controls) {
        if (!c->Enabled() || !c->Visible()) continue;
        const Legibility l = Measure(form.get(), c);
        if (l.contrast < 0) continue;
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.2f", l.contrast);
        const std::string line = l.name + ": " + ratio + ":1";
        if (l.contrast == 0) {
            unseen.push_back(line);  // emptying the text left the screen as it was
            continue;
        }
        ++measured;
        if (l.contrast < 4.5) poor.push_back(line);
    }
    EXPECT_GT(measured, 50);
    EXPECT_TRUE(poor.empty()) << ::testing::PrintToString(poor);
    EXPECT_TRUE(unseen.empty()) << ::testing::PrintToString(unseen);
    form.reset();
    EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows());
}

// Each shipped skin: the gallery is shot, and the text of every enabled control that shows one is
// legible against what it is written on. (The diagnostic skin is not shipped: its colours name
// painters, not looks.)
TEST_F(GalleryOnScreen, EveryControlsTextIsLegibleInEveryShippedSkin) {
    for (const char* skinName : {"Daylight", "Nightfall"}) {
        SCOPED_TRACE(skinName);
        ExpectLegibleGallery(skinName, skinName);
    }
}

// The same after a change of skin at run time, into each shipped skin from another one (the
// diagnostic skin among them: its colours are as far from the shipped ones as any).
TEST_F(GalleryOnScreen, EveryControlsTextIsLegibleAfterARunTimeSkinChange) {
    const struct {
        const char* from;
        const char* to;
    } changes[] = {{"Daylight", "Nightfall"}, {"Nightfall", "Daylight"}, {"Diagnostic", "Nightfall"}};
    for (const auto& change : changes) {
        SCOPED_TRACE(std::string(change.from) + " to " + change.to);
        ExpectLegibleGallery(change.from, change.to);
    }
}

}  // namespace
