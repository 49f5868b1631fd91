// Program entry: the library's start-up work, the application object, the main window and the
// message loop. On a display the windows are shown through the X11 presenter; without one the
// program runs headless.
#include "app/frames_install.h"
#include "app/mainform.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/fonts_ahead.h"
#include "platform/sys/ui_texts.h"
#include "platform/x11/presenter_x11.h"
#include "skin/library.h"

int main(int argc, char** argv) {
    fw::SetCommandLine(argc, argv);
    // The fonts are read while the display is opened and the forms are built.
    win::PrepareFonts();
    // The program speaks Russian: the platform's dialogs and the framework's errors do too.
    win::texts::SetLanguage(win::texts::Language::Russian);
    win::x11::StartPresenter();
    fw::InitApplicationObjects();
    try {
        // The library's unit start-up runs at every start: it registers the PNG picture class that
        // the sensor frames' pictures are stored under.
        skin::SkinLibraryStartup();
        fw::Application->Initialize();
        // The caption of the program's message boxes and of its task-bar entry.
        fw::Application->SetTitle("Эмулятор протокола Велтра+");
        app::InstallFrameFactories();
        fw::Application->CreateForm<app::TForm1>();
        fw::Application->Run();
    } catch (const fw::Exception& e) {
        fw::Application->ShowException(e);
    } catch (...) {
        // Anything that is not the framework's exception is shown as one with an empty message.
        fw::Application->ShowException(fw::Exception(""));
    }
    skin::SkinLibraryShutdown();
    win::x11::StopPresenter();
    return 0;
}
