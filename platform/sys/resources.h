// Resources compiled into the program: named binary resources, bitmaps, icons, form descriptions
// and string tables, looked up in the shape of the platform's resource API. There is one module
// (the program); the module handle passed to the look-ups is not used.
//
// Names and types are either texts (compared case-insensitively; "#123" means the number 123)
// or numbers passed as small pointer values.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/sys/wintypes.h"

namespace win {

// Numeric resource types.
constexpr WORD RT_CURSOR_ID = 1;
constexpr WORD RT_BITMAP_ID = 2;
constexpr WORD RT_ICON_ID = 3;
constexpr WORD RT_STRING_ID = 6;
constexpr WORD RT_RCDATA_ID = 10;
constexpr WORD RT_GROUP_ICON_ID = 14;
inline const LPCSTR RT_BITMAP = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(RT_BITMAP_ID));
inline const LPCSTR RT_ICON = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(RT_ICON_ID));
inline const LPCSTR RT_STRING = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(RT_STRING_ID));
inline const LPCSTR RT_RCDATA = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(RT_RCDATA_ID));
inline const LPCSTR RT_GROUP_ICON = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(RT_GROUP_ICON_ID));

// The program's module handle (a fixed non-null value).
HINSTANCE ProgramInstance();

// Null when the resource does not exist.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// The resource's data; stays valid for the whole run. Null for an unknown handle.
HGLOBAL LoadResource(HMODULE module, HRSRC res);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC res);
BOOL FreeResource(HGLOBAL data);
// Copies string `id` of the string tables into buffer (at most bufferMax - 1 bytes, cut at a
// whole UTF-8 character, always terminated) and returns the bytes copied; 0 when missing.
// With bufferMax 0, *(const char**)buffer receives a pointer to the text.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);

namespace resources {

// Registration, used by the generated resource library at start-up (and by tests). A later
// registration of the same type and name replaces the earlier one. The data is not copied and
// must stay valid for the whole run.
void Register(LPCSTR type, LPCSTR name, const void* data, std::size_t size);
void RegisterString(UINT id, const char* text);
// String text or null when missing.
const char* FindString(UINT id);
// Whether a name or type argument is a number (and which).
bool IsIntResource(LPCSTR p);
// The names of the resources of one type, in registration order (numbers as "#n").
std::vector<std::string> Names(LPCSTR type);

}  // namespace resources
}  // namespace win
