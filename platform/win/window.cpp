// Window classes, the window table, creation and destruction, window and class longs, text,
// properties, atoms, and the window tree.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/sys/utf8.h"
#include "platform/win/internal.h"
#include "platform/win/presenter.h"

namespace win {
namespace detail {
namespace {

// The string atoms, in two maps that are filled together: byName finds an atom without regard to
// ASCII case, names keeps the spelling first given. The mutex guards both maps and the counter.
struct Atoms {
    std::mutex mutex;
    std::map<std::string, ATOM> byName;  // lower-case name
    std::map<ATOM, std::string> names;
    // Numbers below 0xC000 are integer atoms, which stand for themselves and need no entry.
    ATOM next = 0xC000;
};

Atoms& TheAtoms() {
    static Atoms a;
    return a;
}

// The window map owns the Wnd objects, so a raw Wnd pointer is good until FreeWindow erases its
// entry. The desktop is kept apart from the map, which is why Find does not return it and FindAny
// does.
struct Tables {
    std::unordered_map<std::uintptr_t, std::unique_ptr<Wnd>> windows;
    std::uintptr_t nextHandle = 0x10000;
    std::map<std::string, std::shared_ptr<WndClass>> classes;  // lower-case name
    std::unique_ptr<Wnd> desktop;
    // Windows created under HWND_MESSAGE. They have no parent but are missing from the top-level
    // list, so EnumWindows does not meet them.
    std::vector<HWND> messageOnly;
};

Tables& T() {
    static Tables* t = new Tables;  // never destroyed: windows may be touched during exit
    return *t;
}

std::uintptr_t Key(HWND h) {
    return reinterpret_cast<std::uintptr_t>(h);
}

// Handles are plain numbers, not addresses. The counter just moves forward, so an old handle fails
// in Find instead of reaching a newer window.
HWND NewHandle() {
    Tables& t = T();
    HWND h = reinterpret_cast<HWND>(t.nextHandle);
    t.nextHandle += 4;
    return h;
}

// "#12345" names an integer atom, as MAKEINTATOM(12345) does (the system classes "#32768" for popup
// menus and "#32770" for dialogs are known by both). Returns 0 for other names.
ATOM NumericAtom(LPCSTR name) {
    if (!name || IsIntAtom(name) || name[0] != '#' || !name[1]) return 0;
    unsigned long v = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        v = v * 10 + static_cast<unsigned long>(*p - '0');
        // Tested after each digit, which stops long before v could overflow. "#49151" is the
        // largest number accepted; "#49152" is 0xC000 and gives 0.
        if (v >= 0xC000) return 0;
    }
    return static_cast<ATOM>(v);
}

// Brings the ways of naming a class to one key. MAKEINTATOM(32770) and "#32770" both give
// "#32770", and a string atom gives its name in lower case, so a class registered by name is also
// found by its atom. An empty key means no name.
std::string ClassKey(LPCSTR name) {
    if (!name) return std::string();
    if (IsIntAtom(name)) {
        ATOM a = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        std::lock_guard<std::mutex> lock(TheAtoms().mutex);
        auto it = TheAtoms().names.find(a);
        if (it == TheAtoms().names.end()) return "#" + std::to_string(a);
        return ToLowerAscii(it->second);
    }
    return ToLowerAscii(name);
}

// Strings become lower case and integer atoms become "#" and their number. A null or empty name
// gives an empty key, which the property calls refuse.
std::string PropKey(LPCSTR name) {
    if (!name) return std::string();
    if (IsIntAtom(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    return ToLowerAscii(name);
}

std::shared_ptr<WndClass> FindClass(LPCSTR name) {
    std::string key = ClassKey(name);
    if (key.empty()) return nullptr;
    auto it = T().classes.find(key);
    return it == T().classes.end() ? nullptr : it->second;
}

}  // namespace

// Changes just A to Z, whatever the locale, so the bytes of non-ASCII UTF-8 characters pass
// through unaltered.
std::string ToLowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Such a value is a number carried in a pointer, not an address, so callers must test this before
// they read the name as a string. Null is not an atom.
bool IsIntAtom(LPCSTR p) {
    return p && reinterpret_cast<std::uintptr_t>(p) < 0x10000;
}

// Makes the desktop on first use and refreshes its rectangles on each call, so a changed screen
// size shows without any notice. The object stays the same.
Wnd* Desktop() {
    Tables& t = T();
    if (!t.desktop) {
        auto d = std::make_unique<Wnd>();
        d->handle = NewHandle();
        d->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        SIZE s = GetScreenSize();
        d->window = RECT{0, 0, s.cx, s.cy};
        d->client = d->window;
        d->text = "";
        auto cls = std::make_shared<WndClass>();
        cls->name = "#32769";
        d->cls = cls;
        t.desktop = std::move(d);
    }
    SIZE s = GetScreenSize();
    t.desktop->window = RECT{0, 0, s.cx, s.cy};
    t.desktop->client = t.desktop->window;
    return t.desktop.get();
}

bool IsDesktop(HWND h) {
    // Before the desktop window is made no handle is its.
    const Tables& t = T();
    return h && t.desktop && h == t.desktop->handle;
}

#ifndef NDEBUG
// Built when NDEBUG is not defined. It stops the process at the offending call, so that a call
// from the wrong thread shows in a debug run. A null window and one without a thread id pass.
void CheckWindowThread(const Wnd* w, const char* call) {
    if (!w || !w->threadId || w->threadId == GetCurrentThreadId()) return;
    std::fprintf(stderr, "%s: the window belongs to thread %lu, called from thread %lu\n", call,
                 static_cast<unsigned long>(w->threadId), static_cast<unsigned long>(GetCurrentThreadId()));
    std::abort();
}
#endif

namespace {

// Windows destroyed so far: a window found once is remembered per thread (a paint walks the same
// windows again and again) until any window is destroyed.
std::atomic<std::uint64_t> g_windowsDestroyed{0};

// Source of the childLayout stamps. One counter serves all windows, so no two windows are given
// the same number.
std::atomic<std::uint64_t> g_layoutVersion{0};

// Source of the lookStamp values. The first one handed out is 1, which leaves 0 for a window that
// does not exist.
std::atomic<std::uint64_t> g_lookVersion{0};

// Source of the shapeStamp values, stored on the top-level window of a tree.
std::atomic<std::uint64_t> g_shapeVersion{0};

// One slot of the per-thread cache in Find. It counts while its destroyed number equals the global
// count; key 0 marks an unused slot, as Find refuses the null handle.
struct FoundWindow {
    std::uintptr_t key = 0;
    Wnd* wnd = nullptr;
    std::uint64_t destroyed = 0;
};

}  // namespace

// Looks in a small per-thread cache before the table. Handle 0x10000 falls into slot 0, 0x10004
// into slot 1, and 0x11000 into slot 0 again, where it replaces the earlier entry. Failed lookups
// are not remembered. Destroying a window outdates the slots of all threads at once, because the
// count no longer matches.
Wnd* Find(HWND h) {
    if (!h) return nullptr;
    const std::uintptr_t k = Key(h);
    // Handles are handed out in steps of 4, so recent windows fall into different places.
    thread_local std::array<FoundWindow, 1024> found;
    FoundWindow& f = found[(k >> 2) % found.size()];
    // Read before the table, so that an entry filled while a window is being destroyed carries the
    // older count and is not used afterwards.
    const std::uint64_t destroyed = g_windowsDestroyed.load(std::memory_order_acquire);
    if (f.key == k && f.destroyed == destroyed) return f.wnd;
    auto& w = T().windows;
    auto it = w.find(k);
    if (it == w.end()) return nullptr;
    f = FoundWindow{k, it->second.get(), destroyed};
    return f.wnd;
}

std::uint64_t ChildLayoutOf(const Wnd* parent) {
    return parent->childLayout.load(std::memory_order_acquire);
}

std::uint64_t WindowsDestroyed() {
    return g_windowsDestroyed.load(std::memory_order_acquire);
}

void NoteChildrenChanged(Wnd* parent) {
    // A new number each time, so that a stamp once seen never comes back.
    if (parent) {
        parent->childLayout.store(g_layoutVersion.fetch_add(1, std::memory_order_acq_rel) + 1,
                                  std::memory_order_release);
        NoteShapeChanged(parent);
    }
}

// A window's place belongs to the layout of its parent, so the parent gets the new stamp. A
// top-level window has no parent here, and the second call covers it.
void NoteLayoutChanged(const Wnd* w) {
    if (!w) return;
    NoteChildrenChanged(ParentOf(const_cast<Wnd*>(w)));
    NoteShapeChanged(w);  // a top-level window sized
}

// The stamp is kept on the top of the tree, so that one comparison there reveals a change at any
// depth below it.
void NoteShapeChanged(const Wnd* w) {
    Wnd* top = const_cast<Wnd*>(w);
    if (!top) return;
    while (Wnd* p = ParentOf(top)) top = p;
    top->shapeStamp.store(g_shapeVersion.fetch_add(1, std::memory_order_acq_rel) + 1,
                          std::memory_order_release);
}

// Stamps w and the children that meet area, or all children if area is null; a child reached is
// stamped with its whole subtree. The area is in w's window coordinates.
void NoteLookChanged(Wnd* w, const Region* area) {
    if (!w) return;
    w->lookStamp = g_lookVersion.fetch_add(1, std::memory_order_relaxed) + 1;
    // Children are placed in client coordinates, so they are shifted to match area: with the
    // client 4 right of and 23 below the window's corner, a child at (10, 10) is compared at (14,
    // 33).
    const int dx = w->client.left - w->window.left, dy = w->client.top - w->window.top;
    for (HWND c : w->children) {
        Wnd* k = Find(c);
        if (!k || (area && !area->Intersects(RectOffset(k->window, dx, dy)))) continue;
        NoteLookChanged(k, nullptr);
    }
}

// Leaves the children alone, unlike NoteLookChanged. Null is accepted, so the result of Find can
// be passed straight in.
void NoteTextChanged(Wnd* w) {
    if (w) w->lookStamp = g_lookVersion.fetch_add(1, std::memory_order_relaxed) + 1;
}

Wnd* FindAny(HWND h) {
    if (IsDesktop(h)) return Desktop();
    return Find(h);
}

// The top-level windows are the desktop's children, front of the list topmost. Their own parent
// field is null all the same, which is what ends the climbs through parents.
std::vector<HWND>& TopLevels() {
    return Desktop()->children;
}

// Returns the live list, so a caller that runs window procedures or callbacks while walking it
// must copy it first. Null and the desktop mean the top-level windows; an unknown handle gives a
// shared list that is emptied on each such call.
std::vector<HWND>& ChildList(HWND h) {
    if (!h || IsDesktop(h)) return TopLevels();
    Wnd* w = Find(h);
    static std::vector<HWND> empty;
    empty.clear();
    return w ? w->children : empty;
}

// Works from the parent the window has now. A parentless window counts as top-level unless it is
// already in the message-only list, so CreateWindowEx puts a new message-only window there itself.
std::vector<HWND>& SiblingsOf(Wnd* w) {
    if (!w->parent) {
        if (std::find(T().messageOnly.begin(), T().messageOnly.end(), w->handle) != T().messageOnly.end())
            return T().messageOnly;
        return TopLevels();
    }
    return ChildList(w->parent);
}

// Null for a top-level window: the desktop is not returned as a parent.
Wnd* ParentOf(Wnd* w) {
    return w && w->parent ? Find(w->parent) : nullptr;
}

// Adds up the client offsets along the chain of parents, as each is relative to the client area
// above. A top-level client at (104, 123) holding a child client at (10, 20) gives (114, 143).
POINT ClientOriginOnScreen(Wnd* w) {
    POINT p{0, 0};
    while (w && !IsDesktop(w->handle)) {
        p.x += w->client.left;
        p.y += w->client.top;
        w = ParentOf(w);
    }
    return p;
}

// The outer corner, frame included: the window's own offset is added to the client origin of its
// parent, not to its own client origin.
POINT WindowOriginOnScreen(Wnd* w) {
    if (!w) return POINT{};
    if (IsDesktop(w->handle)) return POINT{0, 0};
    POINT p = ClientOriginOnScreen(ParentOf(w));
    return POINT{p.x + w->window.left, p.y + w->window.top};
}

RECT WindowRectScreen(Wnd* w) {
    POINT o = WindowOriginOnScreen(w);
    return RECT{o.x, o.y, o.x + (w->window.right - w->window.left), o.y + (w->window.bottom - w->window.top)};
}

// Gives null if a parent in the chain no longer exists, so the result needs a check unless the
// chain is known to be whole.
Wnd* TopLevelOf(Wnd* w) {
    while (w && w->parent) w = Find(w->parent);
    return w;
}

// Measured from the outer corner of the top-level window, not from its client area.
POINT OriginInTopLevel(Wnd* w) {
    Wnd* top = TopLevelOf(w);
    POINT a = WindowOriginOnScreen(w);
    POINT b = WindowOriginOnScreen(top);
    return POINT{a.x - b.x, a.y - b.y};
}

// A window shows if it and all its ancestors have WS_VISIBLE. A null window or a chain with a
// missing parent counts as hidden.
bool IsVisibleChain(Wnd* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (!w->parent) return true;
        w = Find(w->parent);
    }
    return false;
}

namespace {

// The size includes the terminating zero. A size of 4 leaves 3 bytes, so two ASCII letters
// followed by a two-byte character come out as the two letters, and copied is 2. Without a usable
// buffer copied is 0.
void CopyText(const std::string& text, LPSTR buffer, int size, int* copied) {
    *copied = 0;
    if (!buffer || size <= 0) return;
    // Never cut a UTF-8 sequence in half.
    std::size_t n = utf8::FitBytes(text, static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    *copied = static_cast<int>(n);
}

// Must run while w->parent still names the old parent, because SiblingsOf picks the list from it.
void UnlinkFromSiblings(Wnd* w) {
    auto& sib = SiblingsOf(w);
    sib.erase(std::remove(sib.begin(), sib.end(), w->handle), sib.end());
    NoteLayoutChanged(w);
}

// Inserts w into its sibling list honouring topmost windows for top-levels.
void LinkAtTop(Wnd* w) {
    auto& sib = SiblingsOf(w);
    sib.erase(std::remove(sib.begin(), sib.end(), w->handle), sib.end());
    auto pos = sib.begin();
    // A top-level window that is not topmost goes below the leading run of topmost ones: with T1,
    // T2, A in the list, the new window lands between T2 and A. Children go to the very front.
    if (!w->parent && !(w->exStyle & WS_EX_TOPMOST)) {
        while (pos != sib.end()) {
            Wnd* o = Find(*pos);
            if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
            ++pos;
        }
    }
    sib.insert(pos, w->handle);
    NoteLayoutChanged(w);
}

void SendParentNotify(Wnd* w, UINT event) {
    // Goes up the chain of parents while the windows are children without WS_EX_NOPARENTNOTIFY.
    HWND child = w->handle;
    Wnd* cur = w;
    while (cur && (cur->style & WS_CHILD) && !(cur->exStyle & WS_EX_NOPARENTNOTIFY)) {
        HWND parent = cur->parent;
        Wnd* pw = Find(parent);
        if (!pw) break;
        // Each ancestor hears about the same original child. Its id is looked up again for each
        // message, as the procedure before may have destroyed it; the id is then sent as 0.
        Send(parent, WM_PARENTNOTIFY,
             MAKEWPARAM(static_cast<WORD>(event), static_cast<WORD>(Find(child) ? Find(child)->id : 0)),
             reinterpret_cast<LPARAM>(child));
        cur = Find(parent);
    }
}

// Gives back what the window holds while its Wnd still exists, then erases the Wnd. It sends no
// messages, and pointers to the window are dead after it.
void FreeWindow(HWND h) {
    Wnd* w = Find(h);
    if (!w) return;
    if (w->cls) --w->cls->windows;
    if (w->windowRgn) DeleteObject(w->windowRgn);
    ReleaseSurface(w);
    ForgetWindowDCs(h);
    UnregisterWindowThread(h);
    T().windows.erase(Key(h));
    // Counted after the erase. Counted before it, a lookup could store the dying pointer under the
    // new count, and Find would go on returning it.
    g_windowsDestroyed.fetch_add(1, std::memory_order_acq_rel);
}

// WM_DESTROY top-down, WM_NCDESTROY bottom-up.
void SendDestroy(HWND h) {
    Wnd* w = Find(h);
    if (!w) return;
    // Makes a DestroyWindow call on this window from its own procedure return FALSE instead of
    // starting over. The recursion sets it on the children too.
    w->destroying = true;
    if (CaptureRef() == h) ReleaseCapture();
    Send(h, WM_DESTROY, 0, 0);
    w = Find(h);
    if (!w) return;
    // A copy, because a child's procedure may change the list. Handles that have died meanwhile
    // are skipped by the Find at the top of the call.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) SendDestroy(k);
}

// The second pass: children are freed before their parent. Input state, timers and posted messages
// go before WM_NCDESTROY, so none of those queued earlier can reach the window after it. This pass
// also works without SendDestroy, as a refused WM_NCCREATE needs.
void SendNcDestroy(HWND h) {
    Wnd* w = Find(h);
    if (!w) return;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) SendNcDestroy(k);
    w = Find(h);
    if (!w) return;
    OnWindowDestroyedInput(h);
    KillWindowTimers(h);
    RemovePostedFor(h);
    Send(h, WM_NCDESTROY, 0, 0);
    w = Find(h);
    if (!w) return;
    UnlinkFromSiblings(w);
    w->children.clear();
    NoteChildrenChanged(w);
    FreeWindow(h);
}

}  // namespace
}  // namespace detail

using namespace detail;

namespace {
// Changes of settings and system colours are told to every top-level window.
const bool kSystemChangesBroadcast = [] {
    // Registered during static initialisation; the constant exists so that this code runs at
    // program start.
    SetSystemChangeListener([](bool colors, UINT action) {
        if (colors)
            SendMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
        else
            SendMessage(HWND_BROADCAST, WM_SETTINGCHANGE, action, 0);
    });
    return true;
}();
}  // namespace

// ---- Atoms -------------------------------------------------------------------------------------------

ATOM GlobalAddAtom(LPCSTR name) {
    if (!name) return 0;
    // An integer atom is its own result, whether given as a number in the pointer or as "#" and
    // digits, and takes no place in the table.
    if (IsIntAtom(name)) return static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    if (ATOM n = NumericAtom(name)) return n;
    Atoms& a = TheAtoms();
    std::lock_guard<std::mutex> lock(a.mutex);
    std::string key = ToLowerAscii(name);
    auto it = a.byName.find(key);
    // Adding a known name returns the atom it already has, even in another spelling; the first
    // spelling stays the one reported.
    if (it != a.byName.end()) return it->second;
    // The table is full once 0xC000 to 0xFFFE, 16383 atoms, have been given out. Stopping here
    // also keeps the 16-bit counter from wrapping to 0.
    if (a.next == 0xFFFF) return 0;
    ATOM atom = a.next++;
    a.byName.emplace(key, atom);
    a.names.emplace(atom, name);
    return atom;
}

// The same lookup as GlobalAddAtom, but an unknown name gives 0 and is not entered.
ATOM GlobalFindAtom(LPCSTR name) {
    if (!name) return 0;
    if (IsIntAtom(name)) return static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    if (ATOM n = NumericAtom(name)) return n;
    Atoms& a = TheAtoms();
    std::lock_guard<std::mutex> lock(a.mutex);
    auto it = a.byName.find(ToLowerAscii(name));
    return it == a.byName.end() ? 0 : it->second;
}

UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size) {
    Atoms& a = TheAtoms();
    std::string name;
    // Integer atoms have no stored name, so one is composed: atom 123 reads "#123".
    if (atom && atom < 0xC000) {
        int n = 0;
        CopyText("#" + std::to_string(atom), buffer, size, &n);
        return static_cast<UINT>(n);
    }
    {
        // The name is copied out under the lock, and the caller's buffer is written after it is
        // released.
        std::lock_guard<std::mutex> lock(a.mutex);
        auto it = a.names.find(atom);
        if (it == a.names.end()) return 0;
        name = it->second;
    }
    int n = 0;
    CopyText(name, buffer, size, &n);
    return static_cast<UINT>(n);
}

// Takes message numbers from the atom table, so the same name gives the same number wherever it is
// asked for, and ordinary names start at 0xC000.
UINT RegisterWindowMessage(LPCSTR name) {
    if (!name || !*name || IsIntAtom(name)) return 0;
    return GlobalAddAtom(name);
}

DWORD GetCurrentThreadId() {
    // The kernel's thread id, kept per thread so that the system call is made once in each.
    thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(::getpid());
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    Wnd* w = FindAny(hwnd);
    if (!w) return 0;
    if (processId) *processId = GetCurrentProcessId();
    // A window without a thread id, such as the desktop, is reported as belonging to the calling
    // thread.
    return w->threadId ? w->threadId : GetCurrentThreadId();
}

// ---- Classes ---------------------------------------------------------------------------------------------

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
    // The atom test comes before the first character is read, since an integer atom is not an
    // address.
    if (!wc || !wc->lpszClassName || (!IsIntAtom(wc->lpszClassName) && !*wc->lpszClassName)) return 0;
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40000 || wc->cbWndExtra > 40000)
        return 0;
    // The key ignores case, so "Edit" and "EDIT" are one class and the second registration fails.
    std::string key = ClassKey(wc->lpszClassName);
    if (T().classes.count(key)) return 0;  // already registered
    auto cls = std::make_shared<WndClass>();
    if (IsIntAtom(wc->lpszClassName)) {
        cls->atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(wc->lpszClassName));
        cls->name = key;
    } else if (ATOM n = NumericAtom(wc->lpszClassName)) {
        cls->atom = n;
        cls->name = wc->lpszClassName;
    } else {
        cls->atom = GlobalAddAtom(wc->lpszClassName);
        cls->name = wc->lpszClassName;
    }
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->clsExtra = wc->cbClsExtra;
    cls->wndExtra = wc->cbWndExtra;
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->iconSm = wc->hIconSm;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    if (wc->lpszMenuName && !IsIntAtom(wc->lpszMenuName)) cls->menuName = wc->lpszMenuName;
    // The class's extra bytes start as zero and are shared by all its windows, unlike wndExtra,
    // which sizes a block made for each window.
    cls->extra.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
    T().classes.emplace(key, cls);
    return cls->atom;
}

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc) return 0;
    WNDCLASSEX ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassEx(&ex);
}

// Refused while windows of the class exist. The count goes up in CreateWindowEx and down in
// FreeWindow, so it must stay in step with the window table.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    std::string key = ClassKey(className);
    auto it = T().classes.find(key);
    if (it == T().classes.end() || it->second->windows > 0) return FALSE;
    T().classes.erase(it);
    return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE, LPCSTR className, WNDCLASSEX* out) {
    auto cls = FindClass(className);
    if (!cls || !out) return FALSE;
    out->style = cls->style;
    out->lpfnWndProc = cls->proc;
    out->cbClsExtra = cls->clsExtra;
    out->cbWndExtra = cls->wndExtra;
    out->hInstance = cls->instance;
    out->hIcon = cls->icon;
    out->hIconSm = cls->iconSm;
    out->hCursor = cls->cursor;
    out->hbrBackground = cls->background;
    // The two strings point into the class itself and are good until it is unregistered; a caller
    // that keeps them longer must copy them.
    out->lpszMenuName = cls->menuName.empty() ? nullptr : cls->menuName.c_str();
    out->lpszClassName = cls->name.c_str();
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out) {
    WNDCLASSEX ex;
    if (!out || !GetClassInfoEx(instance, className, &ex)) return FALSE;
    out->style = ex.style;
    out->lpfnWndProc = ex.lpfnWndProc;
    out->cbClsExtra = ex.cbClsExtra;
    out->cbWndExtra = ex.cbWndExtra;
    out->hInstance = ex.hInstance;
    out->hIcon = ex.hIcon;
    out->hCursor = ex.hCursor;
    out->hbrBackground = ex.hbrBackground;
    out->lpszMenuName = ex.lpszMenuName;
    out->lpszClassName = ex.lpszClassName;
    return TRUE;
}

std::string GetClassNameString(HWND hwnd) {
    Wnd* w = FindAny(hwnd);
    return w && w->cls ? w->cls->name : std::string();
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
    Wnd* w = FindAny(hwnd);
    if (!w) return 0;
    int n = 0;
    CopyText(w->cls->name, buffer, size, &n);
    return n;
}

// ---- Creation and destruction --------------------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    // Enters the window in the tables first, then asks the hooks and sends the creation messages,
    // and shows the window last. Any of these calls can run code that destroys the window, so w is
    // looked up by handle after them, and null is returned if it has gone.
    auto cls = FindClass(className);
    if (!cls) return nullptr;
    bool messageOnly = parent == HWND_MESSAGE;
    if (messageOnly) parent = nullptr;
    HWND owner = nullptr;
    if (IsDesktop(parent)) parent = nullptr;
    if (style & WS_CHILD) {
        // The desktop was turned into null just above, so a WS_CHILD window cannot be created
        // directly under it.
        if (!parent || !Find(parent)) return nullptr;
    } else if (parent) {
        Wnd* p = Find(parent);
        if (!p) return nullptr;
        // For other windows the parent argument names an owner, and an owner is a top-level
        // window: passing a button in a dialog makes the dialog the owner.
        Wnd* root = TopLevelOf(p);
        owner = root ? root->handle : nullptr;
        parent = nullptr;
    }

    // Default position and size of overlapped windows.
    if (!(style & (WS_CHILD | WS_POPUP))) {
        SIZE scr = GetScreenSize();
        if (x == CW_USEDEFAULT) {
            // Steps new windows down and to the right, starting over after ten: with 13 top-level
            // windows the place is (78, 78). A default x replaces y as well.
            x = 26 * static_cast<int>(TopLevels().size() % 10);
            y = x;
        }
        if (width == CW_USEDEFAULT) {
            // A default width sets both sizes to three quarters of the screen, 1440 by 810 on a
            // 1920 by 1080 one, whatever height was given.
            width = scr.cx * 3 / 4;
            height = scr.cy * 3 / 4;
        }
    } else {
        if (x == CW_USEDEFAULT) x = 0, y = 0;
        if (width == CW_USEDEFAULT) width = 0, height = 0;
    }
    if (y == CW_USEDEFAULT) y = 0;
    if (height == CW_USEDEFAULT) height = 0;
    if (width < 0) width = 0;
    if (height < 0) height = 0;

    auto owned = std::make_unique<Wnd>();
    Wnd* w = owned.get();
    HWND h = NewHandle();
    w->handle = h;
    w->threadId = GetCurrentThreadId();
    NoteLookChanged(w);
    w->cls = cls;
    w->proc = cls->proc;
    // WS_VISIBLE is held back until the creation messages have succeeded; ShowWindow sets it at
    // the end.
    w->style = style & ~WS_VISIBLE;
    if (!(style & (WS_CHILD | WS_POPUP))) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
    w->exStyle = exStyle;
    if ((w->style & WS_CAPTION) == WS_CAPTION || (w->style & (WS_DLGFRAME | WS_THICKFRAME)) ||
        (exStyle & WS_EX_DLGMODALFRAME))
        w->exStyle |= WS_EX_WINDOWEDGE;
    w->parent = parent;
    w->owner = owner;
    w->instance = instance;
    // One argument with two meanings: the control id of a child, the menu of any other window.
    if (style & WS_CHILD)
        w->id = static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menu));
    else
        w->menu = menu;
    w->extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
    w->window = RECT{x, y, x + width, y + height};
    // A first value; the true client area is worked out by RecalcClient once WM_NCCREATE has been
    // accepted.
    w->client = w->window;
    NoteChildrenChanged(w);  // a layout stamp of its own, that no window before it had
    ++cls->windows;
    // The table takes ownership here. The Wnd does not move, so w stays usable. Giving up from
    // here on must go through FreeWindow, directly or by SendNcDestroy, to undo the class count
    // and the links.
    T().windows.emplace(Key(h), std::move(owned));
    RegisterWindowThread(h, w->threadId);
    if (messageOnly)
        T().messageOnly.insert(T().messageOnly.begin(), h);
    else
        LinkAtTop(w);
    NotifyWindowListChanged();

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    // The procedure sees the owner as its parent here, although w->parent is null for an owned
    // window.
    cs.hwndParent = parent ? parent : owner;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    // The system's own classes ("#32768", "#32770": integer atoms) travel as their atom.
    cs.lpszClass = cls->atom < 0xC000 ? MAKEINTATOM(cls->atom) : className;
    cs.dwExStyle = exStyle;

    // For a refused WM_NCCREATE: the window is taken down with WM_NCDESTROY but no WM_DESTROY,
    // since it has not had WM_CREATE.
    auto fail = [&]() -> HWND {
        if (Find(h)) {
            SendNcDestroy(h);
        }
        return nullptr;
    };

    if (HasCbtHooks()) {
        CBT_CREATEWND cbt;
        cbt.lpcs = &cs;
        cbt.hwndInsertAfter = HWND_TOP;
        LRESULT veto = CallCbt(HCBT_CREATEWND, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&cbt));
        w = Find(h);
        if (veto || !w) {
            // On a veto the window is unlinked and freed without WM_DESTROY or WM_NCDESTROY, as
            // its creation messages have not been sent yet.
            if (w) {
                UnlinkFromSiblings(w);
                FreeWindow(h);
            }
            return nullptr;
        }
        // The hook may have edited the place and size in cs, so they are read back; a negative
        // size becomes 0.
        w->window = RECT{cs.x, cs.y, cs.x + std::max(0, cs.cx), cs.y + std::max(0, cs.cy)};
        w->client = w->window;
        NoteLayoutChanged(w);
    }

    if ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD))) {
        MINMAXINFO mmi;
        SIZE scr = GetScreenSize();
        mmi.ptMaxSize = POINT{scr.cx, scr.cy};
        mmi.ptMaxPosition = POINT{0, 0};
        mmi.ptMinTrackSize = POINT{112, 27};
        mmi.ptMaxTrackSize = POINT{scr.cx + 12, scr.cy + 12};
        Send(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        w = Find(h);
        if (!w) return nullptr;
    }

    if (!Send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return fail();
    w = Find(h);
    if (!w) return nullptr;
    RecalcClient(w);
    w = Find(h);
    if (!w) return nullptr;
    // The window has had WM_CREATE by now, so a refusal runs both destruction passes and the
    // procedure can release what it made.
    if (Send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (Find(h)) {
            SendDestroy(h);
            SendNcDestroy(h);
        }
        return nullptr;
    }
    w = Find(h);
    if (!w) return nullptr;
    w->created = true;
    Send(h, WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left),
                    static_cast<WORD>(w->client.bottom - w->client.top)));
    w = Find(h);
    if (!w) return nullptr;
    Send(h, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->client.left), static_cast<WORD>(w->client.top)));
    w = Find(h);
    if (!w) return nullptr;

    if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        DWORD mm = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
        // The flags are cleared and applied again through ShowWindow, so that it carries out a
        // real change of state. The created rectangle is kept as the one to restore to.
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        w->normalRect = w->window;
        w->hasNormalRect = true;
        ShowWindow(h, (mm & WS_MINIMIZE) ? SW_MINIMIZE : SW_MAXIMIZE);
        w = Find(h);
        if (!w) return nullptr;
        if (!(style & WS_VISIBLE)) {
            // ShowWindow made it visible; CreateWindow with a hidden min/max window keeps it hidden.
            w->style &= ~WS_VISIBLE;
            NoteShapeChanged(w);
        }
    }

    if (w->style & WS_CHILD) SendParentNotify(w, WM_CREATE);
    if (!Find(h)) return nullptr;

    if (style & WS_VISIBLE) {
        ShowWindow(h, SW_SHOW);
        if (!Find(h)) return nullptr;
    }
    return h;
}

// Notifies the parent, hides the window, destroys the windows it owns, and then runs the two
// passes over the window and its children. The procedures may finish the job early, so the handle
// is checked between the steps; a window already gone counts as success.
BOOL DestroyWindow(HWND hwnd) {
    Wnd* w = Find(hwnd);
    if (!w || w->destroying) return FALSE;
    CheckWindowThread(w, "DestroyWindow");
    if (HasCbtHooks()) {
        // A non-zero answer from the hook forbids the destruction, and nothing has been changed so
        // far.
        if (CallCbt(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0)) return FALSE;
        w = Find(hwnd);
        if (!w || w->destroying) return FALSE;
    }
    w->destroying = true;

    if (w->style & WS_CHILD) SendParentNotify(w, WM_DESTROY);
    if (!Find(hwnd)) return TRUE;

    // Hide it first (activation moves on for top-level windows).
    if ((w = Find(hwnd)) && (w->style & WS_VISIBLE)) {
        UINT flags = SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
        if (w->style & WS_CHILD) flags |= SWP_NOACTIVATE;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags);
    }
    if (!Find(hwnd)) return TRUE;

    // Owned windows go first.
    if (!(Find(hwnd)->style & WS_CHILD)) {
        // Collected before any is destroyed, because each destruction takes an entry out of the
        // top-level list being walked.
        std::vector<HWND> ownedList;
        for (HWND t : TopLevels())
            if (Wnd* o = Find(t); o && o->owner == hwnd) ownedList.push_back(t);
        for (HWND o : ownedList) {
            Wnd* ow = Find(o);
            if (ow) {
                ow->destroying = false;
                DestroyWindow(o);
            }
        }
    }
    if (!Find(hwnd)) return TRUE;
    OnWindowHiddenInput(hwnd);
    // All WM_DESTROY messages of the tree are sent before the first window is freed, so a parent
    // handling its own still finds its children alive.
    SendDestroy(hwnd);
    SendNcDestroy(hwnd);
    NotifyWindowListChanged();
    return TRUE;
}

// ---- Window longs -----------------------------------------------------------------------------------------

namespace {

// Copies by bytes, as an offset need not be aligned. The whole value must fit: with 8 extra bytes
// an eight-byte value can be read at offset 0 but not at 4. On failure out is untouched.
template <typename V>
bool ReadExtra(const std::vector<BYTE>& extra, int offset, V* out) {
    if (offset < 0 || static_cast<std::size_t>(offset) + sizeof(V) > extra.size()) return false;
    std::memcpy(out, extra.data() + offset, sizeof(V));
    return true;
}

// Same bounds as ReadExtra. The former value is saved before the new one is written, and on
// failure neither old nor the extra bytes change.
template <typename V>
bool WriteExtra(std::vector<BYTE>& extra, int offset, V value, V* old) {
    if (offset < 0 || static_cast<std::size_t>(offset) + sizeof(V) > extra.size()) return false;
    std::memcpy(old, extra.data() + offset, sizeof(V));
    std::memcpy(extra.data() + offset, &value, sizeof(V));
    return true;
}

LONG_PTR SetStyleLong(HWND hwnd, int index, DWORD value) {
    Wnd* w = Find(hwnd);
    if (!w) return 0;
    STYLESTRUCT ss;
    ss.styleOld = index == GWL_STYLE ? w->style : w->exStyle;
    ss.styleNew = value;
    // The procedure may alter styleNew in this message, so what is stored below is its version,
    // not the argument.
    Send(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(static_cast<std::intptr_t>(index)),
         reinterpret_cast<LPARAM>(&ss));
    w = Find(hwnd);
    if (!w) return 0;
    // Read again, as the procedure may have changed the style itself while it handled the message.
    DWORD old = index == GWL_STYLE ? w->style : w->exStyle;
    if (old != ss.styleNew) {
        // The visible flag alone leaves the window on the screen as it is (see below): where it
        // shows changes, how it and its children look does not.
        const bool visibleFlagOnly = index == GWL_STYLE && ((old ^ ss.styleNew) & ~WS_CHILD) == WS_VISIBLE;
        // Going from WS_VISIBLE | WS_BORDER to WS_BORDER differs in the visible bit alone, so the
        // look stamp stays and just the shape stamp changes.
        if (!visibleFlagOnly) NoteLookChanged(w);
        NoteShapeChanged(w);
    }
    if (index == GWL_STYLE) {
        // WS_CHILD cannot be changed on an existing window here.
        w->style = (ss.styleNew & ~WS_CHILD) | (w->style & WS_CHILD);
        // Taking WS_VISIBLE away only clears the flag: the window is not painted meanwhile, but it
        // is not taken off the screen either; putting the flag back shows it as it stands.
        if ((old & WS_VISIBLE) && !(w->style & WS_VISIBLE))
            w->styleHidden = true;
        else if (w->style & WS_VISIBLE)
            w->styleHidden = false;
    } else {
        DWORD was = w->exStyle;
        // Topmost is a place in the z-order: only SetWindowPos moves a window into or out of it.
        w->exStyle = (ss.styleNew & ~WS_EX_TOPMOST) | (was & WS_EX_TOPMOST);
        // Leaving layered mode drops the transparency settings, so that turning it on again starts
        // opaque, and repaints the whole window with frame and children.
        if ((was & WS_EX_LAYERED) && !(w->exStyle & WS_EX_LAYERED)) {
            w->layeredByUpdate = false;
            w->layeredAttrsSet = false;
            w->layeredAlpha = 255;
            w->layeredFlags = 0;
            InvalidateWindowArea(
                w, Region(RECT{0, 0, w->window.right - w->window.left, w->window.bottom - w->window.top}),
                RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN);
        }
        MarkScreenDirty(WindowRectScreen(w));
    }
    // WM_STYLECHANGED reports the style as stored, with WS_CHILD and WS_EX_TOPMOST kept from
    // before, which may differ from the one asked for.
    ss.styleOld = old;
    ss.styleNew = index == GWL_STYLE ? w->style : w->exStyle;
    if (!w->parent && ss.styleOld != ss.styleNew) NotifyWindowListChanged();
    Send(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(static_cast<std::intptr_t>(index)),
         reinterpret_cast<LPARAM>(&ss));
    return static_cast<LONG_PTR>(old);
}

}  // namespace

// An index from 0 up is a byte offset into the window's extra bytes; negative ones name fixed
// fields. The result 0 may be a stored value as well as a failure.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    Wnd* w = FindAny(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        LONG_PTR v = 0;
        return ReadExtra(w->extra, index, &v) ? v : 0;
    }
    switch (index) {
        case GWLP_WNDPROC:
            return static_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT:
            // A child answers with its parent, any other window with its owner; SetWindowLongPtr
            // makes the same distinction.
            return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(w->exStyle);
        case GWLP_USERDATA:
            return w->userData;
        case GWLP_ID:
            return w->id;
        default:
            return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    Wnd* w = Find(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        LONG_PTR old = 0;
        return WriteExtra(w->extra, index, value, &old) ? old : 0;
    }
    LONG_PTR old = 0;
    switch (index) {
        case GWLP_WNDPROC:
            old = static_cast<LONG_PTR>(w->proc);
            // Replaces the procedure of this one window. The class keeps its own, and other
            // windows are not affected.
            w->proc = WNDPROC(value);
            return old;
        case GWLP_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        case GWLP_HWNDPARENT: {
            if (w->style & WS_CHILD)
                return reinterpret_cast<LONG_PTR>(SetParent(hwnd, reinterpret_cast<HWND>(value)));
            old = reinterpret_cast<LONG_PTR>(w->owner);
            HWND o = reinterpret_cast<HWND>(value);
            Wnd* ow = Find(o);
            // A window never owns itself or one of its owners.
            for (Wnd* c = ow; c; c = Find(c->owner))
                if (c == w) return 0;
            // Null or a handle that no longer exists leaves the window without an owner.
            w->owner = ow ? ow->handle : nullptr;
            if (!w->parent) NotifyWindowListChanged();
            return old;
        }
        case GWL_STYLE:
        case GWL_EXSTYLE:
            return SetStyleLong(hwnd, index, static_cast<DWORD>(value));
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = value;
            return old;
        case GWLP_ID:
            old = w->id;
            w->id = value;
            return old;
        default:
            return 0;
    }
}

LONG GetWindowLong(HWND hwnd, int index) {
    if (index >= 0) {
        Wnd* w = FindAny(hwnd);
        LONG v = 0;
        // Reads four bytes, not a LONG_PTR, so that a window with just 4 extra bytes can be read
        // at offset 0, where an eight-byte read would not fit.
        return w && ReadExtra(w->extra, index, &v) ? v : 0;
    }
    return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    if (index >= 0) {
        Wnd* w = Find(hwnd);
        LONG old = 0;
        return w && WriteExtra(w->extra, index, value, &old) ? old : 0;
    }
    LONG_PTR v = value;
    // Going through DWORD keeps the top bit from being sign-extended: WS_POPUP is 0x80000000, a
    // negative LONG.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) v = static_cast<LONG_PTR>(static_cast<DWORD>(value));
    if (index == GWLP_WNDPROC) v = static_cast<LONG_PTR>(static_cast<std::uint32_t>(value));
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, v));
}

WNDPROC GetWindowProc(HWND hwnd) {
    Wnd* w = Find(hwnd);
    return w ? w->proc : WNDPROC();
}

// Passes the WNDPROC as it is, without the trip through an integer that SetWindowLongPtr makes. An
// unknown window gives an empty WNDPROC.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
    Wnd* w = Find(hwnd);
    if (!w) return WNDPROC();
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
    Wnd* w = FindAny(hwnd);
    if (!w || !w->cls) return 0;
    WndClass& c = *w->cls;
    if (index >= 0) {
        LONG_PTR v = 0;
        return ReadExtra(c.extra, index, &v) ? static_cast<ULONG_PTR>(v) : 0;
    }
    switch (index) {
        case GCLP_HBRBACKGROUND:
            return reinterpret_cast<ULONG_PTR>(c.background);
        case GCLP_HCURSOR:
            return reinterpret_cast<ULONG_PTR>(c.cursor);
        case GCLP_HICON:
            return reinterpret_cast<ULONG_PTR>(c.icon);
        case GCLP_HICONSM:
            return reinterpret_cast<ULONG_PTR>(c.iconSm);
        case GCLP_HMODULE:
            return reinterpret_cast<ULONG_PTR>(c.instance);
        case GCL_CBWNDEXTRA:
            return static_cast<ULONG_PTR>(c.wndExtra);
        case GCL_CBCLSEXTRA:
            return static_cast<ULONG_PTR>(c.clsExtra);
        case GCLP_WNDPROC:
            return static_cast<ULONG_PTR>(static_cast<LONG_PTR>(c.proc));
        case GCL_STYLE:
            return c.style;
        case GCW_ATOM:
            return c.atom;
        default:
            return 0;
    }
}

// The class is shared, so a new background, cursor or icon applies to all its windows. A new
// procedure reaches just the windows created later, because CreateWindowEx copies it into each
// window.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
    Wnd* w = Find(hwnd);
    if (!w || !w->cls) return 0;
    WndClass& c = *w->cls;
    // Read before the switch changes the field, to be returned as the former value.
    ULONG_PTR old = GetClassLongPtr(hwnd, index);
    if (index >= 0) {
        LONG_PTR o = 0;
        return WriteExtra(c.extra, index, value, &o) ? static_cast<ULONG_PTR>(o) : 0;
    }
    switch (index) {
        case GCLP_HBRBACKGROUND:
            c.background = reinterpret_cast<HBRUSH>(value);
            break;
        case GCLP_HCURSOR:
            c.cursor = reinterpret_cast<HCURSOR>(value);
            break;
        case GCLP_HICON:
            c.icon = reinterpret_cast<HICON>(value);
            break;
        case GCLP_HICONSM:
            c.iconSm = reinterpret_cast<HICON>(value);
            break;
        case GCLP_WNDPROC:
            c.proc = WNDPROC(value);
            break;
        case GCL_STYLE:
            c.style = static_cast<UINT>(value);
            break;
        // The remaining indexes, among them the extra sizes and the atom, can be read but not set:
        // the windows' extra blocks were already sized from them.
        default:
            return 0;
    }
    return old;
}

DWORD GetClassLong(HWND hwnd, int index) {
    if (index >= 0) {
        Wnd* w = FindAny(hwnd);
        DWORD v = 0;
        return w && w->cls && ReadExtra(w->cls->extra, index, &v) ? v : 0;
    }
    return static_cast<DWORD>(GetClassLongPtr(hwnd, index));
}

DWORD SetClassLong(HWND hwnd, int index, LONG value) {
    if (index >= 0) {
        Wnd* w = Find(hwnd);
        DWORD old = 0;
        return w && w->cls && WriteExtra(w->cls->extra, index, static_cast<DWORD>(value), &old) ? old : 0;
    }
    LONG_PTR v = value;
    // Zero-extended for these two, as both are unsigned bit patterns; other values keep their
    // sign.
    if (index == GCLP_WNDPROC || index == GCL_STYLE)
        v = static_cast<LONG_PTR>(static_cast<std::uint32_t>(value));
    return static_cast<DWORD>(SetClassLongPtr(hwnd, index, v));
}

// ---- Text -------------------------------------------------------------------------------------------------

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!Find(hwnd)) return FALSE;
    CheckWindowThread(Find(hwnd), "SetWindowText");
    // Goes through the window's procedure, so that a control can react or keep the text itself. A
    // null text is sent as an empty string.
    BOOL r = Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
    // The procedure may have destroyed the window; NoteTextChanged accepts the null that Find then
    // gives.
    NoteTextChanged(Find(hwnd));
    // A procedure that keeps the text itself still has a new title to show.
    if (Wnd* w = Find(hwnd); w && !w->parent) NoteTopLevelText();
    return r;
}

// Two equal stamps mean that no change of look was noted in between. Live windows have stamps from
// 1 up, so 0 tells that the window is gone.
std::uint64_t WindowLookStamp(HWND hwnd) {
    const Wnd* w = Find(hwnd);
    return w ? w->lookStamp : 0;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    // Emptied first, so the caller has a valid string even if the window is unknown or its
    // procedure does not answer WM_GETTEXT.
    if (buffer && size > 0) buffer[0] = '\0';
    if (!Find(hwnd) || !buffer || size <= 0) return 0;
    return static_cast<int>(
        Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    if (!Find(hwnd)) return 0;
    return static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

std::string GetWindowTextString(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    if (n <= 0) return std::string();
    // One byte more than the length, for the terminating zero; the string is then cut to what was
    // copied, which may be less than the length announced.
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    int got = GetWindowText(hwnd, buf.data(), n + 1);
    buf.resize(static_cast<std::size_t>(std::max(0, got)));
    return buf;
}

namespace detail {
// DefWindowProc text handling.
LRESULT DefText(Wnd* w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SETTEXT:
            w->text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
            NoteTextChanged(w);
            // Only the caption shows the text: repaint the frame now, leave the client alone.
            if (HasCaption(w) && IsVisibleChain(w)) DoNcPaint(w, nullptr);
            if (!w->parent) NoteTopLevelText();  // a presenter shows the title elsewhere too
            return TRUE;
        case WM_GETTEXT: {
            int n = 0;
            // The size arrives as an unsigned WPARAM and is limited to the largest int, so a huge
            // value does not turn negative.
            CopyText(w->text, reinterpret_cast<LPSTR>(lp), static_cast<int>(std::min<WPARAM>(wp, 0x7FFFFFFF)),
                     &n);
            return n;
        }
        case WM_GETTEXTLENGTH:
            // Counts bytes of UTF-8 without the terminating zero, the same unit that WM_GETTEXT
            // returns.
            return static_cast<LRESULT>(w->text.size());
        default:
            return 0;
    }
}
}  // namespace detail

// ---- Properties -------------------------------------------------------------------------------------------

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
    Wnd* w = Find(hwnd);
    std::string key = PropKey(name);
    if (!w || key.empty()) return FALSE;
    for (auto& p : w->props)
        if (p.first == key) {
            // A second SetProp under the same name replaces the data, so a key occurs once in the
            // list.
            p.second = data;
            return TRUE;
        }
    w->props.emplace_back(key, data);
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
    Wnd* w = Find(hwnd);
    std::string key = PropKey(name);
    if (!w || key.empty()) return nullptr;
    for (auto& p : w->props)
        if (p.first == key) return p.second;
    return nullptr;
}

// Hands the data back and does not free it; that remains the caller's task.
HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
    Wnd* w = Find(hwnd);
    std::string key = PropKey(name);
    if (!w || key.empty()) return nullptr;
    for (auto it = w->props.begin(); it != w->props.end(); ++it)
        if (it->first == key) {
            HANDLE d = it->second;
            w->props.erase(it);
            return d;
        }
    return nullptr;
}

int EnumProps(HWND hwnd, PROPENUMPROC fn) {
    Wnd* w = Find(hwnd);
    if (!w || !fn) return -1;
    auto copy = w->props;  // the callback may remove properties
    int result = -1;
    // Walks from the newest property to the oldest. The names handed out are the stored keys, so
    // strings are in lower case, and they point into the copy, good just during the call. A window
    // without properties gives -1.
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        result = fn(hwnd, it->first.c_str(), it->second);
        if (!result) break;
    }
    return result;
}

// ---- Tree -------------------------------------------------------------------------------------------------

HWND GetDesktopWindow() {
    return Desktop()->handle;
}

BOOL IsWindow(HWND hwnd) {
    return FindAny(hwnd) ? TRUE : FALSE;
}

// Climbs as long as the windows have WS_CHILD, so an owned popup is not a child of its owner, and
// a window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
    Wnd* w = Find(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

// A popup reports its owner as parent. An overlapped window reports null even if it has an owner,
// which GetWindow with GW_OWNER does tell.
HWND GetParent(HWND hwnd) {
    Wnd* w = Find(hwnd);
    if (!w) return nullptr;
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    Wnd* w = FindAny(hwnd);
    if (!w || IsDesktop(hwnd)) return nullptr;
    switch (flags) {
        case GA_PARENT:
            // Here a top-level window does have a parent, the desktop, unlike in GetParent.
            return w->parent ? w->parent : GetDesktopWindow();
        case GA_ROOT:
            return TopLevelOf(w)->handle;
        case GA_ROOTOWNER: {
            Wnd* r = TopLevelOf(w);
            // The counter bounds the walk, so that it ends even if the owner links formed a ring.
            for (int guard = 0; r && r->owner && guard < 1000; ++guard) {
                Wnd* o = Find(r->owner);
                if (!o) break;
                r = o;
            }
            return r ? r->handle : nullptr;
        }
        default:
            return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Wnd* w = FindAny(hwnd);
    if (!w) return nullptr;
    switch (cmd) {
        // The child and owner queries are answered before the desktop is turned away, since the
        // desktop has children but no siblings.
        case GW_CHILD:
            return w->children.empty() ? nullptr : w->children.front();
        case GW_OWNER:
            return w->owner;
        case GW_ENABLEDPOPUP:
            return nullptr;
        default:
            break;
    }
    if (IsDesktop(hwnd)) return nullptr;
    auto& sib = SiblingsOf(w);
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (it == sib.end()) return nullptr;
    switch (cmd) {
        case GW_HWNDFIRST:
            return sib.front();
        case GW_HWNDLAST:
            return sib.back();
        // The list runs from top to bottom, so the next window is the one below in z-order and the
        // previous one is above.
        case GW_HWNDNEXT:
            return (it + 1) == sib.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV:
            return it == sib.begin() ? nullptr : *(it - 1);
        default:
            return nullptr;
    }
}

HWND GetNextWindow(HWND hwnd, UINT cmd) {
    return GetWindow(hwnd, cmd);
}

HWND GetTopWindow(HWND hwnd) {
    Wnd* w = hwnd ? FindAny(hwnd) : Desktop();
    if (!w || w->children.empty()) return nullptr;
    return w->children.front();
}

namespace {
// Visits a window before its children. It walks a copy, as the callback may create or destroy
// windows: one created meanwhile in the same list is not visited. If the callback destroys k,
// ChildList gives an empty list for it and the walk goes on. A false result ends the whole
// enumeration.
bool EnumChildrenRec(HWND parent, WNDENUMPROC fn, LPARAM lp) {
    std::vector<HWND> kids = ChildList(parent);
    for (HWND k : kids) {
        if (!Find(k)) continue;
        if (!fn(k, lp)) return false;
        if (!EnumChildrenRec(k, fn, lp)) return false;
    }
    return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lParam) {
    if (!fn) return FALSE;
    if (parent && !FindAny(parent)) return FALSE;
    // The result of the walk is dropped, so the caller gets TRUE even if the callback stopped it.
    // A null parent means the top-level windows with all they contain.
    EnumChildrenRec(parent ? parent : GetDesktopWindow(), fn, lParam);
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lParam) {
    if (!fn) return FALSE;
    // A copy, so the callback may destroy windows; those gone by their turn are skipped. Unlike
    // EnumChildWindows, a callback that stops the walk makes the call return FALSE.
    std::vector<HWND> tops = TopLevels();
    for (HWND t : tops)
        if (Find(t) && !fn(t, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC fn, LPARAM lParam) {
    if (!fn) return FALSE;
    std::vector<HWND> tops = TopLevels();
    for (HWND t : tops) {
        Wnd* w = Find(t);
        if (w && w->threadId == threadId && !fn(t, lParam)) return FALSE;
    }
    return TRUE;
}

HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
    std::vector<HWND> list;
    // Message-only windows are searched when asked for by HWND_MESSAGE; otherwise just the direct
    // children of parent are, or the top-level windows for null.
    if (parent == HWND_MESSAGE)
        list = T().messageOnly;
    else {
        if (parent && !FindAny(parent)) return nullptr;
        list = ChildList(parent);
    }
    auto it = list.begin();
    if (childAfter) {
        // The search resumes below childAfter, so passing the last result finds the next match. A
        // handle that is not in this list gives null.
        it = std::find(list.begin(), list.end(), childAfter);
        if (it == list.end()) return nullptr;
        ++it;
    }
    std::string ckey = className ? ClassKey(className) : std::string();
    for (; it != list.end(); ++it) {
        Wnd* w = Find(*it);
        if (!w) continue;
        // Class names match without regard to case, the title must match exactly, and a null
        // argument matches anything.
        if (className && ToLowerAscii(w->cls->name) != ckey) continue;
        if (windowName && w->text != windowName) continue;
        return *it;
    }
    return nullptr;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    return FindWindowEx(nullptr, nullptr, className, windowName);
}

// Moves a window under another parent, or to the top level for null or the desktop. A visible
// window is hidden for the move and shown again without being activated.
HWND SetParent(HWND hwnd, HWND newParent) {
    Wnd* w = Find(hwnd);
    if (!w) return nullptr;
    CheckWindowThread(w, "SetParent");
    if (IsDesktop(newParent)) newParent = nullptr;
    if (newParent) {
        Wnd* p = Find(newParent);
        if (!p) return nullptr;
        // No cycles.
        for (Wnd* c = p; c; c = ParentOf(c))
            if (c == w) return nullptr;
    }
    // The former parent is returned; for a top-level window that is the desktop, so null is left
    // to mean failure.
    HWND old = w->parent ? w->parent : GetDesktopWindow();
    bool visible = (w->style & WS_VISIBLE) != 0;
    if (visible) ShowWindow(hwnd, SW_HIDE);
    w = Find(hwnd);
    if (!w) return nullptr;
    RECT screen = WindowRectScreen(w);
    ReleaseSurface(w);
    // The order matters: the window leaves the old list while its parent field still leads there,
    // then the field changes, and LinkAtTop enters it in the new list.
    UnlinkFromSiblings(w);
    w->parent = newParent;
    // As on the platform, the styles stay as they are (callers set WS_CHILD or WS_POPUP themselves)
    // and the position keeps its numbers, now relative to the new parent's client area.
    (void)screen;
    LinkAtTop(w);
    RecalcClient(w);
    NoteLookChanged(w);
    // What the window's tree has left to paint is now found under its new top-level window.
    NotePaintPending(w);
    if (visible) ShowWindow(hwnd, SW_SHOWNA);
    NotifyWindowListChanged();
    return old;
}

}  // namespace win
