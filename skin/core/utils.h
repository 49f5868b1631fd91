// The library's utilities: integers, rectangles, strings, words and in-memory INI text; files and
// folders, published properties by name, system queries and message boxes.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "framework/vcl/messages.h"
#include "platform/sys/wintypes.h"
#include "skin/core/messages.h"

namespace fw {
class TObject;
class TStrings;
class TStringList;
class TIcon;
struct TSearchRec;
}  // namespace fw

namespace skin {

// ---------------------------------------------------------------------------------------------
/// Character sets: bit C is set for every byte C in the set.
using TSysCharSet = std::bitset<256>;
/// The set of the given bytes.
TSysCharSet CharSet(std::string_view chars);
/// True when the byte c is in the set.
inline bool CharInSet(char c, const TSysCharSet& set) {
    return set.test(static_cast<unsigned char>(c));
}

// ---------------------------------------------------------------------------------------------
// Numbers
/// i limited to 0..255.
int IntToByte(int i);
/// v limited to min..max.
int LimitIt(int v, int min, int max);
/// v limited to min..max (as LimitIt).
int CheckLimits(int v, int min, int max);
/// The larger of a and b.
int Maxi(int a, int b);
/// The smaller of a and b.
int Mini(int a, int b);
/// Exchanges a and b.
void Changei(int& a, int& b);
/// True when v lies between a and b (either order, both ends included).
bool Between(int v, int a, int b);
/// a when flag is set, else b.
std::string iff(bool flag, const std::string& a, const std::string& b);
/// a when flag is set, else b.
int iffi(bool flag, int a, int b);
/// a when flag is set, else b.
fw::TObject* iffo(bool flag, fw::TObject* a, fw::TObject* b);
/// Two transparencies (percent) combined: round ((100 - t2) * t1 / 100 + t2).
int SumTrans(int t1, int t2);
/// x rounded to cents (two decimals).
double CurRound(double x);
/// The cents of x: its fraction times 100, rounded.
std::int16_t GetCents(double x);
/// "TRUE" or "FALSE".
std::string BoolToStr(bool b);

/// A message record of the given values.
fw::TMessage MakeMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT result);
/// Cache information naming bmp with the painted area at (x, y), ready when bmp is not null.
TCacheInfo MakeCacheInfo(fw::TBitmap* bmp, int x = 0, int y = 0);

// ---------------------------------------------------------------------------------------------
// Rectangles
/// The width of r; with nonNegative at least 0.
int WidthOf(const win::RECT& r, bool nonNegative = false);
/// The height of r; with nonNegative at least 0.
int HeightOf(const win::RECT& r, bool nonNegative = false);
/// True when r2 is not empty and r1 overlaps it.
bool RectIsVisible(const win::RECT& r1, const win::RECT& r2);
/// True when r2's top-left and bottom-right corners lie in r1 (edges included).
bool RectInRect(const win::RECT& r1, const win::RECT& r2);
/// The intersection of the two rectangles (may be empty or inverted).
win::RECT RectsAnd(const win::RECT& r1, const win::RECT& r2);
/// r with x and y exchanged.
win::RECT RotateRect(const win::RECT& r);
/// p moved by (dx, dy).
win::POINT OffsetPoint(const win::POINT& p, int dx, int dy);

// ---------------------------------------------------------------------------------------------
// Strings (UTF-8; lengths and padding count characters, positions are 1-based byte positions)
/// n copies of c (empty for n <= 0).
std::string MakeStr(char c, int n);
/// n copies of c (as MakeStr).
std::string mvMakeString(char c, int n);
/// s := n copies of c.
void mvFillString(std::string& s, int n, char c);
/// s padded on the left with c to n characters (unchanged when as long already).
std::string AddChar(char c, const std::string& s, int n);
/// s padded on the right with c to n characters (unchanged when as long already).
std::string AddCharR(char c, const std::string& s, int n);
/// s without leading spaces.
std::string DelBSpace(const std::string& s);
/// s without trailing spaces.
std::string DelESpace(const std::string& s);
/// s without leading and trailing spaces.
std::string DelRSpace(const std::string& s);
/// s without any c.
std::string DelChars(const std::string& s, char c);
/// s with every find replaced by repl (s itself when find is empty).
std::string ReplaceStr(const std::string& s, const std::string& find, const std::string& repl);
/// s made safe for a one-line text: quotes become "`", line breaks spaces, the ends trimmed.
std::string CorrectString(const std::string& s);
/// True when sub (not empty) occurs in s; anyCase ignores case.
bool SubStrInclude(const std::string& sub, const std::string& s, bool anyCase);
/// True when the texts are equal regardless of case.
bool mvSameText(const std::string& a, const std::string& b);
/// True when every byte of s is in chars (an empty s too).
bool IsEmptyStr(const std::string& s, const TSysCharSet& chars);
/// Text in the OEM code page (CP866 bytes) as program text.
std::string OemToAnsiStr(const std::string& s);
/// The number in s ("," taken as the decimal point), 0 when it is none.
double StringToFloat(const std::string& s);
/// True when s holds only number characters and reads as a number (then in value).
bool IsValidFloat(const std::string& s, double& value);
/// The number text s with "," between thousands when thousands is set (sign, fraction and exponent kept).
std::string FormatFloatStr(const std::string& s, bool thousands);
/// The value of a hexadecimal text (a trailing "H" allowed); 0 when the text holds another character.
std::int64_t HexToInt(const std::string& s);

// Words
/// The number of words of s separated by bytes of delims.
int WordCount(const std::string& s, const TSysCharSet& delims);
/// The number of words of s (as WordCount).
int mvWordCount(const std::string& s, const TSysCharSet& delims);
/// The 1-based position of the n-th word of s, 0 when there is none.
int WordPosition(int n, const std::string& s, const TSysCharSet& delims);
/// The position of the n-th word (as WordPosition).
int mvWordPosition(int n, const std::string& s, const TSysCharSet& delims);
/// The n-th word of s (empty when there is none).
std::string ExtractWord(int n, const std::string& s, const TSysCharSet& delims);
/// The number of the first word of s equal to w, -1 when none is.
int GetWordNumber(const std::string& w, const std::string& s, const TSysCharSet& delims);
/// True when s has a word equal to w.
bool IsWordPresent(const std::string& w, const std::string& s, const TSysCharSet& delims);
/// The text of s from pos (1-based) up to the next delimiter; pos moves past the delimiter.
std::string ExtractSubStr(const std::string& s, int& pos, const TSysCharSet& delims);
/// s in lower case with the first letter of every word in upper case.
std::string AnsiProperCase(const std::string& s, const TSysCharSet& delims);

/// In-memory INI text. The section list owns the string lists it holds as objects: they are freed
/// when the list is filled again and by FreeIniSections.
/// Splits INI text lines into sections: each "[name]" line starts a string list of the section's lines, held
/// as the object of its name in sections.
void GetIniSections(fw::TStrings* lines, fw::TStringList* sections);
/// Frees the section lists held by sections and empties it.
void FreeIniSections(fw::TStringList* sections);
/// The key names of section (from sections, as GetIniSections made them) into names.
void GetIniSection(const std::string& section, fw::TStrings* sections, fw::TStrings* names);
/// The value of key (any case) in section, or def; lines is not used.
std::string ReadIniString(fw::TStringList* lines, fw::TStringList* sections, const std::string& section,
                          const std::string& key, const std::string& def);
/// The integer value of key in section ("0x" hexadecimal allowed), or def when missing or no number.
int ReadIniInteger(fw::TStringList* lines, fw::TStringList* sections, const std::string& section,
                   const std::string& key, int def);

// ---------------------------------------------------------------------------------------------
// Files and folders. Paths may be written with "\" and a drive letter; every routine maps them
// onto the local file system with LocalPath.

/// The one place where a path written for a drive-letter file system becomes a local path: "\" is
/// "/", a leading drive letter ("C:") names the root, and every component that does not exist in the
/// exact case is looked up case-insensitively in its folder.
std::string LocalPath(const std::string& path);

/// dir with a trailing "\" (a single letter becomes a drive, "X:\"); empty stays empty.
std::string NormalDir(const std::string& dir);
/// The folder of the program file, with a trailing separator.
std::string GetAppPath();
/// The program file's name in lower case, without extension.
std::string GetAppName();
/// The system folder ("/usr/lib").
std::string GetSystemDir();
/// True when the path names an existing folder.
bool mvDirExists(const std::string& path);
/// Creates the folder; false when it failed.
bool mvCreateDir(const std::string& path);
/// Removes the (empty) folder; false when it failed.
bool mvRemoveDir(const std::string& path);
/// Makes the path the current folder; false when it failed.
bool mvSetCurrentDir(const std::string& path);
/// Deletes the file; false when it failed.
bool mvDeleteFile(const std::string& path);
/// The current folder.
std::string mvGetCurrentDir();
/// Copies source to target (failIfExists: not over an existing file); false when it failed.
bool mvCopyFile(const std::string& source, const std::string& target, bool failIfExists);
/// Sets the file's attributes (fa* bits); 0 on success, else an error code.
int mvFileSetAttr(const std::string& path, int attr);
/// The file's attributes (fa* bits), -1 when it does not exist.
int mvFileGetAttr(const std::string& path);
/// The framework's file search over a search record (the path is mapped with LocalPath).
int mvFindFirst(const std::string& path, int attr, fw::TSearchRec& rec);
/// The next entry of the search; 0 when found.
int mvFindNext(fw::TSearchRec& rec);
/// Ends the search.
void mvFindClose(fw::TSearchRec& rec);
/// The platform's search over a find-data record (any attribute, folders included); the record keeps
/// the search state, so nothing has to be closed. True while an entry was found.
struct TmvFindData {
    int dwFileAttributes = 0;                ///< The entry's attributes (fa* bits).
    std::int64_t nFileSize = 0;              ///< The entry's size, in bytes.
    std::string cFileName;                   ///< The entry's name (UTF-8).
    std::shared_ptr<fw::TSearchRec> Search;  ///< The search under way (null once it ended).
};
/// The first entry matching path (with wildcards); true when found.
bool mvFindFirstFile(const std::string& path, TmvFindData& data);
/// The next entry of the search; true when found.
bool mvFindNextFile(TmvFindData& data);
/// The size of the file in bytes, -1 when it does not exist.
std::int64_t GetFileSize(const std::string& path);
/// True for a name without the characters < > " | * ? /.
bool ValidFileName(const std::string& name);
/// The name of the file as stored (the same in both forms here); empty when it does not exist.
std::string ShortToLongFileName(const std::string& path);
/// The name of the file as stored (as ShortToLongFileName).
std::string LongToShortFileName(const std::string& path);
/// The path with each component as stored.
std::string ShortToLongPath(const std::string& path);
/// The path with each component as stored (as ShortToLongPath).
std::string LongToShortPath(const std::string& path);
/// Copies the files of sourceDir matching mask into targetDir (made when missing).
void CopyFiles(const std::string& mask, const std::string& sourceDir, const std::string& targetDir);
/// Empties dir (never the file-system root) and with deleteDir removes it; false when something could not be
/// removed.
bool ClearDir(const std::string& dir, bool deleteDir);
/// The names of the folders in dir, sorted, into list.
void GetDirs(const std::string& dir, fw::TStrings* list);
/// The shell's icon of the file (SHGFI_* flags), or null; the caller owns it.
fw::TIcon* GetIconForFile(const std::string& fileName, unsigned flags);

// Published properties by name
/// True when the object's class publishes a property of that name (any case).
bool HasProperty(fw::TObject* obj, const std::string& name);
/// The object the published class property name holds, or null.
fw::TObject* GetObjProp(fw::TObject* obj, const std::string& name);
/// Sets the published class property name (nothing when there is none).
void SetObjProp(fw::TObject* obj, const std::string& name, fw::TObject* value);
/// The value of the published ordinal property name, -1 when there is none.
std::int64_t GetIntProp(fw::TObject* obj, const std::string& name);
/// Sets the published ordinal property name (nothing when there is none).
void SetIntProp(fw::TObject* obj, const std::string& name, std::int64_t value);
/// True when the published set property name holds member.
bool CheckSetProp(fw::TObject* obj, const std::string& name, const std::string& member);
/// Adds member to (include) or removes it from the published set property name.
void SetSetPropValue(fw::TObject* obj, const std::string& name, const std::string& member, bool include);

// System
/// The height of the system's caption font (its lfHeight), 0 when unknown.
int GetCaptionFontSize();
/// A new font of the system's caption font; the caller frees it.
win::HFONT mvGetTitleFont();
/// True when the system animates minimizing and restoring.
bool mvGetAnimation();
/// Switches the system's minimize and restore animation on or off.
void mvSetAnimation(bool value);
/// Always true: the platform counts as the NT family.
bool IsNTFamily();
/// True when the process is a 32-bit one on a 64-bit system.
bool IsWOW64Proc();
/// Waits ms milliseconds while handling the messages that come.
void Delay(int ms);

// Message boxes
/// A warning message box with the text.
void ShowWarning(const std::string& text);
/// An error message box with the text.
void ShowError(const std::string& text);
/// A warning message box saying "Alert".
void Alert();
/// A warning message box with the text.
void Alert(const std::string& text);
/// A warning message box with the number.
void Alert(int number);
/// A confirmation box with Yes and No; true for Yes.
bool CustomRequest(const std::string& text);
/// Asks "Delete this item?"; true for Yes.
bool DeleteRequest();

/// Start-up and shutdown of the utilities (guarded: each runs once).
void UtilsStartup();
/// Ends the utilities (guarded: runs once).
void UtilsShutdown();

}  // namespace skin
