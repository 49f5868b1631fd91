// A top-level test window that records the notifications its controls send (WM_COMMAND codes,
// WM_NOTIFY codes, scroll messages) and answers WM_NOTIFY with a settable result.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/button.h"
#include "platform/controls/combobox.h"
#include "platform/controls/comboboxex.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/listview.h"
#include "platform/controls/scrollbar.h"
#include "platform/controls/static.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/tabctrl.h"
#include "platform/controls/toolbar.h"
#include "platform/controls/trackbar.h"
#include "platform/controls/treeview.h"
#include "platform/controls/updown.h"
#include "tests/support/win_support.h"

namespace ctltest {

// One flat record for three message families. The code comes from the high word of wParam for
// WM_COMMAND, from the header for WM_NOTIFY and from the low word of wParam for scrolling; fields
// that a message does not supply stay 0.
struct Note {
    win::UINT msg = 0;  // WM_COMMAND, WM_NOTIFY, WM_VSCROLL, WM_HSCROLL
    win::HWND from = nullptr;
    win::UINT code = 0;  // notification code, or the scroll code
    int value = 0;       // scroll position, or NMUPDOWN iPos / NMTREEVIEW action
    int delta = 0;       // NMUPDOWN iDelta
};

// HostProc is static and finds the running test through Current(), then appends to notes in order
// of arrival. Tests act on a control and read the result with Codes or CountCode. Only one test
// can be current at a time.
class ControlsTest : public qorvel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        win::RegisterStandardControls();
        // Set before the host exists, so that messages sent during its creation already find the
        // test.
        Current() = this;
        RegisterTestClass("CtlHost", &HostProc, 0, win::GetSysColorBrush(win::COLOR_3DFACE));
        host = win::CreateWindowEx(0, "CtlHost", "host",
                                   win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE | win::WS_CLIPCHILDREN, 50, 50,
                                   600, 450, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host);
    }
    void TearDown() override {
        // Current() stays valid while the base class tears down, since messages may still arrive
        // then. It is cleared afterwards so that none can reach a fixture that is gone.
        WindowTest::TearDown();
        Current() = nullptr;
    }

    // Positions are in the host's client area. Controls share id 100 unless one is given, so a
    // test that tells them apart by id must pass its own.
    win::HWND Make(const char* cls, const char* text, win::DWORD style, int x, int y, int w, int h,
                   int id = 100, win::DWORD exStyle = 0) {
        win::HWND c = win::CreateWindowEx(
            exStyle, cls, text, win::WS_CHILD | win::WS_VISIBLE | style, x, y, w, h, host,
            reinterpret_cast<win::HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
        // ASSERT_TRUE would not compile here, as it needs a function returning void.
        EXPECT_TRUE(c) << cls;
        return c;
    }

    // A null from or a zero msg matches everything; without msg, scroll codes are mixed in with
    // notification codes.
    std::vector<win::UINT> Codes(win::HWND from, win::UINT msg = 0) const {
        std::vector<win::UINT> r;
        for (const Note& n : notes)
            if ((!from || n.from == from) && (!msg || n.msg == msg)) r.push_back(n.code);
        return r;
    }
    // Scroll notes are left out because their codes overlap: SB_LINEUP and BN_CLICKED are both 0.
    int CountCode(win::HWND from, win::UINT code) const {
        int k = 0;
        for (const Note& n : notes)
            if (n.from == from && n.code == code && (n.msg == win::WM_COMMAND || n.msg == win::WM_NOTIFY))
                ++k;
        return k;
    }

    // Returns a reference, so the same call both reads and sets the pointer.
    static ControlsTest*& Current() {
        static ControlsTest* c = nullptr;
        return c;
    }

    static win::LRESULT HostProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
        ControlsTest* t = Current();
        if (t) {
            // Menu and accelerator commands carry a null lParam and go on to DefWindowProc
            // unrecorded.
            if (m == win::WM_COMMAND && l) {
                t->notes.push_back(
                    Note{m, reinterpret_cast<win::HWND>(l), win::HIWORD(static_cast<win::DWORD>(w)), 0, 0});
                return 0;
            }
            if (m == win::WM_NOTIFY && l) {
                auto* hdr = reinterpret_cast<win::NMHDR*>(l);
                Note n{m, hdr->hwndFrom, hdr->code, 0, 0};
                // The larger structure may be read only after the code is known, since other
                // notifications pass a different one behind the same NMHDR.
                if (hdr->code == win::UDN_DELTAPOS) {
                    auto* ud = reinterpret_cast<win::NMUPDOWN*>(l);
                    n.value = ud->iPos;
                    n.delta = ud->iDelta;
                }
                if (hdr->code == win::TVN_SELCHANGED || hdr->code == win::TVN_SELCHANGING)
                    n.value = static_cast<int>(reinterpret_cast<win::NMTREEVIEW*>(l)->action);
                // Returns before the note is stored, so custom drawing never shows up in notes and
                // never reaches notifyAnswer.
                if (hdr->code == win::NM_CUSTOMDRAW) return t->customDraw ? t->customDraw(l) : 0;
                // Stored before the answer is worked out, so a notifyAnswer callback finds its own
                // notification already at the end of notes.
                t->notes.push_back(n);
                return t->notifyAnswer ? t->notifyAnswer(hdr) : 0;
            }
            if ((m == win::WM_VSCROLL || m == win::WM_HSCROLL) && l) {
                // The position is the signed high word: 0xFFFF is kept as -1, not 65535.
                t->notes.push_back(Note{m, reinterpret_cast<win::HWND>(l),
                                        win::LOWORD(static_cast<win::DWORD>(w)),
                                        static_cast<win::SHORT>(win::HIWORD(static_cast<win::DWORD>(w))), 0});
                return 0;
            }
        }
        return win::DefWindowProc(h, m, w, l);
    }

    win::HWND host = nullptr;
    std::vector<Note> notes;
    // While unset, each WM_NOTIFY is answered with 0. For TVN_SELCHANGING, a nonzero answer
    // refuses the change.
    std::function<win::LRESULT(win::NMHDR*)> notifyAnswer;
    std::function<win::LRESULT(win::LPARAM)> customDraw;
};

inline std::string Text(win::HWND h) {
    return win::GetWindowTextString(h);
}

}  // namespace ctltest
