/*
 * Provides path string handling, file and directory operations, wildcard matching and directory
 * enumeration on top of POSIX calls. Most path helpers work on the text alone, with '/' as
 * separator, and ForceDirectories combines them with the stat-based checks to build a missing
 * chain of directories. FindFirst reads, filters and sorts a whole directory into the caller's
 * TSearchRec, FindNext hands out one stored entry per call, and FindClose drops what is left.
 * Failures come back as false, an empty string, -1 or an errno value depending on the function,
 * while ReadFileBytes and WriteFileAtomic raise exceptions carrying the system's error text.
 */
#include "framework/rtl/sysutils.h"

#include "platform/sys/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fw {

// ---------------------------------------------------------------------------------------------
// Files

std::string ExtractFilePath(const std::string& fileName) {
    auto p = fileName.rfind('/');
    return p == std::string::npos ? std::string() : fileName.substr(0, p + 1);
}

// Drops the separator that ExtractFilePath keeps, except at the root: "/usr/lib" gives "/usr", but
// "/etc" gives "/", since an empty result stands for no directory part.
std::string ExtractFileDir(const std::string& fileName) {
    auto p = fileName.rfind('/');
    if (p == std::string::npos) return {};
    if (p == 0) return "/";
    return fileName.substr(0, p);
}

std::string ExtractFileName(const std::string& fileName) {
    auto p = fileName.rfind('/');
    return p == std::string::npos ? fileName : fileName.substr(p + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
    // Searching for either character stops at a separator, so a dot in a directory name is not
    // taken for an extension: "a.b/c" yields nothing, "a/b.tar.gz" yields ".gz".
    auto p = fileName.find_last_of("./");
    if (p == std::string::npos || fileName[p] != '.') return {};
    return fileName.substr(p);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& ext) {
    auto p = fileName.find_last_of("./");
    if (p == std::string::npos || fileName[p] != '.') return fileName + ext;
    return fileName.substr(0, p) + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& s) {
    if (!s.empty() && s.back() == '/') return s;
    return s + '/';
}

std::string ExcludeTrailingPathDelimiter(const std::string& s) {
    // The size check keeps a lone "/" intact; stripping it would turn the root into an empty path.
    if (s.size() > 1 && s.back() == '/') return s.substr(0, s.size() - 1);
    return s;
}

std::string GetCurrentDir() {
    std::vector<char> buf(4096);
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        // Only ERANGE means the buffer was too small. It doubles from 4096 bytes, and the last
        // size tried is 2 MiB.
        if (errno != ERANGE || buf.size() > (1u << 20)) return {};
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

bool SetCurrentDir(const std::string& dir) {
    return ::chdir(dir.c_str()) == 0;
}

// Resolves "." and ".." purely on the text, so the path need not exist and symbolic links are not
// followed. "/a/./b/../c/" becomes "/a/c/", and a ".." at the root is dropped.
std::string ExpandFileName(const std::string& fileName) {
    std::string full = fileName;
    if (full.empty() || full[0] != '/') full = IncludeTrailingPathDelimiter(GetCurrentDir()) + full;
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= full.size()) {
        std::size_t e = full.find('/', i);
        if (e == std::string::npos) e = full.size();
        std::string part = full.substr(i, e - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = e + 1;
    }
    std::string out;
    for (auto& p : parts) out += "/" + p;
    if (out.empty()) out = "/";
    // Splitting discards empty parts, so a trailing separator given by the caller has to be put
    // back here.
    if (fileName.size() > 1 && fileName.back() == '/' && out != "/") out += '/';
    return out;
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& dir) {
    struct stat st {};
    return !dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& dir) {
    return !dir.empty() && ::mkdir(dir.c_str(), 0777) == 0;
}

// Recurses towards the root until a directory exists, then creates the missing levels on the way
// back. With only "/a" present, "/a/b/c" creates "/a/b" first and then "/a/b/c".
bool ForceDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    std::string d = ExcludeTrailingPathDelimiter(ExpandFileName(dir));
    if (DirectoryExists(d)) return true;
    std::string parent = ExtractFileDir(d);
    if (parent.empty() || parent == d) return false;
    if (!ForceDirectories(parent)) return false;
    // The second check still counts it as success when something else created the directory after
    // the test above.
    return CreateDir(d) || DirectoryExists(d);
}

bool DeleteFile(const std::string& fileName) {
    if (DirectoryExists(fileName)) return false;
    return ::unlink(fileName.c_str()) == 0;
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
    // Like the framework's rename, an existing target is not replaced.
    struct stat st {};
    // lstat looks at the link itself, so even a dangling symbolic link at the new name blocks the
    // rename.
    if (::lstat(newName.c_str(), &st) == 0) return false;
    return ::rename(oldName.c_str(), newName.c_str()) == 0;
}

bool RemoveDir(const std::string& dir) {
    return ::rmdir(dir.c_str()) == 0;
}

std::int64_t FileSizeOf(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

namespace {
int AttrOf(const std::string& path, const std::string& name, const struct stat& st) {
    int a = 0;
    if (S_ISDIR(st.st_mode))
        a |= faDirectory;
    else if (S_ISREG(st.st_mode))
        a |= faArchive;
    else
        a |= faSysFile;
    // Hidden follows the leading-dot convention; "." and ".." are exempt so that they count as
    // plain directories.
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= faHidden;
    if (::access(path.c_str(), W_OK) != 0 && errno == EACCES) a |= faReadOnly;
    return a;
}
}  // namespace

int FileGetAttr(const std::string& fileName) {
    struct stat st {};
    if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0) return -1;
    // Without stripping the separator, "/x/.git/" would give an empty name and lose its hidden
    // flag.
    return AttrOf(fileName, ExtractFileName(ExcludeTrailingPathDelimiter(fileName)), st);
}

// Only faReadOnly in attr has an effect. Setting it removes write permission for everyone,
// clearing it gives write back to the owner alone: 0664 becomes 0444, then 0644. Returns 0 or an
// errno value.
int FileSetAttr(const std::string& fileName, int attr) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return errno;
    mode_t m = st.st_mode & 07777;
    if (attr & faReadOnly)
        m &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
    else
        m |= S_IWUSR;
    if (::chmod(fileName.c_str(), m) != 0) return errno;
    return 0;
}

std::int64_t FileAge(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_mtime);
}

bool MatchesMask(const std::string& name, const std::string& mask) {
    std::u32string n = Utf8ToCodePoints(name), m = Utf8ToCodePoints(mask);
    // This mask matches names without a dot too, which the general matcher would reject.
    if (mask == "*.*") return true;
    for (auto& c : n) c = UnicodeLower(c);
    for (auto& c : m) c = UnicodeLower(c);
    // Iterative wildcard match with backtracking on the last '*'.
    std::size_t ni = 0, mi = 0, star = std::u32string::npos, mark = 0;
    while (ni < n.size()) {
        if (mi < m.size() && (m[mi] == U'?' || m[mi] == n[ni])) {
            ++ni;
            ++mi;
        } else if (mi < m.size() && m[mi] == U'*') {
            star = mi++;
            mark = ni;
        } else if (star != std::u32string::npos) {
            // On a mismatch the last '*' swallows one more character and matching resumes just
            // after it. For "aab" against "*ab", the first try fails at the second 'a', so mark
            // moves to 1 and "ab" then matches.
            mi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == U'*') ++mi;
    return mi == m.size();
}

int FindFirst(const std::string& path, int attr, TSearchRec& rec) {
    rec = TSearchRec{};
    std::string dir = ExtractFilePath(path);
    std::string mask = ExtractFileName(path);
    if (mask.empty()) mask = "*";
    std::string openDir = dir.empty() ? "." : dir;
    DIR* d = ::opendir(openDir.c_str());
    if (!d) return errno ? errno : ENOENT;
    // Attributes act as permission to include, not as a requirement: ordinary files are returned
    // whatever attr says, while hidden, system and directory entries appear only if their bit is
    // set. With attr 0, all of those are left out.
    int exclude = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    std::vector<TSearchRec> found;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (!MatchesMask(name, mask)) continue;
        std::string full = dir + name;
        struct stat st {};
        // The lstat fallback keeps dangling links in play; AttrOf then marks them faSysFile
        // because they are neither directory nor regular file.
        if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) continue;
        int a = AttrOf(full, name, st);
        if (a & exclude) continue;
        TSearchRec r;
        r.Name = name;
        r.Attr = a;
        r.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
        r.Time = static_cast<std::int64_t>(st.st_mtime);
        found.push_back(std::move(r));
    }
    ::closedir(d);
    if (found.empty()) return ENOENT;
    std::sort(found.begin(), found.end(), [](const TSearchRec& x, const TSearchRec& y) {
        // Names that compare equal as text are ordered by their bytes, so the result does not
        // depend on readdir order.
        int c = AnsiCompareText(x.Name, y.Name);
        return c != 0 ? c < 0 : x.Name < y.Name;
    });
    std::reverse(found.begin(), found.end());  // pending_ is consumed from the back
    // The whole listing is held in the record and the directory is already closed, so callers may
    // delete or rename entries while looping.
    rec.pending_ = std::move(found);
    rec.excludeAttr_ = exclude;
    return FindNext(rec);
}

int FindNext(TSearchRec& rec) {
    if (rec.pending_.empty()) return ENOENT;
    TSearchRec next = std::move(rec.pending_.back());
    rec.pending_.pop_back();
    // Fields are moved one by one because assigning the whole record would replace pending_ with
    // the entry's own empty list and end the search.
    rec.Name = std::move(next.Name);
    rec.Attr = next.Attr;
    rec.Size = next.Size;
    rec.Time = next.Time;
    return 0;
}

void FindClose(TSearchRec& rec) {
    rec.pending_.clear();
}

std::string ReadFileBytes(const std::string& fileName) {
    std::string out;
    int err = win::files::ReadWhole(fileName, out);
    // The helper's result is passed to strerror, so it is treated as an errno value.
    if (err != 0)
        throw EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, std::string(std::strerror(err))}));
    return out;
}

void WriteFileAtomic(const std::string& fileName, std::string_view bytes) {
    int err = win::files::WriteAtomic(fileName, bytes);
    if (err != 0)
        throw EFCreateError(
            Format("Cannot create file \"%s\". %s", {fileName, std::string(std::strerror(err))}));
}

}  // namespace fw
