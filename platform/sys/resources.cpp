/*
 * Keeps the program's embedded resources and strings in one process-wide table and answers
 * look-ups on it. Register and RegisterString fill the table; FindResourceA turns a type and name
 * into a handle, from which LoadResource and SizeofResource get the data pointer and byte count.
 * MakeKey brings names to one form on both sides, so a registration and a look-up meet under the
 * same key. The table's mutex is not recursive, so code holding it must not call another function
 * that locks it.
 */
#include "platform/sys/resources.h"

#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "platform/sys/utf8.h"

namespace win {
namespace {

struct ResourceId {
    bool isInt = false;
    std::uintptr_t id = 0;
    std::string name;  // upper case
    // Numbers sort before texts; only the field that isInt selects takes part in the comparison.
    friend bool operator<(const ResourceId& a, const ResourceId& b) {
        if (a.isInt != b.isInt) return a.isInt;
        return a.isInt ? a.id < b.id : a.name < b.name;
    }
};

ResourceId MakeKey(LPCSTR p) {
    ResourceId k;
    auto v = reinterpret_cast<std::uintptr_t>(p);
    if (v < 0x10000) {
        k.isInt = true;
        k.id = v;
        return k;
    }
    std::string s = p;
    if (s.size() > 1 && s[0] == '#') {
        std::uintptr_t n = 0;
        bool digits = true;
        for (std::size_t i = 1; i < s.size(); ++i) {
            // The bound on n is tested before the next digit is added, so a long digit string
            // cannot overflow. "#65536" passes the loop but fails the range test below and stays a
            // text name.
            if (s[i] < '0' || s[i] > '9' || n > 0xFFFF) {
                digits = false;
                break;
            }
            n = n * 10 + static_cast<std::uintptr_t>(s[i] - '0');
        }
        if (digits && n < 0x10000) {
            k.isInt = true;
            k.id = n;
            return k;
        }
    }
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    k.name = std::move(s);
    return k;
}

struct ResourceEntry {
    ResourceId type, name;
    const void* data;
    std::size_t size;
};

struct Table {
    std::mutex mutex;
    std::deque<ResourceEntry> entries;  // never shrinks: a handle is the index + 1
    std::map<std::pair<ResourceId, ResourceId>, std::size_t> index;
    std::map<UINT, std::string> strings;
};

Table& TheTable() {
    static Table t;
    return t;
}

const ResourceEntry* EntryOf(Table& t, HRSRC res) {
    auto v = reinterpret_cast<std::uintptr_t>(res);
    if (v == 0 || v > t.entries.size()) return nullptr;
    return &t.entries[v - 1];
}

}  // namespace

HINSTANCE ProgramInstance() {
    static HINSTANCE__ module{};
    return &module;
}

HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type) {
    if (!name || !type) return nullptr;
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.index.find({MakeKey(type), MakeKey(name)});
    if (it == t.index.end()) return nullptr;
    // The index is shifted by one so that entry 0 does not become a null handle, which means "not
    // found".
    return reinterpret_cast<HRSRC>(static_cast<std::uintptr_t>(it->second + 1));
}

HGLOBAL LoadResource(HMODULE, HRSRC res) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    const ResourceEntry* e = EntryOf(t, res);
    if (!e) return nullptr;
    // Empty resources still get a non-null data pointer.
    static const unsigned char empty = 0;
    return const_cast<void*>(e->data ? e->data : &empty);
}

LPVOID LockResource(HGLOBAL data) {
    return data;
}

DWORD SizeofResource(HMODULE, HRSRC res) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    const ResourceEntry* e = EntryOf(t, res);
    return e ? static_cast<DWORD>(e->size) : 0;
}

BOOL FreeResource(HGLOBAL) {
    return FALSE;
}

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferMax) {
    // FindString takes and releases the table lock itself, so the lock must not be held here.
    const char* text = resources::FindString(id);
    if (!buffer) return 0;
    if (bufferMax == 0) {
        if (!text) return 0;
        *reinterpret_cast<const char**>(buffer) = text;
        return static_cast<int>(std::strlen(text));
    }
    if (bufferMax < 0) return 0;
    // Terminated before the missing-id return, so the caller gets an empty string in that case.
    buffer[0] = '\0';
    if (!text) return 0;
    std::size_t n = std::strlen(text);
    // One byte is kept for the terminator: bufferMax 10 leaves room for 9 bytes of text, bufferMax
    // 1 for none.
    std::size_t room = static_cast<std::size_t>(bufferMax) - 1;
    // Do not cut a UTF-8 character in half.
    if (n > room) n = utf8::FitBytes(std::string_view(text, n), room);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

namespace resources {

void Register(LPCSTR type, LPCSTR name, const void* data, std::size_t size) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    ResourceId tk = MakeKey(type), nk = MakeKey(name);
    auto it = t.index.find({tk, nk});
    if (it != t.index.end()) {
        // Overwritten in place, so handles already given out stay valid and now lead to the new
        // data, and the position in Names does not change.
        t.entries[it->second].data = data;
        t.entries[it->second].size = size;
        return;
    }
    t.entries.push_back(ResourceEntry{tk, nk, data, size});
    t.index[{tk, nk}] = t.entries.size() - 1;
}

void RegisterString(UINT id, const char* text) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    t.strings[id] = text ? text : "";
}

const char* FindString(UINT id) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.strings.find(id);
    // std::map nodes are stable: the pointer stays valid until the id is registered again.
    return it == t.strings.end() ? nullptr : it->second.c_str();
}

bool IsIntResource(LPCSTR p) {
    // Tests the pointer value alone: a text such as "#123" gives false here although MakeKey
    // treats it as a number, and null counts as number 0.
    return reinterpret_cast<std::uintptr_t>(p) < 0x10000;
}

std::vector<std::string> Names(LPCSTR type) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    ResourceId tk = MakeKey(type);
    std::vector<std::string> out;
    for (const auto& e : t.entries) {
        // ResourceId has no equality operator, so the kind is compared first and then the field
        // that belongs to it.
        if (e.type.isInt != tk.isInt || (tk.isInt ? e.type.id != tk.id : e.type.name != tk.name)) continue;
        if (!e.name.isInt) {
            out.push_back(e.name.name);
            continue;
        }
        // Appended, not `"#" + std::to_string(...)`: GCC 12 at -O3 warns falsely (-Wrestrict) on that.
        std::string number = "#";
        number += std::to_string(e.name.id);
        out.push_back(std::move(number));
    }
    return out;
}

}  // namespace resources
}  // namespace win
