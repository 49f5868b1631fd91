#include "skin/core/description_index.h"

#include <algorithm>

#include "framework/rtl/classes.h"
#include "framework/rtl/inifiles.h"
#include "framework/rtl/sysutils.h"

namespace skin {

TDescriptionIndex::TDescriptionIndex(fw::TMemIniFile& ini) {
    // The reader's sections hold "key=value" lines and lines without "=" (which name no key).
    ini.ForEachSection([&](const std::string& name, const fw::TStringList& lines) {
        Section& current = sections_[Slot(SectionNamed(name))];
        current.Keys.reserve(static_cast<std::size_t>(lines.Count()));
        current.KeyIds.reserve(static_cast<std::size_t>(lines.Count()));
        current.Lines.reserve(static_cast<std::size_t>(lines.Count()));
        current.First.reserve(static_cast<std::size_t>(lines.Count()));
        for (int i = 0; i < lines.Count(); ++i) {
            const std::string_view line = lines.StringRef(i);
            const std::size_t eq = line.find('=');
            if (eq != std::string_view::npos) AddValue(current, line.substr(0, eq), line.substr(eq + 1));
        }
    });
    IndexFirstLines();
}

TDescriptionIndex::TDescriptionIndex(std::string_view text) {
    // Read by the INI reader's own scanner, so that the index holds what the case-sensitive
    // reader given the same text holds. A section's lines are gathered first, so that its lists
    // are made at their size at once (a section named again grows its lists as usual, so that
    // a text naming one section many times still reads in linear time).
    int current = -1;
    std::vector<std::pair<std::string_view, std::string_view>> pending;
    auto flush = [&] {
        if (current < 0) return;
        Section& section = sections_[Slot(current)];
        if (section.Lines.empty()) {
            section.Keys.reserve(pending.size());
            section.KeyIds.reserve(pending.size());
            section.Lines.reserve(pending.size());
            section.First.reserve(pending.size());
        }
        for (const auto& [key, value] : pending) AddValue(section, key, value);
        pending.clear();
    };
    fw::ScanIniText(text, [&](const fw::TIniLine& line) {
        if (line.Kind == fw::TIniLine::TKind::Section) {
            flush();
            current = SectionNamed(line.Name);
        } else if (line.Kind == fw::TIniLine::TKind::Value) {
            pending.emplace_back(line.Name, line.Value);
        }
    });
    flush();
    IndexFirstLines();
}

int TDescriptionIndex::SectionNamed(std::string_view name) {
    if (const auto it = byName_.find(name); it != byName_.end()) return it->second;
    const int index = static_cast<int>(sections_.size());
    byName_.emplace(std::string(name), index);
    sections_.push_back(Section{std::string(name), {}, {}, {}, {}, {}});
    return index;
}

void TDescriptionIndex::AddValue(Section& section, std::string_view key, std::string_view value) {
    auto known = keyIds_.find(key);
    if (known == keyIds_.end())
        known = keyIds_.emplace(std::string(key), static_cast<int>(keyIds_.size())).first;
    const int id = known->second;
    if (!key.empty()) {
        section.Keys.push_back(known->first);
        section.KeyIds.push_back(id);
    }
    section.First.emplace_back(id, static_cast<int>(section.Lines.size()));
    section.Lines.emplace_back(value);
}

void TDescriptionIndex::IndexFirstLines() {
    // Each key's first line: by key number, then by line, the first of each number kept.
    std::vector<int> firstLine(keyIds_.size());
    for (Section& section : sections_) {
        auto& first = section.First;
        std::sort(first.begin(), first.end());
        first.erase(std::unique(first.begin(), first.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                    first.end());
        for (const auto& [id, line] : first) firstLine[static_cast<std::size_t>(id)] = line;
        section.ValueOf.resize(section.KeyIds.size());
        for (std::size_t k = 0; k < section.KeyIds.size(); ++k)
            section.ValueOf[k] = firstLine[static_cast<std::size_t>(section.KeyIds[k])];
    }
}

int TDescriptionIndex::IndexOf(const std::string& name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? -1 : it->second;
}

int TDescriptionIndex::KeyId(const std::string& key) const {
    const auto it = keyIds_.find(key);
    return it == keyIds_.end() ? -1 : it->second;
}

const std::string* TDescriptionIndex::Find(int section, int keyId) const {
    if (keyId < 0 || section < 0 || section >= SectionCount()) return nullptr;
    const Section& s = sections_[Slot(section)];
    const auto it = std::lower_bound(s.First.begin(), s.First.end(), keyId,
                                     [](const auto& v, int id) { return v.first < id; });
    return it == s.First.end() || it->first != keyId ? nullptr
                                                     : &s.Lines[static_cast<std::size_t>(it->second)];
}

const std::string* TDescriptionIndex::Find(int section, const std::string& key) const {
    if (section < 0 || section >= SectionCount()) return nullptr;
    return Find(section, KeyId(key));
}

std::string TDescriptionIndex::ReadString(int section, const std::string& key, const std::string& def) const {
    const std::string* v = Find(section, key);
    return v == nullptr ? def : *v;
}

int TDescriptionIndex::ReadInteger(int section, const std::string& key, int def) const {
    return ReadInteger(section, KeyId(key), def);
}

int TDescriptionIndex::ReadInteger(int section, int keyId, int def) const {
    const std::string* v = Find(section, keyId);
    if (v == nullptr) return def;
    if (v->size() > 2 && (*v)[0] == '0' && ((*v)[1] == 'x' || (*v)[1] == 'X'))
        return fw::StrToIntDef("$" + v->substr(2), def);
    return fw::StrToIntDef(*v, def);
}

}  // namespace skin
