// The frame adapter: skins a frame (a TCustomFrame) without changing the frame's class. Owned by
// the frame, it holds the frame's skin state (control-type code 226, section "GROUPBOX"), takes
// over the frame's WindowProc (given back by its destructor), paints the frame like a skinned
// container, answers the skin commands for it, gives it skinned scroll bars and hooks its popup
// menus.
#pragma once

#include <memory>

#include "framework/rtl/classes.h"
#include "framework/vcl/controls.h"

namespace fw {
class TCustomFrame;
}

namespace skin {

class TsCommonData;
class TmvScrollWnd;

class TsFrameAdapter : public fw::TComponent {
    FW_CLASS(TsFrameAdapter, fw::TComponent)
public:
    // AOwner must be a frame (fw::EInvalidOperation with the library's text otherwise).
    explicit TsFrameAdapter(fw::TComponent* AOwner);
    ~TsFrameAdapter() override;
    void Loaded() override;

    TsCommonData* SkinData() const { return skinData_.get(); }
    fw::TCustomFrame* Frame() const { return frame_; }
    TmvScrollWnd* ScrollHandler() const { return scrollHandler_; }

    // The frame's window procedure while the adapter lives.
    void NewWndProc(fw::TMessage& Message);
    void PrepareCache();
    void OurPaintHandler(win::HDC DC);

    static void Publish(fw::TPublisher<TsFrameAdapter>& p);

private:
    bool SkinCommand(fw::TMessage& Message);
    bool SkinnedCommand(fw::TMessage& Message);
    void SkinnedMessage(fw::TMessage& Message);
    void PaintMessage(fw::TMessage& Message);
    void HookPopups();
    bool ManagerActive() const;
    win::LRESULT ColorAnswer();

    std::unique_ptr<TsCommonData> skinData_;
    fw::TCustomFrame* frame_ = nullptr;
    fw::TWndMethod savedWindowProc_;
    TmvScrollWnd* scrollHandler_ = nullptr;
};

// Gives Frame a frame adapter (owned by the frame) with the section Section; the control adapter of
// a form calls it for the frames on the form.
void AdaptFrame(fw::TWinControl* Frame, const char* Section);

}  // namespace skin
