// The handlers of tab controls, page controls and their pages known by their handles: the page area
// painted from a page-control section chosen by the tab position, each tab from the skin's tab
// sections (the active one drawn last so it overlaps the page frame, the hot one in its hot state),
// and the pages showing the page control's background.
#pragma once

#include <vector>

#include "framework/vcl/tabs.h"
#include "skin/forms/sb_utils.h"

namespace fw {
class TBitmap;
class TFont;
}  // namespace fw

namespace skin {

class TmvSpinWnd;

// ---- Skinned tab geometry and tab painting ---------------------------------------------------------------
// One home for the tab strips of the tab-control handlers here and of the skinned page and tab
// controls: where a skinned tab lies (the selected one enlarged over the page frame), the strip and
// page areas, the row of a tab, and the painting of one tab from the skin's tab sections.

// Tab sides and styles as the window style gives them.
enum TsTabSide { tsdTop = 0, tsdBottom = 1, tsdLeft = 2, tsdRight = 3 };
enum TsTabKind { tkTabs = 0, tkButtons = 1, tkFlatButtons = 2 };

// Tab states for painting.
constexpr int kTabNormal = 0, kTabHot = 1, kTabSelected = 2;

struct TsTabStrip {
    int Side = tsdTop;
    int Kind = tkTabs;
    int Width = 0;
    int Height = 0;
    int TabCount = 0;
    int RowCount = 1;
    // The display rectangle the strip and the page area are cut at.
    win::RECT Display{0, 0, 0, 0};

    // The skinned rectangle of a tab with the native rectangle Native: buttons and empty tabs keep
    // theirs; the selected tab grows over the page frame, the others reach down to it.
    win::RECT SkinTabRect(const win::RECT& Native, bool Active) const;
    // The strip behind the tabs and the area painted with the page section.
    win::RECT TabsRect() const;
    win::RECT PageRect() const;
    // The row (1 nearest the edge ... RowCount) of a tab with the native rectangle Native.
    int TabRow(const win::RECT& Native) const;
};

// The side (TsTabSide) and kind (TsTabKind) of a tab-control window by its style.
int TabSideOfWindow(win::HWND Wnd);
int TabKindOfWindow(win::HWND Wnd);
// The strip of a tab-control window of W x H; DisplayTopExtra is added to the display rectangle's
// top after the native adjustment.
TsTabStrip ReadTabStrip(win::HWND Wnd, int W, int H, int DisplayTopExtra);
// The native rectangle of a tab (empty for an index out of range).
win::RECT NativeTabRect(win::HWND Wnd, int Index);

// Who paints a tab: the caption and image placement differ a little between them.
enum TsTabPainter { tbpPageControl, tbpTabControl, tbpHandler };

struct TsTabPaint {
    TsTabPainter Painter = tbpHandler;
    TsSkinManager* Manager = nullptr;
    // The control's cache: the background under the tabs (control coordinates).
    fw::TBitmap* Cache = nullptr;
    // Painted into at TabRect + Offset.
    fw::TBitmap* Target = nullptr;
    win::POINT Offset{0, 0};
    TsTabStrip Strip;
    // The skinned rectangle (control coordinates).
    win::RECT TabRect{0, 0, 0, 0};
    int State = kTabNormal;
    // The selected tab in state 2: painted over the page frame, never clipped.
    bool Selected = false;
    // A section of this tab's own (empty: by side and kind).
    std::string TabSkin;
    std::string Caption;
    fw::TFont* Font = nullptr;
    bool Enabled = true;
    bool RightToLeft = false;
    win::HIMAGELIST Images = nullptr;
    int ImageIndex = -1;
    // Section whose colours the caption takes when the skin has no tab sections.
    int FallbackSection = -1;
    // The focus rectangle around the caption (page controls).
    bool FocusRect = false;
};

// The tab section, its border mask and the state actually painted for a request.
struct TsTabSection {
    std::string Name;
    int Index = -1;
    int Mask = -1;
    int State = 0;
};
TsTabSection TabSectionOf(const TsTabPaint& P);
// Paints the tab's background (when the skin has tab sections) and its caption and image.
void PaintSkinTab(const TsTabPaint& P);

// The scroll arrows of a tab strip: the "msctls_updown32" child of the tab control, skinned by a
// spin handler. Keep makes or keeps the handler on the arrows (a handler of another window is
// freed); without arrows the handler is freed. Returns the arrows' window (null: none).
win::HWND FindTabArrows(win::HWND Wnd);
void SyncTabArrows(win::HWND Wnd, TmvSpinWnd*& Handler, TsSkinManager* Manager, const std::string& Section,
                   bool Renew);
void FreeTabArrows(TmvSpinWnd*& Handler);

class TmvTabControlWnd : public TmvMainWnd {
    FW_CLASS(TmvTabControlWnd, TmvMainWnd)
public:
    TmvTabControlWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                     const std::string& SkinSection, bool Repaint);
    ~TmvTabControlWnd() override;
    void mvWndProc(fw::TMessage& Message) override;
    virtual win::RECT ClientRect();
    virtual win::RECT PageRect();

    void MV_WMPaint(win::HDC DC);
    int TabCount() const;
    int ActiveTabIndex() const;
    win::RECT TabRect(int Index) const;
    win::RECT TabsRect();
    int TabRow(int Index);
    // 0 top, 1 bottom, 2 left, 3 right.
    int TabPosition() const;
    // 0 tabs, 1 buttons, 2 flat buttons.
    int Style() const;
    TsTabStrip Strip() const;
    win::RECT SkinTabRect(int Index, bool Active) const;
    void DrawSkinTabs();
    // Paints tab Index at its skinned rectangle moved by Offset into Target.
    void DrawSkinTab(int Index, int State, fw::TBitmap* Target, win::POINT Offset = {0, 0});
    // Skins the tab strip's scroll arrows (or lets their handler go when there are none).
    void CheckUpDown();

    // The tab under the mouse, -1 when none.
    int HotTab = -1;
    // The spin handler of the scroll arrows, null without arrows.
    TmvSpinWnd* ArrowsHandler = nullptr;

protected:
    bool HandleCommonCommands(fw::TMessage& Message);
    void TrackMouse(win::LPARAM LParam);
};

class TmvPageControlWnd : public TmvTabControlWnd {
    FW_CLASS(TmvPageControlWnd, TmvTabControlWnd)
public:
    TmvPageControlWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                      const std::string& SkinSection, bool Repaint);
    void Attach(bool Repaint) override;
    void mvWndProc(fw::TMessage& Message) override;
    void InitPages();
};

class TmvPageWnd : public TmvMainWnd {
    FW_CLASS(TmvPageWnd, TmvMainWnd)
public:
    TmvPageWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
               const std::string& SkinSection, bool Repaint);
    void mvWndProc(fw::TMessage& Message) override;
    void MV_WMEraseBKGnd(win::HDC DC);

    fw::TTabSheet* HostSheet = nullptr;
};

// A reduced handler of a tab control: it keeps the window's own painting out (the cache is only kept
// at the window's size) and, inside a skinned dialog, copies the cache's bands above and left of the
// display rectangle over the non-client paint.
class TmvTabWnd : public TmvMainWnd {
    FW_CLASS(TmvTabWnd, TmvMainWnd)
public:
    using TmvMainWnd::TmvMainWnd;
    void mvWndProc(fw::TMessage& Message) override;

    void MV_WMPaint();
    void MV_WMNCPaint();
    // Sizes the cache to the window (nothing is painted into it).
    void PrepareCache();
    // The client rectangle through TCM_ADJUSTRECT, its top 2 pixels lower.
    win::RECT DisplayRect() const;
};

// The page handlers made by page-control handlers; freed with the windows unit.
extern std::vector<TmvPageWnd*>* PageWndList;
void FreePageWndList();

}  // namespace skin
