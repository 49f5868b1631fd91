// The sample form that skintool renders and the frame benchmark paints: a sizeable form with a
// skin provider, a main menu of three items, a caption and standard controls. Its contents live
// here only, so that everything that shows "a skinned form" shows the same one.
#pragma once

#include <string>

#include "framework/vcl/forms.h"

namespace skin {
class TsSkinManager;
class TsSkinProvider;
}  // namespace skin

namespace skintool {

struct SampleForm {
    fw::TForm* Form = nullptr;
    skin::TsSkinProvider* Provider = nullptr;
};

// What the sample form holds besides its frame, caption and menu bar.
enum class SampleContents {
    // A few standard controls; with ControlCount larger, buttons and edits up to that number.
    Few,
    // A control of every family the skin format has sections for (edits, lists, tree, combo box,
    // tabs, column headers, scroll bars, progress bar, tool bar, status bar, group box, buttons,
    // check boxes) and a help button in the title, so a skin author sees every section painted.
    EveryFamily,
};

// Makes the sample form (owned by the application, not shown yet).
SampleForm MakeSampleForm(int Width, int Height, const std::string& Caption, int ControlCount = 6,
                          SampleContents Contents = SampleContents::Few);

// Names the sample form's standard classes in the manager's class lists, so the manager skins
// every one of them (by default it skins buttons only).
void RegisterSampleClasses(skin::TsSkinManager& Manager);

}  // namespace skintool
