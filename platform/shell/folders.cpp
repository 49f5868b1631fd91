// Folder objects of the namespace: enumeration, attributes, names, parsing, binding, comparing,
// renaming and detail columns; the special folders and the mount table.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/controls/menu.h"
#include "platform/shell/shell_internal.h"
#include "platform/sys/utf8.h"

namespace win {
namespace shell {
namespace {

// Reports the same error in both ways callers may look for it, as the last error and as the
// HRESULT. Call it right after the failing system call, before anything else can change errno.
HRESULT LastErrno() {
    const DWORD code = ErrorFromErrno(errno);
    SetLastError(code);
    return HRESULT_FROM_WIN32(code);
}

// ---- Mounts ----

struct Mount {
    std::string path;
    std::string type;
    // Decides where the mount shows up: under Network when true, under Computer when false.
    bool network = false;
};

// Mount paths escape blanks and other bytes as "\ooo" (octal).
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The first digit stops at 3 because "\377" is 3 * 64 + 7 * 8 + 7 = 255, the largest byte.
        // "\040" gives 4 * 8 = 32, a blank. A backslash without three such digits after it is kept
        // as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
            s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// The whole type name must match. A type that is not in the table counts as local and is then
// shown only below the removable and /mnt folders.
bool IsNetworkType(const std::string& t) {
    static const char* const types[] = {"nfs",         "nfs4",  "cifs",  "smb3",       "smbfs",
                                        "fuse.sshfs",  "9p",    "afs",   "ceph",       "glusterfs",
                                        "fuse.davfs2", "davfs", "ncpfs", "fuse.rclone"};
    for (const char* n : types)
        if (t == n) return true;
    return false;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// User-visible mounts: local ones below /media, /run/media and /mnt; network ones anywhere.
std::vector<Mount> ReadMounts() {
    // The table is read anew on each call, so mounts made or removed since then show up at the
    // next enumeration.
    std::string table = GetShellEnvironment().mountTable;
    if (table.empty()) table = "/proc/self/mountinfo";
    std::vector<Mount> mounts;
    std::ifstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        std::string w;
        while (fields >> w) f.push_back(w);
        std::size_t dash = 0;
        // A mountinfo line has a varying number of optional fields, closed by "-", with the type
        // behind it. In "41 29 8:17 / /media/usb rw shared:5 - vfat /dev/sdb1 rw" the path is
        // f[4], dash becomes 7 and the type is f[8], "vfat".
        for (std::size_t i = 6; i < f.size(); ++i)
            if (f[i] == "-") {
                dash = i;
                break;
            }
        // A dash of 0 means that none was found. The last test makes sure that a type follows it,
        // since f[dash + 1] is read below.
        if (f.size() < 5 || dash == 0 || dash + 1 >= f.size()) continue;
        Mount m;
        m.path = Unescape(f[4]);
        m.type = f[dash + 1];
        m.network = IsNetworkType(m.type);
        // "/" is left out because ComputerItems lists it itself as the file system.
        if (m.path.empty() || m.path[0] != '/' || m.path == "/") continue;
        // The slash at the end of each prefix keeps out a mount on "/mnt" itself as well as names
        // such as "/mnt2".
        if (!m.network && !StartsWith(m.path, "/media/") && !StartsWith(m.path, "/run/media/") &&
            !StartsWith(m.path, "/mnt/"))
            continue;
        // A path can be mounted over more than once; the first line for it wins, so that it is not
        // listed twice.
        bool dup = false;
        for (const Mount& o : mounts) dup = dup || o.path == m.path;
        if (!dup) mounts.push_back(m);
    }
    return mounts;
}

// Gives an empty string for a path that ends in a slash, "/" included.
std::string LastComponent(const std::string& path) {
    const auto p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

// ---- Items of the fixed places ----

Item VirtualItem(VirtualKind k) {
    Item it;
    it.type = kVirtual;
    it.kind = k;
    return it;
}

// Makes an item even when FactsOf fails, and does not report it. A caller that needs the folder to
// exist must look at the facts, as SHGetSpecialFolderLocation does for the home folder.
Item RootItem(RootKind k, const std::string& path) {
    Item it;
    it.type = kRoot;
    it.kind = k;
    it.text = path;
    FactsOf(path, it.facts);
    return it;
}

// The order is the one that Folder::Rank gives these items (0 to 3), so an unsorted listing and a
// sorted one agree. Keep the two in step.
std::vector<Item> DesktopItems() {
    return {VirtualItem(vkComputer), RootItem(rkHome, HomeFolder()), VirtualItem(vkNetwork),
            VirtualItem(vkTrash)};
}

std::vector<Item> ComputerItems() {
    std::vector<Item> items{RootItem(rkFileSystem, "/")};
    for (const Mount& m : ReadMounts())
        if (!m.network) items.push_back(RootItem(rkMount, m.path));
    return items;
}

std::vector<Item> NetworkItems() {
    std::vector<Item> items;
    for (const Mount& m : ReadMounts())
        if (m.network) items.push_back(RootItem(rkNetworkMount, m.path));
    return items;
}

const CLSID& ClsidOf(VirtualKind k) {
    return k == vkComputer ? CLSID_Computer : k == vkNetwork ? CLSID_Network : CLSID_Trash;
}

bool Removable(const std::string& path) {
    return StartsWith(path, "/media/") || StartsWith(path, "/run/media/");
}

// ---- Texts ----

void SetText(STRRET* s, std::string text) {
    s->uType = STRRET_WSTR;
    s->pOleStr = std::make_shared<std::string>(std::move(text));
    s->uOffset = 0;
    s->cStr[0] = 0;
}

std::string SizeText(std::uint64_t size) {
    // Rounds up, so one byte already shows as 1 KB while an empty file shows 0. 1234567 bytes give
    // 1206 and the text "1,206 KB".
    std::uint64_t kb = (size + 1023) / 1024;
    std::string digits = std::to_string(kb), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the number of digits still to come is a multiple of three. Testing
        // i first keeps one from leading the text, as it would in "123".
        if (i && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out + " KB";
}

// Shows the time in the local zone, as day.month.year and hours:minutes. A time that localtime_r
// cannot convert gives an empty text.
std::string TimeText(std::int64_t sec) {
    const std::time_t t = static_cast<std::time_t>(sec);
    std::tm tm{};
    if (!::localtime_r(&t, &tm)) return {};
    char buf[96];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min);
    return buf;
}

// Stops at the first folder found, so the cost is high only for folders that hold many files and
// no subfolder. Hidden subfolders count too. A folder that cannot be opened is reported as having
// none.
bool HasSubFolder(const std::string& path) {
    DIR* d = ::opendir(path.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2]))) continue;
        if (e->d_type == DT_DIR) {
            found = true;
            break;
        }
        // A link may lead to a folder, and some file systems leave the type unknown. Only these
        // entries cost a look at the disk; the others are settled by d_type.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            FileFacts f;
            if (FactsAt(::dirfd(d), e->d_name, f) && f.IsDir()) {
                found = true;
                break;
            }
        }
    }
    ::closedir(d);
    return found;
}

// ---- The enumerator ----

class EnumIDList final : public IEnumIDList {
public:
    // Fixed items, or the entries of a directory.
    EnumIDList(std::vector<Item> items, DWORD flags) : items_(std::move(items)), flags_(flags) {}
    // Takes over the open directory, which the destructor closes; the caller must not close it.
    EnumIDList(DIR* dir, DWORD flags) : dir_(dir), flags_(flags) {}
    ~EnumIDList() override {
        if (dir_) ::closedir(dir_);
    }
    HRESULT Next(ULONG celt, LPITEMIDLIST* rgelt, ULONG* fetched) override {
        // Without a place for the count, a caller asking for several lists could not tell how many
        // it got, so fetched may be null only when at most one is asked for.
        if (!rgelt || (celt > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        Item item;
        // The count is tested first, so that no item is read and lost once enough were delivered.
        while (n < celt && NextItem(item)) {
            // Each list stored in rgelt passes to the caller, who has to free it with ILFree.
            LPITEMIDLIST id = EncodeItem(item);
            if (!id) break;
            rgelt[n++] = id;
        }
        if (fetched) *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    // Goes through NextItem, so entries that the flags leave out are not counted as skipped.
    HRESULT Skip(ULONG celt) override {
        Item item;
        for (ULONG i = 0; i < celt; ++i)
            if (!NextItem(item)) return S_FALSE;
        return S_OK;
    }
    HRESULT Reset() override {
        // Starts the directory over. Entries made or deleted since the first pass may therefore
        // differ in the second one, while fixed items stay as they were.
        if (dir_) ::rewinddir(dir_);
        next_ = 0;
        return S_OK;
    }

private:
    bool Wanted(bool folder, bool hidden) const {
        if (hidden && !(flags_ & SHCONTF_INCLUDEHIDDEN)) return false;
        return folder ? (flags_ & SHCONTF_FOLDERS) != 0 : (flags_ & SHCONTF_NONFOLDERS) != 0;
    }
    bool NextItem(Item& item) {
        if (!dir_) {
            while (next_ < items_.size()) {
                item = items_[next_++];
                // Fixed items count as folders that are not hidden, so they appear just when
                // SHCONTF_FOLDERS is set.
                if (Wanted(true, false)) return true;
            }
            return false;
        }
        while (dirent* e = ::readdir(dir_)) {
            const char* name = e->d_name;
            if (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]))) continue;
            const bool hidden = name[0] == '.';
            // Tested before the facts are read, which saves a look at the disk for each hidden
            // entry.
            if (hidden && !(flags_ & SHCONTF_INCLUDEHIDDEN)) continue;
            item = Item{};
            item.type = kFile;
            item.text = name;
            // With SHCONTF_FASTITEMS the type that readdir gave is enough, if FactsOfEntry can use
            // it. Items flagged kUnread get their facts later, when GetDetailsOf needs a size or a
            // time.
            const bool typed = (flags_ & SHCONTF_FASTITEMS) && FactsOfEntry(e->d_type, item.facts);
            if (!typed && !FactsAt(::dirfd(dir_), name, item.facts)) continue;  // gone meanwhile
            if (!Wanted(item.facts.IsDir(), hidden)) continue;
            return true;
        }
        return false;
    }
    std::vector<Item> items_;
    std::size_t next_ = 0;
    // Null means that the items come from items_; otherwise the entries are read from here and
    // items_ and next_ play no part.
    DIR* dir_ = nullptr;
    DWORD flags_;
};

// ---- The context menu ----

struct Verb {
    const char* verb;
    const char* caption;
};
// The position in this table is the command offset that QueryContextMenu hands out and the other
// two methods take back. The bounds of 4 and the tests for offsets 0, 1 and 2 in ContextMenu must
// follow any change to it.
constexpr Verb kVerbs[] = {
    {"open", "&Open"}, {"rename", "Rena&me"}, {"delete", "&Delete"}, {"properties", "P&roperties"}};

}  // namespace

// Declared between two unnamed namespaces on purpose of linkage: inside one of them it would be
// local to this source file, and InvokeCommand could not reach a definition elsewhere.
HRESULT InvokeVerbOn(const std::string& verb, const std::vector<std::pair<Place, Item>>& items, HWND owner,
                     int show);

namespace {

class ContextMenu final : public IContextMenu2 {
public:
    ContextMenu(std::vector<std::pair<Place, Item>> items) : items_(std::move(items)) {}
    HRESULT QueryContextMenu(HMENU menu, UINT index, UINT first, UINT last, UINT flags) override {
        // One more than the highest offset used, not the number of entries. Without CMF_CANRENAME
        // the offsets 0, 2 and 3 are inserted and 4 is returned, so that a caller placing further
        // commands after these does not reuse an id.
        UINT used = 0;
        UINT pos = index;
        for (UINT i = 0; i < 4; ++i) {
            if (flags & CMF_DEFAULTONLY && i != 0) break;
            if (i == 1 && !(flags & CMF_CANRENAME)) continue;
            // Command ids must stay within first to last. With first 10 and last 11 only "open"
            // and "rename" can be added.
            if (first + i > last) break;
            if (menu) {
                InsertMenu(menu, pos++, MF_BYPOSITION | MF_STRING, first + i, kVerbs[i].caption);
                // Separators set "open" and "delete" off from what follows. They take a position
                // in the menu but no command id.
                if (i == 0 || i == 2) InsertMenu(menu, pos++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
            }
            used = i + 1;
        }
        return static_cast<HRESULT>(used);
    }
    HRESULT InvokeCommand(const CMINVOKECOMMANDINFO* info) override {
        if (!info || !info->lpVerb) return E_INVALIDARG;
        std::string verb;
        // lpVerb holds either a small number, the menu offset, or a pointer to the verb's name.
        // The two must be told apart before it is read as text.
        if (IS_INTRESOURCE(info->lpVerb)) {
            const auto offset = reinterpret_cast<std::uintptr_t>(info->lpVerb);
            if (offset >= 4) return E_INVALIDARG;
            verb = kVerbs[offset].verb;
        } else {
            verb = info->lpVerb;
        }
        return InvokeVerbOn(verb, items_, info->hwnd, info->nShow);
    }
    HRESULT GetCommandString(UINT_PTR idCmd, UINT type, UINT*, char* buffer, UINT size) override {
        if (idCmd >= 4 || !buffer || size == 0) return E_INVALIDARG;
        const char* text = type == GCS_VERBA       ? kVerbs[idCmd].verb
                           : type == GCS_HELPTEXTA ? kVerbs[idCmd].caption
                                                   : nullptr;
        if (!text) return E_INVALIDARG;
        // A text too long for the buffer is cut, and it is ended with a zero in either case, since
        // size is not 0 here.
        std::snprintf(buffer, size, "%s", text);
        return S_OK;
    }
    HRESULT HandleMenuMsg(UINT, WPARAM, LPARAM) override { return S_OK; }

private:
    std::vector<std::pair<Place, Item>> items_;
};

// ---- The folder ----

constexpr struct Column {
    const char* heading;
    int fmt;
    int chars;
    DWORD state;
} kColumns[] = {{"Name", LVCFMT_LEFT, 25, SHCOLSTATE_TYPE_STR | SHCOLSTATE_ONBYDEFAULT},
                {"Size", LVCFMT_RIGHT, 10, SHCOLSTATE_TYPE_INT | SHCOLSTATE_ONBYDEFAULT},
                {"Type", LVCFMT_LEFT, 10, SHCOLSTATE_TYPE_STR | SHCOLSTATE_ONBYDEFAULT},
                {"Modified", LVCFMT_LEFT, 14, SHCOLSTATE_TYPE_DATE | SHCOLSTATE_ONBYDEFAULT}};
constexpr UINT kColumnCount = 4;

// One folder of the namespace, described wholly by its Place. Methods that take an item list first
// try Quick, which handles a single entry of a file-system folder without building a path, and
// fall back to ResolveList for deeper lists and the fixed places.
class Folder final : public IShellFolder2, public IShellSortKeys {
public:
    explicit Folder(Place place) : place_(std::move(place)) {}

    HRESULT ParseDisplayName(HWND, void*, const std::string& name, ULONG* eaten, LPITEMIDLIST* pidl,
                             ULONG* attributes) override;
    // The three fixed places hand over a finished vector, so mounts are those present at this
    // call. A real folder hands over an open directory that is read as the caller asks for items.
    HRESULT EnumObjects(HWND, DWORD flags, std::shared_ptr<IEnumIDList>* list) override {
        if (!list) return E_POINTER;
        list->reset();
        switch (place_.kind) {
            case PlaceKind::Desktop:
                *list = std::make_shared<EnumIDList>(DesktopItems(), flags);
                return S_OK;
            case PlaceKind::Computer:
                *list = std::make_shared<EnumIDList>(ComputerItems(), flags);
                return S_OK;
            case PlaceKind::Network:
                *list = std::make_shared<EnumIDList>(NetworkItems(), flags);
                return S_OK;
            case PlaceKind::Folder: {
                DIR* d = ::opendir(place_.path.c_str());
                if (!d) return LastErrno();
                *list = std::make_shared<EnumIDList>(d, flags);
                return S_OK;
            }
        }
        return E_FAIL;
    }
    HRESULT BindToObject(LPCITEMIDLIST pidl, void*, const IID& iid, IUnknownPtr* out) override {
        if (!out) return E_POINTER;
        out->reset();
        if (!(iid == IID_IShellFolder) && !(iid == IID_IShellFolder2) && !(iid == IID_IUnknown))
            return E_NOINTERFACE;
        Item last;
        // Turns a plain file away from its stored facts alone, before any path is built or the
        // disk is asked.
        if (Quick(pidl, last) && !last.facts.IsDir()) return E_INVALIDARG;  // a file: no folder
        Place place;
        bool hasLast = false;
        // hasLast is false for an empty list, which names this folder itself and is no child to
        // bind to.
        if (!pidl || !ResolveList(place_, pidl, place, &last, &hasLast) || !hasLast) return E_INVALIDARG;
        if (last.type == kFile) {
            // The item's facts may be old: the folder must exist now.
            FileFacts now;
            if (!FactsOf(place.path, now)) return LastErrno();
            if (!now.IsDir()) return E_INVALIDARG;
        }
        *out = std::make_shared<Folder>(place);
        return S_OK;
    }
    HRESULT CompareIDs(LPARAM, LPCITEMIDLIST a, LPCITEMIDLIST b) override {
        const auto* p = reinterpret_cast<const BYTE*>(a);
        const auto* q = reinterpret_cast<const BYTE*>(b);
        if (!p || !q) return E_INVALIDARG;
        // Each level is read in place, copying nothing: a sort asks this for every pair it weighs.
        Place belowA, belowB;  // the places of the levels passed, once a level is passed
        const Place* pa = &place_;
        const Place* pb = &place_;
        for (;;) {
            USHORT ca, cb;
            std::memcpy(&ca, p, 2);
            std::memcpy(&cb, q, 2);
            // The list that ends first comes first, so a folder sorts before what lies in it. Both
            // ending together means that they are equal.
            if (ca == 0 || cb == 0) return Result(ca == cb ? 0 : ca == 0 ? -1 : 1);
            ItemView ia, ib;
            if (!ViewItem(reinterpret_cast<const SHITEMID*>(p), ia) ||
                !ViewItem(reinterpret_cast<const SHITEMID*>(q), ib))
                return E_INVALIDARG;
            const int c = CompareItems(ia, ib);
            if (c != 0) return Result(c);
            // The same item on both sides (rare in a sort): the next level, in the places they name.
            Item owned;
            // Built apart from belowA and belowB because after the first level pa and pb point to
            // those, and ChildPlace still reads them here.
            Place na, nb;
            if (!DecodeItem(reinterpret_cast<const SHITEMID*>(p), owned) || !ChildPlace(*pa, owned, na) ||
                !DecodeItem(reinterpret_cast<const SHITEMID*>(q), owned) || !ChildPlace(*pb, owned, nb))
                return E_INVALIDARG;
            // The leading size of an item counts the whole item, so adding it lands on the next
            // level.
            p += ca;
            q += cb;
            belowA = std::move(na);
            belowB = std::move(nb);
            pa = &belowA;
            pb = &belowB;
        }
    }
    // The rank, then the name folded as CompareNames folds it (each code point in UTF-8, whose
    // bytes keep the order of the code points and are never 0), a 0 and the name's own bytes.
    bool AppendSortKey(LPCITEMIDLIST pidl, std::string& key) override {
        if (!pidl) return false;
        const auto* p = reinterpret_cast<const BYTE*>(pidl);
        USHORT cb, next;
        std::memcpy(&cb, p, 2);
        // An empty list must be turned away here: with a size of 0 the next read would take the
        // same two bytes for a following item.
        if (cb == 0) return false;
        std::memcpy(&next, p + cb, 2);
        ItemView item;
        // The key covers one level only; a list with a second level gets no key.
        if (next != 0 || !ViewItem(reinterpret_cast<const SHITEMID*>(p), item)) return false;
        key.push_back(static_cast<char>(Rank(item)));
        // Each virtual kind has a rank of its own, so the rank is the whole key, just as
        // CompareItems calls two such items equal.
        if (item.type == kVirtual) return true;
        AppendFoldedName(item.text, key);
        key.push_back('\0');
        key.append(item.text);
        return true;
    }
    HRESULT CreateViewObject(HWND, const IID&, IUnknownPtr* out) override {
        if (out) out->reset();
        return E_NOINTERFACE;
    }
    HRESULT GetAttributesOf(UINT count, const LPCITEMIDLIST* pidls, ULONG* inOut) override {
        if (!inOut) return E_POINTER;
        // Nothing asked: the attributes that need no second look at the disk.
        const ULONG wanted = *inOut ? *inOut : ~(SFGAO_HASSUBFOLDER | SFGAO_READONLY | SFGAO_VALIDATE);
        if (count == 0) {
            // The folder itself.
            *inOut = wanted & (SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR |
                               (place_.kind == PlaceKind::Folder ? SFGAO_FILESYSTEM : 0));
            return S_OK;
        }
        if (!pidls) return E_POINTER;
        // Starts with everything asked for, and each item takes away what it lacks, so only
        // attributes shared by the whole selection remain. For a file and a folder together
        // SFGAO_FOLDER drops out.
        ULONG all = wanted;
        for (UINT i = 0; i < count; ++i) {
            Item last;
            if (Quick(pidls[i], last)) {
                // The path is passed as a function, so that it is put together only if Attributes
                // has to ask the disk.
                all &= Attributes(last, wanted, [&] { return JoinPath(place_.path, last.text); });
                continue;
            }
            Place place;
            bool hasLast = false;
            if (!ResolveList(place_, pidls[i], place, &last, &hasLast) || !hasLast) return E_INVALIDARG;
            all &= Attributes(last, wanted, [&] { return place.path; });
        }
        *inOut = all;
        return S_OK;
    }
    HRESULT GetUIObjectOf(HWND, UINT count, const LPCITEMIDLIST* pidls, const IID& iid,
                          IUnknownPtr* out) override {
        if (!out) return E_POINTER;
        out->reset();
        if (!(iid == IID_IContextMenu) && !(iid == IID_IContextMenu2)) return E_NOINTERFACE;
        if (count == 0 || !pidls) return E_INVALIDARG;
        std::vector<std::pair<Place, Item>> items;
        for (UINT i = 0; i < count; ++i) {
            Place place;
            Item last;
            bool hasLast = false;
            // One list that cannot be resolved fails the whole call, so a menu never acts on just
            // part of the selection.
            if (!ResolveList(place_, pidls[i], place, &last, &hasLast) || !hasLast) return E_INVALIDARG;
            items.emplace_back(place, last);
        }
        *out = std::make_shared<ContextMenu>(std::move(items));
        return S_OK;
    }
    // Gives a text for showing or, with SHGDN_FORPARSING, one that leads back to the item. For
    // "a.txt" in "/home/u" the parsing name is "/home/u/a.txt", or "a.txt" when SHGDN_INFOLDER is
    // set too.
    HRESULT GetDisplayNameOf(LPCITEMIDLIST pidl, DWORD flags, STRRET* name) override {
        if (!name) return E_POINTER;
        const bool parsing = (flags & SHGDN_FORPARSING) != 0;
        const bool inFolder = (flags & SHGDN_INFOLDER) != 0;
        Item last;
        if (Quick(pidl, last)) {
            // Parsing names keep the raw bytes of the file name, because a converted text might no
            // longer match the name on disk. Only the shown name goes through FileNameToText.
            SetText(name, !parsing   ? utf8::FileNameToText(last.text)
                          : inFolder ? last.text
                                     : JoinPath(place_.path, last.text));
            return S_OK;
        }
        Place place;
        bool hasLast = false;
        if (!ResolveList(place_, pidl, place, &last, &hasLast)) return E_INVALIDARG;
        if (!hasLast) {
            // The folder itself.
            SetText(name, parsing ? SelfParseName() : SelfName());
            return S_OK;
        }
        if (last.type == kVirtual) {
            const auto k = static_cast<VirtualKind>(last.kind);
            // The form "::" and the GUID is what ParseDisplayName of the desktop takes back.
            SetText(name, parsing           ? "::" + GuidToString(ClsidOf(k))
                          : k == vkComputer ? "Computer"
                          : k == vkNetwork  ? "Network"
                                            : "Trash");
            return S_OK;
        }
        if (last.type == kRoot) {
            if (parsing) {
                SetText(name, last.text);
            } else {
                const auto k = static_cast<RootKind>(last.kind);
                // A mount shows the last part of its path, so "/media/usb" appears as "usb".
                SetText(name, k == rkHome         ? "Home"
                              : k == rkFileSystem ? "File System"
                                                  : utf8::FileNameToText(LastComponent(last.text)));
            }
            return S_OK;
        }
        if (parsing)
            SetText(name, inFolder ? last.text : place.path);
        else
            SetText(name, utf8::FileNameToText(last.text));
        return S_OK;
    }
    // Renames an entry of this folder and gives back a new item list. The old list still carries
    // the old name, so the caller has to go on with the new one.
    HRESULT SetNameOf(HWND, LPCITEMIDLIST pidl, const std::string& text, DWORD,
                      LPITEMIDLIST* newPidl) override {
        if (newPidl) *newPidl = nullptr;
        Place place;
        Item last;
        bool hasLast = false;
        // The size test admits one level only: the item itself plus the two zero bytes that end a
        // list. An item deeper down would otherwise be moved into this folder, since the target is
        // built from place_.path.
        if (!pidl || !ResolveList(place_, pidl, place, &last, &hasLast) || !hasLast || last.type != kFile ||
            ILGetSize(pidl) != static_cast<UINT>(reinterpret_cast<const SHITEMID*>(pidl)->cb) + 2u)
            return E_INVALIDARG;
        const std::string newName = utf8::TextToFileName(text);
        // A slash would move the entry to another folder, and a zero byte would cut the name short
        // when it is passed on as a C string.
        if (newName.empty() || newName == "." || newName == ".." || newName.find('/') != std::string::npos ||
            newName.find('\0') != std::string::npos) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER);
        }
        const std::string target = JoinPath(place_.path, newName);
        // An unchanged name skips the rename, which would fail because the name is taken by the
        // entry itself, and still returns a fresh list.
        if (newName != last.text) {
            // Never replace another entry: the name must be free.
            if (::renameat2(AT_FDCWD, place.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
                // These two codes can mean that the kernel or the file system does not know
                // RENAME_NOREPLACE, so the slower way below is tried. Others, such as EEXIST for a
                // taken name, are final.
                if (errno != EINVAL && errno != ENOSYS) return LastErrno();
                struct stat st {};
                // lstat does not follow links, so a dangling link also counts as a taken name.
                if (::lstat(target.c_str(), &st) == 0) {
                    SetLastError(ERROR_ALREADY_EXISTS);
                    return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
                }
                if (::rename(place.path.c_str(), target.c_str()) != 0) return LastErrno();
            }
        }
        Item renamed;
        renamed.type = kFile;
        renamed.text = newName;
        // The facts are read again from the new path, so the new list describes the entry as it is
        // after the rename.
        if (!FactsOf(target, renamed.facts)) return LastErrno();
        if (newPidl) *newPidl = EncodeItem(renamed);
        return S_OK;
    }
    // Fills in the format and width in each case, then the text: the heading when pidl is null,
    // otherwise the contents for that item. The name column needs no facts and goes straight to
    // GetDisplayNameOf.
    HRESULT GetDetailsOf(LPCITEMIDLIST pidl, UINT column, SHELLDETAILS* details) override {
        if (!details) return E_POINTER;
        if (column >= kColumnCount) return E_INVALIDARG;
        details->fmt = kColumns[column].fmt;
        details->cxChar = kColumns[column].chars;
        if (!pidl) {
            SetText(&details->str, kColumns[column].heading);
            return S_OK;
        }
        if (column == 0) return GetDisplayNameOf(pidl, SHGDN_INFOLDER, &details->str);
        Item last;
        Place place;
        const bool quick = Quick(pidl, last);
        if (!quick) {
            bool hasLast = false;
            if (!ResolveList(place_, pidl, place, &last, &hasLast) || !hasLast) return E_INVALIDARG;
        }
        // Items from a fast enumeration may carry only their type, so size and time are read now.
        // This changes the local copy alone, and the caller's list stays unread.
        if (last.type == kFile && (last.facts.flags & FileFacts::kUnread))
            ReadFacts(quick ? JoinPath(place_.path, last.text) : place.path, last.facts);
        const bool known = !(last.facts.flags & FileFacts::kUnread);  // false: the entry is gone
        switch (column) {
            case 1:
                // Folders and the fixed places have no size, and an entry that is gone has no
                // known one; all of them show an empty text.
                SetText(&details->str,
                        last.type == kFile && !last.facts.IsDir() && known ? SizeText(last.facts.size) : "");
                return S_OK;
            case 2:
                SetText(&details->str, TypeOf(last));
                return S_OK;
            default:
                SetText(&details->str, last.type == kVirtual || !known ? "" : TimeText(last.facts.mtimeSec));
                return S_OK;
        }
    }
    HRESULT GetDefaultColumnState(UINT column, DWORD* flags) override {
        if (!flags) return E_POINTER;
        if (column >= kColumnCount) return E_INVALIDARG;
        *flags = kColumns[column].state;
        return S_OK;
    }

    const Place& place() const { return place_; }

private:
    // A one-item list of an entry of this file-system folder: its item, without building a path.
    bool Quick(LPCITEMIDLIST pidl, Item& item) const {
        // Only a real folder qualifies, because joining place_.path with the name gives the
        // entry's path just there. The callers rely on that after a true result.
        if (!pidl || place_.kind != PlaceKind::Folder) return false;
        const auto* p = reinterpret_cast<const BYTE*>(pidl);
        USHORT cb, next;
        std::memcpy(&cb, p, 2);
        // An item needs its two size bytes and the type byte at p[2]. This also turns away the
        // empty list, whose size is 0.
        if (cb < 3) return false;
        std::memcpy(&next, p + cb, 2);
        // A next size of 0 means that the list ends after this item. With a second level the
        // caller has to use ResolveList.
        return next == 0 && p[2] == kFile && DecodeItem(reinterpret_cast<const SHITEMID*>(p), item);
    }

    // Packs the order into the low 16 bits, so that "less" is not taken for an error: -1 becomes
    // 0x0000FFFF, which is not negative and passes as success. The caller reads the low half as a
    // signed short.
    static HRESULT Result(int c) { return static_cast<HRESULT>(static_cast<USHORT>(static_cast<short>(c))); }

    // Sets the groups of a sorted listing: Computer, Home, Network and Trash, then the file
    // system, the mounts, folders and last files. AppendSortKey writes this number as the first
    // byte of its key, so it must fit a byte and agree with CompareItems.
    static int Rank(const ItemView& i) {
        if (i.type == kVirtual) return i.kind == vkComputer ? 0 : i.kind == vkNetwork ? 2 : 3;
        if (i.type == kRoot) return i.kind == rkHome ? 1 : i.kind == rkFileSystem ? 4 : 5;
        return i.facts.IsDir() ? 6 : 7;
    }
    static int CompareItems(const ItemView& a, const ItemView& b) {
        const int ra = Rank(a), rb = Rank(b);
        if (ra != rb) return ra < rb ? -1 : 1;
        if (a.type == kVirtual) return 0;
        return CompareNames(a.text, b.text);
    }

    // Mounts are named by where they lie: below /media or /run/media they are removable, elsewhere
    // local. Files are judged by name, folder state and the owner's execute bit, without reading
    // their contents.
    static std::string TypeOf(const Item& i) {
        if (i.type == kVirtual) return "System folder";
        if (i.type == kRoot) {
            if (i.kind == rkHome) return "System folder";
            if (i.kind == rkNetworkMount) return "Network drive";
            return Removable(i.text) ? "Removable disk" : "Local disk";
        }
        const bool dir = i.facts.IsDir();
        return TypeNameOf(KindOfName(i.text, dir, S_ISREG(i.facts.mode) && (i.facts.mode & S_IXUSR), false));
    }

    // `pathOf` gives the item's path, asked only when the disk must be looked at.
    template <class PathOf>
    static ULONG Attributes(const Item& item, ULONG wanted, const PathOf& pathOf) {
        ULONG a = 0;
        if (item.type == kVirtual) {
            a = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASPROPSHEET;
            // Trash is backed by a folder on disk, so its subfolders are looked for and not taken
            // for granted as with Computer and Network.
            if (item.kind == vkTrash) {
                a = SFGAO_FOLDER | SFGAO_DROPTARGET | SFGAO_HASPROPSHEET;
                if ((wanted & SFGAO_HASSUBFOLDER) && HasSubFolder(pathOf())) a |= SFGAO_HASSUBFOLDER;
            }
            return a & wanted;
        }
        // A fixed root counts as a folder whatever its facts say, so a mount that does not answer
        // keeps its folder attributes.
        const bool dir = item.type == kRoot || item.facts.IsDir();
        a = SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANLINK | SFGAO_HASPROPSHEET;
        if (dir) a |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_DROPTARGET;
        if (item.type == kFile) {
            a |= SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE;
            if (item.facts.flags & FileFacts::kLink) a |= SFGAO_LINK;
            if (item.text[0] == '.') a |= SFGAO_HIDDEN;
        } else if (Removable(item.text)) {
            a |= SFGAO_REMOVABLE;
        }
        // Asked only on request, as it costs a system call. Only these three codes say that
        // writing is refused; with others, such as ENOENT for an entry that is gone, the item is
        // not called read-only.
        if ((wanted & SFGAO_READONLY) && ::access(pathOf().c_str(), W_OK) != 0 &&
            (errno == EACCES || errno == EROFS || errno == EPERM))
            a |= SFGAO_READONLY;
        if ((wanted & SFGAO_HASSUBFOLDER) && dir && HasSubFolder(pathOf())) a |= SFGAO_HASSUBFOLDER;
        // An entry that no longer exists loses this bit in the result, and through the
        // intersection in GetAttributesOf the whole selection loses it.
        if (wanted & SFGAO_VALIDATE) {
            FileFacts now;
            if (!FactsOf(pathOf(), now))
                a &= ~SFGAO_VALIDATE;
            else
                a |= SFGAO_VALIDATE;
        }
        return a & wanted;
    }

    std::string SelfName() const {
        switch (place_.kind) {
            case PlaceKind::Desktop:
                return "Desktop";
            case PlaceKind::Computer:
                return "Computer";
            case PlaceKind::Network:
                return "Network";
            case PlaceKind::Folder:
                return place_.isTrashRoot ? "Trash" : utf8::FileNameToText(LastComponent(place_.path));
        }
        return {};
    }
    // The desktop has no path of its own in the namespace, so the home folder's path is given for
    // it. The other fixed places give the "::" form.
    std::string SelfParseName() const {
        switch (place_.kind) {
            case PlaceKind::Desktop:
                return HomeFolder();
            case PlaceKind::Computer:
                return "::" + GuidToString(CLSID_Computer);
            case PlaceKind::Network:
                return "::" + GuidToString(CLSID_Network);
            case PlaceKind::Folder:
                return place_.isTrashRoot ? "::" + GuidToString(CLSID_Trash) : place_.path;
        }
        return {};
    }

    Place place_;
};

// Builds the list of a path below a place, component by component; every component must exist.
HRESULT AppendPath(const Place& start, const std::string& rel, std::vector<Item>& items) {
    std::string path = start.path;
    std::size_t i = 0;
    // The end of the text counts as a last slash. For "/home/u/../v" from "/" the parts are an
    // empty one, which is skipped, then "home", "u", "..", which drops "u", and "v"; the items are
    // "home" and "v".
    while (i <= rel.size()) {
        std::size_t e = rel.find('/', i);
        if (e == std::string::npos) e = rel.size();
        const std::string part = rel.substr(i, e - i);
        i = e + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Climbing stops at the starting place: only entries added from this path may be
            // dropped, never the fixed items in front of them.
            if (items.empty() || items.back().type != kFile) return E_INVALIDARG;
            // Works on the text alone, so ".." after a link leads to the folder that holds the
            // link and not to the parent of its target.
            items.pop_back();
            path = path.substr(0, path.find_last_of('/'));
            // For "/home" the cut leaves nothing, which stands for the root.
            if (path.empty()) path = "/";
            continue;
        }
        Item it;
        it.type = kFile;
        it.text = part;
        path = JoinPath(path, part);
        if (!FactsOf(path, it.facts)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        }
        items.push_back(it);
    }
    return S_OK;
}

LPITEMIDLIST ListOf(const std::vector<Item>& items) {
    // Starts from an empty list, so no items at all give the list of the desktop itself.
    LPITEMIDLIST list = ILCombine(nullptr, nullptr);
    for (const Item& it : items) {
        LPITEMIDLIST one = EncodeItem(it);
        // When either part is missing the result is null, and both parts are still released before
        // the loop gives up.
        LPITEMIDLIST joined = one && list ? ILCombine(list, one) : nullptr;
        ILFree(one);
        ILFree(list);
        list = joined;
        if (!list) return nullptr;
    }
    return list;
}

// Turns a text into an item list relative to this folder. The desktop takes the "::" form of a
// fixed place or an absolute path, a real folder takes only relative paths, and Computer and
// Network take nothing. *pidl stays null on each failure.
HRESULT Folder::ParseDisplayName(HWND, void*, const std::string& name, ULONG* eaten, LPITEMIDLIST* pidl,
                                 ULONG* attributes) {
    if (!pidl) return E_POINTER;
    *pidl = nullptr;
    std::vector<Item> items;
    if (place_.kind == PlaceKind::Desktop) {
        if (name.rfind("::{", 0) == 0) {
            // Takes the braced GUID behind the two colons: 36 characters and 2 braces make 38.
            const std::string id = name.substr(2, 38);
            bool found = false;
            for (VirtualKind k : {vkComputer, vkNetwork, vkTrash})
                if (id == GuidToString(ClsidOf(k))) {
                    items.push_back(VirtualItem(k));
                    found = true;
                }
            if (!found) return E_INVALIDARG;
        } else {
            const std::string local = LocalForm(name);
            if (local.empty() || local[0] != '/') return E_INVALIDARG;
            // Absolute paths hang below Computer and the file system, so "/etc/fonts" becomes four
            // items: Computer, "/", "etc" and "fonts". Every such path gets the same beginning,
            // which lets lists be compared level by level.
            items.push_back(VirtualItem(vkComputer));
            items.push_back(RootItem(rkFileSystem, "/"));
            Place root;
            root.kind = PlaceKind::Folder;
            root.path = "/";
            const HRESULT hr = AppendPath(root, local, items);
            if (FAILED(hr)) return hr;
        }
    } else if (place_.kind == PlaceKind::Folder) {
        const std::string local = LocalForm(name);
        if (local.empty() || local[0] == '/') return E_INVALIDARG;
        const HRESULT hr = AppendPath(place_, local, items);
        if (FAILED(hr)) return hr;
        // A text such as "." or "a/.." names this folder itself and leaves no item, which is
        // refused here.
        if (items.empty()) return E_INVALIDARG;
    } else {
        return E_INVALIDARG;
    }
    *pidl = ListOf(items);
    if (!*pidl) return E_OUTOFMEMORY;
    // A name is taken whole or refused, so on success all of it counts as read.
    if (eaten) *eaten = static_cast<ULONG>(name.size());
    if (attributes && *attributes) {
        // Attributes of the last item, asked of its parent.
        if (items.empty()) {
            *attributes &= SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
        } else {
            // Walks down to the place that holds the last item, since GetAttributesOf expects
            // lists relative to the folder it is asked of.
            Place parent = place_;
            for (std::size_t k = 0; k + 1 < items.size(); ++k) {
                Place next;
                ChildPlace(parent, items[k], next);
                parent = next;
            }
            Folder f(parent);
            LPITEMIDLIST lastId = EncodeItem(items.back());
            LPCITEMIDLIST ids[] = {lastId};
            f.GetAttributesOf(1, ids, attributes);
            ILFree(lastId);
        }
    }
    return S_OK;
}

}  // namespace

// Folder is local to this source file, so other code gets at its Place through here. Returns false
// for a null folder or another implementation, and then leaves `place` as it was.
bool PlaceOfFolder(const IShellFolderPtr& folder, Place& place) {
    auto f = std::dynamic_pointer_cast<Folder>(folder);
    if (!f) return false;
    place = f->place();
    return true;
}

// Where a special folder's path lies: the user directories of ~/.config/user-dirs.dirs.
std::string UserDir(const char* key, const char* fallback) {
    const std::string home = HomeFolder();
    std::string config;
    const ShellEnvironment env = GetShellEnvironment();
    // The variable is ignored when the shell environment sets its own home, so that the real
    // user's configuration does not mix with it. A value that is not an absolute path is passed
    // over too.
    const char* xdg = env.home.empty() ? std::getenv("XDG_CONFIG_HOME") : nullptr;
    config = xdg && *xdg == '/' ? std::string(xdg) : JoinPath(home, ".config");
    std::ifstream in(JoinPath(config, "user-dirs.dirs"));
    std::string line;
    // The "=" belongs to the prefix, so that a key does not match a longer one that begins the
    // same way.
    const std::string prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::string v = line.substr(prefix.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // A line XDG_DOCUMENTS_DIR="$HOME/Docs" loses its quotes above, then its first five
        // characters give way to the home folder, leaving home + "/Docs".
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        // A value that is still not absolute is skipped, and the search goes on. With no usable
        // line, or no file at all, the fallback below home is used.
        if (!v.empty() && v[0] == '/') return v;
    }
    return JoinPath(home, fallback);
}

}  // namespace shell

using namespace shell;

HRESULT SHGetDesktopFolder(IShellFolderPtr* folder) {
    if (!folder) return E_POINTER;
    *folder = std::make_shared<Folder>(Place{});
    return S_OK;
}

// Each case either puts fixed items into `items` or sets `path`. A path wins and must be an
// existing folder; otherwise the items are joined into a list.
HRESULT SHGetSpecialFolderLocation(HWND, int csidl, LPITEMIDLIST* pidl) {
    if (!pidl) return E_POINTER;
    *pidl = nullptr;
    std::vector<Item> items;
    std::string path;
    const std::string home = HomeFolder();
    std::string config;
    {
        const ShellEnvironment env = GetShellEnvironment();
        const char* xdg = env.home.empty() ? std::getenv("XDG_CONFIG_HOME") : nullptr;
        config = xdg && *xdg == '/' ? std::string(xdg) : JoinPath(home, ".config");
    }
    std::string data;
    {
        const ShellEnvironment env = GetShellEnvironment();
        const char* xdg = env.home.empty() ? std::getenv("XDG_DATA_HOME") : nullptr;
        data = xdg && *xdg == '/' ? std::string(xdg) : JoinPath(home, ".local/share");
    }
    switch (csidl) {
        case CSIDL_DESKTOP:
            // Neither items nor a path: the empty list that ListOf then builds is the desktop, the
            // root of the namespace.
            break;
        case CSIDL_DRIVES:
            items.push_back(VirtualItem(vkComputer));
            break;
        case CSIDL_NETWORK:
            items.push_back(VirtualItem(vkNetwork));
            break;
        case CSIDL_BITBUCKET:
            items.push_back(VirtualItem(vkTrash));
            break;
        case CSIDL_PROFILE:
            items.push_back(RootItem(rkHome, home));
            // A mode of 0 means that the facts of the home folder could not be read, since a real
            // entry has its type bits set.
            if (!items.back().facts.mode) return E_FAIL;
            break;
        case CSIDL_PERSONAL:
            path = UserDir("XDG_DOCUMENTS_DIR", "Documents");
            break;
        case CSIDL_DESKTOPDIRECTORY:
            path = UserDir("XDG_DESKTOP_DIR", "Desktop");
            break;
        case CSIDL_TEMPLATES:
            path = UserDir("XDG_TEMPLATES_DIR", "Templates");
            break;
        case CSIDL_APPDATA:
            path = config;
            break;
        case CSIDL_PROGRAMS:
        case CSIDL_STARTMENU:
            path = JoinPath(data, "applications");
            break;
        case CSIDL_STARTUP:
            path = JoinPath(config, "autostart");
            break;
        case CSIDL_FONTS:
            path = JoinPath(data, "fonts");
            break;
        case CSIDL_COMMON_PROGRAMS:
        case CSIDL_COMMON_STARTMENU:
            path = "/usr/share/applications";
            break;
        case CSIDL_COMMON_STARTUP:
            path = "/etc/xdg/autostart";
            break;
        default:
            return E_FAIL;
    }
    if (!path.empty()) {
        FileFacts f;
        // The folder is not created here; a user without an autostart folder, for example, gets
        // E_FAIL.
        if (!FactsOf(path, f) || !f.IsDir()) return E_FAIL;
        IShellFolderPtr desktop;
        SHGetDesktopFolder(&desktop);
        // Going through the desktop gives the same list that SHParseDisplayName gives for this
        // path, beginning with Computer and the file system.
        return desktop->ParseDisplayName(nullptr, nullptr, path, nullptr, pidl, nullptr);
    }
    *pidl = ListOf(items);
    return *pidl ? S_OK : E_OUTOFMEMORY;
}

// The list must start at the desktop. Places without a path, such as Computer or Network, give
// FALSE, and *path is then left alone.
BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, std::string* path) {
    Place place;
    Item last;
    bool hasLast = false;
    if (!pidl || !path || !ResolveList(Place{}, pidl, place, &last, &hasLast) ||
        place.kind != PlaceKind::Folder)
        return FALSE;
    *path = place.path;
    return TRUE;
}

HRESULT SHParseDisplayName(const std::string& name, LPITEMIDLIST* pidl) {
    IShellFolderPtr desktop;
    SHGetDesktopFolder(&desktop);
    return desktop->ParseDisplayName(nullptr, nullptr, name, nullptr, pidl, nullptr);
}

}  // namespace win
