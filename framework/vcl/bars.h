/// @file
/// Bars over the common controls: TStatusBar with its panels, TToolBar with TToolButton buttons
/// (drawn by the tool bar window, with advanced custom-draw events for the bar and each button),
/// and TTrackBar.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/controls.h"
#include "framework/vcl/customdraw.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/toolbar.h"
#include "platform/controls/trackbar.h"

namespace fw {

/// Sent to a tool bar after the drop-down menu of one of its buttons has closed.
constexpr win::UINT CN_DROPDOWNCLOSED = win::WM_USER + 0x1000;

// ---- TStatusBar ---------------------------------------------------------------------------------------
enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusPanel : public TCollectionItem {
    FW_CLASS(TStatusPanel, TCollectionItem)
public:
    explicit TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}
    const std::string& Text() const { return text_; }
    void SetText(const std::string& v);
    int Width() const { return width_; }
    void SetWidth(int v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle v);
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel v);
    void Assign(TPersistent* source) override;
    static void Publish(TPublisher<TStatusPanel>& p);

private:
    std::string text_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelStyle style_ = psText;
    TStatusPanelBevel bevel_ = pbLowered;
};

class TStatusBar;

class TStatusPanels : public TCollection {
    FW_CLASS(TStatusPanels, TCollection)
public:
    explicit TStatusPanels(TStatusBar* bar);
    TStatusPanel* Items(int index) const { return static_cast<TStatusPanel*>(TCollection::Items(index)); }
    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }

protected:
    void Update(TCollectionItem* item) override;

private:
    TStatusBar* bar_;
};

using TDrawPanelEvent = TMethod<void(TStatusBar* StatusBar, TStatusPanel* Panel, const win::RECT& Rect)>;

class TStatusBar : public TWinControl {
    FW_CLASS(TStatusBar, TWinControl)
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;
    TStatusPanels* Panels() const { return panels_.get(); }
    void SetPanels(TStatusPanels* value) { panels_->Assign(value); }
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool v);
    const std::string& SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& v);
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool v);
    TCanvas* Canvas() const { return canvas_.get(); }
    /// The panel rectangles of the window (client coordinates); empty without a window.
    win::RECT PanelRect(int index);

    TDrawPanelEvent OnDrawPanel;
    void Dispatch(TMessage& m) override;
    static void Publish(TPublisher<TStatusBar>& p);

protected:
    friend class TStatusPanels;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    virtual void DrawPanel(TStatusPanel* panel, const win::RECT& rect);
    void UpdatePanels();

private:
    std::unique_ptr<TStatusPanels> panels_;
    std::unique_ptr<TControlCanvas> canvas_;
    bool simplePanel_ = false, sizeGrip_ = true;
    std::string simpleText_;
};

// ---- TToolBar -----------------------------------------------------------------------------------------
enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
enum TEdgeBorder { ebLeft, ebTop, ebRight, ebBottom };
using TEdgeBorders = unsigned;  ///< bit i: TEdgeBorder i
enum TEdgeStyle { esNone, esRaised, esLowered };
using TTBCustomDrawFlags = unsigned;
constexpr TTBCustomDrawFlags tbNoEdges = 0x01;
constexpr TTBCustomDrawFlags tbHiliteHotTrack = 0x02;
constexpr TTBCustomDrawFlags tbNoOffset = 0x04;
constexpr TTBCustomDrawFlags tbNoMark = 0x08;
constexpr TTBCustomDrawFlags tbNoEtchedEffect = 0x10;

class TToolBar;

class TToolButton : public TGraphicControl {
    FW_CLASS(TToolButton, TGraphicControl)
public:
    explicit TToolButton(TComponent* owner);
    ~TToolButton() override;
    TToolBar* ToolBar() const { return toolBar_; }
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    bool Down() const { return down_; }
    void SetDown(bool v);
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool v);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    bool Marked() const { return marked_; }
    void SetMarked(bool v);
    bool Indeterminate() const { return indeterminate_; }
    void SetIndeterminate(bool v);
    bool Wrap() const { return wrap_; }
    void SetWrap(bool v);
    TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TPopupMenu* v);
    /// The position among the tool bar's buttons.
    int Index() const;
    int CommandId() const { return id_; }
    void SetText(const std::string& value) override;
    void SetParent(TWinControl* parent) override;
    void Click() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Dispatch(TMessage& m) override;
    static void Publish(TPublisher<TToolButton>& p);

private:
    friend class TToolBar;
    /// Sends the button's state, image and caption to the tool bar's window.
    void SyncButton();
    TToolBar* toolBar_ = nullptr;
    TToolButtonStyle style_ = tbsButton;
    int imageIndex_ = -1;
    int id_ = 0;
    bool down_ = false, grouped_ = false, allowAllUp_ = false, marked_ = false, indeterminate_ = false,
         wrap_ = false;
    TPopupMenu* dropdownMenu_ = nullptr;
};

using TTBAdvancedCustomDrawEvent =
    TMethod<void(TToolBar* Sender, const win::RECT& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
using TTBAdvancedCustomDrawBtnEvent =
    TMethod<void(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, TCustomDrawStage Stage,
                 TTBCustomDrawFlags& Flags, bool& DefaultDraw)>;

class TToolBar : public TWinControl {
    FW_CLASS(TToolBar, TWinControl)
public:
    explicit TToolBar(TComponent* owner);
    ~TToolBar() override;
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TToolButton* Buttons(int index) const;  ///< EListError out of range
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int v);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int v);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool v);
    bool List() const { return list_; }
    void SetList(bool v);
    bool Wrapable() const { return wrapable_; }
    void SetWrapable(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    int Indent() const { return indent_; }
    void SetIndent(int v);
    TEdgeBorders EdgeBorders() const { return edgeBorders_; }
    void SetEdgeBorders(TEdgeBorders v);
    TEdgeStyle EdgeInner() const { return edgeInner_; }
    void SetEdgeInner(TEdgeStyle v);
    TEdgeStyle EdgeOuter() const { return edgeOuter_; }
    void SetEdgeOuter(TEdgeStyle v);
    /// Pixels of frame per bordered side: one for each of EdgeInner and EdgeOuter that is not esNone.
    int EdgeWidth() const;
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* v);
    TCustomImageList* DisabledImages() const { return disabledImages_; }
    void SetDisabledImages(TCustomImageList* v);
    TCustomImageList* HotImages() const { return hotImages_; }
    void SetHotImages(TCustomImageList* v);
    TCanvas* Canvas() const { return canvas_.get(); }

    TTBAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TTBAdvancedCustomDrawBtnEvent OnAdvancedCustomDrawButton;

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Dispatch(TMessage& m) override;
    static void Publish(TPublisher<TToolBar>& p);

protected:
    friend class TToolButton;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Loaded() override;
    void AdjustClientRect(win::RECT& rect) override;
    void InsertButton(TToolButton* b);
    void RemoveButton(TToolButton* b);
    void UpdateButton(TToolButton* b);
    /// Places every button control where the window laid its button out.
    void UpdateButtonBounds();
    void RebuildButtons();
    TToolButton* ButtonById(int id) const;
    void SetImageList(win::UINT msg, TCustomImageList*& slot, TCustomImageList* value);
    void ImageListChange(TObject* sender);
    win::LRESULT CustomDraw(win::NMTBCUSTOMDRAW* cd);
    void DropDown(TToolButton* b);
    void PaintEdges();

private:
    std::vector<TToolButton*> buttons_;
    std::unique_ptr<TControlCanvas> canvas_;
    int buttonWidth_ = 23, buttonHeight_ = 22, indent_ = 0;
    bool flat_ = false, showCaptions_ = false, list_ = false, wrapable_ = true, transparent_ = false;
    TEdgeBorders edgeBorders_ = 1u << ebTop;
    TEdgeStyle edgeInner_ = esRaised, edgeOuter_ = esLowered;
    TCustomImageList* images_ = nullptr;
    TCustomImageList* disabledImages_ = nullptr;
    TCustomImageList* hotImages_ = nullptr;
    std::unique_ptr<TChangeLink> imageLink_;
    int nextId_ = 1;
    bool updatingBounds_ = false;
};

// ---- TTrackBar ----------------------------------------------------------------------------------------
enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };

class TTrackBar : public TWinControl {
    FW_CLASS(TTrackBar, TWinControl)
public:
    explicit TTrackBar(TComponent* owner);
    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    int Position() const;
    void SetPosition(int v);
    int Frequency() const { return frequency_; }
    void SetFrequency(int v);
    int LineSize() const { return lineSize_; }
    void SetLineSize(int v);
    int PageSize() const { return pageSize_; }
    void SetPageSize(int v);
    TTrackBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation v);
    TTickMark TickMarks() const { return tickMarks_; }
    void SetTickMarks(TTickMark v);
    TTickStyle TickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle v);
    int SelStart() const { return selStart_; }
    void SetSelStart(int v);
    int SelEnd() const { return selEnd_; }
    void SetSelEnd(int v);
    bool SliderVisible() const { return sliderVisible_; }
    void SetSliderVisible(bool v);
    void SetTick(int value);

    TNotifyEvent OnChange;
    void Dispatch(TMessage& m) override;
    static void Publish(TPublisher<TTrackBar>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    virtual void Changed();

private:
    void Recreate();
    int min_ = 0, max_ = 10, position_ = 0, frequency_ = 1, lineSize_ = 1, pageSize_ = 2, selStart_ = 0,
        selEnd_ = 0;
    TTrackBarOrientation orientation_ = trHorizontal;
    TTickMark tickMarks_ = tmBottomRight;
    TTickStyle tickStyle_ = tsAuto;
    bool sliderVisible_ = true;
};

}  // namespace fw
