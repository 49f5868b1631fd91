// Small painting helpers shared by the handlers of the simple window classes (statics, buttons,
// check boxes, panels, spins, track bars, size grips).
#pragma once

#include <string>

#include "platform/win/winuser.h"
#include "skin/core/messages.h"

namespace fw {
class TBitmap;
class TCanvas;
}  // namespace fw

namespace skin {

class TsCommonData;

/// The window's style and extended style.
win::DWORD WndStyle(win::HWND Wnd);
/// The window's extended style (GWL_EXSTYLE).
win::DWORD WndExStyle(win::HWND Wnd);

/// Gives Canvas a copy of the window's font (WM_GETFONT); the window's own font handle is never
/// taken over. Nothing when the window uses the system font.
void TakeWindowFont(fw::TCanvas* Canvas, win::HWND Wnd);

/// The skin data's cache bitmap, made (32 bits) when missing and sized to Width x Height.
fw::TBitmap* SizedCache(TsCommonData* SkinData, int Width, int Height);

/// Copies the first Width x Height pixels of Bitmap to DC at (0, 0).
void CopyToDC(win::HDC DC, fw::TBitmap* Bitmap, int Width, int Height);

/// The look of a disabled image: 40 % of it kept over the parent's background under it (the
/// parent's cache at Origin plus the cache info's offset, key pixels skipped) or, without a parent
/// cache, every pixel moved 60 % of the way toward the fill colour.
void DimDisabled(fw::TBitmap* Bitmap, const TCacheInfo& ParentCache, win::POINT Origin);

/// Switches drawing of a window off for its lifetime and back on at its end.
class TRedrawOff {
public:
    /// Switches drawing of Wnd off (WM_SETREDRAW false).
    explicit TRedrawOff(win::HWND Wnd) : wnd_(Wnd) { win::SendMessage(wnd_, win::WM_SETREDRAW, 0, 0); }
    /// Switches drawing of the window on again (WM_SETREDRAW true).
    ~TRedrawOff() { win::SendMessage(wnd_, win::WM_SETREDRAW, 1, 0); }
    TRedrawOff(const TRedrawOff&) = delete;
    TRedrawOff& operator=(const TRedrawOff&) = delete;

private:
    win::HWND wnd_;
};

/// A device context for painting: the given one, or the window DC (GetWindowDC) or client DC (GetDC)
/// of the window, released at the end.
class TPaintTarget {
public:
    /// Takes DC when Given is not null, otherwise gets the window DC of Wnd (WindowDC) or its client DC.
    TPaintTarget(win::HWND Wnd, win::HDC Given, bool WindowDC);
    /// Releases the device context it got; a given one is left alone.
    ~TPaintTarget();
    TPaintTarget(const TPaintTarget&) = delete;
    TPaintTarget& operator=(const TPaintTarget&) = delete;
    /// The device context to paint on.
    win::HDC DC() const { return dc_; }

private:
    win::HWND wnd_;
    win::HDC dc_;
    bool own_;
};

}  // namespace skin
