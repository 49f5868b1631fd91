// Counts what happens to the files of one folder, as the kernel reports it (inotify): how often a
// file is opened and how often a file is renamed into place. Header-only.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qorvel::test {

class FolderEvents {
public:
    explicit FolderEvents(const std::string& folder) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(fd_, 0);
        if (fd_ >= 0) {
            EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_MOVED_TO), 0);
        }
    }
    ~FolderEvents() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    struct Counts {
        int opens = 0;    // opens of the file
        int renames = 0;  // files renamed onto its name
    };

    // What happened to `name` since the last call (events of other files are dropped).
    Counts Take(const std::string& name) {
        Counts c;
        alignas(inotify_event) char buf[65536];
        while (fd_ >= 0) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            for (ssize_t i = 0; i < n;) {
                inotify_event ev;
                std::memcpy(&ev, buf + i, sizeof ev);
                const std::string evName =
                    ev.len > 0 ? std::string(buf + i + sizeof ev).c_str() : std::string();
                if (evName == name) {
                    if (ev.mask & IN_OPEN) ++c.opens;
                    if (ev.mask & IN_MOVED_TO) ++c.renames;
                }
                i += static_cast<ssize_t>(sizeof ev + ev.len);
            }
        }
        return c;
    }

private:
    int fd_ = -1;
};

}  // namespace qorvel::test
