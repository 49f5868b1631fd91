// State and routines shared by the parts of the X11 presenter (not for callers outside platform/x11).
#pragma once

#include "platform/x11/presenter_x11.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

// Xlib names a constant like the platform's cursor-shape query.
#undef CursorShape

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/gdi/surface_dc.h"
#include "platform/sys/clock.h"
#include "platform/win/presenter.h"
#include "platform/x11/keymap.h"

namespace win::x11::detail {

// ---- State ------------------------------------------------------------------------------------------------

struct XWin {
    HWND hwnd = nullptr;
    Window id = 0;
    GC gc = nullptr;
    XIC ic = nullptr;
    bool overrideRedirect = false;
    bool argb = false;
    Colormap colormap = 0;
    RECT rect{};                   // geometry last sent to (or learnt from) the server, screen coordinates
    unsigned long geomSerial = 0;  // configure events older than our last request are stale
    std::string title;
    bool titleSet = false;
    Window transientFor = 0;
    Window frame = 0;  // the window manager's frame around it (0: a child of the root)
    bool topmost = false;
    BYTE opacity = 255;
    bool clickThrough = false;
    bool mapped = false;    // shown (we asked for it)
    bool viewable = false;  // the server reported it mapped
    bool iconified = false;
    int expectUnmaps = 0;
    // Contents
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shmImage = false;
    bool sentOnce = false;          // the image went to the server at least once
    unsigned long wholeSerial = 0;  // exposures older than the last whole-window put are stale
    std::vector<RECT> exposed;      // window coordinates
    // Its pixels blended over what lies below (no compositing manager), kept with what they were
    // made from: only what changed is blended again.
    presenter::BlendCache blend;
    bool blendedLast = false;  // its image held blended pixels
    // The content version of the pixels the image holds (0: unknown): a window that only moved
    // has nothing of its own to send.
    std::uint64_t sentVersion = 0;
    // Shape
    bool shaped = false;
    bool hadRegion = false;
    std::vector<RECT> region;
    bool pixelMask = false;
    // The pixel mask last sent (empty when none), and its size.
    std::vector<char> maskBits;
    int maskWidth = 0, maskHeight = 0;
};

struct State {
    bool running = false;
    Display* dpy = nullptr;
    int screen = 0;
    Window root = 0;
    int fd = -1;
    Visual* visual = nullptr;
    int depth = 0;
    Visual* argbVisual = nullptr;
    bool shmAvailable = false;
    bool shapeAvailable = false;
    bool randrAvailable = false;
    int randrEventBase = 0;
    bool compositing = false;
    bool wmPresent = false;  // a window manager that follows the desktop conventions runs
    bool wmMoveResize = false;
    bool wmActiveWindow = false;
    Window helper = 0;  // owns the selection, receives conversions
    XIM im = nullptr;
    // The input method opens once, after the first window shows or at the first key, whichever
    // comes first: opening it reads the locale's compose table, which the first window need not
    // wait for.
    bool imAsked = false;
    PresenterOptions options;
    std::string programName;
    std::map<HWND, std::unique_ptr<XWin>> wins;
    std::unordered_map<Window, XWin*> byId;
    std::unordered_map<Window, XWin*> byFrame;
    std::vector<HWND> stacking;  // our mapped windows bottom first, as last restacked
    // Atoms
    Atom aProtocols = 0, aDelete = 0, aPing = 0, aMotif = 0, aNetName = 0, aUtf8 = 0, aPid = 0, aWinType = 0,
         aTypeNormal = 0, aTypeDialog = 0, aState = 0, aStateAbove = 0, aOpacity = 0, aWorkArea = 0,
         aCurrentDesktop = 0, aSupported = 0, aMoveResize = 0, aActiveWindow = 0, aClipboard = 0,
         aTargets = 0, aText = 0, aIncr = 0, aSelProp = 0, aCmSelection = 0, aSupportingCheck = 0,
         aTimestamp = 0, aWmState = 0;
    // Input
    Time lastTime = CurrentTime;
    POINT pressPoint{};
    bool leftDown = false;
    std::map<unsigned int, UINT> heldKeys;  // keycode -> virtual key sent
    HWND lastActive = nullptr;
    HWND focusWanted = nullptr;
    Window xFocus = 0;
    // The request number of our last focus request: focus events the server made before it had
    // that request tell of a focus the program has moved on from.
    unsigned long focusSerial = 0;
    HHOOK cbtHook = nullptr;
    // Cursor
    std::map<unsigned int, Cursor> fontCursors;
    Cursor blankCursor = 0;
    Cursor currentCursor = 0;
    bool cursorChanged = true;
    // Clipboard
    std::string clipText;
    bool clipOwned = false;
    bool clipEmptyPending = false;
    // Screen
    std::vector<RECT> monitors;
    bool listChanged = true;
    std::uint64_t eventsHandled = 0;
    std::uint64_t eventsAtReconcile = 0;
    // presenter::TitlesVersion when the windows' texts were last read.
    std::uint64_t titlesRead = ~std::uint64_t{0};
    // The connection was last seen quiet: everything sent and every event read handed to us, at
    // these request numbers (see StillQuiet).
    bool quiet = false;
    unsigned long quietNext = 0, quietRead = 0;
    // The bytes the connection had read then, every one handed to Xlib's queue (BytesRead).
    std::uint64_t quietBytes = 0;
    // A wait is about to look at the socket, or one just did and found nothing, while the connection
    // was quiet: the next look for events may leave the socket to the wait (see ProcessEvents).
    bool waitLooks = false;
};

State& G();

// The error code of the last failed X request (the error handler records it).
extern int g_lastError;
int OnXError(Display*, XErrorEvent* e);

XWin* ById(Window id);
XWin* ByHwnd(HWND h);
bool SameRect(const RECT& a, const RECT& b);
int Width(const RECT& r);
int Height(const RECT& r);

// Screen facts
std::vector<long> CardinalProperty(Window w, Atom prop);
void UpdateWmFacts();
void UpdateScreenFacts();

// Images
bool MakeImage(XWin* xw, int w, int h);
// True when an image's pixels are laid out as the platform's (32-bit 0xAARRGGBB in host order).
bool NativeLayout(const XImage* img);
void CopyArea(XWin* xw, const presenter::TopLevelView& v, const RECT& r);
// The part of an area whose pixels differ from those in the image, copied into the image (false:
// nothing differs).
bool TakeChangedPart(XWin* xw, const presenter::TopLevelView& v, const RECT& r, RECT* out);

// Window properties
bool IsPopupStyle(DWORD style, DWORD exStyle);
void SetTitle(XWin* xw, const std::string& title);
void ApplyTopmost(XWin* xw, bool topmost);
void ApplyOpacity(XWin* xw, BYTE alpha);
void ApplyClickThrough(XWin* xw, bool on);
Cursor CursorFor(int shape, bool hidden);
void DestroyXWindow(XWin* xw);
void CreateXWindow(XWin* xw, const presenter::TopLevelView& v, bool overrideRedirect, bool argb, bool owned);
// Opens the input method (once) and gives every window made so far its input context; the window
// `focused` (0: none) gets the context's focus.
void OpenInputMethod(Window focused);

// Shapes
void ApplyShape(XWin* xw, const presenter::TopLevelView& v, bool needMask, bool contentChanged);

// Clipboard
void ClearProgramClipboard();
void PublishClipboard(const std::string& text);
bool FetchClipboard(std::string* out);
void AnswerSelectionRequest(const XSelectionRequestEvent& req);

// The connection's state: NoteQuiet() once everything is sent and every event read has been
// handed over (Xlib's queue may hold some); StillQuiet() while no request was made, nothing read
// and no event queued since, when anything new from the server can only be waiting in the socket.
void NoteQuiet();
bool StillQuiet();
// Whether the server sent anything not read yet (no wait).
bool SocketReadable();

// Input
std::optional<std::uint32_t> TranslateKey(UINT vk, UINT scanCode, UINT group, const BYTE* keyState);
void ProcessEvents();

// Files dropped from other programs (XDND)
void MarkDndAware(Window id);
// Forgets the connection's atoms and any drag under way (the connection closes).
void ResetDnd();
bool HandleDndMessage(XWin* xw, const XClientMessageEvent& ev);
bool HandleDndSelection(XWin* xw, const XSelectionEvent& ev);
// The local file paths of a "text/uri-list" text (file URIs of this host, percent-decoded).
std::vector<std::string> ParseUriList(const std::string& text);

// Moving and sizing through the window manager
LRESULT CbtProc(int code, WPARAM wp, LPARAM lp);

// Showing the windows
void UpdateCursor();
void UpdateFocus();
void Reconcile();

}  // namespace win::x11::detail
