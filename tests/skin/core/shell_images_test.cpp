// The library's shell image lists and file icons: the shared system lists wrapped once, named and
// never destroyed by their wrappers; a file's icon at the large and small sizes.
#include <gtest/gtest.h>

#include <memory>

#include "framework/vcl/imglist.h"
#include "platform/shell/shellapi.h"
#include "skin/core/consts.h"
#include "skin/core/utils.h"
#include "tests/framework/rtl/rtl_test_util.h"

using namespace skin;

namespace {

// Identity is checked by comparing raw pointers across two calls; the second call flips both
// flags, so a rebuild triggered by changed arguments would show up too.
TEST(ShellImages, InitShellImageListsWrapsTheSystemListsOnce) {
    ConstStartup();
    InitShellImageLists(false, false);
    ASSERT_TRUE(LargeShellImages);
    ASSERT_TRUE(SmallShellImages);
    fw::TImageList* large = LargeShellImages.get();
    fw::TImageList* small = SmallShellImages.get();
    InitShellImageLists(true, true);
    EXPECT_EQ(LargeShellImages.get(), large) << "a second call creates nothing";
    EXPECT_EQ(SmallShellImages.get(), small);
    EXPECT_EQ(large->Name(), "sShellLargeImages");
    EXPECT_EQ(small->Name(), "sShellSmallImages");
    // With shared images the wrapper leaves its handle alone when destroyed, which the checks
    // after ConstShutdown depend on.
    EXPECT_TRUE(large->ShareImages());
    win::SHFILEINFO info;
    // With SHGFI_SYSICONINDEX the return value is the system image list's own handle, borrowed and
    // not to be destroyed here; SHGFI_SMALLICON picks the small list.
    const auto system = reinterpret_cast<win::HIMAGELIST>(
        win::SHGetFileInfoA("", 0, &info, sizeof info, win::SHGFI_SYSICONINDEX | win::SHGFI_SMALLICON));
    EXPECT_EQ(small->Handle(), system);
    EXPECT_EQ(small->Width(), win::GetSystemMetrics(win::SM_CXSMICON));
    EXPECT_EQ(large->Width(), win::GetSystemMetrics(win::SM_CXICON));
    // This empties SmallShellImages, so the raw small pointer must not be used past here; only the
    // borrowed system handle is.
    ConstShutdown();
    EXPECT_EQ(SmallShellImages, nullptr);
    EXPECT_GE(win::ImageList_GetImageCount(system), 0) << "the shared system list outlives its wrapper";
    EXPECT_TRUE(win::ImageList_GetIconSize(system, nullptr, nullptr));
}

TEST(ShellImages, GetIconForFileGivesTheShellIcon) {
    rtltest::TempDir dir;
    rtltest::WriteAll(dir.Path("notes.txt"), "x");
    // Flag 0 expects the SM_CXICON width, flag 1 the SM_CXSMICON width.
    for (unsigned flags : {0u, 1u}) {
        // The caller owns the returned icon, so each pass frees its own.
        std::unique_ptr<fw::TIcon> icon(GetIconForFile(dir.Path("notes.txt"), flags));
        ASSERT_TRUE(icon) << flags;
        EXPECT_EQ(icon->Width(), win::GetSystemMetrics(flags ? win::SM_CXSMICON : win::SM_CXICON));
    }
    // A path with no file gives null, so callers must check before use.
    EXPECT_EQ(GetIconForFile(dir.Path("missing.txt"), 0), nullptr);
}

}  // namespace
