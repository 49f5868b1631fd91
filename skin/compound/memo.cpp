/*
 * Puts a multi-line edit on the skin by filtering its window messages. A message is first offered
 * to SkinCommand, which deals with skin commands; what is left goes to the framework's edit,
 * directly while the memo is unskinned or not ready, otherwise with the shared skin handling
 * before it and follow-up work after it. The handler that draws the frame and scroll bars is
 * attached through RefreshEditScrolls and given up in FreeHandler, when the skin is removed or the
 * memo is destroyed.
 */
#include "skin/compound/memo.h"

#include "framework/rtl/free_watch.h"
#include "framework/vcl/messages.h"
#include "platform/controls/edit.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/skinned_control.h"
#include "skin/controls/skinned_edit.h"
#include "skin/core/messages.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/sb_utils.h"
#include "skin/windows/scroll_refresh.h"

namespace skin {

void RegisterMemo() {
    fw::RegisterClasses<TsMemo>();
}

TsMemo::TsMemo(fw::TComponent* AOwner)
    : fw::TMemo(AOwner), skinData_(std::make_unique<TsCtrlSkinData>(this, true)) {
    controlStyle_ &= ~fw::csOpaque;
    skinData_->CtrlCode = 7;
    if (skinData_->SkinSection().empty()) skinData_->SetSkinSection("EDIT");
    boundLabel_ = std::make_unique<TsBoundLabel>(this, skinData_.get());
    skinData_->Loaded();
}

TsMemo::~TsMemo() {
    // The handler goes first, while the memo's skin state still exists, and the label goes before
    // skinData_, whose pointer it was given.
    FreeHandler();
    boundLabel_.reset();
}

void TsMemo::FreeHandler() {
    if (scrollHandler_ == nullptr) return;
    TmvMainWnd::DestroyHandler(scrollHandler_);
    scrollHandler_ = nullptr;
}

void TsMemo::Loaded() {
    fw::TMemo::Loaded();
    skinData_->Loaded();
    RefreshEditScrolls(skinData_.get(), scrollHandler_);
}

void TsMemo::SetDisabledKind(TsDisabledKind Value) {
    if (Value == disabledKind_) return;
    disabledKind_ = Value;
    skinData_->Invalidate();
}

bool TsMemo::SkinCommand(fw::TMessage& m) {
    if (m.Msg != SM_MORVANTCMD) return false;
    const bool own = IsOwnSkinChange(m, skinData_.get());
    switch (SkinCommandOf(m.WParam)) {
        // Removing the skin detaches the handler before the shared code runs, then makes the
        // window anew if there was one. A change that is not the memo's own returns false, so
        // WndProc treats it as an ordinary message.
        case SKC_REMOVESKIN:
            if (!own) return false;
            FreeHandler();
            CommonWndProc(m, skinData_.get());
            if (HandleAllocated()) RecreateWnd();
            return true;
        case SKC_REFRESH:
            if (!own) return false;
            CommonWndProc(m, skinData_.get());
            RefreshEditScrolls(skinData_.get(), scrollHandler_);
            if (HandleAllocated() && Visible())
                win::RedrawWindow(Handle(), nullptr, nullptr,
                                  win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME);
            return true;
        default:
            return AnswerPlainSkinCommand(m, skinData_.get());
    }
}

void TsMemo::WndProc(fw::TMessage& m) {
    if (m.Msg == fw::CM_FONTCHANGED && Showing() && HandleAllocated())
        win::RedrawWindow(Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME);
    if (SkinCommand(m)) return;
    if (!ControlIsReady(this) || !skinData_->Skinned()) {
        if (!fw::Survives(this, [&] { fw::TMemo::WndProc(m); })) return;
    } else if (m.Msg == win::WM_PAINT) {
        skinData_->SetUpdating(skinData_->GetUpdating());
        // While updating is held, BeginPaint and EndPaint mark the dirty area as painted without
        // drawing; left invalid, it would make Windows send WM_PAINT again and again.
        if (skinData_->UpdatingFlag) {
            win::PAINTSTRUCT ps{};
            win::BeginPaint(Handle(), &ps);
            win::EndPaint(Handle(), &ps);
        } else {
            fw::TMemo::WndProc(m);
        }
        return;
    } else {
        CommonWndProc(m, skinData_.get());
        // The memo's handlers (OnChange, OnExit) may free it: then it is done with.
        if (!fw::Survives(this, [&] { fw::TMemo::WndProc(m); })) return;
        switch (m.Msg) {
            case win::WM_SETFONT:
            case fw::CM_VISIBLECHANGED:
            case fw::CM_ENABLEDCHANGED:
                skinData_->Invalidate();
                break;
            case win::EM_SCROLLCARET:
                if (OnScrollCaret) OnScrollCaret(this);
                break;
            case win::WM_VSCROLL:
                if (OnVScroll) OnVScroll(this);
                break;
            case fw::CM_TEXTCHANGED:
            case fw::CM_CHANGED:
                // New text can change how far the memo scrolls, so the skin's bars are brought up
                // to date here.
                if (scrollHandler_ != nullptr) UpdateScrolls(scrollHandler_, true);
                break;
            case fw::CM_SHOWINGCHANGED:
                RefreshEditScrolls(skinData_.get(), scrollHandler_);
                break;
            default:
                break;
        }
    }
    // The skinned and the plain path meet here, so the label follows the memo in both; painting on
    // the skin and handled skin commands have returned earlier.
    BoundLabelFollows(m, this, boundLabel_.get(), disabledKind_);
}

void TsMemo::Publish(fw::TPublisher<TsMemo>& p) {
    p.Set("DisabledKind", {"dkBlended", "dkGrayed"}, &TsMemo::DisabledKind, &TsMemo::SetDisabledKind)
        .SetDefault(dkBlended);
    p.Object<TsCtrlSkinData>("SkinData", &TsMemo::SkinData);
    p.Object<TsBoundLabel>("BoundLabel", &TsMemo::BoundLabel);
    p.Event<void(fw::TObject*)>("OnScrollCaret", &TsMemo::OnScrollCaret, &TsMemo::OnScrollCaret);
    p.Event<void(fw::TObject*)>("OnVScroll", &TsMemo::OnVScroll, &TsMemo::OnVScroll);
}

}  // namespace skin
