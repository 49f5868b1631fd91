// Extended combo boxes (items with images and indents, drawn by the frame window, notes passed on
// under the frame's id) and the messages a combo box sends its list when the list opens and closes.
#include "tests/platform/controls/controls_fixture.h"

using namespace win;
using ctltest::ControlsTest;
namespace t = qorvel::test;

namespace {

// Works with two windows: box, the extended frame that tests talk to, and combo, the ordinary
// combo box it reports as its inner control. Tests send to box and check that combo, its list or
// the host sees the matching effect.
class ComboEx : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The id 70 is what a later test looks for in the WM_COMMAND that the frame sends to the
        // host. For a drop-down style, the height of 150 includes the opened list.
        box = Make(WC_COMBOBOXEX, "", CBS_DROPDOWNLIST, 10, 10, 200, 150, 70);
        combo = reinterpret_cast<HWND>(SendMessage(box, CBEM_GETCOMBOCONTROL, 0, 0));
    }
    // Appends an item and returns its index, so the first two calls on an empty box give 0 and 1.
    int Insert(const char* text, int image, int indent, LPARAM data = 0) {
        COMBOBOXEXITEM it;
        it.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
        // -1 asks for the end of the list instead of a position.
        it.iItem = -1;
        it.pszText = const_cast<LPSTR>(text);
        // With the same image for both states, a pixel check does not depend on which item is
        // selected.
        it.iImage = it.iSelectedImage = image;
        it.iIndent = indent;
        it.lParam = data;
        return static_cast<int>(SendMessage(box, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
    }
    HWND box = nullptr, combo = nullptr;
};

// Builds an image list with one 16 x 16 image of a single colour. The caller owns the result and
// must destroy it.
HIMAGELIST SolidList(COLORREF color) {
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 16, 16};
    HBRUSH b = CreateSolidBrush(color);
    FillRect(mem, &all, b);
    // FillRect takes the brush as an argument and it is never selected into the DC, so it can go
    // at once.
    DeleteObject(b);
    // The bitmap has to leave the memory DC before that DC is deleted and before the image list
    // reads it.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    ImageList_Add(il, bmp, nullptr);
    // ImageList_Add copies the pixels, so the source bitmap is no longer needed.
    DeleteObject(bmp);
    return il;
}

TEST_F(ComboEx, ItemsKeepImagesIndentsAndData) {
    ASSERT_TRUE(combo);
    EXPECT_EQ(Insert("Диск", 0, 0, 5), 0);
    EXPECT_EQ(Insert("Папка", 0, 2, 6), 1);
    EXPECT_EQ(SendMessage(box, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    char buf[32] = {};
    COMBOBOXEXITEM it;
    it.mask = CBEIF_TEXT | CBEIF_INDENT | CBEIF_LPARAM;
    it.iItem = 1;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    ASSERT_TRUE(SendMessage(box, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_STREQ(buf, "Папка");
    EXPECT_EQ(it.iIndent, 2);
    EXPECT_EQ(it.lParam, 6);
    EXPECT_EQ(SendMessage(box, CB_GETITEMDATA, 0, 0), 5);
    // Only indexes 0 and 1 exist, so reading item 9 must fail.
    it.iItem = 9;
    EXPECT_FALSE(SendMessage(box, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)));
    // The result is the number of items left, here 1 of 2, and the deletion is also announced to
    // the host once.
    EXPECT_EQ(SendMessage(box, CBEM_DELETEITEM, 0, 0), 1);
    EXPECT_EQ(CountCode(box, CBEN_DELETEITEM), 1);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(box, CBEM_GETEDITCONTROL, 0, 0)),
              nullptr);  // a list-only box
}

TEST_F(ComboEx, TheListShowsIndentedImagesAndASelectionIsReportedByTheFrame) {
    HIMAGELIST il = SolidList(RGB(255, 0, 0));
    SendMessage(box, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il));
    Insert("Корень", 0, 0);
    Insert("Вложенный", 0, 2);
    t::MessageSpy spy;
    // The spy sits on the host, the frame's parent, because the test is about who the host
    // believes sent the note.
    spy.Watch(host);
    RECT cr;
    GetWindowRect(combo, &cr);
    // Five pixels in from the right edge lands on the drop-down arrow; GetWindowRect already gives
    // screen coordinates.
    t::Click(POINT{cr.right - 5, cr.top + 5});
    ASSERT_TRUE(SendMessage(box, CB_GETDROPPEDSTATE, 0, 0));
    COMBOBOXINFO info;
    GetComboBoxInfo(combo, &info);
    UpdateWindow(info.hwndList);
    t::Pump();
    int ih = static_cast<int>(SendMessage(info.hwndList, LB_GETITEMHEIGHT, 0, 0));
    RECT lc;
    GetClientRect(info.hwndList, &lc);
    // Item 0's image starts 2 pixels in; item 1's ten pixels per indent further.
    int y0 = ih / 2, y1 = ih + ih / 2;
    EXPECT_EQ(t::ClientPixel(info.hwndList, 2, y0), RGB(255, 0, 0));
    EXPECT_NE(t::ClientPixel(info.hwndList, 2, y1), RGB(255, 0, 0));
    // Item 1 has indent 2, so its image starts at 2 + 2 * 10 = 22. Testing 21 as well pins the
    // edge exactly.
    EXPECT_EQ(t::ClientPixel(info.hwndList, 22, y1), RGB(255, 0, 0));
    EXPECT_NE(t::ClientPixel(info.hwndList, 21, y1), RGB(255, 0, 0));
    // x = 60 is to the right of the image, which ends before 22 + 16 = 38, so the click falls on
    // the item's row y1.
    t::Click(t::ClientPoint(info.hwndList, 60, y1));
    EXPECT_EQ(SendMessage(box, CB_GETCURSEL, 0, 0), 1);
    bool fromFrame = false;
    // Each CBN_SELCHANGE overwrites the flag, so the last one decides: it must carry the frame's
    // handle and id 70, not those of the inner combo box.
    for (const auto& m : spy.Log())
        if (m.message == WM_COMMAND && HIWORD(static_cast<DWORD>(m.wParam)) == CBN_SELCHANGE)
            fromFrame = reinterpret_cast<HWND>(m.lParam) == box && LOWORD(static_cast<DWORD>(m.wParam)) == 70;
    EXPECT_TRUE(fromFrame);
    // The frame still refers to the image list, so it is destroyed first.
    DestroyWindow(box);
    ImageList_Destroy(il);
}

TEST_F(ComboEx, AComboBoxTellsItsListWhenItOpensAndCloses) {
    HWND cb = Make(kComboBoxClass, "", CBS_DROPDOWNLIST, 250, 10, 150, 150, 71);
    SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
    COMBOBOXINFO info;
    GetComboBoxInfo(cb, &info);
    t::MessageSpy spy;
    // Watching starts before the list opens, otherwise LBCB_BEGINTRACK would be missed.
    spy.Watch(info.hwndList);
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(spy.Only({LBCB_BEGINTRACK, LBCB_ENDTRACK}), std::vector<UINT>{LBCB_BEGINTRACK});
    SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
    // The log keeps growing, so the second check expects the opening message again, followed by
    // the closing one.
    EXPECT_EQ(spy.Only({LBCB_BEGINTRACK, LBCB_ENDTRACK}),
              (std::vector<UINT>{LBCB_BEGINTRACK, LBCB_ENDTRACK}));
}

}  // namespace
