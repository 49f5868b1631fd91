/*
 * Runs modal dialogs and builds message boxes on top of them. MessageBoxIndirect lays out a box,
 * creates its window and children, stores its state in a map keyed by window handle and hands the
 * window to RunModalDialog. That function disables the other windows and pumps messages until
 * EndDialog, called from the dialog procedure or elsewhere, marks a second per-window record as
 * ended. IsDialogMessage turns keys into focus moves and WM_COMMAND before normal dispatch.
 * EndDialog merely records the result, so whoever ran the dialog still has to destroy it.
 */
#include "platform/controls/dialog.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/controls/button.h"
#include "platform/controls/static.h"
#include "platform/controls/stdctl_common.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/ui_texts.h"

namespace win {
namespace {

// One answer button. LayoutBox fills rect in client coordinates; text is a borrowed pointer that
// has to stay valid until the child window is created.
struct BoxButton {
    int id = 0;
    const char* text = "";
    RECT rect;
};

// Everything a message box needs while its window exists; WM_NCDESTROY removes the entry. The type
// field keeps the full MB_ flags, so each use masks out the group it wants.
struct BoxState {
    std::string text;
    UINT type = 0;
    std::vector<BoxButton> buttons;
    int focus = 0;  // index of the default button
    RECT textRect;
    RECT iconRect;
    // The window as the caller passed it, which may be a child. The box itself is owned by that
    // window's root, but WM_HELP goes to this one.
    HWND owner = nullptr;
    DWORD_PTR helpContext = 0;
    MSGBOXCALLBACK helpCallback = nullptr;
};

// Progress of one modal run. ended can be set before running, when EndDialog is called ahead of
// RunModalDialog.
struct RunState {
    bool running = false;
    bool ended = false;
    INT_PTR result = 0;
};

// A map keeps references to its entries valid while others are added, so a box opened on top of
// another does not disturb the state held for the first.
std::map<HWND, BoxState>& Boxes() {
    static std::map<HWND, BoxState> m;
    return m;
}
std::map<HWND, RunState>& Runs() {
    static std::map<HWND, RunState> m;
    return m;
}

DialogHook& Hook() {
    static DialogHook h;
    return h;
}

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMargin = 12;
constexpr int kGap = 6;
constexpr int kIconSize = 32;
constexpr int kIconId = 0x14;
constexpr int kTextId = 0xFFFF;

HFONT DialogFont() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The result for Esc or the close button, 0 when the box must be answered. A box with just OK
// yields IDOK, since that is its sole answer.
int CancelId(const BoxState& b) {
    switch (b.type & MB_TYPEMASK) {
        case MB_OK:
            return IDOK;
        case MB_YESNO:
            return 0;  // cannot be cancelled
        case MB_ABORTRETRYIGNORE:
            return 0;
        default:
            return IDCANCEL;
    }
}

// The picture of a box icon: a round badge with a mark, drawn once per kind into a 32-bit
// icon whose corners are transparent.
HICON MakeBoxIcon(UINT icon) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kIconSize;
    // A negative height stores the rows from the top down, so bits starts at the upper left pixel.
    bi.bmiHeader.biHeight = -kIconSize;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!color || !bits) return nullptr;
    // Magenta reads the same as a COLORREF and as a bitmap pixel, although the two order red and
    // blue differently, so the test on the raw pixels below needs no swap. None of the badge fills
    // or marks is this colour.
    constexpr COLORREF kKey = RGB(255, 0, 255);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBmp = SelectObject(dc, color);
    RECT r{0, 0, kIconSize, kIconSize};
    HBRUSH key = CreateSolidBrush(kKey);
    FillRect(dc, &r, key);
    DeleteObject(key);
    COLORREF fill = icon == MB_ICONHAND          ? RGB(200, 0, 0)
                    : icon == MB_ICONEXCLAMATION ? RGB(240, 200, 0)
                                                 : RGB(0, 80, 200);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ ob = SelectObject(dc, brush);
    HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, 0, 0, kIconSize, kIconSize);
    // The old pen and brush go back first, because a brush still selected into a device context
    // must not be deleted.
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(brush);
    const char* mark = icon == MB_ICONHAND          ? "X"
                       : icon == MB_ICONEXCLAMATION ? "!"
                       : icon == MB_ICONQUESTION    ? "?"
                                                    : "i";
    HGDIOBJ of = SelectObject(dc, DialogFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
    DrawText(dc, mark, 1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(dc, of);
    SelectObject(dc, oldBmp);
    DeleteDC(dc);
    // The key colour becomes transparent, everything else opaque.
    auto* px = static_cast<std::uint32_t*>(bits);
    // GDI drawing does not maintain the alpha byte, so it is set here for each pixel: a corner
    // 0x00FF00FF becomes 0, and the red fill 0x00C80000 becomes 0xFFC80000.
    for (int i = 0; i < kIconSize * kIconSize; ++i)
        px[i] = (px[i] & 0xFFFFFFu) == 0xFF00FFu ? 0u : (px[i] | 0xFF000000u);
    HBITMAP mask = CreateBitmap(kIconSize, kIconSize, 1, 1, nullptr);
    ICONINFO ii;
    ii.fIcon = TRUE;
    ii.hbmMask = mask;
    ii.hbmColor = color;
    HICON h = CreateIconIndirect(&ii);
    // CreateIconIndirect copies both bitmaps, so they remain this function's to delete.
    DeleteObject(mask);
    DeleteObject(color);
    return h;
}

// One icon per kind, made on first use and kept for the program's life.
HICON BoxIcon(UINT icon) {
    static std::map<UINT, HICON> icons;
    auto it = icons.find(icon);
    if (it != icons.end()) return it->second;
    HICON h = MakeBoxIcon(icon);
    icons[icon] = h;
    return h;
}

// The "&" mnemonic of a caption (lower case), 0 when none.
char CaptionMnemonic(const std::string& caption) {
    // Stopping one short of the end leaves a final lone "&" without effect and covers the empty
    // caption. In "Save && &Close" the doubled sign is skipped as a literal one, and the next
    // gives 'c'.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == '&') {
            if (caption[i + 1] == '&') {
                ++i;
                continue;
            }
            char c = caption[i + 1];
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    return 0;
}

// The box's children: the icon, the text and one push button per answer, the default one first
// in focus.
void CreateBoxChildren(HWND h, BoxState& b) {
    HFONT font = DialogFont();
    // For a child window the menu parameter carries the control id, which GetDlgItem later finds
    // and WM_COMMAND reports.
    auto make = [&](const char* cls, const char* text, DWORD style, const RECT& r, int id) {
        HWND c = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, h, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                nullptr, nullptr);
        if (c) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return c;
    };
    if (UINT icon = b.type & MB_ICONMASK) {
        HWND s = make(kStaticClass, "", SS_ICON, b.iconRect, kIconId);
        if (s) SendMessage(s, STM_SETICON, reinterpret_cast<WPARAM>(BoxIcon(icon)), 0);
    }
    // SS_NOPREFIX shows "&" as typed, matching the DT_NOPREFIX that LayoutBox measures with; a
    // mismatch would make the text differ from its rectangle.
    make(kStaticClass, b.text.c_str(), SS_LEFT | SS_NOPREFIX, b.textRect, kTextId);
    for (std::size_t i = 0; i < b.buttons.size(); ++i) {
        const BoxButton& bb = b.buttons[i];
        // The tab stop style is what makes GetNextDlgTabItem see the buttons; the icon and the
        // text go without it and are passed over.
        DWORD style = WS_TABSTOP | (static_cast<int>(i) == b.focus ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (i == 0) style |= WS_GROUP;
        make(kButtonClass, bb.text, style, bb.rect, bb.id);
    }
}

// The control a dialog hands its focus to: the default push button, else the first tab stop.
HWND FirstFocus(HWND dialog) {
    // The answer packs the button's id in the low word and DC_HASDEFID in the high word. A default
    // button that is hidden or disabled cannot take the focus, hence the fallback to the tab
    // order.
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(static_cast<DWORD>(def)) == DC_HASDEFID)
        if (HWND b = GetDlgItem(dialog, LOWORD(static_cast<DWORD>(def)));
            b && IsWindowEnabled(b) && IsWindowVisible(b))
            return b;
    HWND next = GetNextDlgTabItem(dialog, nullptr, FALSE);
    return next && next != dialog ? next : nullptr;
}

// The Help button of a box: the help callback, else WM_HELP to the owner. The box stays open.
void AskForHelp(HWND h, const BoxState& box) {
    HELPINFO info;
    info.iCtrlId = IDHELP;
    info.hItemHandle = h;
    info.dwContextId = box.helpContext;
    GetCursorPos(&info.MousePos);
    if (box.helpCallback) {
        box.helpCallback(&info);
    } else if (box.owner && IsWindow(box.owner)) {
        SendMessage(box.owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    }
}

LRESULT DialogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto bi = Boxes().find(h);
    // Null for a dialog that is not a message box, and also for messages sent during
    // CreateWindowEx, as MessageBoxIndirect stores the state after the window exists.
    BoxState* box = bi == Boxes().end() ? nullptr : &bi->second;
    switch (msg) {
        // The background is the erase's, as with every dialog: a procedure that erases it in a
        // colour of its own (a skin) keeps it, painting only validates.
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            RECT cr;
            GetClientRect(h, &cr);
            FillRect(reinterpret_cast<HDC>(wp), &cr, GetSysColorBrush(COLOR_BTNFACE));
            // Nonzero reports the background as erased, so BeginPaint does not leave it to the
            // painter.
            return 1;
        }
        case WM_SETFOCUS:
            // The focus goes on to the default button (or the first control that takes it).
            if (HWND target = FirstFocus(h)) SetFocus(target);
            return 0;
        case DM_GETDEFID:
            // For a box the default is the index chosen by LayoutBox, which always leaves at least
            // one button. Other dialogs count a child with id IDOK as their default.
            if (box && !box->buttons.empty())
                return static_cast<LRESULT>(MAKELONG(
                    static_cast<WORD>(box->buttons[static_cast<std::size_t>(box->focus)].id), DC_HASDEFID));
            return GetDlgItem(h, IDOK) ? static_cast<LRESULT>(MAKELONG(static_cast<WORD>(IDOK), DC_HASDEFID))
                                       : 0;
        case WM_COMMAND: {
            int id = LOWORD(static_cast<DWORD>(wp));
            if (box) {
                if (id == IDHELP && (box->type & MB_HELP)) {
                    const BoxState copy = *box;  // the callback may do anything, even close the box
                    AskForHelp(h, copy);
                    return 0;
                }
                for (auto& b : box->buttons)
                    if (b.id == id) {
                        EndDialog(h, id);
                        return 0;
                    }
                // Reached when Esc sends IDCANCEL but the box has no Cancel button. With MB_OK the
                // box ends with IDOK; with MB_YESNO the 0 keeps it open.
                if (id == IDCANCEL && CancelId(*box)) EndDialog(h, CancelId(*box));
                return 0;
            }
            if (id == IDOK || id == IDCANCEL) EndDialog(h, id);
            return 0;
        }
        // Returning without DefWindowProc keeps the window alive: EndDialog ends the loop, and the
        // code that ran the dialog destroys it.
        case WM_CLOSE:
            if (box) {
                if (int c = CancelId(*box)) EndDialog(h, c);
            } else {
                EndDialog(h, IDCANCEL);
            }
            return 0;
        case WM_NCDESTROY: {
            Boxes().erase(h);
            auto r = Runs().find(h);
            // A dialog destroyed without EndDialog still needs a result, or its loop would have
            // none to report. A result already recorded is left alone.
            if (r != Runs().end() && r->second.running && !r->second.ended) {
                r->second.ended = true;
                r->second.result = IDCANCEL;
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// The client width a box needs for its whole caption beside the system menu and the close button,
// at most three quarters of the screen.
int CaptionRoom(const std::string& caption) {
    if (caption.empty()) return 0;
    NONCLIENTMETRICS ncm;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    HFONT font = CreateFontIndirect(&ncm.lfCaptionFont);
    HDC dc = GetDC(nullptr);
    if (!dc) {
        if (font) DeleteObject(font);
        return 0;
    }
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and widens r to the text. The caption height and the button width
    // are then added for the system menu and the close button.
    DrawText(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
             DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    if (old) SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (font) DeleteObject(font);
    int room = (r.right - r.left) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CXSIZE) + 12;
    // On a screen 1920 wide the result stops at 1440; a longer caption is cut by the title bar.
    return std::min(room, GetSystemMetrics(SM_CXSCREEN) * 3 / 4);
}

// Chooses the buttons, measures the text and places everything in client coordinates, returning
// the client size. Expects b.text and b.type to be set and b.buttons to be empty, as buttons are
// appended.
void LayoutBox(BoxState& b, const std::string& caption, int* width, int* height) {
    using texts::Text;
    static const struct {
        UINT type;
        std::vector<std::pair<int, Text>> buttons;
    } kSets[] = {
        {MB_OK, {{IDOK, Text::Ok}}},
        {MB_OKCANCEL, {{IDOK, Text::Ok}, {IDCANCEL, Text::Cancel}}},
        {MB_ABORTRETRYIGNORE, {{IDABORT, Text::Abort}, {IDRETRY, Text::Retry}, {IDIGNORE, Text::Ignore}}},
        {MB_YESNOCANCEL, {{IDYES, Text::Yes}, {IDNO, Text::No}, {IDCANCEL, Text::Cancel}}},
        {MB_YESNO, {{IDYES, Text::Yes}, {IDNO, Text::No}}},
        {MB_RETRYCANCEL, {{IDRETRY, Text::Retry}, {IDCANCEL, Text::Cancel}}},
    };
    UINT t = b.type & MB_TYPEMASK;
    // The buttons speak the user's language.
    for (const auto& s : kSets)
        if (s.type == t)
            for (const auto& [id, text] : s.buttons)
                b.buttons.push_back(BoxButton{id, texts::Get(text), RECT{}});
    // An unknown type value matches no set and gets a single OK, so there is always a button to
    // close the box with.
    if (b.buttons.empty()) b.buttons.push_back(BoxButton{IDOK, texts::Get(Text::Ok), RECT{}});
    if (b.type & MB_HELP) b.buttons.push_back(BoxButton{IDHELP, texts::Get(Text::Help), RECT{}});
    // The default button number sits in bits 8 and up: MB_DEFBUTTON2 is 0x100 and gives index 1.
    // An index past the last button, such as the third in a Yes/No box, falls back to the first.
    int def = static_cast<int>((b.type & MB_DEFMASK) >> 8);
    b.focus = def < static_cast<int>(b.buttons.size()) ? def : 0;

    // Text size.
    RECT tr{0, 0, 420, 0};
    HDC dc = GetDC(nullptr);
    if (dc) {
        HGDIOBJ of = SelectObject(dc, DialogFont());
        // An empty text is measured as a space, so it still takes up one line. The width of 420
        // set above is where lines wrap; shorter text shrinks the rectangle.
        std::string s = b.text.empty() ? std::string(" ") : b.text;
        DrawText(dc, s.c_str(), static_cast<int>(s.size()), &tr, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        SelectObject(dc, of);
        ReleaseDC(nullptr, dc);
    }
    int tw = tr.right - tr.left, th = tr.bottom - tr.top;
    bool icon = (b.type & MB_ICONMASK) != 0;
    int textLeft = kMargin + (icon ? kIconSize + kMargin : 0);
    b.iconRect = RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
    // Text lower than the icon is centred beside it: 13 high gives 12 + (32 - 13) / 2 = 21. Taller
    // text starts at the margin.
    int top = kMargin + std::max(0, icon ? (kIconSize - th) / 2 : 0);
    b.textRect = RECT{textLeft, top, textLeft + tw, top + th};
    int contentBottom = std::max(b.textRect.bottom, icon ? b.iconRect.bottom : 0);
    int n = static_cast<int>(b.buttons.size());
    int buttonsWidth = n * kButtonWidth + (n - 1) * kGap;
    // The wider of the text row and the button row wins. With an icon and text 100 wide the first
    // needs 56 + 100 + 12 = 168; OK and Cancel need 156 + 24 = 180, so the box is 180 wide unless
    // its caption asks for more.
    int w = std::max(textLeft + tw + kMargin, buttonsWidth + 2 * kMargin);
    w = std::max({w, 160, CaptionRoom(caption)});
    int by = contentBottom + kMargin + 4;
    // Centres the row: at width 180 with 156 of buttons it starts at 12.
    int bx = (w - buttonsWidth) / 2;
    for (auto& btn : b.buttons) {
        btn.rect = RECT{bx, by, bx + kButtonWidth, by + kButtonHeight};
        bx += kButtonWidth + kGap;
    }
    *width = w;
    *height = by + kButtonHeight + kMargin;
}

// Returns just the windows it disabled itself. Those already disabled, for instance by an outer
// modal dialog, are not in the list and so stay disabled when the inner one ends.
std::vector<HWND> DisableOthers(HWND except) {
    std::vector<HWND> all;
    // The handles are gathered first and disabled afterwards, so messages sent by EnableWindow do
    // not run in the middle of the enumeration.
    EnumWindows(
        [](HWND h, LPARAM lp) {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    std::vector<HWND> disabled;
    for (HWND h : all) {
        if (h == except || !IsWindowVisible(h) || !IsWindowEnabled(h)) continue;
        char cls[32] = {};
        GetClassName(h, cls, sizeof cls);
        // The class of popup menus, which are left enabled.
        if (std::string(cls) == "#32768") continue;
        EnableWindow(h, FALSE);
        disabled.push_back(h);
    }
    return disabled;
}

}  // namespace

namespace {
// The children of a dialog in the order they were made: a new child goes on top of the
// z-order, so that is the bottom of the z-order first.
std::vector<HWND> DialogChildren(HWND dialog) {
    std::vector<HWND> all;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) all.push_back(c);
    std::reverse(all.begin(), all.end());
    return all;
}
}  // namespace

// Walks the visible, enabled tab stops among the direct children in creation order, wrapping at
// both ends. Controls nested deeper are not found.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> stops;
    for (HWND c : DialogChildren(dialog)) {
        if ((GetWindowLongPtr(c, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(c) && IsWindowEnabled(c))
            stops.push_back(c);
    }
    // With no stops the argument comes back unchanged, so a caller that passed null gets null.
    if (stops.empty()) return control;
    auto it = std::find(stops.begin(), stops.end(), control);
    // A null control, or one that is not a stop itself, enters the order at its start, or at its
    // end when going backwards.
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    auto i = static_cast<std::size_t>(it - stops.begin());
    std::size_t n = stops.size();
    // Adding n before subtracting keeps the unsigned index from going below zero: of three stops,
    // going back from index 0 gives (0 + 3 - 1) % 3 = 2.
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

// TRUE means the message has been used up and must not be translated or dispatched. Messages for
// other windows, and those other than WM_KEYDOWN and WM_CHAR, come back FALSE.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog) || !msg->hwnd) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR) return FALSE;
    // The target control is asked first which keys it wants, so that an edit field, say, can keep
    // its arrows.
    const LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (code & DLGC_WANTALLKEYS) return FALSE;
    HWND focus = GetFocus();
    // Notifies the dialog directly instead of pressing the button, so Esc also works where no
    // child has the id IDCANCEL; the handle passed is then null.
    auto click = [&](int id) {
        HWND button = GetDlgItem(dialog, id);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                    reinterpret_cast<LPARAM>(button));
    };
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
            case VK_TAB:
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN: {
                const bool tab = msg->wParam == VK_TAB;
                if (code & (tab ? DLGC_WANTTAB : DLGC_WANTARROWS)) return FALSE;
                // Arrow keys walk the same order as Tab, left and up going backwards. For Tab the
                // direction is Shift, whose high bit is set while it is held.
                const bool back = tab ? (GetKeyState(VK_SHIFT) & 0x8000) != 0
                                      : (msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                // Focus outside this dialog counts as none, which starts the walk at the first or
                // last stop.
                HWND from = (focus && IsChild(dialog, focus)) ? focus : nullptr;
                if (HWND next = GetNextDlgTabItem(dialog, from, back ? TRUE : FALSE)) SetFocus(next);
                return TRUE;
            }
            case VK_RETURN: {
                int id = IDOK;
                // A focused push button takes Enter ahead of the default one. Otherwise the
                // dialog's default id applies, and IDOK if it reports none.
                if (focus && IsChild(dialog, focus) &&
                    (SendMessage(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                    id = GetDlgCtrlID(focus);
                else if (LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                         HIWORD(static_cast<DWORD>(def)) == DC_HASDEFID)
                    id = LOWORD(static_cast<DWORD>(def));
                click(id);
                return TRUE;
            }
            case VK_ESCAPE:
                click(IDCANCEL);
                return TRUE;
            case VK_F1: {
                // F1 in a message box with a Help button asks for help.
                auto box = Boxes().find(dialog);
                if (box == Boxes().end() || !(box->second.type & MB_HELP)) return FALSE;
                click(IDHELP);
                return TRUE;
            }
            default:
                return FALSE;
        }
    }
    // WM_CHAR: a mnemonic of a button presses it; controls that take characters keep them.
    if (code & DLGC_WANTCHARS) return FALSE;
    // Letters are compared in lower case, as CaptionMnemonic returns them, so "N" and "n" both
    // press "&No".
    char c = static_cast<char>(msg->wParam);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (HWND child : DialogChildren(dialog)) {
        if (!IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
        if (!(SendMessage(child, WM_GETDLGCODE, 0, 0) &
              (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON)))
            continue;
        // The test on c matters because 0 also stands for a caption without a mnemonic; a zero
        // character would otherwise press the first such button. With a shared mnemonic the button
        // created first wins.
        if (c && CaptionMnemonic(GetWindowTextString(child)) == c) {
            SendMessage(child, BM_CLICK, 0, 0);
            return TRUE;
        }
    }
    // Characters typed on a push button have no other use.
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON)) ? TRUE : FALSE;
}

// Every message box calls this before creating its window, and the Button and Static classes are
// needed for its children.
void EnsureDialogClass() {
    RegisterButtonClass();
    RegisterStaticClass();
    stdctl::RegisterSystemClass(kDialogClass, &DialogProc, CS_SAVEBITS | CS_DBLCLKS, IDC_ARROW,
                                GetSysColorBrush(COLOR_BTNFACE));
}

// Returns the former hook so that a caller can put it back; setting an empty one turns the calls
// off.
DialogHook SetDialogHook(DialogHook hook) {
    DialogHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

void NotifyDialogHook(HWND dialog) {
    if (!Hook()) return;
    // Runs a copy, so a hook that calls SetDialogHook does not replace the object being executed.
    DialogHook hook = Hook();
    hook(dialog);
}

// Turns false as soon as EndDialog is called, even though the loop may not have returned yet.
bool IsDialogRunning(HWND dialog) {
    auto it = Runs().find(dialog);
    return it != Runs().end() && it->second.running && !it->second.ended;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    if (!IsWindow(dialog)) return FALSE;
    // Creates the record when there is none, so a result given before RunModalDialog starts is
    // kept and found there. If called twice, the later result counts.
    RunState& r = Runs()[dialog];
    r.ended = true;
    r.result = result;
    PostMessage(dialog, WM_NULL, 0, 0);  // wakes the loop
    return TRUE;
}

// Shows the dialog and returns when it has ended, with the result from EndDialog, or -1 if the
// handle is not a window. On return the dialog is hidden but, unless something else destroyed it,
// still exists.
INT_PTR RunModalDialog(HWND dialog) {
    if (!IsWindow(dialog)) return -1;
    // Read before the dialog is activated, as afterwards it would name the dialog itself.
    HWND previous = GetActiveWindow();
    std::vector<HWND> disabled = DisableOthers(dialog);
    RunState& rs = Runs()[dialog];
    // Set when EndDialog came first. The hook is then skipped and the loop below is not entered,
    // so the stored result is returned at once.
    bool alreadyEnded = rs.ended;
    rs.running = true;
    EnableWindow(dialog, TRUE);
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    SetFocus(dialog);
    UpdateWindow(dialog);
    char cls[16] = {};
    GetClassName(dialog, cls, sizeof cls);
    // Dialog keys apply to windows of the dialog class; a window of another class run through here
    // gets its Tab, Enter and Esc as ordinary messages.
    const bool dialogKeys = std::string(cls) == kDialogClass;
    // The first control has the focus before anybody (a test's hook) sees the dialog, as a user does.
    if (dialogKeys && GetFocus() == dialog)
        if (HWND first = FirstFocus(dialog)) SetFocus(first);
    if (!alreadyEnded && Hook()) {
        DialogHook hook = Hook();  // a copy: the hook may replace itself
        hook(dialog);
    }
    bool quit = false;
    int quitCode = 0;
    // The window test has to come first: indexing the map for a destroyed window could add a fresh
    // record. The record is looked up on each pass because EndDialog may change it from any
    // handler.
    while (IsWindow(dialog) && !Runs()[dialog].ended) {
        MSG m;
        if (!GetMessage(&m, nullptr, 0, 0)) {
            quit = true;
            quitCode = static_cast<int>(m.wParam);
            break;
        }
        // A key used here skips TranslateMessage, so a Tab that moved the focus does not also
        // arrive as a WM_CHAR.
        if (dialogKeys && IsDialogMessage(dialog, &m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // Stands when the loop stopped on WM_QUIT or the window vanished without a recorded result.
    INT_PTR result = IDCANCEL;
    auto it = Runs().find(dialog);
    if (it != Runs().end()) {
        if (it->second.ended) result = it->second.result;
        // Without this the old ended flag would finish the next run of the same handle at once.
        Runs().erase(it);
    }
    // The other windows are enabled before the dialog is hidden, so that one of them is able to
    // take over the activation.
    for (HWND h : disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    if (IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
    if (previous && IsWindow(previous) && previous != dialog) SetActiveWindow(previous);
    // This loop has taken WM_QUIT off the queue, so it is posted again with the same code for the
    // loop outside, which would otherwise keep running.
    if (quit) PostQuitMessage(quitCode);
    return result;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    MSGBOXPARAMS params;
    params.cbSize = sizeof params;
    params.hwndOwner = owner;
    params.lpszText = text;
    params.lpszCaption = caption;
    params.dwStyle = type;
    return MessageBoxIndirect(&params);
}

// Returns the id of the chosen button, or 0 if the parameters are null, cbSize does not match or
// the window cannot be created.
int MessageBoxIndirect(const MSGBOXPARAMS* params) {
    if (!params || params->cbSize != sizeof(MSGBOXPARAMS)) return 0;
    EnsureDialogClass();
    HWND owner = params->hwndOwner;
    LPCSTR text = params->lpszText;
    LPCSTR caption = params->lpszCaption;
    UINT type = params->dwStyle;
    BoxState b;
    b.owner = owner;
    b.helpContext = params->dwContextHelpId;
    b.helpCallback = params->lpfnMsgBoxCallback;
    b.text = text ? text : "";
    b.type = type;
    int w = 0, h = 0;
    // A null caption becomes "Error", while an empty one stays empty. The layout needs the caption
    // because a long title can widen the box.
    LayoutBox(b, caption ? caption : "Error", &w, &h);
    RECT frame{0, 0, w, h};
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME;
    DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
    // Turns the client size into the window size. The styles have to be those given to
    // CreateWindowEx, or the client area would not match the layout.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    // Centred on the owner's window, or on the screen.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // The root is used because the owner may be a control inside a window. A hidden root gives no
    // useful position, so the screen is used then.
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    if (root && IsWindowVisible(root)) GetWindowRect(root, &area);
    // In an area from 0 to 1000 a box 300 wide starts at 350. One wider than its area gets a
    // negative offset, and the limit of 0 below keeps its left and top edges on the screen.
    int x = area.left + ((area.right - area.left) - fw) / 2;
    int y = area.top + ((area.bottom - area.top) - fh) / 2;
    x = std::max(0, x);
    y = std::max(0, y);
    HWND dlg = CreateWindowEx(exStyle, kDialogClass, caption ? caption : "Error", style, x, y, fw, fh, root,
                              nullptr, nullptr, nullptr);
    if (!dlg) return 0;
    BoxState& stored = Boxes()[dlg];
    // The state goes into the map before the children are made and the dialog is shown, so that
    // DialogProc finds it when the focus and default button are asked for.
    stored = std::move(b);
    CreateBoxChildren(dlg, stored);
    UINT icon = type & MB_ICONMASK;
    if (icon) MessageBeep(icon);
    INT_PTR r = RunModalDialog(dlg);
    // Destroying the window sends WM_NCDESTROY, which drops the entry in Boxes; stored must not be
    // used after that.
    if (IsWindow(dlg)) DestroyWindow(dlg);
    return static_cast<int>(r);
}

std::string MessageBoxText(HWND box) {
    auto it = Boxes().find(box);
    return it == Boxes().end() ? std::string() : it->second.text;
}

// The ids run from left to right as laid out, with IDHELP last if present. A handle that is no
// message box gives an empty list.
std::vector<int> MessageBoxButtons(HWND box) {
    std::vector<int> r;
    auto it = Boxes().find(box);
    if (it != Boxes().end())
        for (auto& b : it->second.buttons) r.push_back(b.id);
    return r;
}

// Returns 0 for an unknown handle, which is also the value of a plain MB_OK box; IsMessageBox
// tells the two apart.
UINT MessageBoxType(HWND box) {
    auto it = Boxes().find(box);
    return it == Boxes().end() ? 0 : it->second.type;
}

bool IsMessageBox(HWND box) {
    return Boxes().count(box) != 0;
}

}  // namespace win
