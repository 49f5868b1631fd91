// Settings storage for applications built on the library: single values, string lists, fonts and a
// form's placement in INI files and in the registry store.
#pragma once

#include <string>

#include "platform/sys/wintypes.h"

namespace fw {
class TCustomIniFile;
class TStrings;
class TStringList;
class TFont;
class TCustomForm;
}  // namespace fw

namespace skin::store {

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& fileName);
std::string ReadIniString(const std::string& section, const std::string& key, fw::TCustomIniFile* iniFile);
// Default when the value is missing or empty, -1 when it is not an integer.
int ReadIniInteger(const std::string& section, const std::string& key, int def, const std::string& fileName);
int ReadIniInteger(const std::string& section, const std::string& key, int def, fw::TCustomIniFile* iniFile);
void WriteIniStr(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& fileName);
void WriteIniStr(const std::string& section, const std::string& key, const std::string& value,
                 fw::TCustomIniFile* iniFile);

// A list under the name N: "<N>Count" and "<N>Item<i>" (0-based).
void ReadIniStrings(fw::TStrings* list, const std::string& section, const std::string& name,
                    const std::string& fileName);
void ReadIniStrings(fw::TStrings* list, const std::string& section, const std::string& name,
                    fw::TCustomIniFile* iniFile);
void WriteIniStrings(const std::string& section, const std::string& name, fw::TStrings* list,
                     const std::string& fileName);
void WriteIniStrings(const std::string& section, const std::string& name, fw::TStrings* list,
                     fw::TCustomIniFile* iniFile);

void WriteIniFont(const std::string& section, const std::string& name, fw::TFont* font,
                  fw::TCustomIniFile* iniFile);
void ReadIniFont(const std::string& section, const std::string& name, fw::TFont* font,
                 fw::TCustomIniFile* iniFile);

std::string ReadRegString(win::HKEY rootKey, const std::string& section, const std::string& key);
void WriteRegString(win::HKEY rootKey, const std::string& section, const std::string& key,
                    const std::string& value);
void WriteRegInteger(const std::string& section, const std::string& key, int value);
void DeleteRegParam(win::HKEY rootKey, const std::string& section, const std::string& key);

// Lines of a section of INI text given as lines: those after the line "[<Section>]" up to the
// first empty line or line starting with "[".
void ReadSection(fw::TStrings* lines, fw::TStrings* result, const std::string& section);
// The value of the first line after "[<SECTION>]" whose first word is Key.
void ReadValue(fw::TStrings* lines, const std::string& section, const std::string& key, std::string& value);

// A form's placement in the section named after the form: "Left", "Top", "Width", "Height" (only
// while the form is in the normal state) and "State" (0 normal, 1 minimized, 2 maximized).
void SaveFormPlacement(fw::TCustomForm* form, const std::string& fileName);
void RestoreFormPlacement(fw::TCustomForm* form, const std::string& fileName);

}  // namespace skin::store
