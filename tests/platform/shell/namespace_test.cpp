// The shell namespace over a temporary tree: item id lists, enumeration, attributes, display names,
// parsing, comparing, renaming, details, icons, verbs, the trash and the special folders. The
// environment points the home, the trash and the mount table into the tree, so nothing outside it
// is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/controls/menu.h"
#include "platform/shell/shellapi.h"
#include "platform/shell/shlobj.h"
#include "platform/sys/utf8.h"
#include "tests/support/temp_folder.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

// The byte E9 would start a three-byte UTF-8 sequence, and the "n" after it cannot continue one,
// so the name is invalid as UTF-8. The "n" is no hex digit either, so the C++ escape ends where it
// should.
const std::string kBadName = std::string("bad\xE9name.txt");  // Latin-1, not UTF-8

// Reads a returned name in whichever form the callee chose: through the string pointer for
// STRRET_WSTR, where a null pointer reads as empty text, and otherwise from the buffer inside the
// struct.
std::string Text(const STRRET& s) {
    if (s.uType == STRRET_WSTR) return s.pOleStr ? *s.pOleStr : std::string();
    return s.cStr;
}

// Owns a list from the shell allocator.
struct Pidl {
    // Starts as null so that &x.p can be handed over as an out parameter; if the call fails, the
    // destructor just passes null to ILFree. Writing a second list into the same p would lose the
    // first one, so reuse it only while it is still null.
    LPITEMIDLIST p = nullptr;
    Pidl() = default;
    explicit Pidl(LPITEMIDLIST q) : p(q) {}
    ~Pidl() { ILFree(p); }
    // A copy would hold the same pointer and free the list twice.
    Pidl(const Pidl&) = delete;
    Pidl& operator=(const Pidl&) = delete;
};

// Fixture that builds the tree, points the shell environment at it and checks after the body that
// every list was given back. Lists returned by the helpers are raw pointers, so a test that
// forgets one fails in TearDown rather than in its own body.
class Namespace : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before any list is made, so that TearDown can compare against it. Moving this
        // below the Bind call would count lists that are still in use.
        blocks_ = ShellAllocatedBlocks();
        root = tmp / "tree";
        fs::create_directories(root + "/Docs");
        fs::create_directories(root + "/Empty");
        // The inner folder has to be made before the permissions are taken away further down. It
        // gives the superuser, who can still look inside, a subfolder to find.
        fs::create_directories(root + "/Locked/inside");
        fs::create_directories(root + "/Parent/Child");
        tmp.Write("tree/Docs/inner.txt", "inner");
        tmp.Write("tree/.hidden", "h");
        // 1500 bytes is more than one KB and less than two, which lets the details test see the
        // size rounded up to "2 KB".
        tmp.Write("tree/report.txt", std::string(1500, 'r'));
        tmp.Write("tree/Zeta.PNG", "p");
        tmp.Write("tree/run", "#!/bin/sh\n");
        // The name has no extension, so this permission bit is what marks the file as a program
        // for the type and icon checks.
        fs::permissions(root + "/run", fs::perms::owner_exec, fs::perm_options::add);
        tmp.Write("tree/" + kBadName, "b");
        fs::create_symlink("loop", root + "/loop");  // a link to itself
        fs::create_symlink(".", root + "/up");       // a link to its own folder
        fs::permissions(root + "/Locked", fs::perms::none);
        home = tmp / "home";
        fs::create_directories(home + "/Documents");
        fs::create_directories(home + "/Desk top");
        // The folder name contains a space and the value uses $HOME, so the desktop directory is
        // found only if the quotes and the variable are both handled.
        tmp.Write("home/.config/user-dirs.dirs", "# user dirs\nXDG_DESKTOP_DIR=\"$HOME/Desk top\"\n");
        // In this table format a space in a mount point is written as the octal escape \040, so
        // the third line must come out as "usb stick". The tests expect "/" and the stick under
        // the computer and the nfs4 mount under the network, while /proc and /boot must not be
        // listed.
        const std::string mounts = tmp.Write("mountinfo",
                                             "21 27 0:20 / /proc rw - proc proc rw\n"
                                             "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                             "40 27 8:17 / /media/usb\\040stick rw - vfat /dev/sdb1 rw\n"
                                             "41 27 0:50 / /srv/share rw - nfs4 host:/share rw\n"
                                             "42 27 8:2 / /boot rw - ext4 /dev/sda2 rw\n");
        SetShellEnvironment({home, mounts, ""});
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
        folder = Bind(root);
    }
    // Lists held by locals of the test body are already freed when this runs. The two folders are
    // released before the count is compared, so that a list they might own is not reported as
    // leaked.
    void TearDown() override {
        SetShellEnvironment({});
        folder.reset();
        desktop.reset();
        EXPECT_EQ(ShellAllocatedBlocks(), blocks_) << "every list was freed";
    }

    // Turns a path into a folder object in three steps: parse to an absolute list, bind from the
    // desktop, ask for IShellFolder. Failure in either of the first two returns null. The list is
    // freed on return, so the folder object must not depend on it.
    IShellFolderPtr Bind(const std::string& path) {
        Pidl abs;
        if (FAILED(SHParseDisplayName(path, &abs.p))) return nullptr;
        IUnknownPtr out;
        if (FAILED(desktop->BindToObject(abs.p, nullptr, IID_IShellFolder, &out))) return nullptr;
        return QueryInterface<IShellFolder>(out);
    }
    // The relative lists of the folder's items by their in-folder parse names (raw bytes).
    std::map<std::string, LPITEMIDLIST> Items(const IShellFolderPtr& f, DWORD flags) {
        // Ownership of the lists passes to the caller, who hands the map to Free when done. Keys
        // are raw file name bytes, so kBadName can be looked up directly.
        std::map<std::string, LPITEMIDLIST> out;
        std::shared_ptr<IEnumIDList> e;
        EXPECT_EQ(f->EnumObjects(nullptr, flags, &e), S_OK);
        // The failed expectation above is already recorded; returning an empty map keeps the loop
        // from using a null enumerator.
        if (!e) return out;
        LPITEMIDLIST id = nullptr;
        ULONG got = 0;
        while (e->Next(1, &id, &got) == S_OK) {
            STRRET s;
            f->GetDisplayNameOf(id, SHGDN_INFOLDER | SHGDN_FORPARSING, &s);
            // Relies on distinct parse names within a folder. A repeated name would replace the
            // pointer, and the earlier list would then show up as a leak in TearDown.
            out[Text(s)] = id;
        }
        return out;
    }
    // Clearing the map afterwards means that no freed pointer stays reachable and a second call
    // does nothing.
    static void Free(std::map<std::string, LPITEMIDLIST>& items) {
        for (auto& [name, id] : items) ILFree(id);
        items.clear();
    }
    // The mask goes in as the attributes asked about and comes back as those that hold. It is
    // taken by value, so the caller can use one constant for many items.
    ULONG Attributes(const IShellFolderPtr& f, LPCITEMIDLIST id, ULONG mask) {
        EXPECT_EQ(f->GetAttributesOf(1, &id, &mask), S_OK);
        return mask;
    }

    qorvel::test::TempFolder tmp{"shell"};
    std::string root, home;
    IShellFolderPtr desktop, folder;

private:
    std::size_t blocks_ = 0;
};

TEST(ItemIdLists, SizesClonesAndJoins) {
    const std::size_t before = ShellAllocatedBlocks();
    // Two hand-made items: counts 4 and 3, then the terminator.
    const BYTE raw[] = {4, 0, 'a', 'b', 3, 0, 'c', 0, 0};
    // Each item starts with a little-endian count that includes its own two bytes: 4 covers the
    // count and "ab", 3 covers the count and "c". With the two-byte zero terminator that makes 4 +
    // 3 + 2 = 9 bytes.
    auto list = reinterpret_cast<LPCITEMIDLIST>(raw);
    EXPECT_EQ(ILGetSize(list), 9u);
    // No list at all has size 0, unlike the empty list, which still has its two-byte terminator.
    EXPECT_EQ(ILGetSize(nullptr), 0u);
    LPITEMIDLIST copy = ILClone(list);
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::memcmp(copy, raw, sizeof raw), 0);
    LPITEMIDLIST joined = ILCombine(list, copy);
    // The first list loses its terminator when joined: 9 - 2 + 9 = 16.
    EXPECT_EQ(ILGetSize(joined), 16u);
    // The second list begins at offset 7, right where the first one's terminator stood, and brings
    // its own terminator along.
    EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(joined) + 7, raw, sizeof raw), 0);
    LPITEMIDLIST alone = ILCombine(nullptr, list);
    EXPECT_EQ(ILGetSize(alone), 9u);
    std::shared_ptr<IMalloc> m;
    ASSERT_EQ(SHGetMalloc(&m), S_OK);
    EXPECT_EQ(m->GetSize(joined), 16u);
    // One block each for copy, joined and alone. The hand-made list lives on the stack and is not
    // counted.
    EXPECT_EQ(ShellAllocatedBlocks(), before + 3);
    for (LPITEMIDLIST p : {copy, joined, alone}) ILFree(p);
    EXPECT_EQ(ShellAllocatedBlocks(), before);
}

TEST_F(Namespace, EnumerationFollowsTheFlagsAndSurvivesLinksAndBadNames) {
    ASSERT_TRUE(folder);
    // Names are compared as sets, so the order of enumeration does not matter here. "loop" cannot
    // be resolved and counts as a non-folder, while "up" resolves to a folder and is listed as
    // one. Hidden entries need their own flag.
    struct Case {
        DWORD flags;
        std::set<std::string> names;
    } cases[] = {
        {SHCONTF_FOLDERS, {"Docs", "Empty", "Locked", "Parent", "up"}},
        {SHCONTF_NONFOLDERS, {"report.txt", "Zeta.PNG", "run", "loop", kBadName}},
        {SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
         {"Docs", "Empty", "Locked", "Parent", "up", "report.txt", "Zeta.PNG", "run", "loop", kBadName,
          ".hidden"}},
    };
    for (const Case& c : cases) {
        auto items = Items(folder, c.flags);
        std::set<std::string> names;
        for (auto& [n, id] : items) names.insert(n);
        EXPECT_EQ(names, c.names) << "flags " << c.flags;
        Free(items);
    }
}

TEST_F(Namespace, AttributesOfEachKindOfEntry) {
    auto items = Items(folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
    // Only these bits are asked for, so the comparison below is exact for them and says nothing
    // about other attributes.
    const ULONG mask = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_LINK | SFGAO_HIDDEN | SFGAO_HASSUBFOLDER |
                       SFGAO_CANRENAME | SFGAO_CANDELETE | SFGAO_READONLY;
    const ULONG file = SFGAO_FILESYSTEM | SFGAO_CANRENAME | SFGAO_CANDELETE;
    // The superuser can read "Locked" despite its permissions and so sees the folder inside. For
    // other users the subfolder stays unknown and the folder counts as read-only, hence the two
    // expectations in the table.
    const bool root_user = ::geteuid() == 0;
    struct Case {
        std::string name;
        ULONG attributes;
    } cases[] = {
        {"Docs", file | SFGAO_FOLDER},
        {"Parent", file | SFGAO_FOLDER | SFGAO_HASSUBFOLDER},
        {"Locked", file | SFGAO_FOLDER | (root_user ? SFGAO_HASSUBFOLDER : SFGAO_READONLY)},
        {"up", file | SFGAO_FOLDER | SFGAO_LINK | SFGAO_HASSUBFOLDER},
        {"loop", file | SFGAO_LINK},
        {".hidden", file | SFGAO_HIDDEN},
        {"report.txt", file},
        {kBadName, file},
    };
    for (const Case& c : cases) {
        // Checked before indexing, because operator[] on a missing name would insert a null list
        // and pass it on.
        ASSERT_TRUE(items.count(c.name)) << c.name;
        EXPECT_EQ(Attributes(folder, items[c.name], mask), c.attributes) << c.name;
    }
    // Several items at once: what holds for all of them.
    LPCITEMIDLIST two[] = {items["Docs"], items["report.txt"]};
    // "Docs" is a folder and "report.txt" is not, so the folder bit is dropped; both are in the
    // file system, so that bit stays.
    ULONG both = SFGAO_FOLDER | SFGAO_FILESYSTEM;
    EXPECT_EQ(folder->GetAttributesOf(2, two, &both), S_OK);
    EXPECT_EQ(both, SFGAO_FILESYSTEM);
    Free(items);
}

TEST_F(Namespace, UnreadableFolderFailsToEnumerate) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for the superuser";
    // Binding is expected to succeed even though the contents cannot be read. The refusal comes
    // only when the entries are asked for.
    IShellFolderPtr locked = Bind(root + "/Locked");
    ASSERT_TRUE(locked);
    std::shared_ptr<IEnumIDList> e;
    EXPECT_EQ(locked->EnumObjects(nullptr, SHCONTF_FOLDERS, &e), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(e);
}

TEST_F(Namespace, DisplayNamesAndParseNamesRoundTrip) {
    auto items = Items(folder, SHCONTF_NONFOLDERS);
    ASSERT_TRUE(items.count(kBadName));
    STRRET s;
    // Without SHGDN_FORPARSING the name is meant for display and must be valid text, whereas the
    // keys of the map keep the raw bytes.
    ASSERT_EQ(folder->GetDisplayNameOf(items[kBadName], SHGDN_INFOLDER, &s), S_OK);
    const std::string shown = Text(s);
    EXPECT_TRUE(utf8::IsValid(shown));
    // The byte is mapped into the private use area: 0xF700 + 0xE9 = U+F7E9, which is EF 9F A9 in
    // UTF-8. The mapping can be undone, so the shown text still identifies the file.
    EXPECT_EQ(shown, "bad\xEF\x9F\xA9name.txt") << "the bad byte shows as U+F7E9";
    EXPECT_EQ(utf8::TextToFileName(shown), kBadName);

    // The parse name from the desktop is the full path, bytes kept; it parses back to the same item.
    Pidl folderAbs;
    ASSERT_EQ(SHParseDisplayName(root, &folderAbs.p), S_OK);
    // The enumerated list is relative to the folder. Appending it to the folder's absolute list
    // gives one the desktop can resolve.
    Pidl abs(ILCombine(folderAbs.p, items[kBadName]));
    ASSERT_EQ(desktop->GetDisplayNameOf(abs.p, SHGDN_FORPARSING, &s), S_OK);
    EXPECT_EQ(Text(s), root + "/" + kBadName);
    Pidl again;
    ASSERT_EQ(SHParseDisplayName(Text(s), &again.p), S_OK);
    // The comparison result sits in the low 16 bits of the HRESULT, and 0 there means the same
    // item. The pointers differ, so this compares contents.
    EXPECT_EQ(HRESULT_CODE(desktop->CompareIDs(0, abs.p, again.p)), 0);
    std::string path;
    EXPECT_TRUE(SHGetPathFromIDList(abs.p, &path));
    EXPECT_EQ(path, root + "/" + kBadName);

    // Parsing: drive-letter forms, "..", missing entries.
    Pidl viaDrive, viaDots;
    // The drive prefix is dropped, backslashes separate like slashes, and "Docs\.." cancels out,
    // so this leads back to the root of the tree.
    EXPECT_EQ(SHParseDisplayName("C:" + root + "\\Docs\\..", &viaDrive.p), S_OK);
    EXPECT_EQ(SHParseDisplayName(root + "/Docs/../", &viaDots.p), S_OK);
    EXPECT_EQ(HRESULT_CODE(desktop->CompareIDs(0, viaDrive.p, folderAbs.p)), 0);
    EXPECT_EQ(HRESULT_CODE(desktop->CompareIDs(0, viaDots.p, folderAbs.p)), 0);
    Pidl missing;
    EXPECT_EQ(SHParseDisplayName(root + "/nothing", &missing.p), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // A failed parse leaves the pointer null, which also makes it fine to reuse this holder for
    // the next call.
    EXPECT_EQ(missing.p, nullptr);
    EXPECT_EQ(SHParseDisplayName("relative/path", &missing.p), E_INVALIDARG);

    // Relative parsing in a folder, with the attributes asked on the way.
    LPITEMIDLIST rel = nullptr;
    // On input these are the attributes asked about; on return only those that hold for the last
    // item of the path remain.
    ULONG eaten = 0, attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM;
    ASSERT_EQ(folder->ParseDisplayName(nullptr, nullptr, "Docs/inner.txt", &eaten, &rel, &attributes), S_OK);
    // The whole text was consumed: 4 for "Docs", 1 for the slash and 9 for "inner.txt".
    EXPECT_EQ(eaten, 14u);
    EXPECT_EQ(attributes, SFGAO_FILESYSTEM);
    // The list holds two items, one per path level, and the folder must follow both to give the
    // full path.
    ASSERT_EQ(folder->GetDisplayNameOf(rel, SHGDN_FORPARSING, &s), S_OK);
    EXPECT_EQ(Text(s), root + "/Docs/inner.txt");
    ILFree(rel);
    Free(items);
}

TEST_F(Namespace, CompareIdsPutsFoldersFirstThenNamesWithoutCase) {
    tmp.Write("tree/apple", "a");
    tmp.Write("tree/Banana", "b");
    auto items = Items(folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    std::vector<std::pair<std::string, LPITEMIDLIST>> sorted(items.begin(), items.end());
    std::sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
        // The low word carries a signed result. Without the cast to short, -1 would read as 65535
        // and "comes before" would look like "comes after".
        return static_cast<short>(HRESULT_CODE(folder->CompareIDs(0, a.second, b.second))) < 0;
    });
    std::vector<std::string> names;
    for (auto& [n, id] : sorted) names.push_back(n);
    // "up" precedes "apple" because folders come first. The invalid name falls before "Banana"
    // since "d" is less than "n", and "Zeta.PNG" comes last although its capital Z would precede
    // the small letters in byte order.
    const std::vector<std::string> expected = {"Docs",   "Empty",  "Locked", "Parent",     "up",  "apple",
                                               kBadName, "Banana", "loop",   "report.txt", "run", "Zeta.PNG"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(HRESULT_CODE(folder->CompareIDs(0, items["run"], items["run"])), 0);
    Free(items);
}

TEST_F(Namespace, RenameKeepsOtherEntriesAndRefusesBadNames) {
    auto items = Items(folder, SHCONTF_NONFOLDERS);
    LPITEMIDLIST renamed = nullptr;
    // The old list still describes the old name after this, so later steps use the new list that
    // the call returns.
    ASSERT_EQ(folder->SetNameOf(nullptr, items["report.txt"], "Отчёт.txt", SHGDN_NORMAL, &renamed), S_OK);
    ASSERT_TRUE(renamed);
    EXPECT_FALSE(fs::exists(root + "/report.txt"));
    // The unchanged size shows that the contents moved along with the name.
    EXPECT_EQ(fs::file_size(root + "/Отчёт.txt"), 1500u);
    STRRET s;
    folder->GetDisplayNameOf(renamed, SHGDN_INFOLDER, &s);
    EXPECT_EQ(Text(s), "Отчёт.txt");

    // The shown text of a bad name renames back to its bytes.
    LPITEMIDLIST back = nullptr;
    // The text turns back into the name the file already has. That must count as success, not as a
    // clash with an existing entry.
    ASSERT_EQ(folder->SetNameOf(nullptr, items[kBadName], "bad\xEF\x9F\xA9name.txt", 0, &back), S_OK);
    EXPECT_TRUE(fs::exists(root + "/" + kBadName));
    ILFree(back);

    // "run" belongs to another file and must not be replaced. The other three cannot name a single
    // entry of the folder: an empty text, one with a separator, and the parent link.
    struct Case {
        std::string name;
        HRESULT result;
    } cases[] = {
        {"run", HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)},
        {"", HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER)},
        {"a/b", HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER)},
        {"..", HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER)},
    };
    for (const Case& c : cases) {
        LPITEMIDLIST none = nullptr;
        EXPECT_EQ(folder->SetNameOf(nullptr, renamed, c.name, 0, &none), c.result) << c.name;
        // A refused rename hands out no list, so there is nothing to free.
        EXPECT_EQ(none, nullptr);
    }
    // The script line written in SetUp is 9 characters plus a newline.
    EXPECT_EQ(fs::file_size(root + "/run"), 10u) << "the other file is untouched";
    EXPECT_EQ(fs::file_size(root + "/Отчёт.txt"), 1500u);
    ILFree(renamed);
    Free(items);
}

TEST_F(Namespace, DetailColumns) {
    auto items = Items(folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    auto folder2 = std::dynamic_pointer_cast<IShellFolder2>(folder);
    ASSERT_TRUE(folder2);
    SHELLDETAILS d;
    std::vector<std::string> headings;
    // With no item the call returns the heading. The loop runs until a column is refused, so the
    // number of columns is found here and not assumed.
    for (UINT c = 0; folder2->GetDetailsOf(nullptr, c, &d) == S_OK; ++c) {
        headings.push_back(Text(d.str));
        DWORD state = 0;
        EXPECT_EQ(folder2->GetDefaultColumnState(c, &state), S_OK);
        EXPECT_TRUE(state & SHCOLSTATE_ONBYDEFAULT);
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Name", "Size", "Type", "Modified"}));

    struct stat st {};
    ASSERT_EQ(::stat((root + "/report.txt").c_str(), &st), 0);
    std::tm tm{};
    // The column shows local time, so the expected text is built from the file's own time in the
    // same zone. In tm, months count from 0 and years from 1900, hence the two additions below.
    localtime_r(&st.st_mtime, &tm);
    char when[64];
    std::snprintf(when, sizeof when, "%02d.%02d.%04d %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min);
    // Sizes round up to whole KB: 1500 / 1024 is about 1.46 and gives 2, and the one-byte picture
    // still gives 1. Folders show no size. The time column is left to a separate check after the
    // loop.
    struct Case {
        std::string name;
        std::vector<std::string> columns;
    } cases[] = {
        {"report.txt", {"report.txt", "2 KB", "Text document"}},
        {"Zeta.PNG", {"Zeta.PNG", "1 KB", "Picture"}},
        {"run", {"run", "1 KB", "Application"}},
        {"Docs", {"Docs", "", "File folder"}},
    };
    for (const Case& c : cases)
        for (UINT col = 0; col < 3; ++col) {
            ASSERT_EQ(folder2->GetDetailsOf(items[c.name], col, &d), S_OK);
            EXPECT_EQ(Text(d.str), c.columns[col]) << c.name << " column " << col;
        }
    ASSERT_EQ(folder2->GetDetailsOf(items["report.txt"], 3, &d), S_OK);
    EXPECT_EQ(Text(d.str), when);
    EXPECT_EQ(d.fmt, LVCFMT_LEFT);
    EXPECT_NE(folder2->GetDetailsOf(items["report.txt"], 4, &d), S_OK) << "four columns";
    Free(items);
}

// Fast items carry only what the folder's entries tell; what they leave out is read when it is
// asked for, so the answers match those of items read in full, and tell the file as it is then.
TEST_F(Namespace, FastItemsAnswerAsItemsReadInFull) {
    const DWORD all = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;
    // Both listings are taken before anything changes, so differences between them can come only
    // from the fast flag.
    auto full = Items(folder, all);
    auto fast = Items(folder, all | SHCONTF_FASTITEMS);
    ASSERT_EQ(fast.size(), full.size());
    auto folder2 = std::dynamic_pointer_cast<IShellFolder2>(folder);
    ASSERT_TRUE(folder2);
    Pidl folderAbs;
    ASSERT_EQ(SHParseDisplayName(root, &folderAbs.p), S_OK);
    const ULONG mask = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_LINK | SFGAO_HIDDEN | SFGAO_HASSUBFOLDER |
                       SFGAO_CANRENAME | SFGAO_CANDELETE;
    // With SHGFI_PIDL the path argument carries an absolute list instead of text, which is why the
    // relative list is joined first and the pointer is cast.
    const auto icon = [&](LPCITEMIDLIST relative) {
        Pidl abs(ILCombine(folderAbs.p, relative));
        SHFILEINFO fi;
        SHGetFileInfoA(reinterpret_cast<LPCSTR>(abs.p), 0, &fi, sizeof fi,
                       SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        return fi.iIcon;
    };
    const auto detail = [&](LPCITEMIDLIST id, UINT column) {
        SHELLDETAILS d;
        EXPECT_EQ(folder2->GetDetailsOf(id, column, &d), S_OK);
        return Text(d.str);
    };
    // Together with the equal sizes checked above, finding each full name among the fast ones
    // proves that the two sets of names are the same.
    for (auto& [name, id] : full) {
        ASSERT_TRUE(fast.count(name)) << name;
        LPCITEMIDLIST other = fast[name];
        EXPECT_EQ(Attributes(folder, other, mask), Attributes(folder, id, mask)) << name;
        EXPECT_EQ(icon(other), icon(id)) << name;
        for (UINT column = 0; column < 4; ++column)
            EXPECT_EQ(detail(other, column), detail(id, column)) << name << " column " << column;
        EXPECT_EQ(HRESULT_CODE(folder->CompareIDs(0, other, id)), 0) << name;
    }
    // A directory entry does not tell whether a file is executable, so this icon is right only if
    // the permissions were looked up on request.
    EXPECT_EQ(icon(fast["run"]), static_cast<int>(ShellIconKind::Program)) << "its permissions were read";
    // Changed after the listing: the size asked for is the file's now; a file gone meanwhile shows
    // no size and no time, and still its name and type.
    tmp.Write("tree/report.txt", std::string(5000, 'r'));
    fs::remove(root + "/Zeta.PNG");
    // 5000 / 1024 is about 4.88 and rounds up to 5 KB. The row for the rewritten file stops after
    // the type, while the one for the removed file also checks that the time is empty.
    struct Case {
        std::string name;
        std::vector<std::string> columns;
    } cases[] = {
        {"report.txt", {"report.txt", "5 KB", "Text document"}},
        {"Zeta.PNG", {"Zeta.PNG", "", "Picture", ""}},
    };
    for (const Case& c : cases)
        for (UINT column = 0; column < c.columns.size(); ++column)
            EXPECT_EQ(detail(fast[c.name], column), c.columns[column]) << c.name << " column " << column;
    Free(full);
    Free(fast);
}

// A folder's sort keys order its items as CompareIDs does, pair by pair: case and accents folded,
// a name before the longer names it begins, bytes that are no UTF-8, long names, folders first,
// and the fixed places of the desktop and the computer.
TEST_F(Namespace, SortKeysOrderItemsAsCompareIdsDoes) {
    // Several entries differ only in case, so their keys must come out equal. The long names share
    // their first 33 bytes and differ in the last one, which shows up any key that stops early.
    const std::vector<std::string> names = {"a",
                                            "A",
                                            "ab",
                                            "Ab",
                                            "abc",
                                            "b",
                                            "B.txt",
                                            "e",
                                            "\xC3\xA9",
                                            "\xC3\x89",
                                            "z",
                                            "\xC3\xBF",
                                            "\xD1\x91",
                                            "\xD0\x81",
                                            "\xD1\x8F",
                                            "\xD0\xAF",
                                            "\xEF\xBF\xBD",
                                            "bad\xE9",
                                            "bad\xFF",
                                            "\xF0\x9F\x98\x80",
                                            "a name longer than sixteen bytes 1",
                                            "a name longer than sixteen bytes 2",
                                            "A NAME LONGER THAN SIXTEEN BYTES 1",
                                            ".hidden",
                                            "_",
                                            "~",
                                            "10",
                                            "9"};
    for (const std::string& n : names) tmp.Write("order/" + n, "x");
    for (const char* d : {"Folder", "folder2", "\xC3\xA4-folder", "a-dir"})
        fs::create_directories(tmp.File(std::string("order/") + d));
    // Builds one key per item, then compares every ordered pair, including an item with itself, so
    // both directions and equality are covered. A fatal assertion inside leaves only this lambda,
    // not the whole test.
    const auto check = [&](const IShellFolderPtr& f, DWORD flags, const char* what) {
        auto keys = std::dynamic_pointer_cast<IShellSortKeys>(f);
        ASSERT_TRUE(keys) << what;
        auto items = Items(f, flags);
        // With fewer than two items there would be no real pair and the check would pass without
        // testing anything.
        ASSERT_GT(items.size(), 1u) << what;
        std::map<std::string, std::string> key;
        // Indexing creates an empty string, and the key is appended to it.
        for (auto& [n, id] : items) ASSERT_TRUE(keys->AppendSortKey(id, key[n])) << what << " " << n;
        // The two comparisons may return different magnitudes for the same order, so only the sign
        // is compared.
        const auto sign = [](int v) { return (v > 0) - (v < 0); };
        for (auto& [a, idA] : items)
            for (auto& [b, idB] : items) {
                // Keys are compared as plain bytes; std::string compares characters as unsigned,
                // so bytes from 0x80 up sort after ASCII.
                const int byKeys = sign(key[a].compare(key[b]));
                const int byIds = sign(static_cast<short>(HRESULT_CODE(f->CompareIDs(0, idA, idB))));
                EXPECT_EQ(byKeys, byIds) << what << ": " << a << " against " << b;
            }
        Free(items);
    };
    check(Bind(tmp.File("order")), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, "a folder");
    check(Bind(tmp.File("order")), SHCONTF_NONFOLDERS | SHCONTF_FASTITEMS, "fast items");
    check(desktop, SHCONTF_FOLDERS, "the desktop");
    Pidl computer;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer.p), S_OK);
    IUnknownPtr bound;
    ASSERT_EQ(desktop->BindToObject(computer.p, nullptr, IID_IShellFolder, &bound), S_OK);
    check(QueryInterface<IShellFolder>(bound), SHCONTF_FOLDERS, "the computer");
    // No key for what is no one item of the folder: the key is left as it was.
    auto keys = std::dynamic_pointer_cast<IShellSortKeys>(folder);
    Pidl docs;
    // The path gives a list of two items, one for "Docs" and one for the file inside it. Such a
    // list names no direct entry of this folder.
    ASSERT_EQ(folder->ParseDisplayName(nullptr, nullptr, "Docs/inner.txt", nullptr, &docs.p, nullptr), S_OK);
    std::string key = "kept";
    EXPECT_FALSE(keys->AppendSortKey(docs.p, key)) << "two items";
    EXPECT_FALSE(keys->AppendSortKey(nullptr, key));
    EXPECT_EQ(key, "kept");
}

TEST_F(Namespace, DesktopComputerNetworkAndSpecialFolders) {
    // Collects the shown names in enumeration order and frees each list at once. A folder that
    // refuses to enumerate gives an empty vector.
    auto Names = [&](const IShellFolderPtr& f) {
        std::vector<std::string> names;
        std::shared_ptr<IEnumIDList> e;
        if (FAILED(f->EnumObjects(nullptr, SHCONTF_FOLDERS, &e))) return names;
        LPITEMIDLIST id;
        while (e->Next(1, &id, nullptr) == S_OK) {
            STRRET s;
            f->GetDisplayNameOf(id, SHGDN_NORMAL, &s);
            names.push_back(Text(s));
            ILFree(id);
        }
        return names;
    };
    // Here the order itself is checked, unlike the children below, which are sorted before
    // comparing.
    EXPECT_EQ(Names(desktop), (std::vector<std::string>{"Computer", "Home", "Network", "Trash"}));

    // The expected children follow from SetUp: the mount table supplies those of the computer and
    // the network, and the user-dirs file supplies "Desk top". The home also holds ".config",
    // which is missing from its row because hidden entries are not asked for.
    struct Case {
        int csidl;
        std::string parse;  // empty: the call fails
        std::vector<std::string> children;
    } cases[] = {
        {CSIDL_DRIVES, "::" + GuidToString(CLSID_Computer), {"File System", "usb stick"}},
        {CSIDL_NETWORK, "::" + GuidToString(CLSID_Network), {"share"}},
        {CSIDL_PERSONAL, home + "/Documents", {}},
        {CSIDL_DESKTOPDIRECTORY, home + "/Desk top", {}},
        {CSIDL_PROFILE, home, {"Desk top", "Documents"}},
        {CSIDL_TEMPLATES, "", {}},
        {CSIDL_PRINTERS, "", {}},
        {CSIDL_CONTROLS, "", {}},
    };
    for (const Case& c : cases) {
        Pidl p;
        const HRESULT hr = SHGetSpecialFolderLocation(nullptr, c.csidl, &p.p);
        if (c.parse.empty()) {
            EXPECT_TRUE(FAILED(hr)) << c.csidl;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << c.csidl;
        STRRET s;
        desktop->GetDisplayNameOf(p.p, SHGDN_FORPARSING, &s);
        EXPECT_EQ(Text(s), c.parse) << c.csidl;
        IUnknownPtr bound;
        ASSERT_EQ(desktop->BindToObject(p.p, nullptr, IID_IShellFolder, &bound), S_OK);
        auto children = Names(QueryInterface<IShellFolder>(bound));
        std::sort(children.begin(), children.end());
        EXPECT_EQ(children, c.children) << c.csidl;
        Pidl parsed;
        ASSERT_EQ(SHParseDisplayName(c.parse, &parsed.p), S_OK) << c.parse;
        // For the profile only parsing is required to work. Its list and the one parsed from the
        // path are not expected to compare equal.
        if (c.csidl != CSIDL_PROFILE) {
            EXPECT_EQ(HRESULT_CODE(desktop->CompareIDs(0, parsed.p, p.p)), 0) << c.parse;
        }
    }
    Pidl desk;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desk.p), S_OK);
    // Just the terminator: a list without items stands for the root of the namespace, which has no
    // file system path either.
    EXPECT_EQ(ILGetSize(desk.p), 2u) << "the desktop is the empty list";
    std::string path;
    EXPECT_FALSE(SHGetPathFromIDList(desk.p, &path));
}

TEST_F(Namespace, IconsByItem) {
    auto items = Items(folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    Pidl folderAbs, computer;
    ASSERT_EQ(SHParseDisplayName(root, &folderAbs.p), S_OK);
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer.p), S_OK);
    struct Case {
        LPCITEMIDLIST pidl;
        UINT flags;
        ShellIconKind kind;
    };
    // These own the joined lists while the table below keeps bare pointers to them, so they have
    // to live until the loop has ended.
    Pidl docs(ILCombine(folderAbs.p, items["Docs"])), text(ILCombine(folderAbs.p, items["report.txt"]));
    const Case cases[] = {
        {docs.p, 0, ShellIconKind::Folder},
        {docs.p, SHGFI_OPENICON, ShellIconKind::OpenFolder},
        {text.p, 0, ShellIconKind::Text},
        {computer.p, 0, ShellIconKind::Drive},
    };
    for (const Case& c : cases) {
        SHFILEINFO fi;
        const DWORD_PTR list = SHGetFileInfoA(reinterpret_cast<LPCSTR>(c.pidl), 0, &fi, sizeof fi,
                                              SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | c.flags);
        // A call without any item returns the same image list, so the list is shared by the items
        // and only the index differs.
        EXPECT_EQ(list, SHGetFileInfoA("", 0, nullptr, 0, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
        // The index in the image list is the numeric value of the enum, so reordering one without
        // the other breaks the icons.
        EXPECT_EQ(fi.iIcon, static_cast<int>(c.kind));
    }
    Free(items);
}

TEST_F(Namespace, VerbsGoThroughTheLauncherAndDeleteGoesToTheTrash) {
    std::vector<LaunchRequest> launched;
    // Recording the requests and returning true keeps any program from starting. The lambda refers
    // to the local vector, so the former launcher has to be put back before the test ends.
    ShellLauncher old = SetShellLauncher([&](const LaunchRequest& r) {
        launched.push_back(r);
        return true;
    });
    auto items = Items(folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    auto Menu = [&](const std::string& name) {
        LPCITEMIDLIST one[] = {items[name]};
        IUnknownPtr out;
        EXPECT_EQ(folder->GetUIObjectOf(nullptr, 1, one, IID_IContextMenu, &out), S_OK);
        return QueryInterface<IContextMenu>(out);
    };
    // Fetches a fresh menu object for every call. The verb may be a name or a command number
    // packed into the pointer.
    auto Invoke = [&](const std::string& name, LPCSTR verb) {
        CMINVOKECOMMANDINFO ci;
        ci.lpVerb = verb;
        ci.nShow = SW_SHOWNORMAL;
        return Menu(name)->InvokeCommand(&ci);
    };

    // The menu's commands and their verbs.
    auto menu = Menu("report.txt");
    ASSERT_TRUE(menu);
    HMENU popup = CreatePopupMenu();
    // The menu ids start at 1 here, and the result tells that four were used. The verb lookup
    // below counts from 0 instead, relative to that first id.
    EXPECT_EQ(menu->QueryContextMenu(popup, 0, 1, 0x7FFF, CMF_EXPLORE | CMF_CANRENAME), 4);
    std::vector<std::string> verbs;
    for (UINT id = 0; id < 4; ++id) {
        char verb[256] = {};
        EXPECT_EQ(menu->GetCommandString(id, GCS_VERBA, nullptr, verb, sizeof verb), S_OK);
        verbs.push_back(verb);
    }
    EXPECT_EQ(verbs, (std::vector<std::string>{"open", "rename", "delete", "properties"}));
    DestroyMenu(popup);

    EXPECT_EQ(Invoke("report.txt", "open"), S_OK);
    // Number 3 is the offset of "properties" in the list of verbs checked above.
    EXPECT_EQ(Invoke("Docs", MAKEINTRESOURCEA(3)), S_OK) << "properties by command number";
    // Fatal, since the lines below index the vector.
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0].verb, "open");
    EXPECT_EQ(launched[0].target, root + "/report.txt");
    EXPECT_EQ(launched[1].verb, "properties");
    EXPECT_EQ(launched[1].target, root + "/Docs");

    // Delete: into the trash of the (temporary) home, with the original path in its info file.
    const std::string trash = home + "/.local/share/Trash";
    EXPECT_EQ(Invoke("report.txt", "delete"), S_OK);
    EXPECT_FALSE(fs::exists(root + "/report.txt"));
    EXPECT_EQ(fs::file_size(trash + "/files/report.txt"), 1500u);
    std::ifstream info(trash + "/info/report.txt.trashinfo");
    std::string header, pathLine;
    std::getline(info, header);
    std::getline(info, pathLine);
    EXPECT_EQ(header, "[Trash Info]");
    EXPECT_EQ(pathLine, "Path=" + root + "/report.txt");
    // A second entry of the same name gets a free name; a bad name keeps its bytes.
    tmp.Write("tree/report.txt", "again");
    EXPECT_TRUE(MoveToTrash(root + "/report.txt"));
    // The name in the trash was taken, so a number is appended. The 5 bytes of "again" tell this
    // entry from the first one, which must not be overwritten.
    EXPECT_EQ(fs::file_size(trash + "/files/report.txt.2"), 5u);
    EXPECT_EQ(Invoke(kBadName, "delete"), S_OK);
    EXPECT_TRUE(fs::exists(trash + "/files/" + kBadName));
    EXPECT_FALSE(MoveToTrash(root + "/nothing"));
    // Has to be read straight after the failed call, before another one can set it anew.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // In the trash, delete removes for good.
    Pidl trashAbs;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &trashAbs.p), S_OK);
    IUnknownPtr bound;
    ASSERT_EQ(desktop->BindToObject(trashAbs.p, nullptr, IID_IShellFolder, &bound), S_OK);
    auto trashFolder = QueryInterface<IShellFolder>(bound);
    auto inTrash = Items(trashFolder, SHCONTF_NONFOLDERS);
    // The two reports and the file with the invalid name.
    ASSERT_EQ(inTrash.size(), 3u);
    LPCITEMIDLIST one[] = {inTrash["report.txt.2"]};
    IUnknownPtr m;
    ASSERT_EQ(trashFolder->GetUIObjectOf(nullptr, 1, one, IID_IContextMenu2, &m), S_OK);
    CMINVOKECOMMANDINFO ci;
    ci.lpVerb = "delete";
    EXPECT_EQ(QueryInterface<IContextMenu>(m)->InvokeCommand(&ci), S_OK);
    EXPECT_FALSE(fs::exists(trash + "/files/report.txt.2"));
    // An entry in the trash is a pair of files, and deleting it must remove the info file along
    // with the contents.
    EXPECT_FALSE(fs::exists(trash + "/info/report.txt.2.trashinfo"));
    Free(inTrash);

    // ShellExecute(Ex): files that exist, item lists, virtual folders.
    launched.clear();
    // By the convention of this call a result above 32 means success and smaller values are error
    // codes. No verb is given, and the quoted parameters must reach the launcher unchanged.
    EXPECT_GT(reinterpret_cast<std::intptr_t>(ShellExecuteA(nullptr, nullptr, (root + "/run").c_str(),
                                                            "-x \"a b\"", root.c_str(), SW_SHOW)),
              32);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].parameters, "-x \"a b\"");
    EXPECT_EQ(launched[0].directory, root);
    // The missing file is reported with its error code, which lies below the limit of 32.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(
                  ShellExecuteA(nullptr, "open", (root + "/gone").c_str(), nullptr, nullptr, SW_SHOW)),
              SE_ERR_FNF);
    Pidl docsAbs;
    ASSERT_EQ(SHParseDisplayName(root + "/Docs/inner.txt", &docsAbs.p), S_OK);
    SHELLEXECUTEINFOA sei;
    // The target comes from the item list instead of a file name.
    sei.fMask = SEE_MASK_INVOKEIDLIST;
    sei.lpIDList = docsAbs.p;
    sei.nShow = SW_SHOW;
    EXPECT_TRUE(ShellExecuteExA(&sei));
    EXPECT_EQ(launched.back().target, root + "/Docs/inner.txt");
    Pidl computer;
    SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer.p);
    // Only the list is replaced; the mask and the show state stay as set for the call before.
    sei.lpIDList = computer.p;
    EXPECT_FALSE(ShellExecuteExA(&sei)) << "a virtual folder has no program";
    SetShellLauncher(old);
    Free(items);
}

}  // namespace
