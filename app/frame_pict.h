// The picture frame: one stretched picture filling the frame, shown in the frame panel at start-up,
// for the group headings of the tree and after channels are deleted.
#pragma once

#include "framework/vcl/forms.h"
#include "framework/vcl/graphic_controls.h"

namespace app {

class TFramePict : public fw::TFrame {
    FW_CLASS(TFramePict, fw::TFrame)
public:
    // Reads the frame's description (the picture is compiled into the program).
    explicit TFramePict(fw::TComponent* owner);

    fw::TImage* Image1 = nullptr;
};

// Registers the frame's class for form descriptions (once).
void RegisterFramePict();

}  // namespace app
