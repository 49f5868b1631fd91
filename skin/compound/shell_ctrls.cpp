/*
 * Matches file names against masks and sets up the state the shell views share. The mask functions
 * work on code points rather than bytes, and the wildcard matcher compares letters through a
 * Windows-1251 upper-case table built at compile time. ShellCtrlsStartup and ShellCtrlsShutdown
 * are counted: the first call makes the system image list wrapper, the desktop folder and the
 * change lock, and the last shutdown frees them, so the calls must come in pairs. The rest are
 * small helpers for comparison results, paths, menu messages and the wait cursor.
 */
#include "skin/compound/shell_ctrls.h"

#include <array>
#include <unordered_map>

#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "platform/controls/imagelist.h"
#include "platform/shell/shellapi.h"
#include "skin/compound/compound_state.h"
#include "skin/compound/shell_change.h"
#include "skin/compound/shell_folder.h"
#include "skin/graphics/alpha_image_list.h"

namespace skin {

namespace {

// Number of start-ups not yet matched by a shutdown.
int g_startCount = 0;

// The upper-case table of the Windows-1251 code page: a-z, the Cyrillic small letters 0xE0-0xFF
// and the pairs below; every other byte maps to itself.
constexpr std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 32);
    // Capitals lie 32 below the small letters here as well: 0xE0 becomes 0xC0 and 0xFF becomes
    // 0xDF.
    for (int c = 0xE0; c <= 0xFF; ++c) t[c] = static_cast<unsigned char>(c - 32);
    const unsigned char pairs[][2] = {{0x83, 0x81}, {0x90, 0x80}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
                                      {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xB3, 0xB2}, {0xB4, 0xA5},
                                      {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBC, 0xA3}, {0xBE, 0xBD}, {0xBF, 0xAF}};
    for (const auto& p : pairs) t[p[0]] = p[1];
    return t;
}
constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();

// The table entry of a character: characters of the code page map through the table, others to a
// value of their own (so they agree only with themselves).
std::uint32_t UpperKey(char32_t c) {
    // Built on first use by decoding each of the 256 bytes. A byte that decodes to '?' is left out
    // unless it is '?' itself, so undecodable bytes do not claim that character.
    static const std::unordered_map<char32_t, unsigned char> bytes = [] {
        std::unordered_map<char32_t, unsigned char> m;
        for (int b = 0; b < 256; ++b) {
            const std::u32string cp =
                fw::Utf8ToCodePoints(fw::Cp1251ToUtf8(std::string(1, static_cast<char>(b))));
            if (cp.size() == 1 && (cp[0] != U'?' || b == '?'))
                m.emplace(cp[0], static_cast<unsigned char>(b));
        }
        return m;
    }();
    const auto it = bytes.find(c);
    // Adding 0x100 keeps these keys above every byte value, so a foreign character cannot match a
    // table entry: U+4E00 gives 0x4F00.
    return it == bytes.end() ? 0x100u + c : kUpper[it->second];
}

bool Agree(char32_t m, char32_t s, char32_t maskChar) {
    return m == maskChar || m == s || UpperKey(m) == UpperKey(s);
}

// 1-based position of ch in s at or after start, 0 when absent.
int CharPos(char32_t ch, const std::u32string& s, int start) {
    if (s.empty() || start < 1 || start > static_cast<int>(s.size())) return 0;
    for (int i = start; i <= static_cast<int>(s.size()); ++i)
        if (s[static_cast<std::size_t>(i - 1)] == ch) return i;
    return 0;
}

}  // namespace

int G_CharPos(char Ch, const std::string& S, int StartPos) {
    // The cast to unsigned char keeps a byte above 0x7F from turning into a huge code point
    // through sign extension.
    return CharPos(static_cast<unsigned char>(Ch), fw::Utf8ToCodePoints(S), StartPos);
}

bool G_ValidateMask(const std::string& Text, const std::string& Mask, char MaskChar) {
    const std::u32string t = fw::Utf8ToCodePoints(Text), m = fw::Utf8ToCodePoints(Mask);
    if (t.empty() || m.empty() || t.size() != m.size()) return false;
    for (std::size_t i = t.size(); i-- > 0;)
        if (m[i] != static_cast<unsigned char>(MaskChar) && m[i] != t[i]) return false;
    return true;
}

// The part before the first wildcard must fit the start of the text, the part after the last must
// fit its end, and the segments between are searched from left to right. Example: "a*bc*d" on
// "aXbcYd" matches a, skips X, takes bc at position 2, then compares d with the last character.
// Without a wildcard both lengths must be equal.
bool G_ValidateWildText(const std::string& Text, const std::string& MaskText, char MaskChar, char WildCard) {
    const std::u32string s = fw::Utf8ToCodePoints(Text), m = fw::Utf8ToCodePoints(MaskText);
    const char32_t any = static_cast<unsigned char>(MaskChar), wild = static_cast<unsigned char>(WildCard);
    const int ms = static_cast<int>(m.size());
    auto M = [&](int i) { return m[static_cast<std::size_t>(i - 1)]; };  // 1-based
    auto S = [&](int i) { return s[static_cast<std::size_t>(i)]; };      // 0-based
    int p = CharPos(wild, m, 1);
    if (p == 0) {
        if (m.empty() || s.size() != m.size()) return false;
        for (int i = 0; i < ms; ++i)
            if (!Agree(M(i + 1), S(i), any)) return false;
        return true;
    }
    int rem = static_cast<int>(s.size());
    if (p - 1 > rem) return false;
    for (int i = 1; i < p; ++i)
        if (!Agree(M(i), S(i - 1), any)) return false;
    rem -= p - 1;
    // From here on cur + rem equals the text's length; every step moves both together.
    int cur = p - 1;  // 0-based position in the text
    for (;;) {
        int i = p;
        while (i <= ms && M(i) == wild) ++i;
        p = CharPos(wild, m, i);
        if (p > 0) {
            const int k = p - i;
            for (;;) {
                if (k > rem) return false;
                bool all = true;
                for (int j = 0; j < k && all; ++j) all = Agree(M(i + j), S(cur + j), any);
                if (all) {
                    cur += k;
                    rem -= k;
                    break;
                }
                ++cur;
                --rem;
            }
            continue;
        }
        const int tail = ms - i + 1;
        // The tail may not reach back into text already used: "ab*ba" fails on "aba", where one
        // character is left for a tail of two. A mask ending in a wildcard has an empty tail and
        // matches here.
        if (tail > rem) return false;
        for (int j = 1; j <= tail; ++j)
            if (!Agree(M(ms - j + 1), S(static_cast<int>(s.size()) - j), any)) return false;
        return true;
    }
}

void ShellCtrlsStartup() {
    if (g_startCount++ != 0) return;
    win::SHFILEINFO fi;
    SysSmallImages = reinterpret_cast<win::HIMAGELIST>(
        win::SHGetFileInfoA("C:\\", 0, &fi, sizeof fi, win::SHGFI_SYSICONINDEX | win::SHGFI_SMALLICON));
    if (SysSmallImages && !SysSmallImageList) {
        SysSmallImageList = std::make_unique<TsAlphaImageList>(nullptr);
        SysSmallImageList->SetShareImages(true);  // freeing the wrapper leaves the system list alone
        SysSmallImageList->SetHandle(SysSmallImages);
        SysSmallImageList->MvEndUpdate(true);
        win::ImageList_SetBkColor(SysSmallImages, win::CLR_NONE);
    }
    win::LPITEMIDLIST list = nullptr;
    if (win::SUCCEEDED(win::SHGetSpecialFolderLocation(nullptr, nFolder[rfDesktop], &list)) && list) {
        try {
            // DesktopFolder is still null while this constructor runs, so the desktop gets no
            // parent and ends every chain of ancestors. The folder copies list, which is therefore
            // freed below.
            DesktopFolder = std::make_unique<TmvShellFolder>(nullptr, list, DesktopShellFolder());
        } catch (const fw::Exception&) {
            DesktopFolder.reset();  // no desktop: the views have no root
        }
        DisposePIDL(list);
    }
    ShellChangeLock = std::make_unique<fw::TCriticalSection>();
    // OLE needs no initialisation here: the shell's objects are plain objects of this process.
}

void ShellCtrlsShutdown() {
    // A shutdown without a start-up is ignored, and the count cannot fall below 0.
    if (g_startCount == 0 || --g_startCount != 0) return;
    DesktopFolder.reset();
    ShellChangeLock.reset();
    SysSmallImageList.reset();
    SysSmallImages = nullptr;
    CompoundState().ActiveContextMenu2.reset();
}

int ShellCompareResult(std::int32_t Answer) {
    // The cast to short restores the sign: 0x0000FFFF gives -1, although the whole answer is a
    // positive number.
    return static_cast<short>(Answer & 0xFFFF);
}

std::string WithSlash(const std::string& Path) {
    if (Path.empty() || Path.back() == '/') return Path;
    return Path + "/";
}

bool HandToContextMenu(fw::TMessage& Message) {
    // InvokeContextMenu sets this for as long as its pop-up is open; at other times the caller
    // handles the message itself.
    if (!CompoundState().ActiveContextMenu2) return false;
    CompoundState().ActiveContextMenu2->HandleMenuMsg(Message.Msg, Message.WParam, Message.LParam);
    Message.Result = 0;
    return true;
}

// Objects may nest: each one puts back the cursor it found, so the outermost restores the
// original.
TmvHourGlass::TmvHourGlass() {
    if (fw::Screen) {
        saved_ = fw::Screen->Cursor();
        fw::Screen->SetCursor(fw::crHourGlass);
    }
}

TmvHourGlass::~TmvHourGlass() {
    if (fw::Screen) fw::Screen->SetCursor(saved_);
}

}  // namespace skin
