// A skinned panel (or its form) deleted by a plain delete from the panel's OnPaint, on each path
// that raises it: the picture rebuilt into the cache, the paint straight onto the window, the
// print (WM_PRINT) with and without the skin, and the framework's paint without the skin
// (PaintWindow to Paint). Nothing of what went is touched afterwards; run under the address
// sanitizer, a use of freed memory fails the case.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/panel.h"
#include "skin/controls/speed_button.h"
#include "skin/core/consts.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// The panel's OnPaint: deletes its victim the first time it runs.
struct PaintDeleter {
    fw::TComponent* victim = nullptr;
    int calls = 0;
    void Paint(fw::TObject*, fw::TCanvas*) {
        ++calls;
        delete std::exchange(victim, nullptr);
    }
};

enum class PaintPath { CacheRebuilt, Direct, Printed, PrintedUnskinned, PaintedUnskinned };
enum class PaintVictim { Panel, Form };

struct PaintCase {
    PaintPath path;
    PaintVictim victim;
};

class DeleteFromPanelPaintTest : public DiagnosticFormTest, public ::testing::WithParamInterface<PaintCase> {
protected:
    void RegisterClasses() override { RegisterSkinnedContainers(); }
    void Populate() override {
        panel = new TsPanel(form);
        panel->SetCaption("Panel");
        panel->SetBounds(20, 20, 200, 120);
        panel->SetParent(form);
        Process();
    }
    void Redraw() {
        win::RedrawWindow(panel->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
    }
    void Print() {
        const win::HDC dc = win::CreateCompatibleDC(nullptr);
        win::SendMessage(panel->Handle(), win::WM_PRINT, reinterpret_cast<win::WPARAM>(dc),
                         win::PRF_CLIENT | win::PRF_ERASEBKGND);
        win::DeleteDC(dc);
    }

    TsPanel* panel = nullptr;
};

TEST_P(DeleteFromPanelPaintTest, OnPaintDeletesThePanelOrItsForm) {
    const PaintCase c = GetParam();
    const bool unskinned = c.path == PaintPath::PrintedUnskinned || c.path == PaintPath::PaintedUnskinned;
    if (unskinned) panel->SkinData()->SetSkinSection("");
    if (c.path == PaintPath::Direct) panel->SkinData()->SetCustomColor(true);
    Process();
    const fw::TFreeWatch formGone(form);
    PaintDeleter deleter{c.victim == PaintVictim::Panel ? static_cast<fw::TComponent*>(panel) : form};
    const fw::TFreeWatch watch(deleter.victim);
    panel->OnPaint = TPaintEvent(&deleter, &PaintDeleter::Paint);
    switch (c.path) {
        case PaintPath::CacheRebuilt:
            panel->SkinData()->BackgroundStale = true;
            Redraw();
            break;
        case PaintPath::Direct:
        case PaintPath::PaintedUnskinned:
            Redraw();
            break;
        case PaintPath::Printed:
        case PaintPath::PrintedUnskinned:
            Print();
            break;
    }
    Process();
    EXPECT_EQ(deleter.calls, 1);
    EXPECT_TRUE(watch.Freed());
    if (formGone.Freed()) form = nullptr;
}

std::string PaintCaseName(const ::testing::TestParamInfo<PaintCase>& param) {
    static const char* const paths[] = {"CacheRebuilt", "Direct", "Printed", "PrintedUnskinned",
                                        "PaintedUnskinned"};
    return std::string(paths[static_cast<int>(param.param.path)]) +
           (param.param.victim == PaintVictim::Panel ? "Panel" : "Form");
}

INSTANTIATE_TEST_SUITE_P(Paths, DeleteFromPanelPaintTest,
                         ::testing::Values(PaintCase{PaintPath::CacheRebuilt, PaintVictim::Panel},
                                           PaintCase{PaintPath::CacheRebuilt, PaintVictim::Form},
                                           PaintCase{PaintPath::Direct, PaintVictim::Panel},
                                           PaintCase{PaintPath::Direct, PaintVictim::Form},
                                           PaintCase{PaintPath::Printed, PaintVictim::Panel},
                                           PaintCase{PaintPath::Printed, PaintVictim::Form},
                                           PaintCase{PaintPath::PrintedUnskinned, PaintVictim::Panel},
                                           PaintCase{PaintPath::PrintedUnskinned, PaintVictim::Form},
                                           PaintCase{PaintPath::PaintedUnskinned, PaintVictim::Panel},
                                           PaintCase{PaintPath::PaintedUnskinned, PaintVictim::Form}),
                         PaintCaseName);

// A skinned speed button (or its form) deleted by a plain delete from the button's OnPaint, raised
// as the button's picture is rebuilt while the form paints its controls: the button's paint, the
// graphic control's dispatch and the parent's walk over its controls touch nothing of what went,
// and the walk still paints the button placed after it.
struct BmpPaintDeleter {
    fw::TComponent* victim = nullptr;
    int calls = 0;
    void Paint(fw::TObject*, fw::TBitmap*) {
        ++calls;
        delete std::exchange(victim, nullptr);
    }
};

struct CountingPainter {
    int calls = 0;
    void Paint(fw::TObject*, fw::TBitmap*) { ++calls; }
};

class DeleteFromSpeedButtonPaintTest : public DiagnosticFormTest,
                                       public ::testing::WithParamInterface<PaintVictim> {
protected:
    void Populate() override {
        button = new TsSpeedButton(form);
        button->SetCaption("Deleted");
        button->SetBounds(20, 20, 90, 26);
        button->SetParent(form);
        next = new TsSpeedButton(form);
        next->SetCaption("Next");
        next->SetBounds(20, 60, 90, 26);
        next->SetParent(form);
        Process();
    }
    TsSpeedButton* button = nullptr;
    TsSpeedButton* next = nullptr;
};

TEST_P(DeleteFromSpeedButtonPaintTest, OnPaintDeletesTheButtonOrItsForm) {
    const fw::TFreeWatch formGone(form);
    BmpPaintDeleter deleter{GetParam() == PaintVictim::Panel ? static_cast<fw::TComponent*>(button) : form};
    const fw::TFreeWatch watch(deleter.victim);
    CountingPainter painter;
    button->OnPaint = TBmpPaintEvent(&deleter, &BmpPaintDeleter::Paint);
    next->OnPaint = TBmpPaintEvent(&painter, &CountingPainter::Paint);
    win::RedrawWindow(form->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    Process();
    EXPECT_EQ(deleter.calls, 1);
    EXPECT_TRUE(watch.Freed());
    if (formGone.Freed()) {
        form = nullptr;
        return;
    }
    EXPECT_GE(painter.calls, 1) << "the form's walk over its controls went on past the deleted one";
}

INSTANTIATE_TEST_SUITE_P(Victims, DeleteFromSpeedButtonPaintTest,
                         ::testing::Values(PaintVictim::Panel, PaintVictim::Form),
                         [](const ::testing::TestParamInfo<PaintVictim>& victimInfo) {
                             return std::string(victimInfo.param == PaintVictim::Panel ? "Button" : "Form");
                         });

}  // namespace
}  // namespace qorvel::test
