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

/// Tab sides and styles as the window style gives them.
enum TsTabSide { tsdTop = 0, tsdBottom = 1, tsdLeft = 2, tsdRight = 3 };
/// The kind of a tab strip: tabs, buttons or flat buttons.
enum TsTabKind { tkTabs = 0, tkButtons = 1, tkFlatButtons = 2 };

/// Tab states for painting.
///@{
constexpr int kTabNormal = 0, kTabHot = 1, kTabSelected = 2;
///@}

/// The geometry of a skinned tab strip: its side and kind, the control's size, its tabs and rows and the
/// display rectangle, from which the tab, strip and page rectangles follow.
struct TsTabStrip {
    int Side = tsdTop;  ///< The side the tabs stand on (TsTabSide).
    int Kind = tkTabs;  ///< The kind of tabs (TsTabKind).
    int Width = 0;      ///< The control's width, in pixels.
    int Height = 0;     ///< The control's height, in pixels.
    int TabCount = 0;   ///< The number of tabs.
    int RowCount = 1;   ///< The number of tab rows.
    /// The display rectangle the strip and the page area are cut at.
    win::RECT Display{0, 0, 0, 0};

    /// The skinned rectangle of a tab with the native rectangle Native: buttons and empty tabs keep
    /// theirs; the selected tab grows over the page frame, the others reach down to it.
    win::RECT SkinTabRect(const win::RECT& Native, bool Active) const;
    /// The strip behind the tabs and the area painted with the page section.
    win::RECT TabsRect() const;
    /// The area painted with the page section, in control coordinates.
    win::RECT PageRect() const;
    /// The row (1 nearest the edge ... RowCount) of a tab with the native rectangle Native.
    int TabRow(const win::RECT& Native) const;
};

/// The side (TsTabSide) and kind (TsTabKind) of a tab-control window by its style.
int TabSideOfWindow(win::HWND Wnd);
/// The kind (TsTabKind) of a tab-control window, by its style.
int TabKindOfWindow(win::HWND Wnd);
/// The strip of a tab-control window of W x H; DisplayTopExtra is added to the display rectangle's
/// top after the native adjustment.
TsTabStrip ReadTabStrip(win::HWND Wnd, int W, int H, int DisplayTopExtra);
/// The native rectangle of a tab (empty for an index out of range).
win::RECT NativeTabRect(win::HWND Wnd, int Index);

/// Who paints a tab: the caption and image placement differ a little between them.
enum TsTabPainter { tbpPageControl, tbpTabControl, tbpHandler };

/// What painting one tab takes: who paints it, the skin, the images painted from and into, the tab's
/// rectangle, state, section, caption, font and image.
struct TsTabPaint {
    TsTabPainter Painter = tbpHandler;  ///< Who paints the tab.
    TsSkinManager* Manager = nullptr;   ///< The skin manager painted with; not owned.
    /// The control's cache: the background under the tabs (control coordinates).
    fw::TBitmap* Cache = nullptr;
    /// Painted into at TabRect + Offset.
    fw::TBitmap* Target = nullptr;
    win::POINT Offset{0, 0};  ///< Where the tab lands in Target, relative to TabRect.
    TsTabStrip Strip;         ///< The strip the tab belongs to.
    /// The skinned rectangle (control coordinates).
    win::RECT TabRect{0, 0, 0, 0};
    int State = kTabNormal;  ///< The state painted: kTabNormal, kTabHot or kTabSelected.
    /// The selected tab in state 2: painted over the page frame, never clipped.
    bool Selected = false;
    /// A section of this tab's own (empty: by side and kind).
    std::string TabSkin;
    std::string Caption;               ///< The tab's caption (UTF-8).
    fw::TFont* Font = nullptr;         ///< The caption's font; not owned (null: the cache canvas's font).
    bool Enabled = true;               ///< Whether the tab is enabled (a disabled tab's caption is greyed).
    bool RightToLeft = false;          ///< Whether the caption is laid out right to left.
    win::HIMAGELIST Images = nullptr;  ///< The image list of the tab images (null for none); not owned.
    int ImageIndex = -1;               ///< The index of the tab's image in Images, -1 for none.
    /// Section whose colours the caption takes when the skin has no tab sections.
    int FallbackSection = -1;
    /// The focus rectangle around the caption (page controls).
    bool FocusRect = false;
};

/// The tab section, its border mask and the state actually painted for a request.
struct TsTabSection {
    std::string Name;  ///< The section's name ("TABTOP" ... or the tab's own).
    int Index = -1;    ///< The section's index in the skin, -1 when the skin lacks it.
    int Mask = -1;     ///< The index of the section's border mask, -1 for none.
    int State = 0;     ///< The state painted (the section may lack the one asked for).
};
/// The section, border mask and state that paint the tab P asks for.
TsTabSection TabSectionOf(const TsTabPaint& P);
/// Paints the tab's background (when the skin has tab sections) and its caption and image.
void PaintSkinTab(const TsTabPaint& P);

/// The scroll arrows of a tab strip: the "msctls_updown32" child of the tab control, skinned by a
/// spin handler. Keep makes or keeps the handler on the arrows (a handler of another window is
/// freed); without arrows the handler is freed. Returns the arrows' window (null: none).
win::HWND FindTabArrows(win::HWND Wnd);
/// Makes, keeps or frees the spin handler of the tab control Wnd's scroll arrows, painting with Manager and
/// Section; Renew makes it anew.
void SyncTabArrows(win::HWND Wnd, TmvSpinWnd*& Handler, TsSkinManager* Manager, const std::string& Section,
                   bool Renew);
/// Frees the spin handler of the scroll arrows and clears Handler.
void FreeTabArrows(TmvSpinWnd*& Handler);

/// The handler of a tab control known by its handle: the page area painted from a page-control section chosen
/// by the tab side, each tab from the skin's tab sections, the hot tab in its hot state and the scroll arrows
/// skinned. Its creator owns it.
class TmvTabControlWnd : public TmvMainWnd {
    FW_CLASS(TmvTabControlWnd, TmvMainWnd)
public:
    /// Makes the handler of the tab control Wnd.
    TmvTabControlWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                     const std::string& SkinSection, bool Repaint);
    /// Frees the scroll arrows' handler.
    ~TmvTabControlWnd() override;
    /// The tab control's messages: painting from the cache, the hot tab following the mouse, selection and
    /// size changes repainting; the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// Skinned, the tab control is repainted whether it waited or not, without erasing; otherwise
    /// the base's answer.
    bool AnswerParentUpdated() override;
    /// The display rectangle (where a page's content lies), in client coordinates.
    virtual win::RECT ClientRect();
    /// The area painted with the page section, in client coordinates.
    virtual win::RECT PageRect();

    /// Paints the tabs and the page area onto DC (null: the window's own) from the cache prepared anew.
    void MV_WMPaint(win::HDC DC);
    /// The number of tabs.
    int TabCount() const;
    /// The index of the selected tab, -1 for none.
    int ActiveTabIndex() const;
    /// The native rectangle of the tab Index, in client coordinates.
    win::RECT TabRect(int Index) const;
    /// The strip behind the tabs, in client coordinates.
    win::RECT TabsRect();
    /// The row of the tab Index (1 nearest the edge).
    int TabRow(int Index);
    /// 0 top, 1 bottom, 2 left, 3 right.
    int TabPosition() const;
    /// 0 tabs, 1 buttons, 2 flat buttons.
    int Style() const;
    /// The strip geometry of the control at its present size.
    TsTabStrip Strip() const;
    /// The skinned rectangle of the tab Index (Active: the selected tab, grown over the page frame), in
    /// client coordinates.
    win::RECT SkinTabRect(int Index, bool Active) const;
    /// Paints every tab, the selected one last, into the skin data's cache image.
    void DrawSkinTabs();
    /// Paints tab Index at its skinned rectangle moved by Offset into Target.
    void DrawSkinTab(int Index, int State, fw::TBitmap* Target, win::POINT Offset = {0, 0});
    /// Skins the tab strip's scroll arrows (or lets their handler go when there are none).
    void CheckUpDown();

    /// The tab under the mouse, -1 when none.
    int HotTab = -1;
    /// The spin handler of the scroll arrows, null without arrows.
    TmvSpinWnd* ArrowsHandler = nullptr;

protected:
    bool HandleCommonCommands(fw::TMessage& Message);
    void TrackMouse(win::LPARAM LParam);
};

/// The handler of a page control known by its handle: a tab control's handler that also gives each of its
/// pages a page handler. Its creator owns it.
class TmvPageControlWnd : public TmvTabControlWnd {
    FW_CLASS(TmvPageControlWnd, TmvTabControlWnd)
public:
    /// Makes the handler of the page control Wnd.
    TmvPageControlWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                      const std::string& SkinSection, bool Repaint);
    /// Attaches to the window and gives the pages their handlers (InitPages).
    void Attach(bool Repaint) override;
    /// The page control's messages: a tab control's, pages added or shown getting their handlers.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// Gives every page of the framework page control that is not skinned yet a page handler (held in
    /// PageWndList).
    void InitPages();
    /// Gives the pages back with the page control: their page handlers are freed and the pages painted
    /// anew.
    void RestoreStdParams() override;
};

/// The handler of a page of a page control known by its handle: it shows the page control's background behind
/// the page's children. Held in PageWndList.
class TmvPageWnd : public TmvMainWnd {
    FW_CLASS(TmvPageWnd, TmvMainWnd)
public:
    /// Makes the handler of the page window Wnd.
    TmvPageWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
               const std::string& SkinSection, bool Repaint);
    /// The page's messages: erasing paints the page control's background; the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// A page that waits on its ancestors is erased, as it paints its background on
    /// WM_ERASEBKGND; otherwise the base's answer.
    bool AnswerParentUpdated() override;
    /// Paints the page control's page area behind the page onto DC.
    void MV_WMEraseBKGnd(win::HDC DC);

    /// The framework tab sheet behind the page (null for a foreign page); not owned.
    fw::TTabSheet* HostSheet = nullptr;
};

/// A reduced handler of a tab control: it keeps the window's own painting out (the cache is only kept
/// at the window's size) and, inside a skinned dialog, copies the cache's bands above and left of the
/// display rectangle over the non-client paint.
/// Its creator owns it.
class TmvTabWnd : public TmvMainWnd {
    FW_CLASS(TmvTabWnd, TmvMainWnd)
public:
    /// Made as a plain handler, given the same arguments.
    using TmvMainWnd::TmvMainWnd;
    /// The tab control's messages: paint and non-client paint as described above; the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;

    /// Answers a paint message without painting: the window's own painting is kept out.
    void MV_WMPaint();
    /// Inside a skinned dialog, copies the cache's bands above and left of the display rectangle over the
    /// frame.
    void MV_WMNCPaint();
    /// Sizes the cache to the window (nothing is painted into it).
    void PrepareCache();
    /// The client rectangle through TCM_ADJUSTRECT, its top 2 pixels lower.
    win::RECT DisplayRect() const;
};

/// The page handlers made by page-control handlers; freed with the windows unit.
extern std::vector<TmvPageWnd*>* PageWndList;
/// Frees the page handlers of PageWndList and the list.
void FreePageWndList();

}  // namespace skin
