// A skinned form that closes itself once the loop runs: prints where its skin came from and ends
// with status 0 when the Daylight skin was found and loaded and the form was shown.
#include <cstdio>

#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/win/winuser.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "skin/library.h"

int main(int argc, char** argv) {
    skin::StartSkinnedApplication(argc, argv);
    auto* form = fw::Application->CreateForm<fw::TForm>();
    form->SetCaption("Consumer");
    auto* manager = new skin::TsSkinManager(form);
    manager->SetSkinName("Daylight");
    auto* button = new fw::TButton(form);
    button->SetParent(form);
    button->SetCaption("OK");
    new skin::TsSkinProvider(form);
    form->HandleNeeded();
    win::PostMessage(form->Handle(), win::WM_CLOSE, 0, 0);
    form->Show();
    const bool shown = win::IsWindowVisible(form->Handle());
    fw::Application->Run();
    const bool skinned = manager->SkinGlobals()->SkinActive;
    std::printf("skin %s from %s: %s, form %s\n", manager->SkinName().c_str(),
                manager->GetFullSkinDirectory().c_str(), skinned ? "loaded" : "not loaded",
                shown ? "shown" : "not shown");
    skin::EndSkinnedApplication();
    return skinned && shown ? 0 : 1;
}
