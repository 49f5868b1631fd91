// A form of the framework alone (no skins) that closes itself once the loop runs.
#include <cstdio>

#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/win/winuser.h"
#include "platform/x11/presenter_x11.h"

int main(int argc, char** argv) {
    fw::SetCommandLine(argc, argv);
    win::x11::StartPresenter();
    fw::InitApplicationObjects();
    fw::Application->Initialize();
    auto* form = fw::Application->CreateForm<fw::TForm>();
    auto* edit = new fw::TEdit(form);
    edit->SetParent(form);
    edit->SetText("framework");
    form->HandleNeeded();
    // The close request is posted rather than sent, so it waits in the queue until Run dispatches
    // it; a sent message would be handled before the loop started.
    win::PostMessage(form->Handle(), win::WM_CLOSE, 0, 0);
    fw::Application->Run();
    std::printf("form closed, edit says %s\n", edit->Text().c_str());
    win::x11::StopPresenter();
    // The edit is read after Run returns, so the form must outlive its own closing.
    return edit->Text() == "framework" ? 0 : 1;
}
