// The messages of a live skinned form that its provider answers itself: sizing, snapping and the
// maximized placement, the caption's mouse (title buttons, icon, double clicks, the outline drag of
// the border resize mode), system commands and menus, activation, showing and caption changes.
#pragma once

#include "framework/vcl/controls.h"
#include "platform/sys/wintypes.h"

namespace skin {

class TsSkinProvider;

/// The provider's message handlers (a friend of the provider).
struct FormMessages {
    /// Handles Message for the skinned provider; true when it is done (consumed or passed on).
    static bool Handle(TsSkinProvider& P, fw::TMessage& Message);
    /// Called with the answer of the skinned hit test: records the edge an outline drag sizes.
    static void HitTested(TsSkinProvider& P, win::LRESULT Code);
    /// After CM_MOUSEWHEEL went on unanswered (Result 0): the wheel goes to the skinned scroll box
    /// under the mouse when its AutoMouseWheel is set; Result 1 when it scrolled.
    static void MouseWheel(TsSkinProvider& P, fw::TMessage& Message);
};

/// Value := Edge - Size when Value + Size lies strictly closer than Buffer to Edge.
void SnapEdge(int& Value, int Edge, int Size, int Buffer);

/// Makes a window layered and nearly transparent (true when it was not layered before), or takes
/// the layered style and the visible style away (Layered false).
bool DoLayered(win::HWND Wnd, bool Layered);

/// The state of the outline drag (one per process).
struct TOutlineDrag {
    bool InProcess = false;       ///< A drag is running.
    bool Capture = false;         ///< Captured, the first mouse move is still to come.
    bool MoveMode = true;         ///< True: moves the form; false: sizes it.
    int Direction = 0;            ///< Hit-test code of the dragged edge (10 to 17), 0 when none.
    win::HWND DeskWnd = nullptr;  ///< The desktop window drawn on.
    win::HDC DC = nullptr;        ///< The desktop's device context drawn on.
    int SavedDC = 0;              ///< The saved state of DC.
    /// The outline, in screen coordinates.
    ///@{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // the outline, screen coordinates
    ///@}
    /// The last mouse position, in screen coordinates.
    ///@{
    int X = 0, Y = 0;  // the last mouse position
    ///@}
    /// The smallest size of the form, in pixels.
    ///@{
    int MinWidth = 0, MinHeight = 0;
    ///@}
};

}  // namespace skin
