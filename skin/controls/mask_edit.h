// TsMaskEdit: the masked edit with a skinned frame and a bound caption label (control-type code 3,
// section "EDIT"). Unlike the plain edit its client is shown from the skin cache whenever it is
// neither focused nor hovered; while active the native edit paints the client and the 2-pixel frame
// comes from the cache. Keys the mask refuses sound MessageBeep(0). Base of the drop-down edits.
#pragma once

#include <memory>

#include "framework/vcl/mask.h"
#include "skin/controls/bound_label.h"
#include "skin/core/common_data.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

class TsMaskEdit : public fw::TMaskEdit {
    FW_CLASS(TsMaskEdit, fw::TMaskEdit)
public:
    explicit TsMaskEdit(fw::TComponent* AOwner);
    ~TsMaskEdit() override;

    void WndProc(fw::TMessage& Message) override;
    void Loaded() override;

    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    TsBoundLabel* BoundLabel() const { return boundLabel_.get(); }
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
    // The text margin: 0 with bsNone, else Ctl3D + 2 (the frame plus one pixel).
    int BorderWidth() const;

    // Descendants place the edit rectangle beside their button.
    virtual void SetEditRect() {}
    virtual void PaintBorder(win::HDC DC);
    virtual void PaintText();
    virtual void OurPaintHandler(win::HDC DC);
    virtual bool IsActive() const;
    void PrepareCache();

    static void Publish(fw::TPublisher<TsMaskEdit>& p);

protected:
    void Change() override;
    // The inherited window procedure (the masked edit's).
    virtual void InheritedWndProc(fw::TMessage& Message) { fw::TMaskEdit::WndProc(Message); }

private:
    bool SkinCommand(fw::TMessage& Message);
    bool SkinnedMessage(fw::TMessage& Message);

    std::unique_ptr<TsCtrlSkinData> skinData_;
    TsDisabledKind disabledKind_ = dkBlended;
    std::unique_ptr<TsBoundLabel> boundLabel_;
};

}  // namespace skin
