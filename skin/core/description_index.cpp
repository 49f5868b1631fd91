#include "skin/core/description_index.h"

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
            if (!key.empty()) current.Keys.push_back(key);
            current.Values.emplace(std::move(key), line.substr(eq + 1));
        }
    });
}

int TDescriptionIndex::IndexOf(const std::string& name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? -1 : it->second;
}

const std::string* TDescriptionIndex::Find(int section, const std::string& key) const {
    if (section < 0 || section >= SectionCount()) return nullptr;
    const auto& values = sections_[Slot(section)].Values;
    const auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

std::string TDescriptionIndex::ReadString(int section, const std::string& key, const std::string& def) const {
    const std::string* v = Find(section, key);
    return v == nullptr ? def : *v;
}

int TDescriptionIndex::ReadInteger(int section, const std::string& key, int def) const {
    const std::string* v = Find(section, key);
    if (v == nullptr) return def;
    if (v->size() > 2 && (*v)[0] == '0' && ((*v)[1] == 'x' || (*v)[1] == 'X'))
        return fw::StrToIntDef("$" + v->substr(2), def);
    return fw::StrToIntDef(*v, def);
}

}  // namespace skin
