// The handler of a list view known by its handle: everything of the edit handler, the skin's
// colours for the list, thumb dragging turned into direct list scrolling, and the list's header
// child painted from the skin (section "COLHEADER", else "BUTTON") with hot and pressed columns,
// sort arrows from the scroll-button glyphs, the column text and the column image.
#pragma once

#include "framework/vcl/listview.h"
#include "skin/windows/edit_wnd.h"

namespace skin {

class TmvListViewWnd : public TmvEditWnd {
    FW_CLASS(TmvListViewWnd, TmvEditWnd)
public:
    TmvListViewWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                   const std::string& SkinSection, bool Repaint);
    ~TmvListViewWnd() override;
    void SaveStdParams() override;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void mvWndProc(fw::TMessage& Message) override;

    void HeaderWndProc(fw::TMessage& Message);
    // Paints every header column into DC (0: the header's own window DC).
    void PaintHeader(win::HDC DC);
    // One column (Index -2: the empty part right of the last column) at R of the header.
    void ColumnSkinPaint(const win::RECT& R, int Index, win::HDC DC);
    // The rectangle of the header item shown at display Position.
    void GetHeaderColumnRect(int Position, win::RECT& R);
    fw::TViewStyle ViewStyle() const;
    bool HotTrack() const { return true; }
    int AllColWidth() const;

    win::HWND HeaderWnd = nullptr;
    win::WNDPROC HeaderProcThunk;
    win::WNDPROC PrevHeaderProc;
    int PressedColumn = -1;
    int HotColumn = -1;

private:
    void SubclassHeader(win::HWND Header);
    void ReleaseHeader();
    bool ThumbTrack(fw::TMessage& Message);
    void AfterEdit(win::UINT Msg, fw::TMessage& Message);
    fw::TCustomListView* HostList() const;
};

}  // namespace skin
