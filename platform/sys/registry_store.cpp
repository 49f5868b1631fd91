/*
 * Answers registry calls from keys held in memory and mirrored in one text file. A typical call
 * locks the single store, loads the file on first need, turns the handle into a full path and
 * looks that up in upper case. A change is made in memory, then the whole file is written before
 * the call returns. The serial port branch is not stored: its values are read from sysfs and the
 * device folder at each query, and writes there are refused. Helpers that take the store do not
 * lock it, so their caller must hold the mutex.
 */
#include "platform/sys/registry_store.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/sys/files.h"
#include "platform/sys/utf8.h"

namespace win {
namespace {

// In upper case because paths go through Upper before they are compared with it.
constexpr const char* kSerialComm = "HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM";
constexpr const char* kHardware = "HKEY_LOCAL_MACHINE\\HARDWARE";

// Upper case for name comparison: ASCII, Latin-1 and Cyrillic letters in UTF-8.
std::string Upper(const std::string& s) {
    // The letters changed here take as many bytes in upper case as in lower: U+0440 (D1 80)
    // becomes U+0420 (D0 A0). SameName and SubKeysOf rely on that.
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        std::size_t len = utf8::SequenceLength(s, i, &cp);
        if (len == 0) len = 1;  // not a character: the byte stays as it is
        // 0xF7 is the division sign, not a letter, so it is left out. U+0450 to U+045F lie 80
        // above their capitals, not 32: U+0451 becomes U+0401. For everything else cp becomes 0,
        // which marks the sequence for copying unchanged.
        if (cp >= 'a' && cp <= 'z')
            cp -= 32;
        else if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) || (cp >= 0x430 && cp <= 0x44F))
            cp -= 32;
        else if (cp >= 0x450 && cp <= 0x45F)
            cp -= 80;
        else
            cp = 0;
        if (cp != 0)
            utf8::Append(out, cp);
        else
            out.append(s, i, len);  // kept byte for byte, bad sequences too
        i += len;
    }
    return out;
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && Upper(a) == Upper(b);
}

// An empty name is the key's default value. The data is raw bytes, including a string's
// terminating zero if the caller passed one.
struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

struct Key {
    std::string path;  // full path with the root name, original spelling
    std::vector<Value> values;
};

// The mutex is not recursive, so code that holds it must not call a public registry function that
// locks it again.
struct Store {
    std::mutex mutex;
    bool loaded = false;
    std::string folder;  // empty: default
    std::string sysfs = "/sys";
    std::string dev = "/dev";
    std::map<std::string, Key> keys;                // by upper-cased full path
    // A handle stands for a path, not for a Key, so it outlives a reload of the store and even the
    // deletion of its key.
    std::map<std::uintptr_t, std::string> handles;  // open keys: full path
    // Starts far below the root constants at 0x80000000 and only counts up, so a closed number is
    // not given out again.
    std::uintptr_t nextHandle = 0x10000;
};

Store& TheStore() {
    static Store s;
    return s;
}

// The first variable that is set and not empty decides; /tmp is the last resort.
std::string DefaultFolder() {
    if (const char* d = std::getenv("QORVEL_CONFIG_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/qorvel";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/qorvel";
    return "/tmp/qorvel";
}

std::string StoreFolder(const Store& s) {
    return s.folder.empty() ? DefaultFolder() : s.folder;
}
std::string FileOf(const Store& s) {
    return StoreFolder(s) + "/registry.ini";
}

const char* RootName(HKEY key) {
    auto v = reinterpret_cast<std::uintptr_t>(key);
    switch (v) {
        case 0x80000000u:
            return "HKEY_CLASSES_ROOT";
        case 0x80000001u:
            return "HKEY_CURRENT_USER";
        case 0x80000002u:
            return "HKEY_LOCAL_MACHINE";
        case 0x80000003u:
            return "HKEY_USERS";
        case 0x80000005u:
            return "HKEY_CURRENT_CONFIG";
        default:
            return nullptr;
    }
}

bool IsRootPath(const std::string& path) {
    return path.find('\\') == std::string::npos;
}

// ---- store file ----

std::string Escape(const std::string& s, bool name) {
    // A value must stay on one line, so line ends become a backslash and a letter, and a real
    // backslash is doubled to tell the two apart. Names also escape '=', because Parse ends a name
    // at the first bare one: a=b is written a\=b.
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (name && c == '=')
            out += "\\=";
        else
            out += c;
    }
    // A bare @ stands for the default value, so a value really named @ is written \@.
    if (name && !out.empty() && out[0] == '@') out.insert(0, "\\");
    return out;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char n = s[++i];
        out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    }
    return out;
}

std::string Hex(const std::string& data) {
    static const char* h = "0123456789abcdef";
    std::string out;
    // Unsigned, because a negative char would index before the start of h.
    for (unsigned char c : data) {
        out += h[c >> 4];
        out += h[c & 15];
    }
    return out;
}

// On false, out may hold the bytes decoded so far, so the caller has to drop it. The high digit
// comes first: 4a gives 4 * 16 + 10 = 74.
bool FromHex(const std::string& s, std::string& out) {
    if (s.size() % 2) return false;
    out.clear();
    auto v = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int a = v(s[i]), b = v(s[i + 1]);
        if (a < 0 || b < 0) return false;
        out += static_cast<char>(a * 16 + b);
    }
    return true;
}

std::string Serialize(const Store& s) {
    std::string out;
    for (const auto& [upper, key] : s.keys) {
        out += "[" + key.path + "]\n";
        for (const auto& v : key.values) {
            out += v.name.empty() ? std::string("@") : Escape(v.name, true);
            out += '=';
            // The readable form leaves out the terminating zero and Parse adds it back, so it fits
            // only data with exactly one zero, at the end. A string without its terminator, or
            // with two, goes out as hex and comes back byte for byte.
            bool sz = (v.type == REG_SZ || v.type == REG_EXPAND_SZ) && !v.data.empty() &&
                      v.data.back() == '\0' && v.data.find('\0') == v.data.size() - 1;
            if (sz) {
                out += (v.type == REG_SZ ? "sz:" : "expand_sz:") +
                       Escape(v.data.substr(0, v.data.size() - 1), false);
            } else if (v.type == REG_DWORD && v.data.size() == 4) {
                std::uint32_t d;
                std::memcpy(&d, v.data.data(), 4);
                out += "dword:" + std::to_string(d);
            } else {
                out += "hex(" + std::to_string(v.type) + "):" + Hex(v.data);
            }
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

// Replaces the keys in memory with those of the text. A value line that cannot be read is skipped
// by itself and the lines after it still count.
void Parse(Store& s, const std::string& text) {
    s.keys.clear();
    Key* cur = nullptr;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t e = text.find('\n', i);
        if (e == std::string::npos) e = text.size();
        std::string line = text.substr(i, e - i);
        i = e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '[' && line.back() == ']') {
            std::string path = line.substr(1, line.size() - 2);
            if (path.empty()) {
                cur = nullptr;
                continue;
            }
            Key& k = s.keys[Upper(path)];
            if (k.path.empty()) k.path = path;
            // A map does not move its elements, so this pointer stays valid while later headers
            // insert more keys.
            cur = &k;
            continue;
        }
        if (!cur) continue;
        // Name up to the first unescaped '='.
        std::size_t p = 0;
        std::string rawName;
        bool found = false;
        // An escaped pair is copied whole, so its '=' does not end the name: a\=b=sz:x splits into
        // a\=b and sz:x.
        while (p < line.size()) {
            if (line[p] == '\\' && p + 1 < line.size()) {
                rawName += line.substr(p, 2);
                p += 2;
                continue;
            }
            if (line[p] == '=') {
                found = true;
                break;
            }
            rawName += line[p++];
        }
        if (!found) continue;
        std::string rest = line.substr(p + 1);
        Value v;
        // Compared before unescaping, while @ and \@ can still be told apart.
        v.name = rawName == "@" ? std::string() : Unescape(rawName);
        auto colon = rest.find(':');
        if (colon == std::string::npos) continue;
        std::string kind = rest.substr(0, colon), body = rest.substr(colon + 1);
        if (kind == "sz" || kind == "expand_sz") {
            v.type = kind == "sz" ? REG_SZ : REG_EXPAND_SZ;
            v.data = Unescape(body);
            v.data += '\0';
        } else if (kind == "dword") {
            char* end = nullptr;
            unsigned long long d = std::strtoull(body.c_str(), &end, 10);
            // A number above 4294967295 is dropped, not cut to 32 bits. One too long for strtoull
            // comes back as its largest value and fails the same test.
            if (body.empty() || *end || d > 0xFFFFFFFFull) continue;
            auto d32 = static_cast<std::uint32_t>(d);
            v.type = REG_DWORD;
            v.data.assign(reinterpret_cast<const char*>(&d32), 4);
        } else if (kind.size() > 5 && kind.compare(0, 4, "hex(") == 0 && kind.back() == ')') {
            char* end = nullptr;
            unsigned long t = std::strtoul(kind.c_str() + 4, &end, 10);
            if (*end != ')' || !FromHex(body, v.data)) continue;
            v.type = static_cast<DWORD>(t);
        } else {
            continue;
        }
        // Names are unique within a key regardless of case; of duplicates in the file the first
        // one stays.
        auto it = std::find_if(cur->values.begin(), cur->values.end(),
                               [&](const Value& x) { return SameName(x.name, v.name); });
        if (it == cur->values.end()) cur->values.push_back(std::move(v));
    }
}

// The flag is set before reading, so a missing file is not looked for again on every call.
void EnsureLoaded(Store& s) {
    if (s.loaded) return;
    s.loaded = true;
    std::string text;
    if (files::ReadWhole(FileOf(s), text) == 0) Parse(s, text);
}

// Has to be the last step of a change: after a failed write the reload can rebuild the map, which
// invalidates iterators and references into it.
LONG Save(Store& s) {
    std::string folder = StoreFolder(s);
    if (files::MakeFolders(folder) != 0 || files::WriteAtomic(FileOf(s), Serialize(s)) != 0) {
        // Keep memory and disk in step: forget the change that could not be stored.
        s.loaded = false;
        EnsureLoaded(s);
        return REG_ERROR_CANTWRITE;
    }
    return REG_ERROR_SUCCESS;
}

// ---- serial devices ----

// The device number at the end of a tty name ("ttyUSB12" -> prefix "ttyUSB", 12); -1 without one.
void SplitTtyName(const std::string& name, std::string& prefix, long& number) {
    std::size_t k = name.size();
    while (k > 0 && name[k - 1] >= '0' && name[k - 1] <= '9') --k;
    // At most eight digits are converted, which fits any long. A longer run counts as no number,
    // though it is still cut from the prefix.
    number = k < name.size() && name.size() - k < 9 ? std::strtol(name.c_str() + k, nullptr, 10) : -1;
    prefix = name.substr(0, k);
}

// The names in a folder (no "." or ".."); empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> out;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") out.push_back(name);
    }
    ::closedir(d);
    return out;
}

// Something that opens as a device: it exists (a link is followed) and is not a folder.
bool DeviceEntry(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Returns pairs of device path and port name, ttyS ports first, then the other devices, then the
// stable adapter names. It uses only the two folders passed in and no store, so it can run without
// the lock.
std::vector<std::pair<std::string, std::string>> ScanSerial(const std::string& sysfs,
                                                            const std::string& dev) {
    struct Dev {
        std::string prefix;
        long number;
        std::string name;
    };
    std::vector<Dev> devs;
    auto known = [&](const std::string& name) {
        return std::any_of(devs.begin(), devs.end(), [&](const Dev& d) { return d.name == name; });
    };
    // The kernel's serial devices: every tty with a device behind it.
    const std::string base = sysfs + "/class/tty";
    for (const std::string& name : FolderNames(base)) {
        const std::string entry = base + "/" + name;
        std::string probe;
        DIR* device = ::opendir((entry + "/device").c_str());
        if (!device) continue;
        ::closedir(device);
        // A legacy UART slot without hardware reports type 0.
        if (files::ReadWhole(entry + "/type", probe) == 0) {
            while (!probe.empty() && (probe.back() == '\n' || probe.back() == ' ')) probe.pop_back();
            if (probe == "0") continue;
        }
        Dev d;
        d.name = name;
        SplitTtyName(name, d.prefix, d.number);
        devs.push_back(d);
    }
    // USB adapters as the device folder shows them (also where sysfs is not mounted, and links an
    // operator made under these names).
    for (const std::string& name : FolderNames(dev)) {
        Dev d;
        d.name = name;
        SplitTtyName(name, d.prefix, d.number);
        if ((d.prefix != "ttyUSB" && d.prefix != "ttyACM") || d.number < 0 || known(name)) continue;
        if (DeviceEntry(dev + "/" + name)) devs.push_back(d);
    }
    // Folder order is arbitrary, and this order fixes the indexes that RegEnumValueA hands out.
    // Numbers compare as numbers, so ttyUSB2 comes before ttyUSB10.
    std::sort(devs.begin(), devs.end(), [](const Dev& a, const Dev& b) {
        bool au = a.prefix == "ttyS", bu = b.prefix == "ttyS";
        if (au != bu) return au;
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        if (a.number != b.number) return a.number < b.number;
        return a.name < b.name;
    });
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& dv : devs) {
        std::string path = dev + "/" + dv.name;
        // ttyS counts from 0 and COM from 1, so ttyS0 becomes COM1.
        if (dv.prefix == "ttyS" && dv.number >= 0)
            out.emplace_back(path, "COM" + std::to_string(dv.number + 1));
        else
            out.emplace_back(path, path);
    }
    // The stable names of the adapters plugged in, which keep their meaning across plugging.
    const std::string byId = dev + "/serial/by-id";
    std::vector<std::string> stable = FolderNames(byId);
    std::sort(stable.begin(), stable.end());
    for (const std::string& name : stable) {
        const std::string path = byId + "/" + name;
        if (DeviceEntry(path)) out.emplace_back(path, path);
    }
    return out;
}

// ---- handles and paths ----

bool ResolveHandle(Store& s, HKEY key, std::string& path) {
    if (const char* root = RootName(key)) {
        path = root;
        return true;
    }
    auto it = s.handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == s.handles.end()) return false;
    path = it->second;
    return true;
}

// Joins a sub-key path, dropping empty components; false for ".." or other invalid names.
bool Join(const std::string& base, const char* sub, std::string& out) {
    out = base;
    if (!sub) return true;
    std::string rest = sub;
    std::size_t i = 0;
    while (i <= rest.size()) {
        std::size_t e = rest.find('\\', i);
        if (e == std::string::npos) e = rest.size();
        std::string part = rest.substr(i, e - i);
        if (!part.empty()) out += "\\" + part;
        i = e + 1;
    }
    return true;
}

bool IsHardware(const std::string& path) {
    std::string u = Upper(path), h = kHardware;
    // The added backslash keeps out a sibling such as HARDWARE2, which merely begins the same way.
    return u == h || u.compare(0, h.size() + 1, h + "\\") == 0;
}

// These levels exist without an entry in the map, so they open even on an empty store.
bool IsVirtualKey(const std::string& path) {
    std::string u = Upper(path);
    return u == kHardware || u == std::string(kHardware) + "\\DEVICEMAP" || u == kSerialComm;
}

bool KeyExists(Store& s, const std::string& path) {
    return IsRootPath(path) || IsVirtualKey(path) || s.keys.count(Upper(path)) > 0;
}

HKEY NewHandle(Store& s, const std::string& path) {
    std::uintptr_t h = s.nextHandle++;
    s.handles[h] = path;
    return reinterpret_cast<HKEY>(h);
}

// Returns copies, and an empty list for a key without an entry. Serial port values are scanned
// anew at each call and get a terminating zero, as REG_SZ data normally has.
std::vector<Value> ValuesOf(Store& s, const std::string& path) {
    if (Upper(path) == kSerialComm) {
        std::vector<Value> out;
        for (const auto& [name, port] : ScanSerial(s.sysfs, s.dev)) {
            Value v;
            v.name = name;
            v.type = REG_SZ;
            v.data = port + '\0';
            out.push_back(v);
        }
        return out;
    }
    auto it = s.keys.find(Upper(path));
    return it == s.keys.end() ? std::vector<Value>{} : it->second.values;
}

// Lists direct children only: the computed ones first, then the stored ones by upper-cased path.
std::vector<std::string> SubKeysOf(Store& s, const std::string& path) {
    std::vector<std::string> out;
    std::string prefix = Upper(path) + "\\";
    if (Upper(path) == "HKEY_LOCAL_MACHINE") out.push_back("HARDWARE");
    if (Upper(path) == kHardware) out.push_back("DEVICEMAP");
    if (Upper(path) == std::string(kHardware) + "\\DEVICEMAP") out.push_back("SERIALCOMM");
    for (const auto& [upper, key] : s.keys) {
        if (upper.compare(0, prefix.size(), prefix) != 0) continue;
        // The prefix is measured in upper case but cuts the original spelling, which works because
        // Upper keeps the length. Below HKEY_CURRENT_USER it has 18 bytes, so
        // HKEY_CURRENT_USER\Software\App leaves Software\App, a grandchild, which is skipped.
        std::string rest = key.path.substr(prefix.size());
        if (rest.find('\\') != std::string::npos) continue;
        if (std::none_of(out.begin(), out.end(), [&](const std::string& x) { return SameName(x, rest); }))
            out.push_back(rest);
    }
    return out;
}

// size is the capacity going in and the full data length coming out, even when the buffer is null
// or too small, so the caller can allocate and ask again. With 6 bytes of data and room for 4, the
// buffer stays untouched, size becomes 6 and the result is REG_ERROR_MORE_DATA.
LONG CopyOut(const std::string& data, BYTE* buf, DWORD* size) {
    if (!size) return buf ? REG_ERROR_INVALID_PARAMETER : REG_ERROR_SUCCESS;
    DWORD have = *size;
    *size = static_cast<DWORD>(data.size());
    if (!buf) return REG_ERROR_SUCCESS;
    if (have < data.size()) return REG_ERROR_MORE_DATA;
    if (!data.empty()) std::memcpy(buf, data.data(), data.size());
    return REG_ERROR_SUCCESS;
}

// The length includes the terminator going in but not coming out: the name Path needs room for 5
// and reports 4. If the room is too small, len becomes 5.
LONG CopyName(const std::string& name, LPSTR buf, DWORD* len) {
    if (!buf || !len) return REG_ERROR_INVALID_PARAMETER;
    if (*len < name.size() + 1) {
        *len = static_cast<DWORD>(name.size() + 1);
        return REG_ERROR_MORE_DATA;
    }
    std::memcpy(buf, name.c_str(), name.size() + 1);
    *len = static_cast<DWORD>(name.size());
    return REG_ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, HKEY* result) {
    if (!result) return REG_ERROR_INVALID_PARAMETER;
    *result = nullptr;
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    std::string base, path;
    if (!ResolveHandle(s, key, base)) return REG_ERROR_INVALID_HANDLE;
    Join(base, subKey, path);
    if (!KeyExists(s, path)) return REG_ERROR_FILE_NOT_FOUND;
    // The handle takes the stored spelling of the path, not the caller's; a computed key has none
    // and keeps the joined path.
    auto it = s.keys.find(Upper(path));
    *result = NewHandle(s, it != s.keys.end() ? it->second.path : path);
    return REG_ERROR_SUCCESS;
}

// Opens an existing key, or creates it with its missing parents and saves once. The disposition is
// written only on success, and a failed save leaves the result null.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, void*, HKEY* result,
                     DWORD* disposition) {
    if (!result) return REG_ERROR_INVALID_PARAMETER;
    *result = nullptr;
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    std::string base, path;
    if (!ResolveHandle(s, key, base)) return REG_ERROR_INVALID_HANDLE;
    Join(base, subKey, path);
    if (KeyExists(s, path)) {
        auto it = s.keys.find(Upper(path));
        *result = NewHandle(s, it != s.keys.end() ? it->second.path : path);
        if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
        return REG_ERROR_SUCCESS;
    }
    if (IsHardware(path) || IsRootPath(path)) return REG_ERROR_ACCESS_DENIED;
    // Create every missing level.
    std::string cur;
    std::size_t i = 0;
    // For HKEY_CURRENT_USER\A\B, cur is first the root, which is skipped, then the path to A, then
    // the path to B. Each parent needs its own entry, because SubKeysOf lists only direct
    // children.
    while (i <= path.size()) {
        std::size_t e = path.find('\\', i);
        if (e == std::string::npos) e = path.size();
        cur = path.substr(0, e);
        if (!IsRootPath(cur) && !KeyExists(s, cur)) s.keys[Upper(cur)].path = cur;
        i = e + 1;
    }
    LONG r = Save(s);
    if (r != REG_ERROR_SUCCESS) return r;
    *result = NewHandle(s, path);
    if (disposition) *disposition = REG_CREATED_NEW_KEY;
    return REG_ERROR_SUCCESS;
}

// Closing a root does nothing and succeeds. Closing another handle twice fails, since its number
// has left the table.
LONG RegCloseKey(HKEY key) {
    if (RootName(key)) return REG_ERROR_SUCCESS;
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.handles.erase(reinterpret_cast<std::uintptr_t>(key)) ? REG_ERROR_SUCCESS
                                                                  : REG_ERROR_INVALID_HANDLE;
}

// Only checks the handle: each change has already gone through Save before its call returned.
LONG RegFlushKey(HKEY key) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    std::string path;
    return ResolveHandle(s, key, path) ? REG_ERROR_SUCCESS : REG_ERROR_INVALID_HANDLE;
}

// A null name asks for the default value. The type is reported even when the buffer is too small,
// so one call can fetch both type and size.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    std::string path;
    if (!ResolveHandle(s, key, path)) return REG_ERROR_INVALID_HANDLE;
    std::string name = valueName ? valueName : "";
    for (const auto& v : ValuesOf(s, path)) {
        if (!SameName(v.name, name)) continue;
        if (type) *type = v.type;
        return CopyOut(v.data, data, size);
    }
    return REG_ERROR_FILE_NOT_FOUND;
}

// Stores the bytes as given: no terminator is added to a string, and the size is not compared with
// the type.
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    std::string path;
    if (!ResolveHandle(s, key, path)) return REG_ERROR_INVALID_HANDLE;
    if (IsHardware(path) || IsRootPath(path)) return REG_ERROR_ACCESS_DENIED;
    if (!data && size) return REG_ERROR_INVALID_PARAMETER;
    auto it = s.keys.find(Upper(path));
    if (it == s.keys.end()) return REG_ERROR_FILE_NOT_FOUND;  // deleted meanwhile
    std::string name = valueName ? valueName : "";
    Value nv;
    nv.name = name;
    nv.type = type;
    if (size) nv.data.assign(reinterpret_cast<const char*>(data), size);
    auto& values = it->second.values;
    // A replaced value keeps its place in the list but takes the new spelling of its name.
    auto v =
        std::find_if(values.begin(), values.end(), [&](const Value& x) { return SameName(x.name, name); });
    if (v == values.end())
        values.push_back(std::move(nv));
    else
        *v = std::move(nv);
    return Save(s);
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    std::string path;
    if (!ResolveHandle(s, key, path)) return REG_ERROR_INVALID_HANDLE;
    if (IsHardware(path)) return REG_ERROR_ACCESS_DENIED;
    auto it = s.keys.find(Upper(path));
    if (it == s.keys.end()) return REG_ERROR_FILE_NOT_FOUND;
    std::string name = valueName ? valueName : "";
    auto& values = it->second.values;
    auto v =
        std::find_if(values.begin(), values.end(), [&](const Value& x) { return SameName(x.name, name); });
    if (v == values.end()) return REG_ERROR_FILE_NOT_FOUND;
    values.erase(v);
    return Save(s);
}

// Refuses a key that still has sub-keys, so a tree is deleted from the leaves up. A null subKey
// means the handle's own key; the handle must still be closed afterwards.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    std::string base, path;
    if (!ResolveHandle(s, key, base)) return REG_ERROR_INVALID_HANDLE;
    Join(base, subKey, path);
    if (IsHardware(path) || IsRootPath(path)) return REG_ERROR_ACCESS_DENIED;
    auto it = s.keys.find(Upper(path));
    if (it == s.keys.end()) return REG_ERROR_FILE_NOT_FOUND;
    if (!SubKeysOf(s, path).empty()) return REG_ERROR_ACCESS_DENIED;
    s.keys.erase(it);
    return Save(s);
}

// The list is rebuilt at each call, so index counts the keys of that moment: once number 0 is
// deleted, the old number 1 takes its place.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameLen, DWORD*, LPSTR, DWORD*, void*) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    std::string path;
    if (!ResolveHandle(s, key, path)) return REG_ERROR_INVALID_HANDLE;
    auto subs = SubKeysOf(s, path);
    if (index >= subs.size()) return REG_ERROR_NO_MORE_ITEMS;
    return CopyName(subs[index], name, nameLen);
}

// The name buffer and its length are required; type, data and dataLen may be null. For serial
// ports each call scans again, so plugging in a device between calls can shift the indexes.
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* nameLen, DWORD*, DWORD* type, BYTE* data,
                   DWORD* dataLen) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    std::string path;
    if (!ResolveHandle(s, key, path)) return REG_ERROR_INVALID_HANDLE;
    auto values = ValuesOf(s, path);
    if (index >= values.size()) return REG_ERROR_NO_MORE_ITEMS;
    const Value& v = values[index];
    LONG r = CopyName(v.name, name, nameLen);
    if (r != REG_ERROR_SUCCESS) return r;
    if (type) *type = v.type;
    return CopyOut(v.data, data, dataLen);
}

// Name lengths are bytes without the terminator, so a buffer needs one more. The value length
// counts data as stored, with a string's zero if it has one.
LONG RegQueryInfoKeyA(HKEY key, LPSTR, DWORD*, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD*,
                      DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen, DWORD*, void*) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    std::string path;
    if (!ResolveHandle(s, key, path)) return REG_ERROR_INVALID_HANDLE;
    auto subs = SubKeysOf(s, path);
    auto vals = ValuesOf(s, path);
    if (subKeys) *subKeys = static_cast<DWORD>(subs.size());
    if (values) *values = static_cast<DWORD>(vals.size());
    DWORD m = 0;
    for (auto& x : subs) m = std::max<DWORD>(m, static_cast<DWORD>(x.size()));
    if (maxSubKeyLen) *maxSubKeyLen = m;
    DWORD mn = 0, mv = 0;
    for (auto& v : vals) {
        mn = std::max<DWORD>(mn, static_cast<DWORD>(v.name.size()));
        mv = std::max<DWORD>(mv, static_cast<DWORD>(v.data.size()));
    }
    if (maxValueNameLen) *maxValueNameLen = mn;
    if (maxValueLen) *maxValueLen = mv;
    return REG_ERROR_SUCCESS;
}

namespace registry {

// Nothing has to be saved first, as changes are written when made. Open handles stay and then name
// the same paths in the new store. An empty folder selects the default.
void SetStoreFolder(const std::string& folder) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.folder = folder;
    s.loaded = false;
    s.keys.clear();
}

std::string StoreFile() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    return FileOf(s);
}

void SetSysfsRoot(const std::string& root) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.sysfs = root.empty() ? "/sys" : root;
}

void SetDevRoot(const std::string& root) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.dev = root.empty() ? "/dev" : root;
}

// Copies the roots under the lock but scans after releasing it, so slow folders do not hold up
// other registry calls.
std::vector<std::pair<std::string, std::string>> SerialPorts() {
    auto& s = TheStore();
    std::string sysfs, dev;
    {
        std::lock_guard lock(s.mutex);
        sysfs = s.sysfs;
        dev = s.dev;
    }
    return ScanSerial(sysfs, dev);
}

}  // namespace registry
}  // namespace win
