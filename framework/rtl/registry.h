/// @file
/// TRegistry and TRegistryIniFile over the platform's registry store.
///
/// Errors (ERegistryException): "Failed to get data for '%s'" (missing value),
/// "Invalid data type for '%s'", "Failed to set data for '%s'".
#pragma once

#include <string>
#include <vector>

#include "framework/rtl/inifiles.h"
#include "platform/sys/registry_store.h"

namespace fw {

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry : public TObject {
    FW_CLASS(TRegistry, TObject)
public:
    TRegistry();
    explicit TRegistry(win::REGSAM access);
    ~TRegistry() override;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    win::HKEY RootKey() const { return rootKey_; }
    void SetRootKey(win::HKEY key);
    win::REGSAM Access() const { return access_; }
    void SetAccess(win::REGSAM access) { access_ = access; }
    win::HKEY CurrentKey() const { return currentKey_; }
    const std::string& CurrentPath() const { return currentPath_; }

    /// A key starting with '\' is taken from the root; otherwise from the current key.
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    bool CreateKey(const std::string& key);
    bool DeleteKey(const std::string& key);  ///< with its sub-keys
    bool KeyExists(const std::string& key);
    bool HasSubKeys();
    void GetKeyNames(TStrings* strings);
    void GetValueNames(TStrings* strings);

    bool ValueExists(const std::string& name);
    bool DeleteValue(const std::string& name);
    bool RenameValue(const std::string& oldName, const std::string& newName);
    TRegDataType GetDataType(const std::string& name);
    int GetDataSize(const std::string& name);  ///< -1 when missing

    std::string ReadString(const std::string& name);  ///< "" when missing
    void WriteString(const std::string& name, const std::string& value);
    void WriteExpandString(const std::string& name, const std::string& value);
    int ReadInteger(const std::string& name);
    void WriteInteger(const std::string& name, int value);
    bool ReadBool(const std::string& name);
    void WriteBool(const std::string& name, bool value);
    double ReadFloat(const std::string& name);
    void WriteFloat(const std::string& name, double value);
    int ReadBinaryData(const std::string& name, void* buffer, int bufSize);
    void WriteBinaryData(const std::string& name, const void* buffer, int bufSize);

private:
    bool GetData(const std::string& name, std::string& data, win::DWORD& type);
    void PutData(const std::string& name, const void* data, win::DWORD size, win::DWORD type);
    std::string Absolute(const std::string& key) const;
    win::HKEY OpenAbsolute(const std::string& path, bool create, bool readOnly);
    win::HKEY rootKey_;
    win::HKEY currentKey_ = nullptr;
    std::string currentPath_;
    win::REGSAM access_;
};

/// Sections are sub-keys of the key named by the file name (under HKEY_CURRENT_USER, or the root
/// given); idents are values.
class TRegistryIniFile : public TCustomIniFile {
    FW_CLASS(TRegistryIniFile, TCustomIniFile)
public:
    explicit TRegistryIniFile(const std::string& fileName, win::REGSAM access = win::KEY_ALL_ACCESS);
    TRegistry& RegIniFile() { return reg_; }
    void SetRootKey(win::HKEY key);

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def) override;
    void WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
    int ReadInteger(const std::string& section, const std::string& ident, int def) override;
    void WriteInteger(const std::string& section, const std::string& ident, int value) override;
    void ReadSection(const std::string& section, TStrings* strings) override;
    void ReadSections(TStrings* strings) override;
    void ReadSectionValues(const std::string& section, TStrings* strings) override;
    bool SectionExists(const std::string& section) override;
    bool ValueExists(const std::string& section, const std::string& ident) override;
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& ident) override;
    void UpdateFile() override {}

private:
    bool OpenSection(const std::string& section, bool create);
    std::string base_;
    TRegistry reg_;
};

}  // namespace fw
