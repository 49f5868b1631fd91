// The shell folder model over a temporary tree: item id list helpers, display names with the
// extension rules, item queries, details, renaming, the root handling and the unit's start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "framework/rtl/sysutils.h"
#include "platform/shell/fileapi.h"
#include "platform/shell/shellapi.h"
#include "skin/compound/shell_change.h"
#include "skin/compound/shell_ctrls.h"
#include "skin/compound/shell_folder.h"
#include "skin/core/message_dlg.h"
#include "skin/graphics/alpha_image_list.h"
#include "tests/support/temp_folder.h"

using namespace skin;
namespace fs = std::filesystem;

namespace {

// A hand-made list of items with one data byte each ('a', 'b', ...).
std::vector<win::BYTE> RawList(int items) {
    // Each item is a two-byte little-endian size followed by one data byte, and the size counts
    // itself, hence 3. RawList(3) therefore takes 3 * 3 + 2 = 11 bytes, the size the first test
    // expects.
    std::vector<win::BYTE> raw;
    for (int i = 0; i < items; ++i) {
        raw.push_back(3);
        raw.push_back(0);
        raw.push_back(static_cast<win::BYTE>('a' + i));
    }
    // A zero size ends the list. RawList(0) is these two bytes alone, which stands for the
    // desktop.
    raw.push_back(0);
    raw.push_back(0);
    return raw;
}

std::string Bytes(win::LPCITEMIDLIST list) {
    // The length is passed explicitly because the bytes contain zeros that would cut a C string
    // short. The terminator is included, so two lists compare equal only when they also end at the
    // same place.
    return std::string(reinterpret_cast<const char*>(list), static_cast<std::size_t>(ItemIDListSize(list)));
}

std::string Bytes(const std::vector<win::BYTE>& raw) {
    return std::string(raw.begin(), raw.end());
}

TEST(ItemIDListHelpers, CountsSplitsStripsAndJoins) {
    const auto three = RawList(3);
    // This points into the vector's own buffer, so the vector must outlive it and the list must
    // not go to DisposePIDL.
    auto list = reinterpret_cast<win::LPCITEMIDLIST>(three.data());
    EXPECT_EQ(ItemIDCount(list), 3);
    EXPECT_EQ(ItemIDListSize(list), 11);
    EXPECT_EQ(ItemIDListSize(nullptr), 0);

    // The prefixes run from the empty list upwards: for a, b, c they are the empty list, a, and a
    // b. That gives one prefix per item, and prefix k holds k items.
    fw::TList* prefixes = SplitItemIDList(list);
    ASSERT_EQ(prefixes->Count(), 3) << "never the full list";
    for (int k = 0; k < 3; ++k) {
        auto expected = RawList(k);
        EXPECT_EQ(Bytes(static_cast<win::LPCITEMIDLIST>(prefixes->Items(k))), Bytes(expected)) << k;
    }
    FreeItemIDListList(prefixes);
    const auto empty = RawList(0);
    prefixes = SplitItemIDList(reinterpret_cast<win::LPCITEMIDLIST>(empty.data()));
    EXPECT_EQ(prefixes->Count(), 0);
    FreeItemIDListList(prefixes);
    FreeItemIDListList(nullptr);

    // Stripping shortens a list in place, so it works on a copy; the original is still needed for
    // LastItemIDCopy below.
    PItemIDList copy = CopyItemIDList(list);
    StripLastItemID(copy);
    EXPECT_EQ(Bytes(copy), Bytes(RawList(2)));
    PItemIDList last = LastItemIDCopy(list);
    // 0x63 is 'c', the data byte of the third item. The length 5 is given because the literal
    // holds zeros: two size bytes, one data byte and two for the terminator.
    EXPECT_EQ(Bytes(last), std::string("\x03\x00\x63\x00\x00", 5));
    // The copy now holds a and b, so adding c must give back the original bytes, with a single
    // terminator at the end.
    PItemIDList joined = ConcatItemIDLists(copy, last);
    EXPECT_EQ(Bytes(joined), Bytes(three));
    PItemIDList alone = ConcatItemIDLists(nullptr, last);
    EXPECT_EQ(Bytes(alone), Bytes(last));
    // The next item lies as many bytes ahead as the first item's size says, here 3.
    EXPECT_EQ(NextItemID(joined), reinterpret_cast<PItemIDList>(reinterpret_cast<win::BYTE*>(joined) + 3));

    // One item stripped leaves the desktop; the empty list stays empty.
    const auto one = RawList(1);
    PItemIDList single = CopyItemIDList(reinterpret_cast<win::LPCITEMIDLIST>(one.data()));
    StripLastItemID(single);
    EXPECT_EQ(ItemIDCount(single), 0);
    StripLastItemID(single);
    EXPECT_EQ(ItemIDListSize(single), 2);
    StripLastItemID(nullptr);
    PItemIDList lastOfOne = LastItemIDCopy(reinterpret_cast<win::LPCITEMIDLIST>(one.data()));
    EXPECT_EQ(Bytes(lastOfOne), Bytes(one));
    PItemIDList zeroed = AllocItemIDList(8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(zeroed), 8), std::string(8, '\0'));
    // These seven were allocated by the helpers and are released one by one; the lists that point
    // into vectors are left to their vectors.
    for (PItemIDList p : {copy, last, joined, alone, single, lastOfOne, zeroed}) DisposePIDL(p);
}

TEST(ShellNames, TablesOfRootNamesFlagsAndTexts) {
    EXPECT_EQ(RootFolderIndex("rfDesktop"), 0);
    // The lookup ignores case, while a misspelt name gives -1 and not the nearest match.
    EXPECT_EQ(RootFolderIndex("RFPERSONAL"), 14);
    EXPECT_EQ(RootFolderIndex("rfNetwork"), 2);
    EXPECT_EQ(RootFolderIndex("rfTemplates"), 22);
    EXPECT_EQ(RootFolderIndex("rfDesktp"), -1);
    EXPECT_EQ(nFolder[rfMyComputer], 0x11);
    EXPECT_EQ(nFolder[rfPrintHood], 0x1B);
    EXPECT_STREQ(RootFolderName(rfPersonal), "rfPersonal");

    // The argument is a set with one bit per enum value, not the shell's own flags. Non-folders
    // and hidden items together become 0x40 | 0x80 = 0xC0.
    EXPECT_EQ(ObjectTypesToFlags(1u << otFolders), 0x20u);
    EXPECT_EQ(ObjectTypesToFlags((1u << otNonFolders) | (1u << otHidden)), 0xC0u);
    EXPECT_EQ(NotifyFiltersToFlags(1u << nfSecurityChange), 0x100u);
    EXPECT_EQ(NotifyFiltersToFlags((1u << nfFileNameChange) | (1u << nfDirNameChange)), 0x3u);
    // All six filters at once show that the mapping is no plain copy of the bits: the first five
    // give 0x1F, but the security filter becomes 0x100, so 0x3F turns into 0x11F.
    EXPECT_EQ(NotifyFiltersToFlags(0x3F), 0x11Fu);

    // Texts of STRRET answers.
    const std::vector<win::BYTE> item = {8, 0, 'x', 'n', 'a', 'm', 'e', '!', 0, 0};
    auto list = reinterpret_cast<win::LPCITEMIDLIST>(item.data());
    struct Case {
        win::STRRET s;
        std::string text;
    };
    std::vector<Case> cases(6);
    cases[0].s.uType = win::STRRET_WSTR;
    cases[0].s.pOleStr = std::make_shared<std::string>("wide");
    cases[0].text = "wide";
    cases[1].s.uType = win::STRRET_WSTR;  // no text
    cases[2].s.uType = win::STRRET_OFFSET;
    // The offset counts from the start of the item, size bytes included. Bytes 0 and 1 are the
    // size, byte 2 is 'x', so offset 3 starts at 'n' and the text runs to the item's end at byte
    // 8.
    cases[2].s.uOffset = 3;
    cases[2].text = "name!";
    cases[3].s.uType = win::STRRET_OFFSET;  // beyond the item: nothing
    cases[3].s.uOffset = 40;
    // The type is left as constructed and the text goes into the fixed buffer. The question marks
    // are dropped from the date but stay in "?x?" below, so they are not stripped from just any
    // text.
    std::strcpy(cases[4].s.cStr, "?12.?05.?2024");
    cases[4].text = "12.05.2024";
    std::strcpy(cases[5].s.cStr, "?x?");
    cases[5].text = "?x?";
    for (const Case& c : cases) EXPECT_EQ(StrRetToText(c.s, list), c.text);
}

class ShellFolders : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(tmp / "tree/a.b");
        fs::create_directories(tmp / "tree/Sub/Inner");
        fs::create_directories(tmp / "home");
        tmp.Write("tree/report.txt", "report");
        tmp.Write("tree/archive.zip", "zip");
        tmp.Write("tree/Sub/file.dat", "123456789");
        // The shell environment is set before the start-up, so that the shared globals are made
        // against the temporary home and not the user's own.
        win::SetShellEnvironment({tmp / "home", tmp / "mountinfo", ""});
        ShellCtrlsStartup();
        // Messages are recorded and answered with OK, so a root that fails neither opens a dialog
        // nor blocks the run. The handler goes in before the first root is made.
        old_ = SetMessageDlgHandler([this](const std::string& msg, TMsgDlgType, TMsgDlgButtons, int) {
            messages.push_back(msg);
            return mrOk;
        });
        root = Root(tmp / "tree");
    }
    void TearDown() override {
        SetMessageDlgHandler(old_);
        // The folders are deleted before the shut-down because root's parent is the shared
        // DesktopFolder, which belongs to the start-up.
        for (TmvShellFolder* f : folders) delete f;
        delete root;
        ShellCtrlsShutdown();
        win::SetShellEnvironment({});
    }
    static TmvShellFolder* Root(const std::string& path) {
        // CreateFolderForRoot may rewrite the text it is given, so it gets a local copy. With
        // rfDesktop as the fallback, a bad path would give the desktop and a recorded message, not
        // an exception.
        std::string text = path;
        return CreateFolderForRoot(nullptr, "rfDesktop", text);
    }
    // The children of a folder, as the views make them.
    std::vector<TmvShellFolder*> Children(TmvShellFolder* parent, TmvShellObjectTypes types) {
        std::vector<TmvShellFolder*> out;
        std::shared_ptr<win::IEnumIDList> e;
        EXPECT_EQ(parent->ShellFolder->EnumObjects(nullptr, ObjectTypesToFlags(types), &e), win::S_OK);
        PItemIDList id = nullptr;
        // The enumerator is tested first because a failed or empty listing may leave it null; the
        // loop then yields no children.
        while (e && e->Next(1, &id, nullptr) == win::S_OK) {
            auto* f = new TmvShellFolder(parent, id, BindShellFolder(parent->ShellFolder, id, nullptr));
            // The id is released in each round, as the new folder does not rely on it afterwards.
            // The folder itself goes into the fixture's list, which TearDown deletes, so a test
            // must not delete it.
            DisposePIDL(id);
            folders.push_back(f);
            out.push_back(f);
        }
        return out;
    }
    TmvShellFolder* Child(TmvShellFolder* parent, const std::string& name) {
        // The value 7 sets the three lowest object type bits. Each call lists the parent afresh,
        // so asking twice for one name gives two separate objects.
        for (TmvShellFolder* f : Children(parent, 7))
            if (f->DisplayName(seSystem) == name) return f;
        return nullptr;
    }

    qorvel::test::TempFolder tmp{"compound"};
    TmvShellFolder* root = nullptr;
    std::vector<TmvShellFolder*> folders;
    std::vector<std::string> messages;

private:
    TMessageDlgHandler old_;
};

TEST_F(ShellFolders, StartUpMakesTheSharedGlobals) {
    ASSERT_TRUE(DesktopFolder);
    // Two bytes are just the terminator: the desktop's absolute list is empty.
    EXPECT_EQ(ItemIDListSize(DesktopFolder->AbsoluteIDList), 2);
    EXPECT_EQ(DesktopFolder->Parent, nullptr);
    EXPECT_EQ(DesktopFolder->DisplayName(seSystem), "Desktop");
    EXPECT_TRUE(SysSmallImages);
    ASSERT_TRUE(SysSmallImageList);
    EXPECT_EQ(SysSmallImageList->Handle(), SysSmallImages);
    EXPECT_TRUE(ShellChangeLock);
    // Counted: a second start-up changes nothing, one shut-down keeps the globals.
    TmvShellFolder* desktop = DesktopFolder.get();
    ShellCtrlsStartup();
    EXPECT_EQ(DesktopFolder.get(), desktop);
    // SetUp's start-up still counts, so this takes the count from two to one; the shut-down in
    // TearDown ends it.
    ShellCtrlsShutdown();
    EXPECT_EQ(DesktopFolder.get(), desktop);
}

TEST_F(ShellFolders, LevelsPathsAndQueries) {
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Parent, DesktopFolder.get());
    // Levels count from the folder chosen as root, although its parent is the desktop: Sub is at 1
    // and Inner at 2.
    EXPECT_EQ(root->Level, 0);
    EXPECT_EQ(root->PathName(), tmp / "tree");
    EXPECT_TRUE(root->IsFolder());
    EXPECT_TRUE(root->IsFileFolder());
    EXPECT_TRUE(root->SubFolders());
    TmvShellFolder* sub = Child(root, "Sub");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->Level, 1);
    TmvShellFolder* inner = Child(sub, "Inner");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->Level, 2);
    EXPECT_EQ(inner->PathName(), tmp / "tree/Sub/Inner");
    EXPECT_FALSE(inner->SubFolders());

    TmvShellFolder* report = Child(root, "report.txt");
    ASSERT_TRUE(report);
    // Children hands over whatever BindShellFolder returns, so a null interface is normal for a
    // file, and code that walks the folders must test for it.
    EXPECT_FALSE(report->ShellFolder) << "a file binds no folder";
    EXPECT_TRUE(report->IsFile());
    EXPECT_FALSE(report->IsFolder());
    EXPECT_TRUE(report->Capabilities() & (1u << fcCanRename));
    EXPECT_TRUE(report->Properties() & (1u << fpFileSystem));
    EXPECT_FALSE(report->Properties() & (1u << fpIsLink));
    EXPECT_EQ(ItemProperties(nullptr, report->RelativeIDList), 0u);

    // A zip file is a file unless zips count as shell folders.
    TmvShellFolder* zip = Child(root, "archive.zip");
    ASSERT_TRUE(zip);
    EXPECT_FALSE(zip->IsFolder("archive.zip", false));
    EXPECT_TRUE(zip->IsFile("archive.zip", false));
    EXPECT_TRUE(SameItemIDList(zip->AbsoluteIDList, zip->AbsoluteIDList));
    EXPECT_FALSE(SameItemIDList(zip->AbsoluteIDList, report->AbsoluteIDList));

    // Sub holds file.dat, so asking for non-folders finds something. Inner is empty, so no set of
    // types does, and a null folder answers false.
    EXPECT_TRUE(FolderHasObjects(sub->ShellFolder, ObjectTypesToFlags(1u << otNonFolders)));
    EXPECT_FALSE(FolderHasObjects(inner->ShellFolder, ObjectTypesToFlags(7)));
    EXPECT_FALSE(FolderHasObjects(nullptr, 0x60));
    EXPECT_EQ(root->ImageIndex(false), static_cast<int>(win::ShellIconKind::Folder));
    EXPECT_EQ(report->ImageIndex(true), static_cast<int>(win::ShellIconKind::Text));
}

TEST_F(ShellFolders, DisplayNamesFollowTheExtensionRule) {
    TmvShellFolder* report = Child(root, "report.txt");
    TmvShellFolder* dotted = Child(root, "a.b");
    ASSERT_TRUE(report && dotted);
    struct Case {
        TmvShellFolder* folder;
        TmvShowExtension rule;
        std::string name;
    } cases[] = {
        {report, seSystem, "report.txt"}, {report, seHide, "report"}, {report, seShow, "report.txt"},
        {dotted, seHide, "a.b"},          {dotted, seShow, "a.b"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.folder->DisplayName(c.rule), c.name) << c.name << " " << c.rule;
    // Without a parent there is nothing to ask for the name, and the call returns this fixed text
    // instead of failing.
    EXPECT_EQ(GetDisplayName(nullptr, report->RelativeIDList, 0, seSystem), "parentfolder = nil");

    // A class-id parse name gives way to the plain name.
    PItemIDList computer = nullptr;
    ASSERT_EQ(win::SHGetSpecialFolderLocation(nullptr, nFolder[rfMyComputer], &computer), win::S_OK);
    EXPECT_EQ(GetDisplayName(DesktopShellFolder(), computer, win::SHGDN_FORPARSING, seSystem), "Computer");
    // SHGetSpecialFolderLocation hands the list over to its caller, who must release it.
    DisposePIDL(computer);
}

TEST_F(ShellFolders, DetailsRenameAndTheirErrors) {
    TmvShellFolder* sub = Child(root, "Sub");
    TmvShellFolder* file = Child(sub, "file.dat");
    ASSERT_TRUE(file);
    EXPECT_THROW(
        {
            try {
                file->GetDetails(1);
            } catch (const fw::Exception& e) {
                EXPECT_EQ(e.Message(), "file.dat: Missing call to LoadColumnDetails");
                // The inner catch checks the text and throws again, so that EXPECT_THROW still
                // sees the exception. If nothing were thrown, the catch would be skipped and
                // EXPECT_THROW would report it.
                throw;
            }
        },
        fw::Exception);
    // Details are numbered from 1, so loading 3 fills numbers 1 to 3. The 9 bytes of file.dat show
    // as "1 KB" because the shell's own details round the size up.
    file->LoadColumnDetails(sub, nullptr, 3);
    EXPECT_EQ(file->GetDetails(1), "1 KB");
    EXPECT_EQ(file->GetDetails(2), "File");
    EXPECT_FALSE(file->GetDetails(3).empty());
    // Setting the number just past the end appends an entry; setting it again replaces that entry,
    // so the count stays at 4.
    file->SetDetails(4, "appended");
    EXPECT_EQ(file->GetDetails(4), "appended");
    file->SetDetails(4, "replaced");
    EXPECT_EQ(file->GetDetails(4), "replaced");
    EXPECT_EQ(file->Details->Count(), 4);
    file->LoadColumnDetails(sub, nullptr, 3);
    EXPECT_EQ(file->Details->Count(), 4) << "enough details are kept";

    // Rename through the shell: the lists follow the new name.
    ASSERT_TRUE(file->Rename("data.bin"));
    EXPECT_TRUE(fs::exists(tmp / "tree/Sub/data.bin"));
    EXPECT_EQ(file->PathName(), tmp / "tree/Sub/data.bin");
    EXPECT_EQ(file->DisplayName(seSystem), "data.bin");
    // This file makes the next rename collide. A collision throws, whereas the desktop, which has
    // no name of its own to change, just returns false.
    tmp.Write("tree/Sub/taken", "x");
    try {
        file->Rename("taken");
        ADD_FAILURE() << "an existing name is refused";
    } catch (const fw::Exception& e) {
        EXPECT_EQ(e.Message(), "Rename to taken failed");
    }
    EXPECT_EQ(file->PathName(), tmp / "tree/Sub/data.bin") << "the item keeps its lists";
    EXPECT_FALSE(DesktopFolder->Rename("x")) << "the desktop cannot be renamed";
}

TEST_F(ShellFolders, DetailsFromFindDataWithoutDetailInterfaces) {
    // A folder object without an interface of its own: the details come from the file's find data.
    TmvShellFolder* sub = Child(root, "Sub");
    TmvShellFolder* plain = new TmvShellFolder(root, sub->RelativeIDList, nullptr);
    folders.push_back(plain);
    TmvShellFolder* file = Child(sub, "file.dat");
    // With no interface on the parent, LoadColumnDetails cannot ask the shell and has to turn to
    // the find data. The file was fetched through sub, which keeps its interface.
    plain->ShellFolder = nullptr;
    // Bind the item below the plain folder object.
    auto* item = new TmvShellFolder(plain, file->RelativeIDList, nullptr);
    folders.push_back(item);
    item->LoadColumnDetails(plain, nullptr, 5);
    ASSERT_EQ(item->Details->Count(), 5);
    // These values differ from the shell's for the same file: the bare byte count instead of "1
    // KB", and the extension instead of "File". The fifth detail has no source and is filled with
    // an empty text.
    EXPECT_EQ(item->GetDetails(1), "9");
    EXPECT_EQ(item->GetDetails(2), ".dat");
    win::WIN32_FIND_DATAA fd;
    win::HANDLE h = win::FindFirstFileA((tmp / "tree/Sub/file.dat").c_str(), &fd);
    ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
    win::FindClose(h);
    win::FILETIME local;
    win::WORD dd = 0, dt = 0;
    ASSERT_TRUE(win::FileTimeToLocalFileTime(&fd.ftLastWriteTime, &local));
    ASSERT_TRUE(win::FileTimeToDosDateTime(&local, &dd, &dt));
    // A DOS date packs the years since 1980 into the top seven bits, then four bits of month and
    // five of day: 22700 gives 44, 5 and 12, so 12 May 2024. The time packs hours, minutes and
    // seconds in steps of two, hence the doubling. The expected value takes the same route, so the
    // time zone and the lost precision do not matter.
    const fw::TDateTime expected = fw::EncodeDate(1980 + (dd >> 9), (dd >> 5) & 15, dd & 31) +
                                   fw::EncodeTime(dt >> 11, (dt >> 5) & 63, (dt & 31) * 2, 0);
    EXPECT_EQ(item->GetDetails(3), fw::DateTimeToStr(expected));
    EXPECT_EQ(item->GetDetails(4), "32") << "the attribute word of a plain file";
    EXPECT_EQ(item->GetDetails(5), "");

    // The file gone: the find fails with the error code in the message (the item's own name is "?":
    // its parent has no folder interface to name it).
    fs::remove(tmp / "tree/Sub/file.dat");
    // Clearing is needed because a list that already holds enough details is kept: with five
    // present, asking for two would load nothing and raise no error.
    item->Details->Clear();
    try {
        item->LoadColumnDetails(plain, nullptr, 2);
        ADD_FAILURE() << "no find data";
    } catch (const fw::Exception& e) {
        // The code is printed in hexadecimal with a dollar sign; 2 is the system's "file not
        // found".
        EXPECT_EQ(e.Message(), "Unable to retrieve folder details for \"?\". Error code $2");
    }
}

TEST_F(ShellFolders, RootsByNameOrPathWithTheirFallback) {
    const std::string tree = tmp / "tree";
    struct Case {
        std::string root;
        // This is the root to fall back on. It matters only when the first root fails, so the rows
        // that succeed leave it empty.
        std::string oldRoot;
        std::string parse;  // of the folder made
        // A root that works keeps its text as typed, even with a drive letter, backslashes or
        // other capitals; one that fails is replaced by the old root's text.
        std::string after;  // the root text afterwards
        std::string message;
    } cases[] = {
        {"C:", "", "/", "C:", ""},
        {tree + "/Sub/", "", tree + "/Sub", tree + "/Sub/", ""},
        {"C:" + tree + "\\SUB", "", tree + "/Sub", "C:" + tree + "\\SUB", ""},
        {"rfMyComputer", "", "Computer", "rfMyComputer", ""},  // a class id gives way to the name
        {"rfMyComputr", tree, tree, tree, "Error Setting Path : rfMyComputr"},
        {tree + "/missing", "rfDesktop", (tmp / "home"), "rfDesktop",
         "Error Setting Path : " + tree + "/missing"},
    };
    for (const Case& c : cases) {
        // Each row expects no message or exactly one, so those of the row before must go first.
        messages.clear();
        std::string text = c.root;
        // The call gets the address of this pointer and empties it itself, so the old folder must
        // not be deleted here as well.
        std::unique_ptr<TmvShellFolder> old(Root(tree));
        TmvShellFolder* made = CreateFolderForRoot(&old, c.oldRoot, text);
        ASSERT_TRUE(made) << c.root;
        EXPECT_EQ(old, nullptr) << "the old folder goes once the new one is made: " << c.root;
        EXPECT_EQ(made->PathName(), c.parse) << c.root;
        EXPECT_EQ(made->Parent, DesktopFolder.get());
        EXPECT_EQ(text, c.after) << c.root;
        EXPECT_EQ(messages.size(), c.message.empty() ? 0u : 1u) << c.root;
        if (!c.message.empty() && !messages.empty()) {
            EXPECT_EQ(messages[0], c.message);
        }
        // This folder never enters the fixture's list, so it is deleted by hand.
        delete made;
    }
    std::string text = "rfNothing";
    try {
        // With an empty fallback there is no second root to try, so the error comes as an
        // exception carrying the text that would otherwise be shown as a message.
        CreateFolderForRoot(nullptr, "", text);
        ADD_FAILURE() << "both roots fail";
    } catch (const fw::Exception& e) {
        EXPECT_EQ(e.Message(), "Error Setting Path : rfNothing");
    }
    // The last row of the table left one message behind, so a count of one means the exception
    // brought no further message.
    EXPECT_TRUE(messages.empty() || messages.size() == 1);
    text = "rfPrinters";  // no such place here
    // Here the fallback is a proper root name too, but it cannot be opened either, and that ends
    // in an exception just as an empty one does.
    EXPECT_THROW(CreateFolderForRoot(nullptr, "rfControlPanel", text), fw::Exception);
}

}  // namespace
