// Base types of the platform API: integer types, handles, points, rectangles and colours.
// Every layer of the platform and every caller shares these definitions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BOOL = int;
using CHAR = char;
using WCHAR = char16_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = WORD;
using COLORREF = DWORD;
using LPVOID = void*;
using LPCSTR = const char*;
using LPSTR = char*;

// BOOL is an int, so any nonzero value counts as true in a condition; comparing a result with TRUE
// would miss values other than 1.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Handles are opaque values handed out by the platform's handle tables; they are never
// dereferenced by callers. Distinct pointer types keep them apart at compile time.
#define QORVEL_DECLARE_HANDLE(name) \
    struct name##__ {               \
        int unused;                 \
    };                              \
    using name = name##__*

using HANDLE = void*;
using HGDIOBJ = void*;
// Each of these still converts implicitly to void*, so it can be passed as HANDLE or HGDIOBJ; the
// way back needs a cast.
QORVEL_DECLARE_HANDLE(HWND);
QORVEL_DECLARE_HANDLE(HDC);
QORVEL_DECLARE_HANDLE(HBITMAP);
QORVEL_DECLARE_HANDLE(HBRUSH);
QORVEL_DECLARE_HANDLE(HPEN);
QORVEL_DECLARE_HANDLE(HFONT);
QORVEL_DECLARE_HANDLE(HRGN);
QORVEL_DECLARE_HANDLE(HPALETTE);
QORVEL_DECLARE_HANDLE(HICON);
QORVEL_DECLARE_HANDLE(HMENU);
QORVEL_DECLARE_HANDLE(HINSTANCE);
QORVEL_DECLARE_HANDLE(HHOOK);
QORVEL_DECLARE_HANDLE(HMONITOR);
QORVEL_DECLARE_HANDLE(HKEY);
QORVEL_DECLARE_HANDLE(HRSRC);
QORVEL_DECLARE_HANDLE(HIMAGELIST);
QORVEL_DECLARE_HANDLE(HDWP);
using HCURSOR = HICON;
using HMODULE = HINSTANCE;
using HGLOBAL = HANDLE;

using FARPROC = void (*)();

struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

// Right and bottom are exclusive: the width is right - left, and loops over rows stop before
// bottom.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

// Coordinates are 16 bits wide here, against 32 in POINT, so a conversion from POINT can lose high
// bits.
struct POINTS {
    SHORT x = 0;
    SHORT y = 0;
};

using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

constexpr WORD LOWORD(std::uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
// Takes bits 16 to 31; where uintptr_t is 64 bits wide, the upper half is dropped.
// HIWORD(0x12345678) is 0x1234.
constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(std::uintptr_t v) {
    return static_cast<BYTE>(v & 0xFF);
}
constexpr BYTE HIBYTE(std::uintptr_t v) {
    return static_cast<BYTE>((v >> 8) & 0xFF);
}
constexpr DWORD MAKELONG(WORD lo, WORD hi) {
    // The high word is widened before the shift; as a plain WORD it would be promoted to int, and
    // 0x8000 << 16 does not fit a 32-bit int.
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
    return MAKELONG(lo, hi);
}
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    // The packed value is unsigned before the cast, so with a 64-bit LPARAM it is zero-extended:
    // two words of 0xFFFF give 0xFFFFFFFF, not -1.
    return static_cast<LPARAM>(MAKELONG(lo, hi));
}
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) {
    return static_cast<LRESULT>(MAKELONG(lo, hi));
}
// Signed coordinates packed in an LPARAM (mouse messages).
constexpr int GET_X_LPARAM(LPARAM lp) {
    // The cast to SHORT restores the sign: a low word of 0xFFF6 is -10, where LOWORD alone would
    // give 65526.
    return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)));
}
constexpr int GET_Y_LPARAM(LPARAM lp) {
    return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp)));
}

// Colours: 0x00BBGGRR.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    // Red goes in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211. Surface pixels hold red in
    // bits 16 to 23 instead, so red and blue must be swapped between the two.
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}
// RGB leaves the top byte 0, so it cannot produce this value.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

}  // namespace win
