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

/// The frame adapter skins a frame (a TCustomFrame) without changing the frame's class: it holds the frame's
/// skin state (control-type code 226, section "GROUPBOX"), takes over its WindowProc, paints it like a
/// skinned container, gives it skinned scroll bars and hooks its popup menus. The frame owns it.
class TsFrameAdapter : public fw::TComponent {
    FW_CLASS(TsFrameAdapter, fw::TComponent)
public:
    /// AOwner must be a frame (fw::EInvalidOperation with the library's text otherwise).
    explicit TsFrameAdapter(fw::TComponent* AOwner);
    /// Gives the frame its WindowProc back and frees the scroll handler and the skin state.
    ~TsFrameAdapter() override;
    /// Called after a form description set the properties: takes the skin's look.
    void Loaded() override;

    /// The frame's skin state (section, manager, colours); owned by the adapter.
    TsCommonData* SkinData() const { return skinData_.get(); }
    /// The frame adapted; it owns the adapter.
    fw::TCustomFrame* Frame() const { return frame_; }
    /// The handler of the frame's skinned scroll bars (null while unskinned); owned by the adapter.
    TmvScrollWnd* ScrollHandler() const { return scrollHandler_; }

    /// The frame's window procedure while the adapter lives.
    void NewWndProc(fw::TMessage& Message);
    /// Paints the section in the frame's size and its graphic children into the skin state's cache image.
    void PrepareCache();
    /// Paints the frame onto DC (null: the frame's own window) from the cache prepared anew.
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

/// Gives Frame a frame adapter (owned by the frame) with the section Section; the control adapter of
/// a form calls it for the frames on the form.
void AdaptFrame(fw::TWinControl* Frame, const char* Section);

}  // namespace skin
