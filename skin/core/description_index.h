// A read-only index of a skin description for the loader: sections found by exact name through a
// hash table, and each section's keys with their first values, so that reading a description of
// any size costs time in proportion to its size. It answers exactly as the case-sensitive INI
// reader it is built from: a section name given twice is one section, a key given twice reads
// its first value and is listed twice. Every key name is numbered once for the whole description,
// so that a reader asking many sections for the same keys finds each name only once.
//
// The index is built in two passes over the lines: the first numbers the section and key names
// and counts each section's lines, the second puts every section's lines together in arrays shared
// by all sections. A load indexes its description once, so the index makes a few large arrays
// rather than lists per section and nodes per name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fw {
class TMemIniFile;
}

namespace skin {

/// A read-only index of a skin description for the loader: sections by exact name, and each section's keys
/// with their first values. It keeps no reference to the INI file or the text it was built from.
class TDescriptionIndex {
public:
    /// Builds the index of ini's sections and keys.
    explicit TDescriptionIndex(fw::TMemIniFile& ini);
    /// Builds the index of a description's text (decoded) as a case-sensitive INI reader given
    /// the same text would hold it, without making the reader. With maxSections, for a reader that
    /// refuses a description of more sections: the index stops at the section after the first
    /// maxSections (SectionCount() is then maxSections + 1, and nothing after that section's name
    /// is read), so that a description of far more sections costs no more than one just over.
    explicit TDescriptionIndex(std::string_view text, int maxSections = -1);

    /// The number of sections.
    int SectionCount() const { return static_cast<int>(sections_.size()); }
    /// The name of the section at index section.
    const std::string& SectionName(int section) const { return sectionNames_.Name(section); }
    /// The section of exactly this name, or -1.
    int IndexOf(std::string_view name) const { return sectionNames_.Find(name); }
    /// The key names of a section in file order (duplicates included), as the INI reader lists them.
    std::span<const std::string> Keys(int section) const {
        const Section& s = sections_[Slot(section)];
        return {keys_.data() + s.KeysBegin, s.KeyCount};
    }
    /// The first value of the key in the section, or null when the section has no such key.
    const std::string* Find(int section, std::string_view key) const;
    /// The first value of the section's key listed at `k` in Keys(section): Find for that key,
    /// without looking its name up.
    const std::string* KeyValue(int section, std::size_t k) const {
        return &lines_[valueOf_[sections_[Slot(section)].KeysBegin + k]];
    }
    /// The number of a key name in this description, or -1 when no section has the key.
    int KeyId(std::string_view key) const { return keyNames_.Find(key); }
    /// The number of key names (key numbers are 0 up to it).
    int KeyCount() const { return keyNames_.Count(); }
    /// Calls f(keyNumber, value) with each key's first value in the section, once per key.
    template <typename F>
    void ForEachFirstValue(int section, F&& f) const {
        const Section& s = sections_[Slot(section)];
        for (std::size_t i = s.FirstBegin; i < s.FirstBegin + s.FirstCount; ++i)
            f(first_[i].first, lines_[first_[i].second]);
    }
    /// The same look-up as Find by the key's number (null for -1).
    const std::string* Find(int section, int keyId) const;
    /// The INI reader's readings: the value or the default; an integer (hexadecimal after "$" or
    /// "0x") or the default when the value is missing or not a number.
    std::string ReadString(int section, std::string_view key, const std::string& def) const;
    /// The integer of the key, or the default.
    int ReadInteger(int section, std::string_view key, int def) const;
    /// The same by the key's number.
    int ReadInteger(int section, int keyId, int def) const;
    /// A value read as ReadInteger reads it.
    static int IntegerOf(const std::string& value, int def);

private:
    /// Names numbered in the order they are first added, found by an open-addressing hash table
    /// over the names' own strings (a name is stored once, with no node of its own).
    class TNames {
    public:
        /// The number of the name, or -1.
        int Find(std::string_view name) const;
        /// The number of the name, numbered now when it is new.
        int Add(std::string_view name);
        const std::string& Name(int id) const { return names_[static_cast<std::size_t>(id)]; }
        int Count() const { return static_cast<int>(names_.size()); }

    private:
        /// The slot where the name is, or the empty slot where it would go.
        std::size_t Probe(std::string_view name, std::uint64_t hash) const;
        void Grow();
        std::vector<std::string> names_;
        std::vector<std::uint64_t> hashes_;  // of each name
        std::vector<int> slots_;             // a name's number + 1, or 0 for an empty slot
    };
    /// A section's lines: [KeysBegin, +KeyCount) of keys_ and valueOf_ (the lines with a non-empty
    /// key), [LinesBegin, +LineCount) of lines_ (every key line), [FirstBegin, +FirstCount) of
    /// first_ (each key's first line, by key number).
    struct Section {
        std::size_t KeysBegin = 0, KeyCount = 0;
        std::size_t LinesBegin = 0, LineCount = 0;
        std::size_t FirstBegin = 0, FirstCount = 0;
    };
    /// A key line met by the first pass: its section, its key's number and its texts.
    struct TPendingLine {
        int Section;
        int KeyId;
        std::string_view Value;
    };
    static std::size_t Slot(int section) { return static_cast<std::size_t>(section); }
    /// The first pass's work for one key line of the section.
    void Count(std::vector<TPendingLine>& pending, int section, std::string_view key, std::string_view value);
    /// The second pass: the lines of every section put together, in file order within each.
    void Place(const std::vector<TPendingLine>& pending);

    TNames sectionNames_;
    TNames keyNames_;
    std::vector<Section> sections_;
    std::vector<std::string> keys_;                   // the keys of every section, section after section
    std::vector<std::size_t> valueOf_;                // the first line (in lines_) of each key of keys_
    std::vector<std::string> lines_;                  // the value of every key line
    std::vector<std::pair<int, std::size_t>> first_;  // (key number, line) of each key's first line
};

}  // namespace skin
