// The painted image a skinned control keeps between its paints, on the diagnostic skin: a control
// without children whose section does not fade frees it once it is on the screen and paints the
// same picture each time after; a section that fades keeps it (a fade starts from it), and so does a
// panel with children; a background request paints it again for the one who asks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/check_box.h"
#include "skin/controls/hover_pictures.h"
#include "skin/controls/panel.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_edit.h"
#include "skin/core/consts.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kW = 120, kH = 24;

class PaintedImageTest : public DiagnosticFormTest {
protected:
    void Populate() override { Process(); }
    // Whether the section of the control's skin state fades its state changes.
    void SetFading(const TsCommonData* data, bool fades) {
        ASSERT_TRUE(manager->IsValidSkinIndex(data->SectionIndex));
        manager->Sections[static_cast<std::size_t>(data->SectionIndex)].FadingEnabled = fades;
    }
    // Paints the control (frame and client) again, now.
    static void Repaint(fw::TWinControl* c) {
        win::RedrawWindow(c->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW);
        Process();
    }
    static std::vector<std::uint32_t> Picture(fw::TWinControl* c) {
        return CaptureWindow(c->Handle()).pixels;
    }
};

struct Kind {
    const char* name;
    std::function<fw::TWinControl*(fw::TForm*)> make;
    std::function<TsCommonData*(fw::TWinControl*)> data;
};

template <class T>
TsCommonData* DataOf(fw::TWinControl* c) {
    return static_cast<T*>(c)->SkinData();
}

const Kind kKinds[] = {
    {"edit",
     [](fw::TForm* f) -> fw::TWinControl* {
         auto* e = new TsEdit(f);
         e->SetText("Edit");
         return e;
     },
     DataOf<TsEdit>},
    {"check box",
     [](fw::TForm* f) -> fw::TWinControl* {
         auto* b = new TsCheckBox(f);
         b->SetAutoSize(false);
         b->SetCaption("Check");
         b->SetChecked(true);
         return b;
     },
     DataOf<TsCheckBox>},
    {"radio button",
     [](fw::TForm* f) -> fw::TWinControl* {
         auto* b = new TsRadioButton(f);
         b->SetAutoSize(false);
         b->SetCaption("Option");
         return b;
     },
     DataOf<TsRadioButton>},
    {"combo box",
     [](fw::TForm* f) -> fw::TWinControl* {
         auto* c = new TsComboBox(f);
         c->Items()->Add("Item");
         c->SetItemIndex(0);
         return c;
     },
     DataOf<TsComboBox>},
    {"panel",
     [](fw::TForm* f) -> fw::TWinControl* {
         auto* p = new TsPanel(f);
         p->SetCaption("Panel");
         return p;
     },
     DataOf<TsPanel>},
};

// A combo box without the inner edit over its field.
const Kind kDropDownList{"drop-down list",
                         [](fw::TForm* f) -> fw::TWinControl* {
                             auto* c = new TsComboBox(f);
                             c->SetStyle(fw::csDropDownList);
                             c->Items()->Add("Item");
                             c->SetItemIndex(0);
                             return c;
                         },
                         DataOf<TsComboBox>};

// The kinds the hover tests take: the drop-down list and every kind above.
std::vector<const Kind*> HoverKinds() {
    std::vector<const Kind*> kinds{&kDropDownList};
    for (const Kind& kind : kKinds) kinds.push_back(&kind);
    return kinds;
}

// Each kind paints the picture it painted while it kept its image, first and on every repaint
// after it freed it, and keeps its image while its section fades.
TEST_F(PaintedImageTest, ControlsWithoutChildrenPaintTheSamePictureWithoutKeepingTheirImage) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        fw::TWinControl* c = kind.make(form);
        c->SetBounds(30, 30, kW, kH);
        c->SetParent(form);
        TsCommonData* data = kind.data(c);
        SetFading(data, true);
        Repaint(c);
        ASSERT_NE(data->CacheBitmap, nullptr) << "a section that fades keeps the image a fade starts from";
        const std::vector<std::uint32_t> kept = Picture(c);

        SetFading(data, false);
        for (int paint = 1; paint <= 2; ++paint) {
            Repaint(c);
            EXPECT_EQ(data->CacheBitmap, nullptr) << "paint " << paint;
            EXPECT_EQ(Picture(c), kept) << "paint " << paint;
        }
        // Hidden and shown again, it paints the same.
        c->SetVisible(false);
        Process();
        c->SetVisible(true);
        Process();
        EXPECT_EQ(Picture(c), kept);
        SetFading(data, true);
        delete c;
        Process();
    }
}

// A check box whose section fades starts its hover fade from the image it keeps; once its section
// stops fading it frees the image and changes at once.
TEST_F(PaintedImageTest, AFadeStartsOnlyFromAKeptImage) {
    auto* box = new TsCheckBox(form);
    box->SetAutoSize(false);
    box->SetCaption("Check");
    box->SetBounds(30, 30, kW, kH);
    box->SetParent(form);
    SetFading(box->SkinData(), true);
    Repaint(box);
    ASSERT_NE(box->SkinData()->CacheBitmap, nullptr);
    box->Perform(fw::CM_MOUSEENTER, 0, 0);
    EXPECT_NE(box->Core().FadeTimer, nullptr);
    box->Core().StopFade();
    box->Perform(fw::CM_MOUSELEAVE, 0, 0);
    box->Core().StopFade();

    SetFading(box->SkinData(), false);
    Repaint(box);
    ASSERT_EQ(box->SkinData()->CacheBitmap, nullptr);
    box->Perform(fw::CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(box->Core().FadeTimer, nullptr);
    Process();
    EXPECT_EQ(box->SkinData()->CacheBitmap, nullptr);
    SetFading(box->SkinData(), true);
}

// Controls crossed by the mouse keep pictures of their looks until all of them together hold the
// budget's bytes; past it a control keeps none (and paints as always), and freed controls give
// their bytes back.
TEST_F(PaintedImageTest, KeptHoverPicturesStayWithinTheirBudget) {
    const std::size_t before = TsHoverPictures::KeptBytes();
    constexpr int kSide = 180;  // the largest square that keeps pictures
    const std::size_t perControl = std::size_t{2} * kSide * kSide * 4;
    const int boxes = static_cast<int>(TsHoverPictures::kKeptPicturesBudget / perControl) + 4;
    std::vector<TsCheckBox*> made;
    for (int i = 0; i < boxes; ++i) {
        auto* box = new TsCheckBox(form);
        box->SetAutoSize(false);
        box->SetCaption("Check");
        box->SetBounds(10, 10, kSide, kSide);
        box->SetParent(form);
        made.push_back(box);
    }
    Process();
    for (TsCheckBox* box : made) {
        SetFading(box->SkinData(), false);
        box->Perform(fw::CM_MOUSEENTER, 0, 0);
        box->Perform(fw::CM_MOUSELEAVE, 0, 0);
        Process();
    }
    EXPECT_LE(TsHoverPictures::KeptBytes(), TsHoverPictures::kKeptPicturesBudget);
    EXPECT_GT(TsHoverPictures::KeptBytes() + perControl, TsHoverPictures::kKeptPicturesBudget);
    EXPECT_EQ(made.front()->Core().Pictures.Count(), 2);
    EXPECT_EQ(made.back()->Core().Pictures.Count(), 0);
    SetFading(made.front()->SkinData(), true);
    for (TsCheckBox* box : made) delete box;
    Process();
    EXPECT_EQ(TsHoverPictures::KeptBytes(), before);
}

// A control whose own mouse enter or leave event frees it: the hover painted around the event
// leaves the freed control alone. A combo box is taken in both its forms (with and without the
// inner edit over its field).
TEST_F(PaintedImageTest, AControlFreedByItsOwnHoverEventIsLeftAlone) {
    const std::vector<const Kind*> kinds = HoverKinds();
    struct Freer {
        fw::TControl* victim = nullptr;
        void Free(fw::TObject*) {
            fw::TControl* v = victim;
            victim = nullptr;
            delete v;
        }
    };
    for (const Kind* kind : kinds) {
        for (const bool enter : {true, false}) {
            SCOPED_TRACE(std::string(kind->name) + (enter ? ": enter" : ": leave"));
            fw::TWinControl* c = kind->make(form);
            c->SetBounds(30, 30, kW, kH);
            c->SetParent(form);
            SetFading(kind->data(c), false);
            Process();
            // Hovered once, so that pictures of both looks are kept and the next hover uses them.
            c->Perform(fw::CM_MOUSEENTER, 0, 0);
            c->Perform(fw::CM_MOUSELEAVE, 0, 0);
            if (!enter) c->Perform(fw::CM_MOUSEENTER, 0, 0);
            Process();
            Freer freer{c};
            (enter ? c->OnMouseEnter : c->OnMouseLeave) = fw::TNotifyEvent(&freer, &Freer::Free);
            const fw::TFreeWatch watch(c);
            c->Perform(enter ? fw::CM_MOUSEENTER : fw::CM_MOUSELEAVE, 0, 0);
            Process();
            EXPECT_TRUE(watch.Freed());
            if (!watch.Freed()) delete c;
            Process();
        }
    }
}

// Hovered with the skin off and again once it is back on, a control shows each look as a repaint
// from scratch paints it: what it kept before the skin went off is not put back for the skin on
// again.
TEST_F(PaintedImageTest, AHoverAfterTheSkinWentOffAndOnAgainShowsTheRepaintedLook) {
    const std::vector<const Kind*> kinds = HoverKinds();
    auto hover = [](fw::TWinControl* c, bool enter) {
        c->Perform(enter ? fw::CM_MOUSEENTER : fw::CM_MOUSELEAVE, 0, 0);
        Process();
    };
    for (const Kind* kind : kinds) {
        SCOPED_TRACE(kind->name);
        fw::TWinControl* c = kind->make(form);
        c->SetBounds(30, 30, kW, kH);
        c->SetParent(form);
        TsCommonData* data = kind->data(c);
        SetFading(data, false);
        Process();
        for (int round = 0; round < 2; ++round) {
            hover(c, true);
            hover(c, false);
        }
        manager->SetActive(false);
        Process();
        hover(c, true);
        hover(c, false);
        manager->SetActive(true);
        Process();
        SetFading(data, false);
        for (const bool enter : {true, false, true}) {
            SCOPED_TRACE(enter ? "enter" : "leave");
            hover(c, enter);
            const std::vector<std::uint32_t> shown = Picture(c);
            data->Invalidate();
            Repaint(c);
            EXPECT_EQ(Picture(c), shown);
        }
        hover(c, false);
        SetFading(data, true);
        delete c;
        Process();
    }
}

// An image a control let go serves the next control of its size that paints: each control takes
// one another left behind (of another kind, a larger font, other text) and paints the picture it
// paints on an image of its own, at either of two sizes; one of another size is not taken.
TEST_F(PaintedImageTest, ControlsPaintRightOnImagesOthersLetGo) {
    int k = 0;
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // Sizes no other control of this program has, so that the first paint of each makes its image.
        const win::SIZE sizes[] = {{131 + 2 * k, 27}, {77 + 2 * k, 19}};
        ++k;
        // The pictures painted on images of their own: a fading section keeps them, lets none go.
        std::vector<std::vector<std::uint32_t>> alone;
        for (const win::SIZE& size : sizes) {
            fw::TWinControl* c = kind.make(form);
            c->SetBounds(30, 30, size.cx, size.cy);
            c->SetParent(form);
            SetFading(kind.data(c), true);
            Repaint(c);
            ASSERT_NE(kind.data(c)->CacheBitmap, nullptr);
            alone.push_back(Picture(c));
            SetFading(kind.data(c), false);
            delete c;
            Process();
        }
        // Other controls of both sizes paint and let their images go.
        std::vector<fw::TWinControl*> others;
        for (const win::SIZE& size : sizes) {
            auto* other = new TsPanel(form);
            other->SetCaption("Another picture");
            other->Font()->SetSize(14);
            other->Font()->SetStyle({fw::fsBold});
            other->SetBounds(30, 100, size.cx, size.cy);
            other->SetParent(form);
            SetFading(other->SkinData(), false);
            Repaint(other);
            ASSERT_EQ(other->SkinData()->CacheBitmap, nullptr);
            others.push_back(other);
        }
        // The same controls again, each painting first on an image another let go: the larger size
        // first, so that the smaller image waits while it is passed over.
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            fw::TWinControl* c = kind.make(form);
            c->SetBounds(30, 30, sizes[i].cx, sizes[i].cy);
            c->SetParent(form);
            Process();
            EXPECT_EQ(kind.data(c)->CacheBitmap, nullptr);
            EXPECT_EQ(Picture(c), alone[i]) << "size " << sizes[i].cx << "x" << sizes[i].cy;
            delete c;
            Process();
        }
        for (fw::TWinControl* other : others) delete other;
        Process();
    }
}

// A panel that freed its image answers a background request from its image painted again; with a
// child on it, it keeps the image its child copies from and paints the same picture around it.
TEST_F(PaintedImageTest, PanelPaintsItsImageAgainForABackgroundRequest) {
    auto* panel = new TsPanel(form);
    panel->SetCaption("");
    panel->SetBounds(20, 20, 200, 120);
    panel->SetParent(form);
    SetFading(panel->SkinData(), false);
    Repaint(panel);
    ASSERT_EQ(panel->SkinData()->CacheBitmap, nullptr);
    const std::vector<std::uint32_t> alone = Picture(panel);
    const win::COLORREF under = WindowPixel(panel->Handle(), 60 + 4, 40 + 3);

    TmvBGInfo info;
    SendAMessage(panel->Handle(), SKC_GETBGINFO, reinterpret_cast<win::LPARAM>(&info));
    EXPECT_EQ(info.AnswerKind, btCache);
    ASSERT_NE(panel->SkinData()->CacheBitmap, nullptr);
    EXPECT_EQ(info.Bmp, panel->SkinData()->CacheBitmap.get());
    EXPECT_EQ(win::GetPixel(info.Bmp->Canvas()->Handle(), 60 + 4, 40 + 3), under);

    auto* child = new TsCheckBox(form);
    child->SetAutoSize(false);
    child->SetCaption("");
    child->SetBounds(60, 40, kW, kH);
    child->SetParent(panel);
    Process();
    Repaint(panel);
    ASSERT_NE(panel->SkinData()->CacheBitmap, nullptr);
    EXPECT_EQ(win::GetPixel(panel->SkinData()->CacheBitmap->Canvas()->Handle(), 60 + 4, 40 + 3), under);
    const std::vector<std::uint32_t> withChild = Picture(panel);
    const int w = panel->Width();
    for (const auto& [x, y] :
         {std::pair{5, 5}, std::pair{59, 50}, std::pair{60 + kW, 50}, std::pair{100, 100}})
        EXPECT_EQ(withChild[static_cast<std::size_t>(y * w + x)], alone[static_cast<std::size_t>(y * w + x)])
            << x << "," << y;
}

}  // namespace
}  // namespace qorvel::test
