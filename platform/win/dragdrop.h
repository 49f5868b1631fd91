// Files dropped on a window: a window registers with DragAcceptFiles, a drop reaches it as
// WM_DROPFILES (wParam = HDROP), and the window reads the names with DragQueryFile and frees the
// drop with DragFinish. A display (the X presenter's drag-and-drop protocol) and tests hand drops in
// through presenter::DropFiles, the one input path for drops.
#pragma once

#include <string>
#include <vector>

#include "platform/win/winuser.h"

namespace win {

QORVEL_DECLARE_HANDLE(HDROP);

// Sets (accept) or clears WS_EX_ACCEPTFILES of the window.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFFFFFF: the number of files. Otherwise the length of file `index` without the
// terminating null (buffer null), or the characters copied into `buffer` (at most size - 1, then a
// null; a name is never cut inside a UTF-8 sequence). 0 for a bad handle or index.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
inline UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    return DragQueryFile(drop, index, buffer, size);
}
// The drop point in the client coordinates of the target window; TRUE when it lies in the client
// area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
// Frees the drop; the handle is dead afterwards.
void DragFinish(HDROP drop);
// Drops not yet finished (tests check that every receiver calls DragFinish).
std::size_t PendingDrops();

namespace presenter {
// The window that takes a drop at a screen point: the window under it or its nearest ancestor
// with WS_EX_ACCEPTFILES, enabled. Null when none does.
HWND DropTargetAt(POINT screen);
// Drops files (UTF-8 paths) at a screen point: WM_DROPFILES is posted to the drop target with a
// new HDROP. Returns the target, null (nothing posted) when no window takes files there or the
// list is empty.
HWND DropFiles(POINT screen, const std::vector<std::string>& paths);
}  // namespace presenter

namespace detail {
void ResetDrops();  // ResetPlatformState: drops nobody finished are forgotten
}  // namespace detail

}  // namespace win
