// Integers, rectangles, strings, words and in-memory INI text.
#include "skin/core/utils.h"
#include "skin/core/consts.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "framework/rtl/classes.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/sysutils.h"
#include "platform/sys/utf8.h"

namespace skin {

namespace {

// Number of code points of UTF-8 text (bytes that do not continue a sequence).
int CharLength(const std::string& s) {
    return static_cast<int>(win::utf8::Count(s));
}

}  // namespace

TSysCharSet CharSet(std::string_view chars) {
    TSysCharSet set;
    for (char c : chars) set.set(static_cast<unsigned char>(c));
    return set;
}

// ---------------------------------------------------------------------------------------------
// Numbers

int IntToByte(int i) {
    return std::clamp(i, 0, 255);
}

int LimitIt(int v, int min, int max) {
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

int CheckLimits(int v, int min, int max) {
    return LimitIt(v, min, max);
}
int Maxi(int a, int b) {
    return a > b ? a : b;
}
int Mini(int a, int b) {
    return a < b ? a : b;
}

void Changei(int& a, int& b) {
    std::swap(a, b);
}

bool Between(int v, int a, int b) {
    if (a > b) std::swap(a, b);
    return v >= a && v <= b;
}

std::string iff(bool flag, const std::string& a, const std::string& b) {
    return flag ? a : b;
}
int iffi(bool flag, int a, int b) {
    return flag ? a : b;
}
fw::TObject* iffo(bool flag, fw::TObject* a, fw::TObject* b) {
    return flag ? a : b;
}

int SumTrans(int t1, int t2) {
    return static_cast<int>(fw::Round((100.0 - t2) * t1 / 100.0 + t2));
}

double CurRound(double x) {
    return static_cast<double>(fw::Round((x + 0.000001) * 100.0)) / 100.0;
}

std::int16_t GetCents(double x) {
    double ipart = 0;
    const double frac = std::modf(x, &ipart);
    return static_cast<std::int16_t>(fw::Round(frac * 100.0));
}

std::string BoolToStr(bool b) {
    return b ? "TRUE" : "FALSE";
}

fw::TMessage MakeMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT result) {
    fw::TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    m.Result = result;
    return m;
}

TCacheInfo MakeCacheInfo(fw::TBitmap* bmp, int x, int y) {
    TCacheInfo ci;
    ci.Bmp = bmp;
    ci.X = x;
    ci.Y = y;
    ci.FallbackColor = sFuchsia;
    ci.Ready = true;
    return ci;
}

// ---------------------------------------------------------------------------------------------
// Rectangles

int WidthOf(const win::RECT& r, bool nonNegative) {
    const int w = r.right - r.left;
    return nonNegative && w < 0 ? 0 : w;
}

int HeightOf(const win::RECT& r, bool nonNegative) {
    const int h = r.bottom - r.top;
    return nonNegative && h < 0 ? 0 : h;
}

bool RectIsVisible(const win::RECT& r1, const win::RECT& r2) {
    const bool empty = r2.right <= r2.left || r2.bottom <= r2.top;
    return !empty && r1.left < r2.right && r1.top < r2.bottom && r1.right > r2.left && r1.bottom > r2.top;
}

bool RectInRect(const win::RECT& r1, const win::RECT& r2) {
    auto inside = [&](int x, int y) {
        return x >= r1.left && x <= r1.right && y >= r1.top && y <= r1.bottom;
    };
    return inside(r2.left, r2.top) && inside(r2.right, r2.bottom);
}

win::RECT RectsAnd(const win::RECT& r1, const win::RECT& r2) {
    return win::RECT{std::max(r1.left, r2.left), std::max(r1.top, r2.top), std::min(r1.right, r2.right),
                     std::min(r1.bottom, r2.bottom)};
}

win::RECT RotateRect(const win::RECT& r) {
    return win::RECT{r.top, r.left, r.bottom, r.right};
}

win::POINT OffsetPoint(const win::POINT& p, int dx, int dy) {
    return win::POINT{p.x + dx, p.y + dy};
}

// ---------------------------------------------------------------------------------------------
// Strings

std::string MakeStr(char c, int n) {
    return n <= 0 ? std::string() : std::string(static_cast<std::size_t>(n), c);
}
std::string mvMakeString(char c, int n) {
    return MakeStr(c, n);
}
void mvFillString(std::string& s, int n, char c) {
    s = MakeStr(c, n);
}

std::string AddChar(char c, const std::string& s, int n) {
    const int len = CharLength(s);
    return len >= n ? s : MakeStr(c, n - len) + s;
}

std::string AddCharR(char c, const std::string& s, int n) {
    const int len = CharLength(s);
    return len >= n ? s : s + MakeStr(c, n - len);
}

std::string DelBSpace(const std::string& s) {
    const auto i = s.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : s.substr(i);
}

std::string DelESpace(const std::string& s) {
    const auto i = s.find_last_not_of(' ');
    return i == std::string::npos ? std::string() : s.substr(0, i + 1);
}

std::string DelRSpace(const std::string& s) {
    return DelBSpace(DelESpace(s));
}

std::string DelChars(const std::string& s, char c) {
    std::string r;
    r.reserve(s.size());
    for (char ch : s)
        if (ch != c) r.push_back(ch);
    return r;
}

std::string ReplaceStr(const std::string& s, const std::string& find, const std::string& repl) {
    if (find.empty()) return s;
    std::string r;
    std::size_t pos = 0;
    for (;;) {
        const auto hit = s.find(find, pos);
        if (hit == std::string::npos) break;
        r.append(s, pos, hit - pos);
        r += repl;
        pos = hit + find.size();
    }
    r.append(s, pos, std::string::npos);
    return r;
}

std::string CorrectString(const std::string& s) {
    // The character 0xA1 of the system code page is U+040E in program text.
    std::string r = ReplaceStr(s, "\xD0\x8E", "I");
    for (char& c : r) {
        if (c == '\'')
            c = '`';
        else if (c == '\r' || c == '\n')
            c = ' ';
    }
    return DelRSpace(r);
}

bool SubStrInclude(const std::string& sub, const std::string& s, bool anyCase) {
    if (sub.empty()) return false;  // an empty search text is never found
    if (anyCase) return fw::AnsiUpperCase(s).find(fw::AnsiUpperCase(sub)) != std::string::npos;
    return s.find(sub) != std::string::npos;
}

bool mvSameText(const std::string& a, const std::string& b) {
    return fw::AnsiSameText(a, b);
}

bool IsEmptyStr(const std::string& s, const TSysCharSet& chars) {
    return std::all_of(s.begin(), s.end(), [&](char c) { return CharInSet(c, chars); });
}

std::string OemToAnsiStr(const std::string& s) {
    std::string r;
    r.reserve(s.size() * 2);
    auto put = [&r](char32_t cp) { win::utf8::Append(r, cp); };
    for (unsigned char c : s) {
        if (c < 0x80)
            put(c);
        else if (c <= 0xAF)
            put(0x0410 + (c - 0x80));  // А..Я, а..п
        else if (c >= 0xE0 && c <= 0xEF)
            put(0x0440 + (c - 0xE0));  // р..я
        else if (c == 0xF0)
            put(0x0401);  // Ё
        else if (c == 0xF1)
            put(0x0451);  // ё
        else if (c == 0xFC)
            put(0x2116);  // №
        else if (c == 0xFF)
            put(0xA0);
        else
            put('?');
    }
    return r;
}

double StringToFloat(const std::string& s) {
    const std::string t = ReplaceStr(fw::Trim(s), ",", ".");
    double v = 0;
    if (!fw::TryStrToFloat(t, v)) return 0;
    return v;
}

bool IsValidFloat(const std::string& s, double& value) {
    static const TSysCharSet allowed = CharSet("+-0123456789Ee.");
    for (char c : s)
        if (!CharInSet(c, allowed)) return false;
    return fw::TryStrToFloat(s.substr(0, 63), value);
}

std::string FormatFloatStr(const std::string& s, bool thousands) {
    std::size_t i = 0;
    std::string sign;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        sign = s.substr(0, 1);
        i = 1;
    }
    std::size_t end = i;
    while (end < s.size() && s[end] != '.' && s[end] != 'e' && s[end] != 'E') ++end;
    const std::string digits = s.substr(i, end - i);
    std::string result = s.substr(end);
    const char separator = ',';
    int count = 0;
    for (std::size_t k = digits.size(); k-- > 0;) {
        result.insert(result.begin(), digits[k]);
        ++count;
        if (thousands && count % 3 == 0 && k > 0) result.insert(result.begin(), separator);
    }
    return sign + result;
}

std::int64_t HexToInt(const std::string& text) {
    if (text.empty()) return 0;
    std::string s = fw::UpperCase(text);
    if (!s.empty() && s.back() == 'H') s.pop_back();
    std::uint64_t r = 0;
    for (char c : s) {
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return 0;
        r = (r << 4) + static_cast<std::uint64_t>(d);
    }
    return static_cast<std::int64_t>(r);
}

// ---------------------------------------------------------------------------------------------
// Words

int WordCount(const std::string& s, const TSysCharSet& delims) {
    int count = 0;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        while (i < n && CharInSet(s[i], delims)) ++i;
        if (i < n) ++count;
        while (i < n && !CharInSet(s[i], delims)) ++i;
    }
    return count;
}

int mvWordCount(const std::string& s, const TSysCharSet& delims) {
    return WordCount(s, delims);
}

int WordPosition(int n, const std::string& s, const TSysCharSet& delims) {
    int count = 0;
    std::size_t i = 0;
    const std::size_t len = s.size();
    while (i < len && count != n) {
        while (i < len && CharInSet(s[i], delims)) ++i;
        if (i < len) {
            ++count;
            if (count == n) return static_cast<int>(i) + 1;
        }
        while (i < len && !CharInSet(s[i], delims)) ++i;
    }
    return 0;
}

int mvWordPosition(int n, const std::string& s, const TSysCharSet& delims) {
    return WordPosition(n, s, delims);
}

std::string ExtractWord(int n, const std::string& s, const TSysCharSet& delims) {
    const int pos = WordPosition(n, s, delims);
    if (pos == 0) return std::string();
    std::size_t i = static_cast<std::size_t>(pos) - 1;
    std::size_t e = i;
    while (e < s.size() && !CharInSet(s[e], delims)) ++e;
    return s.substr(i, e - i);
}

int GetWordNumber(const std::string& w, const std::string& s, const TSysCharSet& delims) {
    const int count = WordCount(s, delims);
    for (int i = 1; i <= count; ++i)
        if (ExtractWord(i, s, delims) == w) return i;
    return -1;
}

bool IsWordPresent(const std::string& w, const std::string& s, const TSysCharSet& delims) {
    return GetWordNumber(w, s, delims) != -1;
}

std::string ExtractSubStr(const std::string& s, int& pos, const TSysCharSet& delims) {
    if (pos < 1) pos = 1;
    std::size_t i = static_cast<std::size_t>(pos) - 1;
    const std::size_t start = std::min(i, s.size());
    while (i < s.size() && !CharInSet(s[i], delims)) ++i;
    std::string r = s.substr(start, i - start);
    if (i < s.size()) ++i;  // step over the delimiter
    pos = static_cast<int>(i) + 1;
    return r;
}

std::string AnsiProperCase(const std::string& s, const TSysCharSet& delims) {
    std::string lower = fw::AnsiLowerCase(s);
    std::string r;
    r.reserve(lower.size());
    bool atWordStart = true;
    std::size_t i = 0;
    while (i < lower.size()) {
        const char c = lower[i];
        std::size_t len = 1;
        const auto uc = static_cast<unsigned char>(c);
        if (uc >= 0xF0)
            len = 4;
        else if (uc >= 0xE0)
            len = 3;
        else if (uc >= 0xC0)
            len = 2;
        len = std::min(len, lower.size() - i);
        const std::string ch = lower.substr(i, len);
        if (len == 1 && CharInSet(c, delims)) {
            r += ch;
            atWordStart = true;
        } else {
            r += atWordStart ? fw::AnsiUpperCase(ch) : ch;
            atWordStart = false;
        }
        i += len;
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// In-memory INI text

void FreeIniSections(fw::TStringList* sections) {
    if (sections == nullptr) return;
    if (!sections->OwnsObjects()) {
        // The list does not own its objects: each section's lines are taken out and freed here.
        for (int i = 0; i < sections->Count(); ++i) {
            const std::unique_ptr<fw::TObject> lines(sections->Objects(i));
            sections->SetObjects(i, nullptr);
        }
    }
    sections->Clear();
}

void GetIniSections(fw::TStrings* lines, fw::TStringList* sections) {
    FreeIniSections(sections);
    fw::TStringList* current = nullptr;
    for (int i = 0; i < lines->Count(); ++i) {
        const std::string line = lines->Strings(i);
        if (line.empty() || line[0] == ';') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = new fw::TStringList();
            sections->AddObject(line.substr(1, line.size() - 2), current);
        } else if (current != nullptr) {
            current->Add(line);
        }
    }
}

namespace {

fw::TStringList* FindSection(fw::TStrings* sections, const std::string& section) {
    const int i = sections->IndexOf(section);
    if (i < 0) return nullptr;
    return dynamic_cast<fw::TStringList*>(sections->Objects(i));
}

}  // namespace

void GetIniSection(const std::string& section, fw::TStrings* sections, fw::TStrings* names) {
    names->BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { names->EndUpdate(); });
    names->Clear();
    if (fw::TStringList* lines = FindSection(sections, section)) {
        for (int i = 0; i < lines->Count(); ++i) {
            const std::string line = lines->Strings(i);
            const auto eq = line.find('=');
            names->Add(eq == std::string::npos ? line : line.substr(0, eq));
        }
    }
}

std::string ReadIniString(fw::TStringList*, fw::TStringList* sections, const std::string& section,
                          const std::string& key, const std::string& def) {
    fw::TStringList* lines = FindSection(sections, section);
    if (lines == nullptr) return def;
    for (int i = 0; i < lines->Count(); ++i) {
        const std::string line = lines->Strings(i);
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (fw::AnsiSameText(line.substr(0, eq), key)) return line.substr(eq + 1);
    }
    return def;
}

int ReadIniInteger(fw::TStringList* lines, fw::TStringList* sections, const std::string& section,
                   const std::string& key, int def) {
    std::string value = DelBSpace(ReadIniString(lines, sections, section, key, std::string()));
    if (value.empty()) return def;
    int result = 0;
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        const std::string digits = value.substr(2);
        if (digits.empty() || digits.size() > 8) return def;
        std::uint32_t v = 0;
        for (char c : digits) {
            int d = 0;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return def;
            v = (v << 4) | static_cast<std::uint32_t>(d);
        }
        return static_cast<int>(v);
    }
    if (!fw::TryStrToInt(value, result)) return def;
    return result;
}

}  // namespace skin
