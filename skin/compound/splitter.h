// TsSplitter: the splitter (a bar that resizes the control aligned beside it) painted from the
// skin section "SPLITTER" (control-type code 75), with hover or focus (state 1) and, while dragged
// with ResizeStyle rsUpdate, sizing (state 2) looks and an optional glyph in its middle. It keeps
// no cache between paints. Hints are off while it is dragged.
#pragma once

#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/vcl/splitter.h"
#include "skin/core/common_data.h"

namespace skin {

class TsSplitter : public fw::TSplitter {
    FW_CLASS(TsSplitter, fw::TSplitter)
public:
    explicit TsSplitter(fw::TComponent* AOwner);
    ~TsSplitter() override;
    void Loaded() override;
    void WndProc(fw::TMessage& Message) override;

    TsCommonData* SkinData() const { return skinData_.get(); }
    fw::TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(fw::TBitmap* Value);
    bool Sizing() const { return sizing_; }
    fw::TNotifyEvent OnMouseEnter;
    fw::TNotifyEvent OnMouseLeave;

    static void Publish(fw::TPublisher<TsSplitter>& p);

protected:
    void Paint() override;
    void MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;
    void MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) override;

private:
    int CurrentState() const;
    void DrawGlyph(fw::TBitmap* Target, int X, int Y);
    void ChangeLook();

    std::unique_ptr<TsCommonData> skinData_;
    std::unique_ptr<fw::TBitmap> glyph_;
    bool sizing_ = false;
};

void RegisterSplitter();

}  // namespace skin
