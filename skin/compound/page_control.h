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

/// What a tab's close button does to its page: hides it (mvaHide) or frees it (mvaFree).
enum TmvCloseAction { mvaHide, mvaFree };
/// Asked when a tab's close button is clicked: set CanClose false to keep the page, or choose Action.
using TmvCloseBtnClick =
    fw::TMethod<void(fw::TComponent* Sender, int TabIndex, bool& CanClose, TmvCloseAction& Action)>;

/// Skin settings of one tab, kept for the page (stored as set; nothing repaints).
class TsTabSkinData : public fw::TPersistent {
    FW_CLASS(TsTabSkinData, fw::TPersistent)
public:
    /// Whether the page keeps its own colour instead of the skin's.
    ///@{
    bool CustomColor() const { return customColor_; }
    void SetCustomColor(bool Value) { customColor_ = Value; }
    ///@}
    /// Whether the page keeps its own font colour instead of the skin's.
    ///@{
    bool CustomFont() const { return customFont_; }
    void SetCustomFont(bool Value) { customFont_ = Value; }
    ///@}
    /// The skin section the page's background is painted with (empty: the page control's).
    ///@{
    const std::string& SkinSection() const { return skinSection_; }
    void SetSkinSection(const std::string& Value) { skinSection_ = Value; }
    ///@}
    static void Publish(fw::TPublisher<TsTabSkinData>& p);

private:
    bool customColor_ = false;
    bool customFont_ = false;
    std::string skinSection_;
};

// The small close button on a tab of an unskinned page control.
/// The small real close button that sits on a tab while the page control is not skinned.
class TsTabBtn : public TsSpeedButton {
    FW_CLASS(TsTabBtn, TsSpeedButton)
public:
    /// Makes a close button owned by `AOwner`.
    explicit TsTabBtn(fw::TComponent* AOwner);
    /// Caption "X" in bold red.
    void UpdateGlyph();

    /// The page this button closes.
    TsTabSheet* Page = nullptr;
};

/// A page of a TsPageControl: its tab can have a section of its own (TabSkin) and a close button
/// (UseCloseBtn). Make it with the form as owner and give it its page control with SetPageControl.
class TsTabSheet : public fw::TTabSheet {
    FW_CLASS(TsTabSheet, fw::TTabSheet)
public:
    /// Makes the page, owned by `AOwner`; it shows once SetPageControl gives it a page control.
    explicit TsTabSheet(fw::TComponent* AOwner);
    /// Frees its close button and skin settings.
    ~TsTabSheet() override;
    /// The page's message path: while skinned it shows the page control's background behind its controls.
    void WndProc(fw::TMessage& Message) override;

    /// The skin section that paints this page's tab (empty: the skin's tab section for the tab side).
    ///@{
    const std::string& TabSkin() const { return tabSkin_; }
    void SetTabSkin(const std::string& Value);
    ///@}
    /// The skin section that paints this tab's close button (empty: the page control's CloseBtnSkin).
    ///@{
    const std::string& ButtonSkin() const { return buttonSkin_; }
    void SetButtonSkin(const std::string& Value);
    ///@}
    /// Whether this tab shows a close button while the page control's ShowCloseBtns is on (true by
    /// default).
    ///@{
    bool UseCloseBtn() const { return useCloseBtn_; }
    void SetUseCloseBtn(bool Value);
    ///@}
    /// The page's skin settings (its section and colour options).
    TsTabSkinData* SkinData() const { return skinData_.get(); }
    /// The page control when it is a skinned one.
    TsPageControl* SkinnedPageControl() const;

    /// The real close button on the tab while the page control is not skinned, or null.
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

/// The page control painted from the skin: the tab strip over the parent's background, each tab from
/// the skin's tab sections (or its page's TabSkin), the page frame from PAGECONTROL, the selected tab
/// drawn larger, scroll arrows for a long strip and optional close buttons on the tabs. Its pages are
/// TsTabSheet. Use it as the framework's TPageControl: ActivePage, TabPosition, OnChange.
class TsPageControl : public fw::TPageControl {
    FW_CLASS(TsPageControl, fw::TPageControl)
public:
    /// Makes the page control, owned by `AOwner`, with its skin state and no pages.
    explicit TsPageControl(fw::TComponent* AOwner);
    /// Detaches the arrows' handler and frees the skin state.
    ~TsPageControl() override;
    /// Called after a form description set the properties: takes the skin's look and places the close
    /// buttons.
    void Loaded() override;
    /// The skinned message path: skin commands, hover over tabs and close buttons, painting while
    /// skinned, then the framework's.
    void WndProc(fw::TMessage& Message) override;

    /// The control's skin state: its section (SkinSection) and manager.
    TsCommonData* SkinData() const { return skinData_.get(); }
    /// The page shown now, when it is a TsTabSheet; null otherwise.
    TsTabSheet* ActiveSheet() const;

    // Geometry (control coordinates).
    /// The geometry of the tab strip as the painter needs it (side, rows, offsets).
    TsTabStrip Strip();
    /// Where the tab of page `TabIndex` is painted, the active tab larger.
    win::RECT SkinTabRect(int TabIndex, bool Active);
    /// The area the tab strip takes.
    win::RECT TabsRect();
    /// The page area beside the tabs.
    win::RECT PageRect();
    /// The row the tab `TabIndex` stands in (multi-line tabs).
    int TabRow(int TabIndex);
    /// The page whose (inactive) skinned tab holds P, -1 none.
    int GetTabUnderMouse(win::POINT P);
    /// How many pages have their tab shown (TabVisible).
    int VisibleTabsCount() const;

    // Painting.
    /// Paints one tab in a state (0 normal, 1 hot, 2 active) into a bitmap at an offset.
    void DrawSkinTab(int PageIndex, int State, fw::TBitmap* Bmp, win::POINT Offset);
    /// Paints one tab in a state (0 normal, 1 hot, 2 active) onto DC.
    void DrawSkinTab(int PageIndex, int State, win::HDC DC);
    /// Paints every tab into the cache over the background CI describes.
    void DrawSkinTabs(const TCacheInfo& CI);
    /// Paints the skinned page control onto DC.
    void MvPaint(win::HDC DC);
    /// Paints one tab on DC (null: the window, clipped to the tab's own rectangle).
    void RepaintTab(int PageIndex, int State, win::HDC DC = nullptr);

    // Scroll arrows.
    /// Attaches or detaches the skinned arrows as the tab strip needs them.
    void CheckUpDown();
    /// The skin section that paints the strip's arrows.
    std::string SpinSection() const;
    /// Whether the strip's arrows show when the tabs do not fit.
    ///@{
    bool ShowUpDown() const { return showUpDown_; }
    void SetShowUpDown(bool Value);
    ///@}
    /// The handler that paints the strip's arrows; null without them.
    TmvSpinWnd* SpinHandler() const { return spinHandler_; }

    /// Whether the focused tab shows a focus rectangle.
    ///@{
    bool ShowFocus() const { return showFocus_; }
    void SetShowFocus(bool Value);
    ///@}
    /// Which events fade the tabs' looks (the manager's setting by default).
    ///@{
    TmvAnimatEvents AnimatEvents() const { return animatEvents_; }
    void SetAnimatEvents(TmvAnimatEvents Value) { animatEvents_ = Value; }
    ///@}

    // Close buttons.
    /// Whether the tabs show close buttons (each page may opt out with UseCloseBtn).
    ///@{
    bool ShowCloseBtns() const { return showCloseBtns_; }
    void SetShowCloseBtns(bool Value);
    ///@}
    /// The skin section whose close image paints the tabs' close buttons (empty: the skin's global one).
    ///@{
    const std::string& CloseBtnSkin() const { return closeBtnSkin_; }
    void SetCloseBtnSkin(const std::string& Value);
    ///@}
    /// Looks up the close button's image and size in the loaded skin.
    void UpdateBtnData();
    /// The close button of a tab rectangle R.
    win::RECT ButtonRectOf(const win::RECT& R) const;
    /// The close button of a tab; empty while unskinned.
    win::RECT BtnRect(int TabIndex);
    /// Paints one close button in a state (0 normal, 1 hot, 2 pressed) onto DC over the background CI
    /// describes.
    virtual void PaintButton(win::HDC DC, const win::RECT& R, int State, const TCacheInfo& CI);
    /// Paints every tab's close button onto DC.
    void PaintButtons(win::HDC DC);
    /// Repaints the close button of one page in a state, on its tab in a state.
    void PaintButtonEx(int PageIndex, int BtnState, int TabState);
    /// Places the real close buttons on the tabs (unskinned).
    void ArrangeButtons();
    /// The click handler of the real close buttons: asks OnCloseBtnClick, then hides or frees the page.
    void CloseClick(fw::TObject* Sender);

    /// The page whose tab is under the mouse, or -1.
    int HotTab = -1;
    /// How many tabs showed at the last layout.
    int LastVisibleTabs = 0;
    /// The skin section of the page frame for the tab side in use.
    std::string PageSection;
    /// The index of the close image in the loaded skin (-1: none).
    int CloseBtnIndex = -1;
    /// The width of the close button, from the skin.
    int CloseBtnWidth = 0;
    /// The height of the close button, from the skin.
    int CloseBtnHeight = 0;
    /// The left button went down on a painted close button.
    bool CloseBtnPressed = false;
    /// Asked when a tab's close button is clicked; may keep the page or choose to hide or free it.
    TmvCloseBtnClick OnCloseBtnClick;

    /// The page being made for a control docked here (null otherwise).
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

/// Moves a page (not the first) one place down, then frees it; the first page is left alone.
void DeletePage(TsTabSheet* Page);

/// Makes TsPageControl and TsTabSheet known to form descriptions (the library's start-up calls it).
void RegisterPageControl();

}  // namespace skin
