// Loading a skin into the manager: the source (editor text, folder, packed file, stored skin), the
// images and textures, the section records with their inheritance, the constant indexes and the
// form shadows.
#include <algorithm>
#include <array>
#include <cerrno>
#include <concepts>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "framework/graphics/colors.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "framework/rtl/inifiles.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "skin/core/composition.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/description_index.h"
#include "skin/core/message_dlg.h"
#include "skin/core/png_image.h"
#include "skin/core/skin_loading.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skin_pack.h"
#include "skin/core/startup.h"
#include "skin/core/stored_skins.h"
#include "skin/core/utils.h"

namespace skin {

TsLoaderState::TWork::TWork() = default;
TsLoaderState::TWork::~TWork() = default;
TsLoaderState::TWork::TWork(TWork&&) noexcept = default;
TsLoaderState::TWork& TsLoaderState::TWork::operator=(TWork&&) noexcept = default;
TsLoaderState::TsLoaderState() = default;
TsLoaderState::~TsLoaderState() = default;

namespace {

// The loader's working state in the library's record. The description being loaded and the
// unpacked entries of a packed or stored skin live only while one load runs; the guard of every
// load releases them on every way out.
TsLoaderState& Loader() {
    return CoreState().Loader;
}

constexpr int kMaxFrames = 4096;

std::unique_ptr<fw::TMemIniFile> NewIni(fw::TStrings* lines) {
    auto ini = std::make_unique<fw::TMemIniFile>("");
    ini->SetCaseSensitive(true);
    if (lines != nullptr) ini->SetStrings(lines);
    return ini;
}

std::string Upper(const std::string& s) {
    return fw::UpperCase(s);
}

bool Contains(const std::string& s, const char* what) {
    return s.find(what) != std::string::npos;
}

// Whether a value may name an image file: every name the loader reads has an extension, so a value
// without a dot names none and is passed over without being upper-cased.
bool MayNameFile(const std::string& v) {
    return v.find('.') != std::string::npos;
}

// The substring of the 1-based columns from .. to (shorter or empty past the end).
std::string Columns(const std::string& v, int from, int to) {
    const auto start = static_cast<std::size_t>(from - 1);
    if (start >= v.size()) return std::string();
    return v.substr(start, static_cast<std::size_t>(to - from + 1));
}

std::int16_t Clamp16(int v, int lo, int hi) {
    return static_cast<std::int16_t>(std::clamp(v, lo, hi));
}

// Where a value of the description stands, for error messages.
std::string ValuePlace(const std::string& section, const std::string& key) {
    return "Options.dat, [" + EscapeName(section) + "] " + EscapeName(key);
}

// Runs f; an error of the framework gets the place in front of its message. The place is a
// routine that names it, called only when there is an error to name it in.
template <typename P, typename F>
requires std::invocable<P&>
auto InContext(P&& place, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (fw::Exception& e) {
        e.SetMessage(place() + ": " + e.Message());
        throw;
    }
}

// The most section and image indexes a skin may have: the indexes every form needs are kept in
// 16 bits (TConstantSkinData), so a larger index would name another section or image.
constexpr int kMaxSkinIndex = 32767;
// The most text of gradients a skin's sections may hold together (inherited ones are copied into
// every section that inherits them).
constexpr std::size_t kMaxGradientTextBytes = 16 * 1024 * 1024;

void ResetLoadState() {
    Loader().Work = TsLoaderState::TWork{};
}

// Whether the load has a skin description: an INI reader (an editor's push or a stored skin), or
// the text of a folder's or packed skin's description.
bool HasDescription() {
    return Loader().SkinFile != nullptr || Loader().Work.Text != nullptr;
}

// The description's index: made from its text when it was read, or from its INI reader.
const TDescriptionIndex& DescriptionText() {
    TsLoaderState& load = Loader();
    if (!load.Work.Text || load.Work.TextOf != load.SkinFile.get()) {
        load.Work.Text = std::make_unique<TDescriptionIndex>(*load.SkinFile);
        load.Work.TextOf = load.SkinFile.get();
    }
    return *load.Work.Text;
}

// A GLOBALINFO value of the description read as the INI reader reads it: as text, as an integer
// (hexadecimal after "$" or "0x"), or as a number with a fraction.
std::string GlobalString(const char* key, const std::string& def) {
    const TDescriptionIndex& text = DescriptionText();
    return text.ReadString(text.IndexOf("GLOBALINFO"), key, def);
}

int GlobalInteger(const char* key, int def) {
    const TDescriptionIndex& text = DescriptionText();
    return text.ReadInteger(text.IndexOf("GLOBALINFO"), key, def);
}

double GlobalFloat(const char* key, double def) {
    const std::string v = GlobalString(key, "");
    return v.empty() ? def : fw::StrToFloatDef(v, def);
}

TmvImageItem* PackedEntry(const std::string& upperName) {
    TsLoaderState& load = Loader();
    if (!load.Packed) return nullptr;
    if (load.Work.EntriesOf != load.Packed.get()) {
        load.Work.Entries.clear();
        for (auto& item : load.Packed->Files) load.Work.Entries.emplace(Upper(item.Name), &item);
        load.Work.EntriesOf = load.Packed.get();
    }
    const auto it = load.Work.Entries.find(upperName);
    return it == load.Work.Entries.end() ? nullptr : it->second;
}

// Whether a name stands for an entry directly in a folder: no folder, link or drive in it.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

// Where the skin folder is on disk, with a closing '/' (empty when it cannot be told). Another
// folder than the last starts its listing and its files read ahead afresh.
const std::string& FolderPath(const std::string& folder) {
    TsLoaderState::TWork& work = Loader().Work;
    if (work.ListedFolder != folder) {
        work.ListedFolder = folder;
        work.ListTried = work.Listed = false;
        work.ByName.clear();
        work.ByUpper.clear();
        work.ReadAhead.clear();
        work.ReadAheadBytes = 0;
        work.ListedPath = LocalPath(folder);
        if (!work.ListedPath.empty() && work.ListedPath.back() != '/') work.ListedPath += '/';
    }
    return work.ListedPath;
}

// Lists the folder of FolderPath: its entries by exact name, and by upper-cased name those whose
// spelling no other entry shares.
void ListFolder() {
    TsLoaderState::TWork& work = Loader().Work;
    work.ListTried = true;
    bool failed = false;
    DIR* dir = ::opendir(work.ListedPath.c_str());
    work.Listed = dir != nullptr;
    while (dir != nullptr) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (e == nullptr) {
            failed = errno != 0;
            break;
        }
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        // The kind as the listing gives it (a link is a link here, never what it points to);
        // a file system that does not give it is asked without following a link.
        bool regular = e->d_type == DT_REG;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            regular =
                ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
        }
        const auto [it, added] =
            work.ByName.try_emplace(e->d_name, TsLoaderState::TEntry{e->d_name, regular});
        if (!added) continue;
        // A spelling that two entries share stands for neither.
        const auto [upper, first] = work.ByUpper.try_emplace(Upper(it->first), &it->second);
        if (!first) upper->second = nullptr;
    }
    if (dir != nullptr) ::closedir(dir);
    if (failed) {
        work.Listed = false;
        work.ByName.clear();
        work.ByUpper.clear();
    }
}

// The entry of the skin folder that a plain name stands for: the exactly named one, or the one
// name that differs from it in case only; null for any other name, or when the folder could not
// be listed (the caller then searches the path as before).
const TsLoaderState::TEntry* FolderEntry(const std::string& folder, const std::string& name) {
    if (folder.empty() || !PlainName(name)) return nullptr;
    FolderPath(folder);
    TsLoaderState::TWork& work = Loader().Work;
    if (!work.ListTried) ListFolder();
    if (!work.Listed) return nullptr;
    if (const auto it = work.ByName.find(name); it != work.ByName.end()) return &it->second;
    // Written in another case: one entry of that spelling, or none.
    const auto it = work.ByUpper.find(Upper(name));
    return it == work.ByUpper.end() ? nullptr : it->second;
}

// The bytes of the regular file that a plain name names exactly, directly in the skin folder (a
// link there is not followed): all of them, or maxBytes + 1 for a larger file. Null when there is
// no such file or it cannot be read, and the caller then looks for the name as before (in another
// spelling, through a link, or to report what is wrong). Such a file stays inside the folder.
std::unique_ptr<fw::TMemoryStream> ReadInFolder(const std::string& folder, const std::string& name,
                                                std::int64_t maxBytes) {
    if (folder.empty() || !PlainName(name) || maxBytes < 0) return nullptr;
    const std::string& dir = FolderPath(folder);
    std::unique_ptr<fw::TMemoryStream> s;
    if (dir.empty() || ReadFileUpTo(dir + name, maxBytes, true, s) != 0) return nullptr;
    return s;
}

// The folder is listed afresh, and its files read again, by the next step that needs them.
void ForgetFolder() {
    TsLoaderState::TWork& work = Loader().Work;
    work.ListedFolder.clear();
    work.ListedPath.clear();
    work.ListTried = work.Listed = false;
    work.ByName.clear();
    work.ByUpper.clear();
    work.ReadAhead.clear();
    work.ReadAheadBytes = 0;
}

// Whether an image name of the skin's description leaves the skin's folder (the reason, or empty):
// a regular file directly in the listed folder stays inside it; any other name is looked at on
// disk. `entry` receives the folder's entry the name stands for (null for none).
std::string Outside(const std::string& folder, const std::string& name, const TsLoaderState::TEntry*& entry) {
    entry = FolderEntry(folder, name);
    if (entry != nullptr && entry->Regular) return std::string();
    return OutsideSkinFolder(folder, name);
}

// The file of a skin folder's image as the loader opens it, with the folder's entry for the name.
std::string ImagePath(const std::string& folder, const std::string& name,
                      const TsLoaderState::TEntry* entry) {
    if (entry != nullptr) return Loader().Work.ListedPath + entry->Name;
    return LocalPath(folder + name);
}

// A file read ahead of its loading step, by its name in the skin folder; null when there is none.
std::unique_ptr<fw::TMemoryStream>* ReadAheadOf(const std::string& fileName) {
    auto& readAhead = Loader().Work.ReadAhead;
    const auto it = readAhead.find(fileName);
    return it == readAhead.end() ? nullptr : &it->second;
}

// Takes a file read ahead of its loading step, when it fits in the budget left.
std::unique_ptr<fw::TMemoryStream> TakeReadAhead(const std::string& fileName, std::int64_t budget) {
    auto& readAhead = Loader().Work.ReadAhead;
    const auto it = readAhead.find(fileName);
    if (it == readAhead.end() || it->second->Size() > budget) return nullptr;
    auto s = std::move(it->second);
    readAhead.erase(it);
    return s;
}

// The bytes of an image: borrowed from a packed entry, or read from a file.
struct TImageData {
    std::unique_ptr<fw::TMemoryStream> Owned;
    fw::TMemoryStream* Stream = nullptr;
    std::string Name;  // the entry's name or the file's path
    bool FromEntry = false;
    explicit operator bool() const { return Stream != nullptr; }
    // "entry ..." or "file ...", for error messages.
    std::string Source() const { return (FromEntry ? "entry \"" : "file \"") + EscapeName(Name) + "\""; }
    fw::TMemoryStream* get() const { return Stream; }
};

// The key of the skin's description whose value names an image.
struct TNamedBy {
    const std::string& Section;
    const std::string& Key;
};

// Bytes of an image named by a description value: a packed entry whose upper-cased name equals the
// name exactly, or a file (the skin folder in front when the name holds no drive or root). A file
// is read only when it is a regular file; the bytes read from a skin's files are bounded. A name
// the skin's description gives (`by`) must stay inside the skin's folder: one that leaves it is
// not read, with a notice naming the key. The program's common sections may name any file.
TImageData ImageBytes(TsSkinManager* sm, const std::string& name, bool fromPack, const TNamedBy* by) {
    TImageData d;
    const std::string& folder = sm->SkinGlobals()->SkinPath;
    if (!fromPack && !folder.empty() && PlainName(name)) {
        // The file the name names exactly, directly in the folder, stays inside it: read ahead
        // while its header was checked, or read now.
        const std::int64_t budget = kMaxInflatedSkinBytes - Loader().Work.FileBytes;
        d.Owned = TakeReadAhead(name, budget);
        if (!d.Owned) d.Owned = ReadInFolder(folder, name, budget);
        if (d.Owned && d.Owned->Size() > budget) d.Owned.reset();  // refused below, with its reason
        if (d.Owned) {
            Loader().Work.FileBytes += d.Owned->Size();
            d.Stream = d.Owned.get();
            d.Name = Loader().Work.ListedPath + name;
            return d;
        }
    }
    const TsLoaderState::TEntry* entry = nullptr;
    if (by != nullptr) {
        const std::string outside =
            fromPack ? OutsideSkinFolder(std::string(), name) : Outside(folder, name, entry);
        if (!outside.empty()) {
            SkinNotice(1, ValuePlace(by->Section, by->Key) + ": image \"" + EscapeName(name) + "\" " +
                              outside + "; it is not read");
            return d;
        }
    }
    if (fromPack) {
        TmvImageItem* item = PackedEntry(name);
        if (item == nullptr || !Loader().Packed) return d;
        d.Stream = EntryData(*Loader().Packed, *item);
        d.Name = item->Name;
        d.FromEntry = true;
        return d;
    }
    const bool inFolder = !Contains(name, ":") && (name.empty() || name[0] != '/');
    // A name with a drive or a root is never an entry of the folder (nor is any name that the
    // check above found none for).
    if (by == nullptr && inFolder) entry = FolderEntry(folder, name);
    const std::int64_t budget = kMaxInflatedSkinBytes - Loader().Work.FileBytes;
    std::string local;
    if (entry != nullptr) {
        // A file of the listed folder: read while its header was checked, or read now.
        local = Loader().Work.ListedPath + entry->Name;
        d.Owned = TakeReadAhead(entry->Name, budget);
        if (!d.Owned) d.Owned = ReadSkinFile(local, budget);
    } else {
        const std::string path = inFolder ? folder + name : name;
        local = path;
        // A path that opens as written needs no search for the spelling of its names.
        if (!Contains(path, "\\") && !Contains(path, ":")) d.Owned = ReadSkinFile(path, budget);
        if (!d.Owned) {
            local = LocalPath(path);
            d.Owned = ReadSkinFile(local, budget);
        }
    }
    if (!d.Owned) return d;
    Loader().Work.FileBytes += d.Owned->Size();
    d.Stream = d.Owned.get();
    d.Name = std::move(local);
    return d;
}

// Sets every alpha byte of a 32-bit bitmap to 255.
void MakeOpaque(fw::TBitmap* bmp) {
    const int w = bmp->Width(), h = bmp->Height();
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint8_t*>(bmp->ScanLine(y));
        for (int x = 0; x < w; ++x) row[x * 4 + 3] = 255;
    }
}

// A 32-bit bitmap with every alpha byte 255, made from any bitmap.
void Make32(fw::TBitmap* bmp) {
    if (bmp->Empty()) return;
    if (bmp->PixelFormat() == fw::pf32bit) return;
    bmp->SetPixelFormat(fw::pf32bit);
    MakeOpaque(bmp);
}

// The largest image a skin may hold (4096 x 4096): a larger size written in an image's header is
// taken as a damaged image and skipped before any pixel memory is reserved.
constexpr std::int64_t kMaxSkinImagePixels = std::int64_t{4096} * 4096;

std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The size an image file declares (BMP, PNG or JPEG) in its first n bytes; false when it cannot
// be told.
bool DeclaredSize(const std::uint8_t* d, std::size_t n, std::int64_t& w, std::int64_t& h) {
    if (d == nullptr) return false;
    if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
        std::int32_t bw = 0, bh = 0;
        std::memcpy(&bw, d + 18, 4);
        std::memcpy(&bh, d + 22, 4);
        w = bw;
        h = bh < 0 ? -static_cast<std::int64_t>(bh) : bh;
        return true;
    }
    if (n >= 24 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') {
        w = Be32(d + 16);
        h = Be32(d + 20);
        return true;
    }
    if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
        std::size_t i = 2;
        while (i + 9 < n) {
            if (d[i] != 0xFF) return false;
            const std::uint8_t marker = d[i + 1];
            const std::size_t len = (std::size_t{d[i + 2]} << 8) | d[i + 3];
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                h = (d[i + 5] << 8) | d[i + 6];
                w = (d[i + 7] << 8) | d[i + 8];
                return true;
            }
            if (len < 2) return false;
            i += 2 + len;
        }
    }
    return false;
}

bool DeclaredSize(fw::TMemoryStream* data, std::int64_t& w, std::int64_t& h) {
    return DeclaredSize(static_cast<const std::uint8_t*>(data->Memory()),
                        static_cast<std::size_t>(data->Size()), w, h);
}

// Each side is checked before the two are multiplied: a header may claim up to 2^32 - 1 a side.
bool TooLarge(std::int64_t w, std::int64_t h) {
    return w > kMaxSkinImagePixels || h > kMaxSkinImagePixels || w * h > kMaxSkinImagePixels;
}

bool TooLarge(fw::TMemoryStream* data) {
    std::int64_t w = 0, h = 0;
    return DeclaredSize(data, w, h) && TooLarge(w, h);
}

// Counts the pixel memory of an image against the budget of the load.
void ChargePixels(std::int64_t w, std::int64_t h) {
    if (w <= 0 || h <= 0) return;
    Loader().Work.PixelBytes += w * h * 4;
    if (Loader().Work.PixelBytes > kMaxSkinPixelBytes)
        throw fw::Exception("the skin's images take more than " +
                            std::to_string(kMaxSkinPixelBytes / (1024 * 1024)) + " MB");
}

// Charges an image of a known size before it is decoded; false when it is too large to load.
bool ChargeDeclared(fw::TMemoryStream* data) {
    std::int64_t w = 0, h = 0;
    if (!DeclaredSize(data, w, h)) return true;
    if (TooLarge(w, h)) return false;
    ChargePixels(w, h);
    return true;
}

// The file an image value names, as the loading steps find it: the master bitmap, the file word
// of a "!" value, a plain ".BMP" value and a ".JPG" texture; empty for rectangles of the master
// bitmap and for values that name no image.
std::string NamedImage(const std::string& section, const std::string& key, const std::string& v) {
    if (section == "GLOBALINFO" && key == "MASTERBITMAP") return v;
    if (v.empty() || v[0] == '^' || v[0] == '@' || v[0] == '~' || !MayNameFile(v)) return std::string();
    if (v[0] == '!') {
        const std::string file = ExtractWord(1, v, CharSet("!"));
        return Contains(file, ".BMP") || Contains(file, ".PNG") ? file : std::string();
    }
    const std::string upper = Upper(v);
    if (Contains(upper, ".JPG") || Contains(upper, ".JPEG")) return upper;
    if (Contains(v, "#") && v != "#") return std::string();
    return Contains(upper, ".BMP") ? upper : std::string();
}

// The largest file read whole while its header is checked.
constexpr std::int64_t kReadAheadFileBytes = 4 * 1024 * 1024;

// The size an image named by the description declares in its first bytes (its header), without
// a notice; false when it cannot be told. A name that leaves the skin's folder is left to the
// loading step, which refuses it.
bool ImageDeclaredSize(TsSkinManager* sm, const std::string& name, bool fromPack, std::int64_t& w,
                       std::int64_t& h) {
    constexpr std::size_t kHeaderBytes = 64 * 1024;
    auto declared = [&](const void* bytes, std::size_t n) {
        return DeclaredSize(static_cast<const std::uint8_t*>(bytes), std::min(n, kHeaderBytes), w, h);
    };
    if (fromPack) {
        TmvImageItem* item = PackedEntry(name);
        fw::TMemoryStream* data =
            item != nullptr && Loader().Packed ? EntryData(*Loader().Packed, *item) : nullptr;
        return data != nullptr && declared(data->Memory(), static_cast<std::size_t>(data->Size()));
    }
    const std::string& folder = sm->SkinGlobals()->SkinPath;
    // A file small enough is read whole and kept for its loading step, which would read it again;
    // a file named twice is read once.
    auto room = [] {
        return std::min(kReadAheadFileBytes,
                        kMaxInflatedSkinBytes - Loader().Work.FileBytes - Loader().Work.ReadAheadBytes);
    };
    auto keep = [&](const std::string& fileName, std::unique_ptr<fw::TMemoryStream> whole) {
        const bool known = declared(whole->Memory(), static_cast<std::size_t>(whole->Size()));
        Loader().Work.ReadAheadBytes += whole->Size();
        Loader().Work.ReadAhead.emplace(fileName, std::move(whole));
        return known;
    };
    // The file the name names exactly, directly in the folder: inside it.
    if (!folder.empty() && PlainName(name)) {
        if (const auto* ahead = ReadAheadOf(name))
            return declared((*ahead)->Memory(), static_cast<std::size_t>((*ahead)->Size()));
        const std::int64_t left = room();
        if (left > 0) {
            if (auto whole = ReadInFolder(folder, name, left)) {
                if (whole->Size() > left)
                    return declared(whole->Memory(), static_cast<std::size_t>(whole->Size()));
                return keep(name, std::move(whole));
            }
        }
    }
    const TsLoaderState::TEntry* entry = nullptr;
    if (!Outside(folder, name, entry).empty()) return false;
    if (entry != nullptr) {
        if (const auto* ahead = ReadAheadOf(entry->Name))
            return declared((*ahead)->Memory(), static_cast<std::size_t>((*ahead)->Size()));
        const std::int64_t left = room();
        if (left > 0) {
            std::unique_ptr<fw::TMemoryStream> whole;
            if (ReadFileUpTo(ImagePath(folder, name, entry), left, false, whole) != 0) return false;
            if (whole->Size() > left)
                return declared(whole->Memory(), static_cast<std::size_t>(whole->Size()));
            return keep(entry->Name, std::move(whole));
        }
    }
    std::string bytes;
    if (win::files::ReadWhole(ImagePath(folder, name, entry), bytes, kHeaderBytes) != 0) return false;
    return declared(bytes.data(), bytes.size());
}

// The pixel memory that the images of the description declare in their headers, checked against
// the load's budget before any image is decoded: a skin whose images would take more is refused
// at once, whatever their files' sizes.
void CheckDeclaredPixels(TsSkinManager* sm) {
    const TDescriptionIndex& text = DescriptionText();
    std::int64_t total = 0;
    for (int i = 0; i < text.SectionCount(); ++i) {
        const std::string& s = text.SectionName(i);
        const std::span<const std::string> keys = text.Keys(i);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::string& key = keys[k];
            const std::string* v = text.KeyValue(i, k);
            if (v == nullptr) continue;
            const std::string name = NamedImage(s, key, *v);
            if (name.empty()) continue;
            std::int64_t w = 0, h = 0;
            if (!ImageDeclaredSize(sm, name, sm->IsPacked, w, h) || TooLarge(w, h) || w <= 0 || h <= 0)
                continue;
            total += w * h * 4;
        }
    }
    if (total > kMaxSkinPixelBytes)
        throw fw::Exception("the skin's images take more than " +
                            std::to_string(kMaxSkinPixelBytes / (1024 * 1024)) + " MB");
}

std::shared_ptr<fw::TBitmap> DecodeImage(fw::TMemoryStream* data, bool png) {
    auto bmp = std::make_shared<fw::TBitmap>();
    std::int64_t w = 0, h = 0;
    const bool declared = DeclaredSize(data, w, h);
    if (declared && TooLarge(w, h)) return bmp;
    if (declared) ChargePixels(w, h);
    data->SetPosition(0);
    if (png) {
        LoadPngImage(data, *bmp);
        Make32(bmp.get());
        UpdateTransPixels(bmp.get());
    } else {
        bmp->LoadFromStream(data);
        Make32(bmp.get());
    }
    if (!declared) ChargePixels(bmp->Width(), bmp->Height());
    return bmp;
}

// Decodes the image of a value, naming its entry or file when it fails.
std::shared_ptr<fw::TBitmap> DecodeImage(const TImageData& data, bool png) {
    return InContext([&] { return data.Source(); }, [&] { return DecodeImage(data.get(), png); });
}

void AddMask(TsSkinManager* sm, TsMaskData&& m) {
    if (sm->Masks.size() >= static_cast<std::size_t>(kMaxSkinIndex))
        throw fw::Exception("a skin holds at most " + std::to_string(kMaxSkinIndex) + " images");
    sm->Masks.push_back(std::move(m));
}

void DeriveWidths(TsMaskData& m) {
    if (m.WL + m.WT + m.WR + m.WB != 0) return;
    if (m.BorderWidth != 0) {
        m.WL = m.WT = m.WR = m.WB = m.BorderWidth;
        return;
    }
    const int frames = std::max<int>(m.ImageCount, 1) * 3;
    const int rows = std::max<int>(m.MaskType + 1, 1) * 3;
    m.WL = m.WR = Clamp16((m.R.right - m.R.left) / frames, 0, 32767);
    m.WT = m.WB = Clamp16((m.R.bottom - m.R.top) / rows, 0, 32767);
}

// A rectangle of the master bitmap; none when it does not lie wholly inside the bitmap (the image is
// skipped then: a piece cut to fit would paint its frames and mask rows out of place, the key
// colour among them).
std::optional<win::RECT> MasterRect(TsSkinManager* sm, int l, int t, int r, int b) {
    const int w = sm->MasterBmp ? sm->MasterBmp->Width() : 0;
    const int h = sm->MasterBmp ? sm->MasterBmp->Height() : 0;
    if (l < 0 || t < 0 || r > w || b > h || r <= l || b <= t) return std::nullopt;
    return win::RECT{l, t, r, b};
}

// One image value of the description; true when a mask was appended.
void LoadImageValue(TsSkinManager* sm, const std::string& section, const std::string& key,
                    const std::string& v) {
    if (v.empty()) return;
    const char marker = v[0];
    if (marker == '^' || marker == '@' || marker == '~') {
        TsMaskData m;
        m.SectionName = section;
        m.KeyName = key;
        m.Manager = sm;
        const int l = SkinStrToInt(Columns(v, 2, 5));
        const int t = SkinStrToInt(Columns(v, 7, 10));
        const int r = SkinStrToInt(Columns(v, 12, 15));
        const int b = SkinStrToInt(Columns(v, 17, 20));
        if (marker == '^') {
            m.ImgType = itisaBorder;
            m.WL = Clamp16(SkinStrToInt(Columns(v, 22, 25)), 0, 32767);
            m.WT = Clamp16(SkinStrToInt(Columns(v, 27, 30)), 0, 32767);
            m.WR = Clamp16(SkinStrToInt(Columns(v, 32, 35)), 0, 32767);
            m.WB = Clamp16(SkinStrToInt(Columns(v, 37, 40)), 0, 32767);
            m.ImageCount = Clamp16(SkinStrToInt(Columns(v, 42, 42)), 0, kMaxFrames);
            m.MaskType = Clamp16(SkinStrToInt(Columns(v, 44, 44)), 0, kMaxFrames);
            m.DrawMode = Clamp16(SkinStrToInt(Columns(v, 46, 46)), -32768, 32767);
            m.BorderWidth = Clamp16(SkinStrToInt(Columns(v, 48, 48)), 0, 32767);
        } else if (marker == '@') {
            m.ImgType = itisaGlyph;
            m.ImageCount = Clamp16(SkinStrToInt(Columns(v, 22, 22)), 0, kMaxFrames);
            m.MaskType = Clamp16(SkinStrToInt(Columns(v, 24, 24)), 0, kMaxFrames);
        } else {
            m.ImgType = itisaTexture;
            m.ImageCount = 1;
            m.DrawMode = Clamp16(SkinStrToInt(Columns(v, 22, 23)), -32768, 32767);
            m.MaskType = v.size() > 24 ? Clamp16(SkinStrToInt(Columns(v, 25, 25)), 0, kMaxFrames) : 0;
        }
        const auto rect = MasterRect(sm, l, t, r, b);
        if (!rect) return;
        m.R = *rect;
        if (marker == '^') DeriveWidths(m);
        AddMask(sm, std::move(m));
        return;
    }
    if (marker == '!') {
        const TSysCharSet bang = CharSet("!");
        const int words = WordCount(v, bang);
        const std::string file = ExtractWord(1, v, bang);
        const bool png = Contains(file, ".PNG");
        if (!Contains(file, ".BMP") && !png) return;
        const TNamedBy by{section, key};
        auto data = ImageBytes(sm, file, sm->IsPacked, &by);
        if (!data) return;
        auto bmp = DecodeImage(data, png && !Contains(file, ".BMP"));
        if (bmp->Width() < 1) return;
        auto word = [&](int n) { return SkinStrToIntLenient(ExtractWord(n, v, bang)); };
        TsMaskData m;
        m.Bmp = bmp;
        m.SectionName = section;
        m.KeyName = key;
        m.Manager = sm;
        const int kind = word(4);
        m.ImgType = kind < 0 ? itisaBorder : mvImgTypes[static_cast<std::size_t>(std::min(kind, 4))];
        m.R = {0, 0, bmp->Width(), bmp->Height()};
        m.ImageCount = Clamp16(word(2), 0, kMaxFrames);
        m.MaskType = Clamp16(word(3), 0, kMaxFrames);
        if (words > 4) {
            m.WL = Clamp16(word(5), 0, 32767);
            m.WT = Clamp16(word(6), 0, 32767);
            m.WR = Clamp16(word(7), 0, 32767);
            m.WB = Clamp16(word(8), 0, 32767);
        }
        if (m.WL + m.WT + m.WR + m.WB == 0) DeriveWidths(m);
        m.DrawMode = words > 8 ? Clamp16(word(9), -32768, 32767) : 1;
        AddMask(sm, std::move(m));
        return;
    }
    if (Contains(v, "#") && v != "#") {
        // Groups are parenthesised (numbers inside separated by spaces or commas) or, without
        // parentheses, separated by spaces.
        const TSysCharSet numbers = CharSet(" ,");
        std::vector<std::string> parts;
        if (Contains(v, "(")) {
            const TSysCharSet parens = CharSet("()");
            for (int n = 1; n <= WordCount(v, parens); ++n) {
                std::string w = ExtractWord(n, v, parens);
                if (w.find_first_not_of(' ') != std::string::npos) parts.push_back(std::move(w));
            }
        } else {
            const TSysCharSet spaces = CharSet(" ");
            for (int n = 1; n <= WordCount(v, spaces); ++n) parts.push_back(ExtractWord(n, v, spaces));
        }
        const std::string rect = parts.size() > 1 ? parts[1] : std::string();
        const std::string opts = parts.size() > 2 ? parts[2] : std::string();
        auto num = [&](const std::string& g, int n) {
            return SkinStrToIntLenient(ExtractWord(n, g, numbers));
        };
        const int optCount = WordCount(opts, numbers);
        TsMaskData m;
        m.SectionName = Upper(section);
        m.KeyName = Upper(key);
        m.Manager = sm;
        m.ImgType = itisaBorder;
        const auto inMaster = MasterRect(sm, num(rect, 1), num(rect, 2), num(rect, 3), num(rect, 4));
        if (!inMaster) return;
        m.R = *inMaster;
        m.ImageCount = Clamp16(num(opts, 1), 1, kMaxFrames);
        m.MaskType = Clamp16(num(opts, 2), 0, kMaxFrames);
        m.BorderWidth = optCount >= 3 ? Clamp16(SkinStrToInt(ExtractWord(3, opts, numbers)), 0, 32767) : 0;
        m.DrawMode = optCount >= 4 ? Clamp16(SkinStrToInt(ExtractWord(4, opts, numbers)), -32768, 32767) : 1;
        DeriveWidths(m);
        AddMask(sm, std::move(m));
        return;
    }
    if (!MayNameFile(v)) return;
    const std::string upper = Upper(v);
    if (Contains(upper, ".BMP")) {
        const TNamedBy by{section, key};
        auto data = ImageBytes(sm, upper, sm->IsPacked, &by);
        if (!data) return;
        auto bmp = DecodeImage(data, false);
        if (bmp->Width() < 1) return;
        TsMaskData m;
        m.Bmp = bmp;
        m.SectionName = Upper(section);
        m.KeyName = Upper(key);
        m.Manager = sm;
        m.ImgType = itisaBorder;
        m.R = {0, 0, bmp->Width(), bmp->Height()};
        m.ImageCount = 3;
        m.MaskType = 1;
        m.DrawMode = 0;
        m.WL = m.WR = Clamp16(bmp->Width() / 9, 0, 32767);
        m.WT = m.WB = Clamp16(bmp->Height() / 6, 0, 32767);
        AddMask(sm, std::move(m));
    }
}

// The JPEG of a texture value, or null.
std::shared_ptr<fw::TJPEGImage> LoadJpeg(TsSkinManager* sm, const std::string& value, bool fromPack,
                                         const TNamedBy* by) {
    auto data = ImageBytes(sm, value, fromPack, by);
    if (!data || !ChargeDeclared(data.get())) return nullptr;
    auto jpeg = std::make_shared<fw::TJPEGImage>();
    InContext([&] { return data.Source(); },
              [&] {
                  data.get()->SetPosition(0);
                  jpeg->LoadFromStream(data.get());
              });
    if (jpeg->Width() < 1) return nullptr;
    return jpeg;
}

void AddJpegTexture(TsSkinManager* sm, const std::string& section, const std::string& key,
                    std::shared_ptr<fw::TJPEGImage> jpeg, bool alwaysPattern) {
    const std::int64_t pixels = static_cast<std::int64_t>(jpeg->Width()) * jpeg->Height();
    if (alwaysPattern || pixels >= 900000) {
        sm->Patterns.push_back(TsPatternData{std::move(jpeg), Upper(section), Upper(key)});
        return;
    }
    auto bmp = std::make_shared<fw::TBitmap>();
    bmp->SetPixelFormat(fw::pf32bit);
    bmp->SetSize(jpeg->Width(), jpeg->Height());
    bmp->Canvas()->Draw(0, 0, jpeg.get());
    MakeOpaque(bmp.get());
    TsMaskData m;
    m.Bmp = bmp;
    m.SectionName = Upper(section);
    m.KeyName = Upper(key);
    m.Manager = sm;
    m.ImgType = itisaTexture;
    m.ImageCount = 1;
    AddMask(sm, std::move(m));
}

// ---- Section records -------------------------------------------------------------------------

std::int32_t ToRGB(int v) {
    return static_cast<std::int32_t>(fw::ColorToRGB(static_cast<fw::TColor>(v)));
}

// The keys of a section record, each read with inheritance (kRecordKeyNames holds their names).
enum TRecordKey : std::size_t {
    kColor,
    kReservedBoolean,
    kGiveOwnFont,
    kGlow,
    kGlowMargin,
    kFontColor,
    kTcLeft,
    kTcTop,
    kTcRight,
    kTcBottom,
    kTransparency,
    kGradientPercent,
    kImagePercent,
    kGradientData,
    kShowFocus,
    kFadingEnabled,
    kFadingIterations,
    kGCol,
    kGSize,
    kStates,
    kHotFontColor,
    kHotTcLeft,
    kHotTcTop,
    kHotTcRight,
    kHotTcBottom,
    kHGCol,
    kHGSize,
    kHotColor,
    kHotTransparency,
    kHotGradientPercent,
    kHotGradientData,
    kHotImagePercent,
    kRecordKeys
};
constexpr std::array<const char*, kRecordKeys> kRecordKeyNames = {"COLOR",
                                                                  "RESERVEDBOOLEAN",
                                                                  "GIVEOWNFONT",
                                                                  "GLOW",
                                                                  "GLOWMARGIN",
                                                                  "FONTCOLOR",
                                                                  "TCLEFT",
                                                                  "TCTOP",
                                                                  "TCRIGHT",
                                                                  "TCBOTTOM",
                                                                  "TRANSPARENCY",
                                                                  "GRADIENTPERCENT",
                                                                  "IMAGEPERCENT",
                                                                  "GRADIENTDATA",
                                                                  "SHOWFOCUS",
                                                                  "FADINGENABLED",
                                                                  "FADINGITERATIONS",
                                                                  "GCOL",
                                                                  "GSIZE",
                                                                  "STATES",
                                                                  "HOTFONTCOLOR",
                                                                  "HOTTCLEFT",
                                                                  "HOTTCTOP",
                                                                  "HOTTCRIGHT",
                                                                  "HOTTCBOTTOM",
                                                                  "HGCOL",
                                                                  "HGSIZE",
                                                                  "HOTCOLOR",
                                                                  "HOTTRANSPARENCY",
                                                                  "HOTGRADIENTPERCENT",
                                                                  "HOTGRADIENTDATA",
                                                                  "HOTIMAGEPERCENT"};

// Reads a section's keys with inheritance through PARENTCLASS. A key that a section lacks (or
// writes as -1, or "?" for text) comes from its parent, repeatedly; a parent that names its own
// section ends the chain, and so does a chain that comes back to a section it passed (the key is
// then absent). Every key is resolved once per section: a section's answer is kept and reused
// by every section that inherits from it, so the whole description is read in linear time. Each
// section's own values of the record's keys are found in one pass over the description, into a
// table of sections by keys.
class TInheritReader {
public:
    explicit TInheritReader(const TDescriptionIndex& text)
        : n_(static_cast<std::size_t>(text.SectionCount())) {
        parent_.assign(n_, -1);
        const int parentKey = text.KeyId("PARENTCLASS");
        for (std::size_t s = 0; s < n_; ++s) {
            const std::string* p = text.Find(static_cast<int>(s), parentKey);
            if (p == nullptr || p->empty() || *p == "?" || *p == text.SectionName(static_cast<int>(s)))
                continue;
            parent_[s] = text.IndexOf(*p);
        }
        std::vector<int> keyOf(static_cast<std::size_t>(text.KeyCount()), -1);  // by key number
        for (std::size_t k = 0; k < kRecordKeys; ++k)
            if (const int id = text.KeyId(kRecordKeyNames[k]); id >= 0)
                keyOf[static_cast<std::size_t>(id)] = static_cast<int>(k);
        own_.assign(n_ * kRecordKeys, nullptr);
        for (std::size_t s = 0; s < n_; ++s)
            text.ForEachFirstValue(static_cast<int>(s), [&](int id, const std::string& v) {
                if (const int k = keyOf[static_cast<std::size_t>(id)]; k >= 0)
                    own_[At(static_cast<std::size_t>(k), s)] = &v;
            });
        ints_.Reset(n_ * kRecordKeys, -1);
        texts_.Reset(n_ * kRecordKeys, nullptr);
    }

    int Int(int s, TRecordKey k, int def) {
        const int v = Resolve<int>(ints_, k, s, -1, [&](std::size_t at, int& out) {
            out = own_[at] == nullptr ? -1 : TDescriptionIndex::IntegerOf(*own_[at], -1);
            return out != -1;
        });
        return v == -1 ? def : v;
    }
    std::string Text(int s, TRecordKey k, const std::string& def) {
        const std::string* v = TextOf(s, k);
        return v == nullptr ? def : *v;
    }
    bool Bool(int s, TRecordKey k) {
        // "1" or "true" in any case, as the upper-cased text against "1" and "TRUE".
        const std::string* v = TextOf(s, k);
        if (v == nullptr) return false;
        if (*v == "1") return true;
        static constexpr std::string_view kTrue = "TRUE";
        return v->size() == kTrue.size() &&
               std::equal(v->begin(), v->end(), kTrue.begin(), [](char a, char b) {
                   return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
               });
    }

private:
    // The answers kept for every key and section (at key * sections + section).
    template <typename T>
    struct Memo {
        std::vector<T> Value;
        std::vector<std::uint8_t> State;  // 0 unknown, 1 known, 2 on the chain being walked
        void Reset(std::size_t size, T absent) {
            Value.assign(size, absent);
            State.assign(size, 0);
        }
    };

    std::size_t At(std::size_t k, std::size_t s) const { return k * n_ + s; }

    const std::string* TextOf(int s, TRecordKey k) {
        return Resolve<const std::string*>(texts_, k, s, nullptr,
                                           [&](std::size_t at, const std::string*& out) {
                                               out = own_[at];
                                               return out != nullptr && *out != "?";
                                           });
    }

    template <typename T, typename Own>
    T Resolve(Memo<T>& m, TRecordKey k, int s, T absent, Own own) {
        path_.clear();
        T found = absent;
        int cur = s;
        while (cur >= 0) {
            const std::size_t c = At(k, static_cast<std::size_t>(cur));
            if (m.State[c] == 1) {
                found = m.Value[c];
                break;
            }
            if (m.State[c] == 2) break;  // a loop: the key is absent
            T v = absent;
            if (own(c, v)) {
                m.State[c] = 1;
                m.Value[c] = v;
                found = v;
                break;
            }
            m.State[c] = 2;
            path_.push_back(c);
            cur = parent_[static_cast<std::size_t>(cur)];
        }
        if (path_.empty()) return found;  // the section's own (or already resolved) value
        // Every section walked inherits the value found (integers as RGB colours).
        if constexpr (std::is_same_v<T, int>) {
            if (found != absent) found = ToRGB(found);
        }
        for (std::size_t c : path_) {
            m.State[c] = 1;
            m.Value[c] = found;
        }
        return found;
    }

    std::size_t n_;  // sections
    std::vector<int> parent_;
    std::vector<const std::string*> own_;  // each section's own value of each key
    std::vector<std::size_t> path_;
    Memo<int> ints_;
    Memo<const std::string*> texts_;
};

void SetGradient(std::string text, std::string& data, TsGradArray& array, std::int32_t& percent) {
    data = std::move(text);
    array.clear();
    if (data.size() < 2)
        percent = 0;
    else
        PrepareGradArray(data, array);
}

void AssembleProps(TsGeneralData& g) {
    TsGenState& n = g.Props[0];
    n.Color = g.Color;
    n.FontColor = g.FontColor;
    n.GlowColor = g.GlowColor;
    n.GlowSize = g.GlowSize;
    n.GradientPercent = g.GradientPercent;
    n.GradientData = g.GradientData;
    n.GradientArray = g.GradientArray;
    n.ImagePercent = g.ImagePercent;
    n.Transparency = g.Transparency;
}

void AssembleHotProps(TsGeneralData& g) {
    TsGenState& h = g.Props[1];
    h.Color = g.HotColor;
    h.FontColor = g.HotFontColor;
    h.GlowColor = g.HotGlowColor;
    h.GlowSize = g.HotGlowSize;
    h.GradientPercent = g.HotGradientPercent;
    h.GradientData = g.HotGradientData;
    h.GradientArray = g.HotGradientArray;
    h.ImagePercent = g.HotImagePercent;
    h.Transparency = g.HotTransparency;
}

TsGeneralData ReadSection(TInheritReader& rd, const TDescriptionIndex& text, int s,
                          std::size_t& gradientBytes) {
    TsGeneralData g;
    g.SectionName = text.SectionName(s);
    g.ParentClass = text.ReadString(s, "PARENTCLASS", "");
    // Inherited gradients are copied into every section: their total is bounded.
    auto gradient = [&](TRecordKey key, const std::string& def, std::string& data, TsGradArray& array,
                        std::int32_t& percent) {
        InContext([&] { return ValuePlace(g.SectionName, kRecordKeyNames[key]); },
                  [&] {
                      std::string v = rd.Text(s, key, def);
                      gradientBytes += v.size();
                      if (gradientBytes > kMaxGradientTextBytes)
                          throw fw::Exception("the skin's gradients take more than " +
                                              std::to_string(kMaxGradientTextBytes / (1024 * 1024)) + " MB");
                      SetGradient(std::move(v), data, array, percent);
                  });
    };
    g.Color = ToRGB(rd.Int(s, kColor, 0xFFFFFF));
    g.ReservedBoolean = rd.Bool(s, kReservedBoolean);
    g.GiveOwnFont = rd.Bool(s, kGiveOwnFont);
    g.Glow = rd.Int(s, kGlow, 0);
    g.GlowMargin = rd.Int(s, kGlowMargin, 0);
    g.FontColor.Color = rd.Int(s, kFontColor, 0);
    g.FontColor.Left = rd.Int(s, kTcLeft, -1);
    g.FontColor.Top = rd.Int(s, kTcTop, -1);
    g.FontColor.Right = rd.Int(s, kTcRight, -1);
    g.FontColor.Bottom = rd.Int(s, kTcBottom, -1);
    g.Transparency = rd.Int(s, kTransparency, 0);
    g.GradientPercent = rd.Int(s, kGradientPercent, 0);
    g.ImagePercent = rd.Int(s, kImagePercent, 0);
    gradient(kGradientData, " ", g.GradientData, g.GradientArray, g.GradientPercent);
    g.ShowFocus = rd.Bool(s, kShowFocus);
    g.FadingEnabled = rd.Bool(s, kFadingEnabled);
    g.FadingIterations = rd.Int(s, kFadingIterations, 5);
    g.GlowColor = ToRGB(rd.Int(s, kGCol, 0xFFFFFF));
    g.GlowSize = static_cast<std::uint8_t>(rd.Int(s, kGSize, 0));
    AssembleProps(g);
    g.States = rd.Int(s, kStates, 4);
    if (g.States < 2) {
        g.Props[1] = g.Props[0];
        return g;
    }
    g.HotFontColor.Color = rd.Int(s, kHotFontColor, 0);
    g.HotFontColor.Left = rd.Int(s, kHotTcLeft, -1);
    g.HotFontColor.Top = rd.Int(s, kHotTcTop, -1);
    g.HotFontColor.Right = rd.Int(s, kHotTcRight, -1);
    g.HotFontColor.Bottom = rd.Int(s, kHotTcBottom, -1);
    g.HotGlowColor = ToRGB(rd.Int(s, kHGCol, 0xFFFFFF));
    g.HotGlowSize = static_cast<std::uint8_t>(rd.Int(s, kHGSize, 0));
    g.HotColor = rd.Int(s, kHotColor, 0xFFFFFF);
    g.HotTransparency = rd.Int(s, kHotTransparency, 0);
    g.HotGradientPercent = rd.Int(s, kHotGradientPercent, 0);
    gradient(kHotGradientData, "", g.HotGradientData, g.HotGradientArray, g.HotGradientPercent);
    g.HotImagePercent = rd.Int(s, kHotImagePercent, 0);
    AssembleHotProps(g);
    return g;
}

// Sections of the manager's common text that the skin lacks.
void AddCommonSections(TsSkinManager* sm) {
    fw::TStringList* lines = sm->CommonSections();
    if (lines == nullptr || lines->Count() == 0) return;
    fw::TStringList sections;
    GetIniSections(lines, &sections);
    struct Guard {
        fw::TStringList* s;
        ~Guard() { FreeIniSections(s); }
    } guard{&sections};
    // The skin's sections by exact and by upper-cased name (the first of each).
    std::unordered_map<std::string, int> byName, byUpperName;
    for (std::size_t j = 0; j < sm->Sections.size(); ++j) {
        byName.emplace(sm->Sections[j].SectionName, static_cast<int>(j));
        byUpperName.emplace(Upper(sm->Sections[j].SectionName), static_cast<int>(j));
    }
    for (int i = 0; i < sections.Count(); ++i) {
        const std::string name = sections.Strings(i);
        if (byName.count(name) != 0) continue;
        if (sm->Sections.size() >= static_cast<std::size_t>(kMaxSkinIndex))
            throw fw::Exception("[" + EscapeName(name) + "]: a skin holds at most " +
                                std::to_string(kMaxSkinIndex) + " sections");
        TsGeneralData g;
        g.SectionName = name;
        g.ParentClass = Upper(ReadIniString(lines, &sections, name, "PARENTCLASS", "-1"));
        const auto up = byUpperName.find(g.ParentClass);
        const int p = up == byUpperName.end() ? -1 : up->second;
        const TsGeneralData* parent = p >= 0 ? sm->SectionAt(p) : nullptr;
        auto integer = [&](const char* key, int def, std::int32_t TsGeneralData::*field, int builtin) {
            const int v = ReadIniInteger(lines, &sections, name, key, def);
            if (v != -1) return static_cast<std::int32_t>(v);
            return parent ? parent->*field : builtin;
        };
        auto fontInt = [&](const char* key, TsFontColor TsGeneralData::*rec, std::int32_t TsFontColor::*field,
                           int builtin) {
            const int v = ReadIniInteger(lines, &sections, name, key, -1);
            if (v != -1) return static_cast<std::int32_t>(v);
            return parent ? (parent->*rec).*field : builtin;
        };
        auto byteInt = [&](const char* key, std::uint8_t TsGeneralData::*field) {
            const int v = ReadIniInteger(lines, &sections, name, key, 0);
            if (v != -1) return static_cast<std::uint8_t>(v);
            return parent ? parent->*field : std::uint8_t{0};
        };
        auto text = [&](const char* key, std::string TsGeneralData::*field, const std::string& builtin) {
            const std::string v = ReadIniString(lines, &sections, name, key, "?");
            if (v != "?") return v;
            return parent ? parent->*field : builtin;
        };
        auto boolean = [&](const char* key, bool TsGeneralData::*field) {
            const std::string v = ReadIniString(lines, &sections, name, key, "?");
            if (v != "?") {
                const std::string u = Upper(v);
                return u == "1" || u == "TRUE";
            }
            return parent ? parent->*field : false;
        };
        g.Color = integer("COLOR", -1, &TsGeneralData::Color, 0xFFFFFF);
        g.ReservedBoolean = boolean("RESERVEDBOOLEAN", &TsGeneralData::ReservedBoolean);
        g.GiveOwnFont = boolean("GIVEOWNFONT", &TsGeneralData::GiveOwnFont);
        g.Glow = integer("GLOW", 0, &TsGeneralData::Glow, 0);
        g.GlowMargin = integer("GLOWMARGIN", 0, &TsGeneralData::GlowMargin, 0);
        g.FontColor.Color = fontInt("FONTCOLOR", &TsGeneralData::FontColor, &TsFontColor::Color, 0);
        g.FontColor.Left = fontInt("TCLEFT", &TsGeneralData::FontColor, &TsFontColor::Left, -1);
        g.FontColor.Top = fontInt("TCTOP", &TsGeneralData::FontColor, &TsFontColor::Top, -1);
        g.FontColor.Right = fontInt("TCRIGHT", &TsGeneralData::FontColor, &TsFontColor::Right, -1);
        g.FontColor.Bottom = fontInt("TCBOTTOM", &TsGeneralData::FontColor, &TsFontColor::Bottom, -1);
        g.Transparency = integer("TRANSPARENCY", -1, &TsGeneralData::Transparency, 0);
        g.GradientPercent = integer("GRADIENTPERCENT", -1, &TsGeneralData::GradientPercent, 0);
        g.ImagePercent = integer("IMAGEPERCENT", -1, &TsGeneralData::ImagePercent, 0);
        SetGradient(text("GRADIENTDATA", &TsGeneralData::GradientData, " "), g.GradientData, g.GradientArray,
                    g.GradientPercent);
        g.ShowFocus = boolean("SHOWFOCUS", &TsGeneralData::ShowFocus);
        g.FadingEnabled = boolean("FADINGENABLED", &TsGeneralData::FadingEnabled);
        g.FadingIterations = integer("FADINGITERATIONS", -1, &TsGeneralData::FadingIterations, 5);
        g.GlowColor = integer("GCOL", -1, &TsGeneralData::GlowColor, 0xFFFFFF);
        g.GlowSize = byteInt("GSIZE", &TsGeneralData::GlowSize);
        AssembleProps(g);
        g.States = 4;
        g.HotFontColor.Color = fontInt("HOTFONTCOLOR", &TsGeneralData::HotFontColor, &TsFontColor::Color, 0);
        g.HotFontColor.Left = fontInt("HOTTCLEFT", &TsGeneralData::HotFontColor, &TsFontColor::Left, -1);
        g.HotFontColor.Top = fontInt("HOTTCTOP", &TsGeneralData::HotFontColor, &TsFontColor::Top, -1);
        g.HotFontColor.Right = fontInt("HOTTCRIGHT", &TsGeneralData::HotFontColor, &TsFontColor::Right, -1);
        g.HotFontColor.Bottom =
            fontInt("HOTTCBOTTOM", &TsGeneralData::HotFontColor, &TsFontColor::Bottom, -1);
        g.HotGlowColor = integer("HGCOL", -1, &TsGeneralData::HotGlowColor, 0xFFFFFF);
        g.HotGlowSize = byteInt("HGSIZE", &TsGeneralData::HotGlowSize);
        g.HotColor = integer("HOTCOLOR", -1, &TsGeneralData::HotColor, 0xFFFFFF);
        g.HotTransparency = integer("HOTTRANSPARENCY", -1, &TsGeneralData::HotTransparency, 0);
        g.HotGradientPercent = integer("HOTGRADIENTPERCENT", -1, &TsGeneralData::HotGradientPercent, 0);
        SetGradient(text("HOTGRADIENTDATA", &TsGeneralData::HotGradientData, ""), g.HotGradientData,
                    g.HotGradientArray, g.HotGradientPercent);
        g.HotImagePercent = integer("HOTIMAGEPERCENT", -1, &TsGeneralData::HotImagePercent, 0);
        AssembleHotProps(g);
        byName.emplace(g.SectionName, static_cast<int>(sm->Sections.size()));
        byUpperName.emplace(Upper(g.SectionName), static_cast<int>(sm->Sections.size()));
        sm->Sections.push_back(std::move(g));
    }
}

// A GLOBALINFO value read as text and converted strictly; an error names the key.
int GlobalStrict(const char* key, const char* def) {
    return InContext([&] { return ValuePlace("GLOBALINFO", key); },
                     [&] { return SkinStrToInt(GlobalString(key, def)); });
}

std::int16_t Trunc16(int v) {
    return static_cast<std::int16_t>(v);
}

}  // namespace

fw::TMemIniFile* CurrentSkinFile() {
    TsLoaderState& load = Loader();
    if (!load.SkinFile && load.Work.Text && load.Work.TextOf == nullptr) {
        // A description read from text: its reader is made now, and the index stays that of the
        // same text.
        load.SkinFile = NewIni(nullptr);
        load.SkinFile->SetText(load.Work.Source);
        load.Work.TextOf = load.SkinFile.get();
    }
    return load.SkinFile.get();
}

namespace {

// The bytes of one image file outside a load (its own budget).
std::unique_ptr<fw::TMemoryStream> OneImageFile(const std::string& path) {
    auto s = ReadSkinFile(path, kMaxInflatedSkinBytes);
    if (!s) throw fw::EFOpenError("Cannot open file \"" + EscapeName(path) + "\"");
    return s;
}

}  // namespace

std::shared_ptr<fw::TBitmap> LoadSkinBitmapFile(const std::string& path) {
    auto s = OneImageFile(path);
    const std::int64_t charged = std::exchange(Loader().Work.PixelBytes, 0);
    const auto restore = fw::OnScopeExit([&] { Loader().Work.PixelBytes = charged; });
    return DecodeImage(s.get(), false);
}

std::shared_ptr<fw::TJPEGImage> LoadSkinJpegFile(const std::string& path) {
    auto jpeg = std::make_shared<fw::TJPEGImage>();
    auto s = OneImageFile(path);
    if (!TooLarge(s.get())) jpeg->LoadFromStream(s.get());
    return jpeg;
}

// ---- TsSkinManager: loading steps ----------------------------------------------------------------

void TsSkinManager::FreeBitmaps() {
    NewSkinVersion();
    while (!Masks.empty()) Masks.pop_back();
    MasterBmp.reset();
}

void TsSkinManager::FreeJpegs() {
    while (!Patterns.empty()) Patterns.pop_back();
}

void TsSkinManager::LoadAllMasks() {
    FreeBitmaps();
    TsLoaderState& load = Loader();
    load.Work.FileBytes = 0;
    load.Work.PixelBytes = 0;
    ForgetFolder();
    MasterBmp = std::make_unique<fw::TBitmap>();
    if (HasDescription()) {
        CheckDeclaredPixels(this);
        const std::string master = GlobalString("MASTERBITMAP", "");
        if (!master.empty()) {
            InContext([&] { return ValuePlace("GLOBALINFO", "MASTERBITMAP"); },
                      [&] {
                          static const std::string kGlobal = "GLOBALINFO", kMaster = "MASTERBITMAP";
                          const TNamedBy by{kGlobal, kMaster};
                          auto data = ImageBytes(this, master, IsPacked, &by);
                          if (data && ChargeDeclared(data.get()))
                              InContext([&] { return data.Source(); },
                                        [&] { MasterBmp->LoadFromStream(data.get()); });
                      });
        }
        Make32(MasterBmp.get());
        MasterBmp->SetTransparentColor(static_cast<fw::TColor>(sFuchsia));
        MasterBmp->SetTransparentMode(fw::tmFixed);
        MasterBmp->DIBNeeded();

        const TDescriptionIndex& text = DescriptionText();
        for (int i = 0; i < text.SectionCount(); ++i) {
            const std::string& s = text.SectionName(i);
            const std::span<const std::string> keys = text.Keys(i);
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const std::string& key = keys[k];
                if (s == "GLOBALINFO" && key == "MASTERBITMAP") continue;
                const std::string* v = text.KeyValue(i, k);
                if (v == nullptr || v->empty()) continue;
                InContext([&] { return ValuePlace(s, key); }, [&] { LoadImageValue(this, s, key, *v); });
            }
        }
        return;
    }
    // No description: the common text names own bitmap files only.
    if (commonSections_->Count() == 0) return;
    auto common = NewIni(commonSections_.get());
    fw::TStringList sections, keys;
    common->ReadSections(&sections);
    for (int i = 0; i < sections.Count(); ++i) {
        const std::string s = sections.Strings(i);
        if (Upper(s) == "GLOBALINFO") continue;
        common->ReadSection(s, &keys);
        for (int k = 0; k < keys.Count(); ++k) {
            const std::string v = Upper(common->ReadString(s, keys.Strings(k), "-"));
            if (!Contains(v, ".BMP")) continue;
            auto data = ImageBytes(this, v, false, nullptr);
            if (!data) continue;
            auto bmp = DecodeImage(data, false);
            if (bmp->Width() < 1) continue;
            TsMaskData m;
            m.Bmp = bmp;
            m.SectionName = Upper(s);
            m.KeyName = Upper(keys.Strings(k));
            m.Manager = this;
            m.R = {0, 0, bmp->Width(), bmp->Height()};
            m.ImageCount = 1;
            DeriveWidths(m);
            AddMask(this, std::move(m));
        }
    }
}

void TsSkinManager::LoadAllPatterns() {
    FreeJpegs();
    auto scan = [&](const TDescriptionIndex& text, bool common) {
        for (int i = 0; i < text.SectionCount(); ++i) {
            const std::string& s = text.SectionName(i);
            const std::span<const std::string> keys = text.Keys(i);
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const std::string& key = keys[k];
                const std::string* value = text.KeyValue(i, k);
                if (value == nullptr || !MayNameFile(*value)) continue;
                const std::string v = Upper(*value);
                if (!Contains(v, ".JPG") && !Contains(v, ".JPEG")) continue;
                InContext([&] { return ValuePlace(s, key); },
                          [&] {
                              const TNamedBy by{s, key};
                              auto jpeg =
                                  LoadJpeg(this, v, common ? false : IsPacked, common ? nullptr : &by);
                              if (jpeg) AddJpegTexture(this, s, key, std::move(jpeg), common);
                          });
            }
        }
    };
    if (HasDescription()) scan(DescriptionText(), false);
    if (commonSections_->Count() > 0) {
        auto common = NewIni(commonSections_.get());
        scan(TDescriptionIndex(*common), true);
    }
}

void TsSkinManager::LoadAllGeneralData() {
    if (HasDescription()) {
        TsSkinData& d = *skinGlobals_;
        d.Version = GlobalFloat("VERSION", 0);
        d.Author = GlobalString("AUTHOR", "");
        d.Description = GlobalString("DESCRIPTION", "");
        d.BorderWidth = Trunc16(GlobalInteger("BORDERWIDTH", 4));
        d.TitleHeight = Trunc16(GlobalInteger("TITLEHEIGHT", 30));
        d.MaxHeight = Trunc16(GlobalInteger("MAXHEIGHT", 0));
        if (d.MaxHeight == 0) d.MaxHeight = d.TitleHeight;
        d.FormOffset = Trunc16(GlobalInteger("FORMOFFSET", win::GetSystemMetrics(win::SM_CXFRAME)));
        d.AlignOffset = Trunc16(GlobalInteger("ALIGNOFFSET", 0));
        d.CenterOffset = Trunc16(GlobalInteger("CENTEROFFSET", 0));
        d.BorderMode = Trunc16(GlobalInteger("BORDERMODE", 0));
        d.Shadow1Color = GlobalInteger("SHADOW1COLOR", 0);
        d.Shadow1Offset = Trunc16(GlobalStrict("SHADOW1OFFSET", "0"));
        d.Shadow1Blur = Trunc16(GlobalStrict("SHADOW1BLUR", "-1"));
        d.Shadow1Transparency = Trunc16(GlobalStrict("SHADOW1TRANSPARENCY", "0"));
        d.BISpace = Trunc16(GlobalInteger("BISPACE", 0));
        d.BIVAlign = Trunc16(GlobalInteger("BIVALIGN", 0));
        d.BIRight = Trunc16(GlobalInteger("BIRIGHT", 0));
        d.BILeft = Trunc16(GlobalInteger("BILEFT", 0));
        d.BITop = Trunc16(GlobalInteger("BITOP", 0));
        d.BorderColor = GlobalInteger("BORDERCOLOR", 0);
        d.BIKeepHue = Trunc16(GlobalInteger("BIKEEPHUE", 0));
        d.BIConCloseGlow = Trunc16(GlobalStrict("BICONCLOSEGLOW", "0"));
        d.BIConCloseGlowMargin = Trunc16(GlobalStrict("BICONCLOSEGLOWMARGIN", "0"));
        d.BIConMaxGlow = Trunc16(GlobalStrict("BICONMAXGLOW", "0"));
        d.BIConMaxGlowMargin = Trunc16(GlobalStrict("BICONMAXGLOWMARGIN", "0"));
        d.BIConMinGlow = Trunc16(GlobalStrict("BICONMINGLOW", "0"));
        d.BIConMinGlowMargin = Trunc16(GlobalStrict("BICONMINGLOWMARGIN", "0"));
        CheckVersion();

        Sections.clear();
        const TDescriptionIndex& text = DescriptionText();
        if (text.SectionCount() > kMaxSkinIndex)
            throw fw::Exception("Options.dat, [" + EscapeName(text.SectionName(kMaxSkinIndex)) +
                                "]: a skin holds at most " + std::to_string(kMaxSkinIndex) + " sections");
        TInheritReader rd(text);
        std::size_t gradientBytes = 0;
        Sections.reserve(static_cast<std::size_t>(text.SectionCount()));
        for (int i = 0; i < text.SectionCount(); ++i)
            Sections.push_back(ReadSection(rd, text, i, gradientBytes));
    }
    AddCommonSections(this);
    // The sections' mask indexes are resolved by the constant indexes' step, which follows: it
    // knows which section is GLOBALINFO, and nothing before it reads them.
    ChangeSkinHue(this, hueOffset_);
    ChangeSkinSaturation(this, saturation_);
}

// ---- Constant indexes and shadows ------------------------------------------------------------------

void TsSkinManager::InitMaskIndexes() {
    // The five images every section looks up, with inheritance: the first image of each key by
    // exact section name, the sections by name, and every section's answer kept for the sections
    // that inherit from it, so that the whole array is resolved in linear time.
    static const char* const kKeys[5] = {"BORDERSMASK", "IMGTOPLEFT", "IMGTOPRIGHT", "IMGBTMLEFT",
                                         "IMGBTMRIGHT"};
    // The table views the names the arrays hold (neither array changes its names here). A name is
    // numbered by its first section, and each key's first image is kept by that number.
    const std::size_t n = Sections.size();
    std::unordered_map<std::string_view, int> byName;
    byName.reserve(n);
    for (std::size_t i = 0; i < n; ++i) byName.emplace(Sections[i].SectionName, static_cast<int>(i));
    std::vector<std::array<int, 5>> first(n, {-1, -1, -1, -1, -1});
    for (std::size_t i = 0; i < Masks.size(); ++i)
        for (std::size_t k = 0; k < 5; ++k) {
            if (Masks[i].KeyName != kKeys[k]) continue;
            const auto it = byName.find(Masks[i].SectionName);
            if (it != byName.end() && first[static_cast<std::size_t>(it->second)][k] < 0)
                first[static_cast<std::size_t>(it->second)][k] = static_cast<int>(i);
        }
    std::vector<int> named(n), parent(n, -1);  // the first section of each one's name; its parent
    for (std::size_t i = 0; i < n; ++i) {
        named[i] = byName.find(Sections[i].SectionName)->second;
        const std::string& p = Sections[i].ParentClass;
        if (p.empty() || p == Sections[i].SectionName) continue;
        const auto it = byName.find(p);
        if (it != byName.end()) parent[i] = it->second;
    }
    std::vector<int> value(n), path;
    std::vector<std::uint8_t> state(n);  // 0 unknown, 1 known, 2 on the chain being walked
    auto resolve = [&](std::size_t k, int start) {
        path.clear();
        int found = -1, cur = start;
        while (cur >= 0) {
            const auto c = static_cast<std::size_t>(cur);
            if (state[c] == 1) {
                found = value[c];
                break;
            }
            if (state[c] == 2) break;  // a loop: no image
            state[c] = 2;
            path.push_back(cur);
            if (const int own = first[static_cast<std::size_t>(named[c])][k]; own >= 0) {
                found = own;
                break;
            }
            cur = parent[c];
        }
        for (int p : path) {
            state[static_cast<std::size_t>(p)] = 1;
            value[static_cast<std::size_t>(p)] = found;
        }
        return found;
    };
    std::int32_t TsGeneralData::*fields[5] = {&TsGeneralData::BorderIndex, &TsGeneralData::ImgTopLeft,
                                              &TsGeneralData::ImgTopRight, &TsGeneralData::ImgBottomLeft,
                                              &TsGeneralData::ImgBottomRight};
    for (std::size_t k = 0; k < 5; ++k) {
        std::fill(state.begin(), state.end(), std::uint8_t{0});
        for (std::size_t i = 0; i < n; ++i) {
            if (static_cast<int>(i) == ConstIndexes.IndexGlobalInfo) continue;
            Sections[i].*fields[k] = resolve(k, static_cast<int>(i));
        }
    }
}

void TsSkinManager::InitConstantIndexes() {
    TConstantSkinData& c = ConstIndexes;
    auto sec = [&](const char* name) { return static_cast<std::int16_t>(GetSkinIndex(name)); };
    auto mask = [&](int index, const char* section, const char* key) {
        return static_cast<std::int16_t>(GetMaskIndex(index, section, key));
    };
    c.IndexGlobalInfo = sec("GLOBALINFO");
    if (c.IndexGlobalInfo >= 0) {
        c.ExBorder = mask(c.IndexGlobalInfo, "GLOBALINFO", "EXBORDER");
        c.CheckBoxChecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "BOXCHECKED");
        c.CheckBoxUnchecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "BOXUNCHECKED");
        c.CheckBoxGrayed = mask(c.IndexGlobalInfo, "GLOBALINFO", "BOXGRAYED");
        c.RadioChecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "RADIOCHECKED");
        c.RadioUnchecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "RADIOUNCHECKED");
        c.RadioGrayed = mask(c.IndexGlobalInfo, "GLOBALINFO", "RADIOGRAYED");
        c.SmallCheckBoxChecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "SMALLCHECKED");
        c.SmallCheckBoxUnchecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "SMALLUNCHECKED");
        c.SmallCheckBoxGrayed = mask(c.IndexGlobalInfo, "GLOBALINFO", "SMALLGRAYED");
    } else {
        c.ExBorder = c.CheckBoxChecked = c.CheckBoxUnchecked = c.CheckBoxGrayed = -1;
        c.RadioChecked = c.RadioUnchecked = c.RadioGrayed = -1;
        c.SmallCheckBoxChecked = c.SmallCheckBoxUnchecked = c.SmallCheckBoxGrayed = -1;
    }
    // Four sections with their border masks and, for the scroll buttons, textures and glyphs.
    c.IndexTabTop = sec("TABTOP");
    c.IndexTabBottom = sec("TABBOTTOM");
    c.IndexTabLeft = sec("TABLEFT");
    c.IndexTabRight = sec("TABRIGHT");
    c.MaskTabTop = mask(c.IndexTabTop, "TABTOP", "BORDERSMASK");
    c.MaskTabBottom = mask(c.IndexTabBottom, "TABBOTTOM", "BORDERSMASK");
    c.MaskTabLeft = mask(c.IndexTabLeft, "TABLEFT", "BORDERSMASK");
    c.MaskTabRight = mask(c.IndexTabRight, "TABRIGHT", "BORDERSMASK");

    const char* scroll[4] = {"SCROLLBTNTOP", "SCROLLBTNBOTTOM", "SCROLLBTNLEFT", "SCROLLBTNRIGHT"};
    std::int16_t* scrollIndex[4] = {&c.IndexScrollTop, &c.IndexScrollBottom, &c.IndexScrollLeft,
                                    &c.IndexScrollRight};
    std::int16_t* scrollMask[4] = {&c.MaskScrollTop, &c.MaskScrollBottom, &c.MaskScrollLeft,
                                   &c.MaskScrollRight};
    std::int16_t* scrollTex[4] = {&c.ScrollTextureTop, &c.ScrollTextureBottom, &c.ScrollTextureLeft,
                                  &c.ScrollTextureRight};
    std::int16_t* scrollHot[4] = {&c.ScrollHotTextureTop, &c.ScrollHotTextureBottom, &c.ScrollHotTextureLeft,
                                  &c.ScrollHotTextureRight};
    std::int16_t* scrollGlyph[4] = {&c.ScrollGlyphTop, &c.ScrollGlyphBottom, &c.ScrollGlyphLeft,
                                    &c.ScrollGlyphRight};
    for (int i = 0; i < 4; ++i) {
        *scrollIndex[i] = sec(scroll[i]);
        *scrollMask[i] = mask(*scrollIndex[i], scroll[i], "BORDERSMASK");
        *scrollTex[i] = mask(*scrollIndex[i], scroll[i], "PATTERN");
        *scrollHot[i] = mask(*scrollIndex[i], scroll[i], "HOTPATTERN");
        *scrollGlyph[i] = mask(*scrollIndex[i], scroll[i], "GLYPHMASK");
    }
    c.IndexSliderVert = sec("SCROLLSLIDERV");
    c.IndexSliderHorz = sec("SCROLLSLIDERH");
    c.MaskSliderVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "BORDERSMASK");
    c.MaskSliderHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "BORDERSMASK");
    c.SliderGlyphVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "GLYPHMASK");
    c.SliderGlyphHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "GLYPHMASK");
    c.SliderTextureHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "PATTERN");
    c.SliderHotTextureHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "HOTPATTERN");
    c.SliderTextureVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "PATTERN");
    c.SliderHotTextureVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "HOTPATTERN");

    const char* bars[4] = {"SCROLLBAR1H", "SCROLLBAR1V", "SCROLLBAR2H", "SCROLLBAR2V"};
    std::int16_t* barIndex[4] = {&c.IndexScrollBar1H, &c.IndexScrollBar1V, &c.IndexScrollBar2H,
                                 &c.IndexScrollBar2V};
    std::int16_t* barMask[4] = {&c.MaskScrollBar1H, &c.MaskScrollBar1V, &c.MaskScrollBar2H,
                                &c.MaskScrollBar2V};
    std::int16_t* barTex[4] = {&c.ScrollBarTexture1H, &c.ScrollBarTexture1V, &c.ScrollBarTexture2H,
                               &c.ScrollBarTexture2V};
    std::int16_t* barHot[4] = {&c.ScrollBarHotTexture1H, &c.ScrollBarHotTexture1V, &c.ScrollBarHotTexture2H,
                               &c.ScrollBarHotTexture2V};
    for (int i = 0; i < 4; ++i) {
        *barIndex[i] = sec(bars[i]);
        *barMask[i] = mask(*barIndex[i], bars[i], "BORDERSMASK");
        *barTex[i] = mask(*barIndex[i], bars[i], "PATTERN");
        *barHot[i] = mask(*barIndex[i], bars[i], "HOTPATTERN");
    }
    c.ComboBtnIndex = GetSkinIndex("COMBOBTN");
    c.ComboBtnBorder = GetMaskIndex("COMBOBTN", "BORDERSMASK");
    c.ComboBtnTexture = GetTextureIndex(c.ComboBtnIndex, "COMBOBTN", "PATTERN");
    c.ComboBtnHotTexture = GetTextureIndex(c.ComboBtnIndex, "COMBOBTN", "HOTPATTERN");
    c.ComboGlyph = GetMaskIndex("COMBOBOX", "GLYPHMASK");
    InitMaskIndexes();
    CheckShadows();
}

namespace {

// A 32-bit copy of one W x H frame of an image (its own bitmap, or the master bitmap at its rectangle).
std::unique_ptr<fw::TBitmap> CopyFrame(TsSkinManager* sm, const TsMaskData& m, int frame, int w, int h) {
    auto png = std::make_unique<fw::TBitmap>();
    png->SetPixelFormat(fw::pf32bit);
    png->SetSize(w, h);
    fw::TBitmap* src = m.Bmp ? m.Bmp.get() : sm->MasterBmp.get();
    if (src == nullptr || w <= 0 || h <= 0) return png;
    const int sx = (m.Bmp ? 0 : m.R.left) + frame * w;
    const int sy = m.Bmp ? 0 : m.R.top;
    const int sw = src->Width();
    const int sh = src->Height();
    if (src->PixelFormat() != fw::pf32bit) return png;
    for (int y = 0; y < h; ++y) {
        auto* dst = static_cast<std::uint32_t*>(png->ScanLine(y));
        const int yy = sy + y;
        if (yy < 0 || yy >= sh) continue;
        const auto* row = static_cast<const std::uint32_t*>(src->ScanLine(yy));
        for (int x = 0; x < w; ++x) {
            const int xx = sx + x;
            if (xx >= 0 && xx < sw) dst[x] = row[xx];
        }
    }
    return png;
}

}  // namespace

void TsSkinManager::CheckShadows() {
    if (!active_ || !GetExtendedBorders()) {
        ShadowMargins = {0, 0, 0, 0};
        return;
    }
    ShadowImageA = std::make_unique<fw::TBitmap>();
    ShadowImageI = std::make_unique<fw::TBitmap>();
    if (ConstIndexes.ExBorder >= 0 && IsValidImgIndex(ConstIndexes.ExBorder)) {
        const TsMaskData& m = *MaskAt(ConstIndexes.ExBorder);
        const TsSkinData& d = *skinGlobals_;
        if (d.BorderMode != 0)
            ShadowMargins = {d.FormOffset, d.FormOffset, d.FormOffset, d.FormOffset};
        else
            ShadowMargins = {m.WL - d.FormOffset, m.WT - d.FormOffset, m.WR - d.FormOffset,
                             m.WB - d.FormOffset};
        const int w = WidthOfImage(m);
        const int h = HeightOfImage(m);
        ShadowImageI = CopyFrame(this, m, 0, w, h);
        if (m.ImageCount == 1) {
            ShadowImageA = std::make_unique<fw::TBitmap>();
            ShadowImageA->Assign(ShadowImageI.get());
        } else {
            ShadowImageA = CopyFrame(this, m, 1, w, h);
        }
    } else if (BuiltInShadowA != nullptr && BuiltInShadowI != nullptr) {
        ShadowMargins = {11, 10, 11, 12};
        ShadowImageA->Assign(BuiltInShadowA.get());
        ShadowImageI->Assign(BuiltInShadowI.get());
        if (AeroIsEnabled()) ShadowMargins = {12, 11, 12, 13};
    }
    if (!ShadowImageA->Empty()) UpdateTransPixels(ShadowImageA.get());
    if (!ShadowImageI->Empty()) UpdateTransPixels(ShadowImageI.get());
}

// ---- Choosing the source and loading ---------------------------------------------------------------

namespace {

TSkinNoticeHandler& NoticeHandler() {
    static TSkinNoticeHandler handler;
    return handler;
}

// Releases the description, the unpacked entries and the skin-change flag on every way out.
struct TLoadScope {
    TLoadScope() {
        ResetLoadState();
        mgrlink::SetSkinChanging(true);
    }
    ~TLoadScope() {
        ResetLoadState();
        Loader().SkinFile.reset();
        Loader().Packed.reset();
        mgrlink::SetSkinChanging(false);
    }
    TLoadScope(const TLoadScope&) = delete;
    TLoadScope& operator=(const TLoadScope&) = delete;
};

// Takes a description's bytes as the load's description: decoded and indexed, with no INI reader.
void DescriptionFromStream(fw::TStream* stream) {
    TsLoaderState& load = Loader();
    stream->SetPosition(0);
    load.SkinFile.reset();
    load.Work.Source = fw::DecodeText(stream->ReadAllRemaining());
    load.Work.Text = std::make_unique<TDescriptionIndex>(load.Work.Source);
    load.Work.TextOf = nullptr;
}

}  // namespace

TSkinNoticeHandler SetSkinNoticeHandler(TSkinNoticeHandler handler) {
    TSkinNoticeHandler old = std::move(NoticeHandler());
    NoticeHandler() = std::move(handler);
    return old;
}

void SkinNotice(int kind, const std::string& text) {
    if (NoticeHandler()) {
        NoticeHandler()(kind, text);
        return;
    }
    if (kind == kSkinNotFoundNotice) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        return;
    }
    if (kind == 0)
        sShowMessage(text);
    else
        ShowError(text);
}

std::string TsSkinManager::PackedFileName() const {
    return GetFullSkinDirectory() + "/" + skinName_ + ".tsz";
}

void TsSkinManager::RunLoadSteps() {
    LoadAllMasks();
    LoadAllPatterns();
    LoadAllGeneralData();
    InitConstantIndexes();
}

void TsSkinManager::ReloadSkin() {
    if (!active_) return;
    TLoadScope scope;
    TsLoaderState& load = Loader();
    skinGlobals_->SkinPath = GetFullSkinDirectory() + "/" + skinName_ + "/";
    const std::string description = skinGlobals_->SkinPath + "Options.dat";
    if (load.MemSkinFile != nullptr) {
        // An editor push: the pushed text with the images of the folder.
        load.SkinFile = NewIni(load.MemSkinFile);
        IsPacked = false;
    } else {
        load.SkinFile.reset();
        const std::string local = LocalPath(description);
        if (fw::FileExists(local)) {
            IsPacked = false;
            auto bytes = ReadSkinDescription(skinGlobals_->SkinPath);
            if (!bytes) throw fw::EFOpenError("Cannot open file \"" + EscapeName(local) + "\"");
            DescriptionFromStream(bytes.get());
        } else {
            skinGlobals_->SkinPath.clear();
            int index = internalSkins_->IndexOf(skinName_);
            if (index < 0) {
                if (internalSkins_->Count() == 0) {
                    SkinNotice(kSkinNotFoundNotice, "Skin \"" + skinName_ + "\" not found in \"" +
                                                        LocalPath(GetFullSkinDirectory()) +
                                                        "\": no folder of that name holding Options.dat "
                                                        "and no file \"" +
                                                        skinName_ +
                                                        ".tsz\"; the windows keep the platform's look");
                    active_ = false;
                    return;
                }
                index = 0;
                skinName_ = internalSkins_->GetItem(0)->Name;
            }
            TsStoredSkin* item = internalSkins_->GetItem(index);
            if (item->PackedData()->Size() > 0) {
                // The converter owns a copy of the stored bytes: a damaged skin can never free
                // or change the item's data.
                load.Packed = std::make_unique<TmvSkinConvertor>();
                load.Packed->PackedData = std::make_unique<fw::TMemoryStream>();
                item->PackedData()->SetPosition(0);
                load.Packed->PackedData->CopyFrom(item->PackedData(), item->PackedData()->Size());
                ExtractPackedData(load.Packed, false);
                if (!load.Packed || !load.Packed->Options) throw fw::Exception(sNotPackedData);
                IsPacked = true;
                DescriptionFromStream(load.Packed->Options.get());
            } else {
                IsPacked = false;
            }
        }
    }
    RunLoadSteps();
}

void TsSkinManager::ReloadPackedSkin() {
    if (!active_) return;
    TLoadScope scope;
    TsLoaderState& load = Loader();
    load.SkinFile.reset();
    load.Packed.reset();
    // Every entry is inflated as it is checked; the images the description names are kept from
    // that, and only while the description's steps read them (a later request inflates its entry
    // again).
    LoadSkinFromFile(PackedFileName(), load.Packed, false, false);  // which finds the file's path
    if (!load.Packed || !load.Packed->Options) throw fw::Exception(sNotPackedData);
    auto dropImages = fw::OnScopeExit([&load] {
        if (load.Packed) DropEntryData(*load.Packed);
    });
    DescriptionFromStream(load.Packed->Options.get());
    skinGlobals_->SkinPath = GetFullSkinDirectory() + "/";
    IsPacked = true;
    RunLoadSteps();
}

bool TsSkinManager::PackedChosen(bool preferFolder) const {
    if (preferFolder && fw::DirectoryExists(LocalPath(GetFullSkinDirectory() + "/" + skinName_)))
        return false;
    return fw::FileExists(LocalPath(PackedFileName()));
}

void TsSkinManager::SetSkinName(const std::string& value) {
    const std::string previous = skinName_;
    skinName_ = value;
    if (!active_) return;
    // The change begins here, its handlers included; its animation ends its set duration later.
    auto started =
        fw::OnScopeExit([was = CoreState().SkinChangeStartMs] { CoreState().SkinChangeStartMs = was; });
    CoreState().SkinChangeStartMs = win::clock::NowMs();
    OnBeforeChange(this);
    // Every way out of a skin change leaves the skin-change and animation flags as they were.
    struct Reset {
        bool animating;
        ~Reset() {
            mgrlink::SetSkinChanging(false);
            mgrlink::SetInAnimation(animating);
        }
    } reset{mgrlink::InAnimation()};
    if (GetExtendedBorders() && !UpdateLocked && animEffects_->SkinChanging->Active)
        mgrlink::CopyExForms(this);
    mgrlink::SetSkinChanging(true);
    const bool hadSkin = skinGlobals_->SkinActive;
    skinGlobals_->SkinActive = false;
    // A load that ends normally with the manager still active ran every step, the constant indexes
    // last, and nothing since has changed what they are looked up from. After a failed load the
    // arrays may be half replaced, and the announcement looks the indexes up again.
    bool loaded = false;
    auto load = [&] {
        if (PackedChosen(CoreState().UnPackedFirst))
            ReloadPackedSkin();
        else
            ReloadSkin();
        loaded = active_;
    };
    try {
        load();
    } catch (const fw::Exception& e) {
        skinName_ = previous;
        SkinNotice(1, e.Message());
        // The failed load may have replaced some of the arrays already (the images freed, the
        // new skin's first ones read): another skin that was shown is loaded again whole, so that
        // no window is painted from a mix of two skins. If it cannot be loaded either, the windows
        // get the platform's look.
        if (hadSkin && !previous.empty() && previous != value) {
            try {
                load();
            } catch (const fw::Exception& again) {
                SkinNotice(1, again.Message());
                active_ = false;
            }
        }
    }
    if (!active_)
        SendRemoveSkin();
    else if (!UpdateLocked)
        AnnounceNewSkin(true, loaded);
    mgrlink::SetSkinChanging(false);
    OnAfterChange(this);
}

void TsSkinManager::ReloadForOffsets() {
    if (!active_ || Streaming()) return;
    mgrlink::SetSkinChanging(true);
    struct Reset {
        ~Reset() { mgrlink::SetSkinChanging(false); }
    } reset;
    try {
        IsPacked = PackedChosen(false);
        if (IsPacked)
            ReloadPackedSkin();
        else
            ReloadSkin();
    } catch (const fw::Exception& e) {
        SkinNotice(1, e.Message());
    }
    mgrlink::SetSkinChanging(false);
    if (!UpdateLocked) RepaintForms(true);
}

void TsSkinManager::SetHueOffset(int value) {
    if (value == hueOffset_) return;
    hueOffset_ = value;
    ReloadForOffsets();
}

void TsSkinManager::SetSaturation(int value) {
    if (value == saturation_) return;
    saturation_ = value;
    ReloadForOffsets();
}

void TsSkinManager::CheckVersion() {
    const double v = skinGlobals_->Version;
    if (v > 7.99) {
        SkinNotice(0,
                   "This version of the skin have not complete support by used Morvant package release.\r\n"
                   "Components must be updated up to latest version for using this skin.");
        return;
    }
    if (v < 7) {
        bool test = Designing();
        for (int i = 1; i <= fw::ParamCount() && !test; ++i)
            test = fw::LowerCase(fw::ParamStr(i)) == "/mvtest";
        if (test)
            SkinNotice(
                0, "You are using an old version of the \"" + skinName_ +
                       "\" skin. Please, update a skins to latest or link with the Morvant support for "
                       "upgrading of existing skin.\r\n\r\nThis notification occurs in design-time only for "
                       "your information and will not occur in real-time.");
    }
}

}  // namespace skin
