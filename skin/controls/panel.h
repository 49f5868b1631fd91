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

/// Paints over a control's skinned background on `Canvas` (the cache's).
using TPaintEvent = fw::TMethod<void(fw::TObject* Sender, fw::TCanvas* Canvas)>;

/// The panel painted from the skin (section PANEL): a container whose background, bevels and caption
/// come from the skin, and whose controls are painted over it. Use it as the framework's TPanel.
class TsPanel : public fw::TPanel {
    FW_CLASS(TsPanel, fw::TPanel)
public:
    /// Makes the panel, owned by `AOwner`, with its skin state.
    explicit TsPanel(fw::TComponent* AOwner);
    /// Frees the skin state.
    ~TsPanel() override;
    /// Called after a form description set the properties: takes the skin's look.
    void Loaded() override;
    /// The skinned message path: skin commands and hover, then the framework's.
    void WndProc(fw::TMessage& Message) override;
    /// Paints the panel onto DC: from the skin, or the framework's look without one.
    void PaintWindow(win::HDC DC) override;

    /// Draws the skinned panel on DC (null: the panel canvas's handle); with SendUpdated the
    /// windowed children hear SKC_PARENTUPDATED after.
    virtual void OurPaint(win::HDC DC, bool SendUpdated);
    /// Writes the caption into R of Canvas (or of a temporary canvas on DC).
    virtual void WriteText(const win::RECT& R, fw::TCanvas* Canvas, win::HDC DC = nullptr);
    /// Rebuilds the cache image.
    void PrepareCache();
    /// Frees the cache image after it was painted, unless KeepsImage.
    void ReleaseImage();
    /// Whether the cache image stays between paints: while an OnPaint handler draws on it (the
    /// handler runs once per rebuild, not once per paint), and for panels that paint more into it.
    virtual bool KeepsImage() const { return static_cast<bool>(OnPaint); }
    /// BorderWidth plus BevelWidth for each of the bevels that is not bvNone.
    int Inset() const;

    /// The panel's skin state: its section (SkinSection) and manager.
    TsCommonData* SkinData() const { return skinData_.get(); }
    /// The outer bevel the panel's section was last chosen for: a raised or lowered bevel picks
    /// the matching panel section while the section is the default one.
    fw::TBevelCut LastBevelOuter() const { return lastBevelOuter_; }

    /// Paints over the panel's skinned background in its cache, before its controls.
    TPaintEvent OnPaint;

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

/// A skinned panel meant as a plain container: the same control under its own class name, for forms
/// that tell containers from panels.
class TsContainer : public TsPanel {
    FW_CLASS(TsContainer, TsPanel)
public:
    using TsPanel::TsPanel;
};

/// Makes the skinned containers known to form descriptions.
void RegisterSkinnedContainers();

}  // namespace skin
