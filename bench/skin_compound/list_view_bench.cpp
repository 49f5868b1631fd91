// A report-view list of 100,000 rows (an owner-data list: each row is made on request) scrolled a
// page at a time and repainted whole, skinned by the library's list view in Daylight against the
// framework's plain list view. Every iteration scrolls or invalidates and paints at once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/vcl/forms.h"
#include "framework/vcl/listview.h"
#include "platform/controls/listview.h"
#include "platform/win/winuser.h"
#include "skin/compound/list_view.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"

namespace {

constexpr int kRows = 100000;

// Derives each row's texts from its index alone, so a row asked for again gets the same texts.
// Index 4 gives "Tank 5", "28.5" (4 * 7 % 3000) and "Pressure group", as 4 is not a multiple of 3.
struct Rows : fw::TObject {
    void Fill(fw::TObject*, fw::TListItem* item) {
        const int i = item->Index();
        item->SetCaption("Tank " + std::to_string(i + 1));
        // Emptied first, so that the two texts added below are the item's only subitems, in column
        // order, whatever it held before.
        item->SubItems()->Clear();
        item->SubItems()->Add(std::to_string(i * 7 % 3000) + ".5");
        item->SubItems()->Add(i % 3 == 0 ? "Probe" : "Pressure group");
    }
};

// The list on a shown form, with or without the skin.
class Scene {
public:
    explicit Scene(bool skinned) {
        fw::InitApplicationObjects();
        skin::MessagesStartup();
        if (skinned) {
            manager_ = std::make_unique<skin::TsSkinManager>(nullptr);
            manager_->SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
            manager_->SetSkinName("Daylight");
            manager_->SetAllowGlowing(false);
        }
        form_ = std::make_unique<fw::TForm>(nullptr);
        form_->SetBounds(0, 0, 640, 520);
        if (skinned)
            list = new skin::TsListView(form_.get());
        else
            list = new fw::TListView(form_.get());
        list->SetBounds(10, 10, 600, 460);
        list->SetViewStyle(fw::vsReport);
        list->SetRowSelect(true);
        list->SetOwnerData(true);
        // The event keeps a pointer to rows_, which must therefore outlive the list; rows_ is
        // declared before form_ for that reason too.
        list->OnData = fw::TLVOwnerDataEvent(&rows_, &Rows::Fill);
        for (const char* caption : {"Tank", "Level, mm", "Kind"}) {
            fw::TListColumn* c = list->Columns()->Add();
            c->SetCaption(caption);
            c->SetWidth(180);
        }
        list->SetParent(form_.get());
        list->Items()->SetCount(kRows);
        form_->Show();
        win::loop::PumpPending();
        // Puts a selected row, the fourth, among those a repaint from the top has to draw.
        list->SetItemIndex(3);
        win::loop::PumpPending();
    }
    ~Scene() {
        // The form goes first, and the list it owns with it, while the manager still exists. Left
        // to the members' own destruction, both would go only after MessagesShutdown.
        form_.reset();
        manager_.reset();
        skin::MessagesShutdown();
    }
    fw::TCustomListView* list = nullptr;

private:
    Rows rows_;
    std::unique_ptr<skin::TsSkinManager> manager_;
    std::unique_ptr<fw::TForm> form_;
};

// Argument: 1 skinned, 0 plain.
void BM_ListViewScrollPage(benchmark::State& state) {
    Scene scene(state.range(0) != 0);
    const win::HWND h = scene.list->Handle();
    int pages = 0;
    for (auto _ : state) {
        // Every 2000th step jumps back to the top, after 1999 pages down. At 50 rows a page that
        // reaches row 99,950, just short of the end, where further paging would scroll nothing.
        if (++pages == 2000) {
            win::SendMessage(h, win::WM_VSCROLL, win::SB_TOP, 0);
            pages = 0;
        } else {
            win::SendMessage(h, win::WM_VSCROLL, win::SB_PAGEDOWN, 0);
        }
        win::UpdateWindow(h);
    }
    state.counters["rows"] = kRows;
}

// RDW_UPDATENOW paints before RedrawWindow returns, so an iteration needs no message loop;
// RDW_FRAME adds the list's frame and RDW_ALLCHILDREN its child windows.
void BM_ListViewRepaint(benchmark::State& state) {
    Scene scene(state.range(0) != 0);
    const win::HWND h = scene.list->Handle();
    for (auto _ : state)
        win::RedrawWindow(h, nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW |
                              win::RDW_ALLCHILDREN);
}

BENCHMARK(BM_ListViewScrollPage)->ArgName("skinned")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListViewRepaint)->ArgName("skinned")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
