/*
 * Builds the frame from its description and looks up the picture control in it, registering the
 * needed classes once, before the description is read.
 */
#include "app/frame_pict.h"

#include <mutex>

#include "framework/vcl/stdctrls.h"

namespace app {

void RegisterFramePict() {
    static std::once_flag once;
    std::call_once(once, [] {
        fw::RegisterVisualClasses();
        fw::RegisterStandardControlClasses();
        fw::RegisterClass<TFramePict>();
    });
}

TFramePict::TFramePict(fw::TComponent* owner) : fw::TFrame(owner) {
    RegisterFramePict();
    InitFrame();
    Image1 = dynamic_cast<fw::TImage*>(FindComponent("Image1"));
}

}  // namespace app
