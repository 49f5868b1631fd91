#include "skin/core/description_index.h"

#include <algorithm>

#include "framework/rtl/classes.h"
#include "framework/rtl/inifiles.h"
#include "framework/rtl/sysutils.h"

namespace skin {

TDescriptionIndex::TDescriptionIndex(fw::TMemIniFile& ini) {
    // The reader's sections hold "key=value" lines and lines without "=" (which name no key).
    ini.ForEachSection([&](const std::string& name, const fw::TStringList& lines) {
        sections_.push_back(Section{name, {}, {}});
        Section& current = sections_.back();
        byName_.emplace(current.Name, static_cast<int>(sections_.size() - 1));
        current.Keys.reserve(static_cast<std::size_t>(lines.Count()));
        current.Values.reserve(static_cast<std::size_t>(lines.Count()));
        for (int i = 0; i < lines.Count(); ++i) {
            const std::string& line = lines.StringRef(i);
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            std::string key = line.substr(0, eq);
            const int id = keyIds_.emplace(key, static_cast<int>(keyIds_.size())).first->second;
            if (!key.empty()) current.Keys.push_back(std::move(key));
            current.Values.emplace_back(id, line.substr(eq + 1));
        }
        // By key number, the first line of each key kept.
        std::stable_sort(current.Values.begin(), current.Values.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        current.Values.erase(std::unique(current.Values.begin(), current.Values.end(),
                                         [](const auto& a, const auto& b) { return a.first == b.first; }),
                             current.Values.end());
    });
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
