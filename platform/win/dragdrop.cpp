/*
 * Keeps a table of dropped file lists, keyed by a number that travels as the HDROP. DropFiles
 * looks for an accepting window, stores a Drop and posts its id; the receiver's queries look that
 * id up again on each call, and a finished or unknown one finds nothing. An entry stays until
 * DragFinish or ResetDrops removes it.
 */
#include "platform/win/dragdrop.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "platform/sys/utf8.h"
#include "platform/win/messages.h"

namespace win {
namespace {

struct Drop {
    std::vector<std::string> files;
    POINT client;
    bool inClient = false;
};

std::map<std::uintptr_t, Drop>& Drops() {
    static std::map<std::uintptr_t, Drop> drops;
    return drops;
}
// Ids are never reused, so a finished handle stays dead.
std::uintptr_t g_nextDrop = 0x4000;

Drop* FindDrop(HDROP drop) {
    auto it = Drops().find(reinterpret_cast<std::uintptr_t>(drop));
    return it == Drops().end() ? nullptr : &it->second;
}

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    if (!IsWindow(hwnd)) return;
    LONG_PTR ex = GetWindowLongPtr(hwnd, GWL_EXSTYLE);
    LONG_PTR want = accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES));
    if (want != ex) SetWindowLongPtr(hwnd, GWL_EXSTYLE, want);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    Drop* d = FindDrop(drop);
    if (!d) return 0;
    if (index == 0xFFFFFFFFu) return static_cast<UINT>(d->files.size());
    if (index >= d->files.size()) return 0;
    const std::string& name = d->files[index];
    if (!buffer) return static_cast<UINT>(name.size());
    // With size 0 the subtraction below would wrap around to the largest UINT.
    if (size == 0) return 0;
    std::size_t n = utf8::FitBytes(name, size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
    Drop* d = FindDrop(drop);
    if (!d || !point) return FALSE;
    *point = d->client;
    return d->inClient ? TRUE : FALSE;
}

void DragFinish(HDROP drop) {
    Drops().erase(reinterpret_cast<std::uintptr_t>(drop));
}

std::size_t PendingDrops() {
    return Drops().size();
}

namespace presenter {

HWND DropTargetAt(POINT screen) {
    for (HWND h = WindowFromPoint(screen); h; h = GetParent(h)) {
        // The first accepting window settles the search: if it is disabled the result is null, and
        // its parent is not tried.
        if (GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return IsWindowEnabled(h) ? h : nullptr;
        // GetParent of a popup gives its owner, so the climb stops at a window without WS_CHILD.
        if (!(GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return nullptr;
}

HWND DropFiles(POINT screen, const std::vector<std::string>& paths) {
    if (paths.empty()) return nullptr;
    HWND target = DropTargetAt(screen);
    if (!target) return nullptr;
    Drop d;
    d.files = paths;
    d.client = screen;
    ScreenToClient(target, &d.client);
    RECT cr;
    GetClientRect(target, &cr);
    // Right and bottom edges are exclusive. A drop on the title bar has a negative y and is still
    // delivered, with inClient false.
    d.inClient =
        d.client.x >= cr.left && d.client.x < cr.right && d.client.y >= cr.top && d.client.y < cr.bottom;
    std::uintptr_t id = g_nextDrop;
    g_nextDrop += 4;
    // Stored before posting, so the id is known by the time the message is handled; a failed post
    // takes it out again.
    Drops().emplace(id, std::move(d));
    if (!PostMessage(target, WM_DROPFILES, static_cast<WPARAM>(id), 0)) {
        Drops().erase(id);
        return nullptr;
    }
    return target;
}

}  // namespace presenter

namespace detail {
void ResetDrops() {
    Drops().clear();
}
}  // namespace detail
}  // namespace win
