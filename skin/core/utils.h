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
// Character sets: bit C is set for every byte C in the set.
using TSysCharSet = std::bitset<256>;
TSysCharSet CharSet(std::string_view chars);
inline bool CharInSet(char c, const TSysCharSet& set) {
    return set.test(static_cast<unsigned char>(c));
}

// ---------------------------------------------------------------------------------------------
// Numbers
int IntToByte(int i);
int LimitIt(int v, int min, int max);
int CheckLimits(int v, int min, int max);
int Maxi(int a, int b);
int Mini(int a, int b);
void Changei(int& a, int& b);
bool Between(int v, int a, int b);
std::string iff(bool flag, const std::string& a, const std::string& b);
int iffi(bool flag, int a, int b);
fw::TObject* iffo(bool flag, fw::TObject* a, fw::TObject* b);
int SumTrans(int t1, int t2);
double CurRound(double x);
std::int16_t GetCents(double x);
std::string BoolToStr(bool b);

fw::TMessage MakeMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT result);
TCacheInfo MakeCacheInfo(fw::TBitmap* bmp, int x = 0, int y = 0);

// ---------------------------------------------------------------------------------------------
// Rectangles
int WidthOf(const win::RECT& r, bool nonNegative = false);
int HeightOf(const win::RECT& r, bool nonNegative = false);
bool RectIsVisible(const win::RECT& r1, const win::RECT& r2);
bool RectInRect(const win::RECT& r1, const win::RECT& r2);
win::RECT RectsAnd(const win::RECT& r1, const win::RECT& r2);
win::RECT RotateRect(const win::RECT& r);
win::POINT OffsetPoint(const win::POINT& p, int dx, int dy);

// ---------------------------------------------------------------------------------------------
// Strings (UTF-8; lengths and padding count characters, positions are 1-based byte positions)
std::string MakeStr(char c, int n);
std::string mvMakeString(char c, int n);
void mvFillString(std::string& s, int n, char c);
std::string AddChar(char c, const std::string& s, int n);
std::string AddCharR(char c, const std::string& s, int n);
std::string DelBSpace(const std::string& s);
std::string DelESpace(const std::string& s);
std::string DelRSpace(const std::string& s);
std::string DelChars(const std::string& s, char c);
std::string ReplaceStr(const std::string& s, const std::string& find, const std::string& repl);
std::string CorrectString(const std::string& s);
bool SubStrInclude(const std::string& sub, const std::string& s, bool anyCase);
bool mvSameText(const std::string& a, const std::string& b);
bool IsEmptyStr(const std::string& s, const TSysCharSet& chars);
// Text in the OEM code page (CP866 bytes) as program text.
std::string OemToAnsiStr(const std::string& s);
double StringToFloat(const std::string& s);
bool IsValidFloat(const std::string& s, double& value);
std::string FormatFloatStr(const std::string& s, bool thousands);
std::int64_t HexToInt(const std::string& s);

// Words
int WordCount(const std::string& s, const TSysCharSet& delims);
int mvWordCount(const std::string& s, const TSysCharSet& delims);
int WordPosition(int n, const std::string& s, const TSysCharSet& delims);
int mvWordPosition(int n, const std::string& s, const TSysCharSet& delims);
std::string ExtractWord(int n, const std::string& s, const TSysCharSet& delims);
int GetWordNumber(const std::string& w, const std::string& s, const TSysCharSet& delims);
bool IsWordPresent(const std::string& w, const std::string& s, const TSysCharSet& delims);
std::string ExtractSubStr(const std::string& s, int& pos, const TSysCharSet& delims);
std::string AnsiProperCase(const std::string& s, const TSysCharSet& delims);

// In-memory INI text. The section list owns the string lists it holds as objects: they are freed
// when the list is filled again and by FreeIniSections.
void GetIniSections(fw::TStrings* lines, fw::TStringList* sections);
void FreeIniSections(fw::TStringList* sections);
void GetIniSection(const std::string& section, fw::TStrings* sections, fw::TStrings* names);
std::string ReadIniString(fw::TStringList* lines, fw::TStringList* sections, const std::string& section,
                          const std::string& key, const std::string& def);
int ReadIniInteger(fw::TStringList* lines, fw::TStringList* sections, const std::string& section,
                   const std::string& key, int def);

// ---------------------------------------------------------------------------------------------
// Files and folders. Paths may be written with "\" and a drive letter; every routine maps them
// onto the local file system with LocalPath.

// The one place where a path written for a drive-letter file system becomes a local path: "\" is
// "/", a leading drive letter ("C:") names the root, and every component that does not exist in the
// exact case is looked up case-insensitively in its folder.
std::string LocalPath(const std::string& path);

std::string NormalDir(const std::string& dir);
std::string GetAppPath();
std::string GetAppName();
std::string GetSystemDir();
bool mvDirExists(const std::string& path);
bool mvCreateDir(const std::string& path);
bool mvRemoveDir(const std::string& path);
bool mvSetCurrentDir(const std::string& path);
bool mvDeleteFile(const std::string& path);
std::string mvGetCurrentDir();
bool mvCopyFile(const std::string& source, const std::string& target, bool failIfExists);
int mvFileSetAttr(const std::string& path, int attr);
int mvFileGetAttr(const std::string& path);
// The framework's file search over a search record (the path is mapped with LocalPath).
int mvFindFirst(const std::string& path, int attr, fw::TSearchRec& rec);
int mvFindNext(fw::TSearchRec& rec);
void mvFindClose(fw::TSearchRec& rec);
// The platform's search over a find-data record (any attribute, folders included); the record keeps
// the search state, so nothing has to be closed. True while an entry was found.
struct TmvFindData {
    int dwFileAttributes = 0;
    std::int64_t nFileSize = 0;
    std::string cFileName;
    std::shared_ptr<fw::TSearchRec> Search;
};
bool mvFindFirstFile(const std::string& path, TmvFindData& data);
bool mvFindNextFile(TmvFindData& data);
std::int64_t GetFileSize(const std::string& path);
bool ValidFileName(const std::string& name);
std::string ShortToLongFileName(const std::string& path);
std::string LongToShortFileName(const std::string& path);
std::string ShortToLongPath(const std::string& path);
std::string LongToShortPath(const std::string& path);
void CopyFiles(const std::string& mask, const std::string& sourceDir, const std::string& targetDir);
bool ClearDir(const std::string& dir, bool deleteDir);
void GetDirs(const std::string& dir, fw::TStrings* list);
fw::TIcon* GetIconForFile(const std::string& fileName, unsigned flags);

// Published properties by name
bool HasProperty(fw::TObject* obj, const std::string& name);
fw::TObject* GetObjProp(fw::TObject* obj, const std::string& name);
void SetObjProp(fw::TObject* obj, const std::string& name, fw::TObject* value);
std::int64_t GetIntProp(fw::TObject* obj, const std::string& name);
void SetIntProp(fw::TObject* obj, const std::string& name, std::int64_t value);
bool CheckSetProp(fw::TObject* obj, const std::string& name, const std::string& member);
void SetSetPropValue(fw::TObject* obj, const std::string& name, const std::string& member, bool include);

// System
int GetCaptionFontSize();
win::HFONT mvGetTitleFont();
bool mvGetAnimation();
void mvSetAnimation(bool value);
bool IsNTFamily();
bool IsWOW64Proc();
void Delay(int ms);

// Message boxes
void ShowWarning(const std::string& text);
void ShowError(const std::string& text);
void Alert();
void Alert(const std::string& text);
void Alert(int number);
bool CustomRequest(const std::string& text);
bool DeleteRequest();

// Start-up and shutdown of the utilities (guarded: each runs once).
void UtilsStartup();
void UtilsShutdown();

}  // namespace skin
