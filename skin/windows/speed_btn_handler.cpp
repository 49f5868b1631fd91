#include "skin/windows/speed_btn_handler.h"

#include <memory>
#include <vector>

#include "skin/core/common_data.h"
#include "skin/core/messages.h"

namespace skin {

namespace {

// Handlers kept as pass-throughs until the process ends.
std::vector<std::unique_ptr<TmvSpeedButtonHandler>>& Retired() {
    static std::vector<std::unique_ptr<TmvSpeedButtonHandler>> list;
    return list;
}

}  // namespace

TmvSpeedButtonHandler::TmvSpeedButtonHandler(fw::TControl* AControl, TsCommonData* ASkinData,
                                             TsSkinManager* SkinManager, const std::string& SkinSection,
                                             bool /*Repaint*/)
    : fw::TComponent(nullptr), Control(AControl), SkinData(ASkinData), Manager(SkinManager) {
    if (Manager == nullptr && SkinData != nullptr) Manager = SkinData->GetSkinManager();
    if (SkinData != nullptr && SkinData->SkinSection().empty()) SkinData->SetSkinSection(SkinSection);
    if (Control == nullptr) return;
    Control->FreeNotification(this);
    OldWndProc = Control->WindowProc;
    Control->WindowProc = fw::TWndMethod(this, &TmvSpeedButtonHandler::WndProc);
}

TmvSpeedButtonHandler::~TmvSpeedButtonHandler() {
    if (Control != nullptr && !Destroyed) {
        if (Control->WindowProc == fw::TWndMethod(this, &TmvSpeedButtonHandler::WndProc))
            Control->WindowProc = OldWndProc;
        Control->RemoveFreeNotification(this);
    }
    Control = nullptr;
}

void TmvSpeedButtonHandler::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    fw::TComponent::Notification(AComponent, Operation);
    if (Operation == fw::opRemove && AComponent == Control) {
        Destroyed = true;
        Control = nullptr;
    }
}

void TmvSpeedButtonHandler::WndProc(fw::TMessage& Message) {
    if (!PassThrough && !Destroyed && Message.Msg == SM_MORVANTCMD && SkinData != nullptr) {
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_NEWSKIN:
            case SKC_REFRESH:
                SkinData->UpdateIndexes();
                SkinData->BackgroundStale = true;
                break;
            default:
                break;
        }
    }
    if (OldWndProc) OldWndProc(Message);
}

void FreeSpeedButtonHandler(TmvSpeedButtonHandler* Handler) {
    if (Handler == nullptr) return;
    fw::TControl* c = Handler->Control;
    if (c != nullptr && !Handler->Destroyed &&
        c->WindowProc != fw::TWndMethod(Handler, &TmvSpeedButtonHandler::WndProc)) {
        Handler->PassThrough = true;
        Handler->SkinData = nullptr;
        c->RemoveFreeNotification(Handler);
        Handler->Control = nullptr;
        Retired().emplace_back(Handler);
        return;
    }
    delete Handler;
}

}  // namespace skin
