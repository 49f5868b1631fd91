// The per-control skin state: the link between a skinned control (or a form's skin provider, an
// adapter item, a window handler) and the loaded skin.
//
// A skinned thing owns exactly one TsCommonData. It names the skin section the owner is painted
// with, finds the skin manager (its own, or DefaultManager), keeps the section's indexes into the
// manager's arrays, owns the 32-bit cache bitmap of the owner's skinned image and tracks focus,
// hover and updating state. CtrlCode, written by the owner's constructor, selects the default
// section and the hover rules.
//
// How owners use it: the owner's constructor creates the skin data (with or without a cache
// bitmap) and writes CtrlCode; after streaming the owner calls Loaded; the owner's window procedure
// answers the skin commands that concern it first, then, while skinned, handles its own painting,
// and passes every other message to CommonWndProc before its inherited handler.
//
// A skin state never keeps a dangling manager: every live skin state is registered, and the skin
// manager's destructor calls SkinManagerDestroyed(this) (see below) after it has broadcast the
// removal of its skin, which detaches them.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/graphics/colors.h"
#include "framework/rtl/classes.h"
#include "framework/vcl/messages.h"
#include "platform/sys/wintypes.h"
#include "skin/core/messages.h"

namespace fw {
class TBitmap;
class TControl;
class TWinControl;
}  // namespace fw

namespace skin {

class TsSkinManager;  // skin/core/skin_manager.h

/// The 8-bit glow mask of a text (255 no glow, 0 full glow) with what it was made from. The mask is
/// reused only while the text, font, flags, sides, blur and size stay the same.
struct TGlowMask {
    std::unique_ptr<fw::TBitmap> Bitmap;  ///< The mask; owned (null until first made).
    std::string Key;  ///< What the mask was made from (text, font, flags, sides, blur and size).
};

// ---- Control-type codes ------------------------------------------------------------------------------

/// A set of control-type codes (codes outside 0..255 are members of none).
using TsCodes = std::bitset<256>;
/// Whether `code` is in the set.
inline bool CodeIn(const TsCodes& codes, int code) {
    return code >= 0 && code < 256 && codes.test(code);
}
/// The control never becomes Hovered and never counts as active by hover.
extern const TsCodes sForbidMouse;
/// No hover glow.
extern const TsCodes sCanNotBeHot;
/// Edit-like controls: their colours follow the skin, their frame is repainted on focus and hover.
extern const TsCodes sEditCtrls;

/// The default section of a control-type code ("EDIT", "BUTTON" ...); empty where the default is the
/// class name of the owner.
std::string DefaultSectionOfCode(int ctrlCode);

// StateFlags bits.
/// StateFlags bit: a container painting on its parent's background.
constexpr std::uint16_t ssNoOwnCache = 0x0001;  // a container painting on its parent's background
/// StateFlags bit: the control is being printed into PrintTarget.
constexpr std::uint16_t ssPrinting = 0x0200;  // being printed into PrintTarget
/// StateFlags bit: a menu change waits (set and cleared by the form provider).
constexpr std::uint16_t ssMenuChangePending = 0x0400;  // set and cleared by the form provider
/// StateFlags bit: between BeginUpdate and EndUpdate.
constexpr std::uint16_t ssInUpdate = 0x0800;  // between BeginUpdate and EndUpdate

// BackgroundKind bits: what the section's background depends on.
/// BackgroundKind bit: the section's background depends on the control's width.
constexpr std::uint16_t bkWidth = 1;
/// BackgroundKind bit: the section's background depends on the control's height.
constexpr std::uint16_t bkHeight = 2;
/// BackgroundKind bit: the section's background has an image.
constexpr std::uint16_t bkImage = 4;

class TsCommonData;
bool CommonMessage(fw::TMessage& Message, TsCommonData* SkinData);

/// How a kind of control answers the end of its parent's update (SKC_PARENTUPDATED), written once in
/// the control's constructor (TsCommonData::ParentUpdated) and answered by
/// TsCommonData::AnswerParentUpdated, so that the controls differ only where the description does.
struct TParentUpdatedAnswer {
    /// Which wait the command ends.
    enum TWait : std::uint8_t {
        pwNone,    ///< the control answers the command in its own code (AnswerParentUpdated does nothing)
        pwParent,  ///< EndParentWait: a control painted from its cache, kept while it or an ancestor updates
        pwOwn,     ///< EndOwnWait: a container, kept on its own flag; it repaints once no ancestor updates
        /// EndOwnFlag: kept on its own flag alone, cleared without asking the ancestors, for a window
        /// that repaints on the command whatever they do (a status bar, a frame, a form)
        pwOwnFlag,
        /// Nothing waits and nothing is redrawn: each command runs the Step alone (a list repaints its
        /// header)
        pwNever,
    };
    /// Which wait ends; pwNone for a control that answers the command itself.
    TWait Wait = pwNone;
    /// The command is answered only while the owner is skinned (Skinned); otherwise the owner keeps
    /// waiting.
    bool WhileSkinned = false;
    /// How the window is redrawn once the wait ended: RedrawWindow flags; 0 has the control repaint at
    /// once (Repaint), as a control painted from its cache does.
    win::UINT Redraw = 0;
    /// The owner is redrawn only while it is showing (the wait ends either way).
    bool WhileShowing = false;
    /// The cached picture is made again first (BackgroundStale), for a control whose picture holds the
    /// parent's background.
    bool Rebuild = false;
    /// The frame is painted too (WM_NCPAINT), for a window whose frame is its non-client area, which
    /// Repaint and a client redraw leave alone.
    bool Frame = false;
    /// Only the frame is painted (WM_NCPAINT), for a window that paints its own background rather
    /// than its parent's picture.
    bool FrameOnly = false;
    /// Once answered, the command still goes on to the rest of the control's handling.
    bool GoesOn = false;
    /// The command is answered (it goes no further) even when the owner did not wait.
    bool EndsHere = false;
    /// The common path (CommonMessage) answers the command, for a control whose own handling reaches
    /// it with the command unanswered; otherwise the control asks AnswerParentUpdated where its own
    /// message flow wants the answer (before its readiness checks, after its inherited handler).
    bool Common = false;
    /// The class's own step, run after the redraw when the owner was redrawn (each time with pwNever
    /// or StepAlways): what the class does beside the common answer, such as telling its active page.
    std::function<void()> Step = nullptr;
    /// The Step is the redraw: the common one (Redraw, Frame) is left out.
    bool StepRedraws = false;
    /// The Step runs whether the owner waited or not, as a container telling its children does.
    bool StepAlways = false;
};

// ---- TsCommonData ------------------------------------------------------------------------------------

/// The skin state every skinned control owns (its SkinData): which section of the skin paints it and
/// with which manager, its indexes into the manager's arrays, its 32-bit cache image and its hover and
/// focus state. A program sets SkinSection to paint a control with another section of the skin, and
/// SkinManager to tie it to a manager other than the default one.
class TsCommonData : public fw::TPersistent {
    FW_CLASS(TsCommonData, fw::TPersistent)
public:
    /// Owner: the control, provider, adapter item or handler; WithCache: create an empty 32-bit cache.
    TsCommonData(fw::TObject* Owner, bool WithCache);
    /// Takes the state out of the registry of live skin states and drops its cache and glow.
    ~TsCommonData() override;
    TsCommonData(const TsCommonData&) = delete;
    TsCommonData& operator=(const TsCommonData&) = delete;

    // Published properties.
    /// The skin section that paints the control, in capitals; setting it repaints the control with that
    /// section (an empty name is stored as UNKNOWN, a section no skin has).
    ///@{
    const std::string& SkinSection() const { return skinSection_; }
    void SetSkinSection(const std::string& Value);
    ///@}
    /// The own manager (null: the default manager is used). Not streamed when null.
    TsSkinManager* SkinManager() const { return skinManager_; }
    /// Ties the control to `Value` (null: the default manager) and repaints it in that manager's skin.
    void SetSkinManager(TsSkinManager* Value);
    /// Whether the control keeps its own Color instead of the skin's.
    ///@{
    bool CustomColor() const { return customColor_; }
    void SetCustomColor(bool Value);
    ///@}
    /// Whether the control keeps its own font colour instead of the skin's.
    ///@{
    bool CustomFont() const { return customFont_; }
    void SetCustomFont(bool Value);
    ///@}
    /// A hue rotation of this control's look, in degrees (0: as the skin has it).
    ///@{
    int HUEOffset() const { return hueOffset_; }
    void SetHUEOffset(int Value);
    ///@}
    /// A saturation change of this control's look, in percent (0: as the skin has it).
    ///@{
    int Saturation() const { return saturation_; }
    void SetSaturation(int Value);
    ///@}

    /// The own manager, else DefaultManager (may be null).
    TsSkinManager* GetSkinManager() const;
    /// The owner is painted from the skin: a section, a manager that knows it, nothing destroyed;
    /// with RequireActive also only while the manager's loaded skin is active.
    bool Skinned(bool RequireActive = false) const;
    /// Looks the section's indexes up again in the manager's loaded skin.
    void UpdateIndexes();
    /// An empty section gets the default of the CtrlCode table, else the indexes are looked up.
    void UpdateData();
    /// Called after the owner was read from a form description: takes the section's indexes and the
    /// skin's colours.
    void Loaded();
    /// Holds the owner's painting back until EndUpdate.
    void BeginUpdate();
    /// Ends BeginUpdate; with `Redraw` the owner repaints.
    void EndUpdate(bool Redraw);
    /// The effective updating state (own flag, else the parent's).
    bool GetUpdating() const;
    /// Sets the owner's own updating flag.
    void SetUpdating(bool Value) { UpdatingFlag = Value; }
    /// The end of a parent's update (SKC_PARENTUPDATED) for an owner that waits while it or an
    /// ancestor updates (GetUpdating), as a control painted from its cache does: true when it waited,
    /// and then it waits no more and the owner repaints; false when it did not wait.
    bool EndParentWait();
    /// The end of a parent's update for an owner that waits on its own flag (UpdatingFlag), as a
    /// container or a window handler does, whose children hear the command after it: false when the
    /// flag was not set. Otherwise the flag is cleared, and set again while an ancestor still updates:
    /// the owner repaints only when UpdatingFlag is clear afterwards.
    bool EndOwnWait();
    /// Answers the end of a parent's update as ParentUpdated describes: ends the wait and, when the
    /// owner waited (and, with pwOwn, no ancestor still updates), redraws it; then runs the class's
    /// Step when it was redrawn or the description says always. True when the command is answered
    /// here; false when the owner did not wait (unless EndsHere), when the description says the
    /// command goes on, and always with pwNone.
    bool AnswerParentUpdated();
    /// Marks the cache stale and has the owner repaint.
    void Invalidate();
    /// Must the owner repaint after a move?
    bool RepaintIfMoved() const;
    /// The owner's skin colours (edit-like controls only).
    void ApplySkinColors(bool Repaint);

    // Fields (read and written by the library's painting and message code).
    int GlowHandle = -1;                  ///< the hover glow shown for the control, -1 none
    bool UpdatingFlag = false;            ///< the owner is being updated and must not paint
    TParentUpdatedAnswer ParentUpdated;   ///< how the owner answers the end of its parent's update
    int BorderMaskIndex = -1;             ///< the section's border mask in the manager's mask array
    int SectionIndex = -1;                ///< the section in the manager's section array, -1: not skinned
    int TextureIndex = -1;                ///< the section's "PATTERN" texture
    int HotTextureIndex = -1;             ///< the section's "HOTPATTERN" texture
    bool PaintNow = false;                ///< urgent painting requested (SKC_SETURGENT)
    bool BackgroundStale = true;          ///< the cached image must be rebuilt before the next paint
    bool Clipped = true;                  ///< the control may be partly hidden
    fw::TControl* HostControl = nullptr;  ///< the owner when it is a control
    fw::TObject* HostObject = nullptr;    ///< the owner
    /// The control's painted image, null without a cache.
    std::unique_ptr<fw::TBitmap> CacheBitmap;
    /// The glow of the owner's text as last blurred, made again only when the text or its look changes.
    TGlowMask TextGlow;
    /// The painted image was freed after painting (ReleasePaintedCache); a background request
    /// paints it again.
    bool CacheReleased = false;
    win::HRGN WndRegion = nullptr;  ///< kept for the owner (buttons); the owner frees it
    /// The control-type code (which kind of control the owner is, for the default section and rules).
    int CtrlCode = 0;
    /// True while the owner has the focus.
    bool HasFocus = false;
    /// True while the mouse is over the owner.
    bool Hovered = false;
    /// The state bits (ssNoOwnCache, ssPrinting…).
    std::uint16_t StateFlags = 0;
    /// What the section's background depends on (bkWidth, bkHeight, bkImage bits).
    std::uint16_t BackgroundKind = 0;
    /// The DC the owner is printed into while ssPrinting is set.
    win::HDC PrintTarget = nullptr;
    /// The part of a horizontal scroll bar that must be repainted.
    win::RECT DirtyRectH{0, 0, 0, 0};
    /// The part of a vertical scroll bar that must be repainted.
    win::RECT DirtyRectV{0, 0, 0, 0};

    static void Publish(fw::TPublisher<TsCommonData>& p);

private:
    friend void SkinManagerDestroyed(TsSkinManager* manager);
    friend bool CommonMessage(fw::TMessage& Message, TsCommonData* SkinData);
    void SendSkinChange(TsSkinManager* manager, bool present);
    std::string skinSection_;
    bool customFont_ = false;
    bool customColor_ = false;
    int hueOffset_ = 0;
    int saturation_ = 0;
    TsSkinManager* skinManager_ = nullptr;
};

// The skin data of edits, memos, combo boxes, buttons, speed buttons and tree views: also publishes
// HUEOffset and Saturation.
/// The skin state of a control that also publishes HUEOffset and Saturation for form descriptions.
class TsCtrlSkinData : public TsCommonData {
    FW_CLASS(TsCtrlSkinData, TsCommonData)
public:
    using TsCommonData::TsCommonData;
    static void Publish(fw::TPublisher<TsCtrlSkinData>& p);
};

/// Called by TsSkinManager's destructor for the manager being destroyed (active or not, default or
/// not), after the removal of its skin was broadcast and while it is still DefaultManager if it was:
/// every live skin state whose own manager it is drops it (and its indexes), and every skin state
/// that uses it as the default manager drops its indexes, so no skin state keeps pointing at it.
void SkinManagerDestroyed(TsSkinManager* manager);
/// The number of live skin states (for tests and diagnostics).
int LiveSkinStateCount();

/// Does the control count as active (focused, or hovered where hover is allowed)?
bool ControlIsActive(const TsCommonData* SkinData);

// ---- Background, cache and state services used by the command handling ------------------------------

/// Does the control keep an own cached background right now?
bool IsCached(const TsCommonData* SkinData);
/// Does the section need an own cached background?
bool IsCacheRequired(const TsCommonData* SkinData);
/// Recomputes StateFlags bit 0x0001; with Deep the children recompute theirs (SKC_SKINSTATE 1).
void UpdateSkinState(TsCommonData* SkinData, bool Deep);
/// The parent's answer to SKC_MOVENEEDSREPAINT (false without a parent window).
bool ParentTextured(const TsCommonData* SkinData);
/// The section is at least partly transparent.
bool BgIsTransparent(const TsCommonData* SkinData);
/// The background colour for a state (0 normal, else hot): the section's colour where the section is
/// opaque, the parent's where it is fully transparent, mixed in between; the owner's own colour while
/// not skinned.
fw::TColor GetBGColor(const TsCommonData* SkinData, int State, win::HWND Handle);
/// Answers a child's background request (SKC_GETBGINFO) for a control or window skinned with
/// SkinData (Handle: the window when the skin data has no control, else 0).
void InitBGInfo(TsCommonData* SkinData, TmvBGInfo& BGInfo, int State, win::HWND Handle);
/// The section whose font colours a control's text takes: the parent's section when it gives its
/// own font (GIVEOWNFONT); a parent more than half transparent with a parent of its own hands the
/// question up; DefaultIndex when nobody answers. Manager null: the default manager.
int GetFontIndex(fw::TControl* Control, int DefaultIndex, TsSkinManager* Manager);
/// What lies behind the control: its parent's answer to a background request (a windowed control
/// without a parent control asks its parent window); otherwise, for an unskinned control or one
/// without a parent, no bitmap and the control's background colour.
TCacheInfo GetParentCache(TsCommonData* SkinData);
/// The background behind a window: its parent window's answer; EmptyCI without a parent.
TCacheInfo GetParentCacheHwnd(win::HWND Handle);
/// Makes the 32-bit cache bitmap when missing and gives it the control's size.
void InitCacheBmp(TsCommonData* SkinData);
/// Frees the painted image of a control that needs it only while it paints, once it is on the
/// screen: a control without child controls (none copies its background from it) whose section does
/// not fade (a fade starts from the image painted last), outside a skin-change animation. The image
/// is marked stale, so the next paint or print paints it again, and a background request asks the
/// control to (SKC_PREPARECACHE). Returns whether it was freed.
bool ReleasePaintedCache(TsCommonData* SkinData);
/// The widest border of the section's border mask; 0 without one or when it draws no border.
int SkinBorderMaxWidth(const TsCommonData* SkinData);
/// Hides the skin state's hover glow (skin/forms/glow.h, through the start-up's hooks; nothing while
/// they are not bound) and forgets its index.
void DropGlow(TsCommonData* SkinData);
/// Shows the section's hover glow around the control (or the window Handle) while it is hovered,
/// and hides it when the mouse leaves, presses or Pressed is set.
void ShowGlowingIfNeeded(TsCommonData* SkinData, bool Pressed, win::HWND Handle);
/// Kept for callers; does nothing.
void AlignShadow(TsCommonData* SkinData);

// ---- Default message handling ------------------------------------------------------------------------

/// The default answers to SM_MORVANTCMD; true only when the command was answered.
bool CommonMessage(fw::TMessage& Message, TsCommonData* SkinData);
/// The two questions every skinned control and window handler answers alike, whatever its state:
/// "is skinned" answers 1 and "which application" the application object. True when the message
/// was one of them.
bool AnswerSkinQuery(fw::TMessage& Message);
/// The default reactions to window messages; true only for an answered skin command, never for a
/// window message, so the owner's inherited handler always runs.
bool CommonWndProc(fw::TMessage& Message, TsCommonData* SkinData);

}  // namespace skin
