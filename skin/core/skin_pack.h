// Packed skin files: a skin folder (its "Options.dat" and images) stored as one file.
//
// Layout (little-endian): the magic "TSzf", int32 N, then N entries back to back: int32 L, the
// entry name (L bytes, Windows-1251, a bare file name), int32 S (size before compression), one
// zlib stream that inflates to exactly S bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/classes.h"
#include "framework/rtl/streams.h"

namespace skin {

/// The most bytes the entries of one packed skin may inflate to, all together, and the most bytes
/// a load reads from the image files of a skin folder: twice a skin whose master bitmap has the
/// largest size a skin image may have (4096 x 4096 pixels of 32 bits). A packed file that would
/// inflate to more is refused before anything beyond the limit is inflated.
inline constexpr std::int64_t kMaxInflatedSkinBytes = std::int64_t{128} * 1024 * 1024;

/// The most bytes a skin's description ("Options.dat") may hold, in a folder, a packed file or an
/// internal skin alike: 4 MB, a hundred times the largest description a skin needs, and small
/// enough that every step that reads a description (the loader, the skin tool's check), whatever
/// its lines, stays within two seconds and a few hundred megabytes. A larger description is
/// refused, naming it, before it is read or inflated.
inline constexpr std::int64_t kMaxSkinDescriptionBytes = std::int64_t{4} * 1024 * 1024;

/// The most pixel memory (32 bits a pixel) the images of one skin may take together: 48 MB, a
/// master bitmap of 4096 x 3072 pixels, far more than any skin needs. The sizes the images'
/// headers declare are added up before any image is decoded, so that the largest skin that loads
/// costs well under two seconds and a few hundred megabytes, and a larger one is refused at once.
inline constexpr std::int64_t kMaxSkinPixelBytes = std::int64_t{48} * 1024 * 1024;

/// One entry of a packed skin (an image file, or the description) as the converter holds it.
struct TmvImageItem {
    std::string Name;       ///< The entry name as stored (as program text).
    bool IsBitmap = false;  ///< True for a ".bmp" entry.
    /// The inflated bytes; null until the entry is inflated (see EntryData).
    std::unique_ptr<fw::TMemoryStream> Data;
    std::int64_t Offset = 0;  ///< The start of the entry's zlib stream in the packed bytes.
    std::int32_t Size = 0;    ///< The inflated size, in bytes.
};
/// The entries of a packed skin, in file order.
using TmvImageItems = std::vector<TmvImageItem>;

/// Holds an unpacked skin in memory while it loads.
/// The skin loader owns it.
class TmvSkinConvertor : public fw::TPersistent {
    FW_CLASS(TmvSkinConvertor, fw::TPersistent)
public:
    /// An empty converter.
    TmvSkinConvertor() = default;
    /// Frees the entries and the bytes.
    ~TmvSkinConvertor() override;

    /// Frees the entries, the description and the packed bytes.
    void Clear();

    int ImageCount = 0;   ///< The entry count minus one (the description is counted out).
    TmvImageItems Files;  ///< Image entries in file order.
    std::unique_ptr<fw::TMemoryStream> Options;     ///< The inflated description, null until read; owned.
    std::unique_ptr<fw::TMemoryStream> PackedData;  ///< The packed bytes being read; owned.
};

/// The message of a packed file with a wrong magic.
inline constexpr const char* sNotPackedData = "Loaded data is not a packed Tessaly file";

/// Parses sc->PackedData from its start. A wrong magic frees the converter (sc becomes null) and
/// raises. Damaged data raises the decompression error (code -3) or the framework's read error,
/// with the entry's name in front of the message. Two entries whose names differ only in case
/// (two descriptions among them) and entries that would inflate to more than
/// kMaxInflatedSkinBytes together are refused. Every entry's zlib stream is checked; with
/// inflateImages false the description is kept and, of the images after it, those whose names it
/// holds; the others are inflated by EntryData when they are asked for (PackedData must then
/// stay).
void ExtractPackedData(std::unique_ptr<TmvSkinConvertor>& sc, bool inflateImages = true);

/// The inflated bytes of an image entry (positioned at 0), inflated on first use.
fw::TMemoryStream* EntryData(TmvSkinConvertor& sc, TmvImageItem& item);

/// Frees the inflated bytes of every image entry; while PackedData stays, EntryData inflates an
/// entry again when it is asked for.
void DropEntryData(TmvSkinConvertor& sc);

/// Loads a packed skin file into a converter (creating one when sc is null); nothing happens when
/// the file does not exist. Only a regular file is read (never blocking on a FIFO or a device);
/// anything else, and a file larger than any packed skin can be, raises.
void LoadSkinFromFile(const std::string& fileName, std::unique_ptr<TmvSkinConvertor>& sc, bool freePackedData,
                      bool inflateImages = true);

/// The bytes of a skin's file (a regular file only, never blocking) into a memory stream; null when
/// the file does not exist or is a folder. Raises, naming the file, for anything that is not a regular file
/// and for a file larger than maxBytes.
std::unique_ptr<fw::TMemoryStream> ReadSkinFile(const std::string& path, std::int64_t maxBytes);

/// The description ("Options.dat") of the skin folder `folder`, read as every reader of a skin folder
/// reads it; null when the folder has none. Raises, naming the file, for a description that is a
/// link to a file outside the folder, that is not a regular file or that holds more than
/// kMaxSkinDescriptionBytes.
std::unique_ptr<fw::TMemoryStream> ReadSkinDescription(const std::string& folder);

/// Up to maxBytes + 1 bytes of a regular file (never blocking) into `out`, at its start: one byte
/// more than allowed shows a file too large. Gives the system's error number, 0 when it was read;
/// `refuseLastLink` refuses a link as the path's last name.
int ReadFileUpTo(const std::string& path, std::int64_t maxBytes, bool refuseLastLink,
                 std::unique_ptr<fw::TMemoryStream>& out);

/// A name as it may be shown: control characters (C0, DEL, C1) and bytes that are not UTF-8
/// written as "\xNN", a backslash as "\\".
std::string EscapeName(const std::string& name);

/// The bytes of the packed skin file PackDir writes for a folder (empty when the folder holds no
/// file to pack); raises as PackDir does, before anything is written.
std::string PackedSkinBytes(const std::string& srcPath);

/// Packs the "*.dat", "*.bmp", "*.png" and "*.jpg" files of a folder into a packed skin file. When
/// the folder holds none, no file is created. Only regular files are packed (a FIFO or a device
/// raises instead of blocking); two names that differ only in case, or more data than a packed skin
/// may inflate to, raise before anything is written.
void PackDir(const std::string& srcPath, const std::string& fileName);

/// Writes every entry of a packed skin file into a folder, all or nothing: the entries are written
/// into a staging folder first; a missing target folder is then that staging folder renamed into
/// place, an existing one gets the files moved in (replacing files of the same name in any case),
/// and a failure puts back what was there. A damaged file, an unsafe or twice-given name leave
/// the target as it was (a missing target stays missing).
void UnpackSkinFile(const std::string& fileName, const std::string& destDir);

/// Why a file named by a skin's description may not be read from the skin's folder `folder`; empty
/// when it may. A skin reads only its own files: a name with a root or a drive letter, a name with
/// a ".." component and a name whose file lies outside the folder through a link are refused. With
/// an empty folder (the entries of a packed skin) only the name itself is judged.
std::string OutsideSkinFolder(const std::string& folder, const std::string& name);

/// The first value of a skin's description that names an image outside the skin's folder (by a
/// root, a drive letter or ".."), as "Options.dat, [SECTION] KEY: image "NAME" <why>"; empty when
/// every name stays inside. Packing and unpacking refuse such a skin, as loading refuses the image.
std::string ForeignImageName(const std::string& description);

/// True when an entry name may be written into a folder: a bare, non-empty file name without
/// separators, drive letters, control characters, "." or "..".
bool IsSafeEntryName(const std::string& name);

}  // namespace skin
