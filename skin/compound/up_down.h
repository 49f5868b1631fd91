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

/// Which of the up-down's buttons shows hover or press: none, the first (Prev) or the second (Next).
enum TsDrawingState { dsDefault, dsPrevUp, dsNextUp, dsPrevDown, dsNextDown };

/// The up-down control (two arrow buttons that step a number) painted from the skin's scroll-button
/// sections, or the section ButtonSkin names. It can show a button that cannot move the position
/// further as disabled. Use it as the framework's up-down: Associate, Min, Max, Position.
class TsUpDown : public fw::TCustomUpDown {
    FW_CLASS(TsUpDown, fw::TCustomUpDown)
public:
    /// The buttons: the first (top or left) and the second (bottom or right).
    enum TsUpDownButton { ubPrev, ubNext };

    /// Makes the up-down, owned by `AOwner`.
    explicit TsUpDown(fw::TComponent* AOwner);
    /// The skinned message path: skin commands, hover and press per button, painting while skinned, then
    /// the framework's.
    void WndProc(fw::TMessage& Message) override;

    /// Whether a button that cannot move the position further (at Min or Max) looks disabled (true by
    /// default).
    ///@{
    bool ShowInaccessibility() const { return showInaccessibility_; }
    void SetShowInaccessibility(bool Value);
    ///@}
    /// How the buttons look while disabled: blended into the background, greyed, or both.
    ///@{
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
    ///@}
    /// The skin section that paints both buttons (empty: the skin's scroll buttons).
    const std::string& ButtonSkin() const { return buttonSkin_; }
    /// Paints both buttons with another section of the skin (see ButtonSkin) and repaints.
    void SetSkinSection(const std::string& Value);
    /// True while a button is held down.
    bool Pressed() const { return pressed_; }
    /// Which button shows hover or press now; setting it repaints.
    ///@{
    TsDrawingState DrawingState() const { return drawingState_; }
    void SetDrawingState(TsDrawingState Value);
    ///@}

    /// The first button's rectangle.
    win::RECT BtnRect() const;
    /// The position at which a button can do nothing: top and right Max, bottom and left Min.
    int Limit(TsUpDownButton Button) const;
    /// Is the button shown as unable to move the position further?
    bool AtLimit(TsUpDownButton Button) const;
    /// Paints a button into B (the first buttons in B's size; the second ones resize B to the rest).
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

/// Makes TsUpDown known to form descriptions (the library's start-up calls it).
void RegisterUpDown();

}  // namespace skin
