// The skinning library's start-up and shutdown: the unit work of the core, graphics, form, window
// and control modules in their order, run once at program start and end. The program and the test
// programs call it; the modules themselves never do.
//
// A program that uses the library starts and ends with one call each:
//
//     int main(int argc, char** argv) {
//         skin::StartSkinnedApplication(argc, argv);
//         fw::Application->CreateForm<TMainForm>();
//         fw::Application->Run();
//         skin::EndSkinnedApplication();
//     }
#pragma once

/// The skinning library: the skin manager (TsSkinManager), the skin provider of forms
/// (TsSkinProvider), the skinned controls and dialogs, and the library's start-up and shutdown.
namespace skin {

/// Starts a program that uses the library, before its first form: takes the command line
/// (fw::ParamStr), shows the program's windows on the X display named by DISPLAY (without one, or
/// with QORVEL_HEADLESS=1, the program runs headless: everything works, nothing is shown), creates
/// the application and screen objects and initialises the application, and runs the library's
/// start-up (SkinLibraryStartup). True when the windows are shown on a display.
bool StartSkinnedApplication(int argc, char** argv);
/// Ends what StartSkinnedApplication started, after the message loop: the library's shutdown, then
/// the display connection (every window still open goes from the screen).
void EndSkinnedApplication();

/// Runs the start-up work of the library's units in their order (RegisterSkinServices first); a second
/// call does nothing until the matching shutdown. A TsSkinManager or TsSkinProvider made before it
/// fails with ESkinServiceMissing.
void SkinLibraryStartup();
/// Registers the services through which the library's folders reach the folders above them
/// (skin/core/services.h): each folder's own implementations. The start-up runs it first; a program
/// that links the folders without running the start-up (the test programs of one folder) runs it, or
/// registers doubles of its own, before it makes its first skin manager. Running it again is harmless.
void RegisterSkinServices();
/// Runs the shutdown work in reverse order.
void SkinLibraryShutdown();

/// Returns the library's process-wide state to what start-up leaves: closes the glow windows, the
/// hide animation and the menu cache, then makes the library's state record afresh (each folder's
/// part is reset by its constructor). Test programs run many cases in one process: their fixtures
/// call it before and after each case instead of patching the library's globals by hand.
void ResetLibraryState();

}  // namespace skin
