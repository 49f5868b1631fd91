// Loading a skin into the manager: the source (editor text, folder, packed file, stored skin), the
// images and textures, and the order of the load's steps. The section records are read in
// skin/core/skin_sections.cpp, the constant indexes and shadows looked up in
// skin/core/skin_manager_indexes.cpp; a change of skin starts in skin/core/skin_manager_change.cpp.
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
#include "skin/core/loading_context.h"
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

void ResetLoadState() {
    Loader().Work = TsLoaderState::TWork{};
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
            SkinNotice(1, loading::ValuePlace(by->Section, by->Key) + ": image \"" + EscapeName(name) +
                              "\" " + outside + "; it is not read");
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
    const TDescriptionIndex& text = loading::DescriptionText();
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
    return loading::InContext([&] { return data.Source(); }, [&] { return DecodeImage(data.get(), png); });
}

void AddMask(TsSkinManager* sm, TsMaskData&& m) {
    if (sm->Masks.size() >= static_cast<std::size_t>(loading::kMaxSkinIndex))
        throw fw::Exception("a skin holds at most " + std::to_string(loading::kMaxSkinIndex) + " images");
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
    loading::InContext([&] { return data.Source(); },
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

}  // namespace

namespace loading {

bool HasDescription() {
    return Loader().SkinFile != nullptr || Loader().Work.Text != nullptr;
}

const TDescriptionIndex& DescriptionText() {
    TsLoaderState& load = Loader();
    if (!load.Work.Text || load.Work.TextOf != load.SkinFile.get()) {
        load.Work.Text = std::make_unique<TDescriptionIndex>(*load.SkinFile);
        load.Work.TextOf = load.SkinFile.get();
    }
    return *load.Work.Text;
}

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

std::string ValuePlace(const std::string& section, const std::string& key) {
    return "Options.dat, [" + EscapeName(section) + "] " + EscapeName(key);
}

std::string TooManySections(const TDescriptionIndex& text) {
    return "Options.dat, [" + EscapeName(text.SectionName(kMaxSkinIndex)) + "]: a skin holds at most " +
           std::to_string(kMaxSkinIndex) + " sections";
}

}  // namespace loading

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
    if (loading::HasDescription()) {
        CheckDeclaredPixels(this);
        const std::string master = loading::GlobalString("MASTERBITMAP", "");
        if (!master.empty()) {
            loading::InContext([&] { return loading::ValuePlace("GLOBALINFO", "MASTERBITMAP"); },
                               [&] {
                                   static const std::string kGlobal = "GLOBALINFO", kMaster = "MASTERBITMAP";
                                   const TNamedBy by{kGlobal, kMaster};
                                   auto data = ImageBytes(this, master, IsPacked, &by);
                                   if (data && ChargeDeclared(data.get()))
                                       loading::InContext([&] { return data.Source(); },
                                                          [&] { MasterBmp->LoadFromStream(data.get()); });
                               });
        }
        Make32(MasterBmp.get());
        MasterBmp->SetTransparentColor(static_cast<fw::TColor>(sFuchsia));
        MasterBmp->SetTransparentMode(fw::tmFixed);
        MasterBmp->DIBNeeded();

        const TDescriptionIndex& text = loading::DescriptionText();
        for (int i = 0; i < text.SectionCount(); ++i) {
            const std::string& s = text.SectionName(i);
            const std::span<const std::string> keys = text.Keys(i);
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const std::string& key = keys[k];
                if (s == "GLOBALINFO" && key == "MASTERBITMAP") continue;
                const std::string* v = text.KeyValue(i, k);
                if (v == nullptr || v->empty()) continue;
                loading::InContext([&] { return loading::ValuePlace(s, key); },
                                   [&] { LoadImageValue(this, s, key, *v); });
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
                loading::InContext([&] { return loading::ValuePlace(s, key); },
                                   [&] {
                                       const TNamedBy by{s, key};
                                       auto jpeg = LoadJpeg(this, v, common ? false : IsPacked,
                                                            common ? nullptr : &by);
                                       if (jpeg) AddJpegTexture(this, s, key, std::move(jpeg), common);
                                   });
            }
        }
    };
    if (loading::HasDescription()) scan(loading::DescriptionText(), false);
    if (commonSections_->Count() > 0) {
        auto common = NewIni(commonSections_.get());
        scan(TDescriptionIndex(*common), true);
    }
}

// ---- Choosing the source and loading ---------------------------------------------------------------

namespace {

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
    // A description of more sections than a skin may hold is refused at once, and is indexed
    // only as far as the first section beyond (however many follow).
    load.Work.Text = std::make_unique<TDescriptionIndex>(load.Work.Source, loading::kMaxSkinIndex);
    load.Work.TextOf = nullptr;
    if (load.Work.Text->SectionCount() > loading::kMaxSkinIndex)
        throw fw::Exception(loading::TooManySections(*load.Work.Text));
}

}  // namespace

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

}  // namespace skin
