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
/// How a status panel is drawn: its text, or by OnDrawPanel.
enum TStatusPanelStyle {
    psText,      ///< The panel shows its Text.
    psOwnerDraw  ///< OnDrawPanel draws the panel.
};
/// The frame of a status panel: none, sunken or raised.
enum TStatusPanelBevel {
    pbNone,     ///< No frame.
    pbLowered,  ///< A sunken frame.
    pbRaised    ///< A raised frame.
};

/// One panel of a status bar: text, width, alignment, style and bevel.
class TStatusPanel : public TCollectionItem {
    FW_CLASS(TStatusPanel, TCollectionItem)
public:
    /// A panel added to collection.
    explicit TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}
    /// The panel's text.
    const std::string& Text() const { return text_; }
    /// Sets the panel's text.
    void SetText(const std::string& v);
    /// The width in pixels (the last panel takes the rest of the bar).
    int Width() const { return width_; }
    /// Sets the width in pixels.
    void SetWidth(int v);
    /// The alignment of the text.
    TAlignment Alignment() const { return alignment_; }
    /// Sets the alignment of the text.
    void SetAlignment(TAlignment v);
    /// Text or owner-drawn.
    TStatusPanelStyle Style() const { return style_; }
    /// Sets whether the panel shows its text or is owner-drawn.
    void SetStyle(TStatusPanelStyle v);
    /// The frame of the panel.
    TStatusPanelBevel Bevel() const { return bevel_; }
    /// Sets the frame of the panel.
    void SetBevel(TStatusPanelBevel v);
    void Assign(TPersistent* source) override;
    /// Publishes the panel's properties for form descriptions.
    static void Publish(TPublisher<TStatusPanel>& p);

private:
    std::string text_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelStyle style_ = psText;
    TStatusPanelBevel bevel_ = pbLowered;
};

class TStatusBar;

/// The panels of a status bar.
class TStatusPanels : public TCollection {
    FW_CLASS(TStatusPanels, TCollection)
public:
    /// The panels of bar.
    explicit TStatusPanels(TStatusBar* bar);
    /// The panel at index.
    TStatusPanel* Items(int index) const { return static_cast<TStatusPanel*>(TCollection::Items(index)); }
    /// Adds a panel at the end and returns it.
    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }

protected:
    void Update(TCollectionItem* item) override;

private:
    TStatusBar* bar_;
};

/// Draws Panel of StatusBar in Rect, on the status bar's canvas.
using TDrawPanelEvent = TMethod<void(TStatusBar* StatusBar, TStatusPanel* Panel, const win::RECT& Rect)>;

/// A status bar at the bottom of a form: a row of panels, or one simple text, with a size grip.
class TStatusBar : public TWinControl {
    FW_CLASS(TStatusBar, TWinControl)
public:
    /// A status bar owned by owner (aligned to the bottom).
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;
    /// The panels.
    TStatusPanels* Panels() const { return panels_.get(); }
    /// Replaces the panels.
    void SetPanels(TStatusPanels* value) { panels_->Assign(value); }
    /// True when the bar shows SimpleText instead of its panels.
    bool SimplePanel() const { return simplePanel_; }
    /// Sets whether the bar shows SimpleText instead of its panels.
    void SetSimplePanel(bool v);
    /// The text of the simple panel.
    const std::string& SimpleText() const { return simpleText_; }
    /// Sets the text of the simple panel.
    void SetSimpleText(const std::string& v);
    /// The bar's text: the simple text while SimplePanel is on, else the window's text.
    std::string GetText() const override;
    /// Sets the bar's text: the simple text while SimplePanel is on, else the window's text.
    void SetText(const std::string& value) override;
    /// True when the bar shows a size grip at its right end.
    bool SizeGrip() const { return sizeGrip_; }
    /// Sets whether the bar shows a size grip.
    void SetSizeGrip(bool v);
    /// The canvas OnDrawPanel draws on.
    TCanvas* Canvas() const { return canvas_.get(); }
    /// The panel rectangles of the window (client coordinates); empty without a window.
    win::RECT PanelRect(int index);

    /// Raised to draw an owner-drawn panel.
    TDrawPanelEvent OnDrawPanel;
    void Dispatch(TMessage& m) override;
    /// Publishes the status bar's properties for form descriptions.
    static void Publish(TPublisher<TStatusBar>& p);

protected:
    friend class TStatusPanels;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    /// Raises OnDrawPanel.
    virtual void DrawPanel(TStatusPanel* panel, const win::RECT& rect);
    /// Gives the window the panels again.
    void UpdatePanels();

private:
    std::unique_ptr<TStatusPanels> panels_;
    std::unique_ptr<TControlCanvas> canvas_;
    bool simplePanel_ = false, sizeGrip_ = true;
    std::string simpleText_;
};

// ---- TToolBar -----------------------------------------------------------------------------------------
/// The kind of tool button: a push button, a check button, a button with a drop-down menu, a separator or a
/// divider.
enum TToolButtonStyle {
    tbsButton,     ///< A push button.
    tbsCheck,      ///< A button that stays down until clicked again.
    tbsDropDown,   ///< A button with an arrow that shows DropdownMenu.
    tbsSeparator,  ///< A gap between buttons.
    tbsDivider     ///< A gap with a vertical line.
};
/// An edge of a tool bar that may have a frame.
enum TEdgeBorder {
    ebLeft,   ///< The left edge.
    ebTop,    ///< The top edge.
    ebRight,  ///< The right edge.
    ebBottom  ///< The bottom edge.
};
using TEdgeBorders = unsigned;  ///< bit i: TEdgeBorder i
/// The look of a tool bar's frame edge: none, raised or lowered.
enum TEdgeStyle {
    esNone,    ///< No edge.
    esRaised,  ///< A raised edge.
    esLowered  ///< A sunken edge.
};
/// Options of drawing a tool button (OnAdvancedCustomDrawButton): a combination of the tb* bits.
using TTBCustomDrawFlags = unsigned;
/// Tool-button drawing: no edges.
constexpr TTBCustomDrawFlags tbNoEdges = 0x01;
/// Tool-button drawing: highlight the hot button.
constexpr TTBCustomDrawFlags tbHiliteHotTrack = 0x02;
/// Tool-button drawing: do not offset a pressed button's content.
constexpr TTBCustomDrawFlags tbNoOffset = 0x04;
/// Tool-button drawing: do not draw the marked state.
constexpr TTBCustomDrawFlags tbNoMark = 0x08;
/// Tool-button drawing: no etched effect on disabled images.
constexpr TTBCustomDrawFlags tbNoEtchedEffect = 0x10;

class TToolBar;

/// A button of a tool bar, drawn by the tool bar's window: push, check or drop-down button, or a separator.
class TToolButton : public TGraphicControl {
    FW_CLASS(TToolButton, TGraphicControl)
public:
    /// A tool button owned by owner; it joins the tool bar it is put on.
    explicit TToolButton(TComponent* owner);
    ~TToolButton() override;
    /// The tool bar holding the button, or null.
    TToolBar* ToolBar() const { return toolBar_; }
    /// The kind of button.
    TToolButtonStyle Style() const { return style_; }
    /// Sets the kind of button.
    void SetStyle(TToolButtonStyle v);
    /// The image in the tool bar's image lists, or -1.
    int ImageIndex() const { return imageIndex_; }
    /// Sets the image index.
    void SetImageIndex(int v);
    /// True when the button is pressed (check buttons stay down).
    bool Down() const { return down_; }
    /// Presses or releases the button.
    void SetDown(bool v);
    /// True when the button belongs to a group of check buttons of which one is down.
    bool Grouped() const { return grouped_; }
    /// Sets whether the button belongs to a group.
    void SetGrouped(bool v);
    /// True when every button of the group may be up.
    bool AllowAllUp() const { return allowAllUp_; }
    /// Sets whether every button of the group may be up.
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    /// True when the button is drawn marked.
    bool Marked() const { return marked_; }
    /// Sets whether the button is drawn marked.
    void SetMarked(bool v);
    /// True when the button is drawn in the indeterminate state.
    bool Indeterminate() const { return indeterminate_; }
    /// Sets the indeterminate state.
    void SetIndeterminate(bool v);
    /// True when a new row of buttons starts after this one.
    bool Wrap() const { return wrap_; }
    /// Sets whether a new row starts after this button.
    void SetWrap(bool v);
    /// The menu shown by a drop-down button, or null.
    TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    /// Sets the menu shown by a drop-down button.
    void SetDropdownMenu(TPopupMenu* v);
    /// The position among the tool bar's buttons.
    int Index() const;
    /// The command id of the button in the tool bar's window.
    int CommandId() const { return id_; }
    void SetText(const std::string& value) override;
    void SetParent(TWinControl* parent) override;
    void Click() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Dispatch(TMessage& m) override;
    /// Publishes the tool button's properties for form descriptions.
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

/// Custom drawing of the whole tool bar at each stage.
using TTBAdvancedCustomDrawEvent =
    TMethod<void(TToolBar* Sender, const win::RECT& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
/// Custom drawing of a button at each stage; change Flags to leave parts out, or clear DefaultDraw.
using TTBAdvancedCustomDrawBtnEvent =
    TMethod<void(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, TCustomDrawStage Stage,
                 TTBCustomDrawFlags& Flags, bool& DefaultDraw)>;

/// A bar of tool buttons over the system tool-bar window: button size, flat look, captions, images, wrapping
/// and frame edges.
class TToolBar : public TWinControl {
    FW_CLASS(TToolBar, TWinControl)
public:
    /// A tool bar owned by owner (aligned to the top).
    explicit TToolBar(TComponent* owner);
    ~TToolBar() override;
    /// The number of buttons.
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TToolButton* Buttons(int index) const;  ///< EListError out of range
    /// The width of the buttons.
    int ButtonWidth() const { return buttonWidth_; }
    /// Sets the width of the buttons.
    void SetButtonWidth(int v);
    /// The height of the buttons.
    int ButtonHeight() const { return buttonHeight_; }
    /// Sets the height of the buttons.
    void SetButtonHeight(int v);
    /// True for flat buttons that raise when the mouse is over them.
    bool Flat() const { return flat_; }
    /// Sets the flat look.
    void SetFlat(bool v);
    /// True when buttons show their captions.
    bool ShowCaptions() const { return showCaptions_; }
    /// Sets whether buttons show their captions.
    void SetShowCaptions(bool v);
    /// True when captions are beside the images (else below).
    bool List() const { return list_; }
    /// Sets whether captions are beside the images.
    void SetList(bool v);
    /// True when buttons wrap into more rows when the bar is too narrow.
    bool Wrapable() const { return wrapable_; }
    /// Sets whether buttons wrap.
    void SetWrapable(bool v);
    /// True when the parent shows through the bar.
    bool Transparent() const { return transparent_; }
    /// Sets whether the parent shows through the bar.
    void SetTransparent(bool v);
    /// The space before the first button.
    int Indent() const { return indent_; }
    /// Sets the space before the first button.
    void SetIndent(int v);
    /// The edges that have a frame (TEdgeBorder bits).
    TEdgeBorders EdgeBorders() const { return edgeBorders_; }
    /// Sets the edges that have a frame.
    void SetEdgeBorders(TEdgeBorders v);
    /// The inner edge style.
    TEdgeStyle EdgeInner() const { return edgeInner_; }
    /// Sets the inner edge style.
    void SetEdgeInner(TEdgeStyle v);
    /// The outer edge style.
    TEdgeStyle EdgeOuter() const { return edgeOuter_; }
    /// Sets the outer edge style.
    void SetEdgeOuter(TEdgeStyle v);
    /// Pixels of frame per bordered side: one for each of EdgeInner and EdgeOuter that is not esNone.
    int EdgeWidth() const;
    /// The image list of the buttons, or null.
    TCustomImageList* Images() const { return images_; }
    /// Sets the image list of the buttons.
    void SetImages(TCustomImageList* v);
    /// The image list of disabled buttons, or null.
    TCustomImageList* DisabledImages() const { return disabledImages_; }
    /// Sets the image list of disabled buttons.
    void SetDisabledImages(TCustomImageList* v);
    /// The image list of hot buttons, or null.
    TCustomImageList* HotImages() const { return hotImages_; }
    /// Sets the image list of hot buttons.
    void SetHotImages(TCustomImageList* v);
    /// The canvas the custom-draw events draw on.
    TCanvas* Canvas() const { return canvas_.get(); }

    /// Raised at each stage of drawing the bar.
    TTBAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    /// Raised at each stage of drawing a button.
    TTBAdvancedCustomDrawBtnEvent OnAdvancedCustomDrawButton;

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Dispatch(TMessage& m) override;
    /// Publishes the tool bar's properties for form descriptions.
    static void Publish(TPublisher<TToolBar>& p);

protected:
    friend class TToolButton;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Loaded() override;
    void AdjustClientRect(win::RECT& rect) override;
    /// Adds a button to the bar and its window.
    void InsertButton(TToolButton* b);
    /// Removes a button from the bar and its window.
    void RemoveButton(TToolButton* b);
    /// Gives the window a button's state, image and text again.
    void UpdateButton(TToolButton* b);
    /// Places every button control where the window laid its button out.
    void UpdateButtonBounds();
    /// Refills the window's buttons.
    void RebuildButtons();
    /// The button with a command id, or null.
    TToolButton* ButtonById(int id) const;
    /// Replaces one image list (msg: the TB_SET*IMAGELIST message) and tells the window.
    void SetImageList(win::UINT msg, TCustomImageList*& slot, TCustomImageList* value);
    /// Redraws after an image list changed.
    void ImageListChange(TObject* sender);
    /// Handles NM_CUSTOMDRAW: runs the custom-draw events.
    win::LRESULT CustomDraw(win::NMTBCUSTOMDRAW* cd);
    /// Shows a drop-down button's menu below it.
    void DropDown(TToolButton* b);
    /// Paints the frame edges.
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
/// Whether a track bar is horizontal or vertical.
enum TTrackBarOrientation {
    trHorizontal,  ///< The slider moves left and right.
    trVertical     ///< The slider moves up and down.
};
/// Where a track bar's tick marks are: below or right, above or left, or both.
enum TTickMark {
    tmBottomRight,  ///< Ticks below (horizontal) or right (vertical).
    tmTopLeft,      ///< Ticks above or left.
    tmBoth          ///< Ticks on both sides.
};
/// Which ticks a track bar shows: none, every Frequency, or only those set by SetTick.
enum TTickStyle {
    tsNone,   ///< No ticks.
    tsAuto,   ///< A tick every Frequency positions.
    tsManual  ///< Only the ends and the ticks set by SetTick.
};

/// A slider over a range of positions, over the system track-bar window.
class TTrackBar : public TWinControl {
    FW_CLASS(TTrackBar, TWinControl)
public:
    /// A track bar owned by owner.
    explicit TTrackBar(TComponent* owner);
    /// The lowest position.
    int Min() const { return min_; }
    /// Sets the lowest position.
    void SetMin(int v);
    /// The highest position.
    int Max() const { return max_; }
    /// Sets the highest position.
    void SetMax(int v);
    /// The slider's position.
    int Position() const;
    /// Moves the slider (clipped to Min..Max).
    void SetPosition(int v);
    /// The distance between tick marks (tsAuto).
    int Frequency() const { return frequency_; }
    /// Sets the distance between tick marks.
    void SetFrequency(int v);
    /// The step of the arrow keys.
    int LineSize() const { return lineSize_; }
    /// Sets the step of the arrow keys.
    void SetLineSize(int v);
    /// The step of Page Up and Page Down and of clicks beside the slider.
    int PageSize() const { return pageSize_; }
    /// Sets the page step.
    void SetPageSize(int v);
    /// Horizontal or vertical.
    TTrackBarOrientation Orientation() const { return orientation_; }
    /// Sets the orientation.
    void SetOrientation(TTrackBarOrientation v);
    /// Where the tick marks are.
    TTickMark TickMarks() const { return tickMarks_; }
    /// Sets where the tick marks are.
    void SetTickMarks(TTickMark v);
    /// Which ticks are shown.
    TTickStyle TickStyle() const { return tickStyle_; }
    /// Sets which ticks are shown.
    void SetTickStyle(TTickStyle v);
    /// The start of the highlighted selection range.
    int SelStart() const { return selStart_; }
    /// Sets the start of the selection range.
    void SetSelStart(int v);
    /// The end of the highlighted selection range.
    int SelEnd() const { return selEnd_; }
    /// Sets the end of the selection range.
    void SetSelEnd(int v);
    /// True when the slider is shown.
    bool SliderVisible() const { return sliderVisible_; }
    /// Shows or hides the slider.
    void SetSliderVisible(bool v);
    /// Adds a tick mark at a position (tsManual).
    void SetTick(int value);

    /// Raised when the position changed.
    TNotifyEvent OnChange;
    void Dispatch(TMessage& m) override;
    /// Publishes the track bar's properties for form descriptions.
    static void Publish(TPublisher<TTrackBar>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    /// Raises OnChange.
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
