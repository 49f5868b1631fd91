// What a person sees of captions and combo boxes: captions drawn in the font the control inherits
// from its form, a graphic control leaving the parent's device context as it found it, and a combo
// box drawn as one edit-and-button part with nothing of a scroll bar beside it.
#include "tests/framework/stdctrls/stdctrls_fixture.h"

#include <algorithm>

#include "platform/controls/combobox.h"

using namespace fw;
using stdtest::StdCtrlsTest;
namespace t = qorvel::test;

namespace {

class Drawing : public StdCtrlsTest {
protected:
    // The box of dark (text) pixels within a client rectangle of a window; empty when none.
    static win::RECT InkBox(win::HWND h, win::RECT area) {
        win::RECT box{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                win::COLORREF c = t::ClientPixel(h, x, y);
                if (c == win::CLR_INVALID) continue;
                if (win::GetRValue(c) < 0x60 && win::GetGValue(c) < 0x60 && win::GetBValue(c) < 0x60) {
                    box.left = std::min(box.left, static_cast<win::LONG>(x));
                    box.top = std::min(box.top, static_cast<win::LONG>(y));
                    box.right = std::max(box.right, static_cast<win::LONG>(x + 1));
                    box.bottom = std::max(box.bottom, static_cast<win::LONG>(y + 1));
                }
            }
        return box;
    }
    // The size of a text in a font, measured by the drawing layer on a screen context.
    static win::SIZE TextSize(TFont* font, const std::string& text, int* lineHeight) {
        win::HDC dc = win::GetDC(nullptr);
        win::HGDIOBJ old = win::SelectObject(dc, font->Handle());
        win::SIZE s{0, 0};
        win::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &s);
        win::TEXTMETRIC tm{};
        win::GetTextMetrics(dc, &tm);
        *lineHeight = static_cast<int>(tm.tmHeight);
        win::SelectObject(dc, old);
        win::ReleaseDC(nullptr, dc);
        return s;
    }
};

// A panel caption and a label on a panel, both taking the form's font: the drawn text is exactly as
// wide as that font makes it and no taller than one of its lines.
TEST_F(Drawing, ParentFontCaptionsUseTheFormFont) {
    struct Case {
        const char* name;
        bool onLabel;
        const char* text;
    };
    const Case cases[] = {{"panel caption", false, "Верхняя панель"},
                          {"label on a panel", true, "Уровень, мм"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* panel = Add<TPanel>(0, 0, 400, 60);
        TLabel* label = nullptr;
        if (k.onLabel) {
            label = new TLabel(form.get());
            label->SetAutoSize(false);
            label->SetParent(panel);
            label->SetBounds(10, 10, 300, 40);
            label->SetCaption(k.text);
            EXPECT_TRUE(label->ParentFont());
        } else {
            panel->SetCaption(k.text);
        }
        EXPECT_TRUE(panel->ParentFont());
        Process();
        int lineHeight = 0;
        win::SIZE expect = TextSize(form->Font(), k.text, &lineHeight);
        ASSERT_GT(expect.cx, 20);
        win::RECT area = label ? label->BoundsRect() : win::RECT{3, 3, 397, 57};
        win::RECT ink = InkBox(panel->Handle(), area);
        ASSERT_LT(ink.left, ink.right) << "no text drawn";
        EXPECT_NEAR(ink.right - ink.left, expect.cx, 3);
        EXPECT_LE(ink.bottom - ink.top, lineHeight);
        delete label;
        delete panel;
    }
}

// Painting a graphic control on a context hands the context back unchanged: font, text colour and
// background mode.
TEST_F(Drawing, GraphicControlLeavesTheContextAsItFoundIt) {
    auto* label = Add<TLabel>(10, 10, 120, 20);
    label->SetCaption("Уровень, мм");
    label->Font()->SetColor(clRed);
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HDC screen = win::GetDC(nullptr);
    win::HBITMAP bmp = win::CreateCompatibleBitmap(screen, 200, 40);
    win::ReleaseDC(nullptr, screen);
    win::HGDIOBJ oldBmp = win::SelectObject(dc, bmp);
    win::HGDIOBJ font = win::GetStockObject(win::DEFAULT_GUI_FONT);
    win::HGDIOBJ oldFont = win::SelectObject(dc, font);
    win::SetTextColor(dc, win::RGB(1, 2, 3));
    win::SetBkMode(dc, win::OPAQUE);
    label->Perform(win::WM_PAINT, reinterpret_cast<win::WPARAM>(dc), 0);
    EXPECT_EQ(win::GetCurrentObject(dc, win::OBJ_FONT), font);
    EXPECT_EQ(win::GetTextColor(dc), win::RGB(1, 2, 3));
    EXPECT_EQ(win::GetBkMode(dc), win::OPAQUE);
    win::SelectObject(dc, oldFont);
    win::SelectObject(dc, oldBmp);
    win::DeleteObject(bmp);
    win::DeleteDC(dc);
}

// The combo box owns no system scroll bar, whatever style bits its creator passes: its whole width is
// the edit-and-button part, and a click at its right edge opens the list.
TEST_F(Drawing, ComboBoxHasNoScrollBarBesideItsButton) {
    for (TComboBoxStyle style : {csDropDown, csDropDownList}) {
        SCOPED_TRACE(static_cast<int>(style));
        auto* c = Add<TComboBox>(20, 20, 180, 24);
        c->SetStyle(style);
        c->Items()->Add("Норма");
        c->Items()->Add("Авария");
        Process();
        win::HWND h = c->Handle();
        win::RECT wr, cr;
        win::GetWindowRect(h, &wr);
        win::GetClientRect(h, &cr);
        EXPECT_EQ(cr.right, wr.right - wr.left) << "the client area spans the whole combo box";
        EXPECT_EQ(win::GetWindowLongPtr(h, win::GWL_STYLE) & win::WS_VSCROLL, 0);
        win::POINT edge = At(c, cr.right - 4, cr.bottom / 2);
        EXPECT_EQ(win::SendMessage(h, win::WM_NCHITTEST, 0, win::MAKELPARAM(edge.x, edge.y)), win::HTCLIENT);
        // A later style change cannot bring the bar back either.
        win::SetWindowLongPtr(h, win::GWL_STYLE, win::GetWindowLongPtr(h, win::GWL_STYLE) | win::WS_VSCROLL);
        win::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED);
        win::GetClientRect(h, &cr);
        EXPECT_EQ(cr.right, wr.right - wr.left);
        t::MoveMouse(edge);
        t::Click(edge);
        Process();
        EXPECT_TRUE(c->DroppedDown());
        c->SetDroppedDown(false);
        Process();
        delete c;
    }
}

}  // namespace
