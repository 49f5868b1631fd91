/*
 * Runs a skin manager's life: building and freeing its parts, announcing a loaded or removed skin
 * to the windows, finding skins on disk and publishing the properties. Most property setters end
 * in one of two paths, AnnounceNewSkin or SendRemoveSkin, which broadcast a command carrying the
 * manager's address and keep SkinActive, the creation hook and the add-on callbacks in step with
 * it. RepaintForms finishes an announcement and releases the form lock taken for it. While a form
 * description is being read, announcements are held back, and Loaded makes up for them.
 * DefaultManager and the class lists in ThirdPartyLists are shared by all managers, so
 * construction and destruction order matters.
 */
#include "skin/core/skin_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "framework/graphics/colors.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/effects.h"
#include "skin/core/menu_skin.h"
#include "skin/core/menu_support.h"
#include "skin/core/message_dlg.h"
#include "skin/core/messages.h"
#include "skin/core/services.h"
#include "skin/core/skin_loading.h"
#include "skin/core/stored_skins.h"
#include "skin/core/third_party.h"
#include "skin/core/utils.h"

namespace skin {

// The first manager constructed while this is null claims it, and SetIsDefault can move it later.
// When the default manager is destroyed it goes back to null; no other live manager is promoted in
// its place.
TsSkinManager* DefaultManager = nullptr;

namespace {

// Skin managers are created by name from form descriptions.
const bool kRegistered = (fw::RegisterClass<TsSkinManager>(), true);

win::LPARAM AsParam(const void* p) {
    return reinterpret_cast<win::LPARAM>(p);
}

// The position is the kind's index, shared with lists_, mvThirdNames and ThirdPartyLists.
// Reordering the names here alone would publish one kind's classes under another kind's name.
const char* const kThirdNames[kThirdPartyTypeCount] = {
    "ThirdEdits",   "ThirdButtons",    "ThirdBitBtns",      "ThirdCheckBoxes",  "ThirdComboBoxes",
    "ThirdGrids",   "ThirdGroupBoxes", "ThirdListViews",    "ThirdPanels",      "ThirdTreeViews",
    "ThirdWWEdits", "ThirdGridEh",     "ThirdVirtualTrees", "ThirdPageControl", "ThirdTabControl",
    "ThirdToolBar", "ThirdStatusBar",  "ThirdSpeedButton"};
}  // namespace

// ---- ThirdPartyList -------------------------------------------------------------------------------

std::string ThirdPartyList::GetString(int index) const {
    if (index < 0 || index >= kThirdPartyTypeCount) return std::string();
    return lists_[static_cast<std::size_t>(index)];
}

void ThirdPartyList::SetString(int index, const std::string& value) {
    if (index < 0 || index >= kThirdPartyTypeCount) return;
    lists_[static_cast<std::size_t>(index)] = value;
}

void ThirdPartyList::Publish(fw::TPublisher<ThirdPartyList>& p) {
    // The accessors capture i by value, so each pair stays bound to its own kind after the loop
    // has moved on.
    for (int i = 0; i < kThirdPartyTypeCount; ++i) {
        p.Str(
            kThirdNames[i], [i](const ThirdPartyList* o) { return o->GetString(i); },
            [i](ThirdPartyList* o, const std::string& v) { o->SetString(i, v); });
    }
}

// ---- Lifecycle ----------------------------------------------------------------------------------

namespace {

// The glows, the form locking, the menu painter and the creation hook come from the folders above:
// without them registered the manager is not made at all.
fw::TComponent* WithServices(fw::TComponent* owner) {
    // Called inside the base-class initializer, so the check runs before the component base is
    // built with its owner.
    RequireServicesFor<TsFormServices, TsMenuPainterFactory, TsCreationHook>("TsSkinManager");
    return owner;
}

}  // namespace

TsSkinManager::TsSkinManager(fw::TComponent* owner) : fw::TComponent(WithServices(owner)) {
    NewSkinVersion();
    effects_ = std::make_unique<TmvSkinEffects>();
    effects_->Manager = this;
    thirdParty_ = std::make_unique<ThirdPartyList>();
    // Read before DefaultManager is claimed below; afterwards the test would be false for the
    // first manager too.
    defaultFlag_ = DefaultManager == nullptr;
    for (auto& list : ThirdPartyLists) {
        list = std::make_unique<fw::TStringList>();
        list->SetCaseSensitive(true);
    }
    skinGlobals_ = std::make_unique<TsSkinData>();
    internalSkins_ = std::make_unique<TsStoredSkins>(this);
    commonSections_ = std::make_unique<fw::TStringList>();
    commonSections_->SetCaseSensitive(true);
    menuSupport_ = std::make_unique<TmvMenuSupport>();
    animEffects_ = std::make_unique<TmvAnimEffects>();
    animEffects_->Manager = this;
    animEffects_->Buttons->Manager = this;
    if (DefaultManager == nullptr) {
        DefaultManager = this;
        // Only a manager that becomes the default here hooks the main window; SetIsDefault moves
        // the default without moving this hook. The application is remembered so that the
        // destructor unhooks the same one.
        if (IsNTFamily() && !Designing() && fw::Application != nullptr) {
            fw::Application->HookMainWindow(fw::TWindowHook(this, &TsSkinManager::MainWindowHook));
            hookedApplication_ = fw::Application;
        }
    }
    active_ = true;
    ClearingSkin = false;
    skinableMenus_ = RequireService<TsMenuPainterFactory>().MakeMenuSkin(this);
    Sections.clear();
    Masks.clear();
    Patterns.clear();
    // Needs thirdParty_ and ThirdPartyLists to exist already, since it fills both.
    AfterConstruction();
}

void TsSkinManager::AfterConstruction() {
    LoadThirdNames(false);
    if (skinDirectory_.empty()) skinDirectory_ = kDefaultSkinDirectory;
    // InitDevEx is an optional add-on callback and may be null. When this runs from the
    // constructor no skin name is set yet, so the add-on is told false.
    if (!Streaming() && InitDevEx != nullptr) InitDevEx(active_ && !skinName_.empty());
}

void TsSkinManager::Loaded() {
    fw::TComponent::Loaded();
    if (skinDirectory_.empty()) skinDirectory_ = kDefaultSkinDirectory;
    if (menuSupport_->IcoLineSkin.empty()) menuSupport_->IcoLineSkin = "ICOLINE";
    // A form description writes only to the published ThirdParty strings. This second pass carries
    // them into the live ThirdPartyLists and gives the built-in names to the kinds left empty.
    LoadThirdNames(false);
    // Announced without repaint, so the forms are neither locked nor refreshed together here.
    if (active_ && !skinName_.empty()) SendNewSkin(false);
    if (!Streaming() && InitDevEx != nullptr) InitDevEx(active_ && !skinName_.empty());
}

void TsSkinManager::Notification(fw::TComponent* component, fw::TOperation operation) {
    fw::TComponent::Notification(component, operation);
}

TsSkinManager::~TsSkinManager() {
    // An exception leaving a destructor would end the program, so whatever a window throws while
    // handling the removal stops here and the freeing below still runs.
    try {
        if (active_) {
            // Cleared before the announcement, so that Active() already answers false to a control
            // that asks while it handles the removal.
            active_ = false;
            if (!Streaming()) SendRemoveSkin();
        }
    } catch (...) {
    }
    // The controls have heard of the removal from their own manager; now no skin state may keep
    // pointing at this one.
    SkinManagerDestroyed(this);
    extendedBorders_ = false;
    // The owned parts go in a fixed order, not in member order: ThirdParty outlives the rest
    // because the class lists are saved into it at the very end.
    animEffects_.reset();
    internalSkins_.reset();
    skinableMenus_.reset();
    effects_.reset();
    ShadowImageA.reset();
    ShadowImageI.reset();
    commonSections_.reset();
    skinGlobals_.reset();
    menuSupport_.reset();
    FreeJpegs();
    FreeBitmaps();
    // The hook on the main window goes with the manager that set it, default or not: a manager
    // that stopped being the default one must not leave the application calling a freed object.
    if (hookedApplication_ != nullptr && fw::Application == hookedApplication_)
        fw::Application->UnhookMainWindow(fw::TWindowHook(this, &TsSkinManager::MainWindowHook));
    if (DefaultManager == this) DefaultManager = nullptr;
    SaveThirdNames();
    thirdParty_.reset();
}

bool TsSkinManager::Streaming() const {
    return HasState(fw::csLoading) || HasState(fw::csReading);
}
bool TsSkinManager::Designing() const {
    return HasState(fw::csDesigning);
}

// Brings the published strings and the live lists into line. Without `overwrite`, a kind that
// already has text keeps it and only empty kinds take the built-in names; the live list is
// refreshed from the string in both cases.
void TsSkinManager::LoadThirdNames(bool overwrite) {
    for (int i = 0; i < kThirdPartyTypeCount; ++i) {
        if (overwrite || thirdParty_->GetString(i).empty())
            thirdParty_->SetString(i, mvThirdNames[static_cast<std::size_t>(i)]);
        ThirdPartyLists[static_cast<std::size_t>(i)]->SetText(thirdParty_->GetString(i));
    }
}

void TsSkinManager::SaveThirdNames() {
    for (int i = 0; i < kThirdPartyTypeCount; ++i) {
        auto& list = ThirdPartyLists[static_cast<std::size_t>(i)];
        if (list) thirdParty_->SetString(i, list->Text());
    }
}

// ---- Properties ---------------------------------------------------------------------------------

void TsSkinManager::SetExtendedBorders(bool value) {
    if (value == extendedBorders_) return;
    extendedBorders_ = value;
    // Without an active skin there is nothing to reload, so only the setting is kept.
    if (!skinGlobals_->SkinActive) return;
    mgrlink::SetSkinChanging(true);
    struct Reset {
        ~Reset() { mgrlink::SetSkinChanging(false); }
    } reset;
    ReloadChosenSkin(true);
    // Cleared by hand because the guard acts only at the end of the function, and the repaint
    // below must not run with the skin still marked as changing. The guard is there for a reload
    // that throws.
    mgrlink::SetSkinChanging(false);
    if (!Streaming() && !Designing()) RepaintForms(true);
}

void TsSkinManager::SetSkinnedPopups(bool value) {
    if (value == skinnedPopups_) return;
    skinnedPopups_ = value;
    // Only switching on needs work: the menu items are prepared for skin painting. Switching off
    // just leaves the flag, which MainWindowHook checks before it answers a menu's border request.
    if (!Designing() && value && DefaultManager == this && skinableMenus_ != nullptr)
        skinableMenus_->InitItems(skinableMenus_->ItemsOwnerDrawn());
}

bool TsSkinManager::IsDefault() const {
    return DefaultManager == this;
}

void TsSkinManager::SetIsDefault(bool value) {
    // Setting false while there is no default manager still makes this one the default. Setting
    // false on the current default does not take the role away; only another manager claiming it
    // does.
    if (value || DefaultManager == nullptr) {
        DefaultManager = this;
        defaultFlag_ = true;
        // While a description is read only the role changes hands; Loaded announces the skin
        // afterwards.
        if (Streaming()) return;
        if (active_)
            SendNewSkin(true);
        else
            SendRemoveSkin();
    } else {
        defaultFlag_ = DefaultManager == this;
    }
}

void TsSkinManager::SetActive(bool value) {
    if (value == active_) return;
    // Stored before anything is announced, so Active() reflects the new setting while the windows
    // respond.
    active_ = value;
    if (value) {
        SetSkinName(skinName_);
    } else {
        if (!Streaming()) SendRemoveSkin();
        // SendRemoveSkin has emptied Sections, so indexes looked up in the old skin would point at
        // entries that are gone.
        InitConstantIndexes();
    }
}

void TsSkinManager::SetCommonSections(fw::TStrings* value) {
    commonSections_->Clear();
    // A null value leaves the list empty, which removes the common sections.
    if (value != nullptr) {
        for (int i = 0; i < value->Count(); ++i) {
            std::string line = value->Strings(i);
            // Lines starting with ";" are kept as written; all others lose every space, so "Font
            // Color = 12" is stored as "FontColor=12". Tabs stay.
            if (!line.empty() && line[0] != ';')
                line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
            commonSections_->Add(line);
        }
    }
    // Assigning the current name again reloads the skin, which is how the new sections get into
    // it.
    if (!Streaming()) SetSkinName(skinName_);
}

void TsSkinManager::SetInternalSkins(TsStoredSkins*) {}

void TsSkinManager::SetSkinDirectory(const std::string& value) {
    if (value == skinDirectory_) return;
    skinDirectory_ = value;
    skinGlobals_->SkinPath = GetFullSkinDirectory();
}

std::string TsSkinManager::SkinInfo() const {
    if (!skinGlobals_->SkinActive) return "N/A";
    return fw::FloatToStr(skinGlobals_->Version);
}

// ---- Announcing ---------------------------------------------------------------------------------

void TsSkinManager::SendCommand(unsigned command) {
    mgrlink::BroadcastCommand(static_cast<int>(command), AsParam(this));
}

void TsSkinManager::NewSkinVersion() {
    // Counted over all managers, so that no two states of any of them share a number.
    static std::atomic<std::uint64_t> versions{0};
    // Incremented before use, so the first number handed out is 1. The initial 0 of skinVersion_
    // never names a real state, and the atomic counter keeps numbers distinct when managers live
    // on different threads.
    skinVersion_ = ++versions;
}

void TsSkinManager::SendNewSkin(bool repaint) {
    AnnounceNewSkin(repaint, false);
}

// The order is fixed: new version number, form lock, fresh indexes, broadcast, then SkinActive,
// hook and add-ons, and the repaint last. Windows handling the broadcast see SkinActive false and
// drawing restricted, so nothing is painted from a half-announced skin.
void TsSkinManager::AnnounceNewSkin(bool repaint, bool indexesCurrent) {
    if (Streaming()) return;
    // Renewed before the broadcast, so a picture cached from the old images no longer matches when
    // a window responds.
    NewSkinVersion();
    mgrlink::ClearGlows();
    const bool lock = !Designing() && repaint;
    // The forms are unlocked on every way out, an exception included.
    struct Unlock {
        TsSkinManager* m;
        bool on;
        // Separate from `on`, which is cleared before the normal repaint: the saved animation
        // state must be put back on that path as well.
        bool locked;
        bool animating;
        ~Unlock() {
            if (on) mgrlink::UnLockForms(m, false);
            if (locked) mgrlink::SetInAnimation(animating);
        }
    } unlock{this, lock, lock, mgrlink::InAnimation()};
    // Taken after the guard is built, so the guard holds the animation state from before the lock
    // and also covers a failure in this call.
    if (lock) mgrlink::LockForms(this);
    if (skinableMenus_ != nullptr) skinableMenus_->ResetSkinBorderWidth();
    skinGlobals_->SkinActive = false;
    mgrlink::SetRestrictDrawing(true);
    struct Restrict {
        ~Restrict() { mgrlink::SetRestrictDrawing(false); }
    } restrict;
    // Must come before the broadcast, because the windows find their sections and images through
    // these indexes. A load that has just looked them up passes true to spare the second search.
    if (!indexesCurrent) InitConstantIndexes();
    SendCommand(SKC_NEWSKIN);
    // Lifted here because the hook, the add-ons and the repaint follow; the guard would lift it
    // only on return.
    mgrlink::SetRestrictDrawing(false);
    skinGlobals_->SkinActive = true;
    if (DefaultManager == this && !HookInstalled) InstallHook();
    if (InitDevEx != nullptr) InitDevEx(true);
    if (RefreshDevEx != nullptr) RefreshDevEx();
    // The forms locked above are unlocked by the repaint, with the skin-change animation.
    unlock.on = false;
    // The forms are already locked, so RepaintForms is told not to lock again; it still unlocks
    // them.
    if (repaint) RepaintForms(false);
}

void TsSkinManager::SendRemoveSkin() {
    if (InitDevEx != nullptr) InitDevEx(false);
    ClearingSkin = true;
    // Resets the flag even when a window throws during the broadcast.
    const auto clear = fw::OnScopeExit([this] { ClearingSkin = false; });
    mgrlink::ClearGlows();
    UnInstallHook();
    skinGlobals_->SkinActive = false;
    SendCommand(SKC_REMOVESKIN);
    // The images go only after the broadcast, since a window may still refer to them while it
    // handles the command.
    FreeBitmaps();
    FreeJpegs();
    // With Sections empty, Active() is false even if active_ is still true, as when a manager
    // keeps its setting but has no skin.
    Sections.clear();
}

// The guard unlocks the forms whether or not they were locked here, so a caller that passes
// `lockFirst` false must already hold the lock, as AnnounceNewSkin does.
void TsSkinManager::RepaintForms(bool lockFirst) {
    if (!Designing()) SendCommand(SKC_STOPFADING);
    if (!Streaming() && !Designing()) {
        // Locked here or by the caller, the forms are unlocked with repaint (and the skin-change
        // animation) on every way out.
        struct Unlock {
            TsSkinManager* m;
            bool animating;
            ~Unlock() {
                mgrlink::UnLockForms(m, true);
                mgrlink::SetInAnimation(animating);
            }
        } unlock{this, mgrlink::InAnimation()};
        if (lockFirst) mgrlink::LockForms(this);
        SendCommand(SKC_REFRESH);
    } else {
        SendCommand(SKC_REFRESH);
    }
    // The guard's block has ended, so the forms are unlocked by the time the hooked windows are
    // redrawn.
    mgrlink::RedrawHookedWindows();
}

void TsSkinManager::UpdateSkin(bool repaint) {
    if (active_) SendNewSkin(repaint);
}

void TsSkinManager::UpdateSkinSection(const std::string& section) {
    // The command itself carries no section, so the name travels in this global and must be set
    // before the broadcast. It is stored in upper case whatever the caller wrote.
    mgrlink::SetGlobalSectionName(fw::UpperCase(section));
    mgrlink::BroadcastCommand(SKC_SECTIONCHANGED, 0);
}

void TsSkinManager::BeginUpdate() {
    // A plain flag, not a counter: after nested calls the first EndUpdate already ends the hold.
    UpdateLocked = true;
}

void TsSkinManager::EndUpdate(bool repaint, bool allowAnimation) {
    // Released before UpdateSkin, so the announcement does not run under the hold.
    UpdateLocked = false;
    if (allowAnimation) {
        UpdateSkin(repaint);
        return;
    }
    TmvSkinChanging* changing = animEffects_->SkinChanging.get();
    // The user's own setting is saved and put back by the guard, even on an exception, so skipping
    // one animation does not switch it off for later changes.
    const bool saved = changing->Active;
    changing->Active = false;
    struct Restore {
        TmvSkinChanging* c;
        bool v;
        ~Restore() { c->Active = v; }
    } restore{changing, saved};
    UpdateSkin(repaint);
}

// ---- Catalogue ----------------------------------------------------------------------------------

std::string FindDefaultSkinDirectory(const std::string& programFolder, const std::string& programName) {
    const std::string beside = programFolder + kDefaultSkinDirectory;
    // With an error code, a folder that cannot be examined counts as missing instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_directory(beside, ec)) return beside;
    // The XDG base directories: an unset or empty variable takes its default, and only absolute
    // entries count.
    std::vector<std::string> dataFolders;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home != nullptr && home[0] == '/') {
        dataFolders.emplace_back(home);
    } else if (const char* user = std::getenv("HOME"); user != nullptr && user[0] == '/') {
        dataFolders.push_back(std::string(user) + "/.local/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string shared = dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
    // Splits at colons and drops empty or relative entries. "/a::/b" gives "/a" (0 to 2), an empty
    // entry at 3, then "/b" (4 to 6); start becomes 7, past the size of 6, and the loop ends.
    for (std::size_t start = 0; start <= shared.size();) {
        std::size_t end = shared.find(':', start);
        if (end == std::string::npos) end = shared.size();
        if (end > start && shared[start] == '/') dataFolders.push_back(shared.substr(start, end - start));
        start = end + 1;
    }
    // Works on a copy without trailing slashes, so "/usr/share/" and "/usr/share" lead to the same
    // candidate.
    for (std::string folder : dataFolders) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        // Both names are tried in one data folder before the next folder, so the library's skins
        // in an earlier folder win over the program's own in a later one.
        for (const std::string& owner : {programName, std::string("qorvel")}) {
            if (owner.empty()) continue;
            const std::string candidate = folder + "/" + owner + "/" + kDefaultSkinDirectory;
            if (std::filesystem::is_directory(candidate, ec)) return candidate;
        }
    }
    // Nothing was found, so the result may name a folder that does not exist; callers must check
    // it.
    return beside;
}

std::string TsSkinManager::GetFullSkinDirectory() const {
    const std::string& d = skinDirectory_;
    // An absolute path of this system (a leading "/") stays; the program's folder, which costs a
    // look-up of the program file, is asked for only by the other forms.
    if (!d.empty() && d[0] == '/') return d;
    const std::string app = GetAppPath();
    if (d == kDefaultSkinDirectory)
        return FindDefaultSkinDirectory(app, fw::ExtractFileName(fw::ParamStr(0)));
    // Climbs one level from the program's folder and drops the first three characters. With
    // "/opt/app/bin/" and "../skins" the base becomes "/opt/app/" and the result "/opt/app/skins".
    // A further ".." stays in the path for the file system to resolve, and the min keeps a bare
    // ".." within range.
    if (d.rfind("..", 0) == 0) {
        std::string base = app;
        if (!base.empty() && (base.back() == '/' || base.back() == '\\')) base.pop_back();
        const auto cut = base.find_last_of("/\\");
        base = cut == std::string::npos ? std::string() : base.substr(0, cut + 1);
        return base + d.substr(std::min<std::size_t>(3, d.size()));
    }
    // Drops the two characters of "./", as the program's folder already ends with a separator.
    if (d.rfind(".\\", 0) == 0 || d.rfind("./", 0) == 0) return app + d.substr(2);
    // A drive path and a network path stay.
    if (d.find(':') == std::string::npos && d.find("\\\\") == std::string::npos) return app + d;
    return d;
}

std::string TsSkinManager::GetExternalSkinNames(fw::TStrings* list, TmvSkinTypes skinType) {
    std::vector<std::string> names;
    std::string first;
    const std::string dir = LocalPath(GetFullSkinDirectory());
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) {
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            const std::string name = entry.path().filename().string();
            // Names starting with a dot are hidden files and are not offered as skins.
            if (name.empty() || name[0] == '.') continue;
            if (entry.is_directory(ec)) {
                if (skinType == stPacked) continue;
                // A folder counts as a skin only when it holds the description file; others are
                // passed over silently.
                if (!fw::FileExists(LocalPath(entry.path().string() + "/Options.dat"))) continue;
                names.push_back(name);
            } else {
                if (skinType == stUnpacked) continue;
                if (entry.path().extension().string() != ".tsz") continue;
                names.push_back(name.substr(0, name.find('.')));
            }
            // Taken in the order the directory is read, which is unspecified, and before the sort.
            // The returned name therefore need not be the first one in `list`.
            if (first.empty()) first = names.back();
        }
    }
    std::sort(names.begin(), names.end());
    // Appends without clearing, unlike GetSkinNames; entries already in `list` stay.
    for (const auto& n : names) list->Add(n);
    return first;
}

std::string TsSkinManager::GetSkinNames(fw::TStrings* list, TmvSkinTypes skinType) {
    list->Clear();
    std::vector<std::string> internal;
    // Stored skins are listed whatever `skinType` says; the filter applies only to the skins on
    // disk.
    for (int i = 0; i < internalSkins_->Count(); ++i) internal.push_back(internalSkins_->GetItem(i)->Name);
    fw::TStringList external;
    const std::string firstExternal = GetExternalSkinNames(&external, skinType);
    std::vector<std::string> all = internal;
    for (int i = 0; i < external.Count(); ++i) all.push_back(external.Strings(i));
    // Duplicates are kept: a skin both stored and on disk appears twice, and GetRandomSkin is then
    // twice as likely to pick it.
    std::sort(all.begin(), all.end());
    for (const auto& n : all) list->Add(n);
    // The first in the collection's own order, not in the sorted list.
    if (!internal.empty()) return internal.front();
    return firstExternal;
}

std::string TsSkinManager::GetRandomSkin() {
    fw::TStringList names;
    GetSkinNames(&names, stAllSkins);
    // Needed before the draw: with no names the range would be 0 to -1, which the distribution
    // does not allow.
    if (names.Count() == 0) return std::string();
    std::random_device rd;
    std::mt19937 gen(rd());
    std::uniform_int_distribution<int> dist(0, names.Count() - 1);
    return names.Strings(dist(gen));
}

void TsSkinManager::GetSkinSections(fw::TStrings* list) const {
    list->Clear();
    if (!skinGlobals_->SkinActive) return;
    for (const auto& g : Sections) list->Add(g.SectionName);
}

// ---- The loaded skin ---------------------------------------------------------------------------

TsSkinArrays* SkinOf(TsSkinManager* manager) {
    // The conversion to a base class needs the manager's full definition, which callers of the
    // smaller headers do not have; that is why these functions live here. Null stays null.
    return manager;
}

const TsSkinArrays* SkinOf(const TsSkinManager* manager) {
    return manager;
}

TsSkinLook* LookOf(TsSkinManager* manager) {
    return manager;
}

const TsSkinLook* LookOf(const TsSkinManager* manager) {
    return manager;
}

TsSkinOptions* OptionsOf(TsSkinManager* manager) {
    return manager;
}

const TsSkinOptions* OptionsOf(const TsSkinManager* manager) {
    return manager;
}

// ---- Hooks --------------------------------------------------------------------------------------

void TsSkinManager::InstallHook() {
    // One hook per thread: a manager that is made default while another still holds the hook
    // waits until that one removes it.
    if (Designing() || DefaultManager != this || HookInstalled) return;
    // The flag is set only when the service reports success, so after a failure the next
    // announcement tries again.
    if (!RequireService<TsCreationHook>().Install()) return;
    HookInstalled = true;
}

void TsSkinManager::UnInstallHook() {
    // The manager that installed the hook removes it, even when it is no longer the default one;
    // otherwise the hook and the skinned-window list would outlive it.
    if (Designing() || !HookInstalled) return;
    // Only a manager that installed the hook gets here: the hook's service is there to remove it.
    if (auto* hook = FindService<TsCreationHook>()) hook->Remove();
    HookInstalled = false;
}

bool TsSkinManager::MainWindowHook(fw::TMessage& message) {
    switch (message.Msg) {
        case win::WM_SYSCOMMAND: {
            if (!skinGlobals_->SkinActive) return false;
            // The system uses the low four bits of the command itself, so they are masked off
            // before comparing: 0xF022 becomes 0xF020, the value of SC_MINIMIZE.
            const unsigned cmd = static_cast<unsigned>(message.WParam) & 0xFFF0u;
            if (cmd == win::SC_MINIMIZE)
                AppShowState = 2;
            else if (cmd == win::SC_RESTORE)
                AppShowState = 1;
            else
                AppShowState = 0;
            // AppShowState is set before this call, so the animation code finds the state that
            // belongs to this command.
            return AnimMainWindowHook(this, message);
        }
        case win::WM_WINDOWPOSCHANGED:
        case win::WM_DWMSENDICONICTHUMBNAIL:
        case win::WM_DWMSENDICONICLIVEPREVIEWBITMAP:
            return AnimMainWindowHook(this, message);
        case win::WM_THEMECHANGED:
            // Consumed, so the application's own handling of a theme change does not run.
            return true;
        case 0xBCB3:
        case 0xBCB4:
            // A popup menu window whose region its items could not give it.
            if (!skinnedPopups_ || skinableMenus_ == nullptr) return false;
            skinableMenus_->BorderRequest(message.Msg, message.LParam);
            return true;
        case 0xB000: {
            if (fw::Screen == nullptr) return false;
            // Walks backwards, so a form that leaves the list during its own command does not
            // shift the ones still to be visited.
            for (int i = fw::Screen->FormCount() - 1; i >= 0; --i) {
                fw::TForm* f = fw::Screen->Forms(i);
                if (f != nullptr && f->HandleAllocated())
                    mgrlink::SendCommand(f->Handle(), SKC_REPAINTNOW, 0);
            }
            // Not consumed: the message goes on after the forms have repainted.
            return false;
        }
        default:
            return false;
    }
}

// ---- Publishing ---------------------------------------------------------------------------------

void TsSkinManager::Publish(fw::TPublisher<TsSkinManager>& p) {
    p.Object<TmvSkinEffects>("Effects", &TsSkinManager::Effects);
    p.Bool("ExtendedBorders", &TsSkinManager::ExtendedBorders, &TsSkinManager::SetExtendedBorders)
        .SetDefault(0);
    p.Bool("SkinnedPopups", &TsSkinManager::SkinnedPopups, &TsSkinManager::SetSkinnedPopups).SetDefault(1);
    p.Object<TmvAnimEffects>("AnimEffects", &TsSkinManager::AnimEffects);
    p.Bool("IsDefault", &TsSkinManager::IsDefault, &TsSkinManager::SetIsDefault).SetDefault(1);
    p.Bool("Active", &TsSkinManager::ActiveSetting, &TsSkinManager::SetActive).SetDefault(1);
    // A lambda adapts the types: the getter returns a TStringList, while the setter takes the more
    // general TStrings.
    p.Object<fw::TStringList>("CommonSections", &TsSkinManager::CommonSections,
                              [](TsSkinManager* m, fw::TStringList* v) { m->SetCommonSections(v); });
    p.Int("Saturation", &TsSkinManager::Saturation, &TsSkinManager::SetSaturation).SetDefault(0);
    p.Int("HueOffset", &TsSkinManager::HueOffset, &TsSkinManager::SetHueOffset).SetDefault(0);
    p.Object<TsStoredSkins>("InternalSkins", &TsSkinManager::InternalSkins, &TsSkinManager::SetInternalSkins);
    p.Object<TmvMenuSupport>("MenuSupport", &TsSkinManager::MenuSupport);
    p.Str("SkinDirectory", &TsSkinManager::SkinDirectory, &TsSkinManager::SetSkinDirectory);
    p.Str("SkinName", &TsSkinManager::SkinName, &TsSkinManager::SetSkinName);
    p.Str("SkinInfo", &TsSkinManager::SkinInfo, &TsSkinManager::SetSkinInfo);
    p.Set("SkinningRules", {"srStdForms", "srStdDialogs", "srThirdParty"}, &TsSkinManager::SkinningRules,
          &TsSkinManager::SetSkinningRules)
        .SetDefault(kAllSkinningRules);
    p.Object<ThirdPartyList>("ThirdParty", &TsSkinManager::ThirdParty);
    // Stored answers false, so the version is never written into a form description and cannot go
    // stale there.
    p.Str("Version", &TsSkinManager::Version, &TsSkinManager::SetVersion).Stored = [](const fw::TObject*) {
        return false;
    };
    // The events are public fields, so the same member pointer serves for reading and for writing.
    p.Event<void(fw::TObject*)>("OnAfterChange", &TsSkinManager::OnAfterChange,
                                &TsSkinManager::OnAfterChange);
    p.Event<void(fw::TObject*)>("OnBeforeChange", &TsSkinManager::OnBeforeChange,
                                &TsSkinManager::OnBeforeChange);
    p.Event<void(fw::TMenuItem*, std::string&, std::string&, fw::TBitmap*&, bool&)>(
        "OnGetMenuExtraLineData", &TsSkinManager::OnGetMenuExtraLineData,
        &TsSkinManager::OnGetMenuExtraLineData);
}

}  // namespace skin
