// TsMemo: the multi-line edit on the skin. The native edit paints its client in the skin's
// colours; its frame and scroll bars are drawn by the edit-family window handler attached while
// it is skinned (control-type code 7, section "EDIT"). It carries a bound caption label.
#pragma once

#include <memory>

#include "framework/vcl/stdctrls.h"
#include "skin/controls/bound_label.h"
#include "skin/core/common_data.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

class TmvScrollWnd;

class TsMemo : public fw::TMemo {
    FW_CLASS(TsMemo, fw::TMemo)
public:
    explicit TsMemo(fw::TComponent* AOwner);
    ~TsMemo() override;
    void Loaded() override;
    void WndProc(fw::TMessage& Message) override;

    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    TsBoundLabel* BoundLabel() const { return boundLabel_.get(); }
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
    // The attached edit handler; null while unskinned.
    TmvScrollWnd* ScrollHandler() const { return scrollHandler_; }

    fw::TNotifyEvent OnScrollCaret;
    fw::TNotifyEvent OnVScroll;

    static void Publish(fw::TPublisher<TsMemo>& p);

private:
    bool SkinCommand(fw::TMessage& Message);
    void FreeHandler();

    std::unique_ptr<TsCtrlSkinData> skinData_;
    std::unique_ptr<TsBoundLabel> boundLabel_;
    TsDisabledKind disabledKind_ = dkBlended;
    TmvScrollWnd* scrollHandler_ = nullptr;  // freed through TmvMainWnd::DestroyHandler
};

void RegisterMemo();

}  // namespace skin
