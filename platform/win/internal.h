// Internal state of the windowing layer shared by its translation units. Not for callers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/surface_dc.h"
#include "platform/win/region.h"
#include "platform/win/winuser.h"

namespace win::detail {

struct WndClass {
    ATOM atom = 0;
    std::string name;
    UINT style = 0;
    WNDPROC proc;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSm = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    std::vector<BYTE> extra;
    int windows = 0;  // live windows of the class
};

struct ScrollState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool tracking = false;
    UINT disabledArrows = 0;  // ESB_ flags
};

struct Wnd {
    HWND handle = nullptr;
    DWORD threadId = 0;
    std::shared_ptr<WndClass> cls;
    WNDPROC proc;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // null for top-level windows (their parent is the desktop)
    HWND owner = nullptr;
    std::vector<HWND> children;                 // front (top of z-order) first
    std::atomic<std::uint64_t> childLayout{0};  // see ChildLayoutOf
    // Where the search for a window to paint starts among the children: those before
    // paintScanFrom had nothing to paint in their trees when it last looked, and still have while
    // the child layout is paintScanLayout and no paint was noted below this window since
    // (NotePaintPending starts it at the front again).
    std::atomic<std::size_t> paintScanFrom{0};
    std::atomic<std::uint64_t> paintScanLayout{0};
    std::atomic<std::uint64_t> shapeStamp{0};  // see NoteShapeChanged (top-level windows)
    RECT window{};  // in the parent's client coordinates (screen for top-level windows)
    RECT client{};  // same coordinates
    std::string text;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HMENU menu = nullptr;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    HFONT font = nullptr;
    std::vector<BYTE> extra;
    std::vector<std::pair<std::string, HANDLE>> props;

    // State
    bool destroying = false;  // DestroyWindow has started
    bool created = false;     // WM_CREATE succeeded
    bool minimized() const { return (style & WS_MINIMIZE) != 0; }
    bool maximized() const { return (style & WS_MAXIMIZE) != 0; }
    RECT normalRect{};  // restored position (parent coordinates)
    bool hasNormalRect = false;
    POINT minPos{-1, -1};
    POINT maxPos{-1, -1};
    bool restoreToMaximized = false;
    bool redrawOff = false;  // WM_SETREDRAW FALSE
    // WS_VISIBLE was taken out of the style (SetWindowLong) while the window was
    // shown: it stays on screen as it was, unpainted, until the flag comes back or it is hidden.
    bool styleHidden = false;
    bool ncActive = false;       // caption drawn as active
    bool hiddenByOwner = false;  // hidden because its owner was minimized

    // Painting (coordinates relative to the window's top-left corner)
    Region update;
    bool needErase = false;
    bool needNcPaint = false;
    bool internalPaint = false;
    bool inPaint = false;
    std::uint64_t beginPaints = 0;  // BeginPaint calls so far
    std::uint64_t lookStamp = 0;    // see WindowLookStamp; set by NoteLookChanged
    bool hasWindowRgn = false;
    HRGN windowRgn = nullptr;  // owned
    Region windowRgnArea;      // window coordinates
    // What VisibleRegion gave for this window, for each way of asking, while the shape stamp of its
    // top-level window stays the same (0: none kept). Kept and read by the window's own thread only;
    // inside the window, as it is read at every DC of the window.
    struct KeptVisible {
        std::uint64_t stamp = 0;
        unsigned how = 0;
        Region vis;
    };
    std::array<KeptVisible, 4> keptVisible;
    unsigned keptNext = 0;  // the place the next new way of asking takes

    // Top-level surface (32-bit top-down DIB section of the window size)
    HBITMAP surface = nullptr;
    std::uint32_t* surfaceBits = nullptr;
    int surfaceW = 0;
    int surfaceH = 0;
    // Changes whenever the surface's pixels may have changed (MarkSurfaceChanged), so that a
    // presenter can tell a window that only moved from one that was painted.
    std::uint64_t surfaceVersion = 0;

    // Layered windows
    bool layeredByUpdate = false;  // UpdateLayeredWindow gave the content
    bool layeredAttrsSet = false;  // SetLayeredWindowAttributes was called
    BYTE layeredAlpha = 255;
    COLORREF layeredKey = 0;
    DWORD layeredFlags = 0;

    ScrollState hscroll;
    ScrollState vscroll;
};

// ---- Tables ----------------------------------------------------------------------------------------
Wnd* Find(HWND h);     // live window or null
Wnd* FindAny(HWND h);  // also the desktop
Wnd* Desktop();
bool IsDesktop(HWND h);
std::vector<HWND>& TopLevels();         // z-order, front first
std::vector<HWND>& SiblingsOf(Wnd* w);  // the list holding w
// Children of h (top-levels for the desktop).
std::vector<HWND>& ChildList(HWND h);
Wnd* ParentOf(Wnd* w);  // null for top-level windows
// A window and everything about it belongs to the thread that made it. Debug builds stop the program
// with the call's name when another thread changes a window (release builds check nothing).
#ifndef NDEBUG
void CheckWindowThread(const Wnd* w, const char* call);
#else
inline void CheckWindowThread(const Wnd*, const char*) {}
#endif

// Coordinates
POINT ClientOriginOnScreen(Wnd* w);  // screen position of the client's top-left
POINT WindowOriginOnScreen(Wnd* w);  // screen position of the window's top-left
RECT WindowRectScreen(Wnd* w);
Wnd* TopLevelOf(Wnd* w);  // the top-level ancestor (itself for a top-level)
// Position of w's window origin inside its top-level window (surface coordinates).
POINT OriginInTopLevel(Wnd* w);
bool IsVisibleChain(Wnd* w);  // WS_VISIBLE on w and every ancestor

// Where a parent's children lie: ChildLayoutOf(parent) changes whenever one of its children is
// made, destroyed, moved or sized, or its child list changes order, and what is worked out from
// where they lie (see VisibleRegion) holds while it stays the same (and no window is destroyed, so
// that the parent is still the same window). NoteLayoutChanged(w) says that w was made, moved,
// sized, linked or unlinked among its siblings; NoteChildrenChanged(parent) that the parent's child
// list changed as a whole.
std::uint64_t ChildLayoutOf(const Wnd* parent);
std::uint64_t WindowsDestroyed();
void NoteLayoutChanged(const Wnd* w);
void NoteChildrenChanged(Wnd* parent);
// Where w's tree shows (VisibleRegion of any window in it) may have changed: gives w's top-level
// window a new shape stamp (a number no window had before). Called, directly or through the two
// above, for every change of a window's place, size, client area, style, window region, parent,
// place among its child siblings or redraw state, and for its creation and destruction (the order of
// top-level windows shapes no visible region: each draws on a surface of its own).
void NoteShapeChanged(const Wnd* w);
// The same for a change of w's own shape alone (its window region), its place and size the same:
// for a child window only the windows whose visible region reads that shape work theirs out
// again (w's tree, its parent, the siblings it overlaps with their trees), not every window of
// the top-level window's tree. For a top-level window, or where one of those windows belongs to
// another thread, it is NoteShapeChanged.
void ForgetVisibleAround(Wnd* w);
// Gives w, and every descendant of it, a new look stamp (WindowLookStamp). With `area` (w's window
// coordinates) only the children reaching into it and their descendants are given one.
void NoteLookChanged(Wnd* w, const Region* area = nullptr);
// Gives w alone a new look stamp for a new text. Its children keep theirs: a title shows in the
// frame, which no child reaches, and a window that shows its text in its client area repaints it
// through an invalidation, which renews the stamps of the children over it.
void NoteTextChanged(Wnd* w);

// ---- Procedures ---------------------------------------------------------------------------------------
LRESULT CallProc(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// ---- Hooks ------------------------------------------------------------------------------------------------
bool HasCbtHooks();
LRESULT CallCbt(int code, WPARAM wp, LPARAM lp);

// ---- Frame model ---------------------------------------------------------------------------------------
// Client rectangle (window coordinates) computed by the default frame for a window rect.
RECT DefaultClientRect(const Wnd* w, const RECT& windowRect);
// Recomputes w->client via WM_NCCALCSIZE for the current window rect.
void RecalcClient(Wnd* w, WINDOWPOS* pos = nullptr);
LRESULT DefaultHitTest(Wnd* w, POINT screen);
int CaptionHeight(const Wnd* w);
bool HasCaption(const Wnd* w);
// Border thickness of the default frame (x and y).
SIZE FrameSize(const Wnd* w);
bool HasMenuBar(const Wnd* w);
// The height of a window's menu bar when the bar is `width` pixels wide.
int MenuBarHeight(const Wnd* w, int width);
std::function<int(HWND, int)>& MenuBarHeightHandler();
// Rectangles of the system scroll bars in window coordinates (empty when not shown).
RECT ScrollBarRect(const Wnd* w, int bar);
RECT SizeBoxRect(const Wnd* w);
// Caption buttons in window coordinates.
RECT CaptionButtonRect(const Wnd* w, LRESULT which);

// ---- Painting ---------------------------------------------------------------------------------------------
void InvalidateWindowArea(Wnd* w, const Region& windowArea, UINT flags);  // RDW_ flags, window coordinates
// zChanged: w changed its place among its siblings.
void OnWindowGeometryChanged(Wnd* w, const RECT& oldScreenRect, bool sizeChanged, bool frameChanged,
                             bool redraw, bool shown, bool zChanged = false);
void EnsureSurface(Wnd* top);
void ReleaseSurface(Wnd* w);
void ForgetWindowDCs(HWND h);
bool AnyPaintPending(DWORD threadId, HWND filter, HWND* out);
// Notes that w may have something to paint (an update area, a frame or an internal paint), so that
// AnyPaintPending looks into w's top-level window: every change that gives a window something to
// paint or moves it to another top-level window calls it. Top-level windows with nothing to paint
// are never searched.
void NotePaintPending(Wnd* w);
void DoNcPaint(Wnd* w, HRGN updateRgn);
void MarkScreenDirty(const RECT& screenRect);
// The same for every rectangle of `area` moved by `offset` onto the screen, told once.
void MarkScreenDirty(const Region& area, POINT offset);
// The same for the parts within `within` of the rectangles of `area` moved by `move` (what a
// region moved and cut to `within` would hold), without that region made.
void MarkScreenDirty(const Region& area, POINT move, const RECT& within, POINT offset);
// The top-level window's surface pixels may have changed (drawn on, scrolled, given new pixels).
void MarkSurfaceChanged(Wnd* top);
void PaintDefaultFrame(Wnd* w, HDC dc);
// Visible region of w (window coordinates), clipped by parents, siblings and children as the styles ask.
Region VisibleRegion(Wnd* w, bool clientOnly, bool clipChildren, bool clipSiblings);
// The same without a copy where the region is kept: the kept one, else `scratch` filled. Read it
// before anything changes the windows or asks for another visible region of w.
const Region& VisibleRegionRef(Wnd* w, bool clientOnly, bool clipChildren, bool clipSiblings,
                               Region& scratch);
void RecordBeep(UINT type);

// ---- Input and focus --------------------------------------------------------------------------------------
void OnWindowDestroyedInput(HWND h);
void OnWindowHiddenInput(HWND h);
void ActivateOnShow(Wnd* w, bool activate);
HWND& FocusRef();
HWND& ActiveRef();
HWND& CaptureRef();
void DeactivateOnHide(HWND h);

// ---- Timers -----------------------------------------------------------------------------------------------
void KillWindowTimers(HWND h);
void RemovePostedFor(HWND h);

// ---- Scroll bars ------------------------------------------------------------------------------------------
void PaintScrollBars(Wnd* w, HDC windowDc);
void TrackScrollBar(Wnd* w, int bar, POINT screen);

// ---- Move/size loop and system commands -------------------------------------------------------------------
void RunMoveSizeLoop(Wnd* w, WPARAM cmd, POINT screen);
void HandleSysCommand(Wnd* w, WPARAM cmd, LPARAM lp);

// ---- Queue ------------------------------------------------------------------------------------------------
void RegisterWindowThread(HWND h, DWORD tid);
void UnregisterWindowThread(HWND h);
// Drops every timer and hook, and the messages and quit request of the calling thread's queue.
void ResetQueueState();
void WakeGuiQueue();
// Input: raw events become messages when read (input.cpp).
bool HasInput();
// Where the left mouse button went down, while it is down as of the input read so far (the state
// GetKeyState reports); false while it is up.
bool LeftButtonPressPoint(POINT* out);
bool CookedInput(MSG* msg, HWND filter, UINT lo, UINT hi, bool remove);
// Whether `msg` passes a GetMessage/PeekMessage filter: 0..0 takes every message, an inverted
// range (lo > hi) excludes the middle.
inline bool InRange(UINT msg, UINT lo, UINT hi) {
    if (lo == 0 && hi == 0) return true;
    if (lo <= hi) return msg >= lo && msg <= hi;
    return msg >= lo || msg <= hi;
}

HWND ActivateWindow(HWND h, WORD how, bool hook);
void CaretHideForPaint(HWND h);
void CaretShowAfterPaint(HWND h);
HDC DesktopDC();
void ReleaseDesktopDC(HDC dc);
void RegisterDesktopDC(HDC dc);
HRGN RegionToHrgn(const Region& r);
Region HrgnToRegion(HRGN rgn);
bool InWindowShape(Wnd* w, POINT screen);
HWND HitWindow(HWND parent, POINT screen, bool sendHitTest);
void NotifyWindowListChanged();
// A top-level window may have a new text (its title elsewhere): counted, and the list changed.
void NoteTopLevelText();

// ---- Misc -------------------------------------------------------------------------------------------------
std::string ToLowerAscii(std::string_view s);
bool IsIntAtom(LPCSTR p);

}  // namespace win::detail
