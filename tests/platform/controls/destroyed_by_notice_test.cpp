// A control whose parent destroys it in answer to one of its own notifications (a program that frees
// a field from its change event): the control stops where the notice returns and never touches the
// state that went with its window. The sanitizer build reports any later use of that state.
#include <algorithm>
#include <functional>
#include <string>

#include "tests/platform/controls/controls_fixture.h"

using namespace win;
using ctltest::ControlsTest;
namespace t = qorvel::test;

// Named, so that its helpers never meet another file's in a unity build.
namespace destroyed_by_notice {

class DestroyedByNotice : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        old_ = GetWindowProc(host);
        proc_ = MakeWndProc([this](HWND h, UINT m, WPARAM w, LPARAM l) {
            const LRESULT r = CallWindowProc(old_, h, m, w, l);
            if (m == msg_ && victim_ != nullptr && reinterpret_cast<HWND>(l) == from_ &&
                (m != WM_COMMAND || HIWORD(static_cast<DWORD>(w)) == code_)) {
                HWND v = victim_;
                victim_ = nullptr;
                fired_ = true;
                DestroyWindow(v);
            }
            return r;
        });
        SetWindowProc(host, proc_);
    }
    void TearDown() override {
        SetWindowProc(host, old_);
        RetireWndProc(proc_, old_);
        ControlsTest::TearDown();
    }
    // From now on the host destroys `victim` once it has answered the WM_COMMAND `code` from `from`
    // (the victim itself when null), or, for another `msg`, that message from `from`.
    void DestroyOn(HWND victim, WORD code, HWND from = nullptr, UINT msg = WM_COMMAND) {
        victim_ = victim;
        from_ = from != nullptr ? from : victim;
        code_ = code;
        msg_ = msg;
        fired_ = false;
    }
    bool fired_ = false;

private:
    WNDPROC old_;
    WNDPROC proc_;
    HWND victim_ = nullptr;
    HWND from_ = nullptr;
    WORD code_ = 0;
    UINT msg_ = WM_COMMAND;
};

std::string Lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
}

// Sends `msg` until the window is gone (at most `limit` times).
void SendUntilGone(HWND h, UINT msg, WPARAM wp, LPARAM lp, int limit = 40) {
    for (int i = 0; i < limit && IsWindow(h); ++i) SendMessage(h, msg, wp, lp);
}

POINT ItemPoint(HWND lb, int i) {
    RECT r{};
    SendMessage(lb, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return POINT{r.left + 10, (r.top + r.bottom) / 2};
}

void FillList(HWND lb) {
    for (const char* s : {"one", "two", "three"})
        SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
}

struct Case {
    const char* name;
    const char* cls;
    DWORD style;
    std::string text;
    int w, h;
    std::function<void(HWND)> prepare;  // before the host answers anything (may be null)
    WORD code;                          // the notice the host answers by destroying the control
    std::function<void(HWND)> act;      // what makes the control send it
    UINT msg = WM_COMMAND;              // or another message the host answers by destroying it
};

TEST_F(DestroyedByNotice, TheControlStopsWhereTheNoticeReturns) {
    const DWORD multi = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    const Case cases[] = {
        // Typing: the change notices come after the text was laid out, before the typing run is kept.
        {"typed change", kEditClass, ES_AUTOHSCROLL, "", 200, 22, nullptr, EN_CHANGE,
         [](HWND) { t::TypeText("a"); }},
        {"typed update", kEditClass, ES_AUTOHSCROLL, "", 200, 22, nullptr, EN_UPDATE,
         [](HWND) { t::TypeText("a"); }},
        // Scrolling to the caret notifies before the scroll bars and the caret follow.
        {"typed past the right edge", kEditClass, ES_AUTOHSCROLL, "", 40, 22, nullptr, EN_HSCROLL,
         [](HWND e) { SendUntilGone(e, WM_CHAR, 'w', 1); }},
        {"new lines past the bottom", kEditClass, multi, "", 120, 40, nullptr, EN_VSCROLL,
         [](HWND e) { SendUntilGone(e, WM_CHAR, '\r', 1); }},
        {"line scroll with a column step", kEditClass, ES_MULTILINE | ES_AUTOHSCROLL, Lines(20), 120, 40,
         nullptr, EN_VSCROLL, [](HWND e) { SendMessage(e, EM_LINESCROLL, 1, 1); }},
        // The edit of a drop-down combo box: the combo's notice destroys the combo and its edit.
        {"combo edit typed", kComboBoxClass, CBS_DROPDOWN, "", 150, 24, nullptr, CBN_EDITCHANGE,
         [](HWND) { t::TypeText("a"); }},
        // A list box clicked: the selection notice comes before the list takes the mouse.
        {"list box click", kListBoxClass, LBS_NOTIFY, "", 120, 80, FillList, LBN_SELCHANGE,
         [](HWND lb) {
             const POINT p = ItemPoint(lb, 1);
             t::Click(t::ClientPoint(lb, p.x, p.y));
         }},
        {"list box double click", kListBoxClass, LBS_NOTIFY, "", 120, 80,
         [](HWND lb) {
             FillList(lb);
             SendMessage(lb, LB_SETCURSEL, 1, 0);
         },
         LBN_DBLCLK,
         [](HWND lb) {
             const POINT p = ItemPoint(lb, 1);
             SendMessage(lb, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
         }},
        // A list box that wants the keys asks its parent first, then moves the caret.
        {"list box key asked of the parent", kListBoxClass, LBS_NOTIFY | LBS_WANTKEYBOARDINPUT, "", 120, 80,
         FillList, 0, [](HWND lb) { SendMessage(lb, WM_KEYDOWN, VK_DOWN, 0); }, WM_VKEYTOITEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND ctl = Make(c.cls, c.text.c_str(), c.style, 10, 10, c.w, c.h, 7, WS_EX_CLIENTEDGE);
        SetFocus(ctl);
        if (c.prepare) c.prepare(ctl);
        t::Pump();
        notes.clear();
        DestroyOn(ctl, c.code, nullptr, c.msg);
        c.act(ctl);
        t::Pump();
        EXPECT_TRUE(fired_) << "the notice never came";
        EXPECT_FALSE(IsWindow(ctl));
    }
}

// Dropping a combo box down takes the focus from another field; that field's focus-loss notice
// destroys the combo box (a program freeing it from the field's exit event).
TEST_F(DestroyedByNotice, ComboBoxDroppedDownStopsWhenTheFocusChangeDestroysIt) {
    for (const DWORD type : {DWORD{CBS_DROPDOWNLIST}, DWORD{CBS_DROPDOWN}}) {
        SCOPED_TRACE(type == CBS_DROPDOWN ? "drop-down" : "drop-down list");
        HWND field = Make(kEditClass, "", ES_AUTOHSCROLL, 10, 10, 120, 22, 8);
        HWND combo = Make(kComboBoxClass, "", type, 10, 40, 150, 24, 9);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
        SetFocus(field);
        t::Pump();
        DestroyOn(combo, EN_KILLFOCUS, field);
        SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
        t::Pump();
        EXPECT_TRUE(fired_) << "the field never lost the focus";
        EXPECT_FALSE(IsWindow(combo));
        DestroyWindow(field);
    }
}

}  // namespace destroyed_by_notice
