/*
 * Reads and writes settings in INI files, in the registry and in section text already held as
 * lines. The overloads that take a file name open the file for one call and pass it to the
 * overload that takes an open INI object, so the key layout is defined in one place. Lists, fonts
 * and form placement are built from several keys sharing a name or section, and each reader
 * depends on the exact key names its writer uses. Integers mostly pass through one text conversion
 * that separates a missing value from a malformed one.
 */
#include "skin/core/store_utils.h"

#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
#include "framework/rtl/inifiles.h"
#include "framework/rtl/registry.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "skin/core/utils.h"

namespace skin::store {

namespace {

// Empty text yields def, while text that is present but malformed yields -1 whatever def is. With
// def 5, "" gives 5, "12" gives 12 and "abc" gives -1, so a caller cannot tell a malformed value
// from a stored -1.
int ToInteger(const std::string& value, int def) {
    if (value.empty()) return def;
    int result = 0;
    // A value that is not an integer reads as -1; the conversion error does not leave the routine.
    return fw::TryStrToInt(value, result) ? result : -1;
}

}  // namespace

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& fileName) {
    fw::TIniFile ini(LocalPath(fileName));
    // Passing the address selects the overload for an open INI object; the local object lives
    // until that call has returned.
    return ReadIniString(section, key, &ini);
}

std::string ReadIniString(const std::string& section, const std::string& key, fw::TCustomIniFile* iniFile) {
    return iniFile->ReadString(section, key, "");
}

int ReadIniInteger(const std::string& section, const std::string& key, int def, const std::string& fileName) {
    fw::TIniFile ini(LocalPath(fileName));
    return ReadIniInteger(section, key, def, &ini);
}

int ReadIniInteger(const std::string& section, const std::string& key, int def, fw::TCustomIniFile* iniFile) {
    // The value is fetched as text with an empty default, because a numeric read with a default
    // would not show whether the key was missing or malformed.
    return ToInteger(iniFile->ReadString(section, key, ""), def);
}

void WriteIniStr(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& fileName) {
    fw::TIniFile ini(LocalPath(fileName));
    WriteIniStr(section, key, value, &ini);
}

void WriteIniStr(const std::string& section, const std::string& key, const std::string& value,
                 fw::TCustomIniFile* iniFile) {
    iniFile->WriteString(section, key, value);
}

void ReadIniStrings(fw::TStrings* list, const std::string& section, const std::string& name,
                    const std::string& fileName) {
    fw::TMemIniFile ini(LocalPath(fileName));
    ReadIniStrings(list, section, name, &ini);
}

void ReadIniStrings(fw::TStrings* list, const std::string& section, const std::string& name,
                    fw::TCustomIniFile* iniFile) {
    // The count decides how many items are read. A missing count becomes 0 and a malformed one -1,
    // and both leave by the test below before the list is touched.
    const int count = ToInteger(iniFile->ReadString(section, name + "Count", ""), 0);
    if (count <= 0) return;  // nothing stored: the list stays as it is
    list->BeginUpdate();
    // The guard pairs EndUpdate with BeginUpdate even when a read or an Add throws, so the list is
    // not left in its updating state.
    const auto endUpdate = fw::OnScopeExit([&] { list->EndUpdate(); });
    list->Clear();
    // An item key that is missing adds an empty string, so the list ends with exactly count
    // entries and later items keep their index.
    for (int i = 0; i < count; ++i)
        list->Add(iniFile->ReadString(section, name + "Item" + fw::IntToStr(i), ""));
}

void WriteIniStrings(const std::string& section, const std::string& name, fw::TStrings* list,
                     const std::string& fileName) {
    // Written through the profile object, which keeps the file's other lines and comments (a file
    // rewritten from memory would drop them).
    fw::TIniFile ini(LocalPath(fileName));
    WriteIniStrings(section, name, list, &ini);
    ini.UpdateFile();
}

void WriteIniStrings(const std::string& section, const std::string& name, fw::TStrings* list,
                     fw::TCustomIniFile* iniFile) {
    // The count bounds what ReadIniStrings will read. If a list of five is replaced by one of
    // three, the keys Item3 and Item4 are not removed here, but a count of 3 keeps them from being
    // read. An empty list stores 0, which the reader treats as nothing stored.
    iniFile->WriteInteger(section, name + "Count", list->Count());
    for (int i = 0; i < list->Count(); ++i)
        iniFile->WriteString(section, name + "Item" + fw::IntToStr(i), list->Strings(i));
}

void WriteIniFont(const std::string& section, const std::string& name, fw::TFont* font,
                  fw::TCustomIniFile* iniFile) {
    iniFile->WriteInteger(section, name + "_Color", static_cast<int>(font->Color()));
    iniFile->WriteString(section, name + "_Name", font->Name());
    iniFile->WriteInteger(section, name + "_Size", font->Size());
    // Each style flag gets its own 0 or 1 key; the reader accepts only 1 as set.
    const fw::TFontStyles style = font->Style();
    iniFile->WriteInteger(section, name + "_Bold", style.Contains(fw::fsBold) ? 1 : 0);
    iniFile->WriteInteger(section, name + "_Italic", style.Contains(fw::fsItalic) ? 1 : 0);
    iniFile->WriteInteger(section, name + "_Underline", style.Contains(fw::fsUnderline) ? 1 : 0);
    iniFile->WriteInteger(section, name + "_StrikeOut", style.Contains(fw::fsStrikeOut) ? 1 : 0);
}

void ReadIniFont(const std::string& section, const std::string& name, fw::TFont* font,
                 fw::TCustomIniFile* iniFile) {
    // Keys that are missing fall back to colour 0, an empty font name and size 8, so the font's
    // previous colour, name and size do not survive the call.
    font->SetColor(static_cast<fw::TColor>(iniFile->ReadInteger(section, name + "_Color", 0)));
    font->SetName(iniFile->ReadString(section, name + "_Name", ""));
    font->SetSize(iniFile->ReadInteger(section, name + "_Size", 8));
    fw::TFontStyles style = font->Style();
    if (iniFile->ReadInteger(section, name + "_Bold", 0) == 1) style.Include(fw::fsBold);
    if (iniFile->ReadInteger(section, name + "_Italic", 0) == 1) style.Include(fw::fsItalic);
    if (iniFile->ReadInteger(section, name + "_Underline", 0) == 1) style.Include(fw::fsUnderline);
    if (iniFile->ReadInteger(section, name + "_StrikeOut", 0) == 1) style.Include(fw::fsStrikeOut);
    font->SetStyle(style);
}

std::string ReadRegString(win::HKEY rootKey, const std::string& section, const std::string& key) {
    fw::TRegistry reg;
    reg.SetRootKey(rootKey);
    // The order matters: the value can be looked up only once the key is open. The read-only open
    // also lets a lookup succeed where the user has no write access, and it creates no key.
    if (!reg.OpenKeyReadOnly(section) || !reg.ValueExists(key)) return std::string();
    try {
        return reg.ReadString(key);
    } catch (const fw::ERegistryException&) {
        return std::string();  // a value of another type reads as missing
    }
}

void WriteRegString(win::HKEY rootKey, const std::string& section, const std::string& key,
                    const std::string& value) {
    fw::TRegistry reg;
    reg.SetRootKey(rootKey);
    // The true argument creates the key when it is missing. If it cannot be opened, nothing is
    // written and the caller gets no result to check.
    if (reg.OpenKey(section, true)) reg.WriteString(key, value);
}

void WriteRegInteger(const std::string& section, const std::string& key, int value) {
    fw::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    if (reg.OpenKey(section, true)) reg.WriteInteger(key, value);
}

void DeleteRegParam(win::HKEY rootKey, const std::string& section, const std::string& key) {
    fw::TRegistry reg;
    reg.SetRootKey(rootKey);
    // False keeps a missing key from being created merely to delete a value in it.
    if (reg.OpenKey(section, false)) reg.DeleteValue(key);
}

// The lists must be two different objects, since result is emptied before lines is read. For
// section "A", the lines "[A]", "x=1", "", "y=2" give just "x=1". A section that is not found
// gives an empty result.
void ReadSection(fw::TStrings* lines, fw::TStrings* result, const std::string& section) {
    result->BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { result->EndUpdate(); });
    result->Clear();
    const std::string header = "[" + section + "]";
    bool inside = false;
    for (int i = 0; i < lines->Count(); ++i) {
        const std::string line = lines->Strings(i);
        if (!inside) {
            // The header must match the whole line, including case; the header line itself is not
            // added to the result.
            inside = line == header;
            continue;
        }
        if (line.empty() || line[0] == '[') break;
        result->Add(line);
    }
}

void ReadValue(fw::TStrings* lines, const std::string& section, const std::string& key, std::string& value) {
    // Only the requested section name is upper-cased, not the lines, so the text must hold its
    // header in upper case to be found.
    const std::string header = fw::AnsiUpperCase("[" + section + "]");
    int i = 0;
    while (i < lines->Count() && lines->Strings(i) != header) ++i;
    // When the section or the key is not found, value is left untouched, so the caller can preset
    // it with a default.
    if (i >= lines->Count()) return;
    static const TSysCharSet wordDelims = CharSet(" =");
    static const TSysCharSet equals = CharSet("=");
    for (++i; i < lines->Count(); ++i) {
        const std::string line = lines->Strings(i);
        // The key is cut at spaces and equals signs, but the value at equals signs only, so it
        // keeps its inner spaces: "Caption=My form" matches the key "Caption" and gives "My form".
        if (ExtractWord(1, line, wordDelims) == key) {
            value = ExtractWord(2, line, equals);
            return;
        }
    }
}

void SaveFormPlacement(fw::TCustomForm* form, const std::string& fileName) {
    fw::TIniFile ini(LocalPath(fileName));
    const std::string section = form->Name();
    const fw::TWindowState state = form->WindowState();
    // A minimized or maximized form does not have its normal bounds, so they are skipped and any
    // bounds saved earlier stay in the file.
    if (state == fw::wsNormal) {
        ini.WriteInteger(section, "Left", form->Left());
        ini.WriteInteger(section, "Top", form->Top());
        ini.WriteInteger(section, "Width", form->Width());
        ini.WriteInteger(section, "Height", form->Height());
    }
    // The state is written in every case, because RestoreFormPlacement takes its absence to mean
    // that no placement was saved. The numbers must keep matching the cases there.
    ini.WriteInteger(section, "State", static_cast<int>(state));
}

void RestoreFormPlacement(fw::TCustomForm* form, const std::string& fileName) {
    fw::TIniFile ini(LocalPath(fileName));
    const std::string section = form->Name();
    const int state = ToInteger(ini.ReadString(section, "State", ""), -1);
    if (state == -1) return;  // nothing stored
    switch (state) {
        case 0:
            form->SetWindowState(fw::wsNormal);
            break;
        case 1:
            form->SetWindowState(fw::wsMinimized);
            break;
        case 2:
            form->SetWindowState(fw::wsMaximized);
            break;
        default:
            break;  // an unknown state is ignored
    }
    // This tests the form's actual state, not the stored number. After an unknown state such as 7,
    // a form that is already normal still gets its stored bounds.
    if (form->WindowState() != fw::wsNormal) return;
    // Each bound is applied on its own, with -1 as the mark for nothing usable, so a missing key
    // leaves that side of the form as it was.
    const int left = ToInteger(ini.ReadString(section, "Left", ""), -1);
    if (left != -1) form->SetLeft(left);
    const int top = ToInteger(ini.ReadString(section, "Top", ""), -1);
    if (top != -1) form->SetTop(top);
    const int width = ToInteger(ini.ReadString(section, "Width", ""), -1);
    if (width != -1) form->SetWidth(width);
    const int height = ToInteger(ini.ReadString(section, "Height", ""), -1);
    if (height != -1) form->SetHeight(height);
}

}  // namespace skin::store
