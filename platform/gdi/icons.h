// Icons from icon files, icon resources and the system's own pictures: LoadIcon, LoadImage,
// CopyImage, and the reading of ".ico" data with the choice of the image nearest a wanted size.
// Included by gdi.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sys/wintypes.h"

namespace win {

// System icons (LoadIcon with a null instance). Each is drawn once and shared.
inline const LPCSTR IDI_APPLICATION = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32512));
inline const LPCSTR IDI_HAND = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32513));
inline const LPCSTR IDI_QUESTION = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32514));
inline const LPCSTR IDI_EXCLAMATION = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32515));
inline const LPCSTR IDI_ASTERISK = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32516));
inline const LPCSTR IDI_WINLOGO = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32517));
inline const LPCSTR IDI_WARNING = IDI_EXCLAMATION;
inline const LPCSTR IDI_ERROR = IDI_HAND;
inline const LPCSTR IDI_INFORMATION = IDI_ASTERISK;

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;

constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_MONOCHROME = 0x0001;
constexpr UINT LR_COPYRETURNORG = 0x0004;
constexpr UINT LR_COPYDELETEORG = 0x0008;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_LOADTRANSPARENT = 0x0020;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_VGACOLOR = 0x0080;
constexpr UINT LR_LOADMAP3DCOLORS = 0x1000;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_COPYFROMRESOURCE = 0x4000;
constexpr UINT LR_SHARED = 0x8000;

// A system icon (instance null: IDI_*) or the program's icon resource (type RT_GROUP_ICON, the whole
// ".ico" file) at SM_CXICON x SM_CYICON. Shared: DestroyIcon leaves it alone. Null when missing.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
inline HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    return LoadIcon(instance, name);
}

// IMAGE_ICON: an icon resource, a system icon (null instance) or, with LR_LOADFROMFILE, an ".ico"
// file, at cx x cy (0: SM_CXICON/SM_CYICON with LR_DEFAULTSIZE, else the first image's own size);
// the image nearest that size is chosen and scaled to it. IMAGE_BITMAP: a bitmap resource or, with
// LR_LOADFROMFILE, a ".bmp" file. LR_SHARED icons are shared. Null on any failure.
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
inline HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    return LoadImage(instance, name, type, cx, cy, flags);
}

// A copy of an icon or bitmap at cx x cy (0: its own size). With LR_COPYFROMRESOURCE a shared icon
// of an icon resource is made again from the image of that resource nearest the new size.
// LR_COPYDELETEORG destroys the original. Null on failure.
HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags);

// Icons of ".ico" data (the whole file). Images stored as PNG inside the file are left out.
// The number of images (0 when the data is not icon data).
int IconImageCount(const void* data, std::size_t size);
// The index of the image nearest cx x cy (the exact size, else the nearest by width and height with
// the larger preferred on a tie; then the most colours); -1 when none. cx 0: the first image.
int ChooseIconImage(const void* data, std::size_t size, int cx, int cy);
// A new icon of image `index` of the data, scaled to cx x cy (0: its own size). Null when the data
// is damaged or the image is unusable.
HICON CreateIconFromIcoData(const void* data, std::size_t size, int index, int cx, int cy);

// A new icon from straight-alpha pixels 0xAARRGGBB (rows top-down; alpha 0 is transparent),
// scaled to cx x cy (0: w x h). Null for a bad size.
HICON CreateIconFromPixels(int w, int h, const std::uint32_t* pixels, int cx, int cy);

}  // namespace win
