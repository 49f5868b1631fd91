// The desktop-composition entries ("dwmapi.dll" in the optional-entry registry): a stand-in with no
// compositor behind it. Whether composition is on is a setting, off by default; while it is on,
// window attributes and the iconic bitmaps given for the taskbar are recorded per window so that
// tests can read them. While it is off every entry but DwmIsCompositionEnabled fails with
// DWM_E_COMPOSITIONDISABLED.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/win/winuser.h"

namespace win {

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DWM_E_COMPOSITIONDISABLED = static_cast<HRESULT>(0x80263001u);
constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

constexpr DWORD DWMWA_NCRENDERING_ENABLED = 1;
constexpr DWORD DWMWA_NCRENDERING_POLICY = 2;
constexpr DWORD DWMWA_TRANSITIONS_FORCEDISABLED = 3;
constexpr DWORD DWMWA_FORCE_ICONIC_REPRESENTATION = 7;
constexpr DWORD DWMWA_HAS_ICONIC_BITMAP = 10;
constexpr DWORD DWMWA_DISALLOW_PEEK = 11;
constexpr DWORD DWM_SIT_DISPLAYFRAME = 0x00000001;
constexpr UINT WM_DWMCOMPOSITIONCHANGED = 0x031E;

HRESULT DwmIsCompositionEnabled(BOOL* enabled);
HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD attribute, const void* data, DWORD size);
HRESULT DwmInvalidateIconicBitmaps(HWND hwnd);
HRESULT DwmSetIconicThumbnail(HWND hwnd, HBITMAP bitmap, DWORD flags);
HRESULT DwmSetIconicLivePreviewBitmap(HWND hwnd, HBITMAP bitmap, POINT* offset, DWORD flags);

namespace composition {

// Switches composition on or off; a change is told to every top-level window
// (WM_DWMCOMPOSITIONCHANGED).
void SetEnabled(bool enabled);
bool Enabled();

struct IconicBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // top-down rows, as the bitmap held them
    POINT offset{};                     // live preview: where it stands
    DWORD flags = 0;
};

struct WindowRecord {
    std::map<DWORD, std::vector<BYTE>> attributes;  // the bytes last set, by attribute
    int invalidations = 0;                          // DwmInvalidateIconicBitmaps calls
    int thumbnails = 0;                             // DwmSetIconicThumbnail calls
    int previews = 0;                               // DwmSetIconicLivePreviewBitmap calls
    IconicBitmap thumbnail;                         // the last of each
    IconicBitmap livePreview;
};

// What was recorded for a window (empty for a window never named).
WindowRecord Record(HWND hwnd);
void ClearRecords();

}  // namespace composition
}  // namespace win
