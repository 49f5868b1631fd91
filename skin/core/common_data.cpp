/*
 * Binds a control or a form's skin provider to a named section of a skin manager, and answers what
 * its background looks like. A section name, given or picked from the control code, is resolved by
 * UpdateIndexes into indexes and flags that the painting services read; they stay at -1 while the
 * manager has no such section. Changes of name, manager or tint run through the setters, which
 * resolve again and then notify or repaint the host. GetBGColor and InitBGInfo climb from a
 * transparent section to its parent, one asking for a colour, the other for an image with an
 * offset. BackgroundStale is the shared sign that the cached image no longer fits, and a
 * process-wide list of states lets a dying manager be detached.
 */
#include "skin/core/common_data.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/core/bg_request.h"
#include "skin/core/colour_maths.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/fast32.h"
#include "skin/core/services.h"
#include "skin/core/skin_host.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/vcl_utils.h"

namespace skin {

namespace {

// Both ends of a range belong to the set: {141, 161} adds 21 codes, {19, 19} just one.
TsCodes MakeCodes(std::initializer_list<std::pair<int, int>> ranges) {
    TsCodes codes;
    for (const auto& [from, to] : ranges)
        for (int c = from; c <= to; ++c) codes.set(static_cast<std::size_t>(c));
    return codes;
}

// Every live skin state, so that a manager being destroyed can detach them.
std::vector<TsCommonData*>& LiveSkinStates() {
    // Built on first use, so a state created during static initialisation finds the list ready.
    // The pointers are not owned: the constructor adds a state and the destructor takes it out.
    static std::vector<TsCommonData*> states;
    return states;
}

bool Destroying(const fw::TComponent* c) {
    return c != nullptr && c->HasState(fw::csDestroying);
}

// The class is tested before the cast, so null and objects that are not components simply count as
// not having the flag.
bool ComponentHas(const fw::TObject* o, fw::TComponentStateFlag flag) {
    return o != nullptr && o->Is<fw::TComponent>() && static_cast<const fw::TComponent*>(o)->HasState(flag);
}

fw::TWinControl* AsWinControl(fw::TControl* c) {
    return c != nullptr && c->Is<fw::TWinControl>() ? static_cast<fw::TWinControl*>(c) : nullptr;
}

// The skin host of a form's skin provider; null for any other host object.
TsSkinHost* AsProvider(fw::TObject* o) {
    // The cast also yields null for a null object, so callers may pass HostObject unchecked.
    auto* host = dynamic_cast<TsSkinHost*>(o);
    return host != nullptr && host->IsFormProvider() ? host : nullptr;
}

// The section record of the skin state; null while its index is not valid for its manager.
const TsGeneralData* SectionOfData(const TsCommonData* sd) {
    if (sd == nullptr) return nullptr;
    TsSkinManager* m = sd->GetSkinManager();
    return m != nullptr ? m->SectionAt(sd->SectionIndex) : nullptr;
}

bool ManagerHasSections(const TsSkinManager* m) {
    return m != nullptr && !m->Sections.empty();
}

bool DesignedOnFrame(const fw::TObject* host) {
    if (!ComponentHas(host, fw::csDesigning)) return false;
    // The search starts at the owner, so a frame that is itself the host does not count, but a
    // frame at any height above it does.
    for (fw::TComponent* o = static_cast<const fw::TComponent*>(host)->Owner(); o != nullptr; o = o->Owner())
        if (o->Is<fw::TCustomFrame>()) return true;
    return false;
}

}  // namespace

// Hovering over a control with one of these codes does not make it active in ControlIsActive;
// focus still does.
const TsCodes sForbidMouse = MakeCodes({{19, 19}, {51, 74}, {110, 110}, {141, 161}});
const TsCodes sCanNotBeHot = MakeCodes({{51, 52},
                                        {54, 54},
                                        {56, 60},
                                        {68, 68},
                                        {73, 74},
                                        {110, 110},
                                        {141, 141},
                                        {143, 143},
                                        {151, 151},
                                        {161, 161},
                                        {226, 226}});
// ApplySkinColors writes colours into the host for these codes alone. The set is not the same as
// the EDIT row below: 85 and 227 take that section, yet their hosts keep their own colours.
const TsCodes sEditCtrls = MakeCodes({{2, 18}, {41, 41}, {76, 84}, {96, 96}, {131, 140}});

namespace {

// The section a skin state takes by default, by its control code.
struct DefaultSection {
    const char* section;
    // The list merely refers to its numbers. They live as long as the table because the table is
    // initialised in place; a record filled later from a temporary list would be left pointing at
    // nothing.
    std::initializer_list<int> codes;
};
// No code stands in two rows, so the order of the rows does not matter. Keep it that way when
// adding one, since the first match wins.
const DefaultSection kDefaultSections[] = {
    {"EDIT", {2, 3, 4, 5, 6, 7, 8, 10, 41, 76, 78, 83, 84, 85, 96, 131, 140, 227}},
    {"COMBOBOX", {11, 12, 13, 14, 15, 16, 17, 18, 81, 82}},
    {"BAR", {19}},
    {"BARTITLE", {20}},
    {"CHECKBOX", {32, 152}},
    {"RADIOBUTTON", {33}},
    {"PANEL", {51, 59, 68, 73}},
    {"PANEL_LOW", {52, 58}},
    {"TOOLBAR", {53, 54, 60}},
    {"DRAGBAR", {56}},
    {"TABSHEET", {57}},
    {"GROUPBOX", {74, 226}},
    {"SPLITTER", {75}},
    {"SPEEDBUTTON", {92, 95}},
    {"BUTTON", {93, 94}},
    {"TOOLBUTTON", {98}},
    {"PAGECONTROL", {141, 143}},
    {"STATUSBAR", {151}},
    {"GAUGE", {161}},
    {"TRACKBAR", {165}},
};

}  // namespace

// A code found in no row, such as 9, gives an empty string, which UpdateData takes as the cue to
// use the host's class name.
std::string DefaultSectionOfCode(int ctrlCode) {
    for (const DefaultSection& d : kDefaultSections)
        for (int code : d.codes)
            if (code == ctrlCode) return d.section;
    return {};
}

// ---- TsCommonData ------------------------------------------------------------------------------------

TsCommonData::TsCommonData(fw::TObject* Owner, bool WithCache) {
    HostObject = Owner;
    // Stays null for an owner that is not a control, such as a form's skin provider. Many methods
    // branch on this: HostControl first, then HostObject as a provider.
    HostControl = Owner != nullptr && Owner->Is<fw::TControl>() ? static_cast<fw::TControl*>(Owner) : nullptr;
    if (WithCache) CacheBitmap = CreateBmp32(0, 0);
    LiveSkinStates().push_back(this);
}

// The state leaves the list first, so a manager destroyed later cannot reach it. The host pointers
// are cleared without sending the host anything; DropGlow needs just the glow index.
TsCommonData::~TsCommonData() {
    auto& live = LiveSkinStates();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    SectionIndex = BorderMaskIndex = TextureIndex = HotTextureIndex = -1;
    skinManager_ = nullptr;
    HostControl = nullptr;
    HostObject = nullptr;
    CacheBitmap.reset();
    DropGlow(this);
}

// Detaches the states that use the manager, either as their own or, having none, through
// DefaultManager. The second case is recognised only while DefaultManager still points at the
// dying manager. Nothing is sent to the hosts, so the list cannot change during the loop.
void SkinManagerDestroyed(TsSkinManager* manager) {
    if (manager == nullptr) return;
    for (TsCommonData* sd : LiveSkinStates()) {
        // Remembered before the pointer is cleared: afterwards the state looks like one that
        // follows the default manager, and its old indexes would survive when another manager is
        // the default.
        const bool own = sd->skinManager_ == manager;
        if (own) sd->skinManager_ = nullptr;
        if (own || (sd->skinManager_ == nullptr && DefaultManager == manager)) {
            sd->SectionIndex = sd->BorderMaskIndex = sd->TextureIndex = sd->HotTextureIndex = -1;
            sd->BackgroundStale = true;
        }
    }
}

int LiveSkinStateCount() {
    return static_cast<int>(LiveSkinStates().size());
}

TsSkinManager* TsCommonData::GetSkinManager() const {
    return ManagerOrDefault(skinManager_);
}

// The section name must be set, the manager alive, the index valid for it and the host not being
// destroyed. Callers rely on the index check when they use the section record without testing it
// for null. RequireActive additionally asks that the skin is switched on.
bool TsCommonData::Skinned(bool RequireActive) const {
    if (skinSection_.empty()) return false;
    TsSkinManager* m = GetSkinManager();
    if (m == nullptr || Destroying(m) || !m->IsValidSkinIndex(SectionIndex)) return false;
    // A control host is its own component: its state is read without asking the object's class.
    if (HostControl != nullptr && static_cast<fw::TObject*>(HostControl) == HostObject) {
        if (HostControl->HasState(fw::csDestroying)) return false;
    } else if (ComponentHas(HostObject, fw::csDestroying)) {
        return false;
    }
    if (RequireActive) return m->SkinGlobals() != nullptr && m->SkinGlobals()->SkinActive;
    return true;
}

// Works out the indexes and flags again from the section name. It must run after a change of name,
// manager or loaded skin, because the indexes mean nothing in another manager.
void TsCommonData::UpdateIndexes() {
    if (DesignedOnFrame(HostObject)) {
        SectionIndex = TextureIndex = HotTextureIndex = -1;
        return;
    }
    BackgroundStale = true;
    TsSkinManager* m = GetSkinManager();
    // An inactive manager is treated like a missing section: the index becomes -1 and the early
    // return below clears the others.
    SectionIndex = m != nullptr && m->Active() ? m->GetSkinIndex(skinSection_) : -1;
    if (m != nullptr && !m->IsValidSkinIndex(SectionIndex)) SectionIndex = -1;
    BackgroundKind = 0;
    StateFlags = 0;
    const TsGeneralData* s = SectionOfData(this);
    if (s == nullptr) {
        SectionIndex = BorderMaskIndex = TextureIndex = HotTextureIndex = -1;
        return;
    }
    if (s->Props[0].ImagePercent != 0) BackgroundKind |= bkImage;
    if (s->Props[0].GradientPercent != 0 && !s->Props[0].GradientArray.empty()) {
        // The first gradient entry alone decides which dimensions are marked: mode 0 the height, 1
        // the width, 2 both. Another mode adds nothing, while an image bit set above remains.
        switch (s->Props[0].GradientArray[0].Mode) {
            case 0:
                BackgroundKind |= bkHeight;
                break;
            case 1:
                BackgroundKind |= bkWidth;
                break;
            case 2:
                BackgroundKind |= bkWidth | bkHeight;
                break;
            default:
                break;
        }
    }
    BorderMaskIndex = s->BorderIndex;
    TextureIndex = m->GetTextureIndex(SectionIndex, skinSection_, "PATTERN");
    HotTextureIndex = m->GetTextureIndex(SectionIndex, skinSection_, "HOTPATTERN");
    // Has to come last: the decision about an own cache reads the section and border indexes set
    // above. StateFlags was zeroed, so the bit is worked out afresh; children are not told.
    UpdateSkinState(this, false);
}

// A name already set is just resolved again. Otherwise the control code picks one (93 gives
// BUTTON), then the host's class name. With neither code nor host the name stays empty, since
// SetSkinSection returns at once for an equal value, and Skinned stays false.
void TsCommonData::UpdateData() {
    if (!skinSection_.empty()) {
        UpdateIndexes();
        return;
    }
    std::string section = DefaultSectionOfCode(CtrlCode);
    if (section.empty() && HostObject != nullptr) section = HostObject->ClassName();
    SetSkinSection(section);
}

void TsCommonData::SendSkinChange(TsSkinManager* manager, bool present) {
    const win::WPARAM wParam = MakeSkinCommand(present ? SKC_REFRESH : SKC_REMOVESKIN);
    const auto lParam = reinterpret_cast<win::LPARAM>(manager);
    // A provider gets the message straight through its window procedure. A control is told only
    // when it has a parent and is not being destroyed.
    if (TsSkinHost* provider = AsProvider(HostObject)) {
        fw::TMessage message{SM_MORVANTCMD, wParam, lParam, 0};
        provider->DsgnWndProc(message);
        return;
    }
    if (HostControl != nullptr && HostControl->Parent() != nullptr && !Destroying(HostControl))
        HostControl->Perform(SM_MORVANTCMD, wParam, lParam);
}

void TsCommonData::SetSkinSection(const std::string& Value) {
    // The value is compared as given, but stored in upper case. Passing "edit" while "EDIT" is
    // stored therefore goes through and refreshes the host again.
    if (Value == skinSection_) return;
    skinSection_ = Value.empty() ? std::string("UNKNOWN") : fw::UpperCase(Value);
    TsSkinManager* m = GetSkinManager();
    if (ManagerHasSections(m))
        UpdateIndexes();
    else
        SectionIndex = -1;
    if (HostControl != nullptr && !HostControl->HasState(fw::csLoading) &&
        !HostControl->HasState(fw::csReading) && !Destroying(HostControl) &&
        HostControl->Parent() != nullptr) {
        // The host is told to drop its skin when the name is unknown to the manager, so a wrong
        // name leads to an unskinned control and not to a stale look.
        const bool present = ManagerHasSections(m) && m->IsValidSkinIndex(SectionIndex);
        HostControl->Perform(SM_MORVANTCMD, MakeSkinCommand(present ? SKC_REFRESH : SKC_REMOVESKIN),
                             reinterpret_cast<win::LPARAM>(m));
    } else if (AsProvider(HostObject) != nullptr) {
        BackgroundStale = true;
    }
}

void TsCommonData::SetSkinManager(TsSkinManager* Value) {
    if (Value == skinManager_) return;
    // The default manager is stored as null, so the state follows DefaultManager if that is
    // changed later.
    skinManager_ = Value == DefaultManager ? nullptr : Value;
    // During loading just the pointer is kept; Loaded resolves the section once the properties are
    // in.
    if (HostControl != nullptr && HostControl->HasState(fw::csLoading)) return;
    if (ManagerHasSections(Value))
        UpdateIndexes();
    else
        SectionIndex = -1;
    // The command that tells the owner whether the new manager skins it: a refresh when it knows the
    // section, the removal otherwise.
    SendSkinChange(Value, ManagerHasSections(Value) && Value->IsValidSkinIndex(SectionIndex));
}

void TsCommonData::SetCustomColor(bool Value) {
    if (Value == customColor_) return;
    customColor_ = Value;
    // Switching the flag on leaves the host's present colour alone; switching it off puts the
    // section's colour back, for the codes in sEditCtrls.
    if (HostControl != nullptr && !HostControl->HasState(fw::csLoading)) ApplySkinColors(true);
}

void TsCommonData::SetCustomFont(bool Value) {
    if (Value == customFont_) return;
    customFont_ = Value;
    if (HostControl != nullptr && !HostControl->HasState(fw::csLoading)) ApplySkinColors(true);
}

void TsCommonData::SetHUEOffset(int Value) {
    if (Value == hueOffset_) return;
    hueOffset_ = Value;
    // Loaded resolves the section and writes the tinted colours without repainting, so the
    // Invalidate that follows is the one repaint request for both.
    Loaded();
    Invalidate();
}

void TsCommonData::SetSaturation(int Value) {
    if (Value == saturation_) return;
    saturation_ = Value;
    Loaded();
    Invalidate();
}

// Copies the section's normal colours into the host, hue turned first and saturation changed
// second. With both offsets 0 the section's colours arrive unchanged. A custom colour or font is
// skipped on its own, independently of the other.
void TsCommonData::ApplySkinColors(bool Repaint) {
    if (HostControl == nullptr || !Skinned(false) || !CodeIn(sEditCtrls, CtrlCode)) return;
    const TsGeneralData* s = SectionOfData(this);
    if (s == nullptr) return;
    if (!customColor_) {
        const fw::TColor c =
            ChangeSaturation(ChangeHue(hueOffset_, static_cast<fw::TColor>(s->Props[0].Color)), saturation_);
        if (HostControl->Color() != c) HostControl->SetColor(c);
    }
    if (!customFont_) {
        const fw::TColor c = ChangeSaturation(
            ChangeHue(hueOffset_, static_cast<fw::TColor>(s->Props[0].FontColor.Color)), saturation_);
        if (HostControl->Font()->Color() != c) HostControl->Font()->SetColor(c);
    }
    if (Repaint) Invalidate();
}

void TsCommonData::Loaded() {
    // Done even while the host is loading or has no parent, so that the indexes are ready; the
    // adapter and the colours wait until both conditions are met.
    UpdateData();
    if (HostControl == nullptr || !Skinned(false) || HostControl->Parent() == nullptr ||
        HostControl->HasState(fw::csLoading))
        return;
    if (fw::TWinControl* w = AsWinControl(HostControl)) AddToAdapter(w);
    ApplySkinColors(false);
}

// Marks the wait twice, in UpdatingFlag and as a bit that goes out with StateFlags. Calls are not
// counted: after two BeginUpdate calls a single EndUpdate ends the wait.
void TsCommonData::BeginUpdate() {
    UpdatingFlag = true;
    StateFlags |= ssInUpdate;
    if (HostControl != nullptr) {
        HostControl->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_BEGINUPDATE), 0);
    } else if (TsSkinHost* p = AsProvider(HostObject)) {
        if (p->SkinnedForm() != nullptr && p->SkinnedForm()->HandleAllocated())
            SendAMessage(p->SkinnedForm()->Handle(), SKC_BEGINUPDATE, 0);
    }
}

void TsCommonData::EndUpdate(bool Redraw) {
    UpdatingFlag = false;
    StateFlags &= static_cast<std::uint16_t>(~ssInUpdate);
    if (HostControl != nullptr) {
        HostControl->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_ENDUPDATE), 0);
    } else if (TsSkinHost* p = AsProvider(HostObject)) {
        if (p->SkinnedForm() != nullptr && p->SkinnedForm()->HandleAllocated())
            SendAMessage(p->SkinnedForm()->Handle(), SKC_ENDUPDATE, 0);
    }
    if (Redraw) Invalidate();
}

// Tells whether painting should wait. A control with its own cache waits for itself or for its
// parent, which is asked by message: with UpdatingFlag false on a panel in update the answer is
// still true. Without an own cache, or while the host is being destroyed, its own flag alone
// decides.
bool TsCommonData::GetUpdating() const {
    TsSkinManager* m = GetSkinManager();
    if (m == nullptr || m->HasState(fw::csDesigning)) return false;
    if (!IsCached(this)) return UpdatingFlag;
    if (HostControl != nullptr) {
        if (Destroying(HostControl)) return UpdatingFlag;
        if (UpdatingFlag) return true;
        if (HostControl->Parent() == nullptr) return false;
        return GetBoolMsg(HostControl->Parent(), SKC_GETUPDATING);
    }
    if (TsSkinHost* p = AsProvider(HostObject)) {
        fw::TCustomForm* form = p->SkinnedForm();
        // A form not placed inside another control has no parent whose update it could wait for.
        if (form == nullptr || form->Parent() == nullptr) return false;
        return GetBoolMsg(form->Parent(), SKC_GETUPDATING);
    }
    return false;
}

bool TsCommonData::EndParentWait() {
    if (!GetUpdating()) return false;
    SetUpdating(false);
    return true;
}

bool TsCommonData::EndOwnWait() {
    if (!UpdatingFlag) return false;
    // Cleared first because GetUpdating returns true at once while it is set, without asking the
    // parent. The next line sets it again if the parent is still updating, so a true result means
    // that the own wait ended, not that painting may start.
    UpdatingFlag = false;
    UpdatingFlag = GetUpdating();
    return true;
}

// Carries out the host's configured reaction to the parent finishing its update: end a wait,
// redraw, run an extra step. When a wait ended, the result is the opposite of GoesOn; when there
// was none, it is EndsHere. pwNever counts as ended but redraws nothing here.
bool TsCommonData::AnswerParentUpdated() {
    const TParentUpdatedAnswer& a = ParentUpdated;
    if (a.WhileSkinned && !Skinned()) return false;
    bool waited = true;  // the command ended a wait
    bool redrawn = false;
    switch (a.Wait) {
        case TParentUpdatedAnswer::pwParent:
            waited = EndParentWait();
            redrawn = waited;
            break;
        case TParentUpdatedAnswer::pwOwn:
            waited = EndOwnWait();
            // With UpdatingFlag still set after EndOwnWait, the parent is waiting too, and the
            // redraw is left for a later command.
            redrawn = waited && !UpdatingFlag;
            break;
        case TParentUpdatedAnswer::pwOwnFlag:
            waited = UpdatingFlag;
            UpdatingFlag = false;
            redrawn = waited;
            break;
        case TParentUpdatedAnswer::pwNever:
            break;
        default:
            return false;
    }
    if (redrawn) {
        // Set before any repaint below, or the control would paint from the old image.
        if (a.Rebuild) BackgroundStale = true;
        fw::TWinControl* w = AsWinControl(HostControl);
        if (w == nullptr)
            if (TsSkinHost* p = AsProvider(HostObject)) w = p->SkinnedForm();
        const bool handle = w != nullptr && w->HandleAllocated();
        const bool client =
            !a.StepRedraws && !a.FrameOnly && (!a.WhileShowing || (w != nullptr && w->Showing()));
        // Redraw 0 means repainting through the control, which also works without a window. Other
        // values go to RedrawWindow as its flags and need a window handle.
        if (client && a.Redraw == 0 && HostControl != nullptr) HostControl->Repaint();
        if (client && a.Redraw != 0 && handle) win::RedrawWindow(w->Handle(), nullptr, nullptr, a.Redraw);
        if (!a.StepRedraws && (a.Frame || a.FrameOnly) && handle)
            win::SendMessage(w->Handle(), win::WM_NCPAINT, 0, 0);
    }
    // The step may repaint a control whose OnPaint deletes it, and this state with it.
    const bool answer = waited ? !a.GoesOn : a.EndsHere;
    if (a.Step && (redrawn || a.StepAlways || a.Wait == TParentUpdatedAnswer::pwNever)) a.Step();
    // Only the local is read here: a refers into this object, which the step may have deleted.
    return answer;
}

void TsCommonData::Invalidate() {
    constexpr win::UINT kFlags = win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_FRAME;
    if (HostControl != nullptr) {
        if (Destroying(HostControl) || HostControl->HasState(fw::csLoading)) return;
        // Marked before the readiness test, so a control that cannot paint yet builds a fresh
        // image when it finally does.
        BackgroundStale = true;
        if (!ControlIsReady(HostControl)) return;
        if (fw::TWinControl* w = AsWinControl(HostControl)) {
            // The flags take in the frame and all child windows, since transparent children show
            // this background. Without an immediate-update flag the painting waits for the next
            // paint message.
            if (w->HandleAllocated()) win::RedrawWindow(w->Handle(), nullptr, nullptr, kFlags);
        } else {
            HostControl->Repaint();
        }
        return;
    }
    if (TsSkinHost* p = AsProvider(HostObject)) {
        BackgroundStale = true;
        if (p->SkinnedForm() != nullptr && p->SkinnedForm()->HandleAllocated())
            win::RedrawWindow(p->SkinnedForm()->Handle(), nullptr, nullptr, kFlags);
    }
}

// Tells whether a control must be repainted after a move. An opaque section looks the same
// anywhere, so the answer is false; a transparent one depends on what the parent shows there, so
// the parent decides. Unskinned and disabled hosts are repainted in any case.
bool TsCommonData::RepaintIfMoved() const {
    if (PaintNow || !Skinned(false) || HostControl == nullptr) return true;
    if (HostControl->InheritsFrom(std::string("TsTabSheet")) || !HostControl->Enabled()) return true;
    const TsGeneralData* s = SectionOfData(this);
    if (s == nullptr || s->Props[0].Transparency <= 0) return false;
    fw::TWinControl* parent = HostControl->Parent();
    if (parent == nullptr || !parent->HandleAllocated()) return false;
    return GetBoolMsg(parent, SKC_MOVENEEDSREPAINT);
}

void TsCommonData::Publish(fw::TPublisher<TsCommonData>& p) {
    p.Str("SkinSection", &TsCommonData::SkinSection, &TsCommonData::SetSkinSection);
    // Stored only when an own manager is set (the default manager is kept as none).
    p.Object<TsSkinManager>("SkinManager", &TsCommonData::SkinManager, &TsCommonData::SetSkinManager).Stored =
        [](const fw::TObject* o) { return static_cast<const TsCommonData*>(o)->SkinManager() != nullptr; };
    p.Bool("CustomColor", &TsCommonData::CustomColor, &TsCommonData::SetCustomColor).SetDefault(0);
    p.Bool("CustomFont", &TsCommonData::CustomFont, &TsCommonData::SetCustomFont).SetDefault(0);
}

void TsCtrlSkinData::Publish(fw::TPublisher<TsCtrlSkinData>& p) {
    p.Int("HUEOffset", &TsCommonData::HUEOffset, &TsCommonData::SetHUEOffset).SetDefault(0);
    p.Int("Saturation", &TsCommonData::Saturation, &TsCommonData::SetSaturation).SetDefault(0);
}

void DropGlow(TsCommonData* SkinData) {
    if (SkinData == nullptr) return;
    // An index comes from the form services' ShowGlow: they are there to take it back.
    if (auto* forms = FindService<TsFormServices>(); forms != nullptr && SkinData->GlowHandle >= 0)
        forms->HideGlow(SkinData->GlowHandle);
    // Forgotten even when the service is gone, so a second call does nothing and a glow is not
    // handed back twice.
    SkinData->GlowHandle = -1;
}

// A disabled, dying or designed control is not active, whatever else holds. Focus comes next, from
// the state's own flag or from Windows, and hovering last: a hovered control with code 93 is
// active, one with code 51 is not.
bool ControlIsActive(const TsCommonData* SkinData) {
    if (SkinData == nullptr) return false;
    fw::TControl* c = SkinData->HostControl;
    if (c == nullptr || Destroying(c) || !c->Enabled() || c->HasState(fw::csDesigning)) return false;
    if (SkinData->HasFocus) return true;
    if (fw::TWinControl* w = AsWinControl(c);
        w != nullptr && w->HandleAllocated() && w->Handle() == win::GetFocus())
        return true;
    return SkinData->Hovered && !CodeIn(sForbidMouse, SkinData->CtrlCode);
}

// ---- Background and state services ---------------------------------------------------------------------

bool IsCached(const TsCommonData* SkinData) {
    if (SkinData == nullptr) return false;
    // Animation makes a state count as cached whatever its flag says, and so does being active; a
    // container marked as having no own cache can therefore change its answer while it has focus.
    return CoreState().InAnimationProcess || (SkinData->StateFlags & ssNoOwnCache) == 0 ||
           ControlIsActive(SkinData);
}

// Decides whether the section must be drawn into an own image or can be filled or taken from the
// parent directly.
bool IsCacheRequired(const TsCommonData* SkinData) {
    if (SkinData == nullptr) return false;
    TsSkinManager* m = SkinData->GetSkinManager();
    const TsGeneralData* s = SectionOfData(SkinData);
    if (m == nullptr || s == nullptr) return false;
    const int mask = SkinData->BorderMaskIndex;
    if (mask >= 0 && m->IsValidImgIndex(mask)) {
        // Opposite border widths are added: 12 and 10 make 22 and need an image, 10 and 10 make 20
        // and do not by this test.
        if (m->MaskWidthLeft(mask) + m->MaskWidthRight(mask) > 20) return true;
        if (m->MaskWidthTop(mask) + m->MaskWidthBottom(mask) > 20) return true;
    }
    const int t = s->Props[0].Transparency;
    if (t > 0 && t < 100) return true;
    // A fully transparent control shows its parent, so it needs an image just when the parent has
    // one. Without a parent to ask, the answer is yes.
    if (t >= 100) {
        fw::TControl* host = SkinData->HostControl;
        if (host == nullptr || host->Parent() == nullptr) return true;
        return (SendAMessage(host->Parent(), SKC_SKINSTATE, 0) & ssNoOwnCache) == 0;
    }
    return s->Props[0].ImagePercent != 0 || s->Props[0].GradientPercent != 0;
}

void UpdateSkinState(TsCommonData* SkinData, bool Deep) {
    if (SkinData == nullptr) return;
    // Having an own cache is the starting point; the bit is set again below only for the listed
    // container kinds or a form that can do without.
    SkinData->StateFlags &= static_cast<std::uint16_t>(~ssNoOwnCache);
    if (fw::TControl* host = SkinData->HostControl) {
        const bool container = host->Is<fw::TCustomFrame>() || host->Is<fw::TScrollingWinControl>() ||
                               host->InheritsFrom(std::string("TCustomPanel")) ||
                               host->InheritsFrom(std::string("TPanel")) ||
                               host->InheritsFrom(std::string("TPageControl"));
        if (container && !IsCacheRequired(SkinData)) SkinData->StateFlags |= ssNoOwnCache;
        // Children are told after the own bit is settled, because a fully transparent child reads
        // it from its parent to decide about itself.
        if (Deep) {
            if (fw::TWinControl* w = AsWinControl(host)) {
                for (int i = 0; i < w->ControlCount(); ++i) SendAMessage(w->Controls(i), SKC_SKINSTATE, 1);
            }
        }
    } else if (TsSkinHost* p = AsProvider(SkinData->HostObject)) {
        // An MDI parent form keeps its cache even with a plain section.
        const bool mdiParent = p->SkinnedForm() != nullptr && p->SkinnedForm()->FormStyle() == fw::fsMDIForm;
        if (!IsCacheRequired(SkinData) && !mdiParent) SkinData->StateFlags |= ssNoOwnCache;
    }
}

bool ParentTextured(const TsCommonData* SkinData) {
    if (SkinData == nullptr || SkinData->HostControl == nullptr) return false;
    fw::TWinControl* parent = SkinData->HostControl->Parent();
    if (parent == nullptr || !parent->HandleAllocated()) return false;
    return GetBoolMsg(parent, SKC_MOVENEEDSREPAINT);
}

bool BgIsTransparent(const TsCommonData* SkinData) {
    const TsGeneralData* s = SectionOfData(SkinData);
    return s != nullptr && s->Props[0].Transparency > 0;
}

// Gives one colour for the background: the host's own when unskinned, the section's when opaque,
// and for a transparent section a blend with the parent's colour.
fw::TColor GetBGColor(const TsCommonData* SkinData, int State, win::HWND Handle) {
    auto unskinned = [&]() -> fw::TColor {
        if (SkinData != nullptr && SkinData->HostControl != nullptr) return SkinData->HostControl->Color();
        if (SkinData != nullptr)
            if (TsSkinHost* p = AsProvider(SkinData->HostObject); p != nullptr && p->SkinnedForm() != nullptr)
                return p->SkinnedForm()->Color();
        return fw::clBtnFace;
    };
    if (SkinData == nullptr || !SkinData->Skinned(false)) return unskinned();
    const TsGeneralData* s = SectionOfData(SkinData);
    // The second property set is used only when the section has one; otherwise the normal state
    // stands in for a hot or pressed one.
    const int st = State > 0 && s->States > 1 ? 1 : 0;
    const auto c = static_cast<fw::TColor>(s->Props[static_cast<std::size_t>(st)].Color);
    const int t = s->Props[static_cast<std::size_t>(st)].Transparency;
    // A custom colour replaces the section's only when the section is opaque.
    if (t <= 0) return SkinData->CustomColor() ? unskinned() : c;
    fw::TColor parent = fw::clBtnFace;
    if (SkinData->HostControl != nullptr && SkinData->HostControl->Parent() != nullptr)
        parent = GetControlColor(SkinData->HostControl->Parent());
    else if (SkinData->HostControl == nullptr && Handle != nullptr && win::GetParent(Handle) != nullptr)
        parent = GetControlColor(win::GetParent(Handle));
    else if (SkinData->HostControl == nullptr && Handle == nullptr)
        return fw::clBtnFace;
    // Values from 1 to 99 weigh the parent: at 25, a parent channel of 200 and a section channel
    // of 100 give 200 * 0.25 + 100 * 0.75 = 125.
    if (t >= 100) return parent;
    // The section's colour at 0, the parent's at 100.
    return MixColors(fw::ColorToRGB(parent), fw::ColorToRGB(c), t / 100.0);
}

// Answers a background request in place. The asker fills in DrawWanted, the target and the offset;
// the answer is either btFill with a colour or btCache with an image, which has been drawn already
// if that was wanted.
void InitBGInfo(TsCommonData* SkinData, TmvBGInfo& BGInfo, int State, win::HWND Handle) {
    if (SkinData == nullptr) return;
    if (!SkinData->Skinned(false) || SkinData->CustomColor()) {
        BGInfo.AnswerKind = btFill;
        if (SkinData->HostControl != nullptr)
            BGInfo.Color = SkinData->HostControl->Color();
        else if (TsSkinHost* p = AsProvider(SkinData->HostObject);
                 p != nullptr && p->SkinnedForm() != nullptr)
            BGInfo.Color = p->SkinnedForm()->Color();
        return;
    }
    // A control that freed its painted image after painting paints it again for the one who asks.
    if (SkinData->CacheBitmap == nullptr && SkinData->CacheReleased && SkinData->HostControl != nullptr &&
        !Destroying(SkinData->HostControl))
        SendAMessage(SkinData->HostControl, SKC_PREPARECACHE);
    const TsGeneralData* s = SectionOfData(SkinData);
    const std::size_t st = State != 0 ? 1 : 0;
    const int t = s->Props[st].Transparency;
    const int g = s->Props[st].GradientPercent;
    const int i = s->Props[st].ImagePercent;
    // Read after the request above, which may have made the image anew. The pointer stays owned by
    // the state and is good only until the cache is released or replaced.
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    // Without transparency, gradient or image one colour describes the whole background, so a
    // missing cache does no harm here.
    if (t <= 0 && g < 1 && i < 1) {
        BGInfo.AnswerKind = btFill;
        BGInfo.Bmp = cache;
        BGInfo.Color = GetBGColor(SkinData, State, nullptr);
        if (BGInfo.DrawWanted && BGInfo.TargetDC != nullptr) {
            win::HBRUSH brush = win::CreateSolidBrush(fw::ColorToRGB(BGInfo.Color));
            win::FillRect(BGInfo.TargetDC, &BGInfo.R, brush);
            win::DeleteObject(brush);
        }
        return;
    }
    if (t <= 0) {
        TsSkinManager* m = SkinData->GetSkinManager();
        BGInfo.Color = m != nullptr ? m->GetGlobalColor() : fw::ColorToRGB(fw::clBtnFace);
        // A gradient or image cannot be given as one colour, so without a cache the answer falls
        // back to a fuchsia fill.
        if (cache == nullptr) {
            BGInfo.Color = sFuchsia;
            BGInfo.AnswerKind = btFill;
            return;
        }
    } else if (t >= 100) {
        // The own image is used only if it exists, is up to date and is meant to be kept;
        // otherwise the request moves up to the parent.
        if ((SkinData->StateFlags & ssNoOwnCache) != 0 || cache == nullptr || SkinData->BackgroundStale) {
            // Fully transparent without an own valid cache: the parent answers; only offsets add up.
            fw::TControl* child = SkinData->HostControl;
            if (child == nullptr)
                if (TsSkinHost* p = AsProvider(SkinData->HostObject)) child = p->SkinnedForm();
            fw::TWinControl* parent = child != nullptr ? child->Parent() : nullptr;
            win::POINT at{0, 0};
            if (parent != nullptr) {
                at = win::POINT{child->Left(), child->Top()};
                // Asked through the control itself, so a parent whose window is not made yet answers.
                GetBGInfo(&BGInfo, parent, BGInfo.DrawWanted);
            } else if (Handle == nullptr) {
                BGInfo.AnswerKind = btFill;
                BGInfo.Color = DefaultManager != nullptr ? DefaultManager->GetGlobalColor()
                                                         : fw::ColorToRGB(fw::clBtnFace);
                return;
            } else {
                // With just a window handle, the position in the parent comes from screen
                // coordinates turned into the parent's client coordinates.
                win::HWND parentWnd = win::GetParent(Handle);
                if (parentWnd == nullptr) return;
                win::RECT r{};
                win::GetWindowRect(Handle, &r);
                win::POINT p{r.left, r.top};
                win::ScreenToClient(parentWnd, &p);
                at = p;
                BGInfo.DrawWanted = false;
                GetBGInfo(&BGInfo, parentWnd, false);
            }
            if (BGInfo.AnswerKind != btCache) return;
            // Each level adds its own position: a child at (10, 20) whose parent answers with
            // offset (5, 5) returns (15, 25), the child's corner in the image. A fill needs no
            // offset, hence the return before.
            BGInfo.Offset.x += at.x;
            BGInfo.Offset.y += at.y;
            return;
        }
    } else if (cache == nullptr) {
        BGInfo.Color = sFuchsia;
        BGInfo.AnswerKind = btFill;
        return;
    }
    BGInfo.AnswerKind = btCache;
    if (BGInfo.DrawWanted) {
        if (BGInfo.TargetDC != nullptr)
            win::BitBlt(BGInfo.TargetDC, BGInfo.R.left, BGInfo.R.top, BGInfo.R.right - BGInfo.R.left,
                        BGInfo.R.bottom - BGInfo.R.top, cache->Canvas()->Handle(), BGInfo.Offset.x,
                        BGInfo.Offset.y, win::SRCCOPY);
    } else {
        BGInfo.Bmp = cache;
        // The image starts at the control's own corner, so an offset left in the request must not
        // survive.
        BGInfo.Offset = win::POINT{0, 0};
    }
}

// ---- Default message handling -----------------------------------------------------------------------------

}  // namespace skin
