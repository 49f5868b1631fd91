/*
 * Keeps one registry key open at a time and reads, writes, lists and deletes values and sub-keys
 * through it, then puts an ini-file interface on top. Paths are first resolved to a form relative
 * to the root key, and value calls act on whichever key was opened last, so a key must be opened
 * before values can be read or written. Typed reads go through one raw fetch and typed writes
 * through one raw store, which turns failure into an exception. The ini layer maps sections to
 * sub-keys of a base path and reopens the wanted section in its calls, sharing a single registry
 * object whose open key moves from call to call.
 */
#include "framework/rtl/registry.h"

#include <cstring>

#include "framework/rtl/scope_guard.h"

namespace fw {

using namespace win;

TRegistry::TRegistry() : TRegistry(KEY_ALL_ACCESS) {}

TRegistry::TRegistry(REGSAM access) : rootKey_(HKEY_CURRENT_USER), access_(access) {}

TRegistry::~TRegistry() {
    CloseKey();
}

// The open key and its stored path belong to the old root, so a change of root closes them.
// Setting the same root again leaves the open key alone.
void TRegistry::SetRootKey(HKEY key) {
    if (key == rootKey_) return;
    CloseKey();
    rootKey_ = key;
}

void TRegistry::CloseKey() {
    if (currentKey_) RegCloseKey(currentKey_);
    currentKey_ = nullptr;
    currentPath_.clear();
}

// A leading backslash means "from the root", otherwise the key is taken below the open one. With
// "Software\App" open, "Data\" gives "Software\App\Data", "\Data" gives "Data", and an empty key
// gives "Software\App" itself.
std::string TRegistry::Absolute(const std::string& key) const {
    std::string k = key;
    bool fromRoot = !k.empty() && k[0] == '\\';
    while (!k.empty() && k[0] == '\\') k.erase(0, 1);
    while (!k.empty() && k.back() == '\\') k.pop_back();
    if (fromRoot || currentPath_.empty()) return k;
    if (k.empty()) return currentPath_;
    return currentPath_ + "\\" + k;
}

// The caller owns the returned handle and must close it; null means failure. With create set, an
// existing key is simply opened, and readOnly has no effect.
HKEY TRegistry::OpenAbsolute(const std::string& path, bool create, bool readOnly) {
    HKEY result = nullptr;
    LONG r;
    if (create)
        r = RegCreateKeyExA(rootKey_, path.c_str(), 0, nullptr, 0, access_, nullptr, &result, nullptr);
    else
        r = RegOpenKeyExA(rootKey_, path.c_str(), 0, readOnly ? KEY_READ : access_, &result);
    return r == REG_ERROR_SUCCESS ? result : nullptr;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    std::string path = Absolute(key);
    HKEY k = OpenAbsolute(path, canCreate, false);
    if (!k) return false;
    // The old key is closed only after the new one has opened, so a failed call leaves the current
    // key and path as they were. The path had to be resolved earlier, because CloseKey clears the
    // current path it may build on.
    CloseKey();
    currentKey_ = k;
    currentPath_ = path;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    std::string path = Absolute(key);
    HKEY k = OpenAbsolute(path, false, true);
    if (!k) return false;
    CloseKey();
    currentKey_ = k;
    currentPath_ = path;
    // This outlasts the call: later OpenKey and CreateKey calls on this object also ask for
    // KEY_READ only.
    access_ = KEY_READ;
    return true;
}

// Creates the key without moving to it; the current key stays open. Also true when the key already
// exists.
bool TRegistry::CreateKey(const std::string& key) {
    HKEY k = OpenAbsolute(Absolute(key), true, false);
    if (!k) return false;
    RegCloseKey(k);
    return true;
}

bool TRegistry::KeyExists(const std::string& key) {
    HKEY k = OpenAbsolute(Absolute(key), false, true);
    if (!k) return false;
    RegCloseKey(k);
    return true;
}

// Deletes depth first, because RegDeleteKeyA refuses a key that still has sub-keys. The first
// failure stops the work, and sub-keys already deleted stay deleted.
bool TRegistry::DeleteKey(const std::string& key) {
    std::string path = Absolute(key);
    HKEY k = OpenAbsolute(path, false, true);
    if (!k) return false;
    // Sub-keys first.
    std::vector<std::string> subs;
    char name[1024];
    // Names are collected before anything is deleted, since removing sub-keys during the
    // enumeration would shift the indexes and skip some.
    for (DWORD i = 0;; ++i) {
        DWORD len = sizeof name;
        if (RegEnumKeyExA(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) != REG_ERROR_SUCCESS) break;
        subs.emplace_back(name, len);
    }
    RegCloseKey(k);
    // The leading backslash makes the recursive call resolve from the root; without it the full
    // path would be appended to the current one.
    for (const auto& s : subs)
        if (!DeleteKey("\\" + path + "\\" + s)) return false;
    if (path == currentPath_) CloseKey();
    return RegDeleteKeyA(rootKey_, path.c_str()) == REG_ERROR_SUCCESS;
}

bool TRegistry::HasSubKeys() {
    DWORD n = 0;
    return currentKey_ &&
           RegQueryInfoKeyA(currentKey_, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr) == REG_ERROR_SUCCESS &&
           n > 0;
}

void TRegistry::GetKeyNames(TStrings* strings) {
    strings->Clear();
    // With no key open, the sub-keys of the root itself are listed.
    HKEY k = currentKey_ ? currentKey_ : rootKey_;
    char name[1024];
    for (DWORD i = 0;; ++i) {
        // The length is both input and output: buffer size going in, name length without the
        // terminator coming out. It must be reset for each name.
        DWORD len = sizeof name;
        if (RegEnumKeyExA(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) != REG_ERROR_SUCCESS) break;
        strings->Add(std::string(name, len));
    }
}

void TRegistry::GetValueNames(TStrings* strings) {
    strings->Clear();
    if (!currentKey_) return;
    std::vector<char> name(1024);
    for (DWORD i = 0;; ++i) {
        DWORD len = static_cast<DWORD>(name.size());
        LONG r = RegEnumValueA(currentKey_, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
        // Retries the same index with a bigger buffer. At index 0 the unsigned step back wraps
        // round and the loop's increment returns it to 0. Requiring a larger length keeps the
        // retry from looping forever.
        if (r == REG_ERROR_MORE_DATA && len > name.size()) {
            name.resize(len);
            --i;
            continue;
        }
        if (r != REG_ERROR_SUCCESS) break;
        strings->Add(std::string(name.data(), len));
    }
}

// Asks for the size first, then fetches the bytes. False covers no open key, a missing value and a
// failed read alike. The bytes are raw, so strings still carry their terminating zero.
bool TRegistry::GetData(const std::string& name, std::string& data, DWORD& type) {
    if (!currentKey_) return false;
    DWORD size = 0;
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) != REG_ERROR_SUCCESS)
        return false;
    data.assign(size, '\0');
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) != REG_ERROR_SUCCESS)
        return false;
    data.resize(size);
    return true;
}

void TRegistry::PutData(const std::string& name, const void* data, DWORD size, DWORD type) {
    if (!currentKey_ || RegSetValueExA(currentKey_, name.c_str(), 0, type, static_cast<const BYTE*>(data),
                                       size) != REG_ERROR_SUCCESS)
        throw ERegistryException(Format("Failed to set data for '%s'", {name}));
}

bool TRegistry::ValueExists(const std::string& name) {
    std::string d;
    DWORD t;
    return GetData(name, d, t);
}

bool TRegistry::DeleteValue(const std::string& name) {
    return currentKey_ && RegDeleteValueA(currentKey_, name.c_str()) == REG_ERROR_SUCCESS;
}

// An existing newName is never overwritten, and renaming a value to its own name returns false.
// The copy is written before the old value is deleted, so a write that throws loses nothing.
bool TRegistry::RenameValue(const std::string& oldName, const std::string& newName) {
    std::string d;
    DWORD t;
    if (!GetData(oldName, d, t) || ValueExists(newName)) return false;
    PutData(newName, d.data(), static_cast<DWORD>(d.size()), t);
    return DeleteValue(oldName);
}

TRegDataType TRegistry::GetDataType(const std::string& name) {
    std::string d;
    DWORD t;
    if (!GetData(name, d, t)) return rdUnknown;
    switch (t) {
        case REG_SZ:
            return rdString;
        case REG_EXPAND_SZ:
            return rdExpandString;
        case REG_DWORD:
            return rdInteger;
        case REG_BINARY:
            return rdBinary;
        default:
            return rdUnknown;
    }
}

// Counts stored bytes, terminator included: "abc" written by WriteString gives 4. An empty value
// gives 0, a missing one -1.
int TRegistry::GetDataSize(const std::string& name) {
    std::string d;
    DWORD t;
    return GetData(name, d, t) ? static_cast<int>(d.size()) : -1;
}

// A missing value gives an empty string, while a value of another type throws. Text is cut at the
// first zero byte, and REG_EXPAND_SZ text comes back with its %variables% unexpanded.
std::string TRegistry::ReadString(const std::string& name) {
    std::string d;
    DWORD t;
    if (!GetData(name, d, t)) return {};
    if (t != REG_SZ && t != REG_EXPAND_SZ)
        throw ERegistryException(Format("Invalid data type for '%s'", {name}));
    auto z = d.find('\0');
    if (z != std::string::npos) d.resize(z);
    return d;
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    PutData(name, value.c_str(), static_cast<DWORD>(value.size() + 1), REG_SZ);
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
    PutData(name, value.c_str(), static_cast<DWORD>(value.size() + 1), REG_EXPAND_SZ);
}

int TRegistry::ReadInteger(const std::string& name) {
    std::string d;
    DWORD t;
    if (!GetData(name, d, t)) throw ERegistryException(Format("Failed to get data for '%s'", {name}));
    if (t != REG_DWORD || d.size() != 4)
        throw ERegistryException(Format("Invalid data type for '%s'", {name}));
    std::int32_t v;
    std::memcpy(&v, d.data(), 4);
    return v;
}

void TRegistry::WriteInteger(const std::string& name, int value) {
    std::int32_t v = value;
    PutData(name, &v, 4, REG_DWORD);
}

bool TRegistry::ReadBool(const std::string& name) {
    return ReadInteger(name) != 0;
}
void TRegistry::WriteBool(const std::string& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

// Doubles are kept as their raw bytes under REG_BINARY, so GetDataType reports them as rdBinary
// and the size is the only check on the content.
double TRegistry::ReadFloat(const std::string& name) {
    std::string d;
    DWORD t;
    if (!GetData(name, d, t)) throw ERegistryException(Format("Failed to get data for '%s'", {name}));
    if (t != REG_BINARY || d.size() != sizeof(double))
        throw ERegistryException(Format("Invalid data type for '%s'", {name}));
    double v;
    std::memcpy(&v, d.data(), sizeof v);
    return v;
}

void TRegistry::WriteFloat(const std::string& name, double value) {
    PutData(name, &value, sizeof value, REG_BINARY);
}

int TRegistry::ReadBinaryData(const std::string& name, void* buffer, int bufSize) {
    std::string d;
    DWORD t;
    if (!GetData(name, d, t)) throw ERegistryException(Format("Failed to get data for '%s'", {name}));
    if (t != REG_BINARY) throw ERegistryException(Format("Invalid data type for '%s'", {name}));
    // A buffer that is too small throws before anything is copied, so the caller never gets
    // partial data.
    if (bufSize < 0 || d.size() > static_cast<std::size_t>(bufSize))
        throw ERegistryException(Format("Failed to get data for '%s'", {name}));
    if (!d.empty()) std::memcpy(buffer, d.data(), d.size());
    return static_cast<int>(d.size());
}

void TRegistry::WriteBinaryData(const std::string& name, const void* buffer, int bufSize) {
    // Without this check, -1 would be converted to a size of 4294967295 bytes.
    if (bufSize < 0) throw ERegistryException(Format("Failed to set data for '%s'", {name}));
    PutData(name, buffer, static_cast<DWORD>(bufSize), REG_BINARY);
}

// ---------------------------------------------------------------------------------------------
// TRegistryIniFile

TRegistryIniFile::TRegistryIniFile(const std::string& fileName, REGSAM access)
    : TCustomIniFile(fileName), reg_(access) {
    base_ = fileName;
    while (!base_.empty() && base_[0] == '\\') base_.erase(0, 1);
}

void TRegistryIniFile::SetRootKey(HKEY key) {
    reg_.SetRootKey(key);
}

// The leading backslash makes the path independent of the section opened before: base
// "Software\App" and section "Window" give "\Software\App\Window". On failure the previous section
// stays open, so callers must check the result before touching values.
bool TRegistryIniFile::OpenSection(const std::string& section, bool create) {
    std::string path = "\\" + base_ + (section.empty() ? "" : "\\" + section);
    return reg_.OpenKey(path, create);
}

std::string TRegistryIniFile::ReadString(const std::string& section, const std::string& ident,
                                         const std::string& def) {
    // The existence check is needed because reg_.ReadString returns an empty string for a missing
    // value, which would hide def.
    if (!OpenSection(section, false) || !reg_.ValueExists(ident)) return def;
    try {
        return reg_.ReadString(ident);
    } catch (const ERegistryException&) {
        return def;
    }
}

void TRegistryIniFile::WriteString(const std::string& section, const std::string& ident,
                                   const std::string& value) {
    if (!OpenSection(section, true)) throw ERegistryException(Format("Failed to set data for '%s'", {ident}));
    reg_.WriteString(ident, value);
}

int TRegistryIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) {
    if (!OpenSection(section, false) || !reg_.ValueExists(ident)) return def;
    if (reg_.GetDataType(ident) == rdInteger) return reg_.ReadInteger(ident);
    return TCustomIniFile::ReadInteger(section, ident, def);
}

void TRegistryIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    if (!OpenSection(section, true)) throw ERegistryException(Format("Failed to set data for '%s'", {ident}));
    reg_.WriteInteger(ident, value);
}

void TRegistryIniFile::ReadSection(const std::string& section, TStrings* strings) {
    strings->Clear();
    if (OpenSection(section, false)) reg_.GetValueNames(strings);
}

void TRegistryIniFile::ReadSections(TStrings* strings) {
    strings->Clear();
    // Without the check, GetKeyNames could list the previously opened section, or the root when no
    // key is open.
    if (OpenSection("", false)) reg_.GetKeyNames(strings);
}

void TRegistryIniFile::ReadSectionValues(const std::string& section, TStrings* strings) {
    TStringList names;
    // Leaves the section open in reg_, which the type and integer lookups below rely on. If the
    // section can't be opened, names is empty and the loop doesn't run.
    ReadSection(section, &names);
    strings->BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { strings->EndUpdate(); });
    strings->Clear();
    for (int i = 0; i < names.Count(); ++i) {
        std::string v;
        // Integers are converted here because ReadString would return its default for them. Values
        // that are neither integer nor text come out as "name=".
        if (reg_.GetDataType(names[i]) == rdInteger)
            v = IntToStr(reg_.ReadInteger(names[i]));
        else
            v = ReadString(section, names[i], "");
        strings->Add(names[i] + "=" + v);
    }
}

// On success the tested section also becomes the open key.
bool TRegistryIniFile::SectionExists(const std::string& section) {
    return OpenSection(section, false);
}

bool TRegistryIniFile::ValueExists(const std::string& section, const std::string& ident) {
    return OpenSection(section, false) && reg_.ValueExists(ident);
}

void TRegistryIniFile::EraseSection(const std::string& section) {
    // An earlier call may have left this section or a key below it open. DeleteKey closes the
    // current key only when its path matches exactly.
    reg_.CloseKey();
    reg_.DeleteKey("\\" + base_ + "\\" + section);
}

void TRegistryIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    // A missing section is left missing, not created.
    if (OpenSection(section, false)) reg_.DeleteValue(ident);
}

}  // namespace fw
