// The sample form that skintool renders and the frame benchmark paints: a sizeable form with a
// skin provider, a main menu of three items, a caption and standard controls. Its contents live
// here only, so that everything that shows "a skinned form" shows the same one.
#pragma once

#include <string>

#include "framework/vcl/forms.h"

namespace skin {
class TsSkinProvider;
}

namespace skintool {

struct SampleForm {
    fw::TForm* Form = nullptr;
    skin::TsSkinProvider* Provider = nullptr;
};

// Makes the sample form (owned by the application, not shown yet). Controls: at least the few
// standard ones; with ControlCount larger, more buttons and edits fill the client area up to that
// number.
SampleForm MakeSampleForm(int Width, int Height, const std::string& Caption, int ControlCount = 6);

}  // namespace skintool
