// Files and folders, published properties by name, system queries and message boxes.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "framework/rtl/classes.h"
#include "framework/rtl/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/shellapi.h"
#include "platform/sys/optional_entries.h"
#include "platform/win/winuser.h"
#include "skin/core/composition.h"
#include "skin/core/consts.h"
#include "skin/core/message_dlg.h"
#include "skin/core/utils.h"

namespace skin {

namespace fs = std::filesystem;

namespace {

// The SystemParametersInfo action by which mvSetAnimation writes the setting that mvGetAnimation
// reads.
constexpr win::UINT kSpiSetAnimation = 0x0049;

// Start-ups not yet matched by a shutdown; the work is done on the change from 0 to 1 and undone
// on the change back to 0.
int g_utilsStartCount = 0;
// Holds a library reference between the first UtilsStartup and the last UtilsShutdown; null
// outside that span or when loading failed.
win::HMODULE g_kernel32 = nullptr;

// Only plain ASCII letters count, so a name such as "1:" stays an ordinary file name.
bool IsDriveLetterPrefix(const std::string& p) {
    return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// The entry of `dir` whose name equals `name` without regard to case; empty when none.
std::string FindCaseInsensitive(const std::string& dir, const std::string& name) {
    std::error_code ec;
    // An empty dir is the start of a relative path and means the current folder. A folder that
    // cannot be opened counts as having no match.
    fs::directory_iterator it(dir.empty() ? "." : dir, ec);
    if (ec) return std::string();
    for (const auto& entry : it) {
        const std::string candidate = entry.path().filename().string();
        // The stored spelling is returned, not the one asked for. When several entries differ only
        // in case, the first one the folder listing yields wins, and that order is unspecified.
        if (fw::AnsiSameText(candidate, name)) return candidate;
    }
    return std::string();
}

// Uses lstat, so a symbolic link exists even when its target is gone.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string HomeFolder() {
    // getenv gives null for an unset variable, from which no string may be built; the result is
    // then empty.
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::string(home) : std::string();
}

// Canonical form of a folder for comparisons (symbolic links resolved, no trailing '/').
std::string CanonicalFolder(const std::string& path) {
    std::error_code ec;
    // The weakly canonical form also works when the tail of the path does not exist. On an error
    // the caller gets the path back unchanged.
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return path;
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Empties dir depth first and carries on after a failure, so one stubborn entry does not keep the
// others from being removed. The result is false if anything failed. Without deleteDir the files
// go but the tree of subfolders stays.
bool ClearFolder(const fs::path& dir, bool deleteDir) {
    bool result = true;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return false;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        // Names starting with "." are left alone and are no failure in themselves. With deleteDir
        // they still keep their folder from being empty, so its removal fails and the result
        // becomes false.
        if (!name.empty() && name[0] == '.') continue;
        std::error_code sec;
        // The status of the entry itself, not of a link's target: a link to a folder must not be
        // taken for a folder, or the recursion would empty a place outside dir.
        const fs::file_status st = entry.symlink_status(sec);
        if (sec) {
            result = false;
            continue;
        }
        if (fs::is_directory(st)) {
            if (!ClearFolder(entry.path(), deleteDir)) result = false;
        } else {
            // A file or a symbolic link: the link itself is removed, never what it points to.
            if (!fs::is_symlink(st)) {
                std::error_code pec;
                // Changing permissions follows links and would alter the target, hence the test
                // above. An error here is ignored, as the removal below decides the outcome.
                fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, pec);
            }
            std::error_code rec;
            if (!fs::remove(entry.path(), rec) || rec) result = false;
        }
    }
    // Reached after the contents are handled, since fs::remove takes only an empty folder. After a
    // failure inside, the folder is kept without trying.
    if (deleteDir && result) {
        std::error_code rec;
        if (!fs::remove(dir, rec) || rec) result = false;
    }
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Paths

std::string LocalPath(const std::string& path) {
    // Example: "C:\Skins\Blue" becomes "/Skins/Blue", and if the disk holds "/skins/blue" the walk
    // below returns that. A path with no match is still returned, so it can name something yet to
    // be created.
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (IsDriveLetterPrefix(p)) {
        p.erase(0, 2);
        // "C:" alone gives "/", and "C:name" gives "/name": a drive path is always taken from the
        // root, never from a current folder of the drive.
        if (p.empty() || p[0] != '/') p.insert(p.begin(), '/');
    }
    if (p.empty()) return p;
    // A path that is there as written needs no search (every folder on the way is there too).
    if (p.find("//") == std::string::npos && Exists(p)) return p;
    const bool absolute = p[0] == '/';
    // The walk drops empty components and with them a final "/", so it is remembered here and put
    // back at the end. CopyFiles relies on it when it appends names to the folder.
    const bool trailing = p.size() > 1 && p.back() == '/';
    // Walk the components; a component missing in the exact case is looked up without regard to it.
    std::string resolved = absolute ? "/" : "";
    std::size_t pos = absolute ? 1 : 0;
    bool searching = true;
    // The bound includes p.size() because pos lands there after a final "/"; that last part is
    // empty and is skipped. After the last real component pos is p.size() + 1, which ends the
    // loop.
    while (pos <= p.size()) {
        std::size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        std::string part = p.substr(pos, next - pos);
        pos = next + 1;
        // Doubled slashes collapse here: "a//b" comes out as "a/b".
        if (part.empty()) continue;
        std::string candidate =
            resolved.empty() ? part : (resolved.back() == '/' ? resolved + part : resolved + "/" + part);
        // "." and ".." are passed on as they are. Once a component has no match, the remaining
        // ones are appended as written without touching the disk.
        if (searching && part != "." && part != ".." && !Exists(candidate)) {
            const std::string found = FindCaseInsensitive(resolved, part);
            if (!found.empty())
                candidate = resolved.empty()
                                ? found
                                : (resolved.back() == '/' ? resolved + found : resolved + "/" + found);
            else
                searching = false;  // nothing below a missing folder can exist
        }
        // Later lookups search in this folder, so it must already carry the stored spelling of the
        // components before.
        resolved = candidate;
    }
    if (trailing && !resolved.empty() && resolved.back() != '/') resolved += '/';
    return resolved;
}

// Examples: "C" gives "C:\", "C:" gives "C:\", "skins/" gives "skins\", and "skins\" is returned
// as it is. A relative folder named by one character is therefore read as a drive.
std::string NormalDir(const std::string& dir) {
    if (dir.empty()) return dir;
    if (dir.back() == '\\') return dir;
    if (dir.back() == '/') return dir.substr(0, dir.size() - 1) + "\\";
    if (dir.size() == 1) return dir + ":\\";
    return dir + "\\";
}

std::string GetAppPath() {
    return fw::ExtractFilePath(fw::ParamStr(0));
}

std::string GetAppName() {
    return fw::AnsiLowerCase(fw::ChangeFileExt(fw::ExtractFileName(fw::ParamStr(0)), ""));
}

std::string GetSystemDir() {
    return "/usr/lib";
}

bool mvDirExists(const std::string& path) {
    const int attr = fw::FileGetAttr(LocalPath(path));
    // The -1 must be tested first: it has every bit set, so the folder bit alone would report a
    // missing path as a folder.
    return attr != -1 && (attr & fw::faDirectory) != 0;
}

// A last component that LocalPath cannot find keeps its spelling, so the new folder gets the name
// as given, inside a parent that is matched without regard to case.
bool mvCreateDir(const std::string& path) {
    return fw::CreateDir(LocalPath(path));
}
bool mvRemoveDir(const std::string& path) {
    return fw::RemoveDir(LocalPath(path));
}
bool mvSetCurrentDir(const std::string& path) {
    return fw::SetCurrentDir(LocalPath(path));
}
bool mvDeleteFile(const std::string& path) {
    return fw::DeleteFile(LocalPath(path));
}
std::string mvGetCurrentDir() {
    return fw::GetCurrentDir();
}

bool mvCopyFile(const std::string& source, const std::string& target, bool failIfExists) {
    const std::string src = LocalPath(source);
    const std::string dst = LocalPath(target);
    // Checked up front so that a missing source leaves the target untouched.
    if (!fw::FileExists(src)) return false;
    // Exists sees links as well, so a link without a target also blocks the copy.
    if (failIfExists && Exists(dst)) return false;
    try {
        // The whole source is read into memory before the target is written, so the memory needed
        // grows with the file. Framework exceptions from either step become a false result.
        fw::WriteFileAtomic(dst, fw::ReadFileBytes(src));
    } catch (const fw::Exception&) {
        return false;
    }
    return true;
}

int mvFileSetAttr(const std::string& path, int attr) {
    return fw::FileSetAttr(LocalPath(path), attr);
}
int mvFileGetAttr(const std::string& path) {
    return fw::FileGetAttr(LocalPath(path));
}

// A wildcard part such as "*.bmp" normally matches no entry name, so LocalPath passes it on
// unchanged while the folders before it are resolved.
int mvFindFirst(const std::string& path, int attr, fw::TSearchRec& rec) {
    return fw::FindFirst(LocalPath(path), attr, rec);
}
int mvFindNext(fw::TSearchRec& rec) {
    return fw::FindNext(rec);
}
void mvFindClose(fw::TSearchRec& rec) {
    fw::FindClose(rec);
}

namespace {
// Shared end of both find-data routines: copies the entry just found into data, or drops the
// search on a non-zero code. In that case the other fields keep the values of the last entry.
bool TakeFound(int code, TmvFindData& data) {
    if (code != 0) {
        data.Search.reset();
        return false;
    }
    data.dwFileAttributes = data.Search->Attr;
    data.nFileSize = data.Search->Size;
    data.cFileName = data.Search->Name;
    return true;
}
}  // namespace

bool mvFindFirstFile(const std::string& path, TmvFindData& data) {
    // A fresh record replaces any search data still held. Copies of a TmvFindData share this
    // pointer, so advancing one copy advances the search of the other.
    data.Search = std::make_shared<fw::TSearchRec>();
    return TakeFound(fw::FindFirst(LocalPath(path), fw::faAnyFile | fw::faDirectory, *data.Search), data);
}

bool mvFindNextFile(TmvFindData& data) {
    // The search is null once it has ended, so further calls keep returning false.
    if (!data.Search) return false;
    return TakeFound(fw::FindNext(*data.Search), data);
}

std::int64_t GetFileSize(const std::string& path) {
    fw::TSearchRec rec;
    // Folders are included in the search, so a folder gives the size of its entry rather than -1.
    if (fw::FindFirst(fw::ExpandFileName(LocalPath(path)), fw::faAnyFile | fw::faDirectory, rec) != 0)
        return -1;
    const std::int64_t size = rec.Size;
    // Closed only after a successful FindFirst; the size is taken out of the record before that.
    fw::FindClose(rec);
    return size;
}

bool ValidFileName(const std::string& name) {
    return !name.empty() && name.find_first_of("<>\"|*?/") == std::string::npos;
}

std::string ShortToLongFileName(const std::string& path) {
    // This file system keeps one name per file: the name as stored is both the long and the short form.
    const std::string local = LocalPath(path);
    if (!Exists(local)) return std::string();
    // A final "/" is cut off first, because the name after it would be empty; "skins/" gives
    // "skins". The root "/" is left as it is.
    return fw::ExtractFileName(local.size() > 1 && local.back() == '/' ? local.substr(0, local.size() - 1)
                                                                       : local);
}

std::string LongToShortFileName(const std::string& path) {
    return ShortToLongFileName(path);
}

namespace {
// Works from the end: each round converts the last component and cuts it off. convert receives the
// whole remaining path, so the name is looked up in its own folder. "C:\Dir\File" yields "\File",
// then "\Dir\File", and the remaining "C:" is put in front unconverted. Only "\" splits, so a path
// written with "/" comes back unchanged.
std::string ConvertPath(const std::string& path, std::string (*convert)(const std::string&)) {
    std::string result;
    std::string rest = path;
    std::size_t slash = rest.rfind('\\');
    while (slash != std::string::npos) {
        result = "\\" + convert(rest) + result;
        rest = rest.substr(0, slash);
        slash = rest.rfind('\\');
    }
    return rest + result;
}
}  // namespace

std::string ShortToLongPath(const std::string& path) {
    return ConvertPath(path, &ShortToLongFileName);
}
std::string LongToShortPath(const std::string& path) {
    return ConvertPath(path, &LongToShortFileName);
}

void CopyFiles(const std::string& mask, const std::string& sourceDir, const std::string& targetDir) {
    // NormalDir adds the separator and LocalPath keeps it as "/", so masks and names can be
    // appended directly.
    const std::string src = LocalPath(NormalDir(sourceDir));
    const std::string dst = LocalPath(NormalDir(targetDir));
    if (!fw::DirectoryExists(dst)) fw::ForceDirectories(dst);
    fw::TSearchRec rec;
    if (fw::FindFirst(src + mask, fw::faAnyFile, rec) != 0) return;
    do {
        // Folders and names starting with "." are not copied. The continue jumps to the loop
        // condition, so FindNext still runs.
        if (rec.Name.empty() || rec.Name[0] == '.' || (rec.Attr & (fw::faDirectory | fw::faVolumeID)) != 0)
            continue;
        // Existing targets are overwritten. The result is dropped, so a file that fails does not
        // stop the rest and the caller is not told.
        mvCopyFile(src + rec.Name, dst + rec.Name, false);
    } while (fw::FindNext(rec) == 0);
    fw::FindClose(rec);
}

// All refusals come before anything is deleted and return false, just as a failed removal does.
bool ClearDir(const std::string& dir, bool deleteDir) {
    std::string local = LocalPath(dir);
    if (local.empty() || !mvDirExists(local)) return false;
    // Never the file-system root, however it is written.
    const std::string canonical = CanonicalFolder(local);
    if (canonical == "/" || canonical.empty()) return false;
    // Nor the home folder or a folder that holds it.
    const std::string home = HomeFolder();
    if (!home.empty()) {
        const std::string canonicalHome = CanonicalFolder(home);
        // The added "/" makes the comparison end at a component: with the home folder "/home/u",
        // "/home" is refused but "/hom" is not.
        if (canonicalHome == canonical || canonicalHome.rfind(canonical + "/", 0) == 0) return false;
    }
    // A bare drive ("C:") is cleared but never removed.
    const bool bareDrive = dir.size() == 2 && dir[1] == ':';
    // A symbolic link given as the folder itself is not followed.
    struct stat st {};
    // With a final "/", lstat would look through a link at the folder behind it; without it the
    // link itself is seen and refused.
    std::string unslashed = local;
    while (unslashed.size() > 1 && unslashed.back() == '/') unslashed.pop_back();
    if (::lstat(unslashed.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return ClearFolder(fs::path(unslashed), deleteDir && !bareDrive);
}

void GetDirs(const std::string& dir, fw::TStrings* list) {
    // Cleared before anything can fail, so an unreadable folder leaves an empty list rather than
    // the old names.
    list->Clear();
    const std::string local = LocalPath(NormalDir(dir));
    std::vector<std::string> names;
    std::error_code ec;
    // When the folder cannot be opened, ec is set and the iterator equals the end, so the loop
    // does not run.
    for (const auto& entry : fs::directory_iterator(local.empty() ? "." : local, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code sec;
        // Folders whose names start with "." are left out. is_directory follows links, so a link
        // to a folder is listed.
        if (!name.empty() && name[0] != '.' && entry.is_directory(sec)) names.push_back(name);
    }
    // Sorting compares bytes, so "Zoo" comes before "apple".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) list->Add(name);
}

fw::TIcon* GetIconForFile(const std::string& fileName, unsigned flags) {
    const std::string path = LocalPath(fileName);
    if (!fw::FileExists(path)) return nullptr;
    win::SHFILEINFO info;
    // The icon flag is added to whatever the caller passes, because the handle is needed below.
    if (!win::SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, flags | win::SHGFI_ICON) || !info.hIcon)
        return nullptr;
    // Held by unique_ptr so that the object is freed on the early return; release then hands it to
    // the caller.
    auto icon = std::make_unique<fw::TIcon>();
    icon->SetHandle(info.hIcon);
    if (icon->Empty()) return nullptr;
    return icon.release();
}

// ---------------------------------------------------------------------------------------------
// Published properties

namespace {

// Searches the object's class first, then its ancestors, so a property redeclared in a descendant
// hides the inherited one. A null object has no properties, which lets the routines below accept
// one. The result still belongs to the class and must not be freed.
const fw::TPropInfo* FindProp(fw::TObject* obj, const std::string& name) {
    if (obj == nullptr) return nullptr;
    for (fw::TClass c = obj->ClassType(); c != nullptr; c = c->Parent())
        for (const auto& p : c->OwnProperties())
            if (fw::SameText(p->Name, name)) return p.get();
    return nullptr;
}

// Bit i stands for EnumNames[i]: with the names a, b, c the value 5 (binary 101) gives "a,c". Bits
// without a name are not shown, and an empty set gives an empty text.
std::string SetToText(const fw::TPropInfo& p, std::int64_t value) {
    std::string text;
    for (std::size_t i = 0; i < p.EnumNames.size() && i < 32; ++i) {
        if ((value >> i) & 1) {
            if (!text.empty()) text += ',';
            text += p.EnumNames[i];
        }
    }
    return text;
}

// The reverse of SetToText: "a,c" with the names a, b, c gives 1 + 4 = 5. Names must match in
// case, and an unknown one throws instead of being skipped.
std::int64_t TextToSet(const fw::TPropInfo& p, const std::string& text) {
    std::int64_t value = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = fw::Trim(text.substr(pos, comma - pos));
        pos = comma + 1;
        // Empty items are allowed, so the leading comma that SetSetPropValue produces when it adds
        // to an empty set does no harm.
        if (item.empty()) continue;
        const auto it = std::find(p.EnumNames.begin(), p.EnumNames.end(), item);
        if (it == p.EnumNames.end()) throw fw::EPropertyConvertError("Invalid property element: " + item);
        value |= std::int64_t{1} << (it - p.EnumNames.begin());
    }
    return value;
}

}  // namespace

bool HasProperty(fw::TObject* obj, const std::string& name) {
    return FindProp(obj, name) != nullptr;
}

fw::TObject* GetObjProp(fw::TObject* obj, const std::string& name) {
    const fw::TPropInfo* p = FindProp(obj, name);
    // The kind is checked because only a class property holds an object; a property without a
    // getter reads as null.
    if (p == nullptr || p->Kind != fw::tkClass || !p->GetObj) return nullptr;
    return p->GetObj(obj);
}

void SetObjProp(fw::TObject* obj, const std::string& name, fw::TObject* value) {
    const fw::TPropInfo* p = FindProp(obj, name);
    if (p == nullptr || p->Kind != fw::tkClass || !p->SetObj) return;
    p->SetObj(obj, value);
}

std::int64_t GetIntProp(fw::TObject* obj, const std::string& name) {
    const fw::TPropInfo* p = FindProp(obj, name);
    // A property whose value really is -1 cannot be told from a missing one; HasProperty tells
    // whether the name exists.
    if (p == nullptr || !p->GetOrd) return -1;
    return p->GetOrd(obj);
}

void SetIntProp(fw::TObject* obj, const std::string& name, std::int64_t value) {
    const fw::TPropInfo* p = FindProp(obj, name);
    if (p == nullptr || !p->SetOrd) return;
    p->SetOrd(obj, value);
}

bool CheckSetProp(fw::TObject* obj, const std::string& name, const std::string& member) {
    const fw::TPropInfo* p = FindProp(obj, name);
    if (p == nullptr || p->Kind != fw::tkSet || !p->GetOrd) return false;
    const std::int64_t value = p->GetOrd(obj);
    // The property name is found in any case, but member must match exactly. An undeclared member
    // gives false.
    for (std::size_t i = 0; i < p->EnumNames.size() && i < 32; ++i)
        if (p->EnumNames[i] == member) return ((value >> i) & 1) != 0;
    return false;
}

// Edits the set as text: the value is read through SetToText, changed, and written back through
// TextToSet. TextToSet runs before the setter, so if it throws for an undeclared name the property
// keeps its value.
void SetSetPropValue(fw::TObject* obj, const std::string& name, const std::string& member, bool include) {
    const fw::TPropInfo* p = FindProp(obj, name);
    if (p == nullptr || p->Kind != fw::tkSet || !p->GetOrd || !p->SetOrd) return;
    std::string text = SetToText(*p, p->GetOrd(obj));
    if (include) {
        if (text.find(member) == std::string::npos) text += "," + member;
    } else {
        for (const std::string& pattern : {"," + member, member + ",", member}) {
            const auto at = text.find(pattern);
            if (at != std::string::npos) {
                text.erase(at, pattern.size());
                break;
            }
        }
    }
    p->SetOrd(obj, TextToSet(*p, text));
}

// ---------------------------------------------------------------------------------------------
// System

int GetCaptionFontSize() {
    win::NONCLIENTMETRICS ncm;
    if (!win::SystemParametersInfo(win::SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) return 0;
    // In a LOGFONT a negative height is the character height and a positive one the cell height,
    // so callers must expect either sign.
    return ncm.lfCaptionFont.lfHeight;
}

win::HFONT mvGetTitleFont() {
    win::NONCLIENTMETRICS ncm;
    if (!win::SystemParametersInfo(win::SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) return nullptr;
    return win::CreateFontIndirect(&ncm.lfCaptionFont);
}

bool mvGetAnimation() {
    win::ANIMATIONINFO info;
    // A failed query reads as no animation.
    if (!win::SystemParametersInfo(win::SPI_GETANIMATION, sizeof(info), &info, 0)) return false;
    return info.iMinAnimate != 0;
}

void mvSetAnimation(bool value) {
    win::ANIMATIONINFO info;
    info.iMinAnimate = value ? 1 : 0;
    win::SystemParametersInfo(kSpiSetAnimation, sizeof(info), &info, 0);
}

bool IsNTFamily() {
    return true;
}

bool IsWOW64Proc() {
    using IsWow64ProcessFn = win::BOOL (*)(win::HANDLE process, win::BOOL * wow64);
    // Before start-up, after shutdown or when loading failed, the module is looked up instead.
    // That lookup takes no reference, so nothing has to be released here.
    win::HMODULE kernel = g_kernel32 != nullptr ? g_kernel32 : win::GetModuleHandleA("kernel32.dll");
    if (kernel == nullptr) return false;
    // Looked up at run time, so where the function does not exist the answer is simply false.
    auto fn = reinterpret_cast<IsWow64ProcessFn>(win::GetProcAddress(kernel, "IsWow64Process"));
    if (fn == nullptr) return false;
    win::BOOL wow64 = win::FALSE;
    if (!fn(nullptr, &wow64)) return false;
    return wow64 != win::FALSE;
}

void Delay(int ms) {
    const win::DWORD start = fw::GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // is 0x20, 32 ms. With ms of 0 or less the loop does not run and no message is handled.
    while (static_cast<int>(fw::GetTickCount() - start) < ms) {
        win::MSG msg;
        bool any = false;
        while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
            any = true;
            win::TranslateMessage(&msg);
            // Handlers run inside the wait, so the caller's state may have changed when Delay
            // returns, and a slow handler makes the wait longer than ms.
            win::DispatchMessage(&msg);
        }
        // Sleeps only when the queue was empty: this spares the processor without holding up
        // waiting messages.
        if (!any) fw::Sleep(1);
    }
}

// ---------------------------------------------------------------------------------------------
// Message boxes

void ShowWarning(const std::string& text) {
    sMessageDlg(text, mtWarning, MsgDlgButtons({mbOK}), 0);
}
void ShowError(const std::string& text) {
    sMessageDlg(text, mtError, MsgDlgButtons({mbOK}), 0);
}
void Alert() {
    ShowWarning("Alert");
}
void Alert(const std::string& text) {
    ShowWarning(text);
}
void Alert(int number) {
    ShowWarning(fw::IntToStr(number));
}

bool CustomRequest(const std::string& text) {
    // Any answer but Yes counts as a refusal.
    return sMessageDlg(text, mtConfirmation, MsgDlgButtons({mbYes, mbNo}), 0) == mrYes;
}

bool DeleteRequest() {
    return CustomRequest("Delete this item?");
}

// ---------------------------------------------------------------------------------------------
// Start-up

void UtilsStartup() {
    // Later calls only raise the count; each needs its own UtilsShutdown before the state is
    // undone.
    if (g_utilsStartCount++ != 0) return;
    g_kernel32 = win::LoadLibraryA("kernel32.dll");
    // Runs after the load so that IsWOW64Proc can use the module just loaded. The flag is set only
    // for a 32-bit process on a 64-bit system while AeroIsEnabled is false.
    if (IsWOW64Proc() && !AeroIsEnabled()) x64woAero = true;
}

void UtilsShutdown() {
    // A shutdown without a start-up is ignored, so the count cannot go below 0. After two
    // start-ups the first shutdown only lowers it to 1 and the second does the work.
    if (g_utilsStartCount == 0 || --g_utilsStartCount != 0) return;
    x64woAero = false;  // a later start-up looks at the system afresh
    if (g_kernel32 != nullptr) {
        win::FreeLibrary(g_kernel32);
        // Reset so that IsWOW64Proc falls back to its own lookup instead of using a released
        // module.
        g_kernel32 = nullptr;
    }
}

}  // namespace skin
