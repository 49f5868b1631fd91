// TsUpDown: the framework's up-down control with its two arrow buttons painted from the skin. It has
// no skin data of its own: it takes the manager of a skinned page-control parent, else the default
// manager, and paints its buttons with the scroll-button sections (SCROLLBTNTOP / SCROLLBTNBOTTOM
// when vertical, SCROLLBTNLEFT / SCROLLBTNRIGHT when horizontal) or the section ButtonSkin names,
// each with the scroll button's arrow glyph. It tracks hover and press per button itself and can
// show a button that cannot move the position further as disabled.
#pragma once

#include <string>

#include "framework/vcl/comctrls.h"
#include "skin/graphics/cache_paint.h"

namespace fw {
class TBitmap;
}

namespace skin {

class TsSkinManager;

enum TsDrawingState { dsDefault, dsPrevUp, dsNextUp, dsPrevDown, dsNextDown };

class TsUpDown : public fw::TCustomUpDown {
    FW_CLASS(TsUpDown, fw::TCustomUpDown)
public:
    // The buttons: the first (top or left) and the second (bottom or right).
    enum TsUpDownButton { ubPrev, ubNext };

    explicit TsUpDown(fw::TComponent* AOwner);
    void WndProc(fw::TMessage& Message) override;

    bool ShowInaccessibility() const { return showInaccessibility_; }
    void SetShowInaccessibility(bool Value);
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
    const std::string& ButtonSkin() const { return buttonSkin_; }
    void SetSkinSection(const std::string& Value);
    bool Pressed() const { return pressed_; }
    TsDrawingState DrawingState() const { return drawingState_; }
    void SetDrawingState(TsDrawingState Value);

    // The first button's rectangle.
    win::RECT BtnRect() const;
    // The position at which a button can do nothing: top and right Max, bottom and left Min.
    int Limit(TsUpDownButton Button) const;
    // Is the button shown as unable to move the position further?
    bool AtLimit(TsUpDownButton Button) const;
    // Paints a button into B (the first buttons in B's size; the second ones resize B to the rest).
    void DrawBtn(fw::TBitmap* B, TsUpDownButton Button);

    static void Publish(fw::TPublisher<TsUpDown>& p);

private:
    // The manager the buttons are painted with and whether the parent's background is used.
    TsSkinManager* ButtonManager(bool& WithBackground) const;
    bool HasSections(TsSkinManager* Manager) const;
    void PaintButtons(win::HDC DC);
    void HoverAt(win::POINT Client);

    bool showInaccessibility_ = true;
    TsDisabledKind disabledKind_ = dkBlended;
    std::string buttonSkin_;
    bool pressed_ = false;
    TsDrawingState drawingState_ = dsDefault;
};

void RegisterUpDown();

}  // namespace skin
