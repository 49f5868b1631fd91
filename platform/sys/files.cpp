#include "platform/sys/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace win::files {

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process id of a temporary file "<name>.~<pid>.<n>.tmp" of `name`, or 0.
long TempOwner(const std::string& entry, const std::string& name) {
    const std::string head = name + ".~";
    const std::string tail = ".tmp";
    if (entry.size() <= head.size() + tail.size() || entry.compare(0, head.size(), head) != 0 ||
        entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
        return 0;
    const std::string middle = entry.substr(head.size(), entry.size() - head.size() - tail.size());
    const std::size_t dot = middle.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 == middle.size()) return 0;
    if (middle.find_first_not_of("0123456789.") != std::string::npos ||
        middle.find('.', dot + 1) != std::string::npos)
        return 0;
    if (dot > 9) return 0;
    return std::strtol(middle.substr(0, dot).c_str(), nullptr, 10);
}

bool ProcessGone(long pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files of `path` that a process which no longer runs left behind.
void RemoveStaleTemps(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (ProcessGone(TempOwner(entry, name))) ::unlinkat(::dirfd(dir), entry.c_str(), 0);
    }
    ::closedir(dir);
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Opens a regular file for reading as OpenRegularFile does, its descriptor left non-blocking: the
// open must not wait (a FIFO without a writer would block it), and a regular file's reads do not
// wait on Linux either way, so a caller that only reads may keep the flag and save a call.
int OpenRegularNonBlocking(const std::string& path, int& fd, std::int64_t* size,
                           LastLink link = LastLink::Follow) {
    fd = -1;
    const int f = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY |
                                           (link == LastLink::Refuse ? O_NOFOLLOW : 0));
    if (f < 0) return errno;
    struct stat st {};
    int err = 0;
    if (::fstat(f, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    if (err != 0) {
        ::close(f);
        return err;
    }
    fd = f;
    if (size != nullptr) *size = static_cast<std::int64_t>(st.st_size);
    return 0;
}

// Makes reads of the descriptor wait. F_SETFL changes only the status flags that it can change,
// so 0 clears O_NONBLOCK and keeps the rest.
int MakeBlocking(int fd) {
    return ::fcntl(fd, F_SETFL, 0) != 0 ? errno : 0;
}

}  // namespace

int OpenRegularFile(const std::string& path, int& fd, std::int64_t* size) {
    if (const int err = OpenRegularNonBlocking(path, fd, size); err != 0) return err;
    if (const int err = MakeBlocking(fd); err != 0) {
        ::close(fd);
        fd = -1;
        return err;
    }
    return 0;
}

int ReadWholeInto(const std::string& path, std::size_t maxBytes,
                  const std::function<char*(std::size_t)>& room, std::size_t& got, LastLink link) {
    got = 0;
    int fd = -1;
    std::int64_t size = 0;
    if (const int err = OpenRegularNonBlocking(path, fd, &size, link); err != 0) return err;
    // Room for the size the file has now and a byte more, to see it grown; more while it grows.
    const auto now = static_cast<std::size_t>(std::max<std::int64_t>(size, 0));
    std::size_t cap = std::min(now + 1, maxBytes);
    char* buf = cap > 0 ? room(cap) : nullptr;
    bool blocking = false;
    while (got < maxBytes) {
        if (got == cap) {
            cap = std::min(std::max<std::size_t>(cap * 2, 65536), maxBytes);
            buf = room(cap);
        }
        const std::size_t want = cap - got;
        const ssize_t n = ::read(fd, buf + got, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A file system that keeps a regular file's reads from waiting: they wait from now on.
            const bool wouldWait = !blocking && (errno == EAGAIN || errno == EWOULDBLOCK);
            const int err = wouldWait ? MakeBlocking(fd) : errno;
            blocking = blocking || wouldWait;
            if (err == 0) continue;
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        // A regular file read short at the size it had is at its end.
        if (static_cast<std::size_t>(n) < want && got == now) break;
    }
    ::close(fd);
    return 0;
}

int ReadWhole(const std::string& path, std::string& out, std::size_t maxBytes) {
    out.clear();
    std::size_t got = 0;
    const int err = ReadWholeInto(
        path, maxBytes,
        [&](std::size_t n) {
            out.resize(n);
            return out.data();
        },
        got);
    out.resize(err == 0 ? got : 0);
    return err;
}

int WriteAtomic(const std::string& path, std::string_view bytes) {
    if (path.empty() || path.back() == '/') return EINVAL;
    const std::string folder = FolderOf(path);
    RemoveStaleTemps(folder, NameOf(path));
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = path + ".~" + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1)) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    const char* name = temp.c_str();
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(name);
        return err;
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    struct stat st {};
    mode_t mode = 0644;
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    ::fchmod(fd, mode);
    if (::fsync(fd) != 0 && errno != EINVAL) return fail(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(name);
        return err;
    }
    if (::rename(name, path.c_str()) != 0) {
        int err = errno;
        ::unlink(name);
        return err;
    }
    SyncFolder(folder);
    return 0;
}

int MakeFolders(const std::string& path) {
    if (path.empty()) return EINVAL;
    std::string cur;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t e = path.find('/', i);
        if (e == std::string::npos) e = path.size();
        cur = path.substr(0, e);
        if (!cur.empty()) {
            struct stat st {};
            if (::stat(cur.c_str(), &st) != 0) {
                if (::mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return errno;
            } else if (!S_ISDIR(st.st_mode)) {
                return ENOTDIR;
            }
        }
        i = e + 1;
    }
    return 0;
}

}  // namespace win::files
