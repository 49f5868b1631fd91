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

/// The multi-line edit on the skin (section EDIT): its text in the skin's colours, its frame and scroll
/// bars drawn by the skin, with a caption label bound to it. Use it as the framework's TMemo.
class TsMemo : public fw::TMemo {
    FW_CLASS(TsMemo, fw::TMemo)
public:
    /// Makes the memo, owned by `AOwner`, with its skin state and bound label.
    explicit TsMemo(fw::TComponent* AOwner);
    /// Detaches the scroll handler and frees the skin state and the bound label.
    ~TsMemo() override;
    /// Called after a form description set the properties: attaches the skin's frame and scroll bars.
    void Loaded() override;
    /// The skinned message path: skin commands, then the frame and colours of the skin, then the framework's.
    void WndProc(fw::TMessage& Message) override;

    /// The memo's skin state: its section (SkinSection), manager and colour options.
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    /// A caption label kept beside the memo (Active, Caption, Layout): it moves and hides with the memo.
    TsBoundLabel* BoundLabel() const { return boundLabel_.get(); }
    /// How the memo looks while disabled: blended into its background, greyed, or both (dkBlended,
    /// dkGrayed bits).
    ///@{
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
    ///@}
    /// The attached edit handler; null while unskinned.
    TmvScrollWnd* ScrollHandler() const { return scrollHandler_; }

    /// Fired when the caret moves to another line or column.
    fw::TNotifyEvent OnScrollCaret;
    /// Fired when the text scrolls vertically.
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

/// Makes TsMemo known to form descriptions (the library's start-up calls it).
void RegisterMemo();

}  // namespace skin
