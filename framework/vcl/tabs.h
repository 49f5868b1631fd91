/// @file
/// Tab controls over "SysTabControl32": TTabControl (a row of tabs named by a string list) and
/// TPageControl with its TTabSheet pages (one page shown at a time, the tabs naming the visible
/// pages).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/controls.h"
#include "framework/vcl/imglist.h"
#include "platform/controls/tabctrl.h"

namespace fw {

/// The side of a tab control its tabs are on.
enum TTabPosition {
    tpTop,     ///< Above the pages.
    tpBottom,  ///< Below the pages.
    tpLeft,    ///< Left of the pages.
    tpRight    ///< Right of the pages.
};
/// How tabs look: tabs, buttons or flat buttons.
enum TTabStyle {
    tsTabs,        ///< Tabs.
    tsButtons,     ///< Buttons.
    tsFlatButtons  ///< Flat buttons.
};

class TCustomTabControl;
class TPageControl;

/// Asks whether the tab may change; clear AllowChange to refuse.
using TTabChangingEvent = TMethod<void(TObject* Sender, bool& AllowChange)>;
/// Draws tab TabIndex in Rect (OwnerDraw on); Active is true for the selected tab.
using TDrawTabEvent =
    TMethod<void(TCustomTabControl* Control, int TabIndex, const win::RECT& Rect, bool Active)>;
/// Asks for the image of tab TabIndex; set ImageIndex.
using TTabGetImageEvent = TMethod<void(TObject* Sender, int TabIndex, int& ImageIndex)>;

/// The tab texts of a tab control, mirrored into its window.
class TTabStrings : public TStrings {
    FW_CLASS(TTabStrings, TStrings)
public:
    /// The tab texts of control.
    explicit TTabStrings(TCustomTabControl* control) : control_(control) {}
    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Get(int index) const override;
    void Put(int index, const std::string& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;

private:
    friend class TCustomTabControl;
    void Check(int index, bool allowEnd) const;
    TCustomTabControl* control_;
    std::vector<std::pair<std::string, TObject*>> items_;
};

/// A row (or rows) of tabs over the system tab window; the base of TTabControl and TPageControl.
class TCustomTabControl : public TWinControl {
    FW_CLASS(TCustomTabControl, TWinControl)
public:
    /// A tab control owned by owner.
    explicit TCustomTabControl(TComponent* owner);
    ~TCustomTabControl() override;
    /// The tab texts; changing them changes the tabs.
    TStrings* Tabs() const { return tabs_.get(); }
    /// Replaces the tab texts.
    void SetTabs(TStrings* value) { tabs_->Assign(value); }
    /// The index of the selected tab; -1 when none.
    int TabIndex() const;
    /// Setting the index by the program asks nobody and runs no OnChange.
    void SetTabIndex(int value);
    /// True when the tabs wrap into several rows.
    bool MultiLine() const { return multiLine_; }
    /// Sets whether the tabs wrap into several rows.
    void SetMultiLine(bool v);
    /// The side of the tabs.
    TTabPosition TabPosition() const { return tabPosition_; }
    /// Sets the side of the tabs.
    void SetTabPosition(TTabPosition v);
    /// How the tabs look.
    TTabStyle Style() const { return style_; }
    /// Sets how the tabs look.
    void SetStyle(TTabStyle v);
    /// The height of the tabs (0: from the font).
    int TabHeight() const { return tabHeight_; }
    /// Sets the height of the tabs.
    void SetTabHeight(int v);
    /// The width of the tabs (0: each as wide as its text).
    int TabWidth() const { return tabWidth_; }
    /// Sets the width of the tabs.
    void SetTabWidth(int v);
    /// True when the tab under the mouse is highlighted.
    bool HotTrack() const { return hotTrack_; }
    /// Sets whether the tab under the mouse is highlighted.
    void SetHotTrack(bool v);
    /// True when OnDrawTab draws the tabs.
    bool OwnerDraw() const { return ownerDraw_; }
    /// Sets whether OnDrawTab draws the tabs.
    void SetOwnerDraw(bool v);
    /// The image list of the tab images, or null.
    TCustomImageList* Images() const { return images_; }
    /// Sets the image list of the tab images.
    void SetImages(TCustomImageList* value);
    /// The area inside the tabs' frame, in client coordinates.
    win::RECT DisplayRect();
    /// The tab under a client point, -1 none.
    int IndexOfTabAt(int x, int y);
    /// The rectangle of tab index in client coordinates.
    win::RECT TabRect(int index);
    /// The number of tab rows.
    int RowCount();
    /// The canvas OnDrawTab draws with: on the tab's device context while the event runs.
    TCanvas* Canvas() const { return canvas_.get(); }

    /// Raised after the user selected another tab.
    TNotifyEvent OnChange;
    /// Raised before the user selects another tab; the handler may refuse.
    TTabChangingEvent OnChanging;
    /// Raised to draw a tab (OwnerDraw on).
    TDrawTabEvent OnDrawTab;
    /// Raised to ask for a tab's image.
    TTabGetImageEvent OnGetImageIndex;

    void AdjustClientRect(win::RECT& rect) override;
    void Dispatch(TMessage& m) override;
    void Notification(TComponent* component, TOperation operation) override;
    /// Publishes the tab control's properties for form descriptions.
    static void Publish(TPublisher<TCustomTabControl>& p);

protected:
    friend class TTabStrings;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    /// Raises OnChanging; false refuses the change.
    virtual bool CanChange();
    /// Raises OnChange.
    virtual void Change();
    /// Raises OnDrawTab.
    virtual void DrawTab(int index, const win::RECT& rect, bool active);
    /// The image of a tab: the tab's index unless OnGetImageIndex changes it; -1 without Images.
    virtual int GetImageIndex(int tabIndex);
    /// Gives the window the tab images again.
    void UpdateTabImages();
    /// Gives the window the tab texts again.
    void TabsChanged();
    /// Redraws after the image list changed.
    void ImageListChange(TObject* sender);

    /// The tab texts.
    std::unique_ptr<TTabStrings> tabs_;
    int tabIndex_ = -1;  ///< kept while there is no window
    /// @var hotTrack_
    /// True when the tab under the mouse is highlighted.
    /// @var ownerDraw_
    /// True when OnDrawTab draws the tabs.

    /// True when tabs wrap into rows.
    bool multiLine_ = false, hotTrack_ = false, ownerDraw_ = false;
    /// The side of the tabs.
    TTabPosition tabPosition_ = tpTop;
    /// How the tabs look.
    TTabStyle style_ = tsTabs;
    /// @var tabWidth_
    /// The tab width (0: from the text).

    /// The tab height (0: from the font).
    int tabHeight_ = 0, tabWidth_ = 0;
    /// The image list, or null.
    TCustomImageList* images_ = nullptr;
    /// The link that reports changes of the image list.
    std::unique_ptr<TChangeLink> imageLink_;
    /// The canvas of OnDrawTab.
    std::unique_ptr<TControlCanvas> canvas_;
};

/// The tab control class that form descriptions name: tabs without pages.
class TTabControl : public TCustomTabControl {
    FW_CLASS(TTabControl, TCustomTabControl)
public:
    /// A tab control owned by owner.
    explicit TTabControl(TComponent* owner) : TCustomTabControl(owner) {}
};

/// One page of a page control: a container shown while its tab is selected.
class TTabSheet : public TWinControl {
    FW_CLASS(TTabSheet, TWinControl)
public:
    /// A page owned by owner; SetPageControl puts it into a page control.
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    /// The page control holding the page, or null.
    TPageControl* PageControl() const { return pageControl_; }
    /// Moves the page into a page control (null: out of it).
    void SetPageControl(TPageControl* value);
    /// The page's position among the page control's pages.
    int PageIndex() const;
    /// Moves the page to position value.
    void SetPageIndex(int value);
    /// The index among the pages whose tab is visible; -1 for a hidden tab.
    int TabIndex() const;
    /// True when the page has a tab.
    bool TabVisible() const { return tabVisible_; }
    /// Shows or hides the page's tab.
    void SetTabVisible(bool value);
    /// The tab's image, or -1.
    int ImageIndex() const { return imageIndex_; }
    /// Sets the tab's image.
    void SetImageIndex(int value);
    /// True when the tab is drawn highlighted.
    bool Highlighted() const { return highlighted_; }
    /// Sets whether the tab is drawn highlighted.
    void SetHighlighted(bool value);
    void SetText(const std::string& value) override;
    /// A sheet put into a page control by its parent becomes one of its pages.
    void SetParent(TWinControl* parent) override;

    /// Raised when the page is shown.
    TNotifyEvent OnShow;
    /// Raised when the page is hidden.
    TNotifyEvent OnHide;
    /// Publishes the page's properties for form descriptions.
    static void Publish(TPublisher<TTabSheet>& p);

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true, highlighted_ = false;
    int imageIndex_ = -1;
};

/// Pages with tabs: one TTabSheet is shown at a time, the tabs naming the pages whose tab is visible.
class TPageControl : public TCustomTabControl {
    FW_CLASS(TPageControl, TCustomTabControl)
public:
    /// A page control owned by owner.
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    /// The number of pages.
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const;  ///< EListError out of range
    /// The page shown, or null.
    TTabSheet* ActivePage() const { return activePage_; }
    /// Shows page (a page of this control).
    void SetActivePage(TTabSheet* page);
    /// The index of the page shown; -1 when none.
    int ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }
    /// Shows the page at index.
    void SetActivePageIndex(int index);
    /// The next (or previous) page with a visible tab after `current`, wrapping; null when none.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
    /// Shows the next (or previous) page, wrapping; checkTabVisible skips pages with hidden tabs.
    void SelectNextPage(bool goForward, bool checkTabVisible = true);

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Dispatch(TMessage& m) override;
    /// Publishes the page control's properties for form descriptions.
    static void Publish(TPublisher<TPageControl>& p);

protected:
    friend class TTabSheet;
    void Change() override;
    int GetImageIndex(int tabIndex) override;
    void Loaded() override;
    /// Adds a page.
    void InsertPage(TTabSheet* page);
    /// Removes a page.
    void RemovePage(TTabSheet* page);
    /// Moves a page to index.
    void MovePage(TTabSheet* page, int index);
    /// Rebuilds the tabs from the pages whose tabs are visible.
    void UpdateTabs();
    /// The page of a tab index, or null.
    TTabSheet* PageForTab(int tabIndex) const;
    /// Shows the active page and hides the others.
    void ShowActive();

private:
    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    bool updatingTabs_ = false;
};

}  // namespace fw
