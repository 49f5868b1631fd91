// The windowing layer's side of the presenter: what a display needs to show the program's windows
// (the visible top-level windows with their pixels, and which screen areas changed) and the one path
// by which a person's input enters the program (mouse at screen points, keys, typed text). Tests use
// the same input path.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/winuser.h"

namespace win::presenter {

// A visible top-level window as the display should show it. `pixels` points at the window's
// surface (premultiplied 0xAARRGGBB words, top-down, `stride` words per row) and stays valid
// until the next call into the windowing layer on the GUI thread.
struct TopLevelView {
    HWND hwnd = nullptr;
    RECT screenRect;  // where the window is on the screen
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    // Changes whenever the pixels may have changed (painted, scrolled, given new ones); a window
    // that only moved keeps it.
    std::uint64_t contentVersion = 0;
    bool perPixelAlpha = false;  // layered through UpdateLayeredWindow with ULW_ALPHA
    BYTE constantAlpha = 255;    // layered constant alpha
    bool colorKeyed = false;     // LWA_COLORKEY: pixels equal to `colorKey` are not shown
    COLORREF colorKey = 0;
    bool clickThrough = false;  // WS_EX_LAYERED | WS_EX_TRANSPARENT
    bool topmost = false;
    bool hasRegion = false;  // window region set: only `region` (window coordinates) is shown
    std::vector<RECT> region;
};

// The visible top-level windows, bottom of the z-order first (paint them in this order).
std::vector<TopLevelView> VisibleTopLevels();

// A layered window's pixels blended over what lies below it on the program's screen (the desktop
// colour and the lower top-level windows, as ComposeScreen composes them), for a display that
// cannot blend windows itself: the view's width x height words, 0xAARRGGBB with the window's own
// alpha kept in the top byte (0: the pixel is not shown). Empty when the window is not shown.
// With `cutOut` (the display cuts the fully transparent pixels of a window with per-pixel alpha
// out of its shape) those pixels are left 0 instead of being composed.
std::vector<std::uint32_t> BlendOverBelow(HWND hwnd, bool cutOut = false);

// A layered window's pixels blended over what lies below it (as BlendOverBelow makes them), kept
// between calls together with what they were made from, so that only what changed is blended
// again: a window that moves over the bare desktop, or whose lower windows stay as they were, is
// not blended again at all; a lower window that moved, was painted, shown or hidden has only the
// part it covers (or covered) blended again.
class BlendCache {
public:
    BlendCache();
    ~BlendCache();
    BlendCache(BlendCache&&) noexcept;
    BlendCache& operator=(BlendCache&&) noexcept;

    // Brings the blend of `hwnd` up to date (cutOut as BlendOverBelow). Returns the rectangles
    // (window coordinates) whose blended pixels may have changed since the last call: the whole
    // window the first time, after Clear, or when the window's own pixels, size, layered
    // attributes or region changed. Pixels() is empty (and nothing returned) when the window is
    // not shown.
    std::vector<RECT> Update(HWND hwnd, bool cutOut);
    // The view's width x height blended words (valid until the next Update or Clear).
    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }
    // Forgets the blend: the next Update blends the whole window.
    void Clear();

private:
    struct Made;
    std::vector<std::uint32_t> pixels_;
    std::unique_ptr<Made> made_;
};

// Screen rectangles whose pixels changed since the last call (windows painted, moved, shown,
// hidden). Coalesced; may over-report.
std::vector<RECT> TakeDirtyRects();

// Called (on the GUI thread) whenever new dirty area appears or the window list changes, so a
// presenter can schedule a refresh. One listener; pass an empty function to remove it.
void SetChangeListener(std::function<void()> listener);
// Changes whenever a top-level window may have been given a new text (SetWindowText, WM_SETTEXT
// handled by DefWindowProc): a presenter that shows titles reads them again only then.
std::uint64_t TitlesVersion();
// Where a window's panel button is (GetTaskbarButtonRect): set by the display connection.
void SetTaskbarButtonSource(std::function<bool(HWND, RECT*)> source);

// Composes the virtual screen (desktop colour, then the top-level windows in z-order with their
// alpha and regions, then the outline overlay) into `out` (width*height words, 0x00RRGGBB).
void ComposeScreen(std::vector<std::uint32_t>& out, int* width, int* height);
// The same for the part of the screen inside `area` (screen coordinates, clipped to the screen) into
// `out` (width*height words of the clipped area, top row first; *width and *height its size, 0 when
// nothing of it is on the screen): each pixel as ComposeScreen gives it, without the cost of
// composing the rest of the screen.
void ComposeScreenArea(RECT area, std::vector<std::uint32_t>& out, int* width, int* height);

// ---- Input ---------------------------------------------------------------------------------------------
// Input goes into the GUI thread's queue as the hardware would deliver it; the message loop turns
// it into window messages (hit testing, capture, focus) when it is read. Safe to call from the GUI
// thread only; other threads post through PostThreadMessage.
enum class MouseButton { Left, Right, Middle };
void MouseMove(POINT screen);
void MouseButtonEvent(MouseButton button, bool down, POINT screen);
void MouseWheel(int delta, POINT screen);  // delta in WHEEL_DELTA units (120 = one notch away)
void Key(UINT vk, bool down);
// Text typed (UTF-8): each code point reaches the focus window as WM_CHAR.
void TypeText(const std::string& utf8);
// A key with the scan code the display gave it (bits 16..23 of the key messages' lParam; Key uses
// the virtual key there) and the keyboard group (the display's layout, 0 the first) it was pressed
// in. The keyboard layout below gets both back when the key is translated: the group is keyboard
// state as of the last key message read, like the shift keys, so keys queued in different groups
// each keep their own.
void KeyWithScanCode(UINT vk, bool down, UINT scanCode, UINT group = 0);

// The keyboard layout that TranslateMessage asks for the character of a key-down (not for Ctrl
// chords, which make control characters): `vk` and `scanCode` name the key, `keyState` is the
// keyboard state at the message (GetKeyboardState). Returning a code point types it (0: the key
// types nothing); returning nothing leaves the key to the built-in US layout. So a national layout
// keeps the Latin virtual keys of its letter keys and still types its own letters. `group` is the
// keyboard group the key was pressed in (KeyWithScanCode). One layout; an empty function removes it.
using KeyboardLayout =
    std::function<std::optional<std::uint32_t>(UINT vk, UINT scanCode, UINT group, const BYTE* keyState)>;
void SetKeyboardLayout(KeyboardLayout layout);
// The character TranslateMessage makes of a key on the built-in US layout (without Ctrl): what a
// presenter compares its own keyboard's character with. 0 when the key makes none.
UINT BuiltInLayoutChar(UINT vk, bool shift, bool capsLock);

// Called (on the GUI thread) when the cursor shape (SetCursor) or its visibility (ShowCursor
// crossing zero) changes, so a presenter can show the new cursor. One listener; an empty function
// removes it.
void SetCursorListener(std::function<void()> listener);

// Number of input events waiting in the queue.
std::size_t PendingInput();

}  // namespace win::presenter

namespace win::detail {
void NotifyWindowListChanged();
}  // namespace win::detail
