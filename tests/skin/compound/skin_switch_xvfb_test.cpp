// The skin switched off, on again and changed at run time, on a real X server: a form holding a
// menu, a page control with a report list view, the gallery of controls (examples/gallery.h: one of
// every standard control form descriptions know and of every library control) and, beside it, a
// form that the creation hook skinned. After each switch both forms must look as the same forms
// started that way look, pixel for pixel within the blending of text edges: skin off as forms never
// skinned (menus back to the platform), skin on again and a change of skin as forms started in that
// skin (scroll handlers and control handlers in place).
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "examples/gallery.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "skin/compound/list_view.h"
#include "skin/compound/memo.h"
#include "skin/compound/page_control.h"
#include "skin/compound/scroll_box.h"
#include "skin/compound/shell_combo.h"
#include "skin/compound/shell_list.h"
#include "skin/compound/shell_tree.h"
#include "skin/compound/tree_view.h"
#include "skin/controls/gauge.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/ctrl_adapter.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/compound/skin_on_screen.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win_support.h"
#include "tests/support/x11_fixture.h"

namespace {

class SkinSwitchOnScreen : public qorvel::x11test::SkinOnScreen {
protected:
    SkinSwitchOnScreen() : SkinOnScreen(qorvel::x11test::ScreenOptions().Size(1300, 1024)) {}
};

void AllControls(fw::TWinControl* parent, std::vector<fw::TControl*>& out) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        fw::TControl* c = parent->Controls(i);
        out.push_back(c);
        if (auto* w = dynamic_cast<fw::TWinControl*>(c)) AllControls(w, out);
    }
}

skin::TsSkinProvider* ProviderOf(fw::TForm* form) {
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* p = dynamic_cast<skin::TsSkinProvider*>(form->Components(i))) return p;
    return nullptr;
}

// The scroll handler of a library control that keeps one of its own; null otherwise.
skin::TmvScrollWnd* ScrollHandlerOf(fw::TControl* c) {
    if (auto* v = dynamic_cast<skin::TsCustomListView*>(c)) return v->ScrollHandler();
    if (auto* t = dynamic_cast<skin::TsTreeView*>(c)) return t->ScrollHandler();
    if (auto* m = dynamic_cast<skin::TsMemo*>(c)) return m->ScrollHandler();
    if (auto* s = dynamic_cast<skin::TsScrollBox*>(c)) return s->ScrollHandler();
    return nullptr;
}

std::string NameOf(fw::TControl* c) {
    return c->ClassName() + " \"" + c->GetText() + "\"";
}

// The two forms of the program: the main form with its menu, and a form without a provider of its
// own, which the creation hook skins while a skin is on.
struct Program {
    std::unique_ptr<fw::TForm> main;
    std::unique_ptr<fw::TForm> hooked;
    std::vector<fw::TControl*> controls;  // of both forms
};

template <class View>
void FillReport(View* view, const std::string& prefix) {
    view->SetViewStyle(fw::vsReport);
    view->Columns()->Add()->SetCaption(prefix + " name");
    view->Columns()->Add()->SetCaption("Value");
    for (int i = 1; i <= 30; ++i) {
        fw::TListItem* item = view->Items()->Add();
        item->SetCaption(prefix + " row " + std::to_string(i));
        item->SubItems()->Add(std::to_string(i * 7));
    }
}

// Builds and shows the program as it starts under `manager` (active or not). The shell views show
// `folder`, which nothing else changes while the test runs.
Program Start(skin::TsSkinManager* manager, const std::string& folder) {
    Program p;
    p.main = std::make_unique<fw::TForm>(fw::Application);
    fw::TForm* f = p.main.get();
    auto* menu = new fw::TMainMenu(f);
    for (const char* top : {"File", "View"}) {
        auto* item = new fw::TMenuItem(f);
        item->SetCaption(top);
        for (const char* sub : {"Open", "Close"}) {
            auto* subItem = new fw::TMenuItem(f);
            subItem->SetCaption(std::string(sub) + " " + top);
            item->Add(subItem);
        }
        menu->Items()->Add(item);
    }
    f->SetMenu(menu);
    gallery::FillGallery(f, manager);
    for (int i = 0; i < f->ControlCount(); ++i) {
        fw::TControl* c = f->Controls(i);
        if (auto* list = dynamic_cast<skin::TsShellListView*>(c)) list->SetRoot(folder);
        if (auto* tree = dynamic_cast<skin::TsShellTreeView*>(c)) tree->SetRoot(folder);
        if (auto* combo = dynamic_cast<skin::TsShellComboBox*>(c)) combo->SetRoot(folder);
        if (auto* calendar = dynamic_cast<skin::TsMonthCalendar*>(c)) {
            calendar->SetShowCurrentDate(false);
            calendar->SetCalendarDate(fw::EncodeDate(2026, 3, 12));
        }
        // The gauge's light sweep runs on a clock: two shots would catch it at different places.
        if (auto* gauge = dynamic_cast<skin::TsGauge*>(c)) gauge->SetAnimated(false);
    }
    // Below the gallery: a page control whose page holds a report list view with more rows than
    // it shows (a scroll bar), and a standard report list view beside it.
    const int top = f->ClientHeight();
    auto* pages = new skin::TsPageControl(f);
    pages->SetBounds(8, top, 300, 150);
    pages->SetParent(f);
    auto* sheet = new skin::TsTabSheet(f);
    sheet->SetPageControl(pages);
    sheet->SetCaption("Report");
    auto* view = new skin::TsListView(f);
    view->SetParent(sheet);
    view->SetAlign(fw::alClient);
    FillReport(view, "TsListView");
    auto* plain = new fw::TListView(f);
    plain->SetBounds(320, top, 300, 150);
    plain->SetParent(f);
    FillReport(plain, "TListView");
    f->SetHeight(f->Height() + 160);
    f->Show();
    // The focus on the first button, in every program alike.
    for (int i = 0; i < f->ControlCount(); ++i)
        if (auto* first = dynamic_cast<fw::TButton*>(f->Controls(i))) {
            f->SetActiveControl(first);
            break;
        }

    p.hooked = std::make_unique<fw::TForm>(fw::Application);
    fw::TForm* h = p.hooked.get();
    h->SetCaption("Hooked form");
    h->SetBounds(1040, 0, 250, 200);
    auto* label = new fw::TLabel(h);
    label->SetBounds(10, 10, 200, 17);
    label->SetParent(h);
    label->SetCaption("A form without a provider");
    auto* button = new fw::TButton(h);
    button->SetBounds(10, 40, 100, 26);
    button->SetParent(h);
    button->SetCaption("Button");
    h->Show();

    AllControls(f, p.controls);
    AllControls(h, p.controls);
    for (fw::TForm* form : {f, h}) {
        EXPECT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
        EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
    }
    return p;
}

// A region of a window shot: a control, the client area or the whole window (window coordinates).
struct Region {
    std::string name;
    win::RECT rect;
    bool onForm;  // a control placed on the form itself
};

// One window as shown: its pixels and its regions.
struct WindowLook {
    std::string name;
    qorvel::test::Image pixels;
    win::RECT client{};
    std::vector<Region> controls;
};

// What a program shows and how it is skinned at one moment. Controls are named by their place in
// Program::controls, which is the same in every program started.
struct Look {
    std::vector<WindowLook> windows;
    std::map<std::size_t, bool> scrollHandlers;  // library controls that keep one: has one
    std::map<std::size_t, bool> adapted;         // adapted controls: has a window handler
    std::vector<std::string> names;
    bool menuOwnerDrawn = false;
};

bool MenuOwnerDrawn(fw::TForm* form) {
    fw::TMainMenu* menu = form->Menu();
    if (menu == nullptr) return false;
    bool drawn = menu->OwnerDraw();
    std::function<void(fw::TMenuItem*)> walk = [&](fw::TMenuItem* item) {
        for (int i = 0; i < item->Count(); ++i) {
            fw::TMenuItem* sub = item->Items(i);
            drawn =
                drawn || static_cast<bool>(sub->OnAdvancedDrawItem) || static_cast<bool>(sub->OnMeasureItem);
            walk(sub);
        }
    };
    walk(menu->Items());
    return drawn;
}

// What the screen shows of a form: its pixels inside its window region, black outside it (the
// pixels a region cuts away keep whatever was painted before the region came, which nobody sees).
qorvel::test::Image Shown(fw::TForm* form) {
    qorvel::test::Image image = qorvel::test::CaptureWindow(form->Handle());
    for (const win::presenter::TopLevelView& v : win::presenter::VisibleTopLevels()) {
        if (v.hwnd != form->Handle() || !v.hasRegion) continue;
        std::vector<char> inside(image.pixels.size(), 0);
        for (const win::RECT& r : v.region)
            for (int y = std::max<int>(0, r.top); y < std::min<int>(image.height, r.bottom); ++y)
                for (int x = std::max<int>(0, r.left); x < std::min<int>(image.width, r.right); ++x)
                    inside[static_cast<std::size_t>(y) * image.width + x] = 1;
        for (std::size_t i = 0; i < inside.size(); ++i)
            if (!inside[i]) image.pixels[i] = 0;
    }
    return image;
}

WindowLook ShootWindow(fw::TForm* form) {
    WindowLook w;
    w.name = form->GetText();
    w.pixels = Shown(form);
    win::RECT wr;
    win::GetWindowRect(form->Handle(), &wr);
    const win::POINT origin = form->ClientToScreen(win::POINT{0, 0});
    w.client = win::RECT{origin.x - wr.left, origin.y - wr.top, origin.x - wr.left + form->ClientWidth(),
                         origin.y - wr.top + form->ClientHeight()};
    std::vector<fw::TControl*> controls;
    AllControls(form, controls);
    for (fw::TControl* c : controls) {
        if (!c->Visible() || c->Parent() == nullptr || !c->Parent()->Showing()) continue;
        const win::POINT at = c->Parent()->ClientToScreen(win::POINT{c->Left(), c->Top()});
        w.controls.push_back(Region{NameOf(c),
                                    win::RECT{at.x - wr.left, at.y - wr.top, at.x - wr.left + c->Width(),
                                              at.y - wr.top + c->Height()},
                                    c->Parent() == form});
    }
    return w;
}

Look Shoot(const Program& p) {
    Look l;
    for (fw::TForm* form : {p.main.get(), p.hooked.get()})
        EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
    for (fw::TForm* form : {p.main.get(), p.hooked.get()}) l.windows.push_back(ShootWindow(form));
    std::map<fw::TControl*, std::size_t> index;
    for (std::size_t i = 0; i < p.controls.size(); ++i) {
        fw::TControl* c = p.controls[i];
        index[c] = i;
        l.names.push_back(NameOf(c));
        if (dynamic_cast<skin::TsCustomListView*>(c) != nullptr ||
            dynamic_cast<skin::TsTreeView*>(c) != nullptr || dynamic_cast<skin::TsMemo*>(c) != nullptr ||
            dynamic_cast<skin::TsScrollBox*>(c) != nullptr)
            l.scrollHandlers[i] = ScrollHandlerOf(c) != nullptr;
    }
    for (fw::TForm* form : {p.main.get(), p.hooked.get()}) {
        skin::TsSkinProvider* provider = ProviderOf(form);
        if (provider == nullptr || provider->CtrlAdapter == nullptr) continue;
        for (int i = 0; i < provider->CtrlAdapter->Count(); ++i) {
            const skin::TmvAdapterItem* item = provider->CtrlAdapter->GetItem(i);
            if (item != nullptr && item->AdaptedControl != nullptr && index.count(item->AdaptedControl) != 0)
                l.adapted[index[item->AdaptedControl]] = item->WndHandler != nullptr;
        }
    }
    l.menuOwnerDrawn = MenuOwnerDrawn(p.main.get());
    return l;
}

// Pixels inside `area` whose colour differs from the wanted one by more than the blending of a
// text edge does.
int Differing(const qorvel::test::Image& want, const qorvel::test::Image& got, const win::RECT& area) {
    constexpr int kTolerance = 40;
    int n = 0;
    for (int y = std::max<int>(0, area.top); y < std::min<int>(want.height, area.bottom); ++y)
        for (int x = std::max<int>(0, area.left); x < std::min<int>(want.width, area.right); ++x) {
            const std::uint32_t a = want.pixels[static_cast<std::size_t>(y) * want.width + x];
            const std::uint32_t b = got.pixels[static_cast<std::size_t>(y) * got.width + x];
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
                    kTolerance) {
                    ++n;
                    break;
                }
        }
    return n;
}

// Compares a look with the wanted one, window by window and control by control, and how both are
// skinned; each difference is a failure of the caller's scope.
void ExpectSameLook(const Look& want, const Look& got, const std::string& label) {
    ASSERT_EQ(want.windows.size(), got.windows.size());
    std::vector<std::string> wrong;
    for (std::size_t w = 0; w < want.windows.size(); ++w) {
        const WindowLook& a = want.windows[w];
        const WindowLook& b = got.windows[w];
        ASSERT_EQ(a.pixels.width, b.pixels.width) << a.name;
        ASSERT_EQ(a.pixels.height, b.pixels.height) << a.name;
        const int all = Differing(a.pixels, b.pixels, win::RECT{0, 0, a.pixels.width, a.pixels.height});
        const int inside = Differing(a.pixels, b.pixels, a.client);
        if (all - inside > 8)
            wrong.push_back(a.name + " frame and menu line: " + std::to_string(all - inside));
        int onForm = 0;
        for (const Region& r : a.controls) {
            const int n = Differing(a.pixels, b.pixels, r.rect);
            if (r.onForm) onForm += n;
            const int area = (r.rect.right - r.rect.left) * (r.rect.bottom - r.rect.top);
            if (n > std::max(4, area / 1000))
                wrong.push_back(a.name + " / " + r.name + ": " + std::to_string(n) + " of " +
                                std::to_string(area));
        }
        if (inside - onForm > 8) wrong.push_back(a.name + " client: " + std::to_string(inside - onForm));
    }
    EXPECT_TRUE(wrong.empty()) << "pixels differ: " << ::testing::PrintToString(wrong);
    // The pictures of a failure, for a reviewer: <build>/test-snapshots/skin_switch_<label>_*.png.
    if (!wrong.empty())
        for (std::size_t w = 0; w < want.windows.size(); ++w) {
            std::string name = "skin_switch_" + label + "_" + std::to_string(w);
            std::replace(name.begin(), name.end(), ' ', '_');
            qorvel::test::SaveSnapshot(name + "_wanted", want.windows[w].pixels);
            qorvel::test::SaveSnapshot(name + "_shown", got.windows[w].pixels);
        }
    std::vector<std::string> handlers;
    for (const auto& [i, has] : want.scrollHandlers)
        if (got.scrollHandlers.at(i) != has)
            handlers.push_back(want.names[i] + (has ? " has no scroll handler" : " has a scroll handler"));
    for (const auto& [i, has] : want.adapted) {
        const auto it = got.adapted.find(i);
        if (it == got.adapted.end() || it->second != has) handlers.push_back(want.names[i] + " handler");
    }
    for (const auto& [i, has] : got.adapted)
        if (has && want.adapted.count(i) == 0) handlers.push_back(want.names[i] + " handled, not at start");
    EXPECT_TRUE(handlers.empty()) << ::testing::PrintToString(handlers);
    EXPECT_EQ(got.menuOwnerDrawn, want.menuOwnerDrawn) << "menu drawn by its owner";
}

// For each shipped skin: the program started in it has the skin switched off (it must look as the
// program started without a skin), on again (as started in that skin) and changed to the other
// shipped skin (as started in that one). The looks of the programs started each way are shot
// first, from programs of their own.
TEST_F(SkinSwitchOnScreen, SkinOffOnAndChangedLooksAsStartedThatWay) {
    const qorvel::test::TempFolder folder("skin-switch");
    for (const char* name : {"a.txt", "b.dat"}) std::ofstream(folder.File(name)) << name;
    const std::vector<std::string> skins{"Daylight", "Nightfall"};

    std::map<std::string, Look> started;  // "" for no skin
    {
        std::unique_ptr<skin::TsSkinManager> sm = diag::LoadDiagnostic("Daylight");
        sm->SetActive(false);
        Program plain = Start(sm.get(), folder.Root());
        started[""] = Shoot(plain);
    }
    EXPECT_FALSE(started[""].menuOwnerDrawn);
    struct Switch {
        std::string label;
        std::function<void(skin::TsSkinManager*)> apply;
        std::string lookOf;  // the skin whose started look is wanted, "" for none
    };
    std::map<std::string, std::vector<std::pair<std::string, Look>>> after;  // wanted skin -> looks
    for (const std::string& skinName : skins) {
        const std::string other = skinName == skins[0] ? skins[1] : skins[0];
        std::unique_ptr<skin::TsSkinManager> sm = diag::LoadDiagnostic(skinName);
        Program program = Start(sm.get(), folder.Root());
        started[skinName] = Shoot(program);
        EXPECT_TRUE(started[skinName].menuOwnerDrawn) << skinName;
        const Switch switches[] = {
            {"off", [](skin::TsSkinManager* m) { m->SetActive(false); }, ""},
            {"on again", [](skin::TsSkinManager* m) { m->SetActive(true); }, skinName},
            {"changed to " + other, [&](skin::TsSkinManager* m) { m->SetSkinName(other); }, other},
        };
        for (const Switch& s : switches) {
            s.apply(sm.get());
            after[s.lookOf].push_back({skinName + " " + s.label, Shoot(program)});
        }
    }
    for (const auto& [wanted, looks] : after)
        for (const auto& [label, look] : looks) {
            SCOPED_TRACE(label);
            ExpectSameLook(started.at(wanted), look, label);
        }
}

}  // namespace
