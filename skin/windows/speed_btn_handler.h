// The handler of a speed button (a control without a window of its own): it takes over the
// control's WindowProc and keeps the one it replaced, answers the skin commands for the button and
// paints it from the skin into the control's paint DC: the section in the button's state, the
// caption laid out as the speed button lays it out, and the glyph.
#pragma once

#include <string>

#include "framework/rtl/classes.h"
#include "framework/vcl/controls.h"

namespace fw {
class TSpeedButton;
}

namespace skin {

class TsCommonData;
class TsSkinManager;
class TmvMethodSlot;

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

    // Paints into the DC of a WM_PAINT (its WParam); nothing without one.
    void MV_WMPaint(fw::TMessage& Message);
    void PrepareCache();
    // 2 down or held down in its group, 1 active (hovered or focused), 0 otherwise.
    int CurrentState() const;
    std::string Caption() const;
    win::SIZE TextRectSize();
    win::RECT ImgRect();
    win::RECT CaptionRect();
    int GlyphWidth() const;
    int GlyphHeight() const;
    void DrawCaption();
    void DrawGlyph();

    fw::TControl* Control = nullptr;
    TsCommonData* SkinData = nullptr;
    TsSkinManager* Manager = nullptr;
    fw::TWndMethod OldWndProc;
    // Set when the control went away; the handler then does nothing more.
    bool Destroyed = false;
    // Set when the skin was removed by its own manager: the control's WindowProc is given back.
    bool Detached = false;

private:
    // Stands for the handler in the control's WindowProc.
    TmvMethodSlot* Slot = nullptr;
    fw::TSpeedButton* Button() const;
    void PassOn(fw::TMessage& Message);
    void RepaintButton();
};

// Frees a handler; when somebody subclassed the button after it, its method slot stays in that chain
// and passes straight on (never reaching freed memory).
void FreeSpeedButtonHandler(TmvSpeedButtonHandler* Handler);

}  // namespace skin
