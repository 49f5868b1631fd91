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

// ---- Control-type codes ------------------------------------------------------------------------------

// A set of control-type codes (codes outside 0..255 are members of none).
using TsCodes = std::bitset<256>;
inline bool CodeIn(const TsCodes& codes, int code) {
    return code >= 0 && code < 256 && codes.test(code);
}
// The control never becomes Hovered and never counts as active by hover.
extern const TsCodes sForbidMouse;
// No hover glow.
extern const TsCodes sCanNotBeHot;
// Edit-like controls: their colours follow the skin, their frame is repainted on focus and hover.
extern const TsCodes sEditCtrls;

// The default section of a control-type code ("EDIT", "BUTTON" ...); empty where the default is the
// class name of the owner.
std::string DefaultSectionOfCode(int ctrlCode);

// StateFlags bits.
constexpr std::uint16_t ssNoOwnCache = 0x0001;         // a container painting on its parent's background
constexpr std::uint16_t ssPrinting = 0x0200;           // being printed into PrintTarget
constexpr std::uint16_t ssMenuChangePending = 0x0400;  // set and cleared by the form provider
constexpr std::uint16_t ssInUpdate = 0x0800;           // between BeginUpdate and EndUpdate

// BackgroundKind bits: what the section's background depends on.
constexpr std::uint16_t bkWidth = 1;
constexpr std::uint16_t bkHeight = 2;
constexpr std::uint16_t bkImage = 4;

class TsCommonData;
bool CommonMessage(fw::TMessage& Message, TsCommonData* SkinData);

// ---- TsCommonData ------------------------------------------------------------------------------------

class TsCommonData : public fw::TPersistent {
    FW_CLASS(TsCommonData, fw::TPersistent)
public:
    // Owner: the control, provider, adapter item or handler; WithCache: create an empty 32-bit cache.
    TsCommonData(fw::TObject* Owner, bool WithCache);
    ~TsCommonData() override;
    TsCommonData(const TsCommonData&) = delete;
    TsCommonData& operator=(const TsCommonData&) = delete;

    // Published properties.
    const std::string& SkinSection() const { return skinSection_; }
    void SetSkinSection(const std::string& Value);
    // The own manager (null: the default manager is used). Not streamed when null.
    TsSkinManager* SkinManager() const { return skinManager_; }
    void SetSkinManager(TsSkinManager* Value);
    bool CustomColor() const { return customColor_; }
    void SetCustomColor(bool Value);
    bool CustomFont() const { return customFont_; }
    void SetCustomFont(bool Value);
    int HUEOffset() const { return hueOffset_; }
    void SetHUEOffset(int Value);
    int Saturation() const { return saturation_; }
    void SetSaturation(int Value);

    // The own manager, else DefaultManager (may be null).
    TsSkinManager* GetSkinManager() const;
    // The owner is painted from the skin: a section, a manager that knows it, nothing destroyed;
    // with RequireActive also only while the manager's loaded skin is active.
    bool Skinned(bool RequireActive = false) const;
    void UpdateIndexes();
    // An empty section gets the default of the CtrlCode table, else the indexes are looked up.
    void UpdateData();
    void Loaded();
    void BeginUpdate();
    void EndUpdate(bool Redraw);
    // The effective updating state (own flag, else the parent's).
    bool GetUpdating() const;
    void SetUpdating(bool Value) { UpdatingFlag = Value; }
    void Invalidate();
    // Must the owner repaint after a move?
    bool RepaintIfMoved() const;
    // The owner's skin colours (edit-like controls only).
    void ApplySkinColors(bool Repaint);

    // Fields (read and written by the library's painting and message code).
    int GlowHandle = -1;                  // the hover glow shown for the control, -1 none
    bool UpdatingFlag = false;            // the owner is being updated and must not paint
    int BorderMaskIndex = -1;             // the section's border mask in the manager's mask array
    int SectionIndex = -1;                // the section in the manager's section array, -1: not skinned
    int TextureIndex = -1;                // the section's "PATTERN" texture
    int HotTextureIndex = -1;             // the section's "HOTPATTERN" texture
    bool PaintNow = false;                // urgent painting requested (SKC_SETURGENT)
    bool BackgroundStale = true;          // the cached image must be rebuilt before the next paint
    bool Clipped = true;                  // the control may be partly hidden
    fw::TControl* HostControl = nullptr;  // the owner when it is a control
    fw::TObject* HostObject = nullptr;    // the owner
    // The control's painted image, null without a cache.
    std::unique_ptr<fw::TBitmap> CacheBitmap;
    win::HRGN WndRegion = nullptr;  // kept for the owner (buttons); the owner frees it
    int CtrlCode = 0;
    bool HasFocus = false;
    bool Hovered = false;
    std::uint16_t StateFlags = 0;
    std::uint16_t BackgroundKind = 0;
    win::HDC PrintTarget = nullptr;
    win::RECT DirtyRectH{0, 0, 0, 0};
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
class TsCtrlSkinData : public TsCommonData {
    FW_CLASS(TsCtrlSkinData, TsCommonData)
public:
    using TsCommonData::TsCommonData;
    static void Publish(fw::TPublisher<TsCtrlSkinData>& p);
};

// Called by TsSkinManager's destructor for the manager being destroyed (active or not, default or
// not), after the removal of its skin was broadcast and while it is still DefaultManager if it was:
// every live skin state whose own manager it is drops it (and its indexes), and every skin state
// that uses it as the default manager drops its indexes, so no skin state keeps pointing at it.
void SkinManagerDestroyed(TsSkinManager* manager);
// The number of live skin states (for tests and diagnostics).
int LiveSkinStateCount();

// Does the control count as active (focused, or hovered where hover is allowed)?
bool ControlIsActive(const TsCommonData* SkinData);

// ---- Background, cache and state services used by the command handling ------------------------------

// Does the control keep an own cached background right now?
bool IsCached(const TsCommonData* SkinData);
// Does the section need an own cached background?
bool IsCacheRequired(const TsCommonData* SkinData);
// Recomputes StateFlags bit 0x0001; with Deep the children recompute theirs (SKC_SKINSTATE 1).
void UpdateSkinState(TsCommonData* SkinData, bool Deep);
// The parent's answer to SKC_MOVENEEDSREPAINT (false without a parent window).
bool ParentTextured(const TsCommonData* SkinData);
// The section is at least partly transparent.
bool BgIsTransparent(const TsCommonData* SkinData);
// The background colour for a state (0 normal, else hot): the section's colour where the section is
// opaque, the parent's where it is fully transparent, mixed in between; the owner's own colour while
// not skinned.
fw::TColor GetBGColor(const TsCommonData* SkinData, int State, win::HWND Handle);
// Answers a child's background request (SKC_GETBGINFO) for a control or window skinned with
// SkinData (Handle: the window when the skin data has no control, else 0).
void InitBGInfo(TsCommonData* SkinData, TmvBGInfo& BGInfo, int State, win::HWND Handle);
// The section whose font colours a control's text takes: the parent's section when it gives its
// own font (GIVEOWNFONT); a parent more than half transparent with a parent of its own hands the
// question up; DefaultIndex when nobody answers. Manager null: the default manager.
int GetFontIndex(fw::TControl* Control, int DefaultIndex, TsSkinManager* Manager);
// What lies behind the control: its parent's answer to a background request (a windowed control
// without a parent control asks its parent window); otherwise, for an unskinned control or one
// without a parent, no bitmap and the control's background colour.
TCacheInfo GetParentCache(TsCommonData* SkinData);
// The background behind a window: its parent window's answer; EmptyCI without a parent.
TCacheInfo GetParentCacheHwnd(win::HWND Handle);
// Makes the 32-bit cache bitmap when missing and gives it the control's size.
void InitCacheBmp(TsCommonData* SkinData);
// The widest border of the section's border mask; 0 without one or when it draws no border.
int SkinBorderMaxWidth(const TsCommonData* SkinData);
// Hides the skin state's hover glow (skin/forms/glow.h, through the start-up's hooks; nothing while
// they are not bound) and forgets its index.
void DropGlow(TsCommonData* SkinData);
// Shows the section's hover glow around the control (or the window Handle) while it is hovered,
// and hides it when the mouse leaves, presses or Pressed is set.
void ShowGlowingIfNeeded(TsCommonData* SkinData, bool Pressed, win::HWND Handle);
// Kept for callers; does nothing.
void AlignShadow(TsCommonData* SkinData);

// ---- Default message handling ------------------------------------------------------------------------

// The default answers to SM_MORVANTCMD; true only when the command was answered.
bool CommonMessage(fw::TMessage& Message, TsCommonData* SkinData);
// The default reactions to window messages; true only for an answered skin command, never for a
// window message, so the owner's inherited handler always runs.
bool CommonWndProc(fw::TMessage& Message, TsCommonData* SkinData);

}  // namespace skin
