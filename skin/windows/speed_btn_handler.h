// The handler of a speed button (a control without a window of its own): it takes over the
// control's WindowProc and keeps the one it replaced.
#pragma once

#include <string>

#include "framework/rtl/classes.h"
#include "framework/vcl/controls.h"

namespace skin {

class TsCommonData;
class TsSkinManager;

class TmvSpeedButtonHandler : public fw::TComponent {
    FW_CLASS(TmvSpeedButtonHandler, fw::TComponent)
public:
    // SkinManager null: the skin data's manager; SkinSection is given to the skin data only while
    // its section is empty.
    TmvSpeedButtonHandler(fw::TControl* Control, TsCommonData* SkinData, TsSkinManager* SkinManager,
                          const std::string& SkinSection, bool Repaint);
    ~TmvSpeedButtonHandler() override;

    void WndProc(fw::TMessage& Message);
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;

    fw::TControl* Control = nullptr;
    TsCommonData* SkinData = nullptr;
    TsSkinManager* Manager = nullptr;
    fw::TWndMethod OldWndProc;
    // Set when the control went away; the handler then does nothing more.
    bool Destroyed = false;
    // The handler was freed while somebody had subclassed the control after it: it stays in that
    // chain as a pass-through to OldWndProc.
    bool PassThrough = false;
};

// Frees a handler; one that somebody subclassed after it is kept as a pass-through (never
// reached through freed memory).
void FreeSpeedButtonHandler(TmvSpeedButtonHandler* Handler);

}  // namespace skin
