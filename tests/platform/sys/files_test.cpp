// Whole-file helpers against real files: only regular files are read, and a FIFO never blocks the
// reader; a safe write replaces the target and clears away temporary files a dead writer left.
#include "platform/sys/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qorvel_files_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static void Put(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

// The pid of a process that has ended.
pid_t DeadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(FilesTest, OnlyRegularFilesAreRead) {
    Put(Path("plain"), "abc");
    std::string out;
    EXPECT_EQ(win::files::ReadWhole(Path("plain"), out), 0);
    EXPECT_EQ(out, "abc");
    EXPECT_EQ(win::files::ReadWhole(Path("missing"), out), ENOENT);
    EXPECT_EQ(win::files::ReadWhole(dir_.string(), out), EISDIR);
    EXPECT_EQ(win::files::ReadWhole("/dev/zero", out), EINVAL);
    int fd = -1;
    EXPECT_EQ(win::files::OpenRegularFile("/dev/null", fd), EINVAL);
    EXPECT_EQ(fd, -1);
    ASSERT_EQ(win::files::OpenRegularFile(Path("plain"), fd), 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);  // ordinary blocking reads once opened
    ::close(fd);
}

// A link as the last name of the path is followed, or refused when the caller asks; links before
// the last name are always followed.
TEST_F(FilesTest, ALinkAsTheLastNameIsFollowedOrRefused) {
    fs::create_directories(dir_ / "real");
    Put(Path("real/plain"), "abc");
    fs::create_symlink(dir_ / "real" / "plain", dir_ / "real" / "link");
    fs::create_directory_symlink(dir_ / "real", dir_ / "folder");
    struct Case {
        const char* path;
        win::files::LastLink link;
        int err;
    };
    const Case cases[] = {
        {"real/plain", win::files::LastLink::Follow, 0},
        {"real/plain", win::files::LastLink::Refuse, 0},
        {"real/link", win::files::LastLink::Follow, 0},
        {"real/link", win::files::LastLink::Refuse, ELOOP},
        {"folder/plain", win::files::LastLink::Refuse, 0},
        {"folder/link", win::files::LastLink::Refuse, ELOOP},
        {"real", win::files::LastLink::Refuse, EISDIR},
        {"missing", win::files::LastLink::Refuse, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) +
                     (c.link == win::files::LastLink::Refuse ? " refused" : " followed"));
        std::string out;
        std::size_t got = 0;
        const int err = win::files::ReadWholeInto(
            Path(c.path), 100,
            [&](std::size_t n) {
                out.resize(n);
                return out.data();
            },
            got, c.link);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(out.substr(0, got), c.err == 0 ? "abc" : "");
    }
}

// A FIFO without a writer blocks an ordinary open for ever; the reader must refuse it at once.
TEST_F(FilesTest, FifoIsRefusedWithoutBlocking) {
    const std::string fifo = Path("conf.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto reading = std::async(std::launch::async, [&] {
        std::string out;
        return win::files::ReadWhole(fifo, out);
    });
    if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // lets the blocked reader go
        if (writer >= 0) ::close(writer);
        FAIL() << "reading a FIFO blocked";
    }
    EXPECT_EQ(reading.get(), EINVAL);
}

TEST_F(FilesTest, SafeWriteRemovesOnlyStaleTemporaryFilesOfTheTarget) {
    const std::string target = Path("conf.dat");
    Put(target, "old");
    const std::string stale = target + ".~" + std::to_string(DeadPid()) + ".3.tmp";
    const std::string live = target + ".~" + std::to_string(::getpid()) + ".900.tmp";
    const std::string otherFile = Path("other.dat.~" + std::to_string(DeadPid()) + ".1.tmp");
    const std::string notOurs = target + ".~backup.tmp";
    for (const std::string& p : {stale, live, otherFile, notOurs}) Put(p, "x");

    ASSERT_EQ(win::files::WriteAtomic(target, "new"), 0);
    EXPECT_EQ(Get(target), "new");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));       // its writer still runs
    EXPECT_TRUE(fs::exists(otherFile));  // another file's
    EXPECT_TRUE(fs::exists(notOurs));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
    EXPECT_EQ(entries, 4u);  // the target and the three kept; no temporary file of this write
}

TEST_F(FilesTest, SafeWriteKeepsPermissionsAndFailsCleanly) {
    const std::string target = Path("settings.ini");
    Put(target, "a");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(win::files::WriteAtomic(target, "b"), 0);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(win::files::WriteAtomic(Path("no/such/folder/file"), "c"), 0);
    EXPECT_EQ(win::files::WriteAtomic(Path("folder/"), "c"), EINVAL);
}

// A reader that stops at a limit takes the start of a longer file and never more.
TEST(Files, ReadWholeStopsAtTheLimit) {
    const qorvel::test::TempFolder dir("files");
    const std::string file = dir.File("data"), big(200000, 'x');
    ASSERT_EQ(win::files::WriteAtomic(file, big + "end"), 0);
    const struct {
        std::size_t limit, expected;
    } cases[] = {{0, 0}, {1, 1}, {65536, 65536}, {65537, 65537}, {200003, 200003}, {SIZE_MAX, 200003}};
    for (const auto& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(win::files::ReadWhole(file, out, c.limit), 0) << c.limit;
        EXPECT_EQ(out.size(), c.expected) << c.limit;
    }
    std::string out;
    ASSERT_EQ(win::files::ReadWhole(file, out), 0);
    EXPECT_EQ(out.substr(out.size() - 3), "end");
    EXPECT_EQ(win::files::ReadWhole(dir.File("missing"), out, 10), ENOENT);
    EXPECT_EQ(win::files::ReadWhole(dir.Root(), out, 10), EISDIR);
}

}  // namespace
