#include "platform/controls/dialog.h"

#include <algorithm>
#include <map>
#include <vector>

namespace win {
namespace {

struct BoxButton {
    int id = 0;
    const char* text = "";
    RECT rect;
};

struct BoxState {
    std::string text;
    UINT type = 0;
    std::vector<BoxButton> buttons;
    int focus = 0;      // index of the focused (default) button
    int pressed = -1;   // button held down with the mouse
    RECT textRect;
    RECT iconRect;
};

struct RunState {
    bool running = false;
    bool ended = false;
    INT_PTR result = 0;
};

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

HFONT DialogFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

int CancelId(const BoxState& b) {
    switch (b.type & MB_TYPEMASK) {
        case MB_OK: return IDOK;
        case MB_YESNO: return 0;  // cannot be cancelled
        case MB_ABORTRETRYIGNORE: return 0;
        default: return IDCANCEL;
    }
}

void PaintIcon(HDC dc, const RECT& r, UINT icon) {
    if (!icon) return;
    COLORREF fill = icon == MB_ICONHAND ? RGB(200, 0, 0) : icon == MB_ICONEXCLAMATION ? RGB(240, 200, 0) : RGB(0, 80, 200);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ ob = SelectObject(dc, brush);
    HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(brush);
    const char* mark = icon == MB_ICONHAND ? "X" : icon == MB_ICONEXCLAMATION ? "!" : icon == MB_ICONQUESTION ? "?" : "i";
    SetTextColor(dc, icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
    RECT tr = r;
    DrawText(dc, mark, 1, &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

void PaintBox(HWND h, HDC dc, BoxState& b) {
    RECT cr;
    GetClientRect(h, &cr);
    FillRect(dc, &cr, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ of = SelectObject(dc, DialogFont());
    SetBkMode(dc, TRANSPARENT);
    PaintIcon(dc, b.iconRect, b.type & MB_ICONMASK);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT tr = b.textRect;
    DrawText(dc, b.text.c_str(), static_cast<int>(b.text.size()), &tr, DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
    for (std::size_t i = 0; i < b.buttons.size(); ++i) {
        RECT r = b.buttons[i].rect;
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (static_cast<int>(i) == b.pressed ? DFCS_PUSHED : 0));
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        RECT t = r;
        DrawText(dc, b.buttons[i].text, -1, &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (static_cast<int>(i) == b.focus) {
            RECT f = r;
            InflateRect(&f, -4, -4);
            DrawFocusRect(dc, &f);
        }
    }
    SelectObject(dc, of);
}

int ButtonAt(const BoxState& b, POINT p) {
    for (std::size_t i = 0; i < b.buttons.size(); ++i)
        if (PtInRect(&b.buttons[i].rect, p)) return static_cast<int>(i);
    return -1;
}

LRESULT DialogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto bi = Boxes().find(h);
    BoxState* box = bi == Boxes().end() ? nullptr : &bi->second;
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (box)
                PaintBox(h, dc, *box);
            else {
                RECT cr;
                GetClientRect(h, &cr);
                FillRect(dc, &cr, GetSysColorBrush(COLOR_BTNFACE));
            }
            EndPaint(h, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
        case WM_COMMAND: {
            int id = LOWORD(static_cast<DWORD>(wp));
            if (box) {
                for (auto& b : box->buttons)
                    if (b.id == id) {
                        EndDialog(h, id);
                        return 0;
                    }
                if (id == IDCANCEL && CancelId(*box)) EndDialog(h, CancelId(*box));
                return 0;
            }
            if (id == IDOK || id == IDCANCEL) EndDialog(h, id);
            return 0;
        }
        case WM_CLOSE:
            if (box) {
                if (int c = CancelId(*box)) EndDialog(h, c);
            } else {
                EndDialog(h, IDCANCEL);
            }
            return 0;
        case WM_KEYDOWN:
            if (!box) break;
            switch (wp) {
                case VK_RETURN:
                case VK_SPACE:
                    if (!box->buttons.empty()) EndDialog(h, box->buttons[static_cast<std::size_t>(box->focus)].id);
                    return 0;
                case VK_ESCAPE:
                    if (int c = CancelId(*box)) EndDialog(h, c);
                    return 0;
                case VK_TAB:
                case VK_RIGHT:
                case VK_DOWN:
                case VK_LEFT:
                case VK_UP: {
                    int n = static_cast<int>(box->buttons.size());
                    bool back = wp == VK_LEFT || wp == VK_UP || (wp == VK_TAB && (GetKeyState(VK_SHIFT) & 0x8000));
                    if (n) box->focus = (box->focus + (back ? n - 1 : 1)) % n;
                    InvalidateRect(h, nullptr, FALSE);
                    return 0;
                }
                default: return 0;
            }
        case WM_CHAR:
            if (!box) break;
            // The first letter of a button caption presses it.
            for (auto& b : box->buttons) {
                char c = static_cast<char>(wp);
                if (wp < 128 && b.text[0] && (b.text[0] | 0x20) == (c | 0x20)) {
                    EndDialog(h, b.id);
                    return 0;
                }
            }
            return 0;
        case WM_LBUTTONDOWN:
            if (!box) break;
            box->pressed = ButtonAt(*box, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            if (box->pressed >= 0) {
                box->focus = box->pressed;
                SetCapture(h);
            }
            InvalidateRect(h, nullptr, FALSE);
            return 0;
        case WM_LBUTTONUP:
            if (!box) break;
            if (box->pressed >= 0) {
                int at = ButtonAt(*box, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
                int was = box->pressed;
                box->pressed = -1;
                if (GetCapture() == h) ReleaseCapture();
                InvalidateRect(h, nullptr, FALSE);
                if (at == was) EndDialog(h, box->buttons[static_cast<std::size_t>(at)].id);
            }
            return 0;
        case WM_NCDESTROY: {
            Boxes().erase(h);
            auto r = Runs().find(h);
            if (r != Runs().end() && r->second.running && !r->second.ended) {
                r->second.ended = true;
                r->second.result = IDCANCEL;
            }
            break;
        }
        default: break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

void LayoutBox(BoxState& b, int* width, int* height) {
    static const struct {
        UINT type;
        std::vector<std::pair<int, const char*>> buttons;
    } kSets[] = {
        {MB_OK, {{IDOK, "OK"}}},
        {MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}},
        {MB_ABORTRETRYIGNORE, {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}}},
        {MB_YESNOCANCEL, {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}},
        {MB_YESNO, {{IDYES, "Yes"}, {IDNO, "No"}}},
        {MB_RETRYCANCEL, {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}},
    };
    UINT t = b.type & MB_TYPEMASK;
    for (const auto& s : kSets)
        if (s.type == t)
            for (const auto& [id, text] : s.buttons) b.buttons.push_back(BoxButton{id, text, RECT{}});
    if (b.buttons.empty()) b.buttons.push_back(BoxButton{IDOK, "OK", RECT{}});
    int def = static_cast<int>((b.type & MB_DEFMASK) >> 8);
    b.focus = def < static_cast<int>(b.buttons.size()) ? def : 0;

    // Text size.
    RECT tr{0, 0, 420, 0};
    HDC dc = GetDC(nullptr);
    if (dc) {
        HGDIOBJ of = SelectObject(dc, DialogFont());
        std::string s = b.text.empty() ? std::string(" ") : b.text;
        DrawText(dc, s.c_str(), static_cast<int>(s.size()), &tr, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        SelectObject(dc, of);
        ReleaseDC(nullptr, dc);
    }
    int tw = tr.right - tr.left, th = tr.bottom - tr.top;
    bool icon = (b.type & MB_ICONMASK) != 0;
    int textLeft = kMargin + (icon ? kIconSize + kMargin : 0);
    b.iconRect = RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
    int top = kMargin + std::max(0, icon ? (kIconSize - th) / 2 : 0);
    b.textRect = RECT{textLeft, top, textLeft + tw, top + th};
    int contentBottom = std::max(b.textRect.bottom, icon ? b.iconRect.bottom : 0);
    int n = static_cast<int>(b.buttons.size());
    int buttonsWidth = n * kButtonWidth + (n - 1) * kGap;
    int w = std::max(textLeft + tw + kMargin, buttonsWidth + 2 * kMargin);
    w = std::max(w, 160);
    int by = contentBottom + kMargin + 4;
    int bx = (w - buttonsWidth) / 2;
    for (auto& btn : b.buttons) {
        btn.rect = RECT{bx, by, bx + kButtonWidth, by + kButtonHeight};
        bx += kButtonWidth + kGap;
    }
    *width = w;
    *height = by + kButtonHeight + kMargin;
}

std::vector<HWND> DisableOthers(HWND except) {
    std::vector<HWND> all;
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
        if (std::string(cls) == "#32768") continue;
        EnableWindow(h, FALSE);
        disabled.push_back(h);
    }
    return disabled;
}

}  // namespace

void EnsureDialogClass() {
    WNDCLASSEX existing;
    if (GetClassInfoEx(nullptr, kDialogClass, &existing)) return;
    WNDCLASSEX wc;
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = &DialogProc;
    wc.lpszClassName = kDialogClass;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassEx(&wc);
}

DialogHook SetDialogHook(DialogHook hook) {
    DialogHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

void NotifyDialogHook(HWND dialog) {
    if (!Hook()) return;
    DialogHook hook = Hook();
    hook(dialog);
}

bool IsDialogRunning(HWND dialog) {
    auto it = Runs().find(dialog);
    return it != Runs().end() && it->second.running && !it->second.ended;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    if (!IsWindow(dialog)) return FALSE;
    RunState& r = Runs()[dialog];
    r.ended = true;
    r.result = result;
    PostMessage(dialog, WM_NULL, 0, 0);  // wakes the loop
    return TRUE;
}

INT_PTR RunModalDialog(HWND dialog) {
    if (!IsWindow(dialog)) return -1;
    HWND previous = GetActiveWindow();
    std::vector<HWND> disabled = DisableOthers(dialog);
    RunState& rs = Runs()[dialog];
    bool alreadyEnded = rs.ended;
    rs.running = true;
    EnableWindow(dialog, TRUE);
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    SetFocus(dialog);
    UpdateWindow(dialog);
    if (!alreadyEnded && Hook()) {
        DialogHook hook = Hook();  // a copy: the hook may replace itself
        hook(dialog);
    }
    bool quit = false;
    int quitCode = 0;
    while (IsWindow(dialog) && !Runs()[dialog].ended) {
        MSG m;
        if (!GetMessage(&m, nullptr, 0, 0)) {
            quit = true;
            quitCode = static_cast<int>(m.wParam);
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    INT_PTR result = IDCANCEL;
    auto it = Runs().find(dialog);
    if (it != Runs().end()) {
        if (it->second.ended) result = it->second.result;
        Runs().erase(it);
    }
    for (HWND h : disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    if (IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
    if (previous && IsWindow(previous) && previous != dialog) SetActiveWindow(previous);
    if (quit) PostQuitMessage(quitCode);
    return result;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    EnsureDialogClass();
    BoxState b;
    b.text = text ? text : "";
    b.type = type;
    int w = 0, h = 0;
    LayoutBox(b, &w, &h);
    RECT frame{0, 0, w, h};
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    // Centred on the owner's window, or on the screen.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    if (root && IsWindowVisible(root)) GetWindowRect(root, &area);
    int x = area.left + ((area.right - area.left) - fw) / 2;
    int y = area.top + ((area.bottom - area.top) - fh) / 2;
    x = std::max(0, x);
    y = std::max(0, y);
    HWND dlg = CreateWindowEx(exStyle, kDialogClass, caption ? caption : "Error", style, x, y, fw, fh, root, nullptr,
                              nullptr, nullptr);
    if (!dlg) return 0;
    Boxes()[dlg] = std::move(b);
    UINT icon = type & MB_ICONMASK;
    if (icon) MessageBeep(icon);
    INT_PTR r = RunModalDialog(dlg);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    return static_cast<int>(r);
}

std::string MessageBoxText(HWND box) {
    auto it = Boxes().find(box);
    return it == Boxes().end() ? std::string() : it->second.text;
}

std::vector<int> MessageBoxButtons(HWND box) {
    std::vector<int> r;
    auto it = Boxes().find(box);
    if (it != Boxes().end())
        for (auto& b : it->second.buttons) r.push_back(b.id);
    return r;
}

UINT MessageBoxType(HWND box) {
    auto it = Boxes().find(box);
    return it == Boxes().end() ? 0 : it->second.type;
}

bool IsMessageBox(HWND box) { return Boxes().count(box) != 0; }

}  // namespace win
