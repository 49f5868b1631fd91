// TsPanel: the panel painted from the skin (control-type code 51, section "PANEL"), and the
// library's basic container. It paints its image into its cache bitmap or straight onto the
// device context (whichever its section needs), paints its graphic children into the same
// picture, answers its children's background requests and tells its windowed children when it
// has repainted. TsContainer is a panel with no behaviour of its own.
#pragma once

#include <memory>

#include "framework/vcl/panels.h"
#include "skin/core/common_data.h"

namespace skin {

using TPaintEvent = fw::TMethod<void(fw::TObject* Sender, fw::TCanvas* Canvas)>;

class TsPanel : public fw::TPanel {
    FW_CLASS(TsPanel, fw::TPanel)
public:
    explicit TsPanel(fw::TComponent* AOwner);
    ~TsPanel() override;
    void Loaded() override;
    void WndProc(fw::TMessage& Message) override;
    void PaintWindow(win::HDC DC) override;

    // Draws the skinned panel on DC (null: the panel canvas's handle); with SendUpdated the
    // windowed children hear SKC_PARENTUPDATED after.
    virtual void OurPaint(win::HDC DC, bool SendUpdated);
    // Writes the caption into R of Canvas (or of a temporary canvas on DC).
    virtual void WriteText(const win::RECT& R, fw::TCanvas* Canvas, win::HDC DC = nullptr);
    // Rebuilds the cache image.
    void PrepareCache();
    // BorderWidth plus BevelWidth for each of the bevels that is not bvNone.
    int Inset() const;

    TsCommonData* SkinData() const { return skinData_.get(); }
    fw::TBevelCut LastBevelOuter() const { return lastBevelOuter_; }

    TPaintEvent OnPaint;
    fw::TNotifyEvent OnMouseEnter;
    fw::TNotifyEvent OnMouseLeave;

    static void Publish(fw::TPublisher<TsPanel>& p);

protected:
    void Paint() override;

private:
    void SkinnedWndProc(fw::TMessage& Message);
    bool SkinCommand(fw::TMessage& Message);
    void PaintMessage(fw::TMessage& Message);
    void EraseMessage(fw::TMessage& Message);
    void FollowBevel();
    void PaintDirect(win::HDC DC);
    // Paints the BorderWidth band around the client area (outside it, in the window's frame).
    void PaintBorderBand();
    win::RECT TextRect();

    std::unique_ptr<TsCommonData> skinData_;
    fw::TBevelCut lastBevelOuter_ = fw::bvRaised;
};

class TsContainer : public TsPanel {
    FW_CLASS(TsContainer, TsPanel)
public:
    using TsPanel::TsPanel;
};

// Makes the skinned containers known to form descriptions.
void RegisterSkinnedContainers();

}  // namespace skin
