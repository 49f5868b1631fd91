// TsPageControl and its pages TsTabSheet: the whole page control painted from the skin (control-type
// code 141): the tab strip over the parent's background, every tab from the skin's tab sections (or a
// page's own section), the page frame from "PAGECONTROL" or its variant for the tab side, the selected
// tab enlarged and drawn last over the frame, and the strip's scroll arrows through a spin handler.
// The pages show the page control's cache behind their controls.
//
// Close buttons on the tabs: while skinned they are painted from the skin (the close image of the
// skin's global section, or the section named by CloseBtnSkin) and clicked through the control's own
// mouse handling; while unskinned, small real buttons (TsTabBtn) sit on the tabs. Both end in
// OnCloseBtnClick and in freeing or hiding the page. The tab under the mouse is tracked (HotTab) for
// hot tabs and hot close buttons.
#pragma once

#include <memory>
#include <string>

#include "framework/vcl/tabs.h"
#include "skin/controls/speed_button.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/windows/tab_wnd.h"

namespace skin {

class TmvSpinWnd;
class TsPageControl;
class TsTabSheet;

enum TmvCloseAction { mvaHide, mvaFree };
using TmvCloseBtnClick =
    fw::TMethod<void(fw::TComponent* Sender, int TabIndex, bool& CanClose, TmvCloseAction& Action)>;

// Skin settings of one tab, kept for the page (stored as set; nothing repaints).
class TsTabSkinData : public fw::TPersistent {
    FW_CLASS(TsTabSkinData, fw::TPersistent)
public:
    bool CustomColor() const { return customColor_; }
    void SetCustomColor(bool Value) { customColor_ = Value; }
    bool CustomFont() const { return customFont_; }
    void SetCustomFont(bool Value) { customFont_ = Value; }
    const std::string& SkinSection() const { return skinSection_; }
    void SetSkinSection(const std::string& Value) { skinSection_ = Value; }
    static void Publish(fw::TPublisher<TsTabSkinData>& p);

private:
    bool customColor_ = false;
    bool customFont_ = false;
    std::string skinSection_;
};

// The small close button on a tab of an unskinned page control.
class TsTabBtn : public TsSpeedButton {
    FW_CLASS(TsTabBtn, TsSpeedButton)
public:
    explicit TsTabBtn(fw::TComponent* AOwner);
    // Caption "X" in bold red.
    void UpdateGlyph();

    TsTabSheet* Page = nullptr;
};

class TsTabSheet : public fw::TTabSheet {
    FW_CLASS(TsTabSheet, fw::TTabSheet)
public:
    explicit TsTabSheet(fw::TComponent* AOwner);
    ~TsTabSheet() override;
    void WndProc(fw::TMessage& Message) override;

    const std::string& TabSkin() const { return tabSkin_; }
    void SetTabSkin(const std::string& Value);
    const std::string& ButtonSkin() const { return buttonSkin_; }
    void SetButtonSkin(const std::string& Value);
    bool UseCloseBtn() const { return useCloseBtn_; }
    void SetUseCloseBtn(bool Value);
    TsTabSkinData* SkinData() const { return skinData_.get(); }
    // The page control when it is a skinned one.
    TsPageControl* SkinnedPageControl() const;

    TsTabBtn* CloseButton = nullptr;

    static void Publish(fw::TPublisher<TsTabSheet>& p);

protected:
    void CreateParams(fw::TCreateParams& Params) override;

private:
    bool SkinCommand(fw::TMessage& Message, TsPageControl* PC);
    void EraseBackground(win::HDC DC, TsPageControl* PC);
    void PaintBorder(TsPageControl* PC);

    std::string tabSkin_;
    std::string buttonSkin_;
    bool useCloseBtn_ = true;
    std::unique_ptr<TsTabSkinData> skinData_;
};

class TsPageControl : public fw::TPageControl {
    FW_CLASS(TsPageControl, fw::TPageControl)
public:
    explicit TsPageControl(fw::TComponent* AOwner);
    ~TsPageControl() override;
    void Loaded() override;
    void WndProc(fw::TMessage& Message) override;

    TsCommonData* SkinData() const { return skinData_.get(); }
    TsTabSheet* ActiveSheet() const;

    // Geometry (control coordinates).
    TsTabStrip Strip();
    win::RECT SkinTabRect(int TabIndex, bool Active);
    win::RECT TabsRect();
    win::RECT PageRect();
    int TabRow(int TabIndex);
    // The page whose (inactive) skinned tab holds P, -1 none.
    int GetTabUnderMouse(win::POINT P);
    int VisibleTabsCount() const;

    // Painting.
    void DrawSkinTab(int PageIndex, int State, fw::TBitmap* Bmp, win::POINT Offset);
    void DrawSkinTab(int PageIndex, int State, win::HDC DC);
    void DrawSkinTabs(const TCacheInfo& CI);
    void MvPaint(win::HDC DC);
    // Paints one tab on DC (null: the window, clipped to the tab's own rectangle).
    void RepaintTab(int PageIndex, int State, win::HDC DC = nullptr);

    // Scroll arrows.
    void CheckUpDown();
    std::string SpinSection() const;
    bool ShowUpDown() const { return showUpDown_; }
    void SetShowUpDown(bool Value);
    TmvSpinWnd* SpinHandler() const { return spinHandler_; }

    bool ShowFocus() const { return showFocus_; }
    void SetShowFocus(bool Value);
    TmvAnimatEvents AnimatEvents() const { return animatEvents_; }
    void SetAnimatEvents(TmvAnimatEvents Value) { animatEvents_ = Value; }

    // Close buttons.
    bool ShowCloseBtns() const { return showCloseBtns_; }
    void SetShowCloseBtns(bool Value);
    const std::string& CloseBtnSkin() const { return closeBtnSkin_; }
    void SetCloseBtnSkin(const std::string& Value);
    void UpdateBtnData();
    // The close button of a tab rectangle R.
    win::RECT ButtonRectOf(const win::RECT& R) const;
    // The close button of a tab; empty while unskinned.
    win::RECT BtnRect(int TabIndex);
    virtual void PaintButton(win::HDC DC, const win::RECT& R, int State, const TCacheInfo& CI);
    void PaintButtons(win::HDC DC);
    void PaintButtonEx(int PageIndex, int BtnState, int TabState);
    void ArrangeButtons();
    void CloseClick(fw::TObject* Sender);

    int HotTab = -1;
    int LastVisibleTabs = 0;
    std::string PageSection;
    int CloseBtnIndex = -1;
    int CloseBtnWidth = 0;
    int CloseBtnHeight = 0;
    // The left button went down on a painted close button.
    bool CloseBtnPressed = false;
    TmvCloseBtnClick OnCloseBtnClick;

    // The page being made for a control docked here (null otherwise).
    TsTabSheet* NewDockSheet = nullptr;

    static void Publish(fw::TPublisher<TsPageControl>& p);

protected:
    // A control docked here gets a page of its own (a form's caption on its tab); a control already
    // on a page moves its page last.
    void CMDockClient(fw::TMessage& Message);
    void DoAddDockClient(fw::TControl* Client, const win::RECT& ARect) override;
    void DoRemoveDockClient(fw::TControl* Client) override;

private:
    // The paint itself, on a DC that is ready.
    void PaintOn(win::HDC DC);
    // The message routing: docking, the tab tracking (hover, close buttons, focus), the skinned
    // control's own cases before the inherited procedure, and what follows it.
    void CMUndockClient(fw::TMessage& Message);
    bool TrackingMessage(fw::TMessage& Message);
    bool SkinnedMessage(fw::TMessage& Message);
    void AfterInherited(fw::TMessage& Message);
    // The handlers.
    void FocusChange(fw::TMessage& Message);
    bool WMPaint(fw::TMessage& Message);
    void WMPrint(fw::TMessage& Message);
    void SelectionChanging();
    void ControlListChange(fw::TMessage& Message);
    bool SkinCommand(fw::TMessage& Message);
    // The hint of the page whose tab is under the cursor.
    bool HintShow(fw::TMessage& Message);
    // The page change, cross-faded when the manager's page-change animation is on.
    bool PageChangeNotify(fw::TMessage& Message);
    bool WMMouseMove(fw::TMessage& Message);
    bool CloseButtonMouse(fw::TMessage& Message);
    void MouseLeave(fw::TMessage& Message);
    void ClosePage(TsTabSheet* Page, TmvCloseAction Action, bool ReselectAtEnd);
    void FullRedraw(win::UINT Flags);
    bool CanTrack() const;
    bool UsesCloseBtn(int PageIndex) const;
    int ActiveIndex() const { return ActivePageIndex(); }
    void InheritedWndProc(fw::TMessage& Message) { fw::TPageControl::WndProc(Message); }

    std::unique_ptr<TsCommonData> skinData_;
    TmvSpinWnd* spinHandler_ = nullptr;
    TmvAnimatEvents animatEvents_ = AnimatEventBit(aeGlobalDef);
    bool showCloseBtns_ = false;
    bool showUpDown_ = true;
    bool showFocus_ = true;
    std::string closeBtnSkin_;
    // The page of a control being undocked: freed once the control has left it.
    TsTabSheet* undockingPage_ = nullptr;
};

// Moves a page (not the first) one place down, then frees it; the first page is left alone.
void DeletePage(TsTabSheet* Page);

void RegisterPageControl();

}  // namespace skin
