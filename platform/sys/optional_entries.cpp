/*
 * Keeps a table of functions that callers look up by module and name at run time, as with a
 * dynamic library, though no library is loaded. A module handle is a position in a list of
 * normalized names, which GetProcAddress turns back into the key of the entry table. Providers
 * fill that table independently of the handles, so providing and loading may come in either order.
 * One mutex guards both, and a counter tells callers when kept answers may be out of date.
 */
#include "platform/sys/optional_entries.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace win {
namespace {

// MSIMG32.DLL and msimg32 both give msimg32; a name that is just .dll is left whole.
std::string ModuleKey(std::string_view module) {
    std::string key(module);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".dll") == 0) key.resize(key.size() - 4);
    return key;
}

struct Entry {
    FARPROC fn = nullptr;
    // A hidden entry keeps its fn, so Restore needs no new Provide.
    bool removed = false;
};

struct Registry {
    std::mutex mutex;
    std::vector<std::string> modules;                             // index + 1 is the module handle
    std::map<std::string, std::map<std::string, Entry>> entries;  // module key -> name -> entry

    // Modules are only ever appended, so a handle stays valid for the whole run; counting from 1
    // keeps null free for failure.
    HMODULE Handle(const std::string& key) {
        auto it = std::find(modules.begin(), modules.end(), key);
        if (it == modules.end()) {
            modules.push_back(key);
            it = modules.end() - 1;
        }
        return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(it - modules.begin() + 1));
    }
};

// Counts the changes of what GetProcAddress finds.
std::atomic<std::uint64_t> g_version{0};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // lives for the whole run; providers register at start-up
    return *registry;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR name) {
    if (name == nullptr || *name == 0) return nullptr;
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.Handle(ModuleKey(name));
}

HMODULE GetModuleHandleA(LPCSTR name) {
    return LoadLibraryA(name);
}

BOOL FreeLibrary(HMODULE module) {
    return module != nullptr ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    if (module == nullptr || name == nullptr) return nullptr;
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto index = reinterpret_cast<std::uintptr_t>(module);
    if (index == 0 || index > r.modules.size()) return nullptr;
    auto mod = r.entries.find(r.modules[index - 1]);
    if (mod == r.entries.end()) return nullptr;
    auto entry = mod->second.find(name);
    if (entry == mod->second.end() || entry->second.removed) return nullptr;
    return entry->second.fn;
}

namespace optional {

void Provide(std::string_view module, std::string_view name, FARPROC entry) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // A fresh Entry also undoes an earlier Remove of the same name.
    r.entries[ModuleKey(module)][std::string(name)] = Entry{entry, false};
    ++g_version;
}

void Remove(std::string_view module, std::string_view name) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto mod = r.entries.find(ModuleKey(module));
    if (mod == r.entries.end()) return;
    auto entry = mod->second.find(std::string(name));
    if (entry != mod->second.end()) entry->second.removed = true;
    ++g_version;
}

void Restore(std::string_view module, std::string_view name) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto mod = r.entries.find(ModuleKey(module));
    if (mod == r.entries.end()) return;
    auto entry = mod->second.find(std::string(name));
    if (entry != mod->second.end()) entry->second.removed = false;
    ++g_version;
}

void RestoreAll() {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (auto& [module, names] : r.entries)
        for (auto& [name, entry] : names) entry.removed = false;
    ++g_version;
}

// A caller that keeps a looked-up function should read this before the lookup; a change in between
// then shows as a new number.
std::uint64_t Version() {
    return g_version.load(std::memory_order_acquire);
}

}  // namespace optional
}  // namespace win
