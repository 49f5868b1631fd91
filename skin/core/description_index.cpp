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
        current.Values.reserve(static_cast<std::size_t>(lines.Count()));
        for (int i = 0; i < lines.Count(); ++i) {
            const std::string_view line = lines.StringRef(i);
            const std::size_t eq = line.find('=');
            if (eq != std::string_view::npos) AddValue(current, line.substr(0, eq), line.substr(eq + 1));
        }
    });
    SortValues();
}

TDescriptionIndex::TDescriptionIndex(std::string_view text) {
    // Read by the INI reader's own scanner, so that the index holds what the case-sensitive
    // reader given the same text holds.
    int current = -1;
    fw::ScanIniText(text, [&](const fw::TIniLine& line) {
        if (line.Kind == fw::TIniLine::TKind::Section)
            current = SectionNamed(std::string(line.Name));
        else if (line.Kind == fw::TIniLine::TKind::Value)
            AddValue(sections_[Slot(current)], line.Name, line.Value);
    });
    SortValues();
}

int TDescriptionIndex::SectionNamed(const std::string& name) {
    const auto [it, made] = byName_.emplace(name, static_cast<int>(sections_.size()));
    if (made) sections_.push_back(Section{name, {}, {}, {}});
    return it->second;
}

void TDescriptionIndex::AddValue(Section& section, std::string_view key, std::string_view value) {
    std::string name(key);
    const auto known = keyIds_.find(name);
    const int id = known != keyIds_.end()
                       ? known->second
                       : keyIds_.emplace(name, static_cast<int>(keyIds_.size())).first->second;
    if (!name.empty()) {
        section.Keys.push_back(std::move(name));
        section.KeyIds.push_back(id);
    }
    section.Values.emplace_back(id, std::string(value));
}

void TDescriptionIndex::SortValues() {
    // By key number, the first line of each key kept.
    for (Section& section : sections_) {
        auto& values = section.Values;
        // Keys met in the order of their numbers are already in place (each once).
        if (std::adjacent_find(values.begin(), values.end(), [](const auto& a, const auto& b) {
                return a.first >= b.first;
            }) == values.end())
            continue;
        std::stable_sort(values.begin(), values.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        values.erase(std::unique(values.begin(), values.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     values.end());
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
    const auto& values = sections_[Slot(section)].Values;
    const auto it = std::lower_bound(values.begin(), values.end(), keyId,
                                     [](const auto& v, int id) { return v.first < id; });
    return it == values.end() || it->first != keyId ? nullptr : &it->second;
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
