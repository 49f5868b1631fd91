#include "skin/library.h"

#include <memory>
#include <utility>

#include "framework/rtl/streams.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "platform/sys/resources.h"
#include "platform/x11/presenter_x11.h"
#include "skin/compound/calc_form.h"
#include "skin/compound/color_box.h"
#include "skin/compound/color_dialog.h"
#include "skin/compound/compound_state.h"
#include "skin/compound/date_edit.h"
#include "skin/compound/dialogs.h"
#include "skin/compound/list_view.h"
#include "skin/compound/memo.h"
#include "skin/compound/month_calendar.h"
#include "skin/compound/page_control.h"
#include "skin/compound/path_dialog.h"
#include "skin/compound/scroll_box.h"
#include "skin/compound/shell_combo.h"
#include "skin/compound/shell_ctrls.h"
#include "skin/compound/shell_list.h"
#include "skin/compound/shell_tree.h"
#include "skin/compound/spin_edit.h"
#include "skin/compound/splitter.h"
#include "skin/compound/status_bar.h"
#include "skin/compound/tab_control.h"
#include "skin/compound/tool_bar.h"
#include "skin/compound/tool_edit.h"
#include "skin/compound/tree_view.h"
#include "skin/compound/up_down.h"
#include "skin/controls/combo_edit.h"
#include "skin/controls/controls_services.h"
#include "skin/controls/controls_state.h"
#include "skin/controls/date_utils.h"
#include "skin/controls/gauge.h"
#include "skin/controls/glyph_mode.h"
#include "skin/controls/glyph_routines.h"
#include "skin/controls/num_edit.h"
#include "skin/controls/panel.h"
#include "skin/controls/skinned_edit.h"
#include "skin/controls/speed_button.h"
#include "skin/core/colour_maths.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/message_dlg.h"
#include "skin/core/messages.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/startup.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/animations.h"
#include "skin/forms/form_locking.h"
#include "skin/forms/forms_services.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/glow.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/alpha_image_list.h"
#include "skin/graphics/check_glyphs.h"
#include "skin/graphics/gradients.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/graphics_state.h"
#include "skin/graphics/png_graphic.h"
#include "skin/windows/combo_wnd.h"
#include "skin/windows/dialog_broadcast.h"
#include "skin/windows/mdi_wnd.h"
#include "skin/windows/redraw_windows.h"
#include "skin/windows/skin_hook.h"
#include "skin/windows/speed_btn_handler.h"
#include "skin/windows/windows_services.h"
#include "skin/windows/windows_state.h"

namespace skin {

namespace {

int g_libraryStartCount = 0;
int g_skinManagerStartCount = 0;

// Graphics units: the optional gradient entry, the layered-window entries and the check-box glyph
// size.
void GraphicsUnitStartup() {
    GradientUnitStartup();
    GraphUtilsStartup();
    MeasureCheckBoxCell();
    AlphaImageListUnitStartup();
}
void GraphicsUnitShutdown() {
    AlphaImageListUnitShutdown();
    GraphUtilsShutdown();
    GradientUnitShutdown();
}

// One of the library's PNG resources as an image; null when it is missing or cannot be decoded
// (forms then simply have no built-in shadow).
std::unique_ptr<TPNGGraphic> DecodePngResource(const char* name) {
    try {
        fw::TResourceStream stream(win::ProgramInstance(), name, win::RT_RCDATA);
        auto image = std::make_unique<TPNGGraphic>();
        image->LoadFromStream(&stream);
        return image;
    } catch (const fw::Exception&) {
        return nullptr;
    }
}

void DecodeBuiltInShadows() {
    BuiltInShadowA = DecodePngResource("MVSHDA");
    BuiltInShadowI = DecodePngResource("MVSHDI");
}

void FreeBuiltInShadows() {
    BuiltInShadowA.reset();
    BuiltInShadowI.reset();
}

// A part for the record: the folder's default part with what was set in it while no record was
// bound (Keep), or a fresh one; bound at once.
template <class TPart>
std::unique_ptr<TPart> TakePart(TsStateSlot<TPart>& Slot, bool Keep) {
    std::unique_ptr<TPart> part = Keep ? Slot.TakeDefault() : nullptr;
    if (part == nullptr) part = std::make_unique<TPart>();
    Slot.Bind(part.get());
    return part;
}

// The library's mutable state: one part per folder, made by MakeLibraryState. A part's constructor
// is its reset; the record unbinds its parts when it goes (the folders then use defaults of their
// own, as before the first start-up).
struct TsLibraryState {
    std::unique_ptr<TsCoreState> Core;
    std::unique_ptr<TsGraphicsState> Graphics;
    std::unique_ptr<TsFormsState> Forms;
    std::unique_ptr<TsWindowsState> Windows;
    std::unique_ptr<TsControlsState> Controls;
    std::unique_ptr<TsCompoundState> Compound;

    // KeepDefaults: the parts are the folders' default parts as a program left them before the
    // first start-up (each made fresh where none was asked for); otherwise every part is fresh.
    explicit TsLibraryState(bool KeepDefaults)
        : Core(TakePart(CoreStateSlot(), KeepDefaults)),
          Graphics(TakePart(GraphicsStateSlot(), KeepDefaults)),
          Forms(TakePart(FormsStateSlot(), KeepDefaults)),
          Windows(TakePart(WindowsStateSlot(), KeepDefaults)),
          Controls(TakePart(ControlsStateSlot(), KeepDefaults)),
          Compound(TakePart(CompoundStateSlot(), KeepDefaults)) {}
    ~TsLibraryState() {
        CompoundStateSlot().Bind(nullptr);
        ControlsStateSlot().Bind(nullptr);
        WindowsStateSlot().Bind(nullptr);
        FormsStateSlot().Bind(nullptr);
        GraphicsStateSlot().Bind(nullptr);
        CoreStateSlot().Bind(nullptr);
    }
    TsLibraryState(const TsLibraryState&) = delete;
    TsLibraryState& operator=(const TsLibraryState&) = delete;
};

// The record. Nothing frees it before the program ends: the last shutdown leaves it (a program may
// start the library again, and objects it still holds after the shutdown may read their folder's
// part), so it is freed by this variable's static destructor after main returns. Its parts hold
// values and what the parts themselves own (the menu cache, the colour boxes' dialog); live windows
// and forms are their owners' to free before that.
std::unique_ptr<TsLibraryState> g_state;

// Makes the record afresh: the old one goes first, then the new one binds its parts. The first
// record of the program keeps what was set in the folders' default parts before it (KeepDefaults);
// later ones (a reset, a start-up after a reset) are fresh.
void MakeLibraryState(bool KeepDefaults) {
    g_state.reset();
    g_state = std::make_unique<TsLibraryState>(KeepDefaults);
}

void SkinManagerStartup() {
    if (g_skinManagerStartCount++ != 0) return;
    DecodeBuiltInShadows();
    for (int i = 1; i <= fw::ParamCount(); ++i) {
        if (fw::AnsiLowerCase(fw::ParamStr(i)) == "/mvver") {
            sShowMessage(sLibraryVersion);
            break;
        }
    }
}

void SkinManagerShutdown() {
    if (g_skinManagerStartCount == 0 || --g_skinManagerStartCount != 0) return;
    FreeBuiltInShadows();
}

}  // namespace

void RegisterSkinServices() {
    RegisterFormsServices();
    RegisterWindowsServices();
    RegisterControlsServices();
    RegisterCalculatorPopup();
}

void SkinLibraryStartup() {
    RegisterSkinServices();
    if (g_libraryStartCount++ != 0) return;
    // The first start-up keeps the switches a program set before it (they sit in the folders'
    // default parts); a start-up after a reset or an earlier shutdown makes the record afresh.
    MakeLibraryState(g_state == nullptr);
    UtilsStartup();
    ConstStartup();
    GraphicsUnitStartup();
    SkinnedFormsStartup();
    SkinManagerStartup();
    MessagesStartup();
    ThirdPartyStartup();
    RegisterSkinnedEdits();
    RegisterSkinnedContainers();
    RegisterSkinnedCompounds();
    RegisterGauge();
    RegisterSplitter();
    RegisterStatusBar();
    RegisterMemo();
    // The combo and numeric edits, the calculator and the built-in button glyphs.
    RegisterComboEdits();
    RegisterNumEdits();
    CalcUnitStartup();
    GlyphUtilsStartup();
    RegisterToolBar();
    RegisterUpDown();
    RegisterListView();
    RegisterTreeView();
    RegisterSpinEdits();
    RegisterMonthCalendar();
    RegisterDateEdits();
    RegisterPageControl();
    RegisterTabControl();
    ShellCtrlsStartup();
    // The shell views for form descriptions.
    fw::RegisterClasses<TsShellComboBox, TsShellTreeView, TsShellListView, TsDlgShellListView>();
    RegisterPathDialog();
    // The message functions show system message boxes; the dialog components and file edits.
    // (A handler installed before, by a host or a test, stays.)
    if (TMessageDlgHandler installed = SetMessageDlgHandler(nullptr))
        SetMessageDlgHandler(std::move(installed));
    else
        SetMessageDlgHandler(&ShowSystemMessageDlg);
    RegisterDialogs();
    RegisterToolEdits();
    DateUtilsStartup();
    MonthCalendarStartup();
    // The colour dialog and the colour box.
    RegisterColorDialog();
    RegisterColorBox();
    PNGUnitStartup();  // always last: registers the picture format "png"
}

void SkinLibraryShutdown() {
    if (g_libraryStartCount == 0 || --g_libraryStartCount != 0) return;
    FreeSpareGlows();
    PNGUnitShutdown();
    MonthCalendarShutdown();
    ColorBoxShutdown();
    DateUtilsShutdown();
    ShellCtrlsShutdown();
    GlyphUtilsShutdown();
    CalcUnitShutdown();
    ThirdPartyShutdown();
    MessagesShutdown();
    SkinManagerShutdown();
    SkinnedFormsShutdown();
    GraphicsUnitShutdown();
    ConstShutdown();
    UtilsShutdown();
}

bool StartSkinnedApplication(int argc, char** argv) {
    fw::SetCommandLine(argc, argv);
    const bool shown = win::x11::StartPresenter();
    fw::InitApplicationObjects();
    fw::Application->Initialize();
    SkinLibraryStartup();
    return shown;
}

void EndSkinnedApplication() {
    SkinLibraryShutdown();
    win::x11::StopPresenter();
}

void ResetLibraryState() {
    DoneHideAnimations();
    ClearGlows();
    FreeSpareGlows();
    ClearCache();
    MakeLibraryState(false);
}

}  // namespace skin
