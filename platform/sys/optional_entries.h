// Optional system entry points looked up at run time by name (LoadLibrary/GetProcAddress shape).
// Each platform layer provides its optional entries here; tests can remove any entry to exercise
// the callers' fallback paths and put it back afterwards.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/sys/wintypes.h"

namespace win {

// Module handles name modules case-insensitively ("msimg32.dll", "user32", ...). Every module name
// loads; a module simply has no entries until a layer provides them.
HMODULE LoadLibraryA(LPCSTR name);
HMODULE GetModuleHandleA(LPCSTR name);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

namespace optional {

// Makes `entry` available as `name` of `module`. Providing the same name again replaces it.
void Provide(std::string_view module, std::string_view name, FARPROC entry);
// Hides an entry from GetProcAddress until Restore (tests of fallback paths).
void Remove(std::string_view module, std::string_view name);
void Restore(std::string_view module, std::string_view name);
void RestoreAll();
// Changes whenever an entry is provided, removed or restored: a caller that asks for the same
// entry often may keep the answer while this stays the same.
std::uint64_t Version();

// Registers a set of entries once, from a static object in the providing translation unit:
//   static const win::optional::Provider kEntries{"msimg32.dll", "GradientFill", fn};
struct Provider {
    Provider(std::string_view module, std::string_view name, FARPROC entry) { Provide(module, name, entry); }
};

template <typename Fn>
FARPROC AsFarProc(Fn* fn) {
    return reinterpret_cast<FARPROC>(fn);
}

}  // namespace optional
}  // namespace win
