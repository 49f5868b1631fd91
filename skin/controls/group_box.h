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

class TsGroupBox : public fw::TGroupBox {
    FW_CLASS(TsGroupBox, fw::TGroupBox)
public:
    explicit TsGroupBox(fw::TComponent* AOwner);
    ~TsGroupBox() override;
    void Loaded() override;
    void WndProc(fw::TMessage& Message) override;
    void AdjustClientRect(win::RECT& R) override;

    using TsCaptionLayout = sgroupbox::TsCaptionLayout;
    TsCaptionLayout CaptionLayout() const { return captionLayout_; }
    void SetCaptionLayout(TsCaptionLayout Value);
    int CaptionYOffset() const { return captionYOffset_; }
    void SetCaptionYOffset(int Value);
    const std::string& CaptionSkin() const { return captionSkin_; }
    void SetCaptionSkin(const std::string& Value);
    TsCommonData* SkinData() const { return skinData_.get(); }

    // The caption box in window coordinates.
    win::RECT CaptionRect();
    // The height of a line of the caption font, at least 4, plus 2.
    int TextHeight();
    void PrepareCache();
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
