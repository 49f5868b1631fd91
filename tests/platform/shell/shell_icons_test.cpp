// The shell's file information on real files: the kind of each path, the shared system image
// lists and the index of a kind in them, icons at both sizes, icon files showing their own image,
// missing paths, and ExtractIcon on icon files and other files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/shell/shellapi.h"
#include "platform/sys/resources.h"
#include "tests/framework/rtl/rtl_test_util.h"
#include "tests/support/ico_writer.h"

using namespace win;
namespace t = qorvel::test;

namespace {

// GetIconInfo hands out its own copies of the two bitmaps, so both are deleted here once the width
// is read. A failure gives -1, which matches no expected width and so fails the caller's check.
int IconWidth(HICON icon) {
    ICONINFO ii{};
    if (!GetIconInfo(icon, &ii)) return -1;
    BITMAP bm{};
    GetObject(ii.hbmColor, sizeof bm, &bm);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return bm.bmWidth;
}

// Reads one pixel of the colour bitmap by selecting it into a memory DC. The DC is deleted before
// the bitmaps, because a bitmap still selected into a DC cannot be deleted. CLR_INVALID on failure
// equals no colour made by RGB.
COLORREF IconPixel(HICON icon, int x, int y) {
    ICONINFO ii{};
    if (!GetIconInfo(icon, &ii)) return CLR_INVALID;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, ii.hbmColor);
    COLORREF c = GetPixel(dc, x, y);
    DeleteDC(dc);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return c;
}

class ShellInfo : public ::testing::Test {
protected:
    // The contents are fillers: photo.PNG holds plain text, so its kind has to come from the
    // extension, and the capitals check that case is ignored.
    void SetUp() override {
        std::filesystem::create_directory(dir.Path("Folder"));
        rtltest::WriteAll(dir.Path("notes.txt"), "text");
        rtltest::WriteAll(dir.Path("photo.PNG"), "not really");
        rtltest::WriteAll(dir.Path("data.dat"), "x");
        rtltest::WriteAll(dir.Path("run.sh"), "#!/bin/sh\n");
        // The two images differ in colour as well as size, 16 pixels in green and 32 in blue, so a
        // test can tell from one pixel which image was chosen.
        rtltest::WriteAll(dir.Path("green.ico"),
                          t::IcoFile({t::SolidIco(16, 32, 0xFF00FF00), t::SolidIco(32, 32, 0xFF0000FF)}));
    }
    rtltest::TempDir dir;
};

TEST_F(ShellInfo, KindsIndexesAndTheSharedLists) {
    struct Case {
        std::string path;
        ShellIconKind kind;
        const char* type;
    } cases[] = {
        {dir.Path("Folder"), ShellIconKind::Folder, "File folder"},
        {dir.Path("notes.txt"), ShellIconKind::Text, "Text document"},
        {dir.Path("photo.PNG"), ShellIconKind::Picture, "Picture"},
        {dir.Path("data.dat"), ShellIconKind::Document, "File"},
        {dir.Path("run.sh"), ShellIconKind::Program, "Application"},
        {"C:\\", ShellIconKind::Drive, "Local disk"},
    };
    // With SHGFI_SYSICONINDEX the return value is the image list itself, so no path and no
    // SHFILEINFO are needed to fetch the two lists.
    DWORD_PTR small = SHGetFileInfoA("", 0, nullptr, 0, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    DWORD_PTR large = SHGetFileInfoA("", 0, nullptr, 0, SHGFI_SYSICONINDEX | SHGFI_SHELLICONSIZE);
    ASSERT_TRUE(small);
    ASSERT_TRUE(large);
    EXPECT_NE(small, large);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(small), &cx, &cy);
    EXPECT_EQ(cx, GetSystemMetrics(SM_CXSMICON));
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(large), &cx, &cy);
    EXPECT_EQ(cx, GetSystemMetrics(SM_CXICON));
    for (const Case& c : cases) {
        SHFILEINFO fi;
        DWORD_PTR r = SHGetFileInfoA(c.path.c_str(), 0, &fi, sizeof fi,
                                     SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_TYPENAME);
        // Every path must give the very list fetched above. The list belongs to the system, so the
        // test does not destroy it.
        EXPECT_EQ(r, small) << c.path;
        // The index is the numeric value of the kind, so the order of images in the list has to
        // follow the order of ShellIconKind.
        EXPECT_EQ(fi.iIcon, static_cast<int>(c.kind)) << c.path;
        EXPECT_STREQ(fi.szTypeName, c.type) << c.path;
    }
    // Six kinds come from the table above and the seventh is OpenFolder, asked for next.
    EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(small)), 7) << "one image per kind";
    SHFILEINFO fi;
    SHGetFileInfoA(dir.Path("Folder").c_str(), 0, &fi, sizeof fi, SHGFI_SYSICONINDEX | SHGFI_OPENICON);
    EXPECT_EQ(fi.iIcon, static_cast<int>(ShellIconKind::OpenFolder));

    // Missing paths fail unless the attributes are given.
    EXPECT_EQ(SHGetFileInfoA(dir.Path("nothing.txt").c_str(), 0, &fi, sizeof fi, SHGFI_ICON), 0u);
    // With SHGFI_USEFILEATTRIBUTES the name need not exist: attributes of 0 describe an ordinary
    // file, and .txt then decides the kind.
    EXPECT_NE(SHGetFileInfoA("nothing.txt", 0, &fi, sizeof fi, SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX),
              0u);
    EXPECT_EQ(fi.iIcon, static_cast<int>(ShellIconKind::Text));
    // Here the directory attribute alone makes the name a folder, since there is nothing on disk
    // to look at.
    EXPECT_NE(SHGetFileInfoA("whatever", FILE_ATTRIBUTE_DIRECTORY_SHELL, &fi, sizeof fi,
                             SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX),
              0u);
    EXPECT_EQ(fi.iIcon, static_cast<int>(ShellIconKind::Folder));
}

TEST_F(ShellInfo, IconsAtBothSizesAndIconFilesShowTheirOwnPicture) {
    SHFILEINFO fi;
    // SHGFI_ICON without a size flag means the large icon. Each icon returned this way belongs to
    // the caller, hence the DestroyIcon after each check.
    ASSERT_NE(SHGetFileInfoA(dir.Path("notes.txt").c_str(), 0, &fi, sizeof fi, SHGFI_ICON), 0u);
    ASSERT_TRUE(fi.hIcon);
    EXPECT_EQ(IconWidth(fi.hIcon), GetSystemMetrics(SM_CXICON));
    DestroyIcon(fi.hIcon);
    SHGetFileInfoA(dir.Path("notes.txt").c_str(), 0, &fi, sizeof fi,
                   SHGFI_ICON | SHGFI_SMALLICON | SHGFI_DISPLAYNAME);
    EXPECT_EQ(IconWidth(fi.hIcon), GetSystemMetrics(SM_CXSMICON));
    EXPECT_STREQ(fi.szDisplayName, "notes.txt");
    DestroyIcon(fi.hIcon);

    SHGetFileInfoA(dir.Path("green.ico").c_str(), 0, &fi, sizeof fi, SHGFI_ICON | SHGFI_SMALLICON);
    EXPECT_EQ(IconPixel(fi.hIcon, 3, 3), RGB(0, 255, 0)) << "the 16-pixel image of the file";
    DestroyIcon(fi.hIcon);

    HICON big = ExtractIconA(nullptr, dir.Path("green.ico").c_str(), 0);
    ASSERT_TRUE(big);
    EXPECT_EQ(IconWidth(big), 32) << "the image nearest the large size";
    EXPECT_EQ(IconPixel(big, 3, 3), RGB(0, 0, 255));
    DestroyIcon(big);
    // The index 0xFFFFFFFF asks for the number of icons. The answer is 1 although the file holds
    // two images, because an icon file is one icon in several sizes. For the same reason index 1
    // below finds nothing.
    EXPECT_EQ(
        reinterpret_cast<std::uintptr_t>(ExtractIconA(nullptr, dir.Path("green.ico").c_str(), 0xFFFFFFFFu)),
        1u);
    EXPECT_EQ(ExtractIconA(nullptr, dir.Path("green.ico").c_str(), 1), nullptr);
    EXPECT_EQ(ExtractIconA(nullptr, dir.Path("notes.txt").c_str(), 0), nullptr);
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once. Six bytes leave no room for any image after the header, so extraction must fail.
    rtltest::WriteAll(dir.Path("broken.ico"), std::string("\0\0\1\0\xFF\xFF", 6));
    EXPECT_EQ(ExtractIconA(nullptr, dir.Path("broken.ico").c_str(), 0), nullptr);

    HICON large = nullptr, small = nullptr;
    // The result counts icons and not handles: one icon fills both the large and the small slot,
    // and each handle is destroyed separately.
    EXPECT_EQ(ExtractIconExA(dir.Path("green.ico").c_str(), 0, &large, &small, 1), 1u);
    EXPECT_EQ(IconWidth(large), 32);
    EXPECT_EQ(IconWidth(small), 16);
    DestroyIcon(large);
    DestroyIcon(small);
}

}  // namespace

namespace {

TEST(ProgramIcon, TheProgramFileShowsItsIconResource) {
    // On Linux /proc/self/exe leads to the running test program, so its own file is read for the
    // icon.
    HICON icon = ExtractIconA(nullptr, "/proc/self/exe", 0);
    ASSERT_TRUE(icon) << "the program's icon resource MAINICON";
    EXPECT_EQ(IconWidth(icon), 32);
    EXPECT_EQ(IconPixel(icon, 16, 24), RGB(30, 120, 210)) << "the tank's liquid";
    DestroyIcon(icon);
    // An icon from LoadIcon is shared and is not destroyed here, unlike the copy made from it.
    // LR_COPYFROMRESOURCE lets the copy go back to the resource for a 16-pixel image instead of
    // shrinking the loaded one.
    HICON shared = LoadIcon(ProgramInstance(), "MAINICON");
    ASSERT_TRUE(shared);
    HICON small = static_cast<HICON>(CopyImage(shared, IMAGE_ICON, 16, 16, LR_COPYFROMRESOURCE));
    EXPECT_EQ(IconWidth(small), 16);
    DestroyIcon(small);
}

}  // namespace
