/*
 * Tracks the forms, the active form and control, the cursor and the monitors. The form list holds
 * plain pointers, with the last activated form moved to the front, so a form has to be passed to
 * RemoveForm before it is destroyed. The monitor lookups first call RefreshMonitors, which
 * rebuilds the TMonitor objects only when the system reports other handles. A TMonitor stores no
 * geometry and asks the system on each call.
 */
#include "framework/vcl/forms.h"

#include <algorithm>

namespace fw {

using namespace win;

// ---- TScreen -------------------------------------------------------------------------------------------

TScreen::TScreen(TComponent* owner)
    : TComponent(owner), hintFont_(std::make_unique<TFont>()), menuFont_(std::make_unique<TFont>()) {}

TScreen::~TScreen() = default;

int TScreen::FormCount() const {
    int n = 0;
    for (TCustomForm* f : customForms_)
        if (dynamic_cast<TForm*>(f)) ++n;
    return n;
}

// The index counts only TForm objects. With a TForm A, another custom form and a TForm B in the
// list, Forms(1) is B while CustomForms(1) is the form between them. A negative or too large index
// matches nothing and ends in the exception.
TForm* TScreen::Forms(int index) const {
    int n = 0;
    for (TCustomForm* f : customForms_)
        if (auto* form = dynamic_cast<TForm*>(f)) {
            if (n == index) return form;
            ++n;
        }
    throw EListError(Format("List index out of bounds (%d)", {index}));
}

TCustomForm* TScreen::CustomForms(int index) const {
    if (index < 0 || index >= CustomFormCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return customForms_[static_cast<std::size_t>(index)];
}

TForm* TScreen::ActiveForm() const {
    return dynamic_cast<TForm*>(activeCustomForm_);
}

void TScreen::AddForm(TCustomForm* form) {
    customForms_.push_back(form);
}

// Also drops the active pointers that would otherwise dangle. The active control is handed to
// GetParentForm, so it must still be alive at this point. No change event is raised here.
void TScreen::RemoveForm(TCustomForm* form) {
    customForms_.erase(std::remove(customForms_.begin(), customForms_.end(), form), customForms_.end());
    if (activeCustomForm_ == form) activeCustomForm_ = nullptr;
    if (activeControl_ && fw::GetParentForm(activeControl_) == form) activeControl_ = nullptr;
}

// The pointer and the list order are both updated before the event, so a handler sees the new
// state. A null form is accepted: FormToFront does not find it and leaves the order alone.
void TScreen::SetActiveForm(TCustomForm* form) {
    if (activeCustomForm_ == form) return;
    activeCustomForm_ = form;
    FormToFront(form);
    OnActiveFormChange(this);
}

void TScreen::FormToFront(TCustomForm* form) {
    auto it = std::find(customForms_.begin(), customForms_.end(), form);
    if (it == customForms_.end()) return;
    // Erase and reinsert keeps the order of the others: moving C in A, B, C gives C, A, B.
    customForms_.erase(it);
    customForms_.insert(customForms_.begin(), form);
}

void TScreen::SetActiveControl(TWinControl* control) {
    if (activeControl_ == control) return;
    activeControl_ = control;
    OnActiveControlChange(this);
}

void TScreen::SetCursor(TCursor value) {
    cursor_ = value;
    if (value != crDefault)
        win::SetCursor(CursorHandle(value));
    else
        win::SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

int TScreen::Width() const {
    return GetSystemMetrics(SM_CXSCREEN);
}
int TScreen::Height() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

RECT TScreen::WorkAreaRect() const {
    MONITORINFO mi;
    // The point 0, 0 lies on the primary monitor, so this is the primary's work area; if the query
    // fails, the full screen size stands in.
    if (GetMonitorInfo(win::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi)) return mi.rcWork;
    return RECT{0, 0, Width(), Height()};
}

int TScreen::WorkAreaWidth() const {
    RECT r = WorkAreaRect();
    return r.right - r.left;
}
int TScreen::WorkAreaHeight() const {
    RECT r = WorkAreaRect();
    return r.bottom - r.top;
}

// Every monitor of the display, the primary first; the objects stay while the monitors do.
void TScreen::RefreshMonitors() const {
    std::vector<HMONITOR> now;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR m, HDC, RECT*, LPARAM data) {
            // The callback cannot capture, as the API takes a plain function pointer, so the
            // vector travels through the LPARAM. Returning TRUE continues the enumeration.
            reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(m);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&now));
    if (now.empty()) {
        if (HMONITOR primary = win::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY))
            now.push_back(primary);
    }
    // Handles are compared in order, and the size check comes first so that monitors_[i] stays in
    // range. Equal lists return early, which keeps TMonitor pointers already given out valid; any
    // difference destroys all the objects and builds new ones.
    bool same = now.size() == monitors_.size();
    for (std::size_t i = 0; same && i < now.size(); ++i) same = monitors_[i]->handle_ == now[i];
    if (same) return;
    monitors_.clear();
    for (std::size_t i = 0; i < now.size(); ++i) {
        monitors_.push_back(std::make_unique<TMonitor>(now[i]));
        monitors_.back()->num_ = static_cast<int>(i);
    }
}

int TScreen::MonitorCount() const {
    RefreshMonitors();
    return static_cast<int>(monitors_.size());
}

// The screen keeps ownership. The pointer is good only until a later refresh finds a changed
// monitor list.
TMonitor* TScreen::Monitors(int index) const {
    RefreshMonitors();
    if (index < 0 || index >= static_cast<int>(monitors_.size()))
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return monitors_[static_cast<std::size_t>(index)].get();
}

TMonitor* TScreen::MonitorFromWindow(HWND h) const {
    RefreshMonitors();
    HMONITOR m = win::MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST);
    for (auto& mon : monitors_)
        if (mon->handle_ == m) return mon.get();
    // Reached when the handle is not in the list just refreshed; the first monitor stands in, and
    // null is returned only if there is none.
    return monitors_.empty() ? nullptr : monitors_[0].get();
}

TMonitor* TScreen::MonitorFromPoint(POINT p) const {
    RefreshMonitors();
    HMONITOR m = win::MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST);
    for (auto& mon : monitors_)
        if (mon->handle_ == m) return mon.get();
    return monitors_.empty() ? nullptr : monitors_[0].get();
}

// Queried each time, so a new resolution shows up even when the handle, and with it this object,
// stays the same.
RECT TMonitor::BoundsRect() const {
    MONITORINFO mi;
    if (GetMonitorInfo(handle_, &mi)) return mi.rcMonitor;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT TMonitor::WorkareaRect() const {
    MONITORINFO mi;
    if (GetMonitorInfo(handle_, &mi)) return mi.rcWork;
    return BoundsRect();
}

int TMonitor::Width() const {
    RECT r = BoundsRect();
    return r.right - r.left;
}
int TMonitor::Height() const {
    RECT r = BoundsRect();
    return r.bottom - r.top;
}
bool TMonitor::Primary() const {
    MONITORINFO mi;
    return GetMonitorInfo(handle_, &mi) && (mi.dwFlags & MONITORINFOF_PRIMARY);
}

}  // namespace fw
