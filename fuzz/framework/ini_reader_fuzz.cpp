// Settings files: any bytes load; the in-memory form is stable when printed and loaded again, and
// the same read from the text as from its lines; a profile file accepts a write and reads it back
// whatever else the file holds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/rtl/inifiles.h"
#include "platform/sys/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string data(reinterpret_cast<const char*>(bytes), size);

    fw::TMemIniFile mem("");
    fw::TStringList lines;
    lines.SetText(fw::DecodeText(data));
    mem.SetStrings(&lines);
    fw::TStringList sections, values, once, twice;
    mem.ReadSections(&sections);
    for (int i = 0; i < sections.Count(); ++i) mem.ReadSectionValues(sections[i], &values);
    mem.GetStrings(&once);
    mem.SetStrings(&once);
    mem.GetStrings(&twice);
    if (!once.Equals(&twice)) std::abort();
    // The text read at once gives what its lines give.
    fw::TMemIniFile fromText("");
    fromText.SetText(fw::DecodeText(data));
    fromText.GetStrings(&twice);
    if (!once.Equals(&twice)) std::abort();

    // A memory-backed folder when there is one: every profile write is flushed to disk.
    static const std::string file = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                    "/qorvel-ini-fuzz-" + std::to_string(::getpid()) + ".ini";
    if (win::files::WriteAtomic(file, data) != 0) return 0;
    fw::TIniFile ini(file);
    ini.ReadSections(&sections);
    for (int i = 0; i < sections.Count() && i < 16; ++i) {
        ini.ReadSectionValues(sections[i], &values);
        (void)ini.ReadInteger(sections[i], "Key", 0);
    }
    ini.WriteString("Fuzz Section", "Key", "value");
    if (ini.ReadString("fuzz section", "KEY", "") != "value") std::abort();
    ini.DeleteKey("Fuzz Section", "Key");
    return 0;
}
