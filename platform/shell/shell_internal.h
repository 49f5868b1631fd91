// Inside the shell: the item data format, places in the namespace and the facts of an item that
// icons, details and verbs need.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/shellapi.h"
#include "platform/shell/shlobj.h"

namespace win::shell {

// ---- Item data ----
// Virtual item:   [kVirtual][VirtualKind]
// Root item:      [kRoot][RootKind][FileFacts][path bytes]      a place that carries its own path
// File item:      [kFile][FileFacts][name bytes]
enum ItemType : BYTE { kVirtual = 0x51, kRoot = 0x52, kFile = 0x53 };
enum VirtualKind : BYTE { vkComputer = 1, vkNetwork = 2, vkTrash = 3 };
enum RootKind : BYTE { rkHome = 1, rkFileSystem = 2, rkMount = 3, rkNetworkMount = 4 };

// What enumeration learnt of an entry, kept in its item so that attributes and details need no
// second look at the disk. Listing a folder reads only its entries: where an entry tells its own
// type, the facts hold that type alone (kUnread) and the rest is read when a detail asks for it
// (ReadFacts); links and entries of unknown type are read at once.
struct FileFacts {
    std::uint32_t mode = 0;  // st_mode (of the target for a link that leads somewhere)
    std::uint8_t flags = 0;  // kLink, kBroken, kUnread
    std::uint64_t size = 0;
    std::int64_t mtimeSec = 0;
    std::uint32_t mtimeNsec = 0;
    static constexpr std::uint8_t kLink = 1;
    static constexpr std::uint8_t kBroken = 2;
    static constexpr std::uint8_t kUnread = 4;  // the type bits of `mode` only; no size, time or permissions
    static constexpr std::size_t kBytes = 25;
    bool IsDir() const;
};

struct Item {
    ItemType type = kFile;
    BYTE kind = 0;
    FileFacts facts;
    std::string text;  // path of a root item, name of a file item
};

// An item read in place: its text a view into the item data (valid while the data lives).
struct ItemView {
    ItemType type = kFile;
    BYTE kind = 0;
    FileFacts facts;
    std::string_view text;
};

// Reads and checks an item in place, copying nothing; DecodeItem is the same into an owned Item.
bool ViewItem(const SHITEMID* id, ItemView& item);
bool DecodeItem(const SHITEMID* id, Item& item);
// A new one-item list in the shell allocator.
LPITEMIDLIST EncodeItem(const Item& item);
// Facts of a path (lstat, then stat through a link); false when it does not exist.
bool FactsOf(const std::string& path, FileFacts& facts);
bool FactsAt(int dirFd, const char* name, FileFacts& facts);
// The facts of an entry from its directory entry alone, when the entry tells its type and is no
// link (kUnread set); false when the disk must be asked.
bool FactsOfEntry(unsigned char entryType, FileFacts& facts);
// Facts that enumeration left unread are read from `path`; a file gone meanwhile keeps them unread.
void ReadFacts(const std::string& path, FileFacts& facts);

// ---- Places ----
enum class PlaceKind { Desktop, Computer, Network, Folder };
struct Place {
    PlaceKind kind = PlaceKind::Desktop;
    std::string path;      // Folder: the raw path
    bool inTrash = false;  // Folder: the trash or a folder inside it
    bool isTrashRoot = false;
};

// The place an item of `parent` names; false when the item does not belong there.
bool ChildPlace(const Place& parent, const Item& item, Place& out);
// The place and the last item of a relative list; `last` is empty for an empty list.
bool ResolveList(const Place& start, LPCITEMIDLIST pidl, Place& place, Item* last, bool* hasLast);

// The facts of an absolute list's item for icons and types: false for an invalid list.
struct ItemFacts {
    bool folder = false;
    bool virtualPlace = false;
    bool drive = false;
    bool executable = false;
    std::string path;  // raw path of a file-system item
    std::string name;  // display name
};
bool FactsOfAbsolute(LPCITEMIDLIST pidl, ItemFacts& facts);

// ---- Kinds and type names (shared with SHGetFileInfo) ----
ShellIconKind KindOfName(std::string_view name, bool folder, bool executable, bool open);
const char* TypeNameOf(ShellIconKind kind);

// ---- Paths ----
// "X:\dir\file" and "\dir" forms become local "/dir/file" paths.
std::string LocalForm(std::string_view path);
std::string JoinPath(const std::string& dir, const std::string& name);
std::string TrashFolder();
std::string HomeFolder();

// Case-insensitive comparison of two names (code points, letters of Latin-1 and Cyrillic folded),
// then by bytes.
int CompareNames(std::string_view a, std::string_view b);
// Appends the letters of `name` folded as CompareNames folds them, each in UTF-8: two names'
// foldings compare byte by byte as CompareNames compares the names before it looks at their bytes.
void AppendFoldedName(std::string_view name, std::string& out);

}  // namespace win::shell
