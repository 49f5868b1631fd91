/*
 * Records what programs ask of desktop composition instead of drawing anything. One shared state
 * holds the on/off switch and a record per window; the setters check the switch first, then the
 * arguments, and store copies of the bytes or pixels. SetEnabled flips the switch and broadcasts
 * the change, and Record hands out a copy of what was stored. Turning composition off keeps the
 * records; ClearRecords drops them.
 */
#include "platform/win/dwm.h"

#include <cstring>

#include "platform/sys/optional_entries.h"

namespace win {
namespace {

struct DwmState {
    bool enabled = false;
    std::map<std::uintptr_t, composition::WindowRecord> records;
};

DwmState& Dwm() {
    static DwmState s;
    return s;
}

// Creates an empty record on first use, so a null result means a bad window. The pointer stays
// valid while other windows are added, because std::map does not move its nodes, but not past
// ClearRecords.
composition::WindowRecord* RecordFor(HWND hwnd) {
    if (!IsWindow(hwnd)) return nullptr;
    return &Dwm().records[reinterpret_cast<std::uintptr_t>(hwnd)];
}

// The bitmap's pixels as 32-bit top-down rows; false for a bad handle.
bool ReadBitmap(HBITMAP bitmap, composition::IconicBitmap& out) {
    BITMAP bm;
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
    out.width = bm.bmWidth;
    out.height = bm.bmHeight;
    // Rows of 32-bit pixels need no padding, so width times height elements hold the image: 16 by
    // 8 takes 128.
    out.pixels.assign(static_cast<std::size_t>(bm.bmWidth) * static_cast<std::size_t>(bm.bmHeight), 0);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks GetDIBits for top-down rows; a positive one would give them
    // bottom-up.
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), out.pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return true;
}

const optional::Provider kIsCompositionEnabled{"dwmapi.dll", "DwmIsCompositionEnabled",
                                               optional::AsFarProc(&DwmIsCompositionEnabled)};
const optional::Provider kSetWindowAttribute{"dwmapi.dll", "DwmSetWindowAttribute",
                                             optional::AsFarProc(&DwmSetWindowAttribute)};
const optional::Provider kInvalidateIconicBitmaps{"dwmapi.dll", "DwmInvalidateIconicBitmaps",
                                                  optional::AsFarProc(&DwmInvalidateIconicBitmaps)};
const optional::Provider kSetIconicThumbnail{"dwmapi.dll", "DwmSetIconicThumbnail",
                                             optional::AsFarProc(&DwmSetIconicThumbnail)};
const optional::Provider kSetIconicLivePreviewBitmap{"dwmapi.dll", "DwmSetIconicLivePreviewBitmap",
                                                     optional::AsFarProc(&DwmSetIconicLivePreviewBitmap)};

}  // namespace

HRESULT DwmIsCompositionEnabled(BOOL* enabled) {
    if (!enabled) return E_INVALIDARG;
    *enabled = Dwm().enabled ? TRUE : FALSE;
    return S_OK;
}

HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD attribute, const void* data, DWORD size) {
    if (!Dwm().enabled) return DWM_E_COMPOSITIONDISABLED;
    // One to 64 bytes are accepted, so a 4-byte BOOL passes and 65 bytes are refused.
    if (!data || size == 0 || size > 64) return E_INVALIDARG;
    composition::WindowRecord* r = RecordFor(hwnd);
    if (!r) return E_INVALIDARG;
    const auto* bytes = static_cast<const BYTE*>(data);
    r->attributes[attribute].assign(bytes, bytes + size);
    return S_OK;
}

HRESULT DwmInvalidateIconicBitmaps(HWND hwnd) {
    if (!Dwm().enabled) return DWM_E_COMPOSITIONDISABLED;
    composition::WindowRecord* r = RecordFor(hwnd);
    if (!r) return E_INVALIDARG;
    ++r->invalidations;
    return S_OK;
}

HRESULT DwmSetIconicThumbnail(HWND hwnd, HBITMAP bitmap, DWORD flags) {
    if (!Dwm().enabled) return DWM_E_COMPOSITIONDISABLED;
    composition::WindowRecord* r = RecordFor(hwnd);
    composition::IconicBitmap image;
    // Both checks come before any change to the thumbnail or its count, so a bad bitmap leaves the
    // previous image in place.
    if (!r || !ReadBitmap(bitmap, image)) return E_INVALIDARG;
    image.flags = flags;
    r->thumbnail = std::move(image);
    ++r->thumbnails;
    return S_OK;
}

HRESULT DwmSetIconicLivePreviewBitmap(HWND hwnd, HBITMAP bitmap, POINT* offset, DWORD flags) {
    if (!Dwm().enabled) return DWM_E_COMPOSITIONDISABLED;
    composition::WindowRecord* r = RecordFor(hwnd);
    composition::IconicBitmap image;
    if (!r || !ReadBitmap(bitmap, image)) return E_INVALIDARG;
    image.flags = flags;
    // Without an offset the image keeps its default of (0, 0).
    if (offset) image.offset = *offset;
    r->livePreview = std::move(image);
    ++r->previews;
    return S_OK;
}

namespace composition {

void SetEnabled(bool enabled) {
    if (Dwm().enabled == enabled) return;
    // Set before the broadcast, so a handler that calls DwmIsCompositionEnabled gets the new
    // value.
    Dwm().enabled = enabled;
    SendMessage(HWND_BROADCAST, WM_DWMCOMPOSITIONCHANGED, 0, 0);
}

bool Enabled() {
    return Dwm().enabled;
}

WindowRecord Record(HWND hwnd) {
    // Uses find rather than RecordFor, so asking about a window does not create a record for it.
    auto it = Dwm().records.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == Dwm().records.end() ? WindowRecord{} : it->second;
}

void ClearRecords() {
    Dwm().records.clear();
}

}  // namespace composition
}  // namespace win
