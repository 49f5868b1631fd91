// The handler of a tree view known by its handle: the edit handler's frame and scroll bars, with the
// tree's background painted from its skin section and the skin's colours given to the tree.
//
// TmvVirtualTreeViewWnd serves a virtual tree view of another maker, known only by the names of its
// published properties and events: it colours the tree and its header, paints the header columns
// from the skin through the tree's header-drawing events, and composes the tree for WM_PRINT.
#pragma once

#include "framework/rtl/typinfo.h"
#include "skin/windows/edit_wnd.h"

namespace skin {

class TmvTreeViewWnd : public TmvEditWnd {
    FW_CLASS(TmvTreeViewWnd, TmvEditWnd)
public:
    using TmvEditWnd::TmvEditWnd;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void mvWndProc(fw::TMessage& Message) override;

private:
    void OnEraseBkgnd(fw::TMessage& Message);
};

// The virtual tree's header-drawing types, as its events declare them.
using THeaderPaintElements = unsigned;
constexpr THeaderPaintElements hpeBackground = 0x01;
constexpr THeaderPaintElements hpeDropMark = 0x02;
constexpr THeaderPaintElements hpeHeaderGlyph = 0x04;
constexpr THeaderPaintElements hpeSortGlyph = 0x08;
constexpr THeaderPaintElements hpeText = 0x10;
enum TDropMarkMode { dmmNone, dmmLeft, dmmRight };

struct THeaderPaintInfo {
    fw::TCanvas* TargetCanvas = nullptr;
    fw::TPersistent* Column = nullptr;  // null: the area right of the columns
    win::RECT PaintRectangle{};
    win::RECT TextRectangle{};
    bool IsHoverIndex = false;
    bool IsDownIndex = false;
    TDropMarkMode DropMark = dmmNone;
    bool ShowSortGlyph = false;
    win::POINT SortGlyphPos{};
};

using TAdvancedHeaderPaintEvent =
    fw::TMethod<void(fw::TPersistent* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements Elements)>;
using THeaderPaintQueryElementsEvent =
    fw::TMethod<void(fw::TPersistent* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements& Elements)>;

class TmvVirtualTreeViewWnd : public TmvEditWnd {
    FW_CLASS(TmvVirtualTreeViewWnd, TmvEditWnd)
public:
    using TmvEditWnd::TmvEditWnd;
    void SaveStdParams() override;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void mvWndProc(fw::TMessage& Message) override;

    // The negative size of the window's own border.
    win::SIZE GetBorderDimensions() const;
    // The header-drawing handlers installed into the tree's unassigned events.
    void AdvancedHeaderDraw(fw::TPersistent* Sender, THeaderPaintInfo& PaintInfo,
                            THeaderPaintElements Elements);
    void HeaderDrawQueryElements(fw::TPersistent* Sender, THeaderPaintInfo& PaintInfo,
                                 THeaderPaintElements& Elements);

    fw::TColor SavedCompressedTextColor = 0;
    fw::TColor SavedFileTextColor = 0;
    fw::TColor SavedFolderTextColor = 0;
    bool SavedHeaderOwnerDraw = false;
    fw::PPropInfo EventPropInfo = nullptr;

private:
    void OnNCPaint(fw::TMessage& Message);
    void OnPrint(fw::TMessage& Message);
    void PrepareOnce(bool BorderMode);
};

}  // namespace skin
