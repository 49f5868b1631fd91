/// @file
/// Settings files: the common TCustomIniFile interface, TIniFile (profile semantics on the file
/// itself) and TMemIniFile (the whole file in memory).
///
/// Files are read as UTF-8, or as Windows-1251 when they are not valid UTF-8, and written as UTF-8,
/// safely (a temporary file in the same folder, then renamed). A write that cannot be stored raises
/// EIniFileException "Unable to write to <file>".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/rtl/classes.h"
#include "framework/rtl/sysutils.h"

namespace fw {

/// One line of an INI text as the readers take it (see TIniScanner).
struct TIniLine {
    /// What the line is.
    enum class TKind {
        None,     ///< Nothing: blank, a comment, or a line before the first section.
        Section,  ///< "[name]": starts the section Name (or goes on with one of that name).
        Value,    ///< "key=value": Name is the key, Value the value.
        Text,     ///< A line of a section without '=': Name is the whole line.
    };
    TKind Kind = TKind::None;  ///< What the line is.
    std::string_view Name;     ///< The section's name, the key, or the line; trimmed.
    std::string_view Value;    ///< The value of a key line; trimmed.
};

/// The one reading of INI text that TMemIniFile and the readers built on its rules share. A line is
/// trimmed of spaces and control characters (bytes up to ' '); an empty line or one that starts
/// with ';' is a comment; "[name]" starts a section, its name trimmed; a line with '=' is a key and
/// a value split at the first '=', both trimmed; lines before the first section count for nothing.
/// Names keep their case and repeats are kept: what a name's case or a repeat means is the
/// reader's. The views point into the line given.
class TIniScanner {
public:
    /// The meaning of the next line (without its end) of a text.
    TIniLine Next(std::string_view line);

private:
    bool inSection_ = false;
};

/// Calls f(const TIniLine&) with each line of an INI text (lines end in CR, LF or CR LF) that is
/// a section, a value or a section's text, in order.
template <typename F>
void ScanIniText(std::string_view text, F&& f) {
    TIniScanner scanner;
    ForEachLine(text, [&](std::string_view raw) {
        const TIniLine line = scanner.Next(raw);
        if (line.Kind != TIniLine::TKind::None) f(line);
    });
}

/// The interface of settings stores made of sections of `key=value` entries: INI files and the registry.
class TCustomIniFile : public TObject {
    FW_CLASS(TCustomIniFile, TObject)
public:
    /// A store named fileName (a file path, or a registry key for TRegistryIniFile).
    explicit TCustomIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    /// The name the store was opened with.
    const std::string& FileName() const { return fileName_; }

    /// The value of ident in section; def when absent.
    virtual std::string ReadString(const std::string& section, const std::string& ident,
                                   const std::string& def) = 0;
    /// Stores value as ident in section (creating both when needed).
    virtual void WriteString(const std::string& section, const std::string& ident,
                             const std::string& value) = 0;
    /// Integers accept decimal and hexadecimal ("$1F", "0x1F"); anything else gives def.
    virtual int ReadInteger(const std::string& section, const std::string& ident, int def);
    /// Stores an integer as decimal text.
    virtual void WriteInteger(const std::string& section, const std::string& ident, int value);
    /// A boolean is an integer: 0 false, anything else true; written as "1" or "0".
    virtual bool ReadBool(const std::string& section, const std::string& ident, bool def);
    /// Stores a boolean as "1" or "0".
    virtual void WriteBool(const std::string& section, const std::string& ident, bool value);
    /// A float value ('.' as decimal separator); def when absent or not a number.
    virtual double ReadFloat(const std::string& section, const std::string& ident, double def);
    /// Stores a float value ('.' as decimal separator).
    virtual void WriteFloat(const std::string& section, const std::string& ident, double value);

    /// Fills strings with the key names of section (the list is cleared first; so for ReadSections and
    /// ReadSectionValues).
    virtual void ReadSection(const std::string& section, TStrings* strings) = 0;
    /// Fills strings with the section names.
    virtual void ReadSections(TStrings* strings) = 0;
    /// Fills strings with the "key=value" lines of section.
    virtual void ReadSectionValues(const std::string& section, TStrings* strings) = 0;
    /// True when the section exists.
    virtual bool SectionExists(const std::string& section);
    /// True when ident exists in section.
    virtual bool ValueExists(const std::string& section, const std::string& ident);
    /// Removes a section with all its keys.
    virtual void EraseSection(const std::string& section) = 0;
    /// Removes ident from section.
    virtual void DeleteKey(const std::string& section, const std::string& ident) = 0;
    /// Writes buffered changes to the store (nothing for stores that write at once).
    virtual void UpdateFile() = 0;

protected:
    /// The store's name.
    std::string fileName_;
};

/// Works on the file at every call: names compare case-insensitively, values are trimmed (and a
/// value quoted at both ends loses the quotes), every write goes to disk at once, and every other
/// line of the file (comments, other sections, unknown lines) is kept.
class TIniFile : public TCustomIniFile {
    FW_CLASS(TIniFile, TCustomIniFile)
public:
    /// Settings in the file fileName (which need not exist yet).
    explicit TIniFile(const std::string& fileName) : TCustomIniFile(fileName) {}
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def) override;
    /// EIniFileException "Invalid name or value for %s" for line breaks in any part, '=' in the
    /// key, ']' in the section or empty section and key names.
    void WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
    void ReadSection(const std::string& section, TStrings* strings) override;
    void ReadSections(TStrings* strings) override;
    void ReadSectionValues(const std::string& section, TStrings* strings) override;
    bool SectionExists(const std::string& section) override;
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& ident) override;
    void UpdateFile() override {}
};

/// The whole file in memory; UpdateFile writes it back (comments are not kept). Sections and
/// keys are case-insensitive unless CaseSensitive is set.
class TMemIniFile : public TCustomIniFile {
    FW_CLASS(TMemIniFile, TCustomIniFile)
public:
    /// Reads fileName into memory (an absent file gives empty contents).
    explicit TMemIniFile(const std::string& fileName);
    ~TMemIniFile() override;
    TMemIniFile(const TMemIniFile&) = delete;
    TMemIniFile& operator=(const TMemIniFile&) = delete;

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def) override;
    void WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
    void ReadSection(const std::string& section, TStrings* strings) override;
    void ReadSections(TStrings* strings) override;
    void ReadSectionValues(const std::string& section, TStrings* strings) override;
    bool SectionExists(const std::string& section) override;
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& ident) override;
    void UpdateFile() override;

    /// Removes every section (the file changes only at UpdateFile).
    void Clear();
    /// The file's text as lines ("[Section]", "key=value", an empty line after each section).
    void GetStrings(TStrings* list);
    /// Replaces the contents with the lines given (the format of a file).
    void SetStrings(TStrings* list);
    /// The same from the text of a file (lines end in CR, LF or CR LF).
    void SetText(std::string_view text);
    /// Every section in file order, with its lines ("key=value", or a line without "=").
    void ForEachSection(
        const std::function<void(const std::string& name, const TStringList& lines)>& f) const;
    /// Changes the file name; reload reads the new file.
    void Rename(const std::string& fileName, bool reload);
    /// True when section and key names respect case.
    bool CaseSensitive() const { return caseSensitive_; }
    /// Sets whether section and key names respect case.
    void SetCaseSensitive(bool value);

private:
    TStringList* Section(const std::string& name) const;
    TStringList* AddSection(const std::string& name);
    /// Adds a line of a file's text, as read, to the contents; `section` is the section being read.
    void AddLine(const TIniLine& line, TStringList*& section);
    /// Index of a key's first line in a section, or -1.
    int KeyIndex(TStringList* section, const std::string& ident) const;
    /// The form names take in the look-up tables: as they are, or folded to lower case.
    std::string Fold(const std::string& name) const;
    void IndexSections();
    void LoadValues();
    std::unique_ptr<TStringList> sections_;  ///< names, in file order; objects are TStringList of "key=value"
    bool caseSensitive_ = false;
    /// Look-up tables by folded name: each section, and (made on first use) each section's keys
    /// with the index of their first line. The lists above keep the order for writing.
    std::unordered_map<std::string, TStringList*> sectionByName_;
    mutable std::unordered_map<const TStringList*, std::unordered_map<std::string, int>> keysOf_;
};

}  // namespace fw
