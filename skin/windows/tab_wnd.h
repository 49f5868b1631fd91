// The handlers of tab controls, page controls and their pages known by their handles: the page area
// painted from a page-control section chosen by the tab position, each tab from the skin's tab
// sections (the active one drawn last so it overlaps the page frame, the hot one in its hot state),
// and the pages showing the page control's background.
#pragma once

#include <vector>

#include "framework/vcl/tabs.h"
#include "skin/windows/sb_utils.h"

namespace skin {

class TmvTabControlWnd : public TmvMainWnd {
    FW_CLASS(TmvTabControlWnd, TmvMainWnd)
public:
    TmvTabControlWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                     const std::string& SkinSection, bool Repaint);
    void mvWndProc(fw::TMessage& Message) override;
    virtual win::RECT ClientRect();
    virtual win::RECT PageRect();

    void MV_WMPaint(win::HDC DC);
    int TabCount() const;
    int ActiveTabIndex() const;
    win::RECT TabRect(int Index) const;
    win::RECT TabsRect();
    // 0 top, 1 bottom, 2 left, 3 right.
    int TabPosition() const;
    // 0 tabs, 1 buttons, 2 flat buttons.
    int Style() const;
    win::RECT SkinTabRect(int Index, bool Active) const;
    void DrawSkinTabs();
    void DrawSkinTab(int Index, int State, fw::TBitmap* Target);

    // The tab under the mouse, -1 when none.
    int HotTab = -1;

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

// The page handlers made by page-control handlers; freed with the windows unit.
extern std::vector<TmvPageWnd*>* PageWndList;
void FreePageWndList();

}  // namespace skin
