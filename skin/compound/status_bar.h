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

class TsStatusBar : public fw::TStatusBar {
    FW_CLASS(TsStatusBar, fw::TStatusBar)
public:
    explicit TsStatusBar(fw::TComponent* AOwner);
    ~TsStatusBar() override;
    void Loaded() override;
    void WndProc(fw::TMessage& Message) override;
    void PaintWindow(win::HDC DC) override;

    TsCommonData* SkinData() const { return skinData_.get(); }
    // The sum of the widths of the panels before panel Index.
    int PanelOffset(int Index) const;
    // Rebuilds the cache image when it is stale or clipped.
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

void RegisterStatusBar();

}  // namespace skin
