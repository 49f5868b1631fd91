// skintool pack and unpack on hostile input: unpacking is all or nothing, names are shown with
// their control bytes escaped, duplicates and FIFOs are refused, many entries unpack in one pass.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "skin/core/skin_pack.h"
#include "skin/core/zlib_stream.h"
#include "tests/skin/core/skin_files.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using qorvel::test::TempFolder;

using qorvel::test::Entry;
using qorvel::test::kSkinTool;
using qorvel::test::Le32;
using qorvel::test::Packed;
using qorvel::test::Q;
using qorvel::test::ReadAll;
using qorvel::test::ToolRun;

// Runs the skin tool as a child process on archives and folders built in a temporary folder, and
// judges it by exit code, error text and what is left on disk. Each test writes its input first,
// runs a command, then looks at the folder. The arguments reach a shell as they stand, so callers
// quote each path with Q. Standard output is thrown away here; a test that needs it calls Sh
// instead. The error text passes through a file named "stderr" in the root of the test's folder,
// which the next run overwrites.
ToolRun Tool(const std::string& args, const TempFolder& tmp) {
    const std::string err = tmp / "stderr";
    const int status =
        std::system((Q(kSkinTool) + " " + args + " >/dev/null 2>" + Q(err) + " </dev/null").c_str());
    ToolRun r;
    // A shell that did not exit normally gives -1, which matches neither the 0 nor the 1 the tests
    // expect.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadAll(err);
    return r;
}

// Name -> content of every entry of a folder (folders shown as "<dir>").
std::map<std::string, std::string> Contents(const fs::path& dir) {
    // Not recursive, and the keys keep their case: E7.PNG and e7.png would count as two files, and
    // a stray subfolder would show as an extra "<dir>" key.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] = e.is_directory() ? "<dir>" : ReadAll(e.path().string());
    return files;
}

TEST(SkinToolPack, ManyEntriesUnpackIntoAnExistingFolderInOnePass) {
    TempFolder tmp("skintool-pack");
    constexpr int kEntries = 20000;
    std::vector<std::string> entries;
    for (int i = 0; i < kEntries; ++i) entries.push_back(Entry("e" + std::to_string(i) + ".png", ""));
    entries.push_back(Entry("Options.dat", "[GLOBALINFO]\n"));
    tmp.Write("many.tsz", Packed(entries));
    tmp.Write("out/E7.PNG", "old spelling");  // replaced by e7.png: one file for the skin
    tmp.Write("out/keep.txt", "kept");
    const ToolRun r = Tool("unpack " + Q(tmp / "many.tsz") + " " + Q(tmp / "out"), tmp);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto files = Contents(tmp / "out");
    // 20000 images plus Options.dat and keep.txt make 20002; had E7.PNG stayed beside e7.png,
    // there would be 20003.
    EXPECT_EQ(files.size(), static_cast<std::size_t>(kEntries + 2));
    EXPECT_EQ(files.count("E7.PNG"), 0u);
    EXPECT_EQ(files.at("e7.png"), "");
    EXPECT_EQ(files.at("keep.txt"), "kept");
    EXPECT_EQ(files.at("Options.dat"), "[GLOBALINFO]\n");
}

TEST(SkinToolPack, AFailedUnpackLeavesTheTargetAsItWas) {
    // Bare entries without the archive header, so that a case below can put its own header and
    // entry count in front: two entries here plus one more give the 3 it declares.
    const std::string good = Entry("a.png", "new a") + Entry("Options.dat", "[GLOBALINFO]\n");
    // Cutting the last 3 bytes harms b.png only. The a.png ahead of it stays readable, so an
    // unpacker that wrote entries as it read them would already have replaced the old a.png.
    const std::string whole = Packed({Entry("a.png", "new a"), Entry("b.png", "b")});
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;  // in the error output
    };
    // The first two cases also lack an Options.dat, yet expect their own message, so those faults
    // must be reported ahead of the missing description. In the last case the 14 bytes before the
    // x's push the description just over the limit.
    const Case cases[] = {
        {"damaged last entry", whole.substr(0, whole.size() - 3), "Stream read error"},
        {"a name given twice", Packed({Entry("a.png", "1"), Entry("A.png", "2")}),
         "entry \"A.png\": a second entry of this name"},
        {"a second description", "TSzf" + Le32(3) + good + Entry("options.DAT", ""),
         "entry \"options.DAT\": a second entry of this name (a second skin description)"},
        {"a name with terminal escape bytes", Packed({Entry("\x1b]0;owned\x07x.png", "1")}),
         "Invalid entry name in packed skin file: \"\\x1B]0;owned\\x07x.png\""},
        // What the loader refuses, unpacking refuses too.
        {"no entries", Packed({}), "Loaded data is not a packed Tessaly file"},
        {"no description", Packed({Entry("a.png", "new a")}), "Loaded data is not a packed Tessaly file"},
        {"a description naming a file above the skin",
         Packed({Entry("a.png", "new a"),
                 Entry("Options.dat", "[GLOBALINFO]\nMASTERBITMAP=../../secret.bmp\n")}),
         "Options.dat, [GLOBALINFO] MASTERBITMAP: image \"../../secret.bmp\" leaves the skin's folder "
         "through "
         "\"..\"; the skin is not unpacked"},
        {"a description over the bound every reader keeps",
         Packed({Entry("a.png", "new a"),
                 Entry("Options.dat",
                       "[GLOBALINFO]\n;" +
                           std::string(static_cast<std::size_t>(skin::kMaxSkinDescriptionBytes), 'x'))}),
         "entry \"Options.dat\": larger than 4 MB, more than a skin description may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp("skintool-pack");
        tmp.Write("bad.tsz", c.bytes);
        // Shares its name with the a.png in most of the archives but holds other content, so a
        // partial unpack shows up as a changed value and not only as an extra file.
        tmp.Write("existing/a.png", "old a");
        const auto before = Contents(tmp / "existing");
        // The same archive must fail both into a folder that has content and into one that does
        // not exist, which must not be created.
        for (const std::string target : {"existing", "missing"}) {
            const ToolRun r = Tool("unpack " + Q(tmp / "bad.tsz") + " " + Q(tmp / target), tmp);
            EXPECT_EQ(r.code, 1);
            EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find('\x1b'), std::string::npos);  // never printed raw
        }
        EXPECT_EQ(Contents(tmp / "existing"), before);  // no staging folder left either
        EXPECT_FALSE(fs::exists(tmp / "missing"));
        // Staging folders could also be left beside the target, where Contents of the target would
        // not see them. They are picked out by name because bad.tsz, existing and stderr belong in
        // this folder.
        std::size_t leftovers = 0;
        for (const auto& e : fs::directory_iterator(tmp.path()))
            leftovers += e.path().filename().string().find(".unpack-") != std::string::npos;
        EXPECT_EQ(leftovers, 0u);
    }
}

TEST(SkinToolPack, PackRefusesFifosAndNamesThatDifferOnlyInCase) {
    TempFolder tmp("skintool-pack");
    tmp.Write("fifo/Options.dat", "[GLOBALINFO]\n");
    // Opening a FIFO for reading blocks until a writer appears, and none does here, so a tool that
    // simply opened it would hang the test.
    ASSERT_EQ(::mkfifo((tmp / "fifo/PIPE.PNG").c_str(), 0600), 0);
    const ToolRun fifo = Tool("pack " + Q(tmp / "fifo") + " " + Q(tmp / "fifo.tsz"), tmp);
    EXPECT_EQ(fifo.code, 1);
    EXPECT_NE(fifo.err.find("PIPE.PNG\". not a regular file"), std::string::npos) << fifo.err;
    EXPECT_FALSE(fs::exists(tmp / "fifo.tsz"));

    tmp.Write("twice/Options.dat", "[GLOBALINFO]\n");
    tmp.Write("twice/a.png", "1");
    // Needs a file system that tells case apart; elsewhere this would overwrite a.png and leave no
    // clash to refuse.
    tmp.Write("twice/A.png", "2");
    const ToolRun twice = Tool("pack " + Q(tmp / "twice") + " " + Q(tmp / "twice.tsz"), tmp);
    EXPECT_EQ(twice.code, 1);
    EXPECT_NE(twice.err.find("their names differ only in case"), std::string::npos) << twice.err;
    EXPECT_FALSE(fs::exists(tmp / "twice.tsz"));
}

// A skin holds only its own files: packing refuses a link that leads out of the folder and a
// description that names files outside it; check, info and render refuse such names as the loader
// does, naming the key.
TEST(SkinToolPack, NamesOutsideTheSkinFolderAreRefusedByEveryCommand) {
    TempFolder tmp("skintool-pack");
    tmp.Write("secret.png", "the user's file");
    tmp.Write("linked/Options.dat", "[GLOBALINFO]\nVERSION=7\n");
    // The link's target exists, so the refusal has to come from where it leads and not from a
    // broken link.
    fs::create_symlink(tmp / "secret.png", tmp / "linked/x.png");
    const ToolRun linked = Tool("pack " + Q(tmp / "linked") + " " + Q(tmp / "linked.tsz"), tmp);
    EXPECT_EQ(linked.code, 1);
    EXPECT_NE(linked.err.find("Cannot pack \"x.png\": it is a link to a file outside the skin's folder"),
              std::string::npos)
        << linked.err;
    EXPECT_FALSE(fs::exists(tmp / "linked.tsz"));

    tmp.Write("above/Options.dat", "[GLOBALINFO]\nVERSION=7\nBOXCHECKED=!../SECRET.PNG!1!0!2\n");
    const ToolRun above = Tool("pack " + Q(tmp / "above") + " " + Q(tmp / "above.tsz"), tmp);
    EXPECT_EQ(above.code, 1);
    EXPECT_NE(
        above.err.find(
            "Options.dat, [GLOBALINFO] BOXCHECKED: image \"../SECRET.PNG\" leaves the skin's folder through "
            "\"..\"; the skin is not packed"),
        std::string::npos)
        << above.err;
    EXPECT_FALSE(fs::exists(tmp / "above.tsz"));

    // Shared by check, info and render, which put different text in front of it. The pack message
    // above ends in "the skin is not packed" instead.
    const std::string notice =
        "image \"../SECRET.PNG\" leaves the skin's folder through \"..\"; it is not read";
    // Here the message is expected on standard output, which Tool discards.
    const ToolRun check = qorvel::test::Sh(Q(kSkinTool) + " check " + Q(tmp / "above"), tmp);
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("Options.dat:3: section [GLOBALINFO] key BOXCHECKED: " + notice),
              std::string::npos)
        << check.out;
    // Unlike check, these two are expected to name the section and key on the error output without
    // a line number.
    for (const std::string& command :
         {"info " + Q(tmp / "above"), "render " + Q(tmp / "above") + " " + Q(tmp / "out.png")}) {
        SCOPED_TRACE(command);
        const ToolRun r = Tool(command, tmp);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("Options.dat, [GLOBALINFO] BOXCHECKED: " + notice), std::string::npos) << r.err;
    }
    // The refused render must not leave a picture behind.
    EXPECT_FALSE(fs::exists(tmp / "out.png"));
}

}  // namespace
