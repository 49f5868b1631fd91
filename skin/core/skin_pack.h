// Packed skin files: a skin folder (its "Options.dat" and images) stored as one file.
//
// Layout (little-endian): the magic "TSzf", int32 N, then N entries back to back: int32 L, the
// entry name (L bytes, Windows-1251, a bare file name), int32 S (size before compression), one
// zlib stream that inflates to exactly S bytes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/classes.h"
#include "framework/rtl/streams.h"

namespace skin {

struct TmvImageItem {
    std::string Name;  // the entry name as stored (as program text)
    bool IsBitmap = false;
    std::unique_ptr<fw::TMemoryStream> Data;
};
using TmvImageItems = std::vector<TmvImageItem>;

// Holds an unpacked skin in memory while it loads.
class TmvSkinConvertor : public fw::TPersistent {
    FW_CLASS(TmvSkinConvertor, fw::TPersistent)
public:
    TmvSkinConvertor() = default;
    ~TmvSkinConvertor() override;

    void Clear();

    int ImageCount = 0;                          // the entry count minus one (the description is counted out)
    TmvImageItems Files;                         // image entries in file order
    std::unique_ptr<fw::TMemoryStream> Options;  // the inflated description, null until read
    std::unique_ptr<fw::TMemoryStream> PackedData;  // the packed bytes being read
};

inline constexpr const char* sNotPackedData = "Loaded data is not a packed Tessaly file";

// Parses sc->PackedData from its start. A wrong magic frees the converter (sc becomes null) and
// raises. Damaged data raises the decompression error (code -3) or the framework's read error.
void ExtractPackedData(std::unique_ptr<TmvSkinConvertor>& sc);

// Loads a packed skin file into a converter (creating one when sc is null); nothing happens when
// the file does not exist.
void LoadSkinFromFile(const std::string& fileName, std::unique_ptr<TmvSkinConvertor>& sc,
                      bool freePackedData);

// Packs the "*.dat", "*.bmp", "*.png" and "*.jpg" files of a folder into a packed skin file. When
// the folder holds none, no file is created.
void PackDir(const std::string& srcPath, const std::string& fileName);

// Writes every entry of a packed skin file into a folder. The entries are written completely into
// a staging folder first and only then moved over existing files; a damaged file leaves the target
// folder as it was.
void UnpackSkinFile(const std::string& fileName, const std::string& destDir);

// True when an entry name may be written into a folder: a bare, non-empty file name without
// separators, drive letters, control characters, "." or "..".
bool IsSafeEntryName(const std::string& name);

}  // namespace skin
