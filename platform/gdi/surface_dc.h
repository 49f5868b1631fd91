// Device contexts that draw into a window's area of a top-level surface, and the screen facts the
// windowing layer keeps (screen size, work area). Used by the windowing layer to implement GetDC,
// GetWindowDC and BeginPaint; callers then use the DC like any other.
//
// Coordinates: a surface DC's device space starts at `deviceOrigin` of the surface bitmap, so device
// point (0,0) is surface pixel deviceOrigin. The system clip region is in SURFACE coordinates (it is
// the window's visible region: window area minus clipped children/siblings, update region, ...).
// Drawing is limited to the surface, the system clip and the DC's own clip region (SelectClipRgn,
// IntersectClipRect ..., kept in device coordinates). GetClipBox reports the intersection in logical
// coordinates; GetClipRgn reports the DC's own clip region intersected with the system clip, in device
// coordinates (0 when the DC has no clip region of its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/gdi/gdi.h"

namespace win {

// The surface must be a bitmap (normally a 32-bit top-down DIB section) that outlives... nothing: the
// DC keeps the bitmap's memory alive itself, even if the bitmap handle is deleted. systemClip may be
// null (no system clip: the whole surface); the region is copied. Returns null on a bad bitmap.
// SelectObject of a bitmap into a surface DC fails (returns null).
HDC CreateSurfaceDC(HBITMAP surface, POINT deviceOrigin, HRGN systemClip);
// The same with the system clip given as the union of `count` rectangles (surface coordinates; they
// may overlap; none is an empty clip), without a region object made and deleted for it.
HDC CreateSurfaceDCFromRects(HBITMAP surface, POINT deviceOrigin, const RECT* clipRects, std::size_t count);
// Replaces the system clip (copied; null = whole surface). The DC's own clip region is kept.
BOOL SetSurfaceDCSystemClip(HDC dc, HRGN systemClip);
// Moves the device origin (a window moved within its top-level surface).
BOOL SetSurfaceDCOrigin(HDC dc, POINT deviceOrigin);
// Points the DC at another surface (a top-level surface was resized and re-created).
BOOL SetSurfaceDCSurface(HDC dc, HBITMAP surface);
// Resets the DC's drawing state (objects, colours, modes, origins, own clip region, saved states)
// to the defaults of a fresh DC, keeping surface, origin and system clip (a DC taken from a cache).
BOOL ResetSurfaceDC(HDC dc);
// Runs `prepare` once, just before the DC's pixels are first drawn on or read (also for its clip
// box); a DC given back unused never runs it.
BOOL SetSurfaceDCBeforeFirstUse(HDC dc, std::function<void()> prepare);
// A 32-bit top-down DIB section of zeros whose memory is taken only where it is first written:
// for a surface that is seldom drawn whole, such as the screen's copy, which a text measurement
// alone never touches. Other large bitmaps are backed at once, as they are about to be painted.
HBITMAP CreateSparseSurface(int width, int height, std::uint32_t** bits);
// True for DCs made by CreateSurfaceDC.
BOOL IsSurfaceDC(HDC dc);
// The surface bitmap a DC draws into (a surface DC's surface, a memory DC's selected bitmap).
HBITMAP GetDCSurface(HDC dc);
// GetBitmapChangeStamp(GetDCSurface(dc)) in one call (asked at every window DC taken and given back).
std::uint64_t GetDCSurfaceChangeStamp(HDC dc);
// Where the object behind a live handle is kept among the drawing layer's objects: a number from 1
// up, read off the handle value alone (no look-up), that no two live objects share; an object made
// after one was deleted may be given its number, never its handle value. Meaningless for a handle of
// no object: keep the handle beside the number to tell. Lets a caller file facts about its DCs by
// number instead of hashing handle values.
std::size_t GetHandleSlot(HGDIOBJ h);

// Screen facts: the screen size (GetDeviceCaps HORZRES/VERTRES, SM_CXSCREEN/SM_CYSCREEN, virtual screen
// metrics) and the work area (SPI_GETWORKAREA, SM_CXFULLSCREEN ...). Defaults 1920x1080, work area the
// whole screen. Setting the screen size also resets the work area to the whole screen.
void SetScreenSize(int width, int height);
SIZE GetScreenSize();
// A change of the work area is told to the windows (WM_SETTINGCHANGE with SPI_SETWORKAREA).
void SetWorkArea(const RECT& area);
RECT GetWorkArea();

}  // namespace win
