/*
 * Maps a path or an item id list to one of seven generic kinds, and turns kinds and files into
 * icons, image-list indexes and type names. Paths pass through Normal and Local first, then
 * ShellKindOf or KindOfFile picks the kind, with KindOfName deciding by extension. Picture draws
 * that kind in memory and KindIcon makes an icon of it, while FileIcon gets the picture an icon
 * file or the running program holds. The two system image lists are the only lasting state: they
 * are made on demand, filled once, and rely on the numeric value of a kind being its image index.
 */
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shell/shell_internal.h"
#include "platform/shell/shellapi.h"
#include "platform/sys/resources.h"

namespace win {
namespace {

// 64 MiB (67,108,864 bytes). ReadIco loads the whole file into memory, so larger files are refused
// before anything is allocated; a file of exactly this size still passes.
constexpr std::size_t kMaxIconFile = 64u << 20;
// Must equal the number of ShellIconKind values. A new kind also needs a name at the same position
// in TypeNameOf and a case in Picture, which otherwise draws it as a plain page.
constexpr int kKinds = 7;

// Null becomes the empty string, so callers need only one test for "no path". The helpers below
// look for '/' alone and expect a path that has been through here.
std::string Normal(const char* path) {
    std::string p = path ? path : "";
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// True for "C:" and "C:/", false for "C:/a" and for "C:a", whose third character is no slash.
bool IsDriveRoot(const std::string& p) {
    return p.size() >= 2 && p.size() <= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
           (p.size() == 2 || p[2] == '/');
}

// A drive-letter path "X:/rest" names "/rest".
std::string Local(const std::string& p) {
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        std::string rest = p.substr(2);
        // "C:/dir/a.txt" gives "/dir/a.txt", "C:a" gives "/a" and a bare "C:" gives "/". The
        // letter itself is dropped, so every drive letter leads to the same root.
        return rest.empty() || rest[0] != '/' ? "/" + rest : rest;
    }
    return p;
}

std::string Lower(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
    // UTF-8 names can be where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

ShellIconKind KindOfFile(const std::string& local) {
    const std::string ext = Lower(std::filesystem::path(local).extension().string());
    struct stat st {};
    // The disk is asked only for names without an extension, the one case where KindOfName looks
    // at the executable flag. stat follows links, so a link to a program counts as one; the
    // S_ISREG test keeps out directories, which usually carry the execute bit too.
    const bool executable =
        ext.empty() && ::stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
    return shell::KindOfName(local, false, executable, false);
}

// ---- The generic pictures, 32 x 32, straight alpha ----

struct Pic {
    // Zero-filled, so whatever a picture does not paint stays fully transparent.
    std::array<std::uint32_t, 32 * 32> px{};
    // Right and bottom are exclusive: Rect(2, 11, 30, 23) covers x 2 to 29 and y 11 to 22. Bounds
    // are clipped to the 32 x 32 area, and each painted pixel becomes opaque.
    void Rect(int l, int t, int r, int b, std::uint32_t rgb) {
        for (int y = std::max(t, 0); y < std::min(b, 32); ++y)
            for (int x = std::max(l, 0); x < std::min(r, 32); ++x)
                px[static_cast<std::size_t>(y * 32 + x)] = 0xFF000000u | rgb;
    }
    // The one-pixel border lies inside the bounds, so the same numbers as a preceding Rect outline
    // exactly that area.
    void Frame(int l, int t, int r, int b, std::uint32_t rgb) {
        Rect(l, t, r, t + 1, rgb);
        Rect(l, b - 1, r, b, rgb);
        Rect(l, t, l + 1, b, rgb);
        Rect(r - 1, t, r, b, rgb);
    }
    void Page() {
        Rect(6, 2, 26, 30, 0xFFFFFF);
        Frame(6, 2, 26, 30, 0x707070);
        Rect(20, 2, 26, 8, 0x000000);
        // Cuts the folded corner. Row y = 2 keeps one grey pixel (x = 20) and row y = 7 all six;
        // the rest of the square becomes transparent. The pixels are written directly because Rect
        // can paint only opaque ones.
        for (int y = 2; y < 8; ++y)
            for (int x = 20; x < 26; ++x)
                px[static_cast<std::size_t>(y * 32 + x)] = x - 20 < y - 2 + 1 ? 0xFFD0D0D0u : 0u;
    }
};

// Shapes are painted back to front, each covering what lies beneath, so the order of the calls
// within a case is part of the picture.
Pic Picture(ShellIconKind k) {
    Pic p;
    switch (k) {
        case ShellIconKind::Folder:
            p.Rect(2, 6, 13, 10, 0xD9A521);
            p.Rect(2, 9, 30, 27, 0xF0C850);
            p.Frame(2, 9, 30, 27, 0xB48C1E);
            break;
        case ShellIconKind::OpenFolder:
            p.Rect(2, 6, 13, 10, 0xD9A521);
            p.Rect(2, 9, 28, 27, 0xD9A521);
            p.Rect(6, 14, 31, 27, 0xF8DC78);
            p.Frame(6, 14, 31, 27, 0xB48C1E);
            break;
        case ShellIconKind::Drive:
            p.Rect(2, 11, 30, 23, 0xB4B4B4);
            p.Frame(2, 11, 30, 23, 0x505050);
            p.Rect(23, 17, 27, 20, 0x28C828);
            break;
        case ShellIconKind::Text:
            p.Page();
            // Four bars, at y = 11, 15, 19 and 23, each two pixels high.
            for (int y = 11; y < 27; y += 4) p.Rect(9, y, 23, y + 2, 0x646464);
            break;
        case ShellIconKind::Picture:
            p.Page();
            p.Rect(9, 12, 23, 26, 0x50A0E6);
            p.Rect(9, 20, 23, 26, 0x3CA03C);
            break;
        case ShellIconKind::Program:
            p.Rect(2, 5, 30, 27, 0x404040);
            p.Rect(3, 6, 29, 10, 0x0054A6);
            p.Rect(3, 10, 29, 26, 0xFFFFFF);
            break;
        case ShellIconKind::Document:
        default:
            p.Page();
            break;
    }
    return p;
}

// Makes a new icon at each call, which the receiver has to destroy.
HICON KindIcon(ShellIconKind k, bool small) {
    const Pic p = Picture(k);
    const int cx = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON),
              cy = GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON);
    return CreateIconFromPixels(32, 32, p.px.data(), cx, cy);
}

// The shared system lists, made on first use, their images added kind by kind when first asked.
struct SystemList {
    HIMAGELIST list = nullptr;
    bool filled = false;
};
// Returned by reference so that FillSystemList can set `filled` on the shared entry. The image
// size is read from the system metrics once, when the list is made; if creation fails, the next
// call tries again.
SystemList& SystemImages(bool small) {
    static SystemList lists[2];
    SystemList& l = lists[small ? 1 : 0];
    if (!l.list) {
        const int cx = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON),
                  cy = GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON);
        l.list = ImageList_Create(cx, cy, ILC_COLOR32 | ILC_MASK, kKinds, 4);
        ImageList_SetBkColor(l.list, CLR_NONE);
    }
    return l;
}
void FillSystemList(bool small) {
    SystemList& l = SystemImages(small);
    if (l.filled || !l.list) return;
    // Set before the loop, so the images are added once per list and repeated queries cannot
    // append them again.
    l.filled = true;
    // Adding in enum order is what lets SHGetFileInfo report a kind as its index: Drive has the
    // value 3 and goes in fourth, at index 3.
    for (int k = 0; k < kKinds; ++k) {
        HICON icon = KindIcon(static_cast<ShellIconKind>(k), small);
        ImageList_AddIcon(l.list, icon);
        if (icon) DestroyIcon(icon);
    }
}

// Any failure gives an empty vector, never a partly read file. The regular-file test comes first
// because opening a pipe or device could block or have no meaningful size.
std::vector<std::uint8_t> ReadIco(const std::string& local) {
    std::vector<std::uint8_t> out;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(local, ec)) return out;
    const auto size = std::filesystem::file_size(local, ec);
    if (ec || size > kMaxIconFile) return out;
    std::ifstream f(local, std::ios::binary);
    out.resize(static_cast<std::size_t>(size));
    if (!f.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()))) out.clear();
    return out;
}

bool IsProgramFile(const std::string& local) {
    std::error_code ec;
    // Compares the files themselves, not their names, so a link or another spelling of the
    // program's path also matches. A missing file sets `ec` and counts as no match.
    return std::filesystem::equivalent(local, "/proc/self/exe", ec) && !ec;
}

// The icons a file holds: an icon file's images count as one icon, the program file has its
// icon resource.
bool FileIcon(const std::string& local, int cx, int cy, HICON* icon) {
    // A null `icon` only asks whether there is one, and nothing is created. A true result may
    // still leave *icon null when creation fails, so callers test the handle as well.
    const std::string ext = Lower(std::filesystem::path(local).extension().string());
    if (ext == ".ico") {
        std::vector<std::uint8_t> d = ReadIco(local);
        const int k = ChooseIconImage(d.data(), d.size(), cx, cy);
        if (k < 0) return false;
        // Here cx and cy only steer the choice of image and are not passed on. SHGetFileInfo
        // therefore resizes the result with CopyImage, while ExtractIcon and ExtractIconEx hand it
        // out as it is.
        if (icon) *icon = CreateIconFromIcoData(d.data(), d.size(), k, 0, 0);
        return true;
    }
    if (IsProgramFile(local)) {
        HRSRC r = FindResourceA(nullptr, "MAINICON", RT_GROUP_ICON);
        if (!r) return false;
        if (icon) *icon = static_cast<HICON>(LoadImage(ProgramInstance(), "MAINICON", IMAGE_ICON, cx, cy, 0));
        return true;
    }
    return false;
}

}  // namespace

namespace shell {

ShellIconKind KindOfName(std::string_view name, bool folder, bool executable, bool open) {
    if (folder) return open ? ShellIconKind::OpenFolder : ShellIconKind::Folder;
    const auto slash = name.find_last_of('/');
    // The folder part is cut off first, so that the dot in "/a.d/readme" is not taken for an
    // extension.
    const std::string base(slash == std::string_view::npos ? name : name.substr(slash + 1));
    const auto dot = base.find_last_of('.');
    // A leading dot marks a hidden name, not an extension: ".bashrc" has none. Only the last part
    // counts, so "a.tar.gz" gives ".gz". The tables below must hold lower-case entries with their
    // dot.
    const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : Lower(base.substr(dot));
    static const char* const pictures[] = {".png", ".bmp", ".jpg", ".jpeg", ".gif", ".ico", ".tif", ".tiff"};
    static const char* const texts[] = {".txt", ".ini", ".log", ".cfg", ".csv", ".md", ".xml"};
    static const char* const programs[] = {".exe", ".com", ".bat", ".cmd", ".sh"};
    for (const char* e : pictures)
        if (ext == e) return ShellIconKind::Picture;
    for (const char* e : texts)
        if (ext == e) return ShellIconKind::Text;
    for (const char* e : programs)
        if (ext == e) return ShellIconKind::Program;
    // The execute bit decides only when there is no extension: an executable "tool" is a Program,
    // an executable "tool.py" stays a Document.
    if (ext.empty() && executable) return ShellIconKind::Program;
    return ShellIconKind::Document;
}

// Indexed by the enum value without a range check. The texts are static and must not be freed;
// both folder kinds share one.
const char* TypeNameOf(ShellIconKind kind) {
    static const char* const names[] = {"File",          "File folder", "File folder", "Local disk",
                                        "Text document", "Picture",     "Application"};
    return names[static_cast<int>(kind)];
}

}  // namespace shell

ShellIconKind ShellKindOf(const char* path, bool open) {
    const std::string p = Normal(path);
    // Tested before the directory check, because "/" and the local form of "C:/" are directories
    // too and would come out as Folder.
    if (IsDriveRoot(p) || p == "/") return ShellIconKind::Drive;
    std::error_code ec;
    if (std::filesystem::is_directory(Local(p), ec))
        return open ? ShellIconKind::OpenFolder : ShellIconKind::Folder;
    // A path that does not exist also ends here and is judged by its name alone.
    return KindOfFile(Local(p));
}

DWORD_PTR SHGetFileInfo(LPCSTR path, DWORD fileAttributes, SHFILEINFO* info, UINT infoSize, UINT flags) {
    const bool small = (flags & SHGFI_SMALLICON) != 0;
    const bool open = (flags & SHGFI_OPENICON) != 0;
    // Cleared before anything can fail, so a caller that gets 0 finds empty fields. The icon code
    // below also relies on hIcon starting out null.
    if (info && infoSize >= sizeof(SHFILEINFO)) *info = SHFILEINFO{};
    if (flags & SHGFI_PIDL) {
        // `path` is an absolute item id list of the shell namespace.
        shell::ItemFacts facts;
        if (!shell::FactsOfAbsolute(reinterpret_cast<LPCITEMIDLIST>(path), facts)) return 0;
        // Everything comes from the item's facts, and FileIcon is not consulted: an ".ico" file
        // named by an item list gets the generic Picture icon.
        const ShellIconKind kind = facts.drive
                                       ? ShellIconKind::Drive
                                       : shell::KindOfName(facts.name, facts.folder, facts.executable, open);
        if (info && infoSize >= sizeof(SHFILEINFO)) {
            if (flags & SHGFI_SYSICONINDEX) {
                FillSystemList(small);
                info->iIcon = static_cast<int>(kind);
            }
            if (flags & SHGFI_ICON) info->hIcon = KindIcon(kind, small);
            if (flags & SHGFI_DISPLAYNAME)
                std::snprintf(info->szDisplayName, sizeof info->szDisplayName, "%s", facts.name.c_str());
            if (flags & SHGFI_TYPENAME)
                std::snprintf(info->szTypeName, sizeof info->szTypeName, "%s",
                              facts.virtualPlace ? "System folder" : shell::TypeNameOf(kind));
            if (flags & SHGFI_ATTRIBUTES) info->dwAttributes = 0;
        } else if (flags & SHGFI_SYSICONINDEX) {
            // Without a usable `info` the caller still receives the list, so its images must be
            // there.
            FillSystemList(small);
        }
        return (flags & SHGFI_SYSICONINDEX) ? reinterpret_cast<DWORD_PTR>(SystemImages(small).list) : 1;
    }
    const std::string p = Normal(path);
    // Hands out the list without filling it. The handle stays the same when a later query for an
    // index adds the images.
    if (p.empty())
        return (flags & SHGFI_SYSICONINDEX) ? reinterpret_cast<DWORD_PTR>(SystemImages(small).list) : 0;

    ShellIconKind kind;
    std::error_code ec;
    const std::string local = Local(p);
    // The caller's attributes stand in for the disk, so the path need not exist. The folder bit
    // wins over the drive test: "C:/" with it set is a Folder.
    if (flags & SHGFI_USEFILEATTRIBUTES) {
        kind = (fileAttributes & FILE_ATTRIBUTE_DIRECTORY_SHELL)
                   ? (open ? ShellIconKind::OpenFolder : ShellIconKind::Folder)
                   : (IsDriveRoot(p) ? ShellIconKind::Drive : KindOfFile(local));
    } else {
        if (!IsDriveRoot(p) && !std::filesystem::exists(local, ec)) return 0;
        kind = ShellKindOf(path, open);
    }
    if (info && infoSize >= sizeof(SHFILEINFO)) {
        if (flags & SHGFI_SYSICONINDEX) {
            FillSystemList(small);
            info->iIcon = static_cast<int>(kind);
        }
        if (flags & SHGFI_ICON) {
            const int cx = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON),
                      cy = GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON);
            HICON own = nullptr;
            // Folders are left out so that a directory named "x.ico" is not treated as an icon
            // file, and with SHGFI_USEFILEATTRIBUTES there may be no file to read.
            if (!(flags & SHGFI_USEFILEATTRIBUTES) && kind != ShellIconKind::Folder &&
                kind != ShellIconKind::OpenFolder && FileIcon(local, cx, cy, &own) && own) {
                // An icon file or the program shows its own picture, at the list size.
                info->hIcon = static_cast<HICON>(CopyImage(own, IMAGE_ICON, cx, cy, LR_COPYDELETEORG));
                // LR_COPYDELETEORG disposes of `own` only when the copy succeeds. After a failure
                // it is destroyed here, and the null hIcon leads to the generic icon below.
                if (!info->hIcon) DestroyIcon(own);
            }
            if (!info->hIcon) info->hIcon = KindIcon(kind, small);
        }
        if (flags & SHGFI_DISPLAYNAME) {
            std::string name = std::filesystem::path(local).filename().string();
            // A path ending in a slash has no file name part: "C:/" becomes "/" locally and is
            // shown as "C:/". Longer names are cut to 259 bytes by snprintf.
            if (name.empty()) name = p;
            std::snprintf(info->szDisplayName, sizeof info->szDisplayName, "%s", name.c_str());
        }
        if (flags & SHGFI_TYPENAME) {
            std::snprintf(info->szTypeName, sizeof info->szTypeName, "%s", shell::TypeNameOf(kind));
        }
        if (flags & SHGFI_ATTRIBUTES) info->dwAttributes = 0;
    } else if (flags & SHGFI_SYSICONINDEX) {
        FillSystemList(small);
    }
    if (flags & SHGFI_SYSICONINDEX) return reinterpret_cast<DWORD_PTR>(SystemImages(small).list);
    return 1;
}

HICON ExtractIcon(HINSTANCE, LPCSTR file, UINT index) {
    if (!file) return nullptr;
    const std::string local = Local(Normal(file));
    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    // The count travels in the handle type: the result is 1 or 0, not an icon, and must not be
    // used or destroyed as one.
    if (index == 0xFFFFFFFFu)
        return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(FileIcon(local, cx, cy, nullptr) ? 1 : 0));
    if (index != 0) return nullptr;
    HICON icon = nullptr;
    return FileIcon(local, cx, cy, &icon) ? icon : nullptr;
}

UINT ExtractIconEx(LPCSTR file, int index, HICON* large, HICON* small, UINT icons) {
    if (!file) return 0;
    const std::string local = Local(Normal(file));
    // The count is given only when both arrays are null; index -1 with an array falls through to
    // the next test and returns 0.
    if (index == -1 && !large && !small) return FileIcon(local, 0, 0, nullptr) ? 1u : 0u;
    // A file has at most one icon, at index 0. On this return the caller's arrays are left
    // untouched.
    if (index != 0 || icons == 0) return 0;
    // Counts icons, not handles: a file that yields both a large and a small one still gives 1.
    // Only the first element of each array is written, whatever `icons` says.
    UINT got = 0;
    if (large) {
        *large = nullptr;
        if (FileIcon(local, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), large) && *large)
            got = 1;
    }
    if (small) {
        *small = nullptr;
        if (FileIcon(local, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), small) && *small)
            got = 1;
    }
    return got;
}

}  // namespace win
