// The handler of a list view known by its handle: everything of the edit handler, the skin's
// colours for the list, thumb dragging turned into direct list scrolling, and the list's header
// child painted from the skin (section "COLHEADER", else "BUTTON") with hot and pressed columns,
// sort arrows from the scroll-button glyphs, the column text and the column image.
#pragma once

#include "framework/vcl/listview.h"
#include "skin/windows/edit_wnd.h"

namespace skin {

/// The handler of a list view known by its handle: an edit handler's frame and bars and the skin's colours,
/// thumb dragging turned into direct scrolling, and the header child painted from the skin (section
/// "COLHEADER", else "BUTTON"). Its creator owns it.
class TmvListViewWnd : public TmvEditWnd {
    FW_CLASS(TmvListViewWnd, TmvEditWnd)
public:
    /// Makes the handler; the list's header window is subclassed when it is attached.
    TmvListViewWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                   const std::string& SkinSection, bool Repaint);
    /// Gives the header window its own procedure back.
    ~TmvListViewWnd() override;
    /// Keeps the list's own colours.
    void SaveStdParams() override;
    /// Gives the list its own colours back.
    void RestoreStdParams() override;
    /// Gives the list the skin's background and font colours.
    void SetSkinParams() override;
    /// The list's messages as an edit handler's, thumb tracking scrolling the list at once and header changes
    /// repainting the header.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;

    /// The header window's messages: painting the columns from the skin, hot and pressed columns following
    /// the mouse; the rest passed to the header's own procedure.
    void HeaderWndProc(fw::TMessage& Message);
    /// Paints every header column into DC (0: the header's own window DC).
    void PaintHeader(win::HDC DC);
    /// One column (Index -2: the empty part right of the last column) at R of the header.
    void ColumnSkinPaint(const win::RECT& R, int Index, win::HDC DC);
    /// The rectangle of the header item shown at display Position.
    void GetHeaderColumnRect(int Position, win::RECT& R);
    /// How the list shows its items (icons, small icons, list or report).
    fw::TViewStyle ViewStyle() const;
    /// Header columns are always hot-tracked.
    bool HotTrack() const { return true; }
    /// The width of all the list's columns together, in pixels (0 for a list that is not the framework's).
    int AllColWidth() const;

    win::HWND HeaderWnd = nullptr;  ///< The list's header window (null when it has none).
    win::WNDPROC HeaderProcThunk;   ///< The procedure standing for the handler on the header window.
    /// The header window's own procedure, called for what the handler does not paint.
    win::WNDPROC PrevHeaderProc;
    int PressedColumn = -1;  ///< The index of the header column held down, -1 for none.
    int HotColumn = -1;      ///< The index of the header column under the mouse, -1 for none.

private:
    void SubclassHeader(win::HWND Header);
    void ReleaseHeader();
    bool ThumbTrack(fw::TMessage& Message);
    void AfterEdit(win::UINT Msg, fw::TMessage& Message);
    fw::TCustomListView* HostList() const;
};

}  // namespace skin
