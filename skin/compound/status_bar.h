// TsStatusBar: the status bar painted from the skin section "STATUSBAR" (control-type code 151):
// the whole bar, each panel framed by the section's "STATUSPANELMASK" (or separated by the section
// "DIVIDER" when the skin has no panel mask), panel texts in skin colours, owner-drawn panels
// through OnDrawPanel and the size grip from "GRIPIMAGE". It paints like a container: a cache with
// its graphic children painted over it.
#pragma once

#include <memory>
#include <string>

#include "framework/vcl/bars.h"
#include "skin/core/common_data.h"

namespace skin {

/// The status bar painted from the skin (section STATUSBAR): its panels framed by the skin's panel
/// image, their texts in the skin's colours, owner-drawn panels through OnDrawPanel, and the size grip.
/// Use it as the framework's TStatusBar: Panels, SimplePanel and SimpleText work as there.
class TsStatusBar : public fw::TStatusBar {
    FW_CLASS(TsStatusBar, fw::TStatusBar)
public:
    /// Makes the status bar, owned by `AOwner`, with its skin state.
    explicit TsStatusBar(fw::TComponent* AOwner);
    /// Frees the skin state.
    ~TsStatusBar() override;
    /// Called after a form description set the properties: takes the skin's look.
    void Loaded() override;
    /// The skinned message path: skin commands, then the bar's painting while skinned, then the framework's.
    void WndProc(fw::TMessage& Message) override;
    /// Paints the bar from its cache onto DC (the framework's look without a skin).
    void PaintWindow(win::HDC DC) override;

    /// The bar's skin state: its section (SkinSection) and manager.
    TsCommonData* SkinData() const { return skinData_.get(); }
    /// The sum of the widths of the panels before panel Index.
    int PanelOffset(int Index) const;
    /// Rebuilds the cache image when it is stale or clipped.
    void PrepareCache();

    static void Publish(fw::TPublisher<TsStatusBar>& p);

protected:
    void DrawPanel(fw::TStatusPanel* Panel, const win::RECT& R) override;

private:
    void OurPaintHandler(win::HDC DC);
    void PaintPanels();
    void PaintGrip();
    void InternalDrawPanel(fw::TStatusPanel* Panel, const std::string& Text, const win::RECT& R);
    void DoDrawText(const std::string& Text, win::RECT R, win::UINT Flags);
    void CopyCache(win::HDC DC);

    std::unique_ptr<TsCommonData> skinData_;
};

/// Makes TsStatusBar known to form descriptions (the library's start-up calls it).
void RegisterStatusBar();

}  // namespace skin
