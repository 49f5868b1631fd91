// Icons from icon data: the image nearest a wanted size, its pixels and mask as the file holds
// them, damaged data refused, files, resources, system icons and copies at other sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/sys/resources.h"
#include "tests/framework/rtl/rtl_test_util.h"
#include "tests/support/ico_writer.h"

using namespace win;
namespace t = qorvel::test;

namespace {

struct IconPixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> colour;  // 0xAARRGGBB
    std::vector<bool> masked;
};

// The colour (as 32 bits) and mask of an icon, read back through GetIconInfo.
IconPixels Read(HICON icon) {
    IconPixels r;
    ICONINFO ii{};
    if (!GetIconInfo(icon, &ii)) return r;
    BITMAP bm{};
    GetObject(ii.hbmColor, sizeof bm, &bm);
    r.width = bm.bmWidth;
    r.height = bm.bmHeight;
    r.colour.resize(static_cast<std::size_t>(r.width * r.height));
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = r.width;
    bi.bmiHeader.biHeight = -r.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, ii.hbmColor, 0, static_cast<UINT>(r.height), r.colour.data(), &bi, DIB_RGB_COLORS);
    SelectObject(dc, ii.hbmMask);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) r.masked.push_back(GetPixel(dc, x, y) == RGB(255, 255, 255));
    DeleteDC(dc);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return r;
}

// Three sizes told apart by colour, a PNG entry that the platform leaves out.
std::string ThreeSizes() {
    t::IcoImage png;
    png.width = png.height = 32;
    png.png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(60, 'x');
    t::IcoImage big = t::SolidIco(48, 24, 0x00FF0000);
    t::IcoImage mid = t::SolidIco(32, 32, 0x8000FF00);
    mid.masked = [](int x, int) { return x == 0; };
    t::IcoImage small = t::SolidIco(16, 8, 200);  // palette grey 200
    small.masked = [](int x, int y) { return x == y; };
    return t::IcoFile({png, big, mid, small});
}

TEST(IconFiles, NearestImageIsChosen) {
    const std::string ico = ThreeSizes();
    EXPECT_EQ(IconImageCount(ico.data(), ico.size()), 3) << "the PNG entry is left out";
    struct Case {
        int cx, cy, index;
    } cases[] = {{32, 32, 1},   {16, 16, 2}, {48, 48, 0}, {24, 24, 1}, {40, 40, 0} /* tie 32/48: larger */,
                 {100, 100, 0}, {1, 1, 2},   {0, 0, 0} /* no size: the first */};
    for (const Case& c : cases)
        EXPECT_EQ(ChooseIconImage(ico.data(), ico.size(), c.cx, c.cy), c.index) << c.cx;

    // The pixels as the file holds them: 32-bit with alpha and mask, 8-bit through the palette.
    HICON mid = CreateIconFromIcoData(ico.data(), ico.size(), 1, 0, 0);
    IconPixels p = Read(mid);
    ASSERT_EQ(p.width, 32);
    EXPECT_EQ(p.colour[5], 0x8000FF00u);
    EXPECT_TRUE(p.masked[0]);
    EXPECT_FALSE(p.masked[1]);
    DestroyIcon(mid);
    HICON small = CreateIconFromIcoData(ico.data(), ico.size(), 2, 0, 0);
    p = Read(small);
    ASSERT_EQ(p.width, 16);
    EXPECT_EQ(p.colour[1] & 0xFFFFFF, 0xC8C8C8u);
    EXPECT_TRUE(p.masked[17]);
    EXPECT_FALSE(p.masked[1]);
    DestroyIcon(small);
    // Scaled on the way: 48 -> 20.
    HICON scaled = CreateIconFromIcoData(ico.data(), ico.size(), 0, 20, 20);
    p = Read(scaled);
    EXPECT_EQ(p.width, 20);
    EXPECT_EQ(p.colour[0] & 0xFFFFFF, 0xFF0000u);
    DestroyIcon(scaled);
}

TEST(IconFiles, DamagedDataIsRefused) {
    const std::string good = t::IcoFile({t::SolidIco(16, 32, 0xFF112233)});
    auto with = [&](std::size_t at, std::uint32_t v, int bytes) {
        std::string s = good;
        for (int i = 0; i < bytes; ++i)
            s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    const std::string cases[] = {
        good.substr(0, 5),                  // no header
        with(4, 0xFFFF, 2),                 // 65535 entries claimed
        with(6 + 12, 0x7FFFFFF0, 4),        // offset far beyond the end
        with(6 + 8, 0xFFFFFFFF, 4),         // size beyond the end
        with(2, 7, 2),                      // not an icon type
        with(22 + 4, 0x7FFFFFFF, 4),        // a huge width in the bitmap header
        good.substr(0, good.size() - 200),  // pixels cut off
    };
    for (const std::string& d : cases) {
        EXPECT_EQ(IconImageCount(d.data(), d.size()), 0);
        EXPECT_EQ(CreateIconFromIcoData(d.data(), d.size(), 0, 0, 0), nullptr);
    }
    EXPECT_EQ(CreateIconFromIcoData(good.data(), good.size(), 1, 0, 0), nullptr);
    EXPECT_EQ(CreateIconFromIcoData(nullptr, 0, 0, 0, 0), nullptr);
}

TEST(IconFiles, FilesResourcesSystemIconsAndCopies) {
    rtltest::TempDir dir;
    const std::string ico = ThreeSizes();
    rtltest::WriteAll(dir.Path("three.ico"), ico);
    auto fromFile = static_cast<HICON>(
        LoadImage(nullptr, dir.Path("three.ico").c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(Read(fromFile).width, 16);
    EXPECT_EQ(Read(fromFile).colour[1] & 0xFFFFFF, 0xC8C8C8u);
    DestroyIcon(fromFile);
    EXPECT_EQ(LoadImage(nullptr, dir.Path("missing.ico").c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE),
              nullptr);

    // An icon resource: LoadIcon gives the 32 x 32 image, shared.
    static const std::string data = ico;
    resources::Register(RT_GROUP_ICON, "TESTICON", data.data(), data.size());
    HICON shared = LoadIcon(ProgramInstance(), "testicon");
    ASSERT_TRUE(shared);
    EXPECT_EQ(LoadIcon(ProgramInstance(), "TESTICON"), shared);
    EXPECT_TRUE(DestroyIcon(shared));
    EXPECT_EQ(Read(shared).colour[5], 0x8000FF00u) << "a shared icon outlives DestroyIcon";
    EXPECT_EQ(LoadIcon(ProgramInstance(), "NOSUCHICON"), nullptr);

    // A copy at 16 x 16 from the resource takes the 16-pixel image; a plain copy scales.
    auto fromRes = static_cast<HICON>(CopyImage(shared, IMAGE_ICON, 16, 16, LR_COPYFROMRESOURCE));
    EXPECT_EQ(Read(fromRes).colour[1] & 0xFFFFFF, 0xC8C8C8u);
    auto scaled = static_cast<HICON>(CopyImage(shared, IMAGE_ICON, 16, 16, 0));
    EXPECT_EQ(Read(scaled).width, 16);
    EXPECT_EQ(Read(scaled).colour[5], 0x8000FF00u);
    auto sized = static_cast<HICON>(LoadImage(ProgramInstance(), "TESTICON", IMAGE_ICON, 48, 48, 0));
    EXPECT_EQ(Read(sized).colour[0] & 0xFFFFFF, 0xFF0000u);
    for (HICON h : {fromRes, scaled, sized}) DestroyIcon(h);

    // System icons exist, are shared and carry a transparent outside where they are round.
    for (LPCSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_WINLOGO}) {
        HICON h = LoadIcon(nullptr, id);
        ASSERT_TRUE(h);
        EXPECT_EQ(LoadIcon(nullptr, id), h);
        EXPECT_EQ(Read(h).width, GetSystemMetrics(SM_CXICON));
    }
    EXPECT_TRUE(Read(LoadIcon(nullptr, IDI_HAND)).masked[0]);
    EXPECT_EQ(LoadIcon(nullptr, reinterpret_cast<LPCSTR>(std::uintptr_t{123})), nullptr);
}

}  // namespace
