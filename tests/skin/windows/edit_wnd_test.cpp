// Edits, memos, list boxes and combo boxes skinned by handle, checked by the diagnostic skin's
// pixels, the messages a spy sees and the test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/combobox.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"
#include "skin/forms/forms_state.h"
#include "skin/windows/combo_wnd.h"
#include "skin/windows/edit_wnd.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;
using ScrollReqs = std::vector<std::pair<int, int>>;

constexpr int kCombo = 24, kComboBtn = 25;

class EditHandlerTest : public WindowSkinTest {
protected:
    void SetUp() override {
        WindowSkinTest::SetUp();
        win::RegisterStandardControls();
    }
    void TearDown() override {
        for (auto it = own.rbegin(); it != own.rend(); ++it) TmvMainWnd::DestroyHandler(*it);
        own.clear();
        datas.clear();
        WindowSkinTest::TearDown();
    }
    // A visible parent (client at (50, 50)) for the controls of a test.
    win::HWND Parent() {
        if (parent_ == nullptr) {
            parent_ = win::CreateWindowEx(0, kClass, "parent", win::WS_POPUP | win::WS_VISIBLE, 50, 50, 400,
                                          300, nullptr, nullptr, nullptr, nullptr);
            windows.push_back(parent_);
        }
        return parent_;
    }
    win::HWND Control(const char* cls, win::DWORD style, win::DWORD ex, int x, int y, int w, int h) {
        win::HWND c = win::CreateWindowEx(ex, cls, "", win::WS_CHILD | win::WS_VISIBLE | style, x, y, w, h,
                                          Parent(), nullptr, nullptr, nullptr);
        windows.insert(windows.begin(), c);  // destroyed before the parent
        spy->Watch(c);
        return c;
    }
    template <class T>
    T* Attach(win::HWND h, const std::string& section, TsCommonData* sd = nullptr) {
        T* handler = TmvMainWnd::Create<T>(h, sd, manager.get(), section, true);
        own.push_back(handler);
        Pump();
        return handler;
    }
    // The frame of a window at the middle of each side and its outermost corner pixel.
    void ExpectFrame(win::HWND h, int section, int state) {
        win::RECT wr;
        win::GetWindowRect(h, &wr);
        const int W = wr.right - wr.left, H = wr.bottom - wr.top;
        EXPECT_EQ(At(h, 0, H / 2), Diag(section, state, diag::L, diag::BordersMask));
        EXPECT_EQ(At(h, W / 2, 0), Diag(section, state, diag::T, diag::BordersMask));
        EXPECT_EQ(At(h, W - 1, H / 2), Diag(section, state, diag::R, diag::BordersMask));
        EXPECT_EQ(At(h, W / 2, H - 1), Diag(section, state, diag::B, diag::BordersMask));
        EXPECT_EQ(At(h, 1, 1), Diag(section, state, diag::TL, diag::BordersMask));
    }
    // The top-left pixel of the up arrow of a window's vertical bar (right edge Edge wide).
    DiagPixel UpArrow(win::HWND h, int edge) {
        win::RECT wr;
        win::GetWindowRect(h, &wr);
        return At(h, wr.right - wr.left - edge - kBar + 1, edge + 1);
    }
    static void Fill(win::HWND h, win::UINT add, int count) {
        for (int i = 0; i < count; ++i) {
            const std::string s = "Item " + std::to_string(i);
            win::SendMessage(h, add, 0, reinterpret_cast<win::LPARAM>(s.c_str()));
        }
    }

    // Skin data of a test's own, freed after the handlers that paint with it.
    TsCommonData* Data(fw::TObject* owner) {
        datas.push_back(std::make_unique<TsCommonData>(owner, true));
        return datas.back().get();
    }

    std::vector<TmvMainWnd*> own;
    std::vector<std::unique_ptr<TsCommonData>> datas;
    win::HWND parent_ = nullptr;
};

// ---- Frames -----------------------------------------------------------------------------------------------

TEST_F(EditHandlerTest, EditFrameComesFromTheSectionAndCornersShowTheParent) {
    struct Case {
        const char* section;
        int expected;
    };
    for (const Case& c : {Case{"", kEdit}, Case{"COMBOBOX", kCombo}}) {
        SCOPED_TRACE(c.section);
        win::HWND e = Control(win::kEditClass, 0, win::WS_EX_CLIENTEDGE, 10, 10, 120, 24);
        TmvEditWnd* h = Attach<TmvEditWnd>(e, c.section);
        EXPECT_EQ(h->SkinData->SkinSection(), c.section[0] ? c.section : "EDIT");
        ASSERT_GT(h->LeftEdge, 0);
        win::RedrawWindow(e, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
        Pump();
        ExpectFrame(e, c.expected, 0);
        // The outermost corner pixel of the border mask is transparent: the parent's background
        // (the skin's global colour for a parent that paints itself) shows there.
        EXPECT_EQ(At(e, 0, 0), Diag(kGlobalInfo, 0, diag::Back, diag::Colours));
        EXPECT_EQ(win::SendMessage(e, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_ISSKINNED), 0), 1);
    }
}

TEST_F(EditHandlerTest, SectionOfTheControlsSkinDataIsReplaced) {
    win::HWND e = Control(win::kEditClass, 0, win::WS_EX_CLIENTEDGE, 10, 10, 120, 24);
    TsCommonData* sd = Data(nullptr);
    sd->SetSkinSection("PANEL");
    Attach<TmvEditWnd>(e, "", sd);
    EXPECT_EQ(sd->SkinSection(), "EDIT");
    TmvSectionInfo info;
    win::SendMessage(e, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_GETSECTIONINDEX),
                     reinterpret_cast<win::LPARAM>(&info));
    EXPECT_EQ(info.SectionIndex, manager->GetSkinIndex("EDIT"));
}

// A framework edit: focus and leaving it switch the frame between the section's states.
TEST_F(EditHandlerTest, FocusedEditShowsTheHotState) {
    auto* form = new fw::TForm(fw::Application);
    std::unique_ptr<fw::TForm> keep(form);
    form->SetBounds(60, 60, 300, 200);
    auto* edit = new fw::TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 120, 24);
    auto* other = new fw::TEdit(form);
    other->SetParent(form);
    other->SetBounds(10, 50, 120, 24);
    form->Show();
    other->SetFocus();
    Pump();
    TsCommonData& sd = *Data(edit);
    TmvEditWnd* h = Attach<TmvEditWnd>(edit->Handle(), "", &sd);
    ExpectFrame(edit->Handle(), kEdit, 0);
    // The skin gives the control the section's colours, and takes them back when it lets go.
    const fw::TColor sectionColor =
        static_cast<fw::TColor>(manager->Sections[static_cast<std::size_t>(sd.SectionIndex)].Color);
    EXPECT_EQ(edit->Color(), sectionColor);
    edit->SetFocus();
    Pump();
    EXPECT_TRUE(sd.HasFocus);
    ExpectFrame(edit->Handle(), kEdit, 1);
    other->SetFocus();
    Pump();
    EXPECT_FALSE(sd.HasFocus);
    ExpectFrame(edit->Handle(), kEdit, 0);
    own.erase(std::find(own.begin(), own.end(), h));
    TmvMainWnd::DestroyHandler(h);
    EXPECT_EQ(edit->Color(), fw::clWindow);
    EXPECT_EQ(win::GetProp(edit->Handle(), kHandlerProp), nullptr);
}

// A refresh of the handler's own manager gives the control the skin's colours again; one of another
// manager is only passed on.
TEST_F(EditHandlerTest, RefreshOfItsOwnManagerOnlyAppliesTheColours) {
    auto* form = new fw::TForm(fw::Application);
    std::unique_ptr<fw::TForm> keep(form);
    auto* edit = new fw::TEdit(form);
    edit->SetParent(form);
    form->Show();
    Pump();
    TsCommonData* sd = Data(edit);
    Attach<TmvEditWnd>(edit->Handle(), "", sd);
    // The section's colour (its hot one while the edit has the focus).
    const fw::TColor sectionColor = edit->Color();
    ASSERT_EQ(Decode(sectionColor).section, kEdit);
    auto refresh = [&](skin::TsSkinManager* from) {
        win::SendMessage(edit->Handle(), SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_REFRESH),
                         reinterpret_cast<win::LPARAM>(from));
    };
    edit->SetColor(0x0000FF);
    skin::TsSkinManager other(nullptr);
    refresh(&other);
    EXPECT_EQ(edit->Color(), 0x0000FFu);
    refresh(manager.get());
    EXPECT_EQ(edit->Color(), sectionColor);
}

// ---- Bars -------------------------------------------------------------------------------------------------

TEST_F(EditHandlerTest, MemoAndListShowSkinnedBars) {
    win::HWND memo = Control(win::kEditClass, win::ES_MULTILINE | win::ES_AUTOVSCROLL | win::WS_VSCROLL,
                             win::WS_EX_CLIENTEDGE, 10, 10, 150, 80);
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r\n";
    win::SetWindowText(memo, text.c_str());
    TmvEditWnd* m = Attach<TmvEditWnd>(memo, "");
    EXPECT_TRUE(m->VertBar->Visible);
    EXPECT_EQ(UpArrow(memo, m->RightEdge), Diag(kBtnTop, 0, diag::TL, diag::BordersMask));

    // A list shown empty gets its bar once its items are added.
    win::HWND list =
        Control(win::kListBoxClass, win::WS_VSCROLL | win::LBS_NOINTEGRALHEIGHT | win::LBS_HASSTRINGS,
                win::WS_EX_CLIENTEDGE, 200, 10, 150, 80);
    TmvEditWnd* l = Attach<TmvEditWnd>(list, "");
    EXPECT_NE(UpArrow(list, l->RightEdge).section, kBtnTop);
    Fill(list, win::LB_ADDSTRING, 30);
    Pump();
    EXPECT_TRUE(l->VertBar->Visible);
    EXPECT_EQ(UpArrow(list, l->RightEdge), Diag(kBtnTop, 0, diag::TL, diag::BordersMask));
    ExpectFrame(list, kEdit, 0);
}

// A disabled framework memo shows its bar dimmed toward the background.
TEST_F(EditHandlerTest, DisabledMemoDimsItsBar) {
    auto* form = new fw::TForm(fw::Application);
    std::unique_ptr<fw::TForm> keep(form);
    form->SetBounds(60, 60, 300, 200);
    auto* memo = new fw::TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(10, 10, 150, 80);
    memo->SetScrollBars(fw::ssVertical);
    for (int i = 0; i < 30; ++i) memo->Lines()->Add("line " + std::to_string(i));
    form->Show();
    Pump();
    TmvEditWnd* h = Attach<TmvEditWnd>(memo->Handle(), "", Data(memo));
    ASSERT_TRUE(h->VertBar->Visible);
    EXPECT_EQ(UpArrow(memo->Handle(), h->RightEdge), Diag(kBtnTop, 0, diag::TL, diag::BordersMask));
    memo->SetEnabled(false);
    win::RedrawWindow(memo->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
    Pump();
    const DiagPixel dimmed = UpArrow(memo->Handle(), h->RightEdge);
    EXPECT_GT(dimmed.section, kEdit);  // mixed with the edit's own background colour
    EXPECT_LT(dimmed.section, kBtnTop);
}

// Scroll requests of a list box's skinned bar: framed by the before and after commands, repeated on
// the test clock while the arrow stays pressed.
TEST_F(EditHandlerTest, ListScrollRequestsAreFramedAndRepeat) {
    TestClock clock;
    win::HWND list =
        Control(win::kListBoxClass, win::WS_VSCROLL | win::LBS_NOINTEGRALHEIGHT | win::LBS_HASSTRINGS,
                win::WS_EX_CLIENTEDGE, 10, 10, 150, 100);
    Fill(list, win::LB_ADDSTRING, 40);
    TmvEditWnd* l = Attach<TmvEditWnd>(list, "");
    ASSERT_TRUE(l->VertBar->Visible);
    win::RECT wr;
    win::GetWindowRect(list, &wr);
    const win::POINT down{wr.right - l->RightEdge - kBar / 2, wr.bottom - l->BottomEdge - 4};
    spy->Clear();
    MouseDown(down);
    // The request and the skin commands around it, in order ("V1" the request SB_LINEDOWN).
    std::vector<std::string> seen;
    for (const auto& m : spy->Log()) {
        if (m.hwnd != list) continue;
        if (m.message == win::WM_VSCROLL)
            seen.push_back("V" + std::to_string(win::LOWORD(static_cast<win::DWORD>(m.wParam))));
        if (m.message == SM_MORVANTCMD && SkinCommandOf(m.wParam) == SKC_BEFORESCROLL)
            seen.push_back("before");
        if (m.message == SM_MORVANTCMD && SkinCommandOf(m.wParam) == SKC_AFTERSCROLL) seen.push_back("after");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "V1", "after"}));
    EXPECT_EQ(win::SendMessage(list, win::LB_GETTOPINDEX, 0, 0), 1);
    // The three timer ids: the first repeat after 300 ms, then every 55 ms.
    clock.Advance(299);
    EXPECT_EQ(Requests(list).size(), 1u);
    clock.Advance(1 + 55 + 55);
    EXPECT_EQ(Requests(list).size(), 3u);
    MouseUp(down);
    EXPECT_EQ(Requests(list).back(), std::make_pair(static_cast<int>(win::SB_ENDSCROLL), 0));
    EXPECT_EQ(win::SendMessage(list, win::LB_GETTOPINDEX, 0, 0), 3);
    EXPECT_NE(win::GetCapture(), list);
    // Hovering the bar polls with the hover timer until the pointer leaves it.
    MoveMouse(win::POINT{down.x, down.y - 30});
    EXPECT_EQ(FormsState().ScrollState.HoverBar, 1);
    MoveMouse(win::POINT{wr.left - 20, wr.top - 20});
    clock.Advance(20);
    EXPECT_EQ(FormsState().ScrollState.HoverBar, -1);
}

TEST_F(EditHandlerTest, EmptyFrameworkListAnswersTopIndexMinusOne) {
    auto* form = new fw::TForm(fw::Application);
    std::unique_ptr<fw::TForm> keep(form);
    auto* list = new fw::TListBox(form);
    list->SetParent(form);
    form->Show();
    Pump();
    Attach<TmvEditWnd>(list->Handle(), "", Data(list));
    EXPECT_EQ(win::SendMessage(list->Handle(), win::LB_GETTOPINDEX, 0, 0), -1);
    list->Items()->Add("one");
    EXPECT_EQ(win::SendMessage(list->Handle(), win::LB_GETTOPINDEX, 0, 0), 0);
}

// ---- Combo boxes ------------------------------------------------------------------------------------------

class ComboHandlerTest : public EditHandlerTest {
protected:
    win::HWND Combo(win::DWORD type, int items) {
        win::HWND c = Control(win::kComboBoxClass, type | win::WS_VSCROLL, 0, 20, 20, 160, 24);
        Fill(c, win::CB_ADDSTRING, items);
        return c;
    }
    static win::HWND ListOf(win::HWND combo) {
        win::COMBOBOXINFO info;
        win::GetComboBoxInfo(combo, &info);
        return info.hwndList;
    }
    DiagPixel Button(TmvComboBoxWnd* h, int dx = 1, int dy = 1) {
        const win::RECT r = h->ButtonRect();
        return At(h->WndHandle, r.left + dx, r.top + dy);
    }
};

TEST_F(ComboHandlerTest, FrameAndButtonForEachStyle) {
    struct Case {
        win::DWORD type;
        bool button;
    };
    for (const Case& c : {Case{win::CBS_DROPDOWNLIST, true}, Case{win::CBS_DROPDOWN, true}}) {
        SCOPED_TRACE(c.type);
        win::HWND combo = Combo(c.type, 5);
        TmvComboBoxWnd* h = Attach<TmvComboBoxWnd>(combo, "COMBOBOX");
        win::InvalidateRect(combo, nullptr, win::TRUE);
        Pump();
        const win::RECT r = h->ButtonRect();
        EXPECT_EQ(r.right - r.left, c.button ? win::GetSystemMetrics(win::SM_CXVSCROLL) : 0);
        EXPECT_EQ(At(combo, 1, 12), Diag(kCombo, 0, diag::L, diag::BordersMask));
        EXPECT_EQ(At(combo, 80, 1), Diag(kCombo, 0, diag::T, diag::BordersMask));
        EXPECT_EQ(Button(h), Diag(kComboBtn, 0, diag::TL, diag::BordersMask));
        // The combo glyph sits in the middle of the button.
        const int gx = r.left + (r.right - r.left - 12) / 2, gy = (24 - h->ButtonHeight()) / 2;
        EXPECT_EQ(At(combo, gx + 1, gy + 1), Diag(kCombo, 0, diag::Whole, diag::GlyphMask));
        EXPECT_EQ(h->ButtonHeight(), 12);
    }
}

TEST_F(ComboHandlerTest, HoverMakesTheButtonHot) {
    win::HWND combo = Combo(win::CBS_DROPDOWNLIST, 5);
    TmvComboBoxWnd* h = Attach<TmvComboBoxWnd>(combo, "COMBOBOX");
    win::InvalidateRect(combo, nullptr, win::TRUE);
    Pump();
    EXPECT_EQ(Button(h).state, 0);
    MoveMouse(ClientPoint(combo, 40, 12));
    EXPECT_EQ(DefaultManager->ActiveControl, combo);
    EXPECT_EQ(Button(h), Diag(kComboBtn, 1, diag::TL, diag::BordersMask));
}

// A combo box of a skinned dialog leaves its list's colours to the dialog; its list handler is
// made in dialog mode too.
TEST_F(ComboHandlerTest, ComboInADialogDoesNotRecolourItsList) {
    win::HWND combo = Combo(win::CBS_DROPDOWNLIST, 30);
    FormsState().mvDlgMode = true;
    TmvComboBoxWnd* h = Attach<TmvComboBoxWnd>(combo, "COMBOBOX");
    FormsState().mvDlgMode = false;
    EXPECT_TRUE(h->InDialog);
    const win::HWND list = ListOf(combo);
    win::SendMessage(combo, win::CB_SHOWDROPDOWN, win::TRUE, 0);
    Pump();
    ASSERT_NE(h->ListHandler, nullptr);
    EXPECT_TRUE(h->ListHandler->InDialog);
    EXPECT_FALSE(FormsState().mvDlgMode);
    win::RECT lc;
    win::GetClientRect(list, &lc);
    EXPECT_NE(Decode(ClientPixel(list, lc.right - 3, 30)).section, kEdit);
    win::SendMessage(combo, win::CB_SHOWDROPDOWN, win::FALSE, 0);
}

// A framework combo box under the mouse shows its frame in the hot state.
TEST_F(ComboHandlerTest, HoveredFrameworkComboShowsTheHotFrame) {
    auto form = std::make_unique<fw::TForm>(fw::Application);
    form->SetBounds(60, 60, 300, 200);
    auto* combo = new fw::TComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 160, 24);
    auto* edit = new fw::TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 60, 100, 24);
    form->Show();
    edit->SetFocus();
    Pump();
    TsCommonData* sd = Data(combo);
    Attach<TmvComboBoxWnd>(combo->Handle(), "COMBOBOX", sd);
    auto repaint = [&] {
        win::InvalidateRect(combo->Handle(), nullptr, win::TRUE);
        Pump();
    };
    repaint();
    EXPECT_EQ(At(combo->Handle(), 1, 12), Diag(kCombo, 0, diag::L, diag::BordersMask));
    combo->Perform(fw::CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(sd->Hovered);
    repaint();
    EXPECT_EQ(At(combo->Handle(), 1, 12), Diag(kCombo, 1, diag::L, diag::BordersMask));
    combo->Perform(fw::CM_MOUSELEAVE, 0, 0);
    repaint();
    EXPECT_EQ(At(combo->Handle(), 1, 12), Diag(kCombo, 0, diag::L, diag::BordersMask));
}

// Dropping the list attaches a list handler; the open list holds the mouse, also across a press on
// its skinned bar, and gives it back when an item is chosen.
TEST_F(ComboHandlerTest, DroppedListIsSkinnedAndGivesCaptureBack) {
    win::HWND combo = Combo(win::CBS_DROPDOWNLIST, 30);
    TmvComboBoxWnd* h = Attach<TmvComboBoxWnd>(combo, "COMBOBOX");
    const win::HWND list = ListOf(combo);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(h->ListHandler, nullptr);
    win::SendMessage(combo, win::CB_SHOWDROPDOWN, win::TRUE, 0);
    Pump();
    ASSERT_TRUE(win::IsWindowVisible(list));
    ASSERT_NE(h->ListHandler, nullptr);
    EXPECT_EQ(h->ListHandle, list);
    EXPECT_EQ(Mv_GetScrollWndFromHwnd(list), h->ListHandler);
    EXPECT_TRUE(h->ListHandler->ListShown);
    EXPECT_EQ(win::GetCapture(), list);
    EXPECT_EQ(Button(h).state, 2);  // pressed while the list is open
    // The list's flat frame: the frame colour ring, then the list's background.
    win::RECT lr;
    win::GetWindowRect(list, &lr);
    EXPECT_EQ(WindowPixel(list, 0, 20), win::RGB(0, 0, 0));
    win::RECT lc;
    win::GetClientRect(list, &lc);
    EXPECT_EQ(Decode(ClientPixel(list, lc.right - 3, 30)), Diag(kEdit, 0, diag::Back, diag::Colours));
    TmvComboListWnd* lh = h->ListHandler;
    ASSERT_TRUE(lh->VertBar->Visible);
    EXPECT_EQ(UpArrow(list, lh->RightEdge), Diag(kBtnTop, 0, diag::TL, diag::BordersMask));

    // A press on the list's down arrow scrolls it and leaves the list open with the mouse.
    const win::POINT arrow{lr.right - lh->RightEdge - kBar / 2, lr.bottom - lh->BottomEdge - 4};
    MouseDown(arrow);
    MouseUp(arrow);
    EXPECT_EQ(win::SendMessage(list, win::LB_GETTOPINDEX, 0, 0), 1);
    EXPECT_TRUE(win::IsWindowVisible(list));
    EXPECT_EQ(win::GetCapture(), list);

    // Choosing an item closes the list and gives the mouse back.
    const win::POINT item = ClientPoint(list, 20, 5);
    Click(item);
    EXPECT_FALSE(win::IsWindowVisible(list));
    EXPECT_EQ(win::GetCapture(), nullptr);
    EXPECT_EQ(win::SendMessage(combo, win::CB_GETCURSEL, 0, 0), 1);
    EXPECT_FALSE(h->ListHandler->ListShown);

    // Removing the skin frees the list handler; the next drop attaches a new one.
    win::SendMessage(combo, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_REMOVESKIN),
                     reinterpret_cast<win::LPARAM>(manager.get()));
    EXPECT_EQ(h->ListHandler, nullptr);
    EXPECT_EQ(h->ListHandle, nullptr);
    EXPECT_EQ(Mv_GetScrollWndFromHwnd(list), nullptr);
}

// WM_PRINT composes the whole window: the frame and the bar from the skin, the client by the window.
TEST_F(EditHandlerTest, PrintComposesFrameBarAndClient) {
    win::HWND memo =
        Control(win::kEditClass, win::ES_MULTILINE | win::WS_VSCROLL, win::WS_EX_CLIENTEDGE, 10, 10, 150, 80);
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line\r\n";
    win::SetWindowText(memo, text.c_str());
    TmvEditWnd* h = Attach<TmvEditWnd>(memo, "");
    fw::TBitmap bmp;
    bmp.SetPixelFormat(fw::pf32bit);
    bmp.SetSize(150, 80);
    bmp.Canvas()->Brush()->SetColor(0x00FF00);
    bmp.Canvas()->FillRect(win::RECT{0, 0, 150, 80});
    win::SendMessage(memo, win::WM_PRINT, reinterpret_cast<win::WPARAM>(bmp.Canvas()->Handle()),
                     win::PRF_NONCLIENT | win::PRF_CLIENT);
    auto px = [&](int x, int y) { return Decode(static_cast<win::COLORREF>(bmp.Canvas()->Pixel(x, y))); };
    EXPECT_EQ(px(0, 40), Diag(kEdit, 0, diag::L, diag::BordersMask));
    EXPECT_EQ(px(150 - h->RightEdge - kBar + 1, h->TopEdge + 1),
              Diag(kBtnTop, 0, diag::TL, diag::BordersMask));
    // The client was painted by the window into the print target (no green left inside).
    EXPECT_NE(static_cast<win::COLORREF>(bmp.Canvas()->Pixel(60, 40)), win::RGB(0, 255, 0));
}

TEST_F(ComboHandlerTest, PrintComposesTheComboFromItsCache) {
    win::HWND combo = Combo(win::CBS_DROPDOWNLIST, 5);
    win::SendMessage(combo, win::CB_SETCURSEL, 1, 0);
    TmvComboBoxWnd* h = Attach<TmvComboBoxWnd>(combo, "COMBOBOX");
    fw::TBitmap bmp;
    bmp.SetPixelFormat(fw::pf32bit);
    bmp.SetSize(160, 24);
    win::SendMessage(combo, win::WM_PRINT, reinterpret_cast<win::WPARAM>(bmp.Canvas()->Handle()),
                     win::PRF_NONCLIENT | win::PRF_CLIENT);
    auto px = [&](int x, int y) { return Decode(static_cast<win::COLORREF>(bmp.Canvas()->Pixel(x, y))); };
    EXPECT_EQ(px(1, 12), Diag(kCombo, 0, diag::L, diag::BordersMask));
    const win::RECT r = h->ButtonRect();
    EXPECT_EQ(px(r.left + 1, r.top + 1), Diag(kComboBtn, 0, diag::TL, diag::BordersMask));
    // The current item's text is written in the section's centre.
    std::set<win::COLORREF> colours;
    for (int y = 4; y < 20; ++y)
        for (int x = 4; x < 60; ++x) colours.insert(static_cast<win::COLORREF>(bmp.Canvas()->Pixel(x, y)));
    EXPECT_GE(colours.size(), 2u);
}

TEST_F(ComboHandlerTest, SimpleComboHasNoButtonAndFramesItsEditField) {
    win::HWND combo = Control(win::kComboBoxClass, win::CBS_SIMPLE, 0, 20, 20, 160, 120);
    Fill(combo, win::CB_ADDSTRING, 5);
    TmvComboBoxWnd* h = Attach<TmvComboBoxWnd>(combo, "COMBOBOX");
    const win::RECT r = h->ButtonRect();
    EXPECT_EQ(r.right, r.left);
    win::InvalidateRect(combo, nullptr, win::TRUE);
    Pump();
    ASSERT_NE(h->SkinData->CacheBitmap.get(), nullptr);
    EXPECT_EQ(h->SkinData->CacheBitmap->Height(), win::SendMessage(combo, win::CB_GETITEMHEIGHT, 0, 0) + 8);
    EXPECT_NE(At(combo, 160 - 4, 5).section, kComboBtn);
}

// A combo control of another maker: its list-box child, made on demand, gets a handler of its own.
class TDropCombo : public fw::TCustomControl {
    FW_CLASS(TDropCombo, fw::TCustomControl)
public:
    using fw::TCustomControl::TCustomControl;
    fw::TListBox* Drop() {
        auto* list = new fw::TListBox(this);
        list->SetParent(this);
        list->SetBounds(0, 24, 150, 60);
        for (int i = 0; i < 20; ++i) list->Items()->Add("row " + std::to_string(i));
        list->HandleNeeded();
        return list;
    }
};

TEST_F(ComboHandlerTest, ListBoxDropDownGetsItsOwnHandler) {
    auto form = std::make_unique<fw::TForm>(fw::Application);
    form->SetBounds(60, 60, 300, 200);
    auto* combo = new TDropCombo(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 150, 90);
    auto* plain = new fw::TComboBox(form.get());
    plain->SetParent(form.get());
    form->Show();
    Pump();
    auto* h = TmvMainWnd::Create<TmvWWComboBoxWnd>(combo->Handle(), Data(combo), manager.get(), "COMBOBOX",
                                                   true, combo);
    own.push_back(h);
    EXPECT_TRUE(h->ButtonShown);
    EXPECT_EQ(h->DropList, nullptr);
    fw::TListBox* list = combo->Drop();
    Pump();
    EXPECT_EQ(h->DropList, list);
    ASSERT_NE(h->DropListHandler, nullptr);
    EXPECT_EQ(h->DropListHandler->ClassName(), "TmvEditWnd");
    EXPECT_EQ(Mv_GetScrollWndFromHwnd(list->Handle()), h->DropListHandler);
    EXPECT_EQ(h->DropListSkinData->SkinSection(), "EDIT");
    // The list's colour request is the control's own business: no combo-list handler is attached.
    win::HDC dc = win::GetDC(list->Handle());
    win::SendMessage(combo->Handle(), win::WM_CTLCOLORLISTBOX, reinterpret_cast<win::WPARAM>(dc),
                     reinterpret_cast<win::LPARAM>(list->Handle()));
    win::ReleaseDC(list->Handle(), dc);
    EXPECT_EQ(h->ListHandler, nullptr);
    EXPECT_EQ(h->ListHandle, nullptr);

    // Which combo boxes show a button.
    struct Case {
        fw::TComboBoxStyle style;
        bool shown;
    };
    for (const Case& c : {Case{fw::csDropDown, true}, Case{fw::csDropDownList, true},
                          Case{fw::csSimple, false}, Case{fw::csOwnerDrawFixed, false}}) {
        plain->SetStyle(c.style);
        EXPECT_EQ(TmvWWComboBoxWnd::GetShowButton(plain), c.shown) << c.style;
    }
    EXPECT_TRUE(TmvWWComboBoxWnd::GetShowButton(combo));
}

}  // namespace
}  // namespace qorvel::test
