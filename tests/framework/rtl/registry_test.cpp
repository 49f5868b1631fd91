/*
 * Checks the registry emulation by pointing it at a temporary folder: a store folder for ordinary
 * keys, and made-up sysfs and device folders for the serial port list. The tests go through
 * TRegistry, the handle-based win:: functions and TRegistryIniFile. SetUp chooses the folders
 * before a test opens a key, and TearDown resets them, because these settings live outside the
 * fixture. Setting the store folder again also drops what is held in memory, which lets a test see
 * what was really saved.
 */
#include "framework/rtl/registry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/framework/rtl/rtl_test_util.h"

using namespace fw;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::registry::SetStoreFolder(dir_.Path("config"));
        win::registry::SetDevRoot(dir_.Path("dev"));  // no device folder: sysfs alone lists
    }
    void TearDown() override {
        win::registry::SetStoreFolder("");
        win::registry::SetSysfsRoot("");
        win::registry::SetDevRoot("");
    }
    // Builds one entry as sysfs shows a terminal: a folder with its name, a device sub-folder if
    // asked for, and a type file if a text is given.
    void FakeTty(const std::string& name, bool device, const char* type = nullptr) {
        std::string d = dir_.Path("sys/class/tty/" + name);
        std::filesystem::create_directories(d);
        if (device) std::filesystem::create_directories(d + "/device");
        if (type) rtltest::WriteAll(d + "/type", type);
    }
    rtltest::TempDir dir_;
};

TEST_F(RegistryTest, SerialCommListsExistingDevices) {
    FakeTty("ttyS0", true, "4\n");
    FakeTty("ttyS1", true, "0\n");  // a UART slot without hardware
    FakeTty("ttyS10", true);
    FakeTty("ttyUSB0", true);
    FakeTty("ttyACM0", true);
    FakeTty("tty1", false);  // a virtual console
    win::registry::SetSysfsRoot(dir_.Path("sys"));

    TRegistry reg;
    reg.SetRootKey(win::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly("HARDWARE\\DEVICEMAP\\SERIALCOMM"));
    TStringList names;
    reg.GetValueNames(&names);
    const std::string dev = dir_.Path("dev");
    // ttyS1 is left out for its type 0 and tty1 for its missing device folder. ttyS10 and the ACM
    // and USB ports have no type file and are listed all the same.
    EXPECT_EQ(names.ToVector(), (std::vector<std::string>{dev + "/ttyS0", dev + "/ttyS10", dev + "/ttyACM0",
                                                          dev + "/ttyUSB0"}));
    std::vector<std::string> data;
    for (int i = 0; i < names.Count(); ++i) data.push_back(reg.ReadString(names[i]));
    // The COM number is the ttyS number plus one, so ttyS10 gives COM11; the ACM and USB ports
    // carry their device path as data.
    EXPECT_EQ(data, (std::vector<std::string>{"COM1", "COM11", dev + "/ttyACM0", dev + "/ttyUSB0"}));
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);  // the hardware key is read-only
    reg.CloseKey();
    // Creation is asked for here, yet no sub-key can be made under the hardware key.
    EXPECT_FALSE(reg.OpenKey("\\HARDWARE\\DEVICEMAP\\SERIALCOMM\\Sub", true));
    // Nothing of it reaches the store file.
    EXPECT_FALSE(std::filesystem::exists(win::registry::StoreFile()));

    // Without a sysfs folder the key still opens and just holds no values.
    win::registry::SetSysfsRoot(dir_.Path("nothing"));
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"));
    reg.GetValueNames(&names);
    EXPECT_EQ(names.Count(), 0);
}

TEST_F(RegistryTest, KeysAndTypedValuesPersistInTheStore) {
    {
        // The block ends this object before the store is loaded again, so the reads below go
        // through a new one.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\Qorvel\\Test", true));
        EXPECT_EQ(reg.CurrentPath(), "Software\\Qorvel\\Test");
        reg.WriteString("Name", "Порт\nдва");
        reg.WriteInteger("Count", -7);
        reg.WriteBool("On", true);
        reg.WriteFloat("Ratio", 0.1);
        const unsigned char bin[] = {0, 1, 0xFF};
        reg.WriteBinaryData("Blob", bin, 3);
        reg.WriteString("", "default");
        ASSERT_TRUE(reg.OpenKey("Inner", true));  // relative to the current key
        EXPECT_EQ(reg.CurrentPath(), "Software\\Qorvel\\Test\\Inner");
    }
    win::registry::SetStoreFolder(dir_.Path("config"));  // forget memory: read the file again
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("Software\\Missing", false));
    ASSERT_TRUE(reg.OpenKey("software\\QORVEL\\test", false));
    EXPECT_EQ(reg.ReadString("name"), "Порт\nдва");
    EXPECT_EQ(reg.ReadInteger("Count"), -7);
    EXPECT_TRUE(reg.ReadBool("On"));
    EXPECT_DOUBLE_EQ(reg.ReadFloat("Ratio"), 0.1);
    unsigned char buf[8];
    EXPECT_EQ(reg.ReadBinaryData("Blob", buf, sizeof buf), 3);
    EXPECT_EQ(buf[2], 0xFF);
    EXPECT_EQ(reg.ReadString(""), "default");
    // A missing value gives an empty text from ReadString and size -1, whereas ReadInteger throws,
    // with one message for a missing value and another for a wrong type.
    EXPECT_EQ(reg.ReadString("Absent"), "");
    EXPECT_EQ(reg.GetDataType("Count"), rdInteger);
    EXPECT_EQ(reg.GetDataSize("Absent"), -1);
    try {
        reg.ReadInteger("Name");
        ADD_FAILURE();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Invalid data type for 'Name'");
    }
    try {
        reg.ReadInteger("Absent");
        ADD_FAILURE();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Failed to get data for 'Absent'");
    }
    EXPECT_THROW(reg.ReadBinaryData("Blob", buf, 2), ERegistryException);  // buffer too small
    EXPECT_TRUE(reg.HasSubKeys());
    TStringList names;
    reg.GetKeyNames(&names);
    EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"Inner"}));
    EXPECT_TRUE(reg.RenameValue("Count", "Total"));
    EXPECT_FALSE(reg.ValueExists("Count"));
    EXPECT_TRUE(reg.DeleteValue("Total"));
    EXPECT_FALSE(reg.DeleteValue("Total"));
    // The leading backslash starts at the root rather than at the open key, which itself lies in
    // the deleted branch. The parent, Software, stays.
    EXPECT_TRUE(reg.DeleteKey("\\Software\\Qorvel"));  // with its sub-keys
    EXPECT_FALSE(reg.KeyExists("\\Software\\Qorvel\\Test"));
    EXPECT_TRUE(reg.KeyExists("\\Software"));
}

// Names compare without regard to case for ASCII, Latin-1 and Cyrillic letters; bytes that are not
// text stay as they are, so two different broken names never meet.
TEST_F(RegistryTest, NamesMatchWithoutRegardToCase) {
    struct Case {
        const char* written;
        const char* asked;
        bool found;
    };
    // Letters next to a broken byte still match without case, while the byte itself must be equal:
    // "a\xFF" meets "A\xFF" but not "A\xFE". "x\xD0" ends in a lead byte with nothing after it and
    // is still found.
    for (const Case& c :
         {Case{"Порты\\Ёлка", "ПОРТЫ\\ёЛКА", true}, Case{"Café", "CAFÉ", true}, Case{"Ключ", "Ключи", false},
          Case{"a\xFF", "A\xFE", false}, Case{"a\xFF", "A\xFF", true}, Case{"x\xD0", "X\xD0", true}}) {
        SCOPED_TRACE(c.written);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(std::string("Software\\Case\\") + c.written, true));
        reg.CloseKey();
        EXPECT_EQ(reg.KeyExists(std::string("\\Software\\Case\\") + c.asked), c.found);
        // Clears the branch so that a key from one case cannot answer for the next.
        reg.DeleteKey("\\Software\\Case");
    }
}

TEST_F(RegistryTest, StaleHandlesFailSafely) {
    win::HKEY k = nullptr;
    ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CURRENT_USER, "Software\\H", 0, nullptr, 0, win::KEY_ALL_ACCESS,
                                   nullptr, &k, nullptr),
              win::REG_ERROR_SUCCESS);
    ASSERT_EQ(win::RegCloseKey(k), win::REG_ERROR_SUCCESS);
    win::DWORD size = 0;
    EXPECT_EQ(win::RegQueryValueExA(k, "x", nullptr, nullptr, nullptr, &size), win::REG_ERROR_INVALID_HANDLE);
    EXPECT_EQ(win::RegCloseKey(k), win::REG_ERROR_INVALID_HANDLE);
    // A short buffer reports the size needed and copies nothing.
    ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_CURRENT_USER, "Software\\H", 0, win::KEY_ALL_ACCESS, &k),
              win::REG_ERROR_SUCCESS);
    // The 7 counts the six letters and the closing zero byte.
    ASSERT_EQ(win::RegSetValueExA(k, "v", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>("abcdef"), 7),
              win::REG_ERROR_SUCCESS);
    char small[3] = {'x', 'x', 'x'};
    // On the way in, size is the room in the buffer, 3 bytes; on return it is the 7 bytes needed.
    size = 3;
    EXPECT_EQ(win::RegQueryValueExA(k, "v", nullptr, nullptr, reinterpret_cast<win::BYTE*>(small), &size),
              win::REG_ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(small[0], 'x');
    win::RegCloseKey(k);
}

TEST_F(RegistryTest, RegistryIniFileMapsSectionsToKeys) {
    TRegistryIniFile ini("Software\\Qorvel\\Settings");
    ini.WriteString("Система", "Port", "COM2");
    ini.WriteInteger("Система", "Addr", 80);
    ini.WriteString("Form", "Caption", "x");
    EXPECT_EQ(ini.ReadString("система", "port", ""), "COM2");
    EXPECT_EQ(ini.ReadInteger("Система", "Addr", 0), 80);
    EXPECT_EQ(ini.ReadInteger("Система", "Port", 5), 5);  // not a number
    EXPECT_EQ(ini.ReadString("None", "X", "def"), "def");
    TStringList l;
    ini.ReadSections(&l);
    EXPECT_EQ(l.Count(), 2);
    ini.ReadSectionValues("Система", &l);
    // Values are listed in the order they were written, and the integer appears as decimal text.
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"Port=COM2", "Addr=80"}));
    EXPECT_TRUE(ini.ValueExists("Form", "Caption"));
    ini.EraseSection("Form");
    EXPECT_FALSE(ini.SectionExists("Form"));
    ini.DeleteKey("Система", "Port");
    EXPECT_FALSE(ini.ValueExists("Система", "Port"));
}

}  // namespace
