/*
 * Turns inotify events into a yes-or-no signal that a watched folder changed.
 * FindFirstChangeNotification checks its arguments, builds a ChangeWatch, starts it and puts it
 * into the table of waitable objects, where the other two functions look it up by handle. A wait
 * works through Descriptor and TryTake; TryTake empties the event queue, and Take weighs each
 * event against the filter and raises one shared flag. The map from watch number to path lets Take
 * extend the watch to folders that appear later.
 */
#include "platform/shell/change_notify.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/shell/shell_internal.h"

namespace win {
namespace {

constexpr DWORD kAllFilters = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                              FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                              FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SECURITY;
constexpr std::uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;

std::uint32_t MaskOf(DWORD filter, bool subtree) {
    std::uint32_t m = kSelfEvents | IN_DONT_FOLLOW | IN_ONLYDIR;
    if (filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME)) m |= kNameEvents;
    if (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY)) m |= IN_ATTRIB;
    if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)) m |= IN_MODIFY | IN_CLOSE_WRITE;
    // These two events come in even when the filter asks for no name changes, so Take must test
    // filter_ again before it counts them.
    if (subtree) m |= IN_CREATE | IN_MOVED_TO;  // to follow new folders
    return m;
}

class ChangeWatch final : public WaitableObject {
public:
    ChangeWatch(std::string root, bool subtree, DWORD filter)
        : root_(std::move(root)), subtree_(subtree), filter_(filter), mask_(MaskOf(filter, subtree)) {
        // Without IN_NONBLOCK the read loop in TryTake would hang as soon as the queue is empty.
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    ~ChangeWatch() override {
        if (fd_ >= 0) ::close(fd_);
    }
    // Watches the root (and the folders below it); false with errno when the root cannot be.
    bool Start() {
        if (fd_ < 0) return false;
        const int wd = ::inotify_add_watch(fd_, root_.c_str(), mask_);
        if (wd < 0) return false;
        // Events carry the watch number and not the folder's path, so the path is kept here for
        // Take to build the names of new subfolders.
        paths_[wd] = root_;
        struct stat st {};
        if (::stat(root_.c_str(), &st) == 0) device_ = st.st_dev;
        if (subtree_) AddBelow(root_, 0);
        return true;
    }
    int Descriptor() const override { return fd_; }
    bool TryTake() override {
        std::lock_guard lock(mutex_);
        alignas(inotify_event) char buf[16384];
        // Reads until the queue is empty, so that many events end in one report. Each record is
        // followed by e->len name bytes, so the step to the next one varies.
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            for (ssize_t off = 0; off < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + off);
                off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                Take(*e);
            }
        }
        const bool changed = pending_;
        pending_ = false;
        return changed;
    }

private:
    void Take(const inotify_event& e) {
        // The kernel dropped events, so what changed is unknown; it counts as a change whatever
        // the filter.
        if (e.mask & IN_Q_OVERFLOW) {
            pending_ = true;
            return;
        }
        // The kernel has removed this watch, for example after its folder was deleted. Dropping
        // the number also frees a place below kMaxWatches.
        if (e.mask & IN_IGNORED) {
            paths_.erase(e.wd);
            return;
        }
        const bool dir = (e.mask & IN_ISDIR) != 0;
        auto it = paths_.find(e.wd);
        if (subtree_ && dir && (e.mask & (IN_CREATE | IN_MOVED_TO)) && it != paths_.end() && e.len) {
            const std::string path = shell::JoinPath(it->second, e.name);
            const int wd = ::inotify_add_watch(fd_, path.c_str(), mask_);
            if (wd >= 0) {
                paths_[wd] = path;
                // The new folder may already hold subfolders made before its watch existed, and no
                // event will come for those.
                AddBelow(path, 0);
            }
        }
        // Only the root counts here. The loss of a subfolder reaches the watch on its parent as a
        // name event, where the filter decides.
        if (e.mask & kSelfEvents) {
            if (it != paths_.end() && it->second == root_) pending_ = true;
            return;
        }
        if (e.mask & kNameEvents) {
            if (filter_ & (dir ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME)) pending_ = true;
            return;
        }
        if ((e.mask & IN_ATTRIB) && (filter_ & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY)))
            pending_ = true;
        if ((e.mask & (IN_MODIFY | IN_CLOSE_WRITE)) &&
            (filter_ & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)))
            pending_ = true;
    }

    // Watches the folders below `dir` on the same file system, at most kMaxWatches of them (links are
    // not followed, so a loop cannot trap it).
    void AddBelow(const std::string& dir, int depth) {
        if (depth > 64 || paths_.size() >= kMaxWatches) return;
        DIR* d = ::opendir(dir.c_str());
        if (!d) return;
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2]))) continue;
            bool isDir = e->d_type == DT_DIR;
            // Some file systems give no type in the directory entry, so it must be asked for. A
            // link is not taken for the folder it leads to.
            if (e->d_type == DT_UNKNOWN) {
                struct stat st {};
                isDir =
                    ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            }
            if (!isDir) continue;
            const std::string path = shell::JoinPath(dir, e->d_name);
            const int wd = ::inotify_add_watch(fd_, path.c_str(), mask_);
            if (wd < 0) continue;
            paths_[wd] = path;
            AddBelow(path, depth + 1);
        }
        ::closedir(d);
    }

    static constexpr std::size_t kMaxWatches = 8192;
    std::mutex mutex_;
    dev_t device_ = 0;
    std::string root_;
    bool subtree_;
    DWORD filter_;
    std::uint32_t mask_;
    int fd_ = -1;
    bool pending_ = false;
    std::unordered_map<int, std::string> paths_;
};

}  // namespace

HANDLE FindFirstChangeNotification(LPCSTR path, BOOL watchSubtree, DWORD filter) {
    if (!path || !*path || (filter & kAllFilters) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string local = shell::LocalForm(path);
    while (local.size() > 1 && local.back() == '/') local.pop_back();
    auto watch = std::make_shared<ChangeWatch>(local, watchSubtree != FALSE, filter);
    if (!watch->Start()) {
        // errno still comes from the inotify call that failed. IN_ONLYDIR makes a path that names
        // a plain file fail with ENOTDIR.
        SetLastError(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = AddWaitableObject(std::move(watch));
    return h ? h : INVALID_HANDLE_VALUE;
}

BOOL FindNextChangeNotification(HANDLE handle) {
    // inotify goes on queueing by itself, so nothing has to be armed again; the cast makes sure
    // that the handle belongs to a change watch.
    if (!std::dynamic_pointer_cast<ChangeWatch>(FindWaitableObject(handle))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL FindCloseChangeNotification(HANDLE handle) {
    if (!std::dynamic_pointer_cast<ChangeWatch>(FindWaitableObject(handle))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(handle);
}

}  // namespace win
