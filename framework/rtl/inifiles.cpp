/*
 * Reads and writes INI settings in two ways behind one set of typed accessors, which turn
 * integers, booleans and floats into text and pass it to ReadString and WriteString. TIniFile
 * keeps no contents: a call loads the file into lines, finds the section's line range, and a
 * change rewrites the whole file at once, leaving the other lines in place. TMemIniFile loads once
 * into one string list per section, answers from hash indexes over those lists, and touches the
 * disk again only in UpdateFile or on a reload. Its indexes hold list pointers and line positions,
 * so code that removes or reorders lines or sections must refresh them.
 */
#include "framework/rtl/inifiles.h"

#include <cerrno>
#include <string_view>
#include <unordered_map>

#include "framework/rtl/scope_guard.h"
#include "platform/sys/files.h"

namespace fw {

// ---------------------------------------------------------------------------------------------
// TCustomIniFile

int TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) {
    // The empty default stands for a missing key; it is not a number, so StrToIntDef then gives
    // def.
    std::string s = ReadString(section, ident, "");
    // C-style hex becomes the $ form: "0x1F" turns into "$1F" and reads as 31. A bare "0x" has no
    // digits and is left as it is, and so is a signed form such as "-0x10", which does not start
    // with the 0.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = "$" + s.substr(2);
    return StrToIntDef(s, def);
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) {
    // Goes through the integer reader, so a number other than 0 is true ("2" as well as "1"),
    // while a word that is no number gives def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& ident, double def) {
    std::string s = ReadString(section, ident, "");
    return s.empty() ? def : StrToFloatDef(s, def);
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

bool TCustomIniFile::SectionExists(const std::string& section) {
    TStringList keys;
    // A section counts here only if it yields at least one key. TIniFile and TMemIniFile define
    // their own versions, for which the header alone is enough.
    ReadSection(section, &keys);
    return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& ident) {
    TStringList keys;
    ReadSection(section, &keys);
    return keys.IndexOf(ident) >= 0;
}

// ---------------------------------------------------------------------------------------------
// TIniFile: the file as lines

namespace {

// A file split into lines without their line ends, plus what SaveIni needs to write it back in the
// same style.
struct IniText {
    std::vector<std::string> lines;
    bool crlf = false;
    bool bom = false;
    bool exists = false;
};

IniText LoadIni(const std::string& file) {
    IniText t;
    std::string bytes;
    // A file that can't be read gives an empty text, so look-ups on it end in the caller's
    // default.
    if (win::files::ReadWhole(file, bytes) != 0) return t;
    t.exists = true;
    t.bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    // One CRLF anywhere marks the whole file, so a file with mixed line ends is saved with CRLF
    // throughout.
    t.crlf = bytes.find("\r\n") != std::string::npos;
    std::string text = DecodeText(bytes);
    std::size_t i = 0;
    // A final line break adds no empty line: "a\nb\n" gives two lines, the same as "a\nb".
    // Otherwise a file would grow by a blank line at each save.
    while (i < text.size()) {
        std::size_t e = text.find('\n', i);
        if (e == std::string::npos) e = text.size();
        std::string line = text.substr(i, e - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        t.lines.push_back(std::move(line));
        i = e + 1;
    }
    return t;
}

void SaveIni(const std::string& file, const IniText& t) {
    std::string out = t.bom ? "\xEF\xBB\xBF" : "";
    const char* br = t.crlf ? "\r\n" : "\n";
    // The last line gets a line end too, even if the loaded file had none.
    for (const auto& l : t.lines) {
        out += l;
        out += br;
    }
    if (win::files::WriteAtomic(file, out) != 0)
        throw EIniFileException(Format("Unable to write to %s", {file}));
}

// Section header name, or false.
bool HeaderName(const std::string& line, std::string& name) {
    // Text after the first ']' is ignored: "[ Main ] x" names "Main". TIniScanner is stricter and
    // wants the ']' at the end of the line.
    std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    auto close = t.find(']');
    if (close == std::string::npos) return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// Splits at the first '=', so "a = b=c" gives key "a" and value "b=c". On false, key and value
// keep what they held, so callers must test the result before using them.
bool KeyLine(const std::string& line, std::string& key, std::string& value) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    auto eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return true;
}

std::string Unquote(const std::string& v) {
    // Strips one pair of matching quotes, which lets a value keep outer spaces that KeyLine would
    // trim. The length test stops a lone quote from counting as both ends.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
    return v;
}

// [first, last) line range of the section body, header at first - 1; false when absent.
bool FindSection(const IniText& t, const std::string& section, std::size_t& first, std::size_t& last) {
    std::string name;
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        if (!HeaderName(t.lines[i], name) || !AnsiSameText(name, section)) continue;
        // Only the first section of that name is used. Its body runs to the next header of
        // whatever name, or to the end of the file.
        first = i + 1;
        last = first;
        std::string other;
        while (last < t.lines.size() && !HeaderName(t.lines[last], other)) ++last;
        return true;
    }
    return false;
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

// Loads the file afresh, so changes made by others are seen. The first matching key wins, and a
// key with nothing after its '=' gives an empty string, not def.
std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& def) {
    IniText t = LoadIni(fileName_);
    std::size_t first, last;
    if (!FindSection(t, section, first, last)) return def;
    std::string key, value;
    for (std::size_t i = first; i < last; ++i)
        if (KeyLine(t.lines[i], key, value) && AnsiSameText(key, ident)) return Unquote(value);
    return def;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    // Refuses what would not read back as the same entry: a line break would start another line,
    // '=' would end the key early, ']' would end the header early, and a leading ';' or '[' would
    // keep KeyLine from seeing a key. The emptiness tests come first because Trim(ident)[0] needs
    // a character. Throwing before the load leaves the file untouched.
    if (Trim(section).empty() || Trim(ident).empty() || HasLineBreak(section) || HasLineBreak(ident) ||
        HasLineBreak(value) || ident.find('=') != std::string::npos ||
        section.find(']') != std::string::npos || Trim(ident)[0] == ';' || Trim(ident)[0] == '[')
        throw EIniFileException(Format("Invalid name or value for %s", {fileName_}));
    IniText t = LoadIni(fileName_);
    std::string line = ident + "=" + value;
    std::size_t first, last;
    if (!FindSection(t, section, first, last)) {
        t.lines.push_back("[" + section + "]");
        t.lines.push_back(line);
    } else {
        std::string key, v;
        bool done = false;
        for (std::size_t i = first; i < last && !done; ++i) {
            if (KeyLine(t.lines[i], key, v) && AnsiSameText(key, ident)) {
                // The whole line is replaced, so its indent, spacing and spelling of the key give
                // way to the caller's.
                t.lines[i] = line;
                done = true;
            }
        }
        if (!done) {
            // After the last non-blank line of the section.
            std::size_t at = last;
            while (at > first && Trim(t.lines[at - 1]).empty()) --at;
            t.lines.insert(t.lines.begin() + static_cast<std::ptrdiff_t>(at), line);
        }
    }
    SaveIni(fileName_, t);
}

void TIniFile::ReadSection(const std::string& section, TStrings* strings) {
    strings->BeginUpdate();
    // The guard pairs EndUpdate with BeginUpdate even if loading or adding throws.
    const auto endUpdate = fw::OnScopeExit([&] { strings->EndUpdate(); });
    strings->Clear();
    IniText t = LoadIni(fileName_);
    std::size_t first, last;
    if (FindSection(t, section, first, last)) {
        std::string key, value;
        // A repeated key is listed once, in its first spelling, matching ReadString, which also
        // answers with the first.
        std::vector<std::string> seen;
        for (std::size_t i = first; i < last; ++i) {
            if (!KeyLine(t.lines[i], key, value)) continue;
            bool dup = false;
            for (auto& s : seen)
                if (AnsiSameText(s, key)) dup = true;
            if (dup) continue;
            seen.push_back(key);
            strings->Add(key);
        }
    }
}

void TIniFile::ReadSections(TStrings* strings) {
    strings->BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { strings->EndUpdate(); });
    strings->Clear();
    IniText t = LoadIni(fileName_);
    std::string name;
    std::vector<std::string> seen;
    for (const auto& l : t.lines) {
        if (!HeaderName(l, name)) continue;
        // Sections that share a name are listed once, as FindSection would only reach the first of
        // them.
        bool dup = false;
        for (auto& s : seen)
            if (AnsiSameText(s, name)) dup = true;
        if (dup) continue;
        seen.push_back(name);
        strings->Add(name);
    }
}

void TIniFile::ReadSectionValues(const std::string& section, TStrings* strings) {
    // The keys are gathered before strings is cleared. Each value then comes from ReadString, so
    // quotes are stripped, and a section of n keys loads the file n + 1 times.
    TStringList keys;
    ReadSection(section, &keys);
    strings->BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { strings->EndUpdate(); });
    strings->Clear();
    for (int i = 0; i < keys.Count(); ++i) strings->Add(keys[i] + "=" + ReadString(section, keys[i], ""));
}

bool TIniFile::SectionExists(const std::string& section) {
    IniText t = LoadIni(fileName_);
    std::size_t first, last;
    return FindSection(t, section, first, last);
}

void TIniFile::EraseSection(const std::string& section) {
    IniText t = LoadIni(fileName_);
    std::size_t first, last;
    bool changed = false;
    // Removes every section of that name, not just the first; each pass deletes a header, so the
    // loop ends.
    while (FindSection(t, section, first, last)) {
        t.lines.erase(t.lines.begin() + static_cast<std::ptrdiff_t>(first - 1),
                      t.lines.begin() + static_cast<std::ptrdiff_t>(last));
        changed = true;
    }
    // Without a match nothing is written, so erasing an absent section neither touches nor creates
    // the file.
    if (changed) SaveIni(fileName_, t);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    IniText t = LoadIni(fileName_);
    std::size_t first, last;
    if (!FindSection(t, section, first, last)) return;
    std::string key, value;
    for (std::size_t i = first; i < last; ++i) {
        if (KeyLine(t.lines[i], key, value) && AnsiSameText(key, ident)) {
            // Only the first match is deleted. The return matters: last no longer fits the
            // shortened list.
            t.lines.erase(t.lines.begin() + static_cast<std::ptrdiff_t>(i));
            SaveIni(fileName_, t);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TIniScanner

TIniLine TIniScanner::Next(std::string_view raw) {
    // Trims control characters as well as spaces. The unsigned cast keeps bytes from 0x80 up, as
    // in UTF-8 text, from comparing as negative and being trimmed away.
    auto trim = [](std::string_view v) {
        while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
        while (!v.empty() && static_cast<unsigned char>(v.front()) <= ' ') v.remove_prefix(1);
        return v;
    };
    TIniLine out;
    const std::string_view s = trim(raw);
    if (s.empty() || s[0] == ';') return out;
    if (s[0] == '[' && s.back() == ']') {
        inSection_ = true;
        out.Kind = TIniLine::TKind::Section;
        out.Name = trim(s.substr(1, s.size() - 2));
        return out;
    }
    // Lines before the first header are dropped. AddLine relies on this: it uses its section
    // pointer for values and text without a null test.
    if (!inSection_) return out;
    const std::size_t eq = s.find('=');
    if (eq == std::string_view::npos) {
        // A line without '=' is kept as text, so it stays in its section and is written back with
        // it.
        out.Kind = TIniLine::TKind::Text;
        out.Name = s;
    } else {
        out.Kind = TIniLine::TKind::Value;
        out.Name = trim(s.substr(0, eq));
        out.Value = trim(s.substr(eq + 1));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// TMemIniFile

TMemIniFile::TMemIniFile(const std::string& fileName)
    : TCustomIniFile(fileName), sections_(new TStringList(true)) {
    LoadValues();
}

// Nothing is saved here; changes not passed to UpdateFile are lost.
TMemIniFile::~TMemIniFile() = default;

// Clears first, so a reload discards unsaved changes, and an empty file name gives an empty,
// memory-only store.
void TMemIniFile::LoadValues() {
    Clear();
    if (fileName_.empty()) return;
    std::string bytes;
    int err = win::files::ReadWhole(fileName_, bytes);
    if (err == ENOENT) return;
    if (err != 0) return;  // an unreadable file reads as empty, like a missing one
    SetText(DecodeText(bytes));
}

// All three go together: both maps hold pointers to the lists in sections_, and a new list at an
// old address would otherwise inherit stale line positions.
void TMemIniFile::Clear() {
    sections_->Clear();
    sectionByName_.clear();
    keysOf_.clear();
}

// Makes the key for both indexes. Entries are stored and sought in the same folded form, so a
// change of caseSensitive_ calls for new indexes.
std::string TMemIniFile::Fold(const std::string& name) const {
    return caseSensitive_ ? name : AnsiLowerCase(name);
}

// The first section of each name answers, as a search from the top would find it.
void TMemIniFile::IndexSections() {
    // keysOf_ is dropped too, since its pointers or folded names may be out of date; KeyIndex
    // rebuilds it section by section as needed.
    sectionByName_.clear();
    keysOf_.clear();
    for (int i = 0; i < sections_->Count(); ++i)
        sectionByName_.emplace(Fold(sections_->Get(i)), static_cast<TStringList*>(sections_->Objects(i)));
}

TStringList* TMemIniFile::Section(const std::string& name) const {
    auto it = sectionByName_.find(Fold(name));
    return it == sectionByName_.end() ? nullptr : it->second;
}

TStringList* TMemIniFile::AddSection(const std::string& name) {
    if (TStringList* s = Section(name)) return s;
    auto* s = new TStringList();
    s->SetCaseSensitive(caseSensitive_);
    sections_->AddObject(name, s);
    sectionByName_.emplace(Fold(name), s);
    return s;
}

int TMemIniFile::KeyIndex(TStringList* section, const std::string& ident) const {
    // The index of a section is built on its first look-up; made.second is true only when there
    // was none yet. An entry that exists is taken as complete, so whoever adds a line afterwards
    // must add its name too.
    auto made = keysOf_.try_emplace(section);
    auto& keys = made.first->second;
    if (made.second) {
        const char separator = section->NameValueSeparator();
        for (int i = 0; i < section->Count(); ++i) {
            const std::string& line = section->Get(i);
            auto p = line.find(separator);
            if (p != std::string::npos) keys.emplace(Fold(line.substr(0, p)), i);
        }
    }
    auto it = keys.find(Fold(ident));
    return it == keys.end() ? -1 : it->second;
}

void TMemIniFile::SetCaseSensitive(bool value) {
    // Set before IndexSections runs, because Fold reads it.
    caseSensitive_ = value;
    sections_->SetCaseSensitive(value);
    for (int i = 0; i < sections_->Count(); ++i)
        static_cast<TStringList*>(sections_->Objects(i))->SetCaseSensitive(value);
    IndexSections();
}

// Stores one scanned line; section is the caller's current section, changed by a header and used
// by the lines after it.
void TMemIniFile::AddLine(const TIniLine& line, TStringList*& section) {
    switch (line.Kind) {
        case TIniLine::TKind::None:
            return;
        case TIniLine::TKind::Section:
            // A repeated header returns to the existing section, so its lines join the earlier
            // ones and UpdateFile writes them as one section.
            section = AddSection(std::string(line.Name));
            return;
        case TIniLine::TKind::Value: {
            std::string entry;
            entry.reserve(line.Name.size() + 1 + line.Value.size());
            entry.append(line.Name).append(1, '=').append(line.Value);
            // Adds past the key index, which is fine only because loading starts with Clear and no
            // look-up has built an index yet.
            section->Add(entry);
            return;
        }
        case TIniLine::TKind::Text:
            section->Add(std::string(line.Name));
            return;
    }
}

void TMemIniFile::SetStrings(TStrings* list) {
    Clear();
    // Sections are found through the name table while reading, so a file of many sections loads
    // in linear time.
    TIniScanner scanner;
    // Carried from line to line, as is the scanner, which remembers whether a header has been
    // seen.
    TStringList* section = nullptr;
    std::string line;
    for (int i = 0; i < list->Count(); ++i) {
        line = list->Get(i);
        AddLine(scanner.Next(line), section);
    }
}

void TMemIniFile::SetText(std::string_view text) {
    Clear();
    TStringList* section = nullptr;
    ScanIniText(text, [&](const TIniLine& line) { AddLine(line, section); });
}

void TMemIniFile::ForEachSection(
    const std::function<void(const std::string& name, const TStringList& lines)>& f) const {
    // The callback gets the live lists, not copies, so it must not add or erase sections while the
    // loop runs.
    for (int i = 0; i < sections_->Count(); ++i)
        f(sections_->StringRef(i), *static_cast<TStringList*>(sections_->Objects(i)));
}

void TMemIniFile::GetStrings(TStrings* list) {
    list->BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { list->EndUpdate(); });
    list->Clear();
    for (int i = 0; i < sections_->Count(); ++i) {
        list->Add("[" + sections_->Get(i) + "]");
        auto* s = static_cast<TStringList*>(sections_->Objects(i));
        for (int k = 0; k < s->Count(); ++k) list->Add(s->Get(k));
        // The blank line separates sections in the output; the scanner skips it on reading, so
        // repeated saves don't pile up blanks.
        list->Add("");
    }
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& def) {
    TStringList* s = Section(section);
    if (!s) return def;
    int i = KeyIndex(s, ident);
    return i < 0 ? def : s->ValueFromIndex(i);
}

// Changes memory only; the file follows at UpdateFile.
void TMemIniFile::WriteString(const std::string& section, const std::string& ident,
                              const std::string& value) {
    TStringList* s = AddSection(section);
    std::string line = ident + "=" + value;
    // This look-up must come before the Add below: it also builds the index if there is none.
    // Otherwise keysOf_[s] would create one holding just the new name, and KeyIndex would take it
    // for complete and miss the older keys.
    int i = KeyIndex(s, ident);
    if (i >= 0) {
        // The line keeps its position and its folded name, so the index stays valid.
        s->Put(i, line);
    } else {
        i = s->Add(line);
        // The name as the line now holds it (a '=' in the ident ends the name early).
        if (auto p = line.find(s->NameValueSeparator()); p != std::string::npos)
            keysOf_[s].emplace(Fold(line.substr(0, p)), i);
    }
}

void TMemIniFile::ReadSection(const std::string& section, TStrings* strings) {
    strings->BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { strings->EndUpdate(); });
    strings->Clear();
    if (TStringList* s = Section(section))
        for (int i = 0; i < s->Count(); ++i) {
            // Lines kept as plain text have no name and are left out. Repeated keys are not
            // filtered, unlike in TIniFile.
            std::string n = s->Names(i);
            if (!n.empty()) strings->Add(n);
        }
}

void TMemIniFile::ReadSections(TStrings* strings) {
    strings->BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { strings->EndUpdate(); });
    strings->Clear();
    for (int i = 0; i < sections_->Count(); ++i) strings->Add(sections_->Get(i));
}

void TMemIniFile::ReadSectionValues(const std::string& section, TStrings* strings) {
    strings->BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { strings->EndUpdate(); });
    strings->Clear();
    // Hands over the stored lines as they are, including those without '='.
    if (TStringList* s = Section(section)) strings->AddStrings(s);
}

bool TMemIniFile::SectionExists(const std::string& section) {
    return Section(section) != nullptr;
}

void TMemIniFile::EraseSection(const std::string& section) {
    TStringList* s = Section(section);
    if (!s) return;
    // Deleted by object, not by name, so that exactly the section the index found goes.
    sections_->Delete(sections_->IndexOfObject(s));
    // The maps still point at the removed list. If another section's name folds the same, as can
    // happen after case sensitivity is switched off, it is the one found from now on.
    IndexSections();
}

void TMemIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    if (TStringList* s = Section(section)) {
        int i = KeyIndex(s, ident);
        if (i < 0) return;
        // Only the indexed line goes: with "a=1" and "a=2" stored, "a" reads as 2 afterwards.
        s->Delete(i);
        keysOf_.erase(s);  // later lines moved up: made again on the next look-up
    }
}

void TMemIniFile::UpdateFile() {
    // A store without a file name has nowhere to go, so the call does nothing.
    if (fileName_.empty()) return;
    TStringList lines;
    GetStrings(&lines);
    if (win::files::WriteAtomic(fileName_, lines.Text()) != 0)
        throw EIniFileException(Format("Unable to write to %s", {fileName_}));
}

void TMemIniFile::Rename(const std::string& fileName, bool reload) {
    fileName_ = fileName;
    // Without reload the contents stay, and the next UpdateFile writes them under the new name;
    // with it they are replaced by what that file holds.
    if (reload) LoadValues();
}

}  // namespace fw
