/*
 * Turns the lines of a skin description into flat arrays and answers look-ups from them. Both
 * constructors pass each key line to Count, which numbers its key and adds it to a pending list,
 * and then call Place, which copies the values into their sections' ranges. Pending values are
 * views, so the source text must stay unchanged until Place is done. Look-ups turn a key name into
 * its number and search the section's range by that number.
 */
#include "skin/core/description_index.h"

#include <algorithm>
#include <functional>

#include "framework/rtl/classes.h"
#include "framework/rtl/inifiles.h"
#include "framework/rtl/sysutils.h"

namespace skin {

// ---- TNames ---------------------------------------------------------------------------------------

std::size_t TDescriptionIndex::TNames::Probe(std::string_view name, std::uint64_t hash) const {
    // The mask needs a power of two, which Grow keeps by starting at 64 and doubling: hash 130 in
    // 64 slots starts at 130 & 63 = 2. The table must not be empty, and the loop relies on a free
    // slot to end.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
        const int slot = slots_[at];
        if (slot == 0) return at;
        const auto id = static_cast<std::size_t>(slot - 1);
        // Comparing the stored hashes first spares most string comparisons; the name still
        // decides, since different names can share a hash.
        if (hashes_[id] == hash && names_[id] == name) return at;
    }
}

int TDescriptionIndex::TNames::Find(std::string_view name) const {
    // Before the first Add there are no slots to probe.
    if (slots_.empty()) return -1;
    return slots_[Probe(name, std::hash<std::string_view>{}(name))] - 1;
}

int TDescriptionIndex::TNames::Add(std::string_view name) {
    // At most half the slots are taken, so that a probe ends soon at an empty one.
    if (2 * (names_.size() + 1) > slots_.size()) Grow();
    // Probing comes after any growth, because Grow moves the names to other slots.
    const std::uint64_t hash = std::hash<std::string_view>{}(name);
    const std::size_t at = Probe(name, hash);
    if (slots_[at] != 0) return slots_[at] - 1;
    names_.emplace_back(name);
    hashes_.push_back(hash);
    // The size after the append is the new name's number plus 1, which keeps 0 free to mean an
    // empty slot.
    slots_[at] = static_cast<int>(names_.size());
    return slots_[at] - 1;
}

// Add calls this before its 33rd name, as 2 * 33 exceeds 64 slots. The names are distinct and
// their hashes kept, so refilling needs neither comparing nor hashing.
void TDescriptionIndex::TNames::Grow() {
    slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t id = 0; id < names_.size(); ++id) {
        std::size_t at = static_cast<std::size_t>(hashes_[id]) & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = static_cast<int>(id + 1);
    }
}

// ---- Building -------------------------------------------------------------------------------------

TDescriptionIndex::TDescriptionIndex(fw::TMemIniFile& ini) {
    // The reader's sections hold "key=value" lines and lines without "=" (which name no key).
    std::vector<TPendingLine> pending;
    ini.ForEachSection([&](const std::string& name, const fw::TStringList& lines) {
        const int section = sectionNames_.Add(name);
        // A new name's number equals the count of sections so far; a repeated name returns a
        // smaller one and its lines join the earlier section.
        if (section == static_cast<int>(sections_.size())) sections_.emplace_back();
        for (int i = 0; i < lines.Count(); ++i) {
            const std::string_view line = lines.StringRef(i);
            // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c".
            const std::size_t eq = line.find('=');
            if (eq != std::string_view::npos)
                Count(pending, section, line.substr(0, eq), line.substr(eq + 1));
        }
    });
    Place(pending);
}

TDescriptionIndex::TDescriptionIndex(std::string_view text, int maxSections) {
    // Read by the INI reader's own scanner, so that the index holds what the case-sensitive
    // reader given the same text holds.
    std::vector<TPendingLine> pending;
    pending.reserve(text.size() / 16);  // about a line's length in a description
    // Values that come before any section header are dropped.
    int current = -1;
    bool full = false;  // the section beyond maxSections is held: the rest is not read
    fw::ScanIniText(text, [&](const fw::TIniLine& line) {
        if (full) return;
        if (line.Kind == fw::TIniLine::TKind::Section) {
            current = sectionNames_.Add(line.Name);
            // Only distinct names count towards the limit. The section that exceeds it is still
            // added below, so the caller can see the excess in SectionCount().
            full = maxSections >= 0 && sectionNames_.Count() > maxSections;
            if (current == static_cast<int>(sections_.size())) sections_.emplace_back();
        } else if (line.Kind == fw::TIniLine::TKind::Value && current >= 0) {
            Count(pending, current, line.Name, line.Value);
        }
    });
    Place(pending);
}

void TDescriptionIndex::Count(std::vector<TPendingLine>& pending, int section, std::string_view key,
                              std::string_view value) {
    const int id = keyNames_.Add(key);
    Section& s = sections_[Slot(section)];
    // A line such as "=x" counts as a line but not as a listed key.
    ++s.LineCount;
    if (!key.empty()) ++s.KeyCount;
    pending.push_back(TPendingLine{section, id, value});
}

void TDescriptionIndex::Place(const std::vector<TPendingLine>& pending) {
    // Each section's ranges, one after another in the order of the sections.
    std::size_t keys = 0, lines = 0;
    for (Section& s : sections_) {
        s.KeysBegin = keys;
        s.LinesBegin = lines;
        keys += s.KeyCount;
        lines += s.LineCount;
        s.KeyCount = s.LineCount = 0;  // counted again below as the lines are placed
    }
    keys_.resize(keys);
    valueOf_.resize(keys);
    lines_.resize(lines);
    first_.resize(lines);
    std::vector<int> keyIds(keys);
    for (const TPendingLine& p : pending) {
        Section& s = sections_[Slot(p.Section)];
        const std::size_t line = s.LinesBegin + s.LineCount++;
        lines_[line].assign(p.Value);
        first_[line] = {p.KeyId, line};
        const std::string& key = keyNames_.Name(p.KeyId);
        // The empty key is already in first_, so Find can reach its value although Keys does not
        // list it.
        if (key.empty()) continue;
        const std::size_t k = s.KeysBegin + s.KeyCount++;
        keys_[k] = key;
        keyIds[k] = p.KeyId;
    }
    // Each key's first line: by key number, then by line, the first of each number kept, in place
    // at the front of the section's range.
    std::vector<std::size_t> firstLine(static_cast<std::size_t>(keyNames_.Count()));
    // Never ahead of the section's LinesBegin, so moving entries forward overwrites none that are
    // still to be read.
    std::size_t kept = 0;
    for (Section& s : sections_) {
        const auto begin = first_.begin() + static_cast<std::ptrdiff_t>(s.LinesBegin);
        const auto end = begin + static_cast<std::ptrdiff_t>(s.LineCount);
        // Pairs order by key number, then line. Lines a=1, b=2, a=3 give (0,0), (1,1), (0,2),
        // sorted to (0,0), (0,2), (1,1); unique keeps (0,0) and (1,1), so both listings of "a"
        // read "1".
        std::sort(begin, end);
        const auto last =
            std::unique(begin, end, [](const auto& a, const auto& b) { return a.first == b.first; });
        s.FirstBegin = kept;
        s.FirstCount = static_cast<std::size_t>(last - begin);
        for (auto it = begin; it != last; ++it) {
            // Not cleared between sections: each key read in the loop below has a line in this
            // section, so its entry was just written.
            firstLine[static_cast<std::size_t>(it->first)] = it->second;
            first_[kept++] = *it;
        }
        for (std::size_t k = s.KeysBegin; k < s.KeysBegin + s.KeyCount; ++k)
            valueOf_[k] = firstLine[static_cast<std::size_t>(keyIds[k])];
    }
    first_.resize(kept);
}

// ---- Reading --------------------------------------------------------------------------------------

const std::string* TDescriptionIndex::Find(int section, int keyId) const {
    // A key number of -1, from a name the description lacks, ends here as not found.
    if (keyId < 0 || section < 0 || section >= SectionCount()) return nullptr;
    const Section& s = sections_[Slot(section)];
    const auto begin = first_.begin() + static_cast<std::ptrdiff_t>(s.FirstBegin);
    const auto end = begin + static_cast<std::ptrdiff_t>(s.FirstCount);
    // Binary search works because Place left each section's range sorted by key number, one entry
    // per key.
    const auto it = std::lower_bound(begin, end, keyId, [](const auto& v, int id) { return v.first < id; });
    return it == end || it->first != keyId ? nullptr : &lines_[it->second];
}

const std::string* TDescriptionIndex::Find(int section, std::string_view key) const {
    if (section < 0 || section >= SectionCount()) return nullptr;
    return Find(section, KeyId(key));
}

std::string TDescriptionIndex::ReadString(int section, std::string_view key, const std::string& def) const {
    const std::string* v = Find(section, key);
    // A key present with an empty value yields the empty string, not def.
    return v == nullptr ? def : *v;
}

int TDescriptionIndex::ReadInteger(int section, std::string_view key, int def) const {
    return ReadInteger(section, KeyId(key), def);
}

int TDescriptionIndex::ReadInteger(int section, int keyId, int def) const {
    const std::string* v = Find(section, keyId);
    return v == nullptr ? def : IntegerOf(*v, def);
}

int TDescriptionIndex::IntegerOf(const std::string& v, int def) {
    // "0x1F" becomes "$1F" and reads as 31; a bare "0x" is too short and goes on unchanged.
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X'))
        return fw::StrToIntDef("$" + v.substr(2), def);
    return fw::StrToIntDef(v, def);
}

}  // namespace skin
