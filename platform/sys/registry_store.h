// The registry: keys and typed values kept in an INI-style store file under the user's
// configuration folder ($QORVEL_CONFIG_DIR, else $XDG_CONFIG_HOME/qorvel, else ~/.config/qorvel;
// file "registry.ini"). Every change is written at once, safely.
//
// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM is not stored: it lists the serial devices
// that exist (/sys/class/tty entries with a "device"; /dev/ttyUSB<n> and /dev/ttyACM<n> also where
// sysfs does not show them), on-board UARTs ttyS<n> as "COM<n+1>", others as their /dev path, then
// the stable names under /dev/serial/by-id/ as their paths; value names are the /dev paths.
// HARDWARE is read-only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/sys/wintypes.h"

namespace win {

using REGSAM = DWORD;
using LSTATUS = LONG;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u));
inline const HKEY HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000005u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Result codes of the registry functions.
constexpr LONG REG_ERROR_SUCCESS = 0;
constexpr LONG REG_ERROR_FILE_NOT_FOUND = 2;
constexpr LONG REG_ERROR_ACCESS_DENIED = 5;
constexpr LONG REG_ERROR_INVALID_HANDLE = 6;
constexpr LONG REG_ERROR_INVALID_PARAMETER = 87;
constexpr LONG REG_ERROR_MORE_DATA = 234;
constexpr LONG REG_ERROR_NO_MORE_ITEMS = 259;
constexpr LONG REG_ERROR_CANTWRITE = 1013;

// Sub-key paths use '\' between names; names compare case-insensitively.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM sam, HKEY* result);
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM sam,
                     void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
LONG RegFlushKey(HKEY key);
// Data size rules: *size is the buffer size in, the data size out; REG_ERROR_MORE_DATA when the
// buffer is too small (data null: just the size). Strings include their terminating zero.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);
// Deletes a key without sub-keys.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameLen, DWORD* reserved, LPSTR keyClass,
                   DWORD* classLen, void* lastWriteTime);
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* nameLen, DWORD* reserved, DWORD* type,
                   BYTE* data, DWORD* dataLen);
LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, DWORD* classLen, DWORD* reserved, DWORD* subKeys,
                      DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen,
                      DWORD* maxValueLen, DWORD* securityDescriptor, void* lastWriteTime);

namespace registry {

// The store's folder; empty restores the default. Forgets what was loaded from the old one.
void SetStoreFolder(const std::string& folder);
std::string StoreFile();
// The sysfs root used for the serial device list (default "/sys").
void SetSysfsRoot(const std::string& root);
// The device folder used for the serial device list (default "/dev"); the paths listed are in it.
void SetDevRoot(const std::string& root);
// The SERIALCOMM values: (value name, port name), ordered by device number.
std::vector<std::pair<std::string, std::string>> SerialPorts();

}  // namespace registry
}  // namespace win
