// The skin manager: the non-visual component that loads a skin (a folder with "Options.dat", a
// packed ".tsz" file, a skin stored in the form, or a description pushed by the skin editor), keeps
// its section, image and pattern arrays, announces every skin change to the application's forms
// and skinned windows, and answers the colour questions of the controls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/rtl/classes.h"
#include "framework/vcl/messages.h"
#include "skin/core/defaults.h"
#include "skin/core/effects.h"
#include "skin/core/menu_skin.h"
#include "skin/core/skin_data.h"
#include "skin/core/stored_skins.h"

namespace fw {
class TBitmap;
class TCanvas;
class TMemIniFile;
class TMenuItem;
class TApplication;
}  // namespace fw

namespace skin {

class TsSkinableMenus;
class TmvMenuSupport;
class TmvSkinConvertor;

// The skin folder a manager starts with. Left at this value, the folder is found at run time (see
// FindDefaultSkinDirectory); any other value names it, relative to the program's folder unless it
// is absolute.
inline constexpr const char* kDefaultSkinDirectory = "skins";

// Where a program's skins are when its manager keeps the default folder: the folder "skins" beside
// the program file when it exists; otherwise the first existing folder "<name>/skins" or
// "qorvel/skins" (the library's own skins, as installed) below the XDG data folders, in their
// order ($XDG_DATA_HOME, by default ~/.local/share, then each of $XDG_DATA_DIRS, by default
// /usr/local/share:/usr/share); when none exists, the folder beside the program. `programFolder`
// ends with a separator; `programName` is the program file's name.
std::string FindDefaultSkinDirectory(const std::string& programFolder, const std::string& programName);

enum TmvSkinTypes { stUnpacked, stPacked, stAllSkins };
enum TmvSkinPlaces { spInternal, spExternal, spAllPlaces };
enum TmvSkinningRule { srStdForms, srStdDialogs, srThirdParty };
// A set of skinning rules: bit (1 << TmvSkinningRule).
using TmvSkinningRules = unsigned;
constexpr TmvSkinningRules kAllSkinningRules =
    (1u << srStdForms) | (1u << srStdDialogs) | (1u << srThirdParty);

// The manager's question for the extra line of popup menus: its text, colours and whether to show it.
using TmvGetExtraLineData = fw::TMethod<void(fw::TMenuItem* FirstItem, std::string& SkinSection,
                                             std::string& Caption, fw::TBitmap*& Glyph, bool& LineVisible)>;

// The class lists of foreign controls that the window skinning treats as one category each.
class ThirdPartyList : public fw::TPersistent {
    FW_CLASS(ThirdPartyList, fw::TPersistent)
public:
    ThirdPartyList() = default;
    // Index: a TmvThirdPartyTypes value; outside 0 .. 17 reads nothing and writes nothing.
    std::string GetString(int index) const;
    void SetString(int index, const std::string& value);
    static void Publish(fw::TPublisher<ThirdPartyList>& p);

private:
    std::array<std::string, kThirdPartyTypeCount> lists_;
};

// Where the load-time notices of the manager (the version notices, the error of a failed load, a
// skin that is not found) go. Without a handler, kinds 0 and 1 are shown in the library's message
// boxes and kind 2 is written to the standard error output; a command-line tool sends them all to
// its error output instead. Kind: 0 information (ShowMessage), 1 error (ShowError), 2 the skin named
// is found nowhere (no folder, no packed file, no stored skin) and the manager goes inactive, so
// the windows keep the platform's look; the text names the skin and the folder looked in.
using TSkinNoticeHandler = std::function<void(int kind, const std::string& text)>;
constexpr int kSkinNotFoundNotice = 2;
// Installs the handler and returns the previous one; an empty handler restores the defaults.
TSkinNoticeHandler SetSkinNoticeHandler(TSkinNoticeHandler handler);

class TsSkinManager : public fw::TComponent {
    FW_CLASS(TsSkinManager, fw::TComponent)
public:
    explicit TsSkinManager(fw::TComponent* owner);
    ~TsSkinManager() override;
    // The work after construction (run by the constructor): class lists, directory, add-ons.
    void AfterConstruction();
    void Loaded() override;
    void Notification(fw::TComponent* component, fw::TOperation operation) override;

    // ---- Published properties ----
    TmvSkinEffects* Effects() const { return effects_.get(); }
    bool ExtendedBorders() const { return extendedBorders_; }
    void SetExtendedBorders(bool value);
    bool SkinnedPopups() const { return skinnedPopups_; }
    void SetSkinnedPopups(bool value);
    TmvAnimEffects* AnimEffects() const { return animEffects_.get(); }
    bool IsDefault() const;
    void SetIsDefault(bool value);
    bool Active() const { return active_; }
    void SetActive(bool value);
    fw::TStringList* CommonSections() const { return commonSections_.get(); }
    void SetCommonSections(fw::TStrings* value);
    int Saturation() const { return saturation_; }
    void SetSaturation(int value);
    int HueOffset() const { return hueOffset_; }
    void SetHueOffset(int value);
    TsStoredSkins* InternalSkins() const { return internalSkins_.get(); }
    void SetInternalSkins(TsStoredSkins* value);  // does nothing
    TmvMenuSupport* MenuSupport() const { return menuSupport_.get(); }
    const std::string& SkinDirectory() const { return skinDirectory_; }
    void SetSkinDirectory(const std::string& value);
    const std::string& SkinName() const { return skinName_; }
    void SetSkinName(const std::string& value);
    // The loaded skin's version with "." as decimal separator, or "N/A" without an active skin.
    std::string SkinInfo() const;
    void SetSkinInfo(const std::string&) {}
    TmvSkinningRules SkinningRules() const { return skinningRules_; }
    void SetSkinningRules(TmvSkinningRules value) { skinningRules_ = value; }
    ThirdPartyList* ThirdParty() const { return thirdParty_.get(); }
    std::string Version() const { return "7.29"; }
    void SetVersion(const std::string&) {}
    fw::TNotifyEvent OnAfterChange;
    fw::TNotifyEvent OnBeforeChange;
    TmvGetExtraLineData OnGetMenuExtraLineData;

    // ---- Announcing ----
    void SendNewSkin(bool repaint = true);
    void SendRemoveSkin();
    void RepaintForms(bool lockFirst = true);
    void UpdateSkin(bool repaint = true);
    void UpdateSkinSection(const std::string& section);
    void BeginUpdate();
    void EndUpdate(bool repaint = true, bool allowAnimation = true);

    // ---- Colours of the current skin ----
    fw::TColor GetGlobalColor() const;
    fw::TColor GetGlobalFontColor() const;
    fw::TColor GetActiveEditColor() const;
    fw::TColor GetActiveEditFontColor() const;
    fw::TColor GetHighLightColor(bool hot = false) const;
    fw::TColor GetHighLightFontColor(bool hot = false) const;

    // ---- Skin catalogue ----
    std::string GetFullSkinDirectory() const;
    std::string GetSkinNames(fw::TStrings* list, TmvSkinTypes skinType = stAllSkins);
    std::string GetExternalSkinNames(fw::TStrings* list, TmvSkinTypes skinType = stAllSkins);
    std::string GetRandomSkin();
    void GetSkinSections(fw::TStrings* list) const;

    // ---- Sections and images ----
    int GetSkinIndex(const std::string& name) const;
    bool IsValidSkinIndex(int index) const;
    bool IsValidImgIndex(int index) const;
    // The section or mask record at an index of the loaded skin; null when the index is negative or
    // past the end of its array. Valid until the next load.
    TsGeneralData* SectionAt(int index);
    const TsGeneralData* SectionAt(int index) const;
    TsMaskData* MaskAt(int index);
    const TsMaskData* MaskAt(int index) const;
    // With inheritance through PARENTCLASS.
    int GetMaskIndex(int skinIndex, const std::string& skinSection, const std::string& keyName) const;
    // Exact section only.
    int GetMaskIndex(const std::string& skinSection, const std::string& keyName) const;
    int GetTextureIndex(int skinIndex, const std::string& skinSection, const std::string& keyName) const;
    int GetPatternIndex(int skinIndex, const std::string& skinSection, const std::string& keyName) const;
    int MaskWidthLeft(int maskIndex);
    int MaskWidthTop(int maskIndex) const;
    int MaskWidthRight(int maskIndex) const;
    int MaskWidthBottom(int maskIndex) const;

    // ---- Effects ----
    bool GetExtendedBorders() const;
    bool GetAllowGlowing() const;
    void SetAllowGlowing(bool value);

    // ---- Hooks and the active control ----
    void SetActiveControl(win::HWND wnd);
    void InstallHook();
    void UnInstallHook();
    // The hook on the application's main window (true: the message was consumed).
    bool MainWindowHook(fw::TMessage& message);

    // ---- Loading ----
    void ReloadSkin();
    void ReloadPackedSkin();
    void CheckVersion();
    void CheckShadows();
    void InitConstantIndexes();
    void InitMaskIndexes();

    // ---- Internal skins ----
    void ExtractInternalSkin(const std::string& nameOfSkin, const std::string& destDir);
    void ExtractByIndex(int index, const std::string& destDir);

    // ---- The loaded skin (read by the painting code; valid until the next load) ----
    TsSkinData* SkinGlobals() const { return skinGlobals_.get(); }
    TsGeneralDataArray Sections;
    TsMaskArray Masks;
    TsPatternArray Patterns;
    TConstantSkinData ConstIndexes;
    std::unique_ptr<fw::TBitmap> MasterBmp;
    bool IsPacked = false;
    std::unique_ptr<fw::TBitmap> ShadowImageA;
    std::unique_ptr<fw::TBitmap> ShadowImageI;
    win::RECT ShadowMargins{};

    // ---- State ----
    // The menu painter (null when the library's start-up bound none, see skin/core/hooks.h).
    TsSkinableMenus* SkinableMenus() const {
        return skinableMenus_ != nullptr ? skinableMenus_->Menus() : nullptr;
    }
    // The same painter as core calls it (skin/core/menu_skin.h).
    TsMenuSkin* MenuSkin() const { return skinableMenus_.get(); }
    win::HWND ActiveControl = 0;
    bool HookInstalled = false;
    bool UpdateLocked = false;
    std::uint8_t AppShowState = 0;  // 0 ignore, 1 restore, 2 minimize
    bool ClearingSkin = false;
    // The 18 class lists of foreign controls (index: TmvThirdPartyTypes).
    std::array<std::unique_ptr<fw::TStringList>, kThirdPartyTypeCount> ThirdPartyLists;

    static void Publish(fw::TPublisher<TsSkinManager>& p);

    // Loading steps (public for the editor push and the live changes).
    void LoadAllMasks();
    void LoadAllPatterns();
    void LoadAllGeneralData();
    void FreeBitmaps();
    void FreeJpegs();

private:
    void LoadThirdNames(bool overwrite);
    void SaveThirdNames();
    void SendCommand(unsigned command);
    bool Streaming() const;
    bool Designing() const;
    std::string PackedFileName() const;
    void RunLoadSteps();
    bool PackedChosen(bool preferFolder) const;
    void ReloadForOffsets();

    std::string skinName_;
    std::string skinDirectory_ = kDefaultSkinDirectory;
    bool active_ = true;
    // The owned parts are freed by the destructor in a fixed order (see there).
    std::unique_ptr<TsStoredSkins> internalSkins_;
    std::unique_ptr<TsMenuSkin> skinableMenus_;
    bool skinnedPopups_ = true;
    std::unique_ptr<fw::TStringList> commonSections_;
    bool defaultFlag_ = false;
    std::unique_ptr<TmvMenuSupport> menuSupport_;
    std::unique_ptr<TmvAnimEffects> animEffects_;
    TmvSkinningRules skinningRules_ = kAllSkinningRules;
    std::unique_ptr<ThirdPartyList> thirdParty_;
    bool extendedBorders_ = false;
    std::unique_ptr<TmvSkinEffects> effects_;
    std::unique_ptr<TsSkinData> skinGlobals_;
    int hueOffset_ = 0;
    int saturation_ = 0;
    fw::TApplication* hookedApplication_ = nullptr;  // the application whose main window is hooked
};

// The default manager (the first one created, or the one made default), or null.
extern TsSkinManager* DefaultManager;
// The manager given, or the default manager when none is given (null when there is neither).
inline TsSkinManager* ManagerOrDefault(TsSkinManager* manager) {
    return manager != nullptr ? manager : DefaultManager;
}

// A description pushed by the skin editor, present only during the push.
extern fw::TStringList* mvMemSkinFile;

// The editor's push (WM_COPYDATA with dwData 7 and the marker 0xA400).
void ReceiveData(fw::TMessage& message, TsSkinManager* manager);
// Replaces or adds one image of a section of the loaded skin from a file.
bool ChangeImageInSkin(const std::string& skinSection, const std::string& propName,
                       const std::string& fileName, TsSkinManager* manager);
// Live colour changes of the loaded skin (Value 0: nothing).
void ChangeSkinHue(TsSkinManager* manager, int value);
void ChangeSkinSaturation(TsSkinManager* manager, int value);
void ChangeSkinBrightness(TsSkinManager* manager, int value);
// Switches the taskbar's iconic representation of a window (when mv_ChangeThumbPreviews is on).
void UpdatePreview(win::HWND wnd, bool value);
void UpdateCommonDlgs(TsSkinManager* manager);

}  // namespace skin
