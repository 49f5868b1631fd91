// The skin loader's working state (skin/core/skin_loader.cpp): the description being loaded, the
// unpacked entries of a packed or stored skin, the work and memory the load has used and its
// indexes. It lives in the core part of the library's state record (TsCoreState::Loader); each
// load starts it afresh and its guard releases it on every way out, so between loads it is empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace fw {
class TMemIniFile;
class TMemoryStream;
class TStringList;
}  // namespace fw

namespace skin {

class TDescriptionIndex;
struct TmvImageItem;
class TmvSkinConvertor;

/// The skin loader's working state (see the file's head).
struct TsLoaderState {
    /// An entry of the listed skin folder: the name as it is on disk and whether it is a regular
    /// file (not a link, a folder or of a kind the listing cannot tell).
    struct TEntry {
        std::string Name;      ///< The name as it is on disk.
        bool Regular = false;  ///< A regular file (not a link, a folder or of an unknown kind).
    };
    /// What one load has used and found so far: bytes read from a skin folder's files and pixel
    /// memory of decoded images (both bounded), the description's index and the packed entries by
    /// upper-case name, each with the source it was made from.
    struct TWork {
        std::int64_t FileBytes = 0;               ///< Bytes read from the skin folder's files.
        std::int64_t PixelBytes = 0;              ///< Pixel memory of the decoded images.
        std::unique_ptr<TDescriptionIndex> Text;  ///< The description's index.
        const fw::TMemIniFile* TextOf = nullptr;  ///< The description the index was made from.
        /// The decoded text of a description read from a file or a packed skin, which the index
        /// above is made from directly (null TextOf); an INI reader is made of it only when one
        /// is asked for.
        std::string Source;
        std::unordered_map<std::string, TmvImageItem*> Entries;  ///< Packed entries by upper-case name.
        const TmvSkinConvertor* EntriesOf = nullptr;  ///< The packed skin the entries were taken from.
        /// The skin folder the loader reads its files from, as the names are joined to it (empty:
        /// none yet), and where it is on disk with a closing '/': a plain name the description
        /// gives is first opened there as written, and only when that fails looked for in the
        /// folder's listing (made once) instead of by a search of its path per image.
        std::string ListedFolder;
        std::string ListedPath;                          ///< Where the folder is on disk, with a closing '/'.
        bool ListTried = false;                          ///< The folder's listing was made (or could not be).
        bool Listed = false;                             ///< The folder could be listed.
        std::unordered_map<std::string, TEntry> ByName;  ///< Its entries by exact name.
        /// Its entries by upper-cased name; null for a spelling that two entries share.
        std::unordered_map<std::string, const TEntry*> ByUpper;
        /// Files of the folder read whole while their headers were checked, by their name in the
        /// folder: their loading step takes them from here rather than reading them again.
        /// Bounded together like the files of a load; emptied when the folder changes.
        std::unordered_map<std::string, std::unique_ptr<fw::TMemoryStream>> ReadAhead;
        std::int64_t ReadAheadBytes = 0;  ///< The bytes ReadAhead holds.

        TWork();                             ///< An empty record of work.
        ~TWork();                            ///< Frees what the record holds.
        TWork(TWork&&) noexcept;             ///< Takes another record's contents.
        TWork& operator=(TWork&&) noexcept;  ///< Takes another record's contents.
    };

    TsLoaderState();   ///< An empty state, as between loads.
    ~TsLoaderState();  ///< Frees what a load left.
    TsLoaderState(const TsLoaderState&) = delete;
    TsLoaderState& operator=(const TsLoaderState&) = delete;

    /// The description text of a skin pushed by an editor, read by the next load in place of the
    /// folder's Options.dat (null otherwise; not owned).
    fw::TStringList* MemSkinFile = nullptr;
    /// The description being loaded as an INI reader (null between loads, and while a description
    /// read from text has not been asked for as one: see TWork::Source).
    std::unique_ptr<fw::TMemIniFile> SkinFile;
    /// The unpacked entries of the packed or stored skin being loaded (null otherwise).
    std::unique_ptr<TmvSkinConvertor> Packed;
    TWork Work;  ///< What the load running has used and found.
};

}  // namespace skin
