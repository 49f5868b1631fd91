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

/// The value of key in section of the INI file fileName (empty when missing).
std::string ReadIniString(const std::string& section, const std::string& key, const std::string& fileName);
/// The value of key in section of iniFile (empty when missing).
std::string ReadIniString(const std::string& section, const std::string& key, fw::TCustomIniFile* iniFile);
/// Default when the value is missing or empty, -1 when it is not an integer.
int ReadIniInteger(const std::string& section, const std::string& key, int def, const std::string& fileName);
/// The same in iniFile.
int ReadIniInteger(const std::string& section, const std::string& key, int def, fw::TCustomIniFile* iniFile);
/// Writes value under key in section of the INI file fileName.
void WriteIniStr(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& fileName);
/// Writes value under key in section of iniFile.
void WriteIniStr(const std::string& section, const std::string& key, const std::string& value,
                 fw::TCustomIniFile* iniFile);

/// A list under the name N: "<N>Count" and "<N>Item<i>" (0-based).
/// Reads the list into list (emptied first) from the INI file fileName.
void ReadIniStrings(fw::TStrings* list, const std::string& section, const std::string& name,
                    const std::string& fileName);
/// The same from iniFile.
void ReadIniStrings(fw::TStrings* list, const std::string& section, const std::string& name,
                    fw::TCustomIniFile* iniFile);
/// Writes the list under the name name in section of the INI file fileName.
void WriteIniStrings(const std::string& section, const std::string& name, fw::TStrings* list,
                     const std::string& fileName);
/// The same in iniFile.
void WriteIniStrings(const std::string& section, const std::string& name, fw::TStrings* list,
                     fw::TCustomIniFile* iniFile);

/// Writes font's colour, name, size and style ("<name>_Color", "_Name", "_Size", "_Bold", "_Italic",
/// "_Underline", "_StrikeOut") in section of iniFile.
void WriteIniFont(const std::string& section, const std::string& name, fw::TFont* font,
                  fw::TCustomIniFile* iniFile);
/// Reads a font written by WriteIniFont into font.
void ReadIniFont(const std::string& section, const std::string& name, fw::TFont* font,
                 fw::TCustomIniFile* iniFile);

/// The string value key under section of the registry root rootKey (empty when missing).
std::string ReadRegString(win::HKEY rootKey, const std::string& section, const std::string& key);
/// Writes the string value key under section of the registry root rootKey.
void WriteRegString(win::HKEY rootKey, const std::string& section, const std::string& key,
                    const std::string& value);
/// Writes the integer value key under section of the current user's registry store.
void WriteRegInteger(const std::string& section, const std::string& key, int value);
/// Deletes the value key under section of the registry root rootKey.
void DeleteRegParam(win::HKEY rootKey, const std::string& section, const std::string& key);

/// Lines of a section of INI text given as lines: those after the line "[<Section>]" up to the
/// first empty line or line starting with "[".
void ReadSection(fw::TStrings* lines, fw::TStrings* result, const std::string& section);
/// The value of the first line after "[<SECTION>]" whose first word is Key.
void ReadValue(fw::TStrings* lines, const std::string& section, const std::string& key, std::string& value);

/// A form's placement in the section named after the form: "Left", "Top", "Width", "Height" (only
/// while the form is in the normal state) and "State" (0 normal, 1 minimized, 2 maximized).
/// Writes the placement into the INI file fileName.
void SaveFormPlacement(fw::TCustomForm* form, const std::string& fileName);
/// Restores the placement read from the INI file fileName (nothing for a form without a saved placement).
void RestoreFormPlacement(fw::TCustomForm* form, const std::string& fileName);

}  // namespace skin::store
