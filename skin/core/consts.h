// The library's user-visible texts, shared constants and global switches.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/sys/wintypes.h"
#include "platform/win/messages.h"
#include "skin/core/effects.h"
#include "skin/core/messages.h"

namespace fw {
class TImageList;
class TControl;
class TCustomForm;
class TBitmap;
}  // namespace fw

namespace skin {

/// Texts, filled at start-up from the program's string table (a translated table changes them).
/// The library's user-visible texts (UTF-8), each named after its use: the message-box buttons, the system
/// menu's items, the colour dialog, the hint designer, the skin selection and preview.
///@{
extern std::string mvs_MsgDlgOK;
extern std::string mvs_MsgDlgCancel;
extern std::string mvs_MsgDlgHelp;
extern std::string mvs_RestoreStr;
extern std::string mvs_MoveStr;
extern std::string mvs_SizeStr;
extern std::string mvs_MinimizeStr;
extern std::string mvs_MaximizeStr;
extern std::string mvs_CloseStr;
extern std::string mvs_FileOpen;
extern std::string mvs_AvailSkins;
extern std::string mvs_InternalSkin;
extern std::string mvs_ErrorSettingCount;
extern std::string mvs_ListBoxMustBeVirtual;
extern std::string mvs_ColorDlgAdd;
extern std::string mvs_ColorDlgDefine;
extern std::string mvs_ColorDlgMainPal;
extern std::string mvs_ColorDlgAddPal;
extern std::string mvs_ColorDlgTitle;
extern std::string mvs_ColorDlgRed;
extern std::string mvs_ColorDlgGreen;
extern std::string mvs_ColorDlgBlue;
extern std::string mvs_ColorDlgDecimal;
extern std::string mvs_ColorDlgHex;
extern std::string mvs_FrameAdapterError1;
extern std::string mvs_HintDsgnTitle;
extern std::string mvs_HintDsgnPreserved;
extern std::string mvs_HintDsgnStyle;
extern std::string mvs_HintDsgnBevelWidth;
extern std::string mvs_Blur;
extern std::string mvs_HintDsgnArrowLength;
extern std::string mvs_HintDsgnHorizMargin;
extern std::string mvs_HintDsgnVertMargin;
extern std::string mvs_HintDsgnRadius;
extern std::string mvs_HintDsgnMaxWidth;
extern std::string mvs_HintDsgnPauseHide;
extern std::string mvs_Percent;
extern std::string mvs_HintDsgnOffset;
extern std::string mvs_HintDsgnTransparency;
extern std::string mvs_HintDsgnNoPicture;
extern std::string mvs_Font;
extern std::string mvs_Texture;
extern std::string mvs_HintDsgnLoad;
extern std::string mvs_HintDsgnSave;
extern std::string mvs_HintDsgnColor;
extern std::string mvs_HintDsgnBorderTop;
extern std::string mvs_HintDsgnBorderBottom;
extern std::string mvs_Shadow;
extern std::string mvs_Background;
extern std::string mvs_Gradient;
extern std::string mvs_PreviewHint;
extern std::string mvs_Root;
extern std::string mvs_SelectDir;
extern std::string mvs_Create;
extern std::string mvs_DirWithSkins;
extern std::string mvs_SelectSkinTitle;
extern std::string mvs_SkinPreview;
///@}

/// String-table ids of the texts that come through the library's resource strings.
/// The root folder's caption.
constexpr int s_Root = 65520;
/// The caption of the folder with skins.
constexpr int s_DirWithSkins = 65521;
/// The title of the skin selection.
constexpr int s_SelectSkinTitle = 65522;
/// The caption of the skin preview.
constexpr int s_SkinPreview = 65523;

/// One text of the table: its string-table id and the variable it fills.
struct TLibraryText {
    int Id;             ///< The string-table id.
    std::string* Text;  ///< The variable the text fills; not owned.
};
/// The 57 texts in the order they are loaded.
const std::array<TLibraryText, 57>& LibraryTexts();

/// How a skin texture covers a rectangle; the tilers test the ordinal values 0 .. 14.
enum TmvFillMode {
    fmTiled,
    fmStretched,
    fmTiledHorz,
    fmTiledVert,
    fmStretchHorz,
    fmStretchVert,
    fmTileHorBtm,
    fmTileVertRight,
    fmStretchHorBtm,
    fmStretchVertRight,
    fmDisTiled,
    fmDiscHorTop,
    fmDiscVertLeft,
    fmDiscHorBottom,
    fmDiscVertRight
};

/// The cache information used when a window has no parent to paint from.
extern TCacheInfo EmptyCI;
/// Marks the absence of a colour in cache information; the transparent colour of skin images.
inline constexpr win::COLORREF sFuchsia = 0xFF00FF;
/// The system command that moves a window by the mouse as if its caption were dragged: the move
/// command with the caption's hit-test code in its low bits.
inline constexpr win::WPARAM SC_DRAGMOVE = win::SC_MOVE | static_cast<win::WPARAM>(win::HTCAPTION);
/// The length of a scroll-bar arrow button.
/// In pixels.
extern int mvScrollBtnLength;
/// The names of false and true ("FALSE", "TRUE") while started.
extern std::array<std::string, 2> sBoolArray;
/// The shell's system image lists (null until InitShellImageLists).
/// Owned here.
extern std::unique_ptr<fw::TImageList> LargeShellImages;
/// The shell's small-icon image list (null until InitShellImageLists); owned here.
extern std::unique_ptr<fw::TImageList> SmallShellImages;

// ---- State fading of buttons ----

/// The direction of a fade timer; fdNone stops it.
enum TFadeDirection : unsigned char { fdNone, fdUp, fdDown };
/// The mouse events on which a control fades; aeGlobalDef: as the skin manager's button settings say.
enum TmvAnimatEvent { aeMouseEnter, aeMouseLeave, aeMouseDown, aeMouseUp, aeGlobalDef };
/// A set of TmvAnimatEvent: bit (1 << event).
using TmvAnimatEvents = unsigned;
/// The bit of event e in a TmvAnimatEvents set.
constexpr TmvAnimatEvents AnimatEventBit(TmvAnimatEvent e) {
    return 1u << static_cast<unsigned>(e);
}
/// The manager's button event for each control event (aeGlobalDef counts as a mouse-up).
constexpr std::array<TmvBtnEvent, 5> mvBtnEvents = {beMouseEnter, beMouseLeave, beMouseDown, beMouseUp,
                                                    beMouseUp};

/// Called with a control's finished cache bitmap.
using TBmpPaintEvent = fw::TMethod<void(fw::TObject* Sender, fw::TBitmap* Bmp)>;

/// Set at start-up on a 64-bit system without desktop composition.
extern bool x64woAero;

/// Creates each shell image list when it does not exist yet: a list named "sShellLargeImages" /
/// "sShellSmallImages" that shares the shell's system image list of large / small icons (it never
/// destroys it). The arguments are not consulted. The lists are freed at shutdown.
void InitShellImageLists(bool large, bool small);

/// Start-up and shutdown of the constants (guarded: each runs once).
void ConstStartup();
/// Ends the constants (guarded: runs once).
void ConstShutdown();

}  // namespace skin
