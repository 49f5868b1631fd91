// Every published event of every registered control class, each freeing through Free() the control,
// its form (Free() or Release()) or the form's skin provider, raised by one script of what a user
// does. The rows come from the type information (the registered classes and their published
// events), so that no class and no event can be left out: an event whose signature has no binder
// here fails, and so does an event the script never raises unless the skip list below says why.
//
// One row is one process, so that the sanitizer build's report of a use of freed memory is the
// row's failure. A share's process starts the library and loads the diagnostic skin; per class, a
// process of its own shows the control on a skinned form and binds every event to a handler. A
// recording run of the script tells at which step each event is first raised; then the script
// runs again and, at the start of that step, forks the event's rows, one per victim (the control,
// its form by Free() or Release(), its provider; by a plain delete too on request): a row's
// handler frees its victim as the event is raised, the script ends its input as the victim is
// gone, and the row ends with what is left repainted and freed. So a row costs a fork, the rest
// of one step and its own end, never a run of the script from its start. The rows of the
// provider's own events are those of one class's form (kProviderHost).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/typinfo.h"
#include "framework/vcl/actnlist.h"
#include "framework/vcl/bars.h"
#include "framework/vcl/comboex.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/grids.h"
#include "framework/vcl/listview.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "framework/vcl/tabs.h"
#include "platform/controls/combobox.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/dialog.h"
#include "platform/controls/edit.h"
#include "platform/controls/menu.h"
#include "platform/win/dragdrop.h"
#include "platform/win/presenter.h"
#include "platform/win/reset.h"
#include "skin/compound/color_box.h"
#include "skin/compound/page_control.h"
#include "skin/compound/shell_folder.h"
#include "skin/controls/panel.h"
#include "skin/core/effects.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/animations.h"
#include "skin/forms/skin_provider.h"
#include "skin/library.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/win_support.h"

namespace qorvel::test::freed_by_any_event {
namespace {

using namespace fw;

// The table's shares: every share-th registered control class (each a test case of its own, so
// that ctest spreads them over the processors and each stays short under the sanitizer).
constexpr int kShares = 32;

// What a row frees, and how: through Free() (a form through Release() too) or by a plain delete.
enum class Victim { Control, FormFree, FormRelease, Provider, ControlDelete, FormDelete, ProviderDelete };
const char* const kVictimNames[] = {"Control",         "FormFree",     "FormRelease",     "Provider",
                                    "ControlByDelete", "FormByDelete", "ProviderByDelete"};

// What the script reads to end a row's input: `ran` is set once the row's handler freed its victim.
struct Freer {
    bool ran = false;
};

// The handler bound to one event of the class process (every event has one): the first time the
// event is raised, the rows of the event are forked right there (see Raised below); in a row, the
// handler of the row's event frees the victim, the others do nothing. It takes every drag
// offered, so that a drop follows (the OnDragDrop rows).
struct Tap {
    int index = 0;  // the event's place in the class's list
    template <class... A>
    void Run(A... a) {
        if constexpr (std::is_same_v<void(A...), void(TObject*, TObject*, int, int, TDragState, bool&)>)
            std::get<5>(std::forward_as_tuple(a...)) = true;
        Raised(index);
    }
    static void Raised(int index);
};

// A binder per event signature: the method value that calls the tap.
struct Binder {
    const std::type_info* signature;
    TRawMethod (*make)(Tap*);
};

template <class Sig>
struct BinderOf;
template <class... A>
struct BinderOf<void(A...)> {
    static TRawMethod Make(Tap* t) { return TMethod<void(A...)>(t, &Tap::Run<A...>).Raw(); }
    static Binder Get() { return Binder{&typeid(void(A...)), &Make}; }
};

template <class... Sig>
std::vector<Binder> Binders() {
    return {BinderOf<Sig>::Get()...};
}

const std::vector<Binder>& AllBinders() {
    using win::POINT;
    using win::RECT;
    using win::WORD;
    static const std::vector<Binder> binders =
        Binders<void(), void(TObject*), void(TObject*, bool&), void(TObject*, char&),
                void(TObject*, WORD&, TShiftState), void(TObject*, TMouseButton, TShiftState, int, int),
                void(TObject*, TShiftState, int, int), void(TObject*, TShiftState, int, POINT, bool&),
                void(TObject*, POINT, bool&), void(TObject*, TObject*, int, int),
                void(TObject*, TObject*, int, int, TDragState, bool&), void(TObject*, TDragObject*&),
                void(TObject*, TDragDockObject*&), void(TObject*, TDragDockObject*, int, int),
                void(TObject*, TDragDockObject*, int, int, TDragState, bool&),
                void(TObject*, TControl*, TWinControl*, bool&), void(TObject*, int&, int&, bool&),
                void(TObject*, int&, bool&), void(TObject*, int, int&), void(TObject*, int, int, bool&),
                void(TObject*, int, int, const RECT&, TGridDrawState),
                void(TObject*, TCanvas*, RECT, TOwnerDrawState), void(TObject*, TCanvas*, RECT, bool),
                void(TObject*, TCanvas*, int&, int&), void(TObject*, TCloseAction&),
                void(TObject*, TListColumn*), void(TObject*, TListItem*),
                void(TObject*, TListItem*, TItemChange), void(TObject*, TListItem*, TListItem*, int, int&),
                void(TObject*, TListItem*, bool&), void(TObject*, TListItem*, bool),
                void(TObject*, TListItem*, std::string&), void(TObject*, TTreeNode*),
                void(TObject*, TTreeNode*, bool&), void(TObject*, TUDBtnType),
                void(TObject*, bool&, short, TUpDownDirection), void(TBasicAction*, bool&),
                void(TCustomListView*, TListItem*, TCustomDrawState, TCustomDrawStage, bool&),
                void(TCustomListView*, TListItem*, TCustomDrawState, bool&),
                void(TCustomListView*, TListItem*, const RECT&, TOwnerDrawState),
                void(TCustomListView*, TListItem*, int, TCustomDrawState, TCustomDrawStage, bool&),
                void(TCustomListView*, TListItem*, int, TCustomDrawState, bool&),
                void(TCustomListView*, const RECT&, TCustomDrawStage, bool&),
                void(TCustomListView*, const RECT&, bool&), void(TCustomTabControl*, int, const RECT&, bool),
                void(TStatusBar*, TStatusPanel*, const RECT&),
                void(TToolBar*, TToolButton*, TCustomDrawState, TCustomDrawStage, TTBCustomDrawFlags&, bool&),
                void(TToolBar*, const RECT&, TCustomDrawStage, bool&),
                void(TWinControl*, int, const RECT&, TOwnerDrawState), void(TWinControl*, int, int&),
                void(skin::TmvAnimEvent), void(TBitmap*), void(TComponent*, bool&, std::string&),
                void(TComponent*, int, bool&, skin::TmvCloseAction&),
                void(TMenuItem*, std::string&, std::string&, TBitmap*&, bool&), void(TMessage&),
                void(TObject*, skin::TmvShellFolder*, bool&), void(TObject*, TBitmap*),
                void(TObject*, TCanvas*), void(TObject*, TColor, std::string&),
                void(TObject*, TComboExItems*), void(TObject*, TDateTime&, bool&),
                void(TObject*, TDateTime, TFont*, TColor&), void(TObject*, std::string&, bool&)>();
    return binders;
}

const Binder* BinderFor(const std::type_info& signature) {
    for (const Binder& b : AllBinders())
        if (*b.signature == signature) return &b;
    return nullptr;
}

// Events the script does not raise, and why: each group names its events as "Class.Event", or
// ".Event" for every class.
struct SkipGroup {
    const char* reason;
    std::vector<std::string> events;
};
const std::vector<SkipGroup>& SkipGroups() {
    static const std::vector<SkipGroup> groups = {
        {"raised while the form is made, before a handler can be bound", {".OnCreate"}},
        {"raised while the form is freed: the row's end, not the user's input", {".OnDestroy"}},
        {"the drop lands on a part of the control, not on the control (a tool bar's button, a spin "
         "button's arrows, the parts of the calendar and of the calculator)",
         {
             "TToolButton.OnDragDrop",
             "TToolButton.OnDragOver",
             "TsCalcForm.OnDragDrop",
             "TsCalcForm.OnDragOver",
             "TsMonthCalendar.OnDragDrop",
             "TsMonthCalendar.OnDragOver",
             "TsPopupCalendar.OnDragDrop",
             "TsPopupCalendar.OnDragOver",
             "TsSpinButton.OnDragDrop",
             "TsSpinButton.OnDragOver",
         }},
        {"the wheel goes to the focused window, the control's inner one, which takes the wheel itself and "
         "hands none on: an extended combo box's combo box, the popup calendar's day grid",
         {"TComboBoxEx.OnMouseWheel", "TsColorBox.OnMouseWheel", "TsComboBoxEx.OnMouseWheel",
          "TsCustomColorBox.OnMouseWheel", "TsPopupCalendar.OnMouseWheel", "TsShellComboBox.OnMouseWheel"}},
        {"a combo box tells of a chosen item by OnChange and OnSelect, never by OnClick",
         {"TComboBox.OnClick", "TComboBoxEx.OnClick", "TsColorBox.OnClick", "TsComboBox.OnClick",
          "TsComboBoxEx.OnClick", "TsCustomColorBox.OnClick"}},
        {"the pointer over a combo box is its edit's and its list's: the edit part covers it beside its "
         "button (a press on the button drops the list, so two make no double click), and an extended "
         "combo box's inner combo box covers it whole",
         {"TComboBox.OnDblClick",         "TComboBoxEx.OnDblClick",       "TComboBoxEx.OnMouseDown",
          "TComboBoxEx.OnMouseMove",      "TComboBoxEx.OnMouseUp",        "TsColorBox.OnDblClick",
          "TsColorBox.OnMouseDown",       "TsColorBox.OnMouseMove",       "TsColorBox.OnMouseUp",
          "TsComboBox.OnDblClick",        "TsComboBoxEx.OnDblClick",      "TsComboBoxEx.OnMouseDown",
          "TsComboBoxEx.OnMouseMove",     "TsComboBoxEx.OnMouseUp",       "TsCustomColorBox.OnDblClick",
          "TsCustomColorBox.OnMouseDown", "TsCustomColorBox.OnMouseMove", "TsCustomColorBox.OnMouseUp",
          "TsShellComboBox.OnDblClick",   "TsShellComboBox.OnMouseDown",  "TsShellComboBox.OnMouseMove",
          "TsShellComboBox.OnMouseUp"}},
        {"a tab control takes no click events: a tab chosen raises OnChanging and OnChange",
         {"TPageControl.OnClick", "TTabControl.OnClick", "TsPageControl.OnClick", "TsTabControl.OnClick"}},
        {"the tool bar's window takes the pointer over its buttons (a button's click is the bar's "
         "command): a tool button raises no pointer events of its own",
         {"TToolButton.OnContextPopup", "TToolButton.OnDblClick", "TToolButton.OnMouseDown",
          "TToolButton.OnMouseMove", "TToolButton.OnMouseUp"}},
        {"the spin button's two arrows cover it whole and take the pointer (an arrow's right click is "
         "the arrow's): the spin button raises no pointer events of its own",
         {"TsSpinButton.OnClick", "TsSpinButton.OnContextPopup", "TsSpinButton.OnDblClick",
          "TsSpinButton.OnMouseDown", "TsSpinButton.OnMouseEnter", "TsSpinButton.OnMouseLeave",
          "TsSpinButton.OnMouseMove", "TsSpinButton.OnMouseUp"}},
        {"the month calendar's title, day grid and today button cover it whole: the pointer is theirs",
         {"TsMonthCalendar.OnMouseDown", "TsMonthCalendar.OnMouseEnter", "TsMonthCalendar.OnMouseLeave",
          "TsMonthCalendar.OnMouseMove", "TsMonthCalendar.OnMouseUp"}},
        {"the popup calendar's month calendar fills the form: the pointer is the calendar's parts', and "
         "their keys are not previewed by the form",
         {"TsPopupCalendar.OnClick", "TsPopupCalendar.OnDblClick", "TsPopupCalendar.OnKeyDown",
          "TsPopupCalendar.OnKeyPress", "TsPopupCalendar.OnKeyUp", "TsPopupCalendar.OnMouseDown",
          "TsPopupCalendar.OnMouseEnter", "TsPopupCalendar.OnMouseLeave", "TsPopupCalendar.OnMouseMove",
          "TsPopupCalendar.OnMouseUp"}},
        {"the calculator's main panel fills the form: the pointer is the panel's and its buttons'",
         {"TsCalcForm.OnClick", "TsCalcForm.OnDblClick", "TsCalcForm.OnMouseDown", "TsCalcForm.OnMouseEnter",
          "TsCalcForm.OnMouseLeave", "TsCalcForm.OnMouseMove", "TsCalcForm.OnMouseUp"}},
        {"takes no double clicks: a second quick press is another click",
         {"TsButton.OnDblClick", "TUpDown.OnDblClick", "TsUpDown.OnDblClick"}},
        {"a splitter takes no click events: a press starts its move", {"TSplitter.OnClick"}},
        {"with its own shell menus (AutoContextMenus, the default) a right click opens the folder's shell "
         "menu in place of OnContextPopup",
         {"TsShellTreeView.OnContextPopup"}},
        {"a popup calendar of parts: no pointer input reaches the form itself, so nothing docks into it",
         {"TsPopupCalendar.OnDockDrop", "TsPopupCalendar.OnDockOver", "TsPopupCalendar.OnUnDock"}},
        {"a form's own focus changes are its activation (OnActivate, OnDeactivate)",
         {"TForm.OnEnter", "TForm.OnExit", "TPathDialogForm.OnEnter", "TPathDialogForm.OnExit",
          "TsCalcForm.OnEnter", "TsCalcForm.OnExit", "TsColorDialogForm.OnEnter", "TsColorDialogForm.OnExit",
          "TsPopupCalendar.OnEnter", "TsPopupCalendar.OnExit"}},
        {"a currency edit has no button: its glyph is never wider than 0, so neither a click nor the click "
         "key reaches OnButtonClick",
         {"TsCurrencyEdit.OnButtonClick"}},
    };
    return groups;
}

const char* SkipOf(const std::string& cls, const std::string& event) {
    for (const SkipGroup& g : SkipGroups())
        for (const std::string& name : g.events)
            if (name == "." + event || name == cls + "." + event) return g.reason;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The input.

void Process() {
    Application->ProcessMessages();
    Pump();
}

// A key pressed and released in one batch (the loop loses no quick press).
void Press(win::UINT vk) {
    win::presenter::Key(vk, true);
    win::presenter::Key(vk, false);
    Process();
}

void Chord(win::UINT modifier, win::UINT vk) {
    win::presenter::Key(modifier, true);
    Press(vk);
    win::presenter::Key(modifier, false);
    Process();
}

void MoveTo(win::POINT at) {
    win::presenter::MouseMove(at);
    Process();
}

void Button(win::presenter::MouseButton b, win::POINT at) {
    win::presenter::MouseMove(at);
    Process();
    win::presenter::MouseButtonEvent(b, true, at);
    win::presenter::MouseButtonEvent(b, false, at);
    Process();
}

void Click(win::POINT at) {
    Button(win::presenter::MouseButton::Left, at);
}

// What a row's script works on: the places it points at are taken before the script, so that
// a step never asks a freed control for them.
struct Row {
    TForm* form;
    TControl* control;  // the form itself for a form class
    TButton* away;
    TForm* other;
    Freer* freer;
    TFreeWatch* controlWatch;
    TFreeWatch* formWatch;
    TestClock* clock;
    win::RECT screen;  // the control's bounds on the screen
    win::POINT At(int x, int y) const { return win::POINT{screen.left + x, screen.top + y}; }
    int W() const { return screen.right - screen.left; }
    int H() const { return screen.bottom - screen.top; }
    win::POINT Centre() const { return At(W() / 2, H() / 2); }
    win::POINT Away() const {
        win::RECT r;
        win::GetWindowRect(away->Handle(), &r);
        return win::POINT{r.left + 5, r.top + 5};
    }
    bool Gone() const { return freer->ran || controlWatch->Freed() || formWatch->Freed(); }
};

using Action = std::function<void(Row&)>;

// Presses the left button at `from`, moves to `to` in a few steps and lets go there; `pressed`
// runs once the button is down (a program's BeginDrag from its mouse-down).
void DragTo(Row& r, win::POINT from, win::POINT to, const std::function<void()>& pressed = {}) {
    using MB = win::presenter::MouseButton;
    MoveTo(from);
    win::presenter::MouseButtonEvent(MB::Left, true, from);
    Process();
    if (r.Gone()) return;
    if (pressed) pressed();
    for (int step = 1; step <= 3 && !r.Gone(); ++step)
        MoveTo(win::POINT{from.x + (to.x - from.x) * step / 3, from.y + (to.y - from.y) * step / 3});
    if (r.Gone()) return;
    const win::POINT end{to.x + 3, to.y + 2};
    MoveTo(end);
    if (r.Gone()) return;
    win::presenter::MouseButtonEvent(MB::Left, false, end);
    Process();
}

// A point on the screen beside the form, over no window of the row.
win::POINT Outside(const Row& r) {
    win::RECT f;
    win::GetWindowRect(r.form->Handle(), &f);
    return win::POINT{f.right + 60, f.top + 40};
}

// A tab sheet is made the page shown (the keys and clicks before may have turned to the other).
void ShowSheet(const Row& r) {
    if (auto* sheet = dynamic_cast<TTabSheet*>(r.control);
        sheet != nullptr && sheet->PageControl() != nullptr) {
        sheet->PageControl()->SetActivePage(sheet);
        Process();
    }
}

// The places of the control's parts on the screen, taken at once (the step then only points):
// a spot of its own surface that no part covers, the middle of each inner window (a combo box's
// edit, a spin edit's button) and of each child control, one level into a windowed part (a tool
// button, a radio group's button, a calendar's days and buttons, a spin button's arrows), each
// tab of a tab control, and the first item of a tree or a list (at its top left). At most a few
// of each, so that the step stays short.
std::vector<win::POINT> PartsOf(const Row& r) {
    std::vector<win::POINT> at;
    auto* w = dynamic_cast<TWinControl*>(r.control);
    if (w == nullptr || !w->HandleAllocated() || !win::IsWindowVisible(w->Handle())) return at;
    const auto middle = [](const win::RECT& b) {
        return win::POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    };
    const auto add = [&at](win::POINT p) {
        if (at.size() < 12 && std::none_of(at.begin(), at.end(), [p](const win::POINT& q) {
                return std::abs(q.x - p.x) < 3 && std::abs(q.y - p.y) < 3;
            }))
            at.push_back(p);
    };
    // The graphic controls a windowed control holds (a tool bar's buttons, a spin button's arrows).
    const auto addGraphic = [&add](TWinControl* holder, int most) {
        for (int i = 0; i < holder->ControlCount() && most > 0; ++i) {
            TControl* c = holder->Controls(i);
            if (!c->Visible() || dynamic_cast<TWinControl*>(c) != nullptr) continue;
            const win::POINT o = c->ClientToScreen(win::POINT{0, 0});
            add(win::POINT{o.x + c->Width() / 2, o.y + c->Height() / 2});
            --most;
        }
    };
    const win::HWND self = w->Handle();
    if (win::GetWindow(self, win::GW_CHILD) != nullptr || w->ControlCount() > 0) {
        // A bare spot: over the control's own window and none of its child controls.
        bool found = false;
        for (int y = 2; y < r.H() - 2 && !found; y += 5)
            for (int x = 2; x < r.W() - 2 && !found; x += 5) {
                const win::POINT p = r.At(x, y);
                if (win::WindowFromPoint(p) != self ||
                    w->ControlAtPos(w->ScreenToClient(p), true, true) != nullptr)
                    continue;
                add(p);
                found = true;
            }
    }
    int windows = 0;
    for (win::HWND h = win::GetWindow(self, win::GW_CHILD); h != nullptr && windows < 4;
         h = win::GetWindow(h, win::GW_HWNDNEXT)) {
        if (!win::IsWindowVisible(h)) continue;
        ++windows;
        win::RECT b;
        win::GetWindowRect(h, &b);
        add(middle(b));
        if (TWinControl* part = TWinControl::FindControl(h)) addGraphic(part, 3);
        // One level further: the edit of a combo box inside the control.
        if (const win::HWND inner = win::GetWindow(h, win::GW_CHILD);
            inner != nullptr && win::IsWindowVisible(inner)) {
            win::GetWindowRect(inner, &b);
            add(middle(b));
        }
    }
    addGraphic(w, 4);
    if (auto* tabs = dynamic_cast<TCustomTabControl*>(w))
        for (int i = 0; i < 2; ++i) {
            const win::RECT t = tabs->TabRect(i);
            if (t.right > t.left) add(w->ClientToScreen(middle(t)));
        }
    if (dynamic_cast<TCustomTreeView*>(w) != nullptr || dynamic_cast<TCustomListView*>(w) != nullptr)
        add(r.At(30, 8));
    return at;
}

void Repaint(const Row& r) {
    win::RedrawWindow(
        r.form->Handle(), nullptr, nullptr,
        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME);
    Process();
}

// The script: each action ends the row's input once the handler ran (what follows would touch
// the freed victim, which is the program's own fault, not the framework's).
std::vector<std::pair<const char*, Action>> Script() {
    using MB = win::presenter::MouseButton;
    return {
        {"pointer in, over and out",
         [](Row& r) {
             MoveTo(r.Away());
             MoveTo(r.At(6, r.H() / 2));
             if (r.Gone()) return;
             MoveTo(r.Centre());
             if (r.Gone()) return;
             MoveTo(r.At(r.W() - 6, r.H() - 6));
             if (r.Gone()) return;
             r.clock->Advance(1500);  // hover: hints, repeat timers
             if (r.Gone()) return;
             MoveTo(r.Away());
         }},
        {"click", [](Row& r) { Click(r.Centre()); }},
        {"click on the left part", [](Row& r) { Click(r.At(8, r.H() / 2)); }},
        {"double click",
         [](Row& r) {
             Click(r.Centre());
             if (r.Gone()) return;
             Click(r.Centre());
         }},
        {"right click",
         [](Row& r) {
             Button(MB::Right, r.Centre());
             if (r.Gone()) return;
             Press(win::VK_ESCAPE);
         }},
        {"focus",
         [](Row& r) {
             if (auto* w = dynamic_cast<TWinControl*>(r.control); w != nullptr && w->CanFocus())
                 w->SetFocus();
             Process();
             if (r.Gone()) return;
             r.away->SetFocus();
             Process();
         }},
        {"Tab in and out",
         [](Row& r) {
             r.away->SetFocus();
             Process();
             Press(win::VK_TAB);
             if (r.Gone()) return;
             Press(win::VK_TAB);
             if (r.Gone()) return;
             Chord(win::VK_SHIFT, win::VK_TAB);
         }},
        {"keys",
         [](Row& r) {
             for (win::UINT vk :
                  {win::UINT{'A'}, win::UINT{'1'}, win::VK_BACK, win::VK_DELETE, win::VK_DOWN, win::VK_UP,
                   win::VK_RIGHT, win::VK_LEFT, win::VK_HOME, win::VK_END, win::VK_NEXT, win::VK_PRIOR,
                   win::VK_ADD, win::VK_SPACE, win::VK_F2, win::VK_RETURN, win::VK_ESCAPE}) {
                 Press(vk);
                 if (r.Gone()) return;
             }
         }},
        {"a popup opened and a value taken by keys",
         [](Row& r) {
             Press(win::VK_F4);
             if (r.Gone()) return;
             Press(win::VK_DOWN);
             if (r.Gone()) return;
             Press(win::VK_RETURN);
             if (r.Gone()) return;
             Chord(win::VK_MENU, win::VK_DOWN);
             if (r.Gone()) return;
             Press(win::VK_DOWN);
             if (r.Gone()) return;
             Press(win::VK_RETURN);
         }},
        {"a popup opened by its button and a value taken",
         [](Row& r) {
             Click(r.At(r.W() - 8, r.H() / 2));
             if (r.Gone()) return;
             for (win::UINT vk :
                  {win::UINT{'2'}, win::VK_ADD, win::UINT{'3'}, win::VK_RETURN, win::VK_ESCAPE}) {
                 Press(vk);
                 if (r.Gone()) return;
             }
         }},
        {"the up and the down button at its right edge",
         [](Row& r) {
             Click(r.At(r.W() - 5, 3));
             if (r.Gone()) return;
             Click(r.At(r.W() - 5, r.H() - 3));
         }},
        {"column click", [](Row& r) { Click(r.At(20, 8)); }},
        {"wheel",
         [](Row& r) {
             if (auto* w = dynamic_cast<TWinControl*>(r.control); w != nullptr && w->CanFocus())
                 w->SetFocus();
             MoveTo(r.Centre());
             win::presenter::MouseWheel(-1, r.Centre());
             Process();
             if (r.Gone()) return;
             win::presenter::MouseWheel(1, r.Centre());
             Process();
         }},
        {"drag",
         [](Row& r) {
             const win::POINT from = r.Centre();
             MoveTo(from);
             win::presenter::MouseButtonEvent(MB::Left, true, from);
             Process();
             for (int step = 1; step <= 4 && !r.Gone(); ++step)
                 MoveTo(win::POINT{from.x + 10 * step, from.y + 6 * step});
             if (r.Gone()) return;
             win::presenter::MouseButtonEvent(MB::Left, false, win::POINT{from.x + 40, from.y + 24});
             Process();
         }},
        {"drag and drop",
         [](Row& r) {
             if (r.control != r.form) r.control->SetDragMode(dmAutomatic);
             const win::POINT from = r.Centre();
             MoveTo(from);
             win::presenter::MouseButtonEvent(MB::Left, true, from);
             Process();
             for (int step = 1; step <= 3 && !r.Gone(); ++step) MoveTo(win::POINT{from.x + 4 * step, from.y});
             if (r.Gone()) return;
             MoveTo(r.Away());
             if (r.Gone()) return;
             MoveTo(from);
             if (r.Gone()) return;
             win::presenter::MouseButtonEvent(MB::Left, false, from);
             Process();
             if (r.Gone()) return;
             if (r.control != r.form) r.control->SetDragMode(dmManual);
         }},
        {"another control dragged over it and dropped",
         [](Row& r) {
             ShowSheet(r);
             r.away->SetDragMode(dmAutomatic);
             // Dropped near the top edge: the control's own surface (a page control's tab strip, a
             // group's frame), where its centre may lie under a page or a button of its own.
             DragTo(r, r.Away(), r.At(r.W() / 2, 4));
             if (!r.Gone()) r.away->SetDragMode(dmManual);
         }},
        {"a drag the program begins as the button goes down",
         [](Row& r) {
             DragTo(r, r.Centre(), r.Away(), [&r] {
                 if (!r.control->Dragging()) r.control->BeginDrag(false);
             });
             if (!r.Gone() && r.control->Dragging()) r.control->EndDrag(false);
         }},
        {"another control docked into it and floated out",
         [](Row& r) {
             auto* site = dynamic_cast<TWinControl*>(r.control);
             if (site == nullptr) return;
             ShowSheet(r);
             auto* dockable = new TPanel(r.form);
             dockable->SetParent(r.form);
             dockable->SetBounds(280, 190, 60, 40);
             dockable->SetDragKind(dkDock);
             dockable->SetDragMode(dmAutomatic);
             if (r.Gone()) return;  // the provider's OnSkinItem, asked about the new panel
             site->SetDockSite(true);
             Process();
             if (r.Gone()) return;
             const TFreeWatch dockableWatch(dockable);
             DragTo(r, dockable->ClientToScreen(win::POINT{30, 20}), r.Centre());
             if (r.Gone() || dockableWatch.Freed()) return;
             if (dockable->HostDockSite() == site) {
                 DragTo(r,
                        dockable->ClientToScreen(win::POINT{dockable->Width() / 2, dockable->Height() / 2}),
                        Outside(r));
                 if (r.Gone() || dockableWatch.Freed()) return;
             }
             site->SetDockSite(false);
             dockable->Free();
             Process();
         }},
        {"docked into a site and back",
         [](Row& r) {
             TControl* c = r.control;
             auto* site = new TPanel(r.form);
             site->SetParent(r.form);
             site->SetBounds(280, 190, 90, 80);
             site->SetDockSite(true);
             TWinControl* parent = c->Parent();
             const win::RECT bounds = c->BoundsRect();
             c->SetDragKind(dkDock);
             Process();
             if (r.Gone()) return;
             DragTo(r, r.Centre(), site->ClientToScreen(win::POINT{45, 40}), [&r] {
                 if (!r.control->Dragging()) r.control->BeginDrag(false);
             });
             if (r.Gone()) return;
             if (c->Dragging()) c->EndDrag(false);
             if (r.Gone()) return;
             c->SetDragKind(dkDrag);
             // Back where it was, by the program.
             if (c->HostDockSite() != nullptr) c->Dock(nullptr, bounds);
             if (r.Gone()) return;
             if (c->Parent() != parent) c->SetParent(parent);
             if (r.Gone()) return;
             c->SetBoundsRect(bounds);
             Process();
             if (r.Gone()) return;
             site->Free();
             Process();
         }},
        {"keys the form previews",
         [](Row& r) {
             auto* form = dynamic_cast<TCustomForm*>(r.control);
             if (form == nullptr) return;
             form->SetKeyPreview(true);
             r.away->SetFocus();
             Process();
             if (r.Gone()) return;
             Press('A');
             if (!r.Gone()) form->SetKeyPreview(false);
         }},
        {"drawn, filled and sorted by the program",
         [](Row& r) {
             TControl* c = r.control;
             if (auto* combo = dynamic_cast<TCustomComboBox*>(c)) combo->SetStyle(csOwnerDrawVariable);
             if (r.Gone()) return;
             if (PPropInfo p = GetPropInfo(c, "OwnerDraw"); p != nullptr && p->Kind == tkBool)
                 SetOrdProp(c, p, 1);
             if (r.Gone()) return;
             if (auto* tabs = dynamic_cast<TCustomTabControl*>(c)) tabs->SetImages(new TImageList(r.form));
             if (r.Gone()) return;
             if (auto* bar = dynamic_cast<TStatusBar*>(c); bar != nullptr && bar->Panels()->Count() > 0)
                 bar->Panels()->Items(0)->SetStyle(psOwnerDraw);
             if (auto* box = dynamic_cast<skin::TsCustomColorBox*>(c))
                 box->SetColorStyle(box->ColorStyle() | skin::ColorBoxStyle(skin::cbCustomColors));
             if (r.Gone()) return;
             if (auto* tree = dynamic_cast<TCustomTreeView*>(c))
                 tree->Items()->Delete(tree->Items()->Add(nullptr, "Gone"));
             if (r.Gone()) return;
             if (auto* list = dynamic_cast<TCustomListView*>(c)) list->SetSortType(stText);
             if (r.Gone()) return;
             Repaint(r);
             if (r.Gone()) return;
             if (auto* combo = dynamic_cast<TCustomComboBox*>(c); combo != nullptr && combo->CanFocus()) {
                 combo->SetFocus();
                 Press(win::VK_F4);
                 if (r.Gone()) return;
                 Press(win::VK_ESCAPE);
             }
             if (auto* list = dynamic_cast<TCustomListView*>(c); list != nullptr && !r.Gone()) {
                 list->SetOwnerData(true);
                 list->Items()->SetCount(3);
                 Repaint(r);
             }
         }},
        {"its scroll bar clicked and the caret scrolled into view",
         [](Row& r) {
             // The down arrow of a vertical scroll bar, right of the client area.
             Click(win::POINT{r.screen.right + 6, r.screen.bottom - 6});
             if (r.Gone()) return;
             if (auto* w = dynamic_cast<TWinControl*>(r.control);
                 w != nullptr && IsPublishedProp(w, "Lines")) {
                 win::SendMessage(w->Handle(), win::EM_SCROLLCARET, 0, 0);
                 Process();
             }
         }},
        {"control resized",
         [](Row& r) {
             if (r.control == r.form) return;
             r.control->SetBounds(r.control->Left(), r.control->Top(), r.control->Width() + 20,
                                  r.control->Height() + 10);
             Process();
         }},
        {"form resized",
         [](Row& r) {
             r.form->SetBounds(r.form->Left(), r.form->Top(), r.form->Width() + 40, r.form->Height() + 30);
             Process();
         }},
        {"maximize and restore",
         [](Row& r) {
             r.form->SetWindowState(wsMaximized);
             Process();
             if (r.Gone()) return;
             r.form->SetWindowState(wsNormal);
             Process();
         }},
        {"activation",
         [](Row& r) {
             r.other->Show();
             r.other->SetFocus();
             Process();
             if (r.Gone()) return;
             r.form->SetFocus();
             Process();
         }},
        {"caption change",
         [](Row& r) {
             r.form->SetCaption("Another caption");
             Process();
         }},
        {"repaint", [](Row& r) { Repaint(r); }},
        {"hidden and shown",
         [](Row& r) {
             if (r.control != r.form) {
                 r.control->SetVisible(false);
                 Process();
                 if (r.Gone()) return;
                 r.control->SetVisible(true);
                 Process();
                 return;
             }
             r.form->Hide();
             Process();
             if (r.Gone()) return;
             r.form->Show();
             Process();
         }},
        {"its parts pointed at, clicked, double clicked and right clicked",
         [](Row& r) {
             ShowSheet(r);
             for (const win::POINT& p : PartsOf(r)) {
                 MoveTo(p);
                 if (r.Gone()) return;
                 Click(p);
                 if (r.Gone()) return;
                 Click(p);
                 if (r.Gone()) return;
                 Button(MB::Right, p);
                 if (r.Gone()) return;
                 Press(win::VK_ESCAPE);
                 if (r.Gone()) return;
             }
             MoveTo(r.Away());
         }},
        {"its list dropped by its button and an item clicked",
         [](Row& r) {
             auto* w = dynamic_cast<TWinControl*>(r.control);
             if (w == nullptr || !w->HandleAllocated()) return;
             // The control's combo box: its own window, or the one inside it (an extended one's).
             win::COMBOBOXINFO info;
             win::HWND combo = w->Handle();
             if (!win::GetComboBoxInfo(combo, &info)) {
                 combo = win::GetWindow(combo, win::GW_CHILD);
                 if (combo == nullptr || !win::GetComboBoxInfo(combo, &info)) return;
             }
             Click(r.At(r.W() - 8, r.H() / 2));
             if (r.Gone() || !win::IsWindow(info.hwndList) || !win::IsWindowVisible(info.hwndList)) return;
             win::RECT list;
             win::GetWindowRect(info.hwndList, &list);
             const win::POINT second{list.left + 20, list.top + 24};
             MoveTo(second);
             if (r.Gone()) return;
             Click(second);
         }},
        {"a shell view's folders opened and closed by the keyboard",
         [](Row& r) {
             // The tree: its root folder closed and opened again, then its first folder chosen, opened
             // (its folders listed) and closed; the list: its first folder opened (listed) and left.
             const bool tree = r.control->InheritsFrom("TmvCustomShellTreeView");
             auto* view = dynamic_cast<TWinControl*>(r.control);
             if (view == nullptr || !view->CanFocus() ||
                 !(tree || r.control->InheritsFrom("TmvCustomShellListView")))
                 return;
             view->SetFocus();
             Process();
             const std::vector<win::UINT> treeKeys = {win::VK_HOME, win::VK_LEFT,  win::VK_RIGHT,
                                                      win::VK_DOWN, win::VK_RIGHT, win::VK_LEFT};
             const std::vector<win::UINT> listKeys = {win::VK_HOME, win::VK_RETURN, win::VK_BACK};
             for (win::UINT vk : tree ? treeKeys : listKeys) {
                 Press(vk);
                 if (r.Gone()) return;
             }
         }},
        {"form closed",
         [](Row& r) {
             r.form->Close();
             Process();
         }},
    };
}

// A skinned panel raises its OnPaint on several paths of its own: while its picture is rebuilt,
// painting straight onto the window (a colour of its own), printed (WM_PRINT) and, without its
// skin, printed and painted by the framework (PaintWindow to Paint). Each of these steps is a
// path step: every event raised in it gets rows of its own there (see ClassRun), not only at the
// step that first raised it.
constexpr const char* kPathStep = "panel ";

void RedrawPanel(skin::TsPanel* p) {
    win::RedrawWindow(p->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
    Process();
}

void PrintPanel(skin::TsPanel* p) {
    const win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::SendMessage(p->Handle(), win::WM_PRINT, reinterpret_cast<win::WPARAM>(dc),
                     win::PRF_CLIENT | win::PRF_ERASEBKGND);
    win::DeleteDC(dc);
    Process();
}

std::vector<std::pair<const char*, Action>> PanelSteps() {
    const auto panel = [](const Row& r) {
        auto* p = dynamic_cast<skin::TsPanel*>(r.control);
        return p != nullptr && p->HandleAllocated() ? p : nullptr;
    };
    return {
        {"panel picture rebuilt",
         [panel](Row& r) {
             if (auto* p = panel(r)) {
                 p->SkinData()->BackgroundStale = true;
                 RedrawPanel(p);
             }
         }},
        {"panel painted directly",
         [panel](Row& r) {
             auto* p = panel(r);
             if (p == nullptr) return;
             p->SkinData()->SetCustomColor(true);
             RedrawPanel(p);
             if (!r.Gone()) p->SkinData()->SetCustomColor(false);
         }},
        {"panel printed",
         [panel](Row& r) {
             if (auto* p = panel(r)) PrintPanel(p);
         }},
        {"panel printed and painted without its skin",
         [panel](Row& r) {
             auto* p = panel(r);
             if (p == nullptr) return;
             const std::string section = p->SkinData()->SkinSection();
             p->SkinData()->SetSkinSection("");
             PrintPanel(p);
             if (r.Gone()) return;
             RedrawPanel(p);
             if (r.Gone()) return;
             p->SkinData()->SetSkinSection(section);
             RedrawPanel(p);
         }},
    };
}

// What a user or the program does less often: the page given the focus, a tab's close button,
// files dropped from another program, the form's animations and its outer borders.
std::vector<std::pair<const char*, Action>> LessOftenSteps() {
    return {
        {"given the focus by the program, a key typed and the wheel turned",
         [](Row& r) {
             // A page is no tab stop: only a program gives it the focus.
             auto* w = dynamic_cast<TWinControl*>(r.control);
             if (w == nullptr || r.control == r.form) return;
             ShowSheet(r);
             if (!w->CanFocus()) return;
             w->SetFocus();
             Process();
             if (r.Gone()) return;
             Press('A');
             if (r.Gone()) return;
             MoveTo(r.Centre());
             win::presenter::MouseWheel(-1, r.Centre());
             Process();
             if (r.Gone()) return;
             r.away->SetFocus();
             Process();
         }},
        {"a tab's close button clicked",
         [](Row& r) {
             auto* pages = dynamic_cast<skin::TsPageControl*>(r.control);
             if (pages == nullptr) return;
             auto* page = new skin::TsTabSheet(r.form);
             page->SetPageControl(pages);
             page->SetCaption("Three");
             pages->SetShowCloseBtns(true);
             Process();
             if (r.Gone()) return;
             const TFreeWatch pageWatch(page);
             const win::RECT b = pages->BtnRect(page->TabIndex());
             const win::POINT at =
                 pages->ClientToScreen(win::POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
             MoveTo(at);
             if (r.Gone()) return;
             Click(at);
             if (r.Gone()) return;
             pages->SetShowCloseBtns(false);
             if (!pageWatch.Freed()) page->Free();
             Process();
         }},
        {"files dropped on it from another program",
         [](Row& r) {
             const PPropInfo accept = GetPropInfo(r.control, "AcceptFiles");
             if (accept == nullptr || accept->Kind != tkBool) return;
             SetOrdProp(r.control, accept, 1);
             win::presenter::DropFiles(r.Centre(), {std::string(QORVEL_SOURCE_DIR) + "/README.md"});
             Process();
             if (!r.Gone()) SetOrdProp(r.control, accept, 0);
         }},
        {"the form hidden and shown with its animations",
         [](Row& r) {
             skin::TmvAnimEffects* fx = skin::DefaultManager->AnimEffects();
             skin::TmvFormAnimation* const both[] = {fx->FormShow.get(), fx->FormHide.get()};
             struct Saved {
                 std::uint16_t time;
                 bool active;
                 skin::TmvAnimType mode;
             } saved[2];
             for (int i = 0; i < 2; ++i) {
                 saved[i] = {both[i]->Time, both[i]->Active, both[i]->Mode};
                 both[i]->Time = 120;
                 both[i]->Active = true;
                 both[i]->Mode = skin::atFading;
             }
             r.form->Hide();
             Process();
             if (!r.Gone()) {
                 r.form->Show();
                 Process();
             }
             for (int i = 0; i < 2; ++i) {
                 both[i]->Time = saved[i].time;
                 both[i]->Active = saved[i].active;
                 both[i]->Mode = saved[i].mode;
             }
         }},
        {"the form's outer borders turned on and pointed at",
         [](Row& r) {
             skin::DefaultManager->SetExtendedBorders(true);
             Process();
             if (r.Gone()) return;
             // The shadow beside the form's left edge: the outer borders' window.
             win::RECT f;
             win::GetWindowRect(r.form->Handle(), &f);
             MoveTo(win::POINT{f.left - 4, (f.top + f.bottom) / 2});
             if (r.Gone()) return;
             MoveTo(r.Away());
             if (r.Gone()) return;
             skin::DefaultManager->SetExtendedBorders(false);
             Process();
         }},
    };
}

// The script with the less frequent steps and the panel's path steps before the form is closed (its
// last step).
std::vector<std::pair<const char*, Action>> FullScript() {
    auto script = Script();
    auto less = LessOftenSteps();
    script.insert(script.end() - 1, less.begin(), less.end());
    auto panel = PanelSteps();
    script.insert(script.end() - 1, panel.begin(), panel.end());
    return script;
}

bool PathStep(const char* name) {
    return std::strncmp(name, kPathStep, std::strlen(kPathStep)) == 0;
}

// ---------------------------------------------------------------------------------------------
// The rows.

constexpr int kPassed = 0, kEventNotRaised = 3, kNotFreed = 4;

// The folder the shell views show, made by the share (RunShare): folders with folders inside, a
// few levels below the share's own folder, so that a view's way up stays in it.
std::string& ShellRoot() {
    static std::string root;
    return root;
}

// The places a control of some classes needs, and the content that lets the script reach its events.
void Furnish(TForm* form, TControl* c) {
    if (auto* sheet = dynamic_cast<TTabSheet*>(c)) {
        auto* pages = new TPageControl(form);
        pages->SetParent(form);
        pages->SetBounds(10, 10, 260, 200);
        sheet->SetPageControl(pages);
        auto* second = new TTabSheet(form);
        second->SetPageControl(pages);
        return;
    }
    if (auto* button = dynamic_cast<TToolButton*>(c)) {
        auto* bar = new TToolBar(form);
        bar->SetParent(form);
        button->SetParent(bar);
        return;
    }
    if (auto* w = dynamic_cast<TWinControl*>(c); w != nullptr && c->Parent() == nullptr) w->SetParent(form);
    if (c->Parent() == nullptr) c->SetParent(form);
    if (dynamic_cast<TCustomForm*>(c) == nullptr)
        c->SetBounds(20, 20, 220, c->InheritsFrom("TSplitter") || c->InheritsFrom("TsSplitter") ? 160 : 140);
    try {
        if (PPropInfo caption = GetPropInfo(c, "Caption"); caption != nullptr && caption->Kind == tkString)
            SetStrProp(c, caption, "Caption");
    } catch (const Exception&) {
        // A numeric edit takes no word for its text.
    }
    if (IsPublishedProp(c, "Items")) {
        if (auto* items = dynamic_cast<TStrings*>(GetObjectProp(c, "Items")))
            for (const char* s : {"One", "Two", "Three"}) items->Add(s);
    }
    if (auto* ex = dynamic_cast<TCustomComboBoxEx*>(c); ex != nullptr && ex->ItemsEx()->Count() == 0)
        for (const char* item : {"One", "Two", "Three"}) ex->ItemsEx()->AddItem(item, -1, -1, -1, 0, nullptr);
    if (IsPublishedProp(c, "Lines")) {
        // More lines than the control shows, so that keys and the wheel scroll it.
        if (auto* lines = dynamic_cast<TStrings*>(GetObjectProp(c, "Lines")))
            for (int i = 0; i < 30; ++i) lines->Add("Line " + std::to_string(i));
        if (PPropInfo bars = GetPropInfo(c, "ScrollBars"); bars != nullptr && bars->Kind == tkEnumeration)
            SetEnumProp(c, "ScrollBars", "ssVertical");
    }
    if (auto* box = dynamic_cast<TScrollBox*>(c)) {
        // Content larger than the box, so that it scrolls.
        auto* content = new TPanel(form);
        content->SetParent(box);
        content->SetBounds(150, 300, 40, 300);
    }
    if (auto* list = dynamic_cast<TCustomListView*>(c)) {
        if (IsPublishedProp(c, "ViewStyle")) SetEnumProp(c, "ViewStyle", "vsReport");
        for (const char* s : {"Name", "Value"}) {
            TListColumn* col = list->Columns()->Add();
            col->SetCaption(s);
            col->SetWidth(80);
        }
        for (const char* s : {"One", "Two", "Three"}) {
            TListItem* item = list->Items()->Add();
            if (item == nullptr) break;  // a view that fills itself (the shell's)
            item->SetCaption(s);
            item->SubItems()->Add("Sub");
        }
    }
    if (auto* tree = dynamic_cast<TCustomTreeView*>(c)) {
        TTreeNode* one = tree->Items()->Add(nullptr, "One");
        tree->Items()->AddChild(one, "Child");
        tree->Items()->Add(nullptr, "Two");
    }
    if (auto* tabs = dynamic_cast<TTabControl*>(c))
        for (const char* s : {"One", "Two"}) tabs->Tabs()->Add(s);
    if (auto* pages = dynamic_cast<TPageControl*>(c))
        for (int i = 0; i < 2; ++i) {
            auto* sheet = new TTabSheet(form);
            sheet->SetPageControl(pages);
            sheet->SetCaption(i == 0 ? "One" : "Two");
        }
    if (auto* bar = dynamic_cast<TStatusBar*>(c))
        for (const char* s : {"One", "Two"}) {
            TStatusPanel* p = bar->Panels()->Add();
            p->SetText(s);
            p->SetWidth(80);
        }
    if (auto* bar = dynamic_cast<TToolBar*>(c))
        for (int i = 0; i < 2; ++i) {
            auto* b = new TToolButton(form);
            b->SetParent(bar);
        }
    if (!ShellRoot().empty() &&
        (c->InheritsFrom("TmvCustomShellTreeView") || c->InheritsFrom("TmvCustomShellListView") ||
         c->InheritsFrom("TmvCustomShellComboBox")))
        SetStrProp(c, "Root", ShellRoot());
    if (c->InheritsFrom("TSplitter") || c->InheritsFrom("TsSplitter")) {
        // A splitter moves the control aligned before it.
        auto* left = new TPanel(form);
        left->SetParent(form);
        left->SetBounds(0, 0, 100, 100);
        left->SetAlign(alLeft);
        c->SetLeft(100);
        c->SetAlign(alLeft);
    }
}

struct Share {
    std::string out;  // one line per finding
    void Note(const std::string& line) { out += line + "\n"; }
};

struct Setup {
    TForm* form = nullptr;
    TControl* control = nullptr;
    TButton* away = nullptr;
    TForm* other = nullptr;
    skin::TsSkinProvider* provider = nullptr;
};

// Makes the class's control on a skinned form (a form class: the form itself), shown.
Setup Prepare(TClass cls) {
    Setup s;
    const bool isForm = cls->InheritsFrom(TForm::StaticClass());
    TObject* made = cls->Creator()(Application);
    s.form = isForm ? static_cast<TForm*>(made) : new TForm(Application);
    s.control = static_cast<TControl*>(made);
    s.form->SetBounds(40, 40, 480, 360);
    s.form->SetCaption("Form");
    s.provider = new skin::TsSkinProvider(s.form);
    s.away = new TButton(s.form);
    s.away->SetParent(s.form);
    s.away->SetBounds(380, 300, 80, 26);
    s.away->SetCaption("Away");
    if (!isForm) Furnish(s.form, s.control);
    s.away->SetTabOrder(s.form->ControlCount() > 1 ? 1 : 0);
    s.other = new TForm(Application);
    s.other->SetBounds(300, 300, 200, 120);
    s.form->Show();
    Process();
    return s;
}

constexpr int kStuck = 6;

// The idle calls of the loops the script opened (see below); a row starts counting anew.
int g_idle = 0;

// A loop of its own that an action opened (a menu, a modal form, a popup's loop) waits for input
// the script gives only after the action: once the loop has nothing to do, its timers run first,
// then the menu ends, a modal form is cancelled or Escape is pressed; a loop that still goes on
// ends the process.
void EndLoopsTheScriptOpens(TestClock& clock) {
    win::loop::SetIdleHook([&clock]() {
        ++g_idle;
        if (g_idle > 2000) _exit(kStuck);
        if (g_idle % 4 != 0) {
            if (const std::uint64_t due = win::loop::NextTimerDueMs(); due > clock.Now()) {
                clock.Move(due - clock.Now());
                return;
            }
        }
        if (win::InMenuLoop()) {
            win::EndMenu();
            return;
        }
        for (int i = 0; i < Screen->CustomFormCount(); ++i)
            if (TCustomForm* f = Screen->CustomForms(i); (f->FormState() & FormStateBit(fsModal)) != 0) {
                f->SetModalResult(mrCancel);
                return;
            }
        win::presenter::Key(win::VK_ESCAPE, true);
        win::presenter::Key(win::VK_ESCAPE, false);
    });
}

Row RowOf(const Setup& s, Freer* freer, TFreeWatch* controlWatch, TFreeWatch* formWatch, TestClock& clock) {
    Row r{s.form, s.control, s.away, s.other, freer, controlWatch, formWatch, &clock, {}};
    const win::POINT origin = s.control->ClientToScreen(win::POINT{0, 0});
    r.screen = win::RECT{origin.x, origin.y, origin.x + s.control->ClientWidth(),
                         origin.y + s.control->ClientHeight()};
    return r;
}

std::string Describe(int status) {
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "never ended" : "signal " + std::to_string(WTERMSIG(status));
    switch (WEXITSTATUS(status)) {
        case kEventNotRaised:
            return "the event was not raised again in the row";
        case kNotFreed:
            return "the victim was not freed";
        case kStuck:
            return "a loop the script opened never ended";
        default:
            return "exit code " + std::to_string(WEXITSTATUS(status));
    }
}

bool Passed(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == kPassed;
}

// The registered control classes (and form classes) that can be made by name.
std::vector<TClass> ControlClasses() {
    std::vector<TClass> classes;
    for (TClass c : GetRegisteredClasses())
        if (c->Creator() != nullptr && c->InheritsFrom(TControl::StaticClass())) classes.push_back(c);
    return classes;
}

std::vector<PPropInfo> EventsOf(TClass cls) {
    std::vector<PPropInfo> events;
    for (PPropInfo p : GetPropList(cls))
        if (p->Kind == tkMethod && p->SetMethod) events.push_back(p);
    return events;
}

// The class whose rows also take the provider's own published events (bound on the provider of
// the row's form): the provider is the same on every form, so one class's form is enough.
constexpr const char* kProviderHost = "TButton";

// One event of the class process: the component it is published on and its property.
struct Target {
    TComponent* object;
    PPropInfo event;
    std::string name;  // "Class.Event"
};

// The process of one class, with every event bound to a tap: a recording run of the script tells
// at which step each event is first raised (`first`); then the script runs again and, at the start
// of each step, forks the rows of the events first raised there, one process per victim; a row
// goes on with the script, and its tap frees the victim (`row` >= 0: only the row's tap frees).
// Rows are forked between steps, never inside a handler: a fork there would leave the row a lock
// the parent held (a canvas painting), which the row could never take again.
struct ClassRun {
    const Setup* setup = nullptr;
    bool isForm = false;
    std::vector<Target> targets;
    std::vector<Tap> taps;
    std::vector<int> first;               // the step that first raised each event, or -1
    std::vector<std::uint64_t> raisedAt;  // per event, a bit per step that raised it (path steps)
    bool recording = false;
    std::size_t step = 0;  // the script's step now
    Freer freer;           // the script's: `ran` once a row's victim was freed
    int rows = 0;
    // In a row:
    int row = -1;
    Victim victim = Victim::Control;
    TComponent* pending = nullptr;  // the victim until the handler frees it
    TFreeWatch* victimWatch = nullptr;
};
ClassRun* g_run = nullptr;

TComponent* VictimOf(const Setup& s, Victim v) {
    switch (v) {
        case Victim::Control:
        case Victim::ControlDelete:
            return s.control;
        case Victim::FormFree:
        case Victim::FormRelease:
        case Victim::FormDelete:
            return s.form;
        case Victim::Provider:
        case Victim::ProviderDelete:
            return s.provider;
    }
    return nullptr;
}

bool ByDelete(Victim v) {
    return v == Victim::ControlDelete || v == Victim::FormDelete || v == Victim::ProviderDelete;
}

// The rows by a plain delete run only with QORVEL_EVENT_TABLE_DELETE set, and only in a build
// with its checks (not NDEBUG): several frames still touch a control that a handler deleted (see
// docs/architecture.md, Tests).
bool DeleteRowsAsked() {
#ifdef NDEBUG
    return false;
#else
    static const bool asked = std::getenv("QORVEL_EVENT_TABLE_DELETE") != nullptr;
    return asked;
#endif
}

// The victims of a row: a form class's control is its form. A plain delete that no frame can
// survive stops a build with its checks ("freed during its own dispatch: use Free()"), which the
// row takes for a pass; a build without them (NDEBUG) cannot tell such a delete from one the
// frames survive, so it leaves the rows by delete out.
std::vector<Victim> VictimsOf(bool isForm) {
    std::vector<Victim> victims;
    for (Victim v : {Victim::Control, Victim::FormFree, Victim::FormRelease, Victim::Provider,
                     Victim::ControlDelete, Victim::FormDelete, Victim::ProviderDelete}) {
        if (isForm && (v == Victim::Control || v == Victim::ControlDelete)) continue;
        if (ByDelete(v) && !DeleteRowsAsked()) continue;
        victims.push_back(v);
    }
    return victims;
}

// In a row: the row's handler frees its victim once.
void FreeVictim(ClassRun& c) {
    TComponent* v = std::exchange(c.pending, nullptr);
    if (v == nullptr) return;
    c.freer.ran = true;
    switch (c.victim) {
        case Victim::FormRelease:
            static_cast<TCustomForm*>(v)->Release();
            break;
        case Victim::ControlDelete:
        case Victim::FormDelete:
        case Victim::ProviderDelete:
            delete v;
            break;
        default:
            v->Free();
            break;
    }
}

constexpr const char* kStopOfDelete = "freed during its own dispatch: use Free()";

// Reads what a row wrote to its standard error (its sanitizer report) until the row ends.
std::string ReadAll(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// The first line of a sanitizer's report, or of the stop, for the finding.
std::string Gist(const std::string& err) {
    for (const char* mark : {"ERROR: AddressSanitizer", "runtime error:", kStopOfDelete, "SUMMARY:"})
        if (const std::size_t at = err.find(mark); at != std::string::npos) {
            const std::size_t begin = err.rfind('\n', at);
            const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
            return ": " + err.substr(from, err.find('\n', at) - from);
        }
    return "";
}

// The rows of event `index`, forked at the start of the step that first raises it. Each row
// returns to the script, its tap frees the victim as the event is raised, the script ends its
// input as the victim is gone (Row::Gone), and the row ends in EndRow. `alone`: the recording
// did not see the event raised with every event bound, so the rows run from the script's start
// with only the event bound (and OnDragOver, which takes the drag for a drop); false when the
// event is not raised that way either.
// `step`: the path step the rows are forked at (named in a finding), or null.
bool ForkRows(ClassRun& c, int index, bool alone = false, const char* step = nullptr) {
    const Target& t = c.targets[static_cast<std::size_t>(index)];
    for (Victim v : VictimsOf(c.isForm)) {
        int fds[2];
        if (pipe(fds) != 0) {
            std::printf("FAIL %s: no pipe\n", t.name.c_str());
            return true;
        }
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            dup2(fds[1], STDERR_FILENO);
            close(fds[1]);
            alarm(60);  // a row that never ends fails as a signal
            g_idle = 0;
            c.row = index;
            c.victim = v;
            c.pending = VictimOf(*c.setup, v);
            c.victimWatch = new TFreeWatch(c.pending);  // lives until the row's _exit
            if (alone)
                for (const Target& other : c.targets)
                    if (&other != &t && !(t.event->Name == "OnDragDrop" && other.object == t.object &&
                                          other.event->Name == "OnDragOver"))
                        SetMethodProp(other.object, other.event, TRawMethod{});
            return true;
        }
        close(fds[1]);
        const std::string err = ReadAll(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (alone && WIFEXITED(status) && WEXITSTATUS(status) == kEventNotRaised) return false;
        ++c.rows;
        if (Passed(status)) continue;
#ifndef NDEBUG
        if (ByDelete(v) && WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT &&
            err.find(kStopOfDelete) != std::string::npos)
            continue;
#endif
        std::fputs(err.c_str(), stderr);
        std::printf("FAIL %s/%s%s%s: %s%s\n", t.name.c_str(), kVictimNames[static_cast<int>(v)],
                    step != nullptr ? " at " : "", step != nullptr ? step : "", Describe(status).c_str(),
                    Gist(err).c_str());
    }
    std::fflush(nullptr);
    return true;
}

void Tap::Raised(int index) {
    ClassRun& c = *g_run;
    if (c.row >= 0 && index == c.row) FreeVictim(c);
    int& first = c.first[static_cast<std::size_t>(index)];
    if (c.recording && first < 0) first = static_cast<int>(c.step);
    if (c.recording && c.step < 64) c.raisedAt[static_cast<std::size_t>(index)] |= std::uint64_t{1} << c.step;
}

// The end of a row, once the script stopped: the message loop frees what was freed later, what
// is left answers a repaint and goes, and the process ends without its exit's work (_exit: no
// destructors, no leak check; the row's finding is a use of freed memory, reported as it happens).
[[noreturn]] void EndRow(ClassRun& c, const Row& r) {
    Process();
    if (!c.freer.ran) _exit(kEventNotRaised);
    const bool freed = c.victimWatch->Freed();
    if (!r.formWatch->Freed()) {
        win::RedrawWindow(c.setup->form->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                              win::RDW_FRAME);
        Process();
    }
    if (!r.formWatch->Freed()) {
        delete c.setup->form;
        Process();
    }
    std::fflush(nullptr);
    _exit(!freed ? kNotFreed : kPassed);
}

// The rows of one class, in a process of its own.
void RunClass(TClass cls, TestClock& clock) {
    alarm(600);  // a class whose script never ends fails as a signal
    Setup s = Prepare(cls);
    ClassRun c;
    c.setup = &s;
    c.isForm = cls->InheritsFrom(TForm::StaticClass());
    const auto add = [&](TComponent* object, TClass of) {
        for (PPropInfo event : EventsOf(of)) {
            const std::string name = of->Name() + "." + event->Name;
            if (BinderFor(*event->MethodSignature) == nullptr)
                std::printf("FAIL %s: no binder for the signature %s\n", name.c_str(),
                            event->MethodSignature->name());
            else
                c.targets.push_back(Target{object, event, name});
        }
    };
    add(s.control, cls);
    if (cls->Name() == kProviderHost) add(s.provider, s.provider->ClassType());
    c.taps.resize(c.targets.size());
    c.first.assign(c.targets.size(), -1);
    c.raisedAt.assign(c.targets.size(), 0);
    g_run = &c;
    for (std::size_t e = 0; e < c.targets.size(); ++e) {
        c.taps[e].index = static_cast<int>(e);
        SetMethodProp(c.targets[e].object, c.targets[e].event,
                      BinderFor(*c.targets[e].event->MethodSignature)->make(&c.taps[e]));
    }
    TFreeWatch controlWatch(s.control);
    TFreeWatch formWatch(s.form);
    Row r = RowOf(s, &c.freer, &controlWatch, &formWatch, clock);
    EndLoopsTheScriptOpens(clock);
    const auto script = FullScript();
    // Runs the script; between steps, the stepper forks the rows of the step.
    // The events the recording did not see raised, not on the skip list, run alone from the start
    // (a skip-listed event is taken for not raised when the recording did not see it: running each
    // alone would cost a whole script per event).
    std::vector<char> alone(c.targets.size(), 0);  // raised with only the event bound
    const auto listed = [&](std::size_t e) {
        const Target& t = c.targets[e];
        return SkipOf(t.name.substr(0, t.name.find('.')), t.event->Name) != nullptr;
    };
    const auto run = [&] {
        for (c.step = 0; c.step < script.size() && !r.Gone(); ++c.step) {
            if (!c.recording && c.step == 0)
                for (std::size_t e = 0; e < c.first.size() && c.row < 0; ++e)
                    if (c.first[e] < 0 && !listed(e))
                        alone[e] = ForkRows(c, static_cast<int>(e), true) ? 1 : 0;
            const bool path = c.step < 64 && PathStep(script[c.step].first);
            if (!c.recording)
                for (std::size_t e = 0; e < c.first.size() && c.row < 0; ++e)
                    if (c.first[e] == static_cast<int>(c.step) ||
                        (path && (c.raisedAt[e] >> c.step & 1) != 0))
                        ForkRows(c, static_cast<int>(e), false, path ? script[c.step].first : nullptr);
            try {
                script[c.step].second(r);
            } catch (const Exception&) {
                // The script's own call refused (focus on a hidden control): the row goes on.
            }
        }
        Process();
    };
    // The recording, in a process of its own (the stepper starts from the same state).
    int fds[2];
    if (pipe(fds) != 0) {
        std::printf("FAIL %s: no pipe\n", cls->Name().c_str());
        return;
    }
    std::fflush(nullptr);
    if (const pid_t pid = fork(); pid == 0) {
        close(fds[0]);
        c.recording = true;
        run();
        const auto bytes = static_cast<ssize_t>(c.first.size() * sizeof(int));
        const auto atBytes = static_cast<ssize_t>(c.raisedAt.size() * sizeof(std::uint64_t));
        _exit(write(fds[1], c.first.data(), static_cast<std::size_t>(bytes)) == bytes &&
                      write(fds[1], c.raisedAt.data(), static_cast<std::size_t>(atBytes)) == atBytes
                  ? kPassed
                  : 1);
    } else {
        close(fds[1]);
        const std::string got = ReadAll(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        const std::size_t firstBytes = c.first.size() * sizeof(int);
        if (!Passed(status) || got.size() != firstBytes + c.raisedAt.size() * sizeof(std::uint64_t)) {
            std::printf("FAIL %s: the recording run ended with %s\n", cls->Name().c_str(),
                        Describe(status).c_str());
            return;
        }
        std::memcpy(c.first.data(), got.data(), firstBytes);
        std::memcpy(c.raisedAt.data(), got.data() + firstBytes, got.size() - firstBytes);
    }
    run();
    if (c.row >= 0) EndRow(c, r);
    if (controlWatch.Freed() || formWatch.Freed())
        std::printf("FAIL %s: the script without a freeing handler freed its control or form\n",
                    cls->Name().c_str());
    for (std::size_t e = 0; e < c.targets.size(); ++e) {
        const Target& t = c.targets[e];
        const std::string owner = t.name.substr(0, t.name.find('.'));
        const char* skip = SkipOf(owner, t.event->Name);
        const bool raised = c.first[e] >= 0 || alone[e] != 0;
        if (raised && skip != nullptr)
            std::printf("FAIL %s: raised by the script, yet on the skip list (%s)\n", t.name.c_str(), skip);
        if (!raised && skip == nullptr)
            std::printf("FAIL %s: the script never raises it, and it is not on the skip list\n",
                        t.name.c_str());
    }
    std::printf("ROWS %d\n", c.rows);
    std::fflush(stdout);
}

// Runs `child` in a process of its own; its exit status.
int Fork(const std::function<void()>& child) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            child();
        } catch (const std::exception& e) {
            std::printf("FAIL %s\n", e.what());
        } catch (...) {
            std::printf("FAIL an exception\n");
        }
        std::fflush(stdout);
        _exit(kPassed);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Runs one share in the calling process (a child of the test's): one line per finding.
void RunShare(int share, Share& out) {
    win::ResetPlatformState();
    InitApplicationObjects();
    Application->SetMainForm(nullptr);
    TestClock clock;
    // Every dialog the script opens is cancelled (a message box, a file dialog).
    win::SetDialogHook([](win::HWND dlg) {
        if (auto* form = dynamic_cast<TCustomForm*>(TWinControl::FindControl(dlg)))
            form->SetModalResult(mrCancel);
        else
            win::EndDialog(dlg, win::IDCANCEL);
    });
    char made[] = "/tmp/qorvel-freed-XXXXXX";
    const std::filesystem::path shareFolder = mkdtemp(made) != nullptr ? made : "";
    if (!shareFolder.empty()) {
        // Two folders in each, a few levels down and up, so that whichever folder the keys open or
        // go back to, a list shows more than one item (a column's click sorts them).
        ShellRoot() = (shareFolder / "up/upper/shown").string();
        std::vector<std::filesystem::path> level{ShellRoot()};
        for (int depth = 0; depth < 4; ++depth) {
            std::vector<std::filesystem::path> next;
            for (const auto& at : level)
                for (const char* name : {"Alpha", "Beta"}) next.push_back(at / name);
            level = next;
        }
        for (const auto& leaf : level) std::filesystem::create_directories(leaf);
        for (const char* side : {"up/Side", "up/upper/Side"})
            std::filesystem::create_directories(shareFolder / side);
    }
    skin::SkinLibraryStartup();
    win::InitCommonControls();
    std::unique_ptr<skin::TsSkinManager> manager = diag::LoadDiagnostic();
    manager->SetAllowGlowing(false);

    // QORVEL_EVENT_TABLE_CLASS=<name> runs only that class's rows (in its share).
    const char* only = std::getenv("QORVEL_EVENT_TABLE_CLASS");
    const std::vector<TClass> classes = ControlClasses();
    for (std::size_t i = static_cast<std::size_t>(share); i < classes.size(); i += kShares) {
        TClass cls = classes[i];
        if (only != nullptr && cls->Name() != only) continue;
        const int status = Fork([&] { RunClass(cls, clock); });
        if (!Passed(status))
            out.Note("FAIL " + cls->Name() + ": the class's rows ended with " + Describe(status));
    }
    manager.reset();
    if (!shareFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(shareFolder, ignored);
    }
}

class FreedByAnyEvent : public ::testing::TestWithParam<int> {};

// The findings come back through a pipe: the share runs in a process of its own, so that the
// library's start-up and the rows' forms never reach the test program's other cases.
std::string RunInChild(const std::function<void(Share&)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "FAIL no pipe\n";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        Share share;
        body(share);
        std::fputs(share.out.c_str(), stdout);
        std::fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    std::string text = ReadAll(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!Passed(status)) text += "FAIL the share ended with " + Describe(status) + "\n";
    return text;
}

TEST_P(FreedByAnyEvent, EveryEventMayFreeItsControlItsFormOrItsProvider) {
    if (GetParam() < 0) {
        ADD_FAILURE() << "QORVEL_EVENT_TABLE=" << std::getenv("QORVEL_EVENT_TABLE")
                      << " is no slice: <k>/<n>, 0 <= k < n <= " << kShares;
        return;
    }
    const std::string findings = RunInChild([](Share& out) { RunShare(GetParam(), out); });
    int rows = 0;
    std::size_t from = 0;
    for (std::size_t nl; (nl = findings.find('\n', from)) != std::string::npos; from = nl + 1) {
        const std::string line = findings.substr(from, nl - from);
        if (line.rfind("FAIL ", 0) == 0) ADD_FAILURE() << line.substr(5);
        if (line.rfind("ROWS ", 0) == 0) rows += std::atoi(line.c_str() + 5);
    }
    RecordProperty("rows", rows);
}

// The shares this run takes, from QORVEL_EVENT_TABLE; unset, none (the table costs tens of
// processor minutes under the sanitizer, docs/architecture.md, Tests): "<k>/<n>" takes the slice k
// of n, the shares whose number leaves k divided by n (the part of the table a run can afford),
// any other value every share. A slice that makes no sense is the share -1, which fails.
std::vector<int> SharesAsked() {
    const char* asked = std::getenv("QORVEL_EVENT_TABLE");
    if (asked == nullptr || *asked == '\0') return {};
    int k = 0, n = 1;
    if (std::strchr(asked, '/') != nullptr) {
        char end = 0;
        if (std::sscanf(asked, "%d/%d%c", &k, &n, &end) != 2 || n < 1 || n > kShares || k < 0 || k >= n)
            return {-1};
    }
    std::vector<int> shares;
    for (int share = k; share < kShares; share += n) shares.push_back(share);
    return shares;
}

// A case is named by its share's number (Share/FreedByAnyEvent.*/<share>) whatever the slice: a
// ctest test per share picks its own by name (tests/skin/compound/CMakeLists.txt).
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FreedByAnyEvent);
INSTANTIATE_TEST_SUITE_P(Share, FreedByAnyEvent, ::testing::ValuesIn(SharesAsked()),
                         [](const ::testing::TestParamInfo<int>& shareInfo) {
                             return shareInfo.param < 0 ? std::string("BadSlice")
                                                        : std::to_string(shareInfo.param);
                         });

}  // namespace
}  // namespace qorvel::test::freed_by_any_event
