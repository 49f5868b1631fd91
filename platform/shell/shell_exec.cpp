// Starting things (ShellExecute through the replaceable launcher), the verbs of the context menu
// and the freedesktop trash.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "platform/controls/dialog.h"
#include "platform/shell/shell_internal.h"
#include "platform/sys/utf8.h"

namespace win {
namespace {

// Splits parameters at blanks outside double quotes.
std::vector<std::string> SplitParameters(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    // The second flag records that an argument has begun, even an empty one. It lets a run of
    // blanks yield nothing while "" yields an empty argument: a  "b c" "" gives three arguments,
    // namely a, b c and an empty one. The quotes themselves are dropped, and an unclosed quote
    // reaches to the end.
    bool quoted = false, any = false;
    for (char c : s) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur.push_back(c);
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

// Runs a program detached (its own session, not our child once started).
bool Spawn(const std::vector<std::string>& argv, const std::string& directory) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers refer to the caller's strings, which outlive the call. The array is built
    // before fork because another thread may hold the heap's lock at that moment, and in the child
    // nobody would ever release it.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int pipefd[2];
    // The pipe reports whether exec worked. Close-on-exec shuts the write end when the program
    // starts, so the parent reads end of file; a failed exec sends one byte instead.
    if (::pipe2(pipefd, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        return false;
    }
    if (child == 0) {
        ::setsid();
        // The middle process exits at once, so the waitpid below returns quickly and leaves no
        // zombie, and the program itself is adopted by another process.
        const pid_t grandchild = ::fork();
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) {
            // Runs in the current folder instead.
        }
        ::execvp(args[0], args.data());
        const char failed = 1;
        [[maybe_unused]] ssize_t n = ::write(pipefd[1], &failed, 1);
        ::_exit(127);
    }
    ::close(pipefd[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    char failed = 0;
    // The parent had to close its own write end first, or this read would never see end of file.
    const ssize_t n = ::read(pipefd[0], &failed, 1);  // closed on a successful exec
    ::close(pipefd[0]);
    // Both tests are needed: if the second fork fails, the pipe closes without a byte, just as
    // after a good start, and only the exit status of 1 tells the difference.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n <= 0;
}

// Properties are shown in a message box, an executable regular file is run with its split
// parameters, and the rest (documents, folders, URLs) goes to xdg-open without the parameters. The
// regular file test matters because folders usually carry the execute bit too.
bool DefaultLauncher(const LaunchRequest& r) {
    if (r.verb == "properties") {
        std::string text = r.target;
        struct stat st {};
        if (::stat(r.target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            text += "\nSize: " + std::to_string(st.st_size) + " bytes";
        MessageBoxA(nullptr, utf8::FileNameToText(text).c_str(), "Properties", MB_OK | MB_ICONINFORMATION);
        return true;
    }
    struct stat st {};
    const bool program = ::stat(r.target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
    if (program) {
        std::vector<std::string> argv{r.target};
        for (std::string& p : SplitParameters(r.parameters)) argv.push_back(std::move(p));
        return Spawn(argv, r.directory);
    }
    return Spawn({"xdg-open", r.target}, r.directory);
}

// Guards g_launcher. Launch copies the launcher under this lock and calls the copy after
// unlocking, so a launcher may itself start something or call SetShellLauncher without deadlock.
std::mutex g_launcherMutex;
ShellLauncher g_launcher;

bool Launch(const LaunchRequest& r) {
    ShellLauncher l;
    {
        std::lock_guard lock(g_launcherMutex);
        l = g_launcher;
    }
    return l ? l(r) : DefaultLauncher(r);
}

// RFC 2396 escaping of a path for the trash's info file.
std::string EscapePath(const std::string& p) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : p) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || c == '!' ||
            c == '*' || c == '\'' || c == '(' || c == ')') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace

// Returns the previous launcher so that a caller can put it back later; an empty one brings
// DefaultLauncher back.
ShellLauncher SetShellLauncher(ShellLauncher launcher) {
    std::lock_guard lock(g_launcherMutex);
    ShellLauncher old = std::move(g_launcher);
    g_launcher = std::move(launcher);
    return old;
}

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show) {
    // The result is a number dressed as a handle: callers compare it with 32, and anything above
    // that means success.
    auto result = [](int code) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code)); };
    if (!file || !*file) return result(SE_ERR_FNF);
    LaunchRequest r;
    r.verb = verb ? verb : "";
    if (r.verb.empty()) r.verb = "open";
    const std::string name = file;
    // A mailto address has no "://", so it is matched by its prefix. URLs skip the path conversion
    // and the existence check below.
    const bool url = name.find("://") != std::string::npos || name.rfind("mailto:", 0) == 0;
    r.target = url ? name : shell::LocalForm(name);
    r.parameters = parameters ? parameters : "";
    r.directory = directory && *directory ? shell::LocalForm(directory) : "";
    r.show = show;
    if (!url) {
        struct stat st {};
        if (::stat(r.target.c_str(), &st) != 0) return result(errno == ENOENT ? SE_ERR_FNF : SE_ERR_PNF);
        // Spawn changes to the requested directory before exec, so a relative "bin/tool" would be
        // looked up there and not in the current folder, where stat has just found it.
        if (!r.target.empty() && r.target[0] != '/') {
            char cwd[4096];
            if (::getcwd(cwd, sizeof cwd)) r.target = shell::JoinPath(cwd, r.target);
        }
    }
    return result(Launch(r) ? 42 : SE_ERR_NOASSOC);
}

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info) {
    // The size must match exactly, so callers have to fill in cbSize before the call.
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string file = info->lpFile ? info->lpFile : "";
    // With the flag set, a non-null item list takes precedence over lpFile. With neither, the name
    // stays empty and ShellExecute answers SE_ERR_FNF.
    if ((info->fMask & SEE_MASK_IDLIST) && info->lpIDList) {
        if (!SHGetPathFromIDList(static_cast<LPCITEMIDLIST>(info->lpIDList), &file)) {
            info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(SE_ERR_NOASSOC));
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
    }
    info->hInstApp = ShellExecute(info->hwnd, info->lpVerb, file.c_str(), info->lpParameters,
                                  info->lpDirectory, info->nShow);
    const auto code = reinterpret_cast<std::intptr_t>(info->hInstApp);
    if (code <= 32) {
        // Failures other than a missing file are folded into one error code here; hInstApp keeps
        // the exact value.
        SetLastError(code == SE_ERR_FNF ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// Reserves a name with an info file, then renames the entry into the trash. Nothing is copied, so
// a path on another file system fails with ERROR_NOT_SAME_DEVICE. Because lstat is used, a
// symbolic link is accepted even when its target is gone, and the link itself is moved.
bool MoveToTrash(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    std::string absolute = path;
    if (absolute[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd)) return false;
        absolute = shell::JoinPath(cwd, absolute);
    }
    const std::string trash = shell::TrashFolder();
    const std::string files = trash + "/files", info = trash + "/info";
    // Not examined after the two calls: if a folder is missing, the open or the rename below fails
    // and reports it.
    std::error_code ec;
    std::filesystem::create_directories(files, ec);
    std::filesystem::create_directories(info, ec);
    ::chmod(trash.c_str(), 0700);
    // "/home/u/x.txt" gives "x.txt". A path that ends in a slash gives an empty name and is
    // refused.
    std::string base = absolute.substr(absolute.find_last_of('/') + 1);
    if (base.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Reserve a free name by creating its info file exclusively.
    for (int n = 1; n < 100000; ++n) {
        // Tries x.txt, then x.txt.2, x.txt.3 and so on.
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const std::string infoPath = info + "/" + name + ".trashinfo";
        // O_EXCL makes the test and the creation one step, so two processes trashing the same name
        // at once cannot both get it.
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            SetLastError(ErrorFromErrno(errno));
            return false;
        }
        // rename replaces an existing file without asking, so a leftover entry of this name has to
        // be looked for first.
        struct stat other {};
        if (::lstat((files + "/" + name).c_str(), &other) == 0) {
            // An entry without an info file: leave both alone and take the next name.
            ::close(fd);
            ::unlink(infoPath.c_str());
            continue;
        }
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        ::localtime_r(&now, &tm);
        char when[96];
        std::snprintf(when, sizeof when, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        const std::string text =
            "[Trash Info]\nPath=" + EscapePath(absolute) + "\nDeletionDate=" + when + "\n";
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        // Some file systems report a write error only on close, so both results count. The info
        // file is complete before the entry moves, so a failure up to here leaves the entry in its
        // old place.
        const bool closed = ::close(fd) == 0;
        if (!written || !closed || ::rename(absolute.c_str(), (files + "/" + name).c_str()) != 0) {
            // errno belongs to the rename only if write and close both succeeded, since a short
            // write need not set it. The code is saved before unlink, which may change errno.
            const DWORD code = written && closed ? ErrorFromErrno(errno) : ERROR_ACCESS_DENIED;
            ::unlink(infoPath.c_str());
            SetLastError(code);
            return false;
        }
        return true;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}

namespace shell {

// Items are handled in order and the first failure ends the call, so earlier items stay opened or
// deleted. The verb's case is ignored, and an empty list succeeds for any verb but rename.
HRESULT InvokeVerbOn(const std::string& verb, const std::vector<std::pair<Place, Item>>& items, HWND owner,
                     int show) {
    std::string v;
    for (char c : verb) v.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (v == "rename") return E_NOTIMPL;  // the views edit the name and call SetNameOf
    for (const auto& [place, item] : items) {
        if (v == "open" || v == "properties") {
            if (place.kind != PlaceKind::Folder) return E_FAIL;
            if (v == "properties") {
                LaunchRequest r;
                r.verb = v;
                r.target = place.path;
                r.show = show;
                if (!Launch(r)) return E_FAIL;
                continue;
            }
            const auto code = reinterpret_cast<std::intptr_t>(
                ShellExecute(owner, "open", place.path.c_str(), nullptr, nullptr, show));
            if (code <= 32)
                return HRESULT_FROM_WIN32(code == SE_ERR_FNF ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        } else if (v == "delete") {
            if (item.type != kFile) return E_INVALIDARG;
            // Deleting something already in the trash removes it for good, folders with all their
            // contents.
            if (place.inTrash) {
                std::error_code ec;
                std::filesystem::remove_all(place.path, ec);
                if (ec) return HRESULT_FROM_WIN32(ErrorFromErrno(ec.value()));
                const std::string files = TrashFolder() + "/files/";
                // Only a direct child of the files folder has an info file: "files/a.txt"
                // qualifies, while "files/dir/a.txt" was trashed as part of dir and has none of
                // its own.
                if (place.path.rfind(files, 0) == 0 &&
                    place.path.find('/', files.size()) == std::string::npos)
                    ::unlink((TrashFolder() + "/info/" + item.text + ".trashinfo").c_str());
            } else if (!MoveToTrash(place.path)) {
                // Read straight after the failure, before another call on this thread can replace
                // the code.
                return HRESULT_FROM_WIN32(GetLastError());
            }
        } else {
            return E_INVALIDARG;
        }
    }
    return S_OK;
}

}  // namespace shell
}  // namespace win
