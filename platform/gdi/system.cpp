// System colours, metrics and parameters from one replaceable table; screen facts; device caps.
#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/surface_dc.h"
#include "platform/gdi/system_table.h"

namespace win {

namespace {

// GetSystemMetrics treats this value in the table as a request to compute. Storing -1 through
// SetSystemMetricValue therefore turns a fixed metric into a derived one, which reads as 0 when
// its index has no case in that function's switch.
constexpr int kDerived = -1;  // metric computed from the screen size and work area

// The negative height asks for a character (em) height of 11 pixels, not a cell height. The
// structure starts zeroed and the copy stops one byte short of the array, so the face name stays
// terminated.
LOGFONT UiFont(LONG weight) {
    LOGFONT lf{};
    lf.lfHeight = -11;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, "Tahoma", LF_FACESIZE - 1);
    return lf;
}

// The work area is kept apart from the size because a caller can shrink it on its own. Both live
// outside SystemTable, so replacing or resetting the table leaves them as they are.
struct ScreenFacts {
    SIZE size{1920, 1080};
    RECT work{0, 0, 1920, 1080};
};

ScreenFacts& Screen() {
    static ScreenFacts s;
    return s;
}

// Built from the defaults on first use. The reference points at shared state, so the functions
// here take gdi::Mutex() before they touch it and hand out copies.
SystemTable& Table() {
    static SystemTable t = DefaultSystemTable();
    return t;
}

// Brushes of the system colours: stock objects whose colour follows the table.
HBRUSH SysBrush(int index) {
    // Handles are made on first request and then reused, so asking twice for one index gives the
    // same handle. The brush stores the index rather than a colour, which is why a later
    // SetSysColorValue needs no new brush. The index must already be in range and the lock held;
    // GetSysColorBrush sees to both.
    static HBRUSH brushes[COLOR_COUNT] = {};
    if (!brushes[index]) {
        auto b = std::make_shared<gdi::BrushObj>();
        b->stock = true;
        b->sysColor = index;
        brushes[index] = static_cast<HBRUSH>(gdi::AddObject(b));
    }
    return brushes[index];
}

}  // namespace

SystemTable DefaultSystemTable() {
    SystemTable t;
    // The row position is the COLOR_ index: HIGHLIGHT is the fourteenth row and so index 13.
    // Inserting or dropping a row shifts every later colour. A row must also stand at index 25,
    // though it has no name, to keep HOTLIGHT at 26.
    const COLORREF colors[COLOR_COUNT] = {
        RGB(212, 208, 200),  // SCROLLBAR
        RGB(58, 110, 165),   // BACKGROUND
        RGB(10, 36, 106),    // ACTIVECAPTION
        RGB(128, 128, 128),  // INACTIVECAPTION
        RGB(212, 208, 200),  // MENU
        RGB(255, 255, 255),  // WINDOW
        RGB(0, 0, 0),        // WINDOWFRAME
        RGB(0, 0, 0),        // MENUTEXT
        RGB(0, 0, 0),        // WINDOWTEXT
        RGB(255, 255, 255),  // CAPTIONTEXT
        RGB(212, 208, 200),  // ACTIVEBORDER
        RGB(212, 208, 200),  // INACTIVEBORDER
        RGB(128, 128, 128),  // APPWORKSPACE
        RGB(10, 36, 106),    // HIGHLIGHT
        RGB(255, 255, 255),  // HIGHLIGHTTEXT
        RGB(212, 208, 200),  // BTNFACE
        RGB(128, 128, 128),  // BTNSHADOW
        RGB(128, 128, 128),  // GRAYTEXT
        RGB(0, 0, 0),        // BTNTEXT
        RGB(212, 208, 200),  // INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // BTNHIGHLIGHT
        RGB(64, 64, 64),     // 3DDKSHADOW
        RGB(212, 208, 200),  // 3DLIGHT
        RGB(0, 0, 0),        // INFOTEXT
        RGB(255, 255, 225),  // INFOBK
        RGB(181, 181, 181),  // (25)
        RGB(0, 0, 128),      // HOTLIGHT
        RGB(166, 202, 240),  // GRADIENTACTIVECAPTION
        RGB(192, 192, 192),  // GRADIENTINACTIVECAPTION
        RGB(10, 36, 106),    // MENUHILIGHT
        RGB(212, 208, 200),  // MENUBAR
    };
    for (int i = 0; i < COLOR_COUNT; ++i) t.colors[static_cast<std::size_t>(i)] = colors[i];
    auto& m = t.metrics;
    // A metric that is not set below reads as 0.
    m.fill(0);
    auto set = [&](int i, int v) { m[static_cast<std::size_t>(i)] = v; };
    // These depend on the screen size, the work area or the frame widths, so only the marker is
    // stored. A later SetScreenSize or SetWorkArea then shows in the next read without touching
    // the table.
    for (int i : {SM_CXSCREEN, SM_CYSCREEN, SM_CXFULLSCREEN, SM_CYFULLSCREEN, SM_CXMAXTRACK, SM_CYMAXTRACK,
                  SM_CXMAXIMIZED, SM_CYMAXIMIZED, SM_CXVIRTUALSCREEN, SM_CYVIRTUALSCREEN})
        set(i, kDerived);
    set(SM_CXVSCROLL, 16);
    set(SM_CYHSCROLL, 16);
    set(SM_CYCAPTION, 19);
    set(SM_CXBORDER, 1);
    set(SM_CYBORDER, 1);
    set(SM_CXDLGFRAME, 3);
    set(SM_CYDLGFRAME, 3);
    set(SM_CYVTHUMB, 16);
    set(SM_CXHTHUMB, 16);
    set(SM_CXICON, 32);
    set(SM_CYICON, 32);
    set(SM_CXCURSOR, 32);
    set(SM_CYCURSOR, 32);
    set(SM_CYMENU, 19);
    set(SM_MOUSEPRESENT, 1);
    set(SM_CYVSCROLL, 16);
    set(SM_CXHSCROLL, 16);
    set(SM_CXMIN, 112);
    set(SM_CYMIN, 27);
    set(SM_CXSIZE, 18);
    set(SM_CYSIZE, 18);
    set(SM_CXFRAME, 4);
    set(SM_CYFRAME, 4);
    set(SM_CXMINTRACK, 112);
    set(SM_CYMINTRACK, 27);
    set(SM_CXDOUBLECLK, 4);
    set(SM_CYDOUBLECLK, 4);
    set(SM_CXICONSPACING, 75);
    set(SM_CYICONSPACING, 75);
    set(SM_CXEDGE, 2);
    set(SM_CYEDGE, 2);
    set(SM_CXMINSPACING, 160);
    set(SM_CYMINSPACING, 24);
    set(SM_CXSMICON, 16);
    set(SM_CYSMICON, 16);
    set(SM_CYSMCAPTION, 16);
    set(SM_CXSMSIZE, 12);
    set(SM_CYSMSIZE, 15);
    set(SM_CXMENUSIZE, 18);
    set(SM_CYMENUSIZE, 18);
    set(SM_ARRANGE, 8);
    set(SM_CXMINIMIZED, 160);
    set(SM_CYMINIMIZED, 24);
    set(SM_CXDRAG, 4);
    set(SM_CYDRAG, 4);
    set(SM_CXMENUCHECK, 13);
    set(SM_CYMENUCHECK, 13);
    set(SM_MOUSEWHEELPRESENT, 1);
    set(SM_CMONITORS, 1);
    set(SM_SAMEDISPLAYFORMAT, 1);
    set(SM_CXFOCUSBORDER, 1);
    set(SM_CYFOCUSBORDER, 1);

    // These figures overlap with the metrics above but are stored separately, and writing one does
    // not update the other. The caption, small caption and menu metrics are one more than the
    // heights here: 19 against 18, 16 against 15 and 19 against 18. Change both sides together.
    NONCLIENTMETRICS& nc = t.nonClient;
    nc.iBorderWidth = 1;
    nc.iScrollWidth = 16;
    nc.iScrollHeight = 16;
    nc.iCaptionWidth = 18;
    nc.iCaptionHeight = 18;
    nc.lfCaptionFont = UiFont(FW_BOLD);
    nc.iSmCaptionWidth = 12;
    nc.iSmCaptionHeight = 15;
    nc.lfSmCaptionFont = UiFont(FW_NORMAL);
    nc.iMenuWidth = 18;
    nc.iMenuHeight = 18;
    nc.lfMenuFont = UiFont(FW_NORMAL);
    nc.lfStatusFont = UiFont(FW_NORMAL);
    nc.lfMessageFont = UiFont(FW_NORMAL);
    t.iconTitleFont = UiFont(FW_NORMAL);
    return t;
}

// Returns a copy taken under the lock, so a caller can save it, alter settings and put everything
// back with SetSystemTable.
SystemTable CurrentSystemTable() {
    gdi::Guard g(gdi::Mutex());
    return Table();
}

// Swaps colours, metrics, fonts and flags in one step under the lock. The change listener is not
// called, so windows that must repaint have to be told by the caller.
void SetSystemTable(const SystemTable& table) {
    gdi::Guard g(gdi::Mutex());
    Table() = table;
}

void ResetSystemTable() {
    gdi::Guard g(gdi::Mutex());
    Table() = DefaultSystemTable();
}

// An index out of range is ignored without a sign to the caller. The mask drops the top byte,
// leaving plain red, green and blue. Like the other table setters this one stays silent;
// SetSysColors is the call that also notifies.
void SetSysColorValue(int index, COLORREF color) {
    gdi::Guard g(gdi::Mutex());
    if (index >= 0 && index < COLOR_COUNT) Table().colors[static_cast<std::size_t>(index)] = color & 0xFFFFFF;
}

void SetSystemMetricValue(int index, int value) {
    gdi::Guard g(gdi::Mutex());
    if (index >= 0 && index < SM_CMETRICS) Table().metrics[static_cast<std::size_t>(index)] = value;
}

// An index out of range gives 0, which is also the value of black, so the result cannot tell the
// two apart. GetSysColorBrush returns null in that case and can serve as the test.
DWORD GetSysColor(int index) {
    gdi::Guard g(gdi::Mutex());
    if (index < 0 || index >= COLOR_COUNT) return 0;
    return Table().colors[static_cast<std::size_t>(index)];
}

namespace gdi {
COLORREF SysColorValue(int index) {
    return GetSysColor(index);
}
}  // namespace gdi

HBRUSH GetSysColorBrush(int index) {
    gdi::Guard g(gdi::Mutex());
    if (index < 0 || index >= COLOR_COUNT) return nullptr;
    return SysBrush(index);
}

namespace {

std::function<void(bool, UINT)>& ChangeListener() {
    static std::function<void(bool, UINT)> l;
    return l;
}

// The listener is copied before the call, so it may install another listener while it runs without
// destroying the function being executed. Call this with the lock released, since handlers read
// settings back.
void TellChange(bool colors, UINT action) {
    std::function<void(bool, UINT)> l = ChangeListener();
    if (l) l(colors, action);
}

}  // namespace

// A count of 0 is valid even with null arrays and still notifies the listener. Indexes out of
// range are skipped by SetSysColorValue and do not make the call fail. The notification comes
// once, after the last colour is stored, so handlers see the complete set.
BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors) {
    if (count < 0 || (count > 0 && (!indexes || !colors))) return FALSE;
    for (int i = 0; i < count; ++i) SetSysColorValue(indexes[i], colors[i]);
    TellChange(true, 0);
    return TRUE;
}

// A stored value wins over a computed one, so a test can pin even the screen width by setting that
// metric. The computed cases below run only while the table holds kDerived.
int GetSystemMetrics(int index) {
    gdi::Guard g(gdi::Mutex());
    if (index == SM_REMOTESESSION) return 0;
    if (index < 0 || index >= SM_CMETRICS) return 0;
    int v = Table().metrics[static_cast<std::size_t>(index)];
    if (v != kDerived) return v;
    const ScreenFacts& s = Screen();
    int workW = s.work.right - s.work.left, workH = s.work.bottom - s.work.top;
    int frameX = Table().metrics[SM_CXFRAME], frameY = Table().metrics[SM_CYFRAME];
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXVIRTUALSCREEN:
            return s.size.cx;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN:
            return s.size.cy;
        case SM_CXFULLSCREEN:
            return workW;
        case SM_CYFULLSCREEN:
            // The caption is taken off the work area height: with the defaults, 1080 - 19 = 1061.
            return workH - Table().metrics[SM_CYCAPTION];
        case SM_CXMAXTRACK:
            // The largest tracking size is the whole screen plus a frame on both sides and 4 more
            // pixels: 1920 + 2 * 4 + 4 = 1932 with the defaults. It uses the screen size, not the
            // work area.
            return s.size.cx + 2 * frameX + 4;
        case SM_CYMAXTRACK:
            return s.size.cy + 2 * frameY + 4;
        case SM_CXMAXIMIZED:
            // A maximized window overhangs the work area by its frame on each side: 1920 + 2 * 4 =
            // 1928 with the defaults.
            return workW + 2 * frameX;
        case SM_CYMAXIMIZED:
            return workH + 2 * frameY;
        default:
            return 0;
    }
}

namespace {

BOOL SystemParametersInfoLocked(UINT action, UINT param, void* pv, UINT winIni, bool* workAreaChanged);

}  // namespace

// An empty function switches notification off, because TellChange tests it before calling. A new
// listener replaces the previous one.
void SetSystemChangeListener(std::function<void(bool colors, UINT action)> listener) {
    ChangeListener() = std::move(listener);
}

BOOL SystemParametersInfo(UINT action, UINT param, void* pv, UINT winIni) {
    bool workAreaChanged = false;
    BOOL ok = SystemParametersInfoLocked(action, param, pv, winIni, &workAreaChanged);
    // Windows hear of the change after the lock is released: their handlers read the settings.
    if (ok && (winIni & SPIF_SENDCHANGE) &&
        (action == SPI_SETANIMATION || action == SPI_SETDRAGFULLWINDOWS || action == SPI_SETMENUANIMATION ||
         action == SPI_SETTOOLTIPANIMATION || action == SPI_SETTOOLTIPFADE ||
         action == SPI_SETNONCLIENTMETRICS || action == SPI_SETWORKAREA))
        TellChange(false, action);
    return ok;
}

namespace {

BOOL SystemParametersInfoLocked(UINT action, UINT param, void* pv, UINT winIni, bool* workAreaChanged) {
    gdi::Guard g(gdi::Mutex());
    SystemTable& t = Table();
    // Writes a full BOOL, since the caller's variable is wider than the table's bool. A null
    // target makes the whole call fail, and the cases return this result directly.
    auto putBool = [&](bool v) {
        if (!pv) return FALSE;
        *static_cast<BOOL*>(pv) = v ? TRUE : FALSE;
        return TRUE;
    };
    switch (action) {
        case SPI_GETWORKAREA:
            if (!pv) return FALSE;
            *static_cast<RECT*>(pv) = Screen().work;
            return TRUE;
        case SPI_SETWORKAREA: {
            if (!pv) return FALSE;
            const RECT& area = *static_cast<const RECT*>(pv);
            // Empty or inverted areas are refused, so the derived metrics never work from a width
            // or height of zero or less. The area is not compared with the screen bounds.
            if (area.right <= area.left || area.bottom <= area.top) return FALSE;
            *workAreaChanged = !(Screen().work == area);
            Screen().work = area;
            return TRUE;
        }
        case SPI_SETANIMATION: {
            auto* ai = static_cast<const ANIMATIONINFO*>(pv);
            if (!ai || ai->cbSize < sizeof(ANIMATIONINFO)) return FALSE;
            t.minAnimate = ai->iMinAnimate != 0;
            return TRUE;
        }
        // This setting travels in param, whereas the three after it travel in pv.
        case SPI_SETDRAGFULLWINDOWS:
            t.dragFullWindows = param != 0;
            return TRUE;
        // The pointer itself carries the value and is not dereferenced: null means off, anything
        // else on. The two tooltip settings below follow the same convention.
        case SPI_SETMENUANIMATION:
            t.menuAnimation = pv != nullptr;
            return TRUE;
        case SPI_SETTOOLTIPANIMATION:
            t.toolTipAnimation = pv != nullptr;
            return TRUE;
        case SPI_SETTOOLTIPFADE:
            t.toolTipFade = pv != nullptr;
            return TRUE;
        case SPI_GETNONCLIENTMETRICS: {
            auto* nc = static_cast<NONCLIENTMETRICS*>(pv);
            // A structure one int shorter than the full one is accepted too, so callers built with
            // the shorter layout still get an answer.
            if (!nc || nc->cbSize < sizeof(NONCLIENTMETRICS) - sizeof(int)) return FALSE;
            UINT size = nc->cbSize;
            NONCLIENTMETRICS v = t.nonClient;
            // Copies no more than the caller declared, so a short structure is not overrun. The
            // copy also overwrites cbSize with the table's value, which is why the caller's size
            // is saved before and written back after.
            std::memcpy(nc, &v, size < sizeof v ? size : sizeof v);
            nc->cbSize = size;
            return TRUE;
        }
        case SPI_SETNONCLIENTMETRICS: {
            auto* nc = static_cast<const NONCLIENTMETRICS*>(pv);
            if (!nc || nc->cbSize < sizeof(NONCLIENTMETRICS) - sizeof(int)) return FALSE;
            // A short structure leaves the last int of the stored one unchanged. The size is then
            // stamped with the full length, so the stored copy does not keep the caller's shorter
            // one.
            std::memcpy(&t.nonClient, nc, nc->cbSize < sizeof t.nonClient ? nc->cbSize : sizeof t.nonClient);
            t.nonClient.cbSize = sizeof t.nonClient;
            return TRUE;
        }
        case SPI_GETICONTITLELOGFONT:
            if (!pv) return FALSE;
            *static_cast<LOGFONT*>(pv) = t.iconTitleFont;
            return TRUE;
        case SPI_GETBORDER:
            if (!pv) return FALSE;
            *static_cast<int*>(pv) = t.nonClient.iBorderWidth;
            return TRUE;
        case SPI_GETANIMATION: {
            auto* ai = static_cast<ANIMATIONINFO*>(pv);
            if (!ai || ai->cbSize < sizeof(ANIMATIONINFO)) return FALSE;
            ai->iMinAnimate = t.minAnimate ? 1 : 0;
            return TRUE;
        }
        case SPI_GETWHEELSCROLLLINES:
            if (!pv) return FALSE;
            *static_cast<UINT*>(pv) = static_cast<UINT>(t.wheelScrollLines);
            return TRUE;
        case SPI_GETMENUSHOWDELAY:
            if (!pv) return FALSE;
            *static_cast<int*>(pv) = t.menuShowDelay;
            return TRUE;
        case SPI_GETDRAGFULLWINDOWS:
            return putBool(t.dragFullWindows);
        case SPI_GETMENUANIMATION:
            return putBool(t.menuAnimation);
        case SPI_GETMENUFADE:
            return putBool(t.menuFade);
        case SPI_GETCOMBOBOXANIMATION:
            return putBool(t.comboBoxAnimation);
        case SPI_GETLISTBOXSMOOTHSCROLLING:
            return putBool(t.listBoxSmoothScrolling);
        case SPI_GETGRADIENTCAPTIONS:
            return putBool(t.gradientCaptions);
        case SPI_GETKEYBOARDCUES:
            return putBool(t.keyboardCues);
        case SPI_GETHOTTRACKING:
            return putBool(t.hotTracking);
        case SPI_GETSELECTIONFADE:
            return putBool(t.selectionFade);
        case SPI_GETTOOLTIPANIMATION:
            return putBool(t.toolTipAnimation);
        case SPI_GETTOOLTIPFADE:
            return putBool(t.toolTipFade);
        case SPI_GETCURSORSHADOW:
            return putBool(t.cursorShadow);
        case SPI_GETUIEFFECTS:
            return putBool(t.uiEffects);
        case SPI_GETFLATMENU:
            return putBool(t.flatMenu);
        case SPI_GETDROPSHADOW:
            return putBool(t.dropShadow);
        case SPI_GETFONTSMOOTHING:
            return putBool(t.fontSmoothing);
        case SPI_GETSCREENREADER:
            return putBool(false);
        // An action without a case fails and leaves the caller's buffer untouched.
        default:
            return FALSE;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Screen facts

void SetScreenSize(int width, int height) {
    gdi::Guard g(gdi::Mutex());
    // A size of zero or less is ignored. A valid one also resets the work area to the full screen,
    // so SetWorkArea has to come after this call, not before. The listener is not told.
    if (width <= 0 || height <= 0) return;
    Screen().size = {width, height};
    Screen().work = {0, 0, width, height};
}

SIZE GetScreenSize() {
    gdi::Guard g(gdi::Mutex());
    return Screen().size;
}

// The inner block ends the lock before the listener runs. An unchanged area returns early, so
// repeating the same call does not make windows lay themselves out again.
void SetWorkArea(const RECT& area) {
    {
        gdi::Guard g(gdi::Mutex());
        if (area.right <= area.left || area.bottom <= area.top) return;
        if (Screen().work == area) return;
        Screen().work = area;
    }
    TellChange(false, SPI_SETWORKAREA);
}

RECT GetWorkArea() {
    gdi::Guard g(gdi::Mutex());
    return Screen().work;
}

// A null DC describes the screen at 32 bits per pixel, while a handle that is not found gives 0
// for every index. Sizes come from the screen facts even for a memory DC.
int GetDeviceCaps(HDC hdc, int index) {
    gdi::Guard g(gdi::Mutex());
    int bpp = 32;
    if (hdc) {
        auto dc = gdi::FindDC(hdc);
        if (!dc) return 0;
        // Only a DC without a surface takes its depth from the selected bitmap; one with a surface
        // keeps reporting 32.
        if (gdi::BitmapObj* bm = dc->Source(); bm && !dc->surface) bpp = bm->bpp;
    }
    const ScreenFacts& s = Screen();
    switch (index) {
        case DRIVERVERSION:
            return 0x4000;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZRES:
        case DESKTOPHORZRES:
            return s.size.cx;
        case VERTRES:
        case DESKTOPVERTRES:
            return s.size.cy;
        case HORZSIZE:
            // Millimetres at the 96 pixels per inch reported below: 1920 / 96 is 20 inches, and
            // 1920 * 254 / 960 = 508. The division truncates, so a height of 1080 gives 285.
            return s.size.cx * 254 / 960;
        case VERTSIZE:
            return s.size.cy * 254 / 960;
        case BITSPIXEL:
            return bpp;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case RASTERCAPS:
            return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case SIZEPALETTE:
            return 0;
        case VREFRESH:
            return 60;
        case SHADEBLENDCAPS:
            return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
        default:
            return 0;
    }
}

}  // namespace win
