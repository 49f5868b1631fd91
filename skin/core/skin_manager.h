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
#include "skin/core/defaults.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_options.h"

namespace fw {
class TBitmap;
class TCanvas;
class TMemIniFile;
class TMenuItem;
class TApplication;
struct TMessage;
}  // namespace fw

namespace skin {

class TmvMenuSupport;
class TmvSkinConvertor;
class TsStoredSkins;

/// The skin folder a manager starts with. Left at this value, the folder is found at run time (see
/// FindDefaultSkinDirectory); any other value names it, relative to the program's folder unless it
/// is absolute.
inline constexpr const char* kDefaultSkinDirectory = "skins";

/// Where a program's skins are when its manager keeps the default folder: the folder "skins" beside
/// the program file when it exists; otherwise the first existing folder "<name>/skins" or
/// "qorvel/skins" (the library's own skins, as installed) below the XDG data folders, in their
/// order ($XDG_DATA_HOME, by default ~/.local/share, then each of $XDG_DATA_DIRS, by default
/// /usr/local/share:/usr/share); when none exists, the folder beside the program. `programFolder`
/// ends with a separator; `programName` is the program file's name.
std::string FindDefaultSkinDirectory(const std::string& programFolder, const std::string& programName);

/// Which skins the catalogue calls list: folders only, packed ".tsz" files only, or both.
enum TmvSkinTypes { stUnpacked, stPacked, stAllSkins };
/// Where a skin comes from: stored in the manager (internal), on disk (external), or either.
enum TmvSkinPlaces { spInternal, spExternal, spAllPlaces };

/// The manager's question for the extra line of popup menus: its text, colours and whether to show it.
using TmvGetExtraLineData = fw::TMethod<void(fw::TMenuItem* FirstItem, std::string& SkinSection,
                                             std::string& Caption, fw::TBitmap*& Glyph, bool& LineVisible)>;

/// The class lists of foreign controls that the window skinning treats as one category each.
/// Published as ThirdParty, so that a form description can name the classes; the lists themselves are
/// TsSkinManager::ThirdPartyLists.
class ThirdPartyList : public fw::TPersistent {
    FW_CLASS(ThirdPartyList, fw::TPersistent)
public:
    ThirdPartyList() = default;
    /// The class names of one kind, one a line. Index: a TmvThirdPartyTypes value; outside 0 .. 17
    /// reads nothing and writes nothing.
    std::string GetString(int index) const;
    /// Replaces the class names of one kind (one a line); the same index rule as GetString.
    void SetString(int index, const std::string& value);
    static void Publish(fw::TPublisher<ThirdPartyList>& p);

private:
    std::array<std::string, kThirdPartyTypeCount> lists_;
};

/// Where the load-time notices of the manager (the version notices, the error of a failed load, a
/// skin that is not found) go. Without a handler, kinds 0 and 1 are shown in the library's message
/// boxes and kind 2 is written to the standard error output; a command-line tool sends them all to
/// its error output instead. Kind: 0 information (ShowMessage), 1 error (ShowError), 2 the skin named
/// is found nowhere (no folder, no packed file, no stored skin) and the manager goes inactive, so
/// the windows keep the platform's look; the text names the skin and the folder looked in.
using TSkinNoticeHandler = std::function<void(int kind, const std::string& text)>;
/// The notice kind of a skin that is found nowhere (see TSkinNoticeHandler).
constexpr int kSkinNotFoundNotice = 2;
/// Installs the handler and returns the previous one; an empty handler restores the defaults.
TSkinNoticeHandler SetSkinNoticeHandler(TSkinNoticeHandler handler);

/// The skin manager: the non-visual component that loads a skin and skins the program with it.
/// A program makes one, usually owned by its main form, and names a skin with SetSkinName: the manager
/// loads it (a folder holding "Options.dat" or a packed ".tsz" file, looked up in SkinDirectory),
/// announces it to every form and skinned control, and from then on skins the library's controls, the
/// forms that have a TsSkinProvider, the standard dialogs and the foreign controls named in
/// ThirdPartyLists. The first manager made becomes the default one (DefaultManager), which controls
/// without a manager of their own use. Changing SkinName, HueOffset or Saturation later reskins
/// everything at once. Destroying the manager gives every window back its platform look.
class TsSkinManager : public fw::TComponent, public TsSkinOptions {
    FW_CLASS(TsSkinManager, fw::TComponent)
public:
    /// Makes the manager; the first one made becomes the default manager. Owned by `owner` (usually the
    /// main form), which frees it.
    explicit TsSkinManager(fw::TComponent* owner);
    /// Removes the skin from every window and detaches every skin state that still points at this manager.
    ~TsSkinManager() override;
    /// The work after construction (run by the constructor): class lists, directory, add-ons.
    void AfterConstruction();
    /// Called after a form description set the properties: loads the skin named there, if any.
    void Loaded() override;
    /// Passes the framework's component notifications on; the manager keeps no references to other
    /// components.
    void Notification(fw::TComponent* component, fw::TOperation operation) override;

    // ---- Published properties ----
    /// Shadowed, extended form borders drawn outside the frame as layered windows, where the skin has them
    /// and the platform can show layered windows; changing it reloads the skin.
    ///@{
    bool ExtendedBorders() const { return extendedBorders_; }
    void SetExtendedBorders(bool value);
    ///@}
    /// Paints popup menus with the skin or not (SkinnedPopups; true by default).
    void SetSkinnedPopups(bool value);
    /// Whether this is the default manager (DefaultManager); setting it true makes it the default and
    /// announces its skin (or its absence) to every window.
    ///@{
    bool IsDefault() const;
    void SetIsDefault(bool value);
    ///@}
    /// Switches the skin off or on (the Active property; ActiveSetting reads it, Active tells whether a
    /// skin is applied now). Setting it false gives every window its platform look and keeps the skin's
    /// name; setting it true again loads the named skin (nothing is skinned until a name is given).
    void SetActive(bool value);
    /// Description text (sections in the skin's own format) added to every skin loaded: a section the
    /// skin lacks is taken from here, so a program can give its own controls a section in any skin.
    /// Setting it reloads the skin.
    ///@{
    fw::TStringList* CommonSections() const { return commonSections_.get(); }
    void SetCommonSections(fw::TStrings* value);
    ///@}
    /// A saturation change applied to the skin's colours and images, in percent (0: as the skin has them;
    /// negative values grey it); setting it reskins at once.
    ///@{
    int Saturation() const { return saturation_; }
    void SetSaturation(int value);
    ///@}
    /// A hue rotation applied to the skin's colours and images, in degrees (0: as the skin has them);
    /// setting it reskins at once.
    ///@{
    int HueOffset() const { return hueOffset_; }
    void SetHueOffset(int value);
    ///@}
    /// Skins stored in the manager itself (from a form description), found by SkinName before any folder;
    /// the setter does nothing, items are added to the collection.
    ///@{
    TsStoredSkins* InternalSkins() const { return internalSkins_.get(); }
    void SetInternalSkins(TsStoredSkins* value);  // does nothing
    /// Options of skinned popup menus: the section under the glyph column and the extra line at the side.
    TmvMenuSupport* MenuSupport() const { return menuSupport_.get(); }
    ///@}
    /// The folder where skins are looked up by name. At its default, "skins", the folder is found at run
    /// time (FindDefaultSkinDirectory); any other value names it, relative to the program's folder unless
    /// absolute. Setting it does not reload: the next SetSkinName looks there.
    ///@{
    const std::string& SkinDirectory() const { return skinDirectory_; }
    void SetSkinDirectory(const std::string& value);
    ///@}
    /// The name of the skin to use: a folder holding "Options.dat", or a packed file "<name>.tsz", in
    /// SkinDirectory (or a stored skin of that name). Setting it loads the skin and reskins every window; a
    /// name found nowhere makes the manager inactive and sends a kSkinNotFoundNotice.
    ///@{
    const std::string& SkinName() const { return skinName_; }
    void SetSkinName(const std::string& value);
    ///@}
    /// The loaded skin's version with "." as decimal separator, or "N/A" without an active skin.
    std::string SkinInfo() const;
    /// Read-only property: setting it does nothing.
    void SetSkinInfo(const std::string&) {}
    /// The class lists as a published property, for form descriptions; ThirdPartyLists holds the same lists.
    ThirdPartyList* ThirdParty() const { return thirdParty_.get(); }
    /// The library's version as its skins know it; skins of a newer version are announced as not fully
    /// supported.
    std::string Version() const { return "7.29"; }
    /// Read-only property: setting it does nothing.
    void SetVersion(const std::string&) {}
    /// Fired after a new skin was loaded and announced to every window.
    fw::TNotifyEvent OnAfterChange;
    /// Fired before a new skin is loaded, while the old one still shows.
    fw::TNotifyEvent OnBeforeChange;
    /// Asked for the extra line at the side of a popup menu (MenuSupport's UseExtraLine): its section,
    /// caption, glyph and whether it shows.
    TmvGetExtraLineData OnGetMenuExtraLineData;

    // ---- Announcing ----
    /// Announces the loaded skin to every form and skinned window; with `repaint` the forms are locked
    /// around it and repainted together (with the skin-change animation when it is on).
    void SendNewSkin(bool repaint = true);
    /// Takes the skin away from every window (they get their platform look) and frees the loaded images.
    void SendRemoveSkin();
    /// Repaints every skinned form and window; with `lockFirst` the forms are locked first so that they
    /// show the change at once.
    void RepaintForms(bool lockFirst = true);
    /// Announces the skin again (SendNewSkin) when the manager is active: after changing a loaded
    /// section's data by hand.
    void UpdateSkin(bool repaint = true);
    /// Tells the controls that use `section` that it changed, so only they repaint.
    void UpdateSkinSection(const std::string& section);
    /// Holds the repainting of skin changes until EndUpdate, to make several changes look like one.
    void BeginUpdate();
    /// Ends BeginUpdate and announces the skin; `allowAnimation` false skips the skin-change animation.
    void EndUpdate(bool repaint = true, bool allowAnimation = true);

    // ---- Skin catalogue ----
    /// The absolute folder that SkinDirectory names, where skins are looked up now.
    std::string GetFullSkinDirectory() const;
    /// Fills `list` with the names of every skin available, stored and in the skin folder, sorted; returns
    /// the first stored skin's name, else the first one found on disk (empty when there is none).
    std::string GetSkinNames(fw::TStrings* list, TmvSkinTypes skinType = stAllSkins);
    /// Fills `list` with the skins in the skin folder of the kind asked for; returns the first one's name.
    std::string GetExternalSkinNames(fw::TStrings* list, TmvSkinTypes skinType = stAllSkins);
    /// The name of one of the available skins, chosen at random (empty when there is none).
    std::string GetRandomSkin();
    /// Fills `list` with the section names of the loaded skin (empty without one).
    void GetSkinSections(fw::TStrings* list) const;

    // ---- Hooks ----
    /// Installs the window-creation hook that skins new windows (dialogs, foreign controls) for the
    /// default manager; the manager does it itself when a skin loads.
    void InstallHook();
    /// Removes the window-creation hook this manager installed.
    void UnInstallHook();
    /// The hook on the application's main window (true: the message was consumed).
    bool MainWindowHook(fw::TMessage& message);

    // ---- Loading ----
    /// Loads the skin named by SkinName from its folder again (after the files changed on disk).
    void ReloadSkin();
    /// Loads the skin named by SkinName from its packed ".tsz" file (or stored skin) again.
    void ReloadPackedSkin();
    /// Reads the chosen skin again, from its packed file or its folder as PackedChosen says, after
    /// preparing the shadows when `checkShadows`; a failure to read it is a notice.
    void ReloadChosenSkin(bool checkShadows);
    /// Sends a notice when the loaded skin is newer than the library knows.
    void CheckVersion();
    /// Prepares the shadow images and margins of extended borders from the loaded skin (none when extended
    /// borders are off).
    void CheckShadows();
    /// Looks up the indexes of the sections and images every control uses (ConstIndexes) after a load.
    void InitConstantIndexes();
    /// Looks up, for every section of the loaded skin but GLOBALINFO (ConstIndexes.IndexGlobalInfo,
    /// which it needs current), the indexes of its border and corner images, with inheritance.
    void InitMaskIndexes();

    // ---- Internal skins ----
    /// Writes the stored skin named `nameOfSkin` into the folder `destDir` as a packed file; a missing skin
    /// or folder is announced as an error notice.
    void ExtractInternalSkin(const std::string& nameOfSkin, const std::string& destDir);
    /// Writes the stored skin at `index` into `destDir` (made when missing) as a packed file.
    void ExtractByIndex(int index, const std::string& destDir);

    /// ---- The loaded skin (read by the painting code; valid until the next load) ----
    /// The arrays, the constant indexes and the look-ups are those of TsSkinArrays; the colours are
    /// those of TsSkinLook, the options that forms and menus follow those of TsSkinOptions.
    /// True while the loaded skin came from a packed file or a stored skin, false for a folder.
    bool IsPacked = false;

    /// ---- State ----
    /// True while this manager holds the window-creation hook.
    bool HookInstalled = false;
    /// True between BeginUpdate and EndUpdate.
    bool UpdateLocked = false;
    /// True while the skin is being removed from every window (SendRemoveSkin).
    bool ClearingSkin = false;

    static void Publish(fw::TPublisher<TsSkinManager>& p);

    /// Loading steps (public for the editor push and the live changes).
    /// Loads every image the skin's description names (the first loading step after the description).
    void LoadAllMasks();
    /// Loads and decodes the background patterns the skin's description names.
    void LoadAllPatterns();
    /// Reads every section of the skin's description into Sections.
    void LoadAllGeneralData();
    /// Frees the loaded images (Masks and the master bitmap).
    void FreeBitmaps();
    /// Frees the loaded background patterns.
    void FreeJpegs();

private:
    void LoadThirdNames(bool overwrite);
    void SaveThirdNames();
    void SendCommand(unsigned command);
    bool Streaming() const;
    bool Designing() const;
    std::string PackedFileName() const;
    void RunLoadSteps();
    // SendNewSkin; `indexesCurrent` says that a load has just looked the constant indexes up from
    // the arrays as they stand, so the announcement takes them as they are.
    void AnnounceNewSkin(bool repaint, bool indexesCurrent);
    void NewSkinVersion();
    bool PackedChosen(bool preferFolder) const;
    void ReloadForOffsets();

    std::string skinName_;
    std::string skinDirectory_ = kDefaultSkinDirectory;
    // The owned parts are freed by the destructor in a fixed order (see there).
    std::unique_ptr<TsStoredSkins> internalSkins_;
    std::unique_ptr<fw::TStringList> commonSections_;
    bool defaultFlag_ = false;
    std::unique_ptr<TmvMenuSupport> menuSupport_;
    std::unique_ptr<ThirdPartyList> thirdParty_;
    int hueOffset_ = 0;
    int saturation_ = 0;
    fw::TApplication* hookedApplication_ = nullptr;  // the application whose main window is hooked
};

/// The editor's push (WM_COPYDATA with dwData 7 and the marker 0xA400).
void ReceiveData(fw::TMessage& message, TsSkinManager* manager);
/// Replaces or adds one image of a section of the loaded skin from a file.
bool ChangeImageInSkin(const std::string& skinSection, const std::string& propName,
                       const std::string& fileName, TsSkinManager* manager);
/// Live colour changes of the loaded skin (Value 0: nothing).
void ChangeSkinHue(TsSkinManager* manager, int value);
/// Changes the loaded skin's saturation by `value` percent at once, without reloading.
void ChangeSkinSaturation(TsSkinManager* manager, int value);
/// Changes the loaded skin's brightness by `value` percent at once, without reloading.
void ChangeSkinBrightness(TsSkinManager* manager, int value);
/// Kept for the callers of the standard dialogs' update; the dialogs are skinned when they are made.
void UpdateCommonDlgs(TsSkinManager* manager);

}  // namespace skin
