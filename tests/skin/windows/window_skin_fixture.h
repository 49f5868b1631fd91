// Shared fixture of the window-skinning tests: the diagnostic skin in a default skin manager, test
// windows of each kind (a top-level window and a child window with both scroll bars, a framework
// control), a message spy and pixel read-back decoded by the diagnostic skin's colour code.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/sb_utils.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/skin/library_state_test.h"
#include "tests/support/win_support.h"

namespace qorvel::test {

// A pixel of the diagnostic skin, decoded (resources/skins/README.md).
struct DiagPixel {
    int section = -1;
    int state = -1;
    int piece = -1;
    int key = -1;
    friend bool operator==(const DiagPixel&, const DiagPixel&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const DiagPixel& p) {
    return os << "{section " << p.section << ", state " << p.state << ", piece " << p.piece << ", key "
              << p.key << "}";
}
inline DiagPixel Decode(win::COLORREF c) {
    if (c == win::CLR_INVALID) return {};
    const int g = win::GetGValue(c);
    return {win::GetRValue(c), g / 16, g % 16, win::GetBValue(c) & 127};
}
inline DiagPixel Diag(int section, int state, int piece, int key) {
    return {section, state, piece, key};
}

// Section numbers of the diagnostic skin used here.
constexpr int kSelection = 13, kButton = 16, kToolButton = 19, kCheckBox = 21, kEdit = 23, kColHeader = 49;
constexpr int kGlobalInfo = 1, kBar1H = 50, kBar1V = 51, kBar2H = 52, kBar2V = 53, kBtnTop = 54,
              kBtnBottom = 55, kBtnLeft = 56, kBtnRight = 57, kSliderH = 58, kSliderV = 59;

class WindowSkinTest : public SkinLibraryTest {
protected:
    static constexpr const char* kClass = "QorvelSkinWndTest";
    // The test window: 200 x 150 at (100, 100), no frame, both scroll bars (0 .. 99, page 20).
    static constexpr int kLeft = 100, kTop = 100, kWidth = 200, kHeight = 150, kBar = 16, kArrow = 16;

    void SetUp() override {
        SkinLibraryTest::SetUp();
        skin::MessagesStartup();
        manager = diag::LoadDiagnostic();
        ASSERT_EQ(skin::DefaultManager, manager.get());
        ASSERT_TRUE(manager->Active());
        ASSERT_GE(manager->GetSkinIndex("SCROLLBAR1V"), 0);
        RegisterTestClass(kClass, win::WNDPROC(&win::DefWindowProc));
        spy = std::make_unique<MessageSpy>();
    }
    void TearDown() override {
        handlers.clear();
        for (win::HWND h : windows) win::DestroyWindow(h);
        windows.clear();
        spy.reset();
        manager.reset();
        skin::MessagesShutdown();
        SkinLibraryTest::TearDown();
    }

    static void SetRange(win::HWND h, int bar, int max, int page, int pos) {
        win::SCROLLINFO si{};
        si.fMask = win::SIF_ALL;
        si.nMin = 0;
        si.nMax = max;
        si.nPage = static_cast<win::UINT>(page);
        si.nPos = pos;
        win::SetScrollInfo(h, bar, &si, win::FALSE);
    }

    // A top-level window with both bars (watched by the spy from its creation).
    win::HWND TopLevel(win::DWORD extraStyle = 0, win::DWORD exStyle = 0) {
        win::HWND h = win::CreateWindowEx(
            exStyle, kClass, "top",
            win::WS_POPUP | win::WS_VISIBLE | win::WS_VSCROLL | win::WS_HSCROLL | extraStyle, kLeft, kTop,
            kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
        Prepare(h);
        return h;
    }
    // A child window with both bars inside a visible parent (client 400 x 300 at (50, 50)).
    win::HWND Child(int x, int y, int w, int hgt) {
        win::HWND parent = win::CreateWindowEx(0, kClass, "parent", win::WS_POPUP | win::WS_VISIBLE, 50, 50,
                                               400, 300, nullptr, nullptr, nullptr, nullptr);
        windows.push_back(parent);
        win::HWND h = win::CreateWindowEx(0, kClass, "child",
                                          win::WS_CHILD | win::WS_VISIBLE | win::WS_VSCROLL | win::WS_HSCROLL,
                                          x, y, w, hgt, parent, nullptr, nullptr, nullptr);
        Prepare(h);
        return h;
    }
    void Prepare(win::HWND h) {
        windows.push_back(h);
        SetRange(h, win::SB_VERT, 99, 20, 0);
        SetRange(h, win::SB_HORZ, 99, 20, 0);
        spy->Watch(h);
    }

    // A scroll handler of the test's own (freed by the fixture).
    skin::TmvScrollWnd* Hook(win::HWND h) {
        auto* handler = skin::TmvMainWnd::Create<skin::TmvScrollWnd>(h, nullptr, manager.get(), "EDIT", true);
        handlers.emplace_back(handler);
        Pump();
        return handler;
    }

    // The scroll requests (code, position) of one kind the window received, in order.
    std::vector<std::pair<int, int>> Requests(win::HWND h, win::UINT msg = win::WM_VSCROLL) const {
        std::vector<std::pair<int, int>> r;
        for (const auto& m : spy->Log())
            if (m.hwnd == h && m.message == msg)
                r.emplace_back(win::LOWORD(static_cast<win::DWORD>(m.wParam)),
                               win::HIWORD(static_cast<win::DWORD>(m.wParam)));
        return r;
    }

    DiagPixel At(win::HWND h, int x, int y) const { return Decode(WindowPixel(h, x, y)); }

    std::unique_ptr<skin::TsSkinManager> manager;
    std::unique_ptr<MessageSpy> spy;
    std::vector<skin::THandlerPtr<>> handlers;
    std::vector<win::HWND> windows;
};

}  // namespace qorvel::test
