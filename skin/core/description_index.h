// A read-only index of a skin description for the loader: sections found by exact name through a
// hash table, and each section's keys with their first values, so that reading a description of
// any size costs time in proportion to its size. It answers exactly as the case-sensitive INI
// reader it is built from: a section name given twice is one section, a key given twice reads
// its first value and is listed twice. Every key name is numbered once for the whole description,
// so that a reader asking many sections for the same keys finds each name only once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fw {
class TMemIniFile;
}

namespace skin {

/// A read-only index of a skin description for the loader: sections by exact name, and each section's keys
/// with their first values. It keeps no reference to the INI file.
class TDescriptionIndex {
public:
    /// Builds the index of ini's sections and keys.
    explicit TDescriptionIndex(fw::TMemIniFile& ini);
    /// Builds the index of a description's text (decoded) as a case-sensitive INI reader given
    /// the same text would hold it, without making the reader.
    explicit TDescriptionIndex(std::string_view text);

    /// The number of sections.
    int SectionCount() const { return static_cast<int>(sections_.size()); }
    /// The name of the section at index section.
    const std::string& SectionName(int section) const { return sections_[Slot(section)].Name; }
    /// The section of exactly this name, or -1.
    int IndexOf(const std::string& name) const;
    /// The key names of a section in file order (duplicates included), as the INI reader lists them.
    const std::vector<std::string>& Keys(int section) const { return sections_[Slot(section)].Keys; }
    /// The first value of the key in the section, or null when the section has no such key.
    const std::string* Find(int section, const std::string& key) const;
    /// The first value of the section's key listed at `k` in Keys(section): Find for that key,
    /// without looking its name up.
    const std::string* KeyValue(int section, std::size_t k) const {
        const Section& s = sections_[Slot(section)];
        return &s.Lines[static_cast<std::size_t>(s.ValueOf[k])];
    }
    /// The number of a key name in this description, or -1 when no section has the key.
    int KeyId(const std::string& key) const;
    /// The same look-up as Find by the key's number (null for -1).
    const std::string* Find(int section, int keyId) const;
    /// The INI reader's readings: the value or the default; an integer (hexadecimal after "$" or
    /// "0x") or the default when the value is missing or not a number.
    std::string ReadString(int section, const std::string& key, const std::string& def) const;
    /// The integer of the key, or the default.
    int ReadInteger(int section, const std::string& key, int def) const;
    /// The same by the key's number.
    int ReadInteger(int section, int keyId, int def) const;

private:
    struct Section {
        std::string Name;
        std::vector<std::string> Keys;
        std::vector<int> KeyIds;                 // the number of each key of Keys
        std::vector<std::string> Lines;          // the value of every key line, in file order
        std::vector<std::pair<int, int>> First;  // (key number, line) of each key's first line
        std::vector<int> ValueOf;                // the first line of each key of Keys
    };
    /// Hashes and compares names as views, so that a name read from the text is looked up
    /// without being copied.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    using NameTable = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;
    static std::size_t Slot(int section) { return static_cast<std::size_t>(section); }
    /// The index of the section of this name, added at the end when there is none yet.
    int SectionNamed(std::string_view name);
    /// A "key=value" line of a section.
    void AddValue(Section& section, std::string_view key, std::string_view value);
    /// Orders every section's first lines by key number and notes each key's first line.
    void IndexFirstLines();
    std::vector<Section> sections_;
    NameTable byName_;
    NameTable keyIds_;  // every key name of the description
};

}  // namespace skin
