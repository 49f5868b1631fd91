// TsGroupBox: the group box painted from the skin (control-type code 74, section "GROUPBOX"). A
// container like the skinned panel that always paints through its cache: the skin frame starts
// half-way down the caption and the caption sits in a small box painted with a second section
// ("CHECKBOX", or the one named by CaptionSkin).
#pragma once

#include <memory>
#include <string>

#include "framework/vcl/stdctrls.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"

namespace skin {

// The group box's own caption layout: the bound label of the edits has a type of the same name in
// the core, so this one keeps to the group box's namespace.
namespace sgroupbox {
enum TsCaptionLayout { clTopLeft, clTopCenter, clTopRight };
}  // namespace sgroupbox
using sgroupbox::clTopCenter;
using sgroupbox::clTopLeft;
using sgroupbox::clTopRight;

/// The group box painted from the skin (section GROUPBOX): a frame around its controls that starts
/// half-way down the caption, the caption in a small box of its own section (CaptionSkin). Use it as the
/// framework's TGroupBox; put controls on it with SetParent.
class TsGroupBox : public fw::TGroupBox {
    FW_CLASS(TsGroupBox, fw::TGroupBox)
public:
    /// Makes the group box, owned by `AOwner`, with its skin state.
    explicit TsGroupBox(fw::TComponent* AOwner);
    /// Frees the skin state.
    ~TsGroupBox() override;
    /// Called after a form description set the properties: takes the skin's look.
    void Loaded() override;
    /// The skinned message path: skin commands, painting through the cache while skinned, then the
    /// framework's.
    void WndProc(fw::TMessage& Message) override;
    /// The area left to the box's controls: inside the frame, below the caption.
    void AdjustClientRect(win::RECT& R) override;

    /// Where the caption stands on the top edge: left, centred or right.
    using TsCaptionLayout = sgroupbox::TsCaptionLayout;
    /// Where the caption stands on the top edge; setting it repaints.
    ///@{
    TsCaptionLayout CaptionLayout() const { return captionLayout_; }
    void SetCaptionLayout(TsCaptionLayout Value);
    ///@}
    /// Moves the caption box down (positive) or up from its place on the frame, in pixels.
    ///@{
    int CaptionYOffset() const { return captionYOffset_; }
    void SetCaptionYOffset(int Value);
    ///@}
    /// The skin section that paints the caption's box (empty: CHECKBOX); setting it repaints.
    ///@{
    const std::string& CaptionSkin() const { return captionSkin_; }
    void SetCaptionSkin(const std::string& Value);
    ///@}
    /// The box's skin state: its section (SkinSection) and manager.
    TsCommonData* SkinData() const { return skinData_.get(); }

    /// The caption box in window coordinates.
    win::RECT CaptionRect();
    /// The height of a line of the caption font, at least 4, plus 2.
    int TextHeight();
    /// Rebuilds the cache image of the box (frame, caption, background) when it is stale.
    void PrepareCache();
    /// Paints the box from its cache onto DC.
    void PaintToDC(win::HDC DC);

    static void Publish(fw::TPublisher<TsGroupBox>& p);

protected:
    void Paint() override;

private:
    void WriteText(const win::RECT& CR, const TCacheInfo& CI);
    bool SkinCommand(fw::TMessage& Message);
    void SkinnedWndProc(fw::TMessage& Message);
    static constexpr int kBevelWidth = 1;  // the platform group box's frame width

    std::unique_ptr<TsCommonData> skinData_;
    TsCaptionLayout captionLayout_ = clTopLeft;
    int captionYOffset_ = 0;
    std::string captionSkin_;
};

}  // namespace skin
