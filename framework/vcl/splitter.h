/// @file
/// TSplitter: a bar between aligned controls; dragging it resizes the control aligned beside it.
#pragma once

#include "framework/vcl/controls.h"

namespace fw {

/// How a splitter shows a drag: not at all, a line, the controls resized live, or a patterned line.
enum TResizeStyle {
    rsNone,    ///< Nothing is shown until the drop.
    rsLine,    ///< A line shows where the splitter will go.
    rsUpdate,  ///< The control is resized while dragging.
    rsPattern  ///< A patterned line shows where the splitter will go.
};
/// Asks whether the control beside a splitter may take NewSize (which the handler may change); clear Accept
/// to refuse.
using TCanResizeSplitEvent = TMethod<void(TObject* Sender, int& NewSize, bool& Accept)>;

/// A bar between aligned controls: dragging it resizes the control aligned beside it.
class TSplitter : public TGraphicControl {
    FW_CLASS(TSplitter, TGraphicControl)
public:
    /// A splitter owned by owner (aligned left by default).
    explicit TSplitter(TComponent* owner);
    /// The smallest size the resized control may get.
    int MinSize() const { return minSize_; }
    /// Sets the smallest size (at least 1).
    void SetMinSize(int v) { minSize_ = v > 0 ? v : 1; }
    /// How a drag is shown.
    TResizeStyle ResizeStyle() const { return resizeStyle_; }
    /// Sets how a drag is shown.
    void SetResizeStyle(TResizeStyle v) { resizeStyle_ = v; }
    /// True when the control snaps closed (size 0) when dragged below half of MinSize.
    bool AutoSnap() const { return autoSnap_; }
    /// Sets whether the control snaps closed.
    void SetAutoSnap(bool v) { autoSnap_ = v; }
    /// The control the splitter resizes (found when a drag starts).
    TControl* ResizeControl() const { return control_; }
    /// Raised after a drag resized the control.
    TNotifyEvent OnMoved;
    /// Raised during a drag to ask whether a size is allowed.
    TCanResizeSplitEvent OnCanResize;
    /// Publishes the splitter's properties for form descriptions.
    static void Publish(TPublisher<TSplitter>& p);

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TControl* FindControl() const;
    int SizeOf(TControl* c) const;
    void Apply(int size);
    /// The drag feedback: a line (a halftone pattern for rsPattern) inverted on the parent where
    /// the splitter would go; drawing it twice takes it away.
    win::RECT LineRect(int size) const;
    void ShowLine(bool show);
    void EndLine();
    TControl* control_ = nullptr;
    int minSize_ = 30;
    TResizeStyle resizeStyle_ = rsPattern;
    bool autoSnap_ = true;
    bool dragging_ = false;
    win::POINT downPos_{};
    int startSize_ = 0;
    int maxSize_ = 0;
    int newSize_ = 0;
    win::HBRUSH lineBrush_ = nullptr;
    bool lineShown_ = false;
    win::RECT lineRect_{};
};

}  // namespace fw
