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

/// The type of a registry value.
enum TRegDataType {
    rdUnknown,       ///< Missing or of an unknown type.
    rdString,        ///< A string.
    rdExpandString,  ///< A string with environment references.
    rdInteger,       ///< A 32-bit integer.
    rdBinary         ///< Binary data.
};

/// Keys and values of the platform's registry store: open a key, then read and write its values.
class TRegistry : public TObject {
    FW_CLASS(TRegistry, TObject)
public:
    TRegistry();
    /// A registry object that opens keys with the given access rights.
    explicit TRegistry(win::REGSAM access);
    ~TRegistry() override;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    /// The root key that paths are taken from (HKEY_CURRENT_USER by default).
    win::HKEY RootKey() const { return rootKey_; }
    /// Sets the root key and closes the current key.
    void SetRootKey(win::HKEY key);
    /// The access rights used to open keys.
    win::REGSAM Access() const { return access_; }
    /// Sets the access rights used to open keys.
    void SetAccess(win::REGSAM access) { access_ = access; }
    /// The open key, or null.
    win::HKEY CurrentKey() const { return currentKey_; }
    /// The path of the open key below the root.
    const std::string& CurrentPath() const { return currentPath_; }

    /// A key starting with '\' is taken from the root; otherwise from the current key.
    bool OpenKey(const std::string& key, bool canCreate);
    /// Opens an existing key for reading only; false when it does not exist.
    bool OpenKeyReadOnly(const std::string& key);
    /// Closes the current key.
    void CloseKey();
    /// Creates a key (and its parents); false on failure.
    bool CreateKey(const std::string& key);
    bool DeleteKey(const std::string& key);  ///< with its sub-keys
    /// True when the key exists.
    bool KeyExists(const std::string& key);
    /// True when the current key has sub-keys.
    bool HasSubKeys();
    /// Fills strings with the names of the current key's sub-keys.
    void GetKeyNames(TStrings* strings);
    /// Fills strings with the names of the current key's values.
    void GetValueNames(TStrings* strings);

    /// True when the current key has the value.
    bool ValueExists(const std::string& name);
    /// Deletes a value of the current key; false when absent.
    bool DeleteValue(const std::string& name);
    /// Renames a value of the current key; false when absent or the new name exists.
    bool RenameValue(const std::string& oldName, const std::string& newName);
    /// The type of a value; rdUnknown when absent.
    TRegDataType GetDataType(const std::string& name);
    int GetDataSize(const std::string& name);  ///< -1 when missing

    std::string ReadString(const std::string& name);  ///< "" when missing
    /// Stores a string value.
    void WriteString(const std::string& name, const std::string& value);
    /// Stores a string value of the expandable kind (environment references kept).
    void WriteExpandString(const std::string& name, const std::string& value);
    /// An integer value; ERegistryException when absent or of another type.
    int ReadInteger(const std::string& name);
    /// Stores an integer value.
    void WriteInteger(const std::string& name, int value);
    /// A boolean value (stored as an integer); ERegistryException when absent.
    bool ReadBool(const std::string& name);
    /// Stores a boolean as an integer 1 or 0.
    void WriteBool(const std::string& name, bool value);
    /// A float value (stored as binary); ERegistryException when absent or of another size.
    double ReadFloat(const std::string& name);
    /// Stores a float value as binary data.
    void WriteFloat(const std::string& name, double value);
    /// Copies a binary value into buffer and returns its size; ERegistryException when absent, not
    /// binary or larger than bufSize.
    int ReadBinaryData(const std::string& name, void* buffer, int bufSize);
    /// Stores bufSize bytes as a binary value.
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
    /// Settings under the key fileName (relative to HKEY_CURRENT_USER).
    explicit TRegistryIniFile(const std::string& fileName, win::REGSAM access = win::KEY_ALL_ACCESS);
    /// The registry object underneath.
    TRegistry& RegIniFile() { return reg_; }
    /// Takes sections from another root key.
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
