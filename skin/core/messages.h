// The library's command message and the records that travel with its skin commands.
//
// Every part of the library talks to skinned windows and controls through one private window
// message, SM_MORVANTCMD: the high word of wParam holds a skin command (SKC_*), the low word a small
// value (usually 0); lParam holds a manager, the address of a record or a value; the receiver
// answers in the message result (0: not answered, not skinned, no colour).
#pragma once

#include <string>

#include "platform/sys/wintypes.h"

namespace fw {
class TBitmap;
}

namespace skin {

/// The fixed number of the command message. Start-up registers the name "SM_MORVANTCMD" with the
/// platform and then sets the global below to this number, which every sender and receiver uses.
constexpr win::UINT mvCommandMessageNumber = 0xA100;
/// The number of the command message (mvCommandMessageNumber once started).
extern win::UINT SM_MORVANTCMD;
/// Registers the message name and fixes the number (unit start-up; runs once); shutdown only counts.
void MessagesStartup();
/// Ends the command message (only counted).
void MessagesShutdown();

/// wParam of a skin command: the command in the high word, the value in the low word.
constexpr win::WPARAM MakeSkinCommand(int command, int value = 0) {
    return static_cast<win::WPARAM>((static_cast<win::DWORD>(command & 0xFFFF) << 16) |
                                    static_cast<win::DWORD>(value & 0xFFFF));
}
/// The skin command in wParam's high word.
constexpr int SkinCommandOf(win::WPARAM wParam) {
    return static_cast<int>((wParam >> 16) & 0xFFFF);
}
/// The value in wParam's low word.
constexpr int SkinCommandValueOf(win::WPARAM wParam) {
    return static_cast<int>(wParam & 0xFFFF);
}

// ---- Skin commands (numbers not listed are unused) ------------------------------------------------
// lParam: the skin manager; a receiver acts only when it is its own (own manager or the default).
/// A new skin was announced (low word 1 when forwarded by the frame adapter).
constexpr int SKC_NEWSKIN = 1;
constexpr int SKC_REMOVESKIN = 2;  ///< The skin was removed: the receiver takes its standard look.
/// Repaint from the present skin (lParam 0: the magnifier refreshes after an animation frame).
constexpr int SKC_REFRESH = 3;
constexpr int SKC_GETPROVIDER = 4;  ///< Answer: the form's skin provider, or 0.
/// Command 5 has no name: the MDI-client handler passes it on to its form and the track-bar handler
/// sends it to its parent before painting; no handler of the core answers it.
constexpr int SKC_UNNAMED5 = 5;
constexpr int SKC_PARENTUPDATED = 6;    ///< The parent's background was repainted.
constexpr int SKC_ISSKINNED = 7;        ///< Answer: 1 when the receiver is skinned by the library.
constexpr int SKC_SETUPDATING = 8;      ///< The updating flag: low word 1 sets, 0 clears.
constexpr int SKC_SETURGENT = 9;        ///< The urgent-repaint flag: low word 1 sets, 0 clears.
constexpr int SKC_GETUPDATING = 10;     ///< Answer: 1 when updating or the background is stale.
constexpr int SKC_GETCLIPPED = 11;      ///< Answer: the clipped (partly hidden) flag.
constexpr int SKC_SECTIONCHANGED = 13;  ///< The section named by GlobalSectionName changed.
constexpr int SKC_POPUPSTATE = 14;      ///< Combo boxes: 1 while the list is dropped down.
constexpr int SKC_SETSECTION = 15;    ///< Take a section; lParam: address of a TmvSectionInfo (SectionName).
constexpr int SKC_STOPFADING = 16;    ///< Stop a running state fade.
constexpr int SKC_INVALIDATEBG = 17;  ///< The background is stale (low word 1 from the frame adapter).
constexpr int SKC_REPAINTNOW = 18;    ///< Repaint at once.
constexpr int SKC_MOVENEEDSREPAINT = 19;  ///< Answer: 1 when the receiver must repaint after a move.
constexpr int SKC_MOVED = 20;             ///< The receiver moved: low word 1 = redraw now, 0 = mark only.
constexpr int SKC_GETCOLOR = 21;          ///< lParam sFuchsia (the no-colour default); answer: RGB.
constexpr int SKC_SETCLIPPED = 22;        ///< Set the clipped flag.
constexpr int SKC_PREPARECACHE = 23;      ///< Rebuild the cache image now.
constexpr int SKC_RESETREGION = 24;       ///< Build the window region anew.
constexpr int SKC_ADDTOADAPTER = 25;      ///< lParam: the windowed control to adapt.
constexpr int SKC_GETSECTIONINDEX = 26;   ///< lParam: address of a TmvSectionInfo (SectionIndex).
constexpr int SKC_GETCAPTIONHEIGHT = 27;  ///< Answer: height of a group box's or tab window's caption.
constexpr int SKC_INITCONTROLS = 28;      ///< Skin the children that came since.
constexpr int SKC_MOUSEENTER = 29;        ///< lParam: the skin manager (0 from the button handler).
constexpr int SKC_MOUSELEAVE = 30;        ///< lParam: the skin manager.
constexpr int SKC_BEGINUPDATE = 31;       ///< Start an update: no painting until SKC_ENDUPDATE.
constexpr int SKC_ENDUPDATE = 32;         ///< End an update and repaint.
constexpr int SKC_GETBGINFO = 34;         ///< lParam: address of a TmvBGInfo.
constexpr int SKC_GETDISABLEDKIND = 35;   ///< lParam: address of a disabled-kind set, preset.
constexpr int SKC_SKINSTATE = 36;         ///< lParam 1: recompute and pass on; 0: answer the flags.
constexpr int SKC_SETPRINTDC = 38;        ///< lParam: the print device context, 0 when printing ends.
constexpr int SKC_BEFORESCROLL = 51;      ///< Answer: 1 when the receiver scrolls itself.
constexpr int SKC_AFTERSCROLL = 52;       ///< The receiver was scrolled.
constexpr int SKC_GETAPPLICATION = 60;    ///< Answer: the receiver's application object.
constexpr int SKC_GETCLIENTOFFSET = 61;   ///< Answer: x | (y << 16).

/// One entry of the command table: number and name.
struct TSkinCommandName {
    int Command;       ///< The command's number.
    const char* Name;  ///< The command's name; empty for command 5.
};
/// The 39 commands in ascending order.
/// count receives the number of entries; the table is static.
const TSkinCommandName* SkinCommandTable(int& count);
/// The name of a command ("SKC_NEWSKIN"), empty for an unused number and for command 5.
std::string SkinCommandName(int command);

// ---- Records -----------------------------------------------------------------------------------------

/// Travels with SKC_SETSECTION (the receiver takes SectionName as its section) and
/// SKC_GETSECTIONINDEX (the asker sets SectionIndex to -1, the receiver writes its index).
struct TmvSectionInfo {
    int SectionIndex = -1;    ///< The section's index in the skin, -1 when unknown.
    std::string SectionName;  ///< The section's name.
    bool Repaint = false;     ///< Read by no receiver.
};

/// The kind of answer to a background request.
enum TmvBGType : unsigned char {
    btUnknown = 0,  // not answered  ///< Not answered.
    btFill = 1,     // Color is the background  ///< Color is the background.
    /// Bmp and Offset give the background, or it was drawn into TargetDC.
    btCache = 2  // Bmp and Offset give the background, or it was drawn into TargetDC
};

/// A background request (SKC_GETBGINFO).
struct TmvBGInfo {
    fw::TBitmap* Bmp = nullptr;  ///< The answerer's cache bitmap, or null; not owned.
    win::COLORREF Color = 0;     ///< The colour of a fill answer (a TColor).
    /// With DrawWanted: the asker's position inside the answerer's client area (the source
    /// position). Otherwise an output: the answerer's client origin inside Bmp.
    win::POINT Offset{0, 0};
    win::RECT R{0, 0, 0, 0};           ///< The destination rectangle in TargetDC when drawing.
    TmvBGType AnswerKind = btUnknown;  ///< The kind of the answer.
    bool DrawWanted = false;           ///< The answerer copies the background into TargetDC itself.
    win::HDC TargetDC = nullptr;       ///< The device context to draw into when DrawWanted.
};
/// A pointer to a background request.
using PmvBGInfo = TmvBGInfo*;

/// The background description handed to painting primitives: the parent's background bitmap, the
/// position of the painted area inside it, the colour used when no bitmap is ready (sFuchsia: none).
struct TCacheInfo {
    fw::TBitmap* Bmp = nullptr;       ///< The parent's background bitmap (null when none); not owned.
    int X = 0;                        ///< The painted area's x position inside Bmp.
    int Y = 0;                        ///< The painted area's y position inside Bmp.
    win::COLORREF FallbackColor = 0;  ///< The colour used when no bitmap is ready (sFuchsia: none).
    bool Ready = false;               ///< True when Bmp holds the parent's finished background.
};

}  // namespace skin
