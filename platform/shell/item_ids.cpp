// The shell allocator, item id lists, item data and places, paths and the shell's environment.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/shell/shell_internal.h"
#include "platform/sys/utf8.h"

namespace win {

// Interface ids are compared by value, so these constants must keep the standard COM and shell
// values exactly.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IShellFolder2 = {0x93F2F68C, 0x1D1B, 0x11D3, {0xA3, 0x0E, 0x00, 0xC0, 0x4F, 0x79, 0xAB, 0xD1}};
const IID IID_IShellDetails = {0x000214EC, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IContextMenu = {0x000214E4, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IContextMenu2 = {0x000214F4, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IEnumIDList = {0x000214F2, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// Our own class ids for the virtual folders.
const CLSID CLSID_Computer = {0x5A1C0D31, 0x7E52, 0x4C0B, {0x9B, 0x41, 0x51, 0x0E, 0x2F, 0x6A, 0x01, 0x11}};
const CLSID CLSID_Network = {0x5A1C0D31, 0x7E52, 0x4C0B, {0x9B, 0x41, 0x51, 0x0E, 0x2F, 0x6A, 0x01, 0x12}};
const CLSID CLSID_Trash = {0x5A1C0D31, 0x7E52, 0x4C0B, {0x9B, 0x41, 0x51, 0x0E, 0x2F, 0x6A, 0x01, 0x0A}};

// The text takes 38 characters plus the terminating zero, so the 40-byte buffer always holds it.
// Hex digits are upper case and zero-padded, which gives equal GUIDs equal text.
std::string GuidToString(const GUID& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buf;
}

// Accepts a plain system error code as well as an HRESULT. A value of the form 0x8007xxxx is cut
// down to its low 16 bits first, so 0x80070005 becomes 5 and gives "Access is denied."; anything
// else is looked up whole.
std::string SysErrorText(HRESULT hr) {
    const DWORD code = (static_cast<DWORD>(hr) & 0xFFFF0000u) == 0x80070000u ? static_cast<DWORD>(hr) & 0xFFFF
                                                                             : static_cast<DWORD>(hr);
    switch (code) {
        case ERROR_SUCCESS:
            return "The operation completed successfully.";
        case ERROR_FILE_NOT_FOUND:
            return "The system cannot find the file specified.";
        case ERROR_PATH_NOT_FOUND:
            return "The system cannot find the path specified.";
        case ERROR_ACCESS_DENIED:
            return "Access is denied.";
        case ERROR_INVALID_HANDLE:
            return "The handle is invalid.";
        case ERROR_NOT_ENOUGH_MEMORY:
            return "Not enough storage is available to process this command.";
        case ERROR_NOT_SAME_DEVICE:
            return "The system cannot move the file to a different disk drive.";
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return "Cannot create a file when that file already exists.";
        case ERROR_INVALID_PARAMETER:
            return "The parameter is incorrect.";
        case ERROR_DIR_NOT_EMPTY:
            return "The directory is not empty.";
        case ERROR_CANCELLED:
            return "The operation was canceled by the user.";
        default:
            break;
    }
    // Failures outside the 0x8007 range, such as E_NOTIMPL, can only be recognised by the full
    // value. The casts make the signed HRESULT constants match the unsigned switch type.
    switch (static_cast<DWORD>(hr)) {
        case static_cast<DWORD>(E_NOTIMPL):
            return "Not implemented";
        case static_cast<DWORD>(E_NOINTERFACE):
            return "No such interface supported";
        case static_cast<DWORD>(E_POINTER):
            return "Invalid pointer";
        case static_cast<DWORD>(E_OUTOFMEMORY):
            return "Not enough storage is available to complete this operation.";
        case static_cast<DWORD>(E_INVALIDARG):
            return "The parameter is incorrect.";
        default:
            break;
    }
    return "Unspecified error";
}

namespace {
std::atomic<UINT> g_errorMode{0};
}
// Swaps in one atomic step, so the caller gets exactly the mode it replaced and can put it back
// later.
UINT SetErrorMode(UINT mode) {
    return g_errorMode.exchange(mode);
}

// ---- The allocator ----

namespace {

// Counts live blocks: Alloc raises it, Free lowers it, and Realloc of an existing block leaves it
// alone because one block stays one block.
std::atomic<std::size_t> g_blocks{0};

// Each block carries its size in front of it.
class ShellMalloc final : public IMalloc {
public:
    // The header is a full maximum alignment wide, though it stores just a size_t, so that the
    // pointer handed out is as well aligned as the one from malloc.
    static constexpr std::size_t kHeader = alignof(std::max_align_t);
    void* Alloc(std::size_t size) override {
        auto* raw = static_cast<unsigned char*>(std::malloc(size + kHeader));
        if (!raw) return nullptr;
        std::memcpy(raw, &size, sizeof size);
        ++g_blocks;
        return raw + kHeader;
    }
    // The header moves along with the contents, so only the stored size has to be rewritten. On
    // failure the old block stays valid, keeps its old size and still belongs to the caller.
    void* Realloc(void* block, std::size_t size) override {
        if (!block) return Alloc(size);
        auto* raw = static_cast<unsigned char*>(block) - kHeader;
        auto* grown = static_cast<unsigned char*>(std::realloc(raw, size + kHeader));
        if (!grown) return nullptr;
        std::memcpy(grown, &size, sizeof size);
        return grown + kHeader;
    }
    // The pointer must have come from this allocator: the real start of the block lies kHeader
    // bytes earlier, and a plain malloc pointer would be freed at the wrong address.
    void Free(void* block) override {
        if (!block) return;
        --g_blocks;
        std::free(static_cast<unsigned char*>(block) - kHeader);
    }
    std::size_t GetSize(void* block) override {
        if (!block) return static_cast<std::size_t>(-1);
        std::size_t size;
        std::memcpy(&size, static_cast<unsigned char*>(block) - kHeader, sizeof size);
        return size;
    }
};

// Created on first use, which C++ makes thread-safe. The list functions here all allocate from
// this one instance, so ILFree can release what any of them returned.
std::shared_ptr<ShellMalloc>& TheMalloc() {
    static auto m = std::make_shared<ShellMalloc>();
    return m;
}

}  // namespace

HRESULT SHGetMalloc(std::shared_ptr<IMalloc>* malloc) {
    if (!malloc) return E_POINTER;
    *malloc = TheMalloc();
    return S_OK;
}

// The number of blocks handed out and not yet freed. If it is higher after a balanced piece of
// work than before, an id list or other block was not released.
std::size_t ShellAllocatedBlocks() {
    return g_blocks.load();
}

// Walks the items by their cb, which counts its own two bytes, up to the zero cb that ends the
// list. Items of 10 and 20 bytes give 32 with the terminator; an empty list gives 2 and null gives
// 0. The list must be terminated, as nothing else bounds the walk.
UINT ILGetSize(LPCITEMIDLIST pidl) {
    if (!pidl) return 0;
    const auto* p = reinterpret_cast<const BYTE*>(pidl);
    UINT size = 0;
    for (;;) {
        USHORT cb;
        // Items are packed without padding, so a cb may sit at an odd address; memcpy reads it
        // without an alignment requirement.
        std::memcpy(&cb, p + size, sizeof cb);
        if (cb == 0) break;
        size += cb;
    }
    return size + 2;
}

// The copy belongs to the caller, who releases it with ILFree. Null comes back for a null list and
// also when the allocation fails.
LPITEMIDLIST ILClone(LPCITEMIDLIST pidl) {
    if (!pidl) return nullptr;
    const UINT size = ILGetSize(pidl);
    void* block = TheMalloc()->Alloc(size);
    if (block) std::memcpy(block, pidl, size);
    return static_cast<LPITEMIDLIST>(block);
}

// Takes the first list without its terminator and the second with it: lists of 12 and 22 bytes
// give 10 + 22 = 32. A null list counts as empty, so two nulls still give a valid empty list. Both
// inputs stay with their owners.
LPITEMIDLIST ILCombine(LPCITEMIDLIST first, LPCITEMIDLIST second) {
    const UINT a = first ? ILGetSize(first) - 2 : 0;
    const UINT b = second ? ILGetSize(second) : 2;
    auto* block = static_cast<BYTE*>(TheMalloc()->Alloc(a + b));
    if (!block) return nullptr;
    if (a) std::memcpy(block, first, a);
    if (second)
        std::memcpy(block + a, second, b);
    else
        block[a] = block[a + 1] = 0;
    return reinterpret_cast<LPITEMIDLIST>(block);
}

void ILFree(LPITEMIDLIST pidl) {
    TheMalloc()->Free(pidl);
}

// ---- The environment ----

namespace {
std::mutex g_envMutex;
ShellEnvironment g_env;
}  // namespace

void SetShellEnvironment(const ShellEnvironment& env) {
    std::lock_guard lock(g_envMutex);
    g_env = env;
}

// Returns a copy made under the lock, so a caller can keep using its strings while another thread
// sets a new environment. The lock is released on return, which lets callers fetch it again.
ShellEnvironment GetShellEnvironment() {
    std::lock_guard lock(g_envMutex);
    return g_env;
}

namespace shell {

namespace {

// Numbers are stored in the byte order of the machine, and Get reads them back the same way.
void PutU32(std::string& s, std::uint32_t v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void PutU64(std::string& s, std::uint64_t v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T>
T Get(const BYTE* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// The layout is packed: mode at 0, flags at 4, size at 5, seconds at 13, nanoseconds at 21, 25
// bytes in all. DecodeFacts reads by these offsets and EncodeItem reserves FileFacts::kBytes for
// them, so all three must change together.
std::string EncodeFacts(const FileFacts& f) {
    std::string s;
    PutU32(s, f.mode);
    s.push_back(static_cast<char>(f.flags));
    PutU64(s, f.size);
    PutU64(s, static_cast<std::uint64_t>(f.mtimeSec));
    PutU32(s, f.mtimeNsec);
    return s;
}
FileFacts DecodeFacts(const BYTE* p) {
    FileFacts f;
    f.mode = Get<std::uint32_t>(p);
    f.flags = p[4];
    f.size = Get<std::uint64_t>(p + 5);
    f.mtimeSec = static_cast<std::int64_t>(Get<std::uint64_t>(p + 13));
    f.mtimeNsec = Get<std::uint32_t>(p + 21);
    return f;
}

// Leaves the flags untouched, because FactsAt sets the link flags before calling it.
void FillFacts(const struct stat& st, FileFacts& f) {
    f.mode = st.st_mode;
    f.size = static_cast<std::uint64_t>(st.st_size);
    f.mtimeSec = st.st_mtim.tv_sec;
    f.mtimeNsec = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
}

}  // namespace

// A link to a directory counts as a directory, since FactsAt stores the mode of the target.
bool FileFacts::IsDir() const {
    return S_ISDIR(mode) && !(flags & kBroken);
}

// Checks one item and splits it without copying: item.text points into the id's own bytes and is
// valid only as long as the list. On false the view may be partly filled.
bool ViewItem(const SHITEMID* id, ItemView& item) {
    const auto* p = reinterpret_cast<const BYTE*>(id);
    const USHORT cb = Get<USHORT>(p);
    // Two bytes of cb and one of type are the least an item can have; this also refuses the
    // terminator, whose cb is 0.
    if (cb < 3) return false;
    const BYTE* d = p + 2;
    const std::size_t n = cb - 2u;
    item = ItemView{};
    item.type = static_cast<ItemType>(d[0]);
    switch (d[0]) {
        case kVirtual:
            if (n != 2 || d[1] < vkComputer || d[1] > vkTrash) return false;
            item.kind = d[1];
            return true;
        case kRoot:
            // Asks for type, kind, the facts and at least one byte of path, so looking at text[0]
            // below stays within the item.
            if (n < 2 + FileFacts::kBytes + 1 || d[1] < rkHome || d[1] > rkNetworkMount) return false;
            item.kind = d[1];
            item.facts = DecodeFacts(d + 2);
            item.text = std::string_view(reinterpret_cast<const char*>(d + 2 + FileFacts::kBytes),
                                         n - 2 - FileFacts::kBytes);
            return item.text[0] == '/';
        case kFile:
            if (n < 1 + FileFacts::kBytes + 1) return false;
            item.facts = DecodeFacts(d + 1);
            item.text = std::string_view(reinterpret_cast<const char*>(d + 1 + FileFacts::kBytes),
                                         n - 1 - FileFacts::kBytes);
            // The name must be a single path component. ChildPlace appends it to the parent's
            // path, where a slash or ".." would lead to another folder, and a zero byte would cut
            // the path short in system calls.
            return item.text.find('/') == std::string_view::npos &&
                   item.text.find('\0') == std::string_view::npos && item.text != "." && item.text != "..";
        default:
            return false;
    }
}

// Like ViewItem, but the text is copied, so the item may outlive the list. The item is filled in
// even when the result is false, so test the result first.
bool DecodeItem(const SHITEMID* id, Item& item) {
    ItemView view;
    const bool ok = ViewItem(id, view);
    item = Item{};
    item.type = view.type;
    item.kind = view.kind;
    item.facts = view.facts;
    item.text.assign(view.text);
    return ok;
}

// Builds a list of one item plus terminator, which the caller frees with ILFree. A file "a.txt"
// with 25 bytes of facts has 1 + 25 + 5 = 31 bytes of data, a cb of 33 and a block of 35. The
// contents are not checked here; ViewItem does that on reading.
LPITEMIDLIST EncodeItem(const Item& item) {
    const std::size_t facts = item.type == kVirtual ? 0 : FileFacts::kBytes;
    const std::size_t data =
        1 + (item.type == kFile ? 0 : 1) + facts + (item.type == kVirtual ? 0 : item.text.size());
    // cb is a 16-bit field, so a longer item cannot be expressed and yields null rather than a
    // truncated size.
    if (data + 2 > 0xFFFF) return nullptr;
    const USHORT cb = static_cast<USHORT>(data + 2);
    std::shared_ptr<IMalloc> m;
    SHGetMalloc(&m);
    auto* block = static_cast<BYTE*>(m->Alloc(cb + 2u));
    if (!block) return nullptr;
    std::memcpy(block, &cb, 2);
    BYTE* p = block + 2;
    *p++ = static_cast<BYTE>(item.type);
    if (item.type != kFile) *p++ = item.kind;
    if (item.type != kVirtual) {
        const std::string f = EncodeFacts(item.facts);
        std::memcpy(p, f.data(), f.size());
        p += f.size();
        std::memcpy(p, item.text.data(), item.text.size());
    }
    block[cb] = block[cb + 1] = 0;
    return reinterpret_cast<LPITEMIDLIST>(block);
}

bool FactsOf(const std::string& path, FileFacts& facts) {
    return FactsAt(AT_FDCWD, path.c_str(), facts);
}

// Looks at the entry itself first and then, for a link, at its target. A link that resolves
// carries the target's mode, size and time plus kLink. On false the facts are left cleared.
bool FactsAt(int dirFd, const char* name, FileFacts& facts) {
    struct stat st {};
    facts = FileFacts{};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        facts.flags = FileFacts::kLink;
        struct stat target {};
        if (::fstatat(dirFd, name, &target, 0) == 0) {
            FillFacts(target, facts);
            return true;
        }
        // Any failure to reach the target counts as broken, not just a missing one. The facts are
        // then those of the link itself.
        facts.flags |= FileFacts::kBroken;
    }
    FillFacts(st, facts);
    return true;
}

// Derives facts from the d_type of a directory entry alone, without a stat call. The mode holds
// just the file type, with no permissions, and size and time stay unset; kUnread marks this so
// that ReadFacts can complete them.
bool FactsOfEntry(unsigned char entryType, FileFacts& facts) {
    facts = FileFacts{};
    switch (entryType) {
        case DT_REG:
            facts.mode = S_IFREG;
            break;
        case DT_DIR:
            facts.mode = S_IFDIR;
            break;
        case DT_FIFO:
            facts.mode = S_IFIFO;
            break;
        case DT_SOCK:
            facts.mode = S_IFSOCK;
            break;
        case DT_CHR:
            facts.mode = S_IFCHR;
            break;
        case DT_BLK:
            facts.mode = S_IFBLK;
            break;
        default:  // a link (its target decides) or a file system that does not tell
            return false;
    }
    facts.flags = FileFacts::kUnread;
    return true;
}

void ReadFacts(const std::string& path, FileFacts& facts) {
    if (!(facts.flags & FileFacts::kUnread)) return;
    // Reads into a separate variable because FactsAt clears its output first. If the file cannot
    // be read, the known type and the kUnread flag survive and a later call tries again.
    FileFacts now;
    if (FactsOf(path, now)) facts = now;
}

// Decides which items may appear under which place and computes the path without touching the
// disk. A file item gives a place of kind Folder even if it is no directory, so callers must
// consult the item's facts.
bool ChildPlace(const Place& parent, const Item& item, Place& out) {
    // This clears out before parent is read, so the two must not be the same object; ResolveList
    // uses a separate variable for that reason.
    out = Place{};
    switch (parent.kind) {
        case PlaceKind::Desktop:
            if (item.type == kVirtual) {
                if (item.kind == vkComputer) out.kind = PlaceKind::Computer;
                if (item.kind == vkNetwork) out.kind = PlaceKind::Network;
                if (item.kind == vkTrash) {
                    out.kind = PlaceKind::Folder;
                    out.path = TrashFolder() + "/files";
                    // Only the top of the trash gets isTrashRoot. Folders below it inherit inTrash
                    // alone, in the Folder case.
                    out.inTrash = out.isTrashRoot = true;
                }
                return true;
            }
            if (item.type == kRoot && item.kind == rkHome) {
                out.kind = PlaceKind::Folder;
                out.path = item.text;
                return true;
            }
            return false;
        case PlaceKind::Computer:
            if (item.type != kRoot || (item.kind != rkFileSystem && item.kind != rkMount)) return false;
            out.kind = PlaceKind::Folder;
            out.path = item.text;
            return true;
        case PlaceKind::Network:
            if (item.type != kRoot || item.kind != rkNetworkMount) return false;
            out.kind = PlaceKind::Folder;
            out.path = item.text;
            return true;
        case PlaceKind::Folder:
            if (item.type != kFile) return false;
            out.kind = PlaceKind::Folder;
            out.path = JoinPath(parent.path, item.text);
            out.inTrash = parent.inTrash;
            return true;
    }
    return false;
}

// Follows the list item by item from start. A null or empty list succeeds with place equal to
// start and hasLast false. On failure, place and last keep the state reached by the items before
// the bad one.
bool ResolveList(const Place& start, LPCITEMIDLIST pidl, Place& place, Item* last, bool* hasLast) {
    place = start;
    if (hasLast) *hasLast = false;
    if (!pidl) return true;
    const auto* p = reinterpret_cast<const BYTE*>(pidl);
    for (;;) {
        const USHORT cb = Get<USHORT>(p);
        if (cb == 0) return true;
        Item item;
        if (!DecodeItem(reinterpret_cast<const SHITEMID*>(p), item)) return false;
        Place next;
        if (!ChildPlace(place, item, next)) return false;
        place = next;
        if (last) *last = item;
        if (hasLast) *hasLast = true;
        // The step is at least 3 bytes, as DecodeItem has refused anything smaller, so the loop
        // always moves forward.
        p += cb;
    }
}

bool FactsOfAbsolute(LPCITEMIDLIST pidl, ItemFacts& facts) {
    facts = ItemFacts{};
    Place place;
    Item last;
    bool hasLast = false;
    if (!ResolveList(Place{}, pidl, place, &last, &hasLast)) return false;
    // No item at all means the list names the starting place, the desktop.
    if (!hasLast) {
        facts.folder = facts.virtualPlace = true;
        facts.name = "Desktop";
        return true;
    }
    facts.folder = true;
    if (last.type == kVirtual) {
        facts.virtualPlace = true;
        facts.drive = last.kind != vkTrash;
        facts.name = last.kind == vkComputer ? "Computer" : last.kind == vkNetwork ? "Network" : "Trash";
        if (last.kind == vkTrash) facts.path = place.path;
        return true;
    }
    facts.path = place.path;
    if (last.type == kRoot) {
        facts.drive = last.kind != rkHome;
        facts.name = utf8::FileNameToText(last.text);
        return true;
    }
    facts.folder = last.facts.IsDir();
    // An item made from a directory entry has no permission bits yet, and the execute test below
    // needs them. The reading changes the local copy only, not the caller's list.
    if (!facts.folder && S_ISREG(last.facts.mode)) ReadFacts(place.path, last.facts);  // its permissions
    facts.executable = !facts.folder && (last.facts.mode & S_IXUSR) && S_ISREG(last.facts.mode);
    facts.name = utf8::FileNameToText(last.text);
    return true;
}

// Turns backslashes into slashes and drops a drive letter: "C:\dir\a" becomes "/dir/a". What
// followed a drive letter always ends up absolute, so "C:" gives "/" and "C:x" gives "/x".
std::string LocalForm(std::string_view path) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        p.erase(0, 2);
        if (p.empty() || p[0] != '/') p.insert(p.begin(), '/');
    }
    return p;
}

// Avoids a double slash when dir is the root: "/" and "a" give "/a". An empty dir gives "/a" too.
std::string JoinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The home set through SetShellEnvironment wins, then HOME, then "/". An empty HOME counts as
// unset.
std::string HomeFolder() {
    const ShellEnvironment env = GetShellEnvironment();
    if (!env.home.empty()) return env.home;
    const char* h = std::getenv("HOME");
    return h && *h ? h : "/";
}

std::string TrashFolder() {
    const ShellEnvironment env = GetShellEnvironment();
    if (!env.trashFolder.empty()) return env.trashFolder;
    // XDG_DATA_HOME is consulted only when no home was set explicitly; otherwise the trash would
    // land outside that home. A relative value is ignored, as the XDG rules ask. With "/d" the
    // result is "/d/Trash".
    if (env.home.empty()) {
        const char* d = std::getenv("XDG_DATA_HOME");
        if (d && *d == '/') return JoinPath(d, "Trash");
    }
    return JoinPath(HomeFolder(), ".local/share/Trash");
}

namespace {

// Maps to upper case for ASCII, Latin-1 and basic Cyrillic; other characters stay as they are.
// 0xF7 is the division sign, which sits among the letters but has no upper case. The last range
// lies 80 away from its capitals: 0x451 becomes 0x401.
char32_t Fold(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

}  // namespace

// Orders by folded code point, then by length, then by raw bytes. Because folding goes to upper
// case, "_" (0x5F) sorts after letters: "ab" comes before "a_".
int CompareNames(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (ca < 0x80 && cb < 0x80) {
            if (ca == cb) {  // most names of a folder share their first letters
                ++i;
                ++j;
                continue;
            }
            const char32_t fa = Fold(ca), fb = Fold(cb);
            if (fa != fb) return fa < fb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        // Reached when either side is not ASCII. utf8::Next moves i and j past the characters it
        // decodes, and they may advance by different amounts.
        const char32_t fa = Fold(utf8::Next(a, i)), fb = Fold(utf8::Next(b, j));
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // Names equal apart from case are told apart by their bytes, so "A" precedes "a" and 0 is
    // returned only for identical names. That keeps a sorted order definite.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Appends to out without clearing it. It uses the same Fold as CompareNames, so "aB" and "Ab" both
// add "AB"; the final byte comparison that separates such names there has no counterpart here.
void AppendFoldedName(std::string_view name, std::string& out) {
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(Fold(c)));
            ++i;
            continue;
        }
        utf8::Append(out, Fold(utf8::Next(name, i)));
    }
}

}  // namespace shell
}  // namespace win
