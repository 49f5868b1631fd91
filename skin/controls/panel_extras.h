// The panel's relatives: TsDragBar (a title strip that moves its form, control-type code 56,
// section "DRAGBAR"), TsGrip (a 20 x 20 corner box), TsColorsPanel (a grid of colour swatches
// with one selected swatch) and TsStdColorsPanel (a colour panel with nothing of its own).
#pragma once

#include <memory>
#include <vector>

#include "framework/rtl/classes.h"
#include "skin/controls/panel.h"

namespace skin {

/// A title strip painted from the skin (section DRAGBAR), aligned to the top by default, that moves
/// DraggedControl (its form, when it was read from a form description) while the left button drags it.
class TsDragBar : public TsPanel {
    FW_CLASS(TsDragBar, TsPanel)
public:
    /// Makes the bar, owned by `AOwner`: 20 pixels high, aligned to the top, bold caption.
    explicit TsDragBar(fw::TComponent* AOwner);
    /// Reads the bar from a form description; a bar without DraggedControl then moves its form.
    void ReadState(fw::TReader* Reader) override;
    /// The panel's message path; without a skin the bar takes the active or inactive caption colour.
    void WndProc(fw::TMessage& Message) override;

    /// The control (usually the form) the bar moves when dragged; null: none.
    ///@{
    fw::TControl* DraggedControl() const { return draggedControl_; }
    void SetDraggedControl(fw::TControl* Value) { draggedControl_ = Value; }
    ///@}

    static void Publish(fw::TPublisher<TsDragBar>& p);

protected:
    void MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;

private:
    fw::TControl* draggedControl_ = nullptr;
};

/// A 20 × 20 box painted from the skin (section CHECKBOX) for the corner where two scroll bars meet;
/// with Transparent it shows the corner of LinkedControl's background instead.
class TsGrip : public TsPanel {
    FW_CLASS(TsGrip, TsPanel)
public:
    /// Makes the grip, owned by `AOwner`: 20 × 20 pixels, not aligned.
    explicit TsGrip(fw::TComponent* AOwner);
    /// Whether the grip shows the bottom right corner of LinkedControl's background.
    bool Transparent = false;
    /// The control whose background a transparent grip shows.
    fw::TControl* LinkedControl = nullptr;

protected:
    void Paint() override;
    void OurPaint(win::HDC DC, bool SendUpdated) override;
    bool KeepsImage() const override { return true; }

private:
    // Paints the linked control's background when the grip is see-through; false otherwise.
    bool PaintSeeThrough(win::HDC DC);
};

// One swatch: its number, its colour (0x00BBGGRR) and its rectangle in panel coordinates.
/// One swatch of a TsColorsPanel.
struct TsColorItem {
    /// The swatch's position in the panel.
    int Index = 0;
    /// The swatch's colour.
    fw::TColor Color = 0;
    /// Where the swatch is drawn, in panel coordinates.
    win::RECT R{};
    /// Whether the swatch is the selected one.
    bool Selected = false;
};

/// A skinned panel showing a grid of colour swatches (ColCount × RowCount) with one selected swatch
/// (ItemIndex); a click selects a swatch and fires OnChange.
class TsColorsPanel : public TsPanel {
    FW_CLASS(TsColorsPanel, TsPanel)
public:
    /// Makes the panel, owned by `AOwner`, with its grid of swatches.
    explicit TsColorsPanel(fw::TComponent* AOwner);
    /// Frees the colour list.
    ~TsColorsPanel() override;
    /// Called after a form description set the properties: makes the swatches.
    void Loaded() override;
    /// X
    void WndProc(fw::TMessage& Message) override;
    /// Paints the skinned panel and its swatches onto DC.
    void OurPaint(win::HDC DC, bool SendUpdated) override;
    /// The swatches are painted into the cache image, which stays.
    bool KeepsImage() const override { return true; }

    /// Rebuilds the swatches from Colors and the geometry; Colors grows to fill the grid.
    void GenerateColors();
    /// How many colours Colors holds.
    int Count() const { return colors_->Count(); }
    /// The colour of the selected swatch, white when none is selected.
    fw::TColor ColorValue() const;
    /// The swatch under a point in panel coordinates (each zone is the swatch grown by the
    /// margin; the lower number wins where zones overlap), -1 for none.
    int GetItemByCoord(win::POINT P) const;
    /// Paints the swatches onto DC.
    void PaintColors(win::HDC DC);

    /// The swatches as laid out now.
    const std::vector<TsColorItem>& Items() const { return items_; }
    /// The colours of the swatches, one a line as a hexadecimal number (first word of the line); the
    /// setter copies them and lays the swatches out again.
    ///@{
    fw::TStrings* Colors() const { return colors_.get(); }
    void SetColors(fw::TStrings* Value);
    ///@}
    /// The selected swatch (-1: none); setting it repaints and fires OnChange.
    ///@{
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int Value);
    ///@}
    /// The swatch selected before the present one.
    int OldItemIndex() const { return oldItemIndex_; }
    /// The width of one swatch, in pixels.
    ///@{
    int ItemWidth() const { return itemWidth_; }
    void SetItemWidth(int Value) { SetGeometry(itemWidth_, Value); }
    ///@}
    /// The height of one swatch, in pixels.
    ///@{
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int Value) { SetGeometry(itemHeight_, Value); }
    ///@}
    /// The space between swatches, in pixels.
    ///@{
    int ItemMargin() const { return itemMargin_; }
    void SetItemMargin(int Value) { SetGeometry(itemMargin_, Value); }
    ///@}
    /// How many swatches stand in a row.
    ///@{
    int ColCount() const { return colCount_; }
    void SetColCount(int Value) { SetGeometry(colCount_, Value); }
    ///@}
    /// How many rows of swatches the panel shows.
    ///@{
    int RowCount() const { return rowCount_; }
    void SetRowCount(int Value) { SetGeometry(rowCount_, Value); }
    ///@}

    /// Fired when the selected swatch changes.
    fw::TNotifyEvent OnChange;

    static void Publish(fw::TPublisher<TsColorsPanel>& p);

protected:
    void MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;

private:
    void SetGeometry(int& Field, int Value);

    std::unique_ptr<fw::TStringList> colors_;
    std::vector<TsColorItem> items_;
    int itemIndex_ = -1;
    int oldItemIndex_ = -1;
    int itemWidth_ = 21;
    int itemHeight_ = 21;
    int itemMargin_ = 6;
    int colCount_ = 5;
    int rowCount_ = 2;
};

/// The colours panel under a class name of its own, for forms that tell the two apart.
class TsStdColorsPanel : public TsColorsPanel {
    FW_CLASS(TsStdColorsPanel, TsColorsPanel)
public:
    using TsColorsPanel::TsColorsPanel;
};

}  // namespace skin
