#include "skin/core/skin_pack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/rtl/sysutils.h"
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
// `target`, leaving the source right behind that zlib stream.
void InflateEntry(fw::TStream* source, std::int32_t size, fw::TStream* target) {
    TZDecompressionStream z(source);
    std::vector<std::uint8_t> piece(65536);
    std::int64_t left = size;
    while (left > 0) {
        const auto want =
            static_cast<std::int32_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(piece.size())));
        const std::int64_t got = z.Read(piece.data(), want);
        if (got <= 0) RaiseShort();
        target->WriteBuffer(piece.data(), got);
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

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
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

void ExtractPackedData(std::unique_ptr<TmvSkinConvertor>& sc) {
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
    for (std::int32_t i = 0; i < n; ++i) {
        std::string name;
        std::int32_t size = 0;
        ReadEntryHeader(data, name, size);
        auto target = std::make_unique<fw::TMemoryStream>();
        InflateEntry(data, size, target.get());
        target->SetPosition(0);
        if (IsOptionsName(name)) {
            sc->Options = std::move(target);
        } else {
            TmvImageItem item;
            item.Name = name;
            item.IsBitmap = fw::UpperCase(fw::ExtractFileExt(name)) == ".BMP";
            item.Data = std::move(target);
            sc->Files.push_back(std::move(item));
        }
    }
}

void LoadSkinFromFile(const std::string& fileName, std::unique_ptr<TmvSkinConvertor>& sc,
                      bool freePackedData) {
    const std::string path = LocalPath(fileName);
    if (!fw::FileExists(path)) return;
    if (sc)
        sc->Clear();
    else
        sc = std::make_unique<TmvSkinConvertor>();
    sc->PackedData = std::make_unique<fw::TMemoryStream>();
    sc->PackedData->LoadFromFile(path);
    ExtractPackedData(sc);
    if (freePackedData && sc) sc->PackedData.reset();
}

void PackDir(const std::string& srcPath, const std::string& fileName) {
    const std::string dir = LocalPath(NormalDir(srcPath));
    std::vector<std::string> names;
    for (const char* pattern : {"*.dat", "*.bmp", "*.png", "*.jpg"}) {
        fw::TSearchRec rec;
        if (fw::FindFirst(JoinPath(dir, pattern), fw::faAnyFile, rec) == 0) {
            do {
                if ((rec.Attr & fw::faDirectory) != 0 || rec.Name.empty() || rec.Name[0] == '.') continue;
                if (std::find(names.begin(), names.end(), rec.Name) == names.end()) names.push_back(rec.Name);
            } while (fw::FindNext(rec) == 0);
            fw::FindClose(rec);
        }
    }
    if (names.empty()) return;

    fw::TMemoryStream packed;
    packed.WriteBuffer(kMagic, 4);
    WriteInt32(&packed, static_cast<std::int32_t>(names.size()));
    for (const std::string& name : names) {
        fw::TMemoryStream file;
        file.LoadFromFile(JoinPath(dir, name));
        if (file.Size() > 0x7FFFFFFF) throw fw::EWriteError("File too large to pack: " + name);
        // Entry names are stored in Windows-1251; a name it cannot hold would come back as another
        // name, so it is refused before anything is written.
        const std::string stored = fw::Utf8ToCp1251(name);
        if (fw::Cp1251ToUtf8(stored) != name)
            throw fw::EWriteError("File name cannot be stored in a packed skin: \"" + name + "\"");
        WriteInt32(&packed, static_cast<std::int32_t>(stored.size()));
        packed.WriteBuffer(stored.data(), static_cast<std::int32_t>(stored.size()));
        WriteInt32(&packed, static_cast<std::int32_t>(file.Size()));
        fw::TMemoryStream compressed;
        {
            TZCompressionStream z(&compressed, TZCompressionLevel::zcDefault);
            if (file.Size() > 0) z.WriteBuffer(file.Memory(), static_cast<std::int32_t>(file.Size()));
            z.Finish();
        }
        packed.WriteBuffer(compressed.Memory(), static_cast<std::int32_t>(compressed.Size()));
    }
    fw::WriteFileAtomic(LocalPath(fileName), std::string_view(static_cast<const char*>(packed.Memory()),
                                                              static_cast<std::size_t>(packed.Size())));
}

void UnpackSkinFile(const std::string& fileName, const std::string& destDir) {
    std::string dest = LocalPath(NormalDir(destDir));
    if (!fw::DirectoryExists(dest)) fw::ForceDirectories(dest);

    fw::TFileStream file(LocalPath(fileName), fw::fmOpenRead | fw::fmShareDenyWrite);
    char magic[4] = {};
    if (file.Read(magic, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0) {
        ShowWarning(fileName + " is not packed Tessaly file");
        return;
    }
    const std::int32_t n = ReadEntryCount(&file);

    // Every entry is written into a staging folder inside the target first.
    std::string stagingTemplate = JoinPath(dest, ".unpack-XXXXXX");
    if (::mkdtemp(stagingTemplate.data()) == nullptr)
        throw fw::EFCreateError("Cannot create a folder in " + dest);
    const std::string staging = stagingTemplate;
    std::vector<std::string> written;
    try {
        for (std::int32_t i = 0; i < n; ++i) {
            std::string name;
            std::int32_t size = 0;
            ReadEntryHeader(&file, name, size);
            if (!IsSafeEntryName(name))
                throw fw::Exception("Invalid entry name in packed skin file: \"" + name + "\"");
            fw::TFileStream out(JoinPath(staging, name), fw::fmCreate);
            InflateEntry(&file, size, &out);
            if (std::find(written.begin(), written.end(), name) == written.end()) written.push_back(name);
        }
        // Complete: move the files over the existing ones. A file of the same name in another case
        // is the same file for the skin and is replaced too.
        for (const std::string& name : written) {
            const std::string target = JoinPath(dest, name);
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(dest, ec)) {
                const std::string existing = entry.path().filename().string();
                if (existing != name && fw::AnsiSameText(existing, name) && !entry.is_directory())
                    std::filesystem::remove(entry.path(), ec);
            }
            // rename() replaces an existing file in one step.
            if (std::rename(JoinPath(staging, name).c_str(), target.c_str()) != 0)
                throw fw::EFCreateError("Cannot create file \"" + target + "\"");
        }
    } catch (...) {
        RemoveTree(staging);
        throw;
    }
    RemoveTree(staging);
}

}  // namespace skin
