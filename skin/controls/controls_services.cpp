/*
 * Forwards the control services to this folder's own functions, through one object registered for
 * the whole run.
 */
#include "skin/controls/controls_services.h"

#include "skin/controls/frame_adapter.h"
#include "skin/controls/speed_button.h"
#include "skin/core/services.h"

namespace skin {

namespace {

class TControlServices final : public TsControlServices {
public:
    void AdaptFrame(fw::TWinControl* Frame, const char* Section) override {
        // The prefix is needed: the bare name would find this member and recurse without end.
        skin::AdaptFrame(Frame, Section);
    }
    bool SpeedButtonHovered(fw::TControl* Control) override { return SkinnedSpeedButtonHovered(Control); }
};

}  // namespace

void RegisterControlsServices() {
    static TControlServices controls;
    RegisterService<TsControlServices>(&controls);
}

}  // namespace skin
