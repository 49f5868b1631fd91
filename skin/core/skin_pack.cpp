#include "skin/core/skin_pack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "framework/rtl/inifiles.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/sysutils.h"
#include "platform/sys/files.h"
#include "platform/sys/utf8.h"
#include "skin/core/utils.h"
#include "skin/core/zlib_stream.h"

namespace skin {

namespace {

constexpr char kMagic[4] = {'T', 'S', 'z', 'f'};
// The smallest entry: L, an empty name, S and the smallest zlib stream (8 bytes).
constexpr std::int64_t kMinEntrySize = 4 + 4 + 8;
// Deflate expands at most 1032 times: an S beyond that cannot come from the remaining bytes.
constexpr std::int64_t kMaxInflateRatio = 1032;
constexpr const char* kReadError = "Stream read error";

std::int32_t ReadInt32(fw::TStream* s) {
    std::uint8_t b[4];
    s->ReadBuffer(b, 4);
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

void WriteInt32(fw::TStream* s, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                               static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    s->WriteBuffer(b, 4);
}

std::int64_t Remaining(fw::TStream* s) {
    return s->Size() - s->Position();
}

[[noreturn]] void RaiseShort() {
    throw fw::EReadError(kReadError);
}
[[noreturn]] void RaiseDamaged() {
    throw EZDecompressionError(TZError::zeDataError);
}

// Reads the entry count and checks it against the bytes that follow.
std::int32_t ReadEntryCount(fw::TStream* s) {
    const std::int32_t n = ReadInt32(s);
    if (n < 0) RaiseDamaged();
    if (n > Remaining(s) / kMinEntrySize) RaiseShort();
    return n;
}

// Reads one entry header: the name (as program text) and the inflated size.
void ReadEntryHeader(fw::TStream* s, std::string& name, std::int32_t& size) {
    const std::int32_t len = ReadInt32(s);
    if (len < 0) RaiseDamaged();
    if (len > Remaining(s)) RaiseShort();
    std::string raw(static_cast<std::size_t>(len), '\0');
    if (len > 0) s->ReadBuffer(raw.data(), len);
    name = fw::Cp1251ToUtf8(raw);
    size = ReadInt32(s);
    if (size < 0) RaiseDamaged();
    if (size > Remaining(s) * kMaxInflateRatio) RaiseDamaged();
}

// Inflates exactly `size` bytes of the zlib stream that starts at the source's position into
// `target`, leaving the source right behind that zlib stream. From memory into a memory stream it
// is one call; otherwise the bytes go piece by piece. A null target checks the stream and drops
// the bytes.
void InflateEntry(fw::TStream* source, std::int32_t size, fw::TStream* target) {
    auto* memory = dynamic_cast<fw::TMemoryStream*>(target);
    if (auto* from = dynamic_cast<fw::TCustomMemoryStream*>(source); from != nullptr && memory != nullptr) {
        // Memory to memory in one call; one byte of room more than the entry says shows a stream
        // that inflates to more.
        const std::int64_t at = from->Position();
        memory->SetSizeForOverwrite(std::int64_t{size} + 1);
        std::size_t produced = 0;
        bool ended = false;
        const std::size_t taken = ZInflateInto(static_cast<const std::uint8_t*>(from->Memory()) + at,
                                               static_cast<std::size_t>(from->Size() - at), memory->Memory(),
                                               static_cast<std::size_t>(size) + 1, produced, ended);
        if (produced > static_cast<std::size_t>(size)) RaiseDamaged();
        if (!ended || produced < static_cast<std::size_t>(size)) RaiseShort();
        memory->SetSizeForOverwrite(size);
        memory->SetPosition(0);
        from->SetPosition(at + static_cast<std::int64_t>(taken));
        return;
    }
    TZDecompressionStream z(source);
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::int32_t>(size, 65536)));
    if (target != nullptr) target->SetSize(size);
    if (target != nullptr) target->SetPosition(0);
    std::int64_t left = size;
    while (left > 0) {
        const std::int64_t got =
            z.Read(piece.data(), std::min<std::int64_t>(left, static_cast<std::int64_t>(piece.size())));
        if (got <= 0) RaiseShort();
        if (target != nullptr) target->WriteBuffer(piece.data(), got);
        left -= got;
    }
    // The zlib stream must end here: this also consumes the stream of an empty entry.
    std::uint8_t extra = 0;
    if (z.Read(&extra, 1) != 0) RaiseDamaged();
    if (!z.StreamEnded()) RaiseShort();
}

bool IsOptionsName(const std::string& name) {
    return fw::UpperCase(name) == "OPTIONS.DAT";
}

// Names compare without regard to case (the loader finds entries by upper-cased name; a folder of
// this system may hold both spellings).
std::string FoldedName(const std::string& name) {
    return fw::AnsiUpperCase(name);
}

// Runs f; an error of the framework gets the entry's name in front of its message.
template <typename F>
void ForEntry(const std::string& name, F&& f) {
    try {
        f();
    } catch (fw::Exception& e) {
        e.SetMessage("entry \"" + EscapeName(name) + "\": " + e.Message());
        throw;
    }
}

// Counts inflated bytes against the budget of one packed skin.
struct TInflateBudget {
    std::int64_t used = 0;
    void Add(std::int64_t size) {
        used += size;
        if (used > kMaxInflatedSkinBytes)
            throw fw::Exception("the packed skin inflates to more than " +
                                std::to_string(kMaxInflatedSkinBytes / (1024 * 1024)) + " MB");
    }
};

// Refuses a second entry whose name differs from an earlier one only in case.
struct TNameSet {
    std::unordered_set<std::string> seen;
    void Add(const std::string& name) {
        if (!seen.insert(FoldedName(name)).second)
            throw fw::Exception(std::string("a second entry of this name") +
                                (IsOptionsName(name) ? " (a second skin description)" : ""));
    }
};

[[noreturn]] void RaiseOpen(const std::string& path, int err) {
    const std::string why =
        err == EINVAL ? std::string("not a regular file") : std::string(std::strerror(err));
    throw fw::EFOpenError("Cannot open file \"" + EscapeName(path) + "\". " + why);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The description's name in a skin folder.
constexpr const char* kDescriptionName = "Options.dat";

// A description larger than any skin's; `path` names the file (empty: the entry being read, whose
// name the caller puts in front).
[[noreturn]] void RaiseDescriptionTooLarge(const std::string& path) {
    throw fw::EFOpenError((path.empty() ? std::string() : "file \"" + EscapeName(path) + "\": ") +
                          "larger than " + std::to_string(kMaxSkinDescriptionBytes / (1024 * 1024)) +
                          " MB, more than a skin description may hold; the skin is not read");
}

// A description file's bytes (see ReadSkinDescription); null when there is none.
std::unique_ptr<fw::TMemoryStream> ReadDescriptionFile(const std::string& path) {
    std::unique_ptr<fw::TMemoryStream> s;
    const int err = ReadFileUpTo(path, kMaxSkinDescriptionBytes, false, s);
    if (err == ENOENT || err == ENOTDIR || err == EISDIR) return nullptr;
    if (err != 0) RaiseOpen(path, err);
    if (s->Size() > kMaxSkinDescriptionBytes) RaiseDescriptionTooLarge(path);
    return s;
}

// Removes a staging folder with everything in it (never following links).
void RemoveTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TmvSkinConvertor::~TmvSkinConvertor() {
    Clear();
}

std::string OutsideSkinFolder(const std::string& folder, const std::string& name) {
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    if ((!n.empty() && n[0] == '/') || n.find(':') != std::string::npos)
        return "names a file by an absolute path";
    for (std::size_t pos = 0; pos <= n.size();) {
        std::size_t next = n.find('/', pos);
        if (next == std::string::npos) next = n.size();
        if (next - pos == 2 && n.compare(pos, 2, "..") == 0) return "leaves the skin's folder through \"..\"";
        pos = next + 1;
    }
    if (folder.empty()) return std::string();
    // The file as the system finds it, every link followed; a missing one is never read.
    std::error_code ec;
    const std::string dir = LocalPath(folder);
    const std::filesystem::path root = std::filesystem::canonical(dir, ec);
    if (ec || dir.empty()) return std::string();
    const std::string path = LocalPath(dir.back() == '/' ? dir + n : dir + "/" + n);
    const std::filesystem::path file = std::filesystem::canonical(path, ec);
    if (ec) return std::string();
    const std::filesystem::path inside = file.lexically_relative(root);
    if (inside.empty() || *inside.begin() == "..") return "is a link to a file outside the skin's folder";
    return std::string();
}

std::string ForeignImageName(const std::string& description) {
    // The description read as the loader reads it: decoded, and split into lines, sections and
    // values by the INI reader's scanner (a line the loader sees is never hidden from the check).
    const std::string text = fw::DecodeText(description);
    std::string why;
    std::string_view section;
    fw::ScanIniText(text, [&](const fw::TIniLine& line) {
        if (!why.empty()) return;
        if (line.Kind == fw::TIniLine::TKind::Section) section = line.Name;
        if (line.Kind != fw::TIniLine::TKind::Value) return;
        const std::string value(line.Value);
        std::string name;
        if (!value.empty() && value[0] == '!') {
            const std::size_t from = value.find_first_not_of('!');
            if (from != std::string::npos) name = value.substr(from, value.find('!', from) - from);
        } else if (!value.empty() && value[0] != '^' && value[0] != '@' && value[0] != '~' &&
                   value.find('#') == std::string::npos) {
            const std::string upper = fw::UpperCase(value);
            for (const char* ext : {".BMP", ".PNG", ".JPG", ".JPEG"})
                if (upper.find(ext) != std::string::npos) name = value;
        }
        if (name.empty()) return;
        const std::string outside = OutsideSkinFolder(std::string(), name);
        if (!outside.empty())
            why = "Options.dat, [" + EscapeName(std::string(section)) + "] " +
                  EscapeName(std::string(line.Name)) + ": image \"" + EscapeName(name) + "\" " + outside;
    });
    return why;
}

void TmvSkinConvertor::Clear() {
    while (!Files.empty()) Files.pop_back();
    Options.reset();
    PackedData.reset();
}

bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

std::string EscapeName(const std::string& name) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    auto escape = [&](unsigned char c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    };
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '\\') {
            out += "\\\\";
            ++i;
            continue;
        }
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                escape(c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence stays (no overlong form, surrogate or code point above
        // U+10FFFF), except the C1 controls U+0080 .. U+009F.
        char32_t cp = 0;
        const std::size_t n = win::utf8::SequenceLength(name, i, &cp);
        if (n == 0 || cp <= 0x9F) {
            escape(c);
            ++i;
            continue;
        }
        out.append(name, i, n);
        i += n;
    }
    return out;
}

int ReadFileUpTo(const std::string& path, std::int64_t maxBytes, bool refuseLastLink,
                 std::unique_ptr<fw::TMemoryStream>& out) {
    auto s = std::make_unique<fw::TMemoryStream>();
    std::size_t got = 0;
    const int err = win::files::ReadWholeInto(
        path, static_cast<std::size_t>(maxBytes) + 1,
        [&](std::size_t n) {
            s->SetSizeForOverwrite(static_cast<std::int64_t>(n));
            return static_cast<char*>(s->Memory());
        },
        got, refuseLastLink ? win::files::LastLink::Refuse : win::files::LastLink::Follow);
    if (err != 0) return err;
    s->SetSizeForOverwrite(static_cast<std::int64_t>(got));
    s->SetPosition(0);
    out = std::move(s);
    return 0;
}

std::unique_ptr<fw::TMemoryStream> ReadSkinFile(const std::string& path, std::int64_t maxBytes) {
    std::unique_ptr<fw::TMemoryStream> s;
    const int err = ReadFileUpTo(path, maxBytes, false, s);
    if (err == ENOENT || err == ENOTDIR || err == EISDIR) return nullptr;
    if (err != 0) RaiseOpen(path, err);
    if (s->Size() > maxBytes)
        throw fw::EFOpenError("file \"" + EscapeName(path) + "\": larger than " +
                              std::to_string(maxBytes / (1024 * 1024)) + " MB, more than a skin may hold");
    return s;
}

std::unique_ptr<fw::TMemoryStream> ReadSkinDescription(const std::string& folder) {
    const std::string path = JoinPath(LocalPath(folder), kDescriptionName);
    // The description, like every file of the skin, stays inside the skin's folder.
    if (const std::string why = OutsideSkinFolder(folder, kDescriptionName); !why.empty())
        throw fw::EFOpenError("file \"" + EscapeName(path) + "\" " + why + "; the skin is not read");
    return ReadDescriptionFile(path);
}

void ExtractPackedData(std::unique_ptr<TmvSkinConvertor>& sc, bool inflateImages) {
    fw::TStream* data = sc->PackedData.get();
    data->SetPosition(0);
    char magic[4] = {};
    if (data->Read(magic, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0) {
        sc->Clear();
        sc.reset();
        throw fw::Exception(sNotPackedData);
    }
    const std::int32_t n = ReadEntryCount(data);
    sc->ImageCount = n - 1;
    TInflateBudget budget;
    TNameSet names;
    // The description upper-cased, once it has been read: an image it names is kept as it is
    // checked, so that the load does not inflate it a second time.
    std::string named;
    auto keep = [&](const std::string& name) {
        return inflateImages || (!named.empty() && named.find(fw::UpperCase(name)) != std::string::npos);
    };
    for (std::int32_t i = 0; i < n; ++i) {
        std::string name;
        std::int32_t size = 0;
        ReadEntryHeader(data, name, size);
        ForEntry(name, [&] {
            names.Add(name);
            budget.Add(size);
            if (IsOptionsName(name) && size > kMaxSkinDescriptionBytes)
                RaiseDescriptionTooLarge(std::string());
            const std::int64_t offset = data->Position();
            if (IsOptionsName(name) || keep(name)) {
                auto target = std::make_unique<fw::TMemoryStream>();
                InflateEntry(data, size, target.get());
                target->SetPosition(0);
                if (IsOptionsName(name)) {
                    named = fw::UpperCase(std::string(static_cast<const char*>(target->Memory()),
                                                      static_cast<std::size_t>(target->Size())));
                    sc->Options = std::move(target);
                    return;
                }
                TmvImageItem item;
                item.Name = name;
                item.IsBitmap = fw::UpperCase(fw::ExtractFileExt(name)) == ".BMP";
                item.Data = std::move(target);
                item.Offset = offset;
                item.Size = size;
                sc->Files.push_back(std::move(item));
                return;
            }
            InflateEntry(data, size, nullptr);
            TmvImageItem item;
            item.Name = name;
            item.IsBitmap = fw::UpperCase(fw::ExtractFileExt(name)) == ".BMP";
            item.Offset = offset;
            item.Size = size;
            sc->Files.push_back(std::move(item));
        });
    }
}

fw::TMemoryStream* EntryData(TmvSkinConvertor& sc, TmvImageItem& item) {
    if (!item.Data) {
        if (!sc.PackedData) return nullptr;
        auto target = std::make_unique<fw::TMemoryStream>();
        ForEntry(item.Name, [&] {
            sc.PackedData->SetPosition(item.Offset);
            InflateEntry(sc.PackedData.get(), item.Size, target.get());
        });
        item.Data = std::move(target);
    }
    item.Data->SetPosition(0);
    return item.Data.get();
}

void DropEntryData(TmvSkinConvertor& sc) {
    for (TmvImageItem& item : sc.Files) item.Data.reset();
}

void LoadSkinFromFile(const std::string& fileName, std::unique_ptr<TmvSkinConvertor>& sc, bool freePackedData,
                      bool inflateImages) {
    const std::string path = LocalPath(fileName);
    // A packed file is never much larger than what it inflates to (stored blocks add 5 bytes in
    // 65,535; every entry a few).
    auto bytes = ReadSkinFile(path, kMaxInflatedSkinBytes + kMaxInflatedSkinBytes / 64);
    if (!bytes) return;
    if (sc)
        sc->Clear();
    else
        sc = std::make_unique<TmvSkinConvertor>();
    sc->PackedData = std::move(bytes);
    ExtractPackedData(sc, inflateImages);
    if (freePackedData && sc) sc->PackedData.reset();
}

std::string PackedSkinBytes(const std::string& srcPath) {
    const std::string dir = LocalPath(NormalDir(srcPath));
    std::vector<std::string> names;
    std::unordered_map<std::string, std::string> byFolded;
    for (const char* pattern : {"*.dat", "*.bmp", "*.png", "*.jpg"}) {
        fw::TSearchRec rec;
        if (fw::FindFirst(JoinPath(dir, pattern), fw::faAnyFile, rec) == 0) {
            do {
                if ((rec.Attr & fw::faDirectory) != 0 || rec.Name.empty() || rec.Name[0] == '.') continue;
                const auto [it, added] = byFolded.emplace(FoldedName(rec.Name), rec.Name);
                if (added) {
                    names.push_back(rec.Name);
                } else if (it->second != rec.Name) {
                    // The loader and an unpacking could not tell the two apart.
                    throw fw::EWriteError("Cannot pack \"" + EscapeName(it->second) + "\" and \"" +
                                          EscapeName(rec.Name) + "\": their names differ only in case");
                }
            } while (fw::FindNext(rec) == 0);
            fw::FindClose(rec);
        }
    }
    if (names.empty()) return std::string();

    fw::TMemoryStream packed;
    packed.WriteBuffer(kMagic, 4);
    WriteInt32(&packed, static_cast<std::int32_t>(names.size()));
    TInflateBudget budget;
    for (const std::string& name : names) {
        // A skin holds only its own files: a link to a file outside the folder is not packed.
        if (const std::string why = OutsideSkinFolder(dir, name); !why.empty())
            throw fw::EWriteError("Cannot pack \"" + EscapeName(name) + "\": it " + why);
        auto file = IsOptionsName(name)
                        ? ReadDescriptionFile(JoinPath(dir, name))
                        : ReadSkinFile(JoinPath(dir, name), kMaxInflatedSkinBytes - budget.used);
        if (!file) throw fw::EFOpenError("Cannot open file \"" + EscapeName(JoinPath(dir, name)) + "\"");
        if (IsOptionsName(name)) {
            const std::string foreign = ForeignImageName(std::string(static_cast<const char*>(file->Memory()),
                                                                     static_cast<std::size_t>(file->Size())));
            if (!foreign.empty()) throw fw::EWriteError(foreign + "; the skin is not packed");
        }
        ForEntry(name, [&] { budget.Add(file->Size()); });
        // Entry names are stored in Windows-1251; a name it cannot hold would come back as another
        // name, so it is refused before anything is written.
        const std::string stored = fw::Utf8ToCp1251(name);
        if (fw::Cp1251ToUtf8(stored) != name)
            throw fw::EWriteError("File name cannot be stored in a packed skin: \"" + EscapeName(name) +
                                  "\"");
        WriteInt32(&packed, static_cast<std::int32_t>(stored.size()));
        packed.WriteBuffer(stored.data(), static_cast<std::int32_t>(stored.size()));
        WriteInt32(&packed, static_cast<std::int32_t>(file->Size()));
        fw::TMemoryStream compressed;
        {
            TZCompressionStream z(&compressed, TZCompressionLevel::zcDefault);
            if (file->Size() > 0) z.WriteBuffer(file->Memory(), static_cast<std::int32_t>(file->Size()));
            z.Finish();
        }
        packed.WriteBuffer(compressed.Memory(), static_cast<std::int32_t>(compressed.Size()));
    }
    return std::string(static_cast<const char*>(packed.Memory()), static_cast<std::size_t>(packed.Size()));
}

void PackDir(const std::string& srcPath, const std::string& fileName) {
    const std::string packed = PackedSkinBytes(srcPath);
    if (!packed.empty()) fw::WriteFileAtomic(LocalPath(fileName), packed);
}

namespace {

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string MakeStaging(const std::string& pattern) {
    std::string name = pattern;
    if (::mkdtemp(name.data()) == nullptr)
        throw fw::EFCreateError("Cannot create a folder in \"" + EscapeName(ParentOf(pattern)) + "\". " +
                                std::strerror(errno));
    return name;
}

// Moves the staged files into an existing folder. Files of the same names (in any case) are moved
// aside first; on a failure everything moved is taken back and the old files return.
void MoveIntoFolder(const std::string& staging, const std::string& dest,
                    const std::vector<std::string>& names) {
    // The folder is read once: its files by name without regard to case.
    std::unordered_map<std::string, std::vector<std::string>> existing;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dest, ec)) {
        if (entry.is_directory(ec)) continue;
        const std::string name = entry.path().filename().string();
        existing[FoldedName(name)].push_back(name);
    }
    const std::string aside = MakeStaging(JoinPath(dest, ".unpack-old-XXXXXX"));
    std::vector<std::string> placed, movedAside;
    try {
        for (const std::string& name : names) {
            const auto it = existing.find(FoldedName(name));
            if (it != existing.end()) {
                for (const std::string& old : it->second) {
                    if (std::rename(JoinPath(dest, old).c_str(), JoinPath(aside, old).c_str()) != 0)
                        throw fw::EFCreateError("Cannot replace file \"" + EscapeName(JoinPath(dest, old)) +
                                                "\". " + std::strerror(errno));
                    movedAside.push_back(old);
                }
                existing.erase(it);
            }
            const std::string target = JoinPath(dest, name);
            if (std::rename(JoinPath(staging, name).c_str(), target.c_str()) != 0)
                throw fw::EFCreateError("Cannot create file \"" + EscapeName(target) + "\". " +
                                        std::strerror(errno));
            placed.push_back(name);
        }
    } catch (...) {
        for (const std::string& name : placed) ::unlink(JoinPath(dest, name).c_str());
        for (const std::string& old : movedAside)
            std::rename(JoinPath(aside, old).c_str(), JoinPath(dest, old).c_str());
        RemoveTree(aside);
        throw;
    }
    RemoveTree(aside);
}

}  // namespace

void UnpackSkinFile(const std::string& fileName, const std::string& destDir) {
    std::string dest = LocalPath(NormalDir(destDir));
    while (dest.size() > 1 && dest.back() == '/') dest.pop_back();

    const std::string path = LocalPath(fileName);
    auto file = ReadSkinFile(path, kMaxInflatedSkinBytes + kMaxInflatedSkinBytes / 64);
    if (!file) RaiseOpen(path, ENOENT);
    char magic[4] = {};
    if (file->Read(magic, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0) {
        ShowWarning(fileName + " is not packed Tessaly file");
        return;
    }
    const std::int32_t n = ReadEntryCount(file.get());

    // Every entry is written into a staging folder first: beside a missing target (which it then
    // becomes), or inside an existing one.
    const bool destExists = fw::DirectoryExists(dest);
    if (!destExists) {
        if (const int err = win::files::MakeFolders(ParentOf(dest)); err != 0)
            throw fw::EFCreateError("Cannot create folder \"" + EscapeName(ParentOf(dest)) + "\". " +
                                    std::strerror(err));
    }
    const std::string staging =
        destExists
            ? MakeStaging(JoinPath(dest, ".unpack-XXXXXX"))
            : MakeStaging(JoinPath(ParentOf(dest), "." + fw::ExtractFileName(dest) + ".unpack-XXXXXX"));
    bool keepStaging = false;
    const auto cleanup = fw::OnScopeExit([&] {
        if (!keepStaging) RemoveTree(staging);
    });
    std::vector<std::string> names;
    TNameSet seen;
    TInflateBudget budget;
    bool haveDescription = false;
    for (std::int32_t i = 0; i < n; ++i) {
        std::string name;
        std::int32_t size = 0;
        ReadEntryHeader(file.get(), name, size);
        if (!IsSafeEntryName(name))
            throw fw::Exception("Invalid entry name in packed skin file: \"" + EscapeName(name) + "\"");
        ForEntry(name, [&] {
            seen.Add(name);
            budget.Add(size);
            if (IsOptionsName(name)) {
                // Refused as every reader of the skin refuses it, before anything is inflated.
                if (size > kMaxSkinDescriptionBytes) RaiseDescriptionTooLarge(std::string());
                // The description is checked before it is written: it may name only the skin's files.
                fw::TMemoryStream description;
                InflateEntry(file.get(), size, &description);
                const std::string foreign =
                    ForeignImageName(std::string(static_cast<const char*>(description.Memory()),
                                                 static_cast<std::size_t>(description.Size())));
                if (!foreign.empty()) throw fw::Exception(foreign + "; the skin is not unpacked");
                haveDescription = true;
                fw::TFileStream out(JoinPath(staging, name), fw::fmCreate);
                if (description.Size() > 0)
                    out.WriteBuffer(description.Memory(), static_cast<std::int32_t>(description.Size()));
                return;
            }
            fw::TFileStream out(JoinPath(staging, name), fw::fmCreate);
            InflateEntry(file.get(), size, &out);
        });
        names.push_back(name);
    }
    // As the loader: a packed file without entries or without a description is no skin.
    if (!haveDescription) throw fw::Exception(sNotPackedData);
    if (!destExists) {
        if (std::rename(staging.c_str(), dest.c_str()) != 0)
            throw fw::EFCreateError("Cannot create folder \"" + EscapeName(dest) + "\". " +
                                    std::strerror(errno));
        keepStaging = true;
        return;
    }
    MoveIntoFolder(staging, dest, names);
}

}  // namespace skin
