/// @file
/// TSplitter: a bar between aligned controls; dragging it resizes the control aligned beside it.
#pragma once

#include "framework/vcl/controls.h"

namespace fw {

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
using TCanResizeSplitEvent = TMethod<void(TObject* Sender, int& NewSize, bool& Accept)>;

class TSplitter : public TGraphicControl {
    FW_CLASS(TSplitter, TGraphicControl)
public:
    explicit TSplitter(TComponent* owner);
    int MinSize() const { return minSize_; }
    void SetMinSize(int v) { minSize_ = v > 0 ? v : 1; }
    TResizeStyle ResizeStyle() const { return resizeStyle_; }
    void SetResizeStyle(TResizeStyle v) { resizeStyle_ = v; }
    bool AutoSnap() const { return autoSnap_; }
    void SetAutoSnap(bool v) { autoSnap_ = v; }
    /// The control the splitter resizes (found when a drag starts).
    TControl* ResizeControl() const { return control_; }
    TNotifyEvent OnMoved;
    TCanResizeSplitEvent OnCanResize;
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
