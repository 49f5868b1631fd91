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

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

class TCustomTabControl;
class TPageControl;

using TTabChangingEvent = TMethod<void(TObject* Sender, bool& AllowChange)>;
using TDrawTabEvent =
    TMethod<void(TCustomTabControl* Control, int TabIndex, const win::RECT& Rect, bool Active)>;
using TTabGetImageEvent = TMethod<void(TObject* Sender, int TabIndex, int& ImageIndex)>;

/// The tab texts of a tab control, mirrored into its window.
class TTabStrings : public TStrings {
    FW_CLASS(TTabStrings, TStrings)
public:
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

class TCustomTabControl : public TWinControl {
    FW_CLASS(TCustomTabControl, TWinControl)
public:
    explicit TCustomTabControl(TComponent* owner);
    ~TCustomTabControl() override;
    TStrings* Tabs() const { return tabs_.get(); }
    void SetTabs(TStrings* value) { tabs_->Assign(value); }
    int TabIndex() const;
    /// Setting the index by the program asks nobody and runs no OnChange.
    void SetTabIndex(int value);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool v);
    TTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition v);
    TTabStyle Style() const { return style_; }
    void SetStyle(TTabStyle v);
    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int v);
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int v);
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool v);
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool v);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* value);
    /// The area inside the tabs' frame, in client coordinates.
    win::RECT DisplayRect();
    /// The tab under a client point, -1 none.
    int IndexOfTabAt(int x, int y);
    win::RECT TabRect(int index);
    int RowCount();
    /// The canvas OnDrawTab draws with: on the tab's device context while the event runs.
    TCanvas* Canvas() const { return canvas_.get(); }

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;
    TDrawTabEvent OnDrawTab;
    TTabGetImageEvent OnGetImageIndex;

    void AdjustClientRect(win::RECT& rect) override;
    void Dispatch(TMessage& m) override;
    void Notification(TComponent* component, TOperation operation) override;
    static void Publish(TPublisher<TCustomTabControl>& p);

protected:
    friend class TTabStrings;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    virtual bool CanChange();
    virtual void Change();
    virtual void DrawTab(int index, const win::RECT& rect, bool active);
    virtual int GetImageIndex(int tabIndex);
    void UpdateTabImages();
    void TabsChanged();
    void ImageListChange(TObject* sender);

    std::unique_ptr<TTabStrings> tabs_;
    int tabIndex_ = -1;  ///< kept while there is no window
    bool multiLine_ = false, hotTrack_ = false, ownerDraw_ = false;
    TTabPosition tabPosition_ = tpTop;
    TTabStyle style_ = tsTabs;
    int tabHeight_ = 0, tabWidth_ = 0;
    TCustomImageList* images_ = nullptr;
    std::unique_ptr<TChangeLink> imageLink_;
    std::unique_ptr<TControlCanvas> canvas_;
};

class TTabControl : public TCustomTabControl {
    FW_CLASS(TTabControl, TCustomTabControl)
public:
    explicit TTabControl(TComponent* owner) : TCustomTabControl(owner) {}
};

class TTabSheet : public TWinControl {
    FW_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* value);
    int PageIndex() const;
    void SetPageIndex(int value);
    /// The index among the pages whose tab is visible; -1 for a hidden tab.
    int TabIndex() const;
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    bool Highlighted() const { return highlighted_; }
    void SetHighlighted(bool value);
    void SetText(const std::string& value) override;
    /// A sheet put into a page control by its parent becomes one of its pages.
    void SetParent(TWinControl* parent) override;

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    static void Publish(TPublisher<TTabSheet>& p);

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true, highlighted_ = false;
    int imageIndex_ = -1;
};

class TPageControl : public TCustomTabControl {
    FW_CLASS(TPageControl, TCustomTabControl)
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const;  ///< EListError out of range
    TTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }
    void SetActivePageIndex(int index);
    /// The next (or previous) page with a visible tab after `current`, wrapping; null when none.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
    void SelectNextPage(bool goForward, bool checkTabVisible = true);

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Dispatch(TMessage& m) override;
    static void Publish(TPublisher<TPageControl>& p);

protected:
    friend class TTabSheet;
    void Change() override;
    int GetImageIndex(int tabIndex) override;
    void Loaded() override;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void MovePage(TTabSheet* page, int index);
    /// Rebuilds the tabs from the pages whose tabs are visible.
    void UpdateTabs();
    TTabSheet* PageForTab(int tabIndex) const;
    void ShowActive();

private:
    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    bool updatingTabs_ = false;
};

}  // namespace fw
