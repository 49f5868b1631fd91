// Image lists: a row of equally sized images, each with an optional 1-bit mask and, in 32-bit
// lists, per-pixel alpha. Callers add bitmaps (several images side by side), bitmaps keyed by a
// transparent colour, and icons; they draw one image with a background or transparently,
// blended with a colour or with the destination, and take images back as icons.
//
// A list is a handle from a table whose values never come back: calls on a destroyed list fail
// (return 0, -1 or null). Images are kept as straight (not premultiplied) 32-bit pixels; lists of
// fewer bits drop the alpha bytes.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/sys/wintypes.h"

namespace win {

// Creation flags.
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;
constexpr UINT ILC_PALETTE = 0x0800;
constexpr UINT ILC_MIRROR = 0x2000;

// Colours of the background and of the blend.
constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;
constexpr COLORREF CLR_HILIGHT = CLR_DEFAULT;

// Drawing styles.
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;
constexpr UINT ILD_IMAGE = 0x0020;
constexpr UINT ILD_ROP = 0x0040;
constexpr UINT ILD_BLEND25 = 0x0002;
constexpr UINT ILD_BLEND50 = 0x0004;
constexpr UINT ILD_OVERLAYMASK = 0x0F00;
constexpr UINT ILD_PRESERVEALPHA = 0x1000;
constexpr UINT ILD_SCALE = 0x2000;
constexpr UINT ILD_DPISCALE = 0x4000;
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_FOCUS = ILD_BLEND25;
constexpr UINT ILD_BLEND = ILD_BLEND50;
constexpr UINT INDEXTOOVERLAYMASK(UINT i) {
    return i << 8;
}

// Drawing states (IMAGELISTDRAWPARAMS::fState).
constexpr DWORD ILS_NORMAL = 0x00;
constexpr DWORD ILS_GLOW = 0x01;
constexpr DWORD ILS_SHADOW = 0x02;
constexpr DWORD ILS_SATURATE = 0x04;
constexpr DWORD ILS_ALPHA = 0x08;

// ImageList_Copy.
constexpr UINT ILCF_MOVE = 0x0;
constexpr UINT ILCF_SWAP = 0x1;

struct IMAGEINFO {
    HBITMAP hbmImage = nullptr;  // the list's images, one below the other (owned by the list)
    HBITMAP hbmMask = nullptr;   // their masks (1 bit), null for a list without masks
    int Unused1 = 0;
    int Unused2 = 0;
    RECT rcImage{};  // the image's rectangle in both bitmaps
};

struct IMAGELISTDRAWPARAMS {
    DWORD cbSize = sizeof(IMAGELISTDRAWPARAMS);
    HIMAGELIST himl = nullptr;
    int i = 0;
    HDC hdcDst = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;       // 0: the image's width
    int cy = 0;       // 0: the image's height
    int xBitmap = 0;  // offset inside the image
    int yBitmap = 0;
    COLORREF rgbBk = CLR_DEFAULT;
    COLORREF rgbFg = CLR_DEFAULT;
    UINT fStyle = ILD_NORMAL;
    DWORD dwRop = 0;
    DWORD fState = ILS_NORMAL;
    DWORD Frame = 0;  // ILS_ALPHA: the constant alpha 0..255
    COLORREF crEffect = 0;
};

// Null when the size is not positive or too large.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// A new list with copies of every image, the flags, size and background colour.
HIMAGELIST ImageList_Duplicate(HIMAGELIST list);

int ImageList_GetImageCount(HIMAGELIST list);
// Grows with blank images or drops images from the end.
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Changes the image size; removes every image.
BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy);
// The flags given at creation (ILC_*), 0 for an unknown list.
UINT ImageList_GetFlags(HIMAGELIST list);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);  // returns the old one
COLORREF ImageList_GetBkColor(HIMAGELIST list);                  // CLR_NONE for an unknown list

// Appends the images of `image` (its width div cx images; at least one), with `mask` (1 = the
// pixel is transparent; null: every pixel opaque). Returns the index of the first new image or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As Add, the mask made from the pixels of colour `mask`; in a masked list those pixels become
// black in the stored image.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
// Replaces image `index` by the icon (scaled to the list size), or appends it when index is -1.
// Returns the index or -1.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
    return ImageList_ReplaceIcon(list, -1, icon);
}
// Replaces image `index` by the first image of `image` with `mask`.
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
// Removes image `index`; -1 removes every image.
BOOL ImageList_Remove(HIMAGELIST list, int index);
inline BOOL ImageList_RemoveAll(HIMAGELIST list) {
    return ImageList_Remove(list, -1);
}
// Within one list: moves image iSrc over iDst (ILCF_MOVE) or swaps them (ILCF_SWAP).
BOOL ImageList_Copy(HIMAGELIST dst, int iDst, HIMAGELIST src, int iSrc, UINT flags);
// Makes image `image` the overlay `overlay` (1..15) drawn by INDEXTOOVERLAYMASK(overlay).
BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay);

// Draws image `index` at (x, y). Background (CLR_DEFAULT: the list's; CLR_NONE: none): where the
// mask is set, or under alpha, unless the style holds ILD_TRANSPARENT. ILD_BLEND25/ILD_BLEND50 mix
// 25 or 50 percent of the foreground colour (CLR_DEFAULT: the highlight colour) into the image;
// with CLR_NONE the image is drawn that much transparent instead. ILD_MASK draws the mask (white
// where it is set, black elsewhere); ILD_IMAGE draws the pixels without mask or alpha.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk,
                      COLORREF fg, UINT style);
// Also ILS_ALPHA (Frame: constant alpha) and ILS_SATURATE (grey).
BOOL ImageList_DrawIndirect(const IMAGELISTDRAWPARAMS* params);

// A new icon of the list size from image `index` (the caller destroys it); null when there is none.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
inline HICON ImageList_ExtractIcon(HINSTANCE, HIMAGELIST list, int index) {
    return ImageList_GetIcon(list, index, 0);
}
BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);

// Test access: the stored pixel (0xAARRGGBB, straight alpha) and mask bit of one image.
bool ImageList_PeekPixel(HIMAGELIST list, int index, int x, int y, std::uint32_t* pixel, bool* masked);

}  // namespace win
