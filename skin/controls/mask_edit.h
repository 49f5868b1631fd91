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

/// The edit with an input mask (EditMask) painted from the skin (section EDIT), with a bound caption
/// label: shown from the skin while it is neither focused nor under the mouse, its frame from the skin
/// while active. Keys the mask refuses beep. The skinned drop-down edits derive from it; use it as the
/// framework's TMaskEdit.
class TsMaskEdit : public fw::TMaskEdit {
    FW_CLASS(TsMaskEdit, fw::TMaskEdit)
public:
    /// Makes the edit, owned by `AOwner`, with its skin state and bound label.
    explicit TsMaskEdit(fw::TComponent* AOwner);
    /// Frees the skin state and the bound label.
    ~TsMaskEdit() override;

    /// The skinned message path: skin commands, the frame and text painting while skinned, then the
    /// framework's.
    void WndProc(fw::TMessage& Message) override;
    /// Called after a form description set the properties: takes the skin's look and places the label.
    void Loaded() override;

    /// The edit's skin state: its section (SkinSection), manager and colour options.
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    /// A caption label kept beside the edit: it moves and hides with it.
    TsBoundLabel* BoundLabel() const { return boundLabel_.get(); }
    /// How the edit looks while disabled: blended into its background, greyed, or both.
    ///@{
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
    ///@}
    /// The text margin: 0 with bsNone, else Ctl3D + 2 (the frame plus one pixel).
    int BorderWidth() const;

    /// Descendants place the edit rectangle beside their button.
    virtual void SetEditRect() {}
    /// Paints the frame from the cache onto DC.
    virtual void PaintBorder(win::HDC DC);
    /// Writes the edit's text over the cache while the native edit does not paint it.
    virtual void PaintText();
    /// Paints the skinned edit onto DC (null: the window's).
    virtual void OurPaintHandler(win::HDC DC);
    /// Whether the native edit paints its client now (the edit is focused or under the mouse).
    virtual bool IsActive() const;
    /// Rebuilds the cache image (frame and background) when it is stale.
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
