// The panel's relatives: TsDragBar (a title strip that moves its form, control-type code 56,
// section "DRAGBAR"), TsGrip (a 20 x 20 corner box), TsColorsPanel (a grid of colour swatches
// with one selected swatch) and TsStdColorsPanel (a colour panel with nothing of its own).
#pragma once

#include <memory>
#include <vector>

#include "framework/rtl/classes.h"
#include "skin/controls/panel.h"

namespace skin {

class TsDragBar : public TsPanel {
    FW_CLASS(TsDragBar, TsPanel)
public:
    explicit TsDragBar(fw::TComponent* AOwner);
    void ReadState(fw::TReader* Reader) override;
    void WndProc(fw::TMessage& Message) override;

    fw::TControl* DraggedControl() const { return draggedControl_; }
    void SetDraggedControl(fw::TControl* Value) { draggedControl_ = Value; }

    static void Publish(fw::TPublisher<TsDragBar>& p);

protected:
    void MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;

private:
    fw::TControl* draggedControl_ = nullptr;
};

class TsGrip : public TsPanel {
    FW_CLASS(TsGrip, TsPanel)
public:
    explicit TsGrip(fw::TComponent* AOwner);
    bool Transparent = false;
    fw::TControl* LinkedControl = nullptr;

protected:
    void Paint() override;
    void OurPaint(win::HDC DC, bool SendUpdated) override;

private:
    // Paints the linked control's background when the grip is see-through; false otherwise.
    bool PaintSeeThrough(win::HDC DC);
};

// One swatch: its number, its colour (0x00BBGGRR) and its rectangle in panel coordinates.
struct TsColorItem {
    int Index = 0;
    fw::TColor Color = 0;
    win::RECT R{};
    bool Selected = false;
};

class TsColorsPanel : public TsPanel {
    FW_CLASS(TsColorsPanel, TsPanel)
public:
    explicit TsColorsPanel(fw::TComponent* AOwner);
    ~TsColorsPanel() override;
    void Loaded() override;
    void WndProc(fw::TMessage& Message) override;
    void OurPaint(win::HDC DC, bool SendUpdated) override;

    // Rebuilds the swatches from Colors and the geometry; Colors grows to fill the grid.
    void GenerateColors();
    int Count() const { return colors_->Count(); }
    // The colour of the selected swatch, white when none is selected.
    fw::TColor ColorValue() const;
    // The swatch under a point in panel coordinates (each zone is the swatch grown by the
    // margin; the lower number wins where zones overlap), -1 for none.
    int GetItemByCoord(win::POINT P) const;
    void PaintColors(win::HDC DC);

    const std::vector<TsColorItem>& Items() const { return items_; }
    fw::TStrings* Colors() const { return colors_.get(); }
    void SetColors(fw::TStrings* Value);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int Value);
    int OldItemIndex() const { return oldItemIndex_; }
    int ItemWidth() const { return itemWidth_; }
    void SetItemWidth(int Value) { SetGeometry(itemWidth_, Value); }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int Value) { SetGeometry(itemHeight_, Value); }
    int ItemMargin() const { return itemMargin_; }
    void SetItemMargin(int Value) { SetGeometry(itemMargin_, Value); }
    int ColCount() const { return colCount_; }
    void SetColCount(int Value) { SetGeometry(colCount_, Value); }
    int RowCount() const { return rowCount_; }
    void SetRowCount(int Value) { SetGeometry(rowCount_, Value); }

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

class TsStdColorsPanel : public TsColorsPanel {
    FW_CLASS(TsStdColorsPanel, TsColorsPanel)
public:
    using TsColorsPanel::TsColorsPanel;
};

}  // namespace skin
