// The options of a skin manager that forms, dialogs, menus and the window hook follow: the
// animation and glow effects, the extended borders and their shadows, the skinned popup menus and
// their painter, how windows come back after a skin change, and what is skinned besides the
// library's controls. TsSkinManager derives from TsSkinOptions; code that needs no more of the
// manager includes this header and reaches a manager's options through OptionsOf, so that a change
// to the rest of the manager (loading, announcing, the catalogue) does not recompile it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "skin/core/defaults.h"
#include "skin/core/skin_look.h"

namespace fw {
class TStringList;
}  // namespace fw

namespace skin {

class TmvSkinEffects;
class TmvAnimEffects;
class TsSkinableMenus;
class TsMenuSkin;

/// What the manager skins besides the library's own controls: the program's forms (srStdForms), the
/// standard dialogs and message boxes (srStdDialogs) and the foreign controls named in its class lists
/// (srThirdParty).
enum TmvSkinningRule { srStdForms, srStdDialogs, srThirdParty };
/// A set of skinning rules: bit (1 << TmvSkinningRule).
using TmvSkinningRules = unsigned;
/// Every rule on: the manager's default.
constexpr TmvSkinningRules kAllSkinningRules =
    (1u << srStdForms) | (1u << srStdDialogs) | (1u << srThirdParty);

/// The look of the loaded skin with the manager's options for forms, dialogs and menus. Only a skin
/// manager holds one (as its base); it is never made or freed on its own.
class TsSkinOptions : public TsSkinLook {
public:
    /// Effect options of the whole skin: whether controls may glow (SetAllowGlowing).
    TmvSkinEffects* Effects() const { return effects_.get(); }
    /// Animation options: how buttons fade, how forms and dialogs appear and hide, and the skin-change
    /// animation.
    TmvAnimEffects* AnimEffects() const { return animEffects_.get(); }
    /// Whether controls may glow when the mouse is over them (Effects).
    bool GetAllowGlowing() const;
    /// Allows or forbids the controls' glow (Effects).
    void SetAllowGlowing(bool value);
    /// Whether extended borders are actually shown: asked for (the manager's ExtendedBorders) and
    /// possible (layered windows are available).
    bool GetExtendedBorders() const;

    /// Whether popup menus are painted by the skin (true by default; the manager sets it).
    bool SkinnedPopups() const { return skinnedPopups_; }
    /// The menu painter, made by the menu painter factory (skin/core/services.h).
    TsSkinableMenus* SkinableMenus() const;
    /// The same painter as core calls it (skin/core/menu_skin.h).
    TsMenuSkin* MenuSkin() const { return skinableMenus_.get(); }

    /// The shadow image of extended borders around an active form.
    std::unique_ptr<fw::TBitmap> ShadowImageA;
    /// The shadow image of extended borders around an inactive form.
    std::unique_ptr<fw::TBitmap> ShadowImageI;
    /// How far the shadow of extended borders reaches outside a form on each side, in pixels.
    win::RECT ShadowMargins{};
    /// How the program's windows are shown again after a skin change.
    std::uint8_t AppShowState = 0;  // 0 ignore, 1 restore, 2 minimize

    /// What the manager skins besides the library's own controls (a set of TmvSkinningRule bits; every
    /// rule by default). Takes effect for windows made afterwards.
    ///@{
    TmvSkinningRules SkinningRules() const { return skinningRules_; }
    void SetSkinningRules(TmvSkinningRules value) { skinningRules_ = value; }
    ///@}
    /// The 18 class lists of foreign controls (index: TmvThirdPartyTypes).
    /// Each list names, one a line, the classes of foreign controls skinned as one kind (a TmvThirdPartyTypes
    /// value): `ThirdPartyLists[skin::tpEdit]->SetText("TEdit\nTMemo")` skins the framework's edits and
    /// memos on skinned forms. Only TButton is listed by default.
    std::array<std::unique_ptr<fw::TStringList>, kThirdPartyTypeCount> ThirdPartyLists;

protected:
    // Made and freed as part of a manager only; the manager makes the owned parts and frees them in
    // its own order.
    TsSkinOptions();
    ~TsSkinOptions();

    std::unique_ptr<TmvSkinEffects> effects_;
    std::unique_ptr<TmvAnimEffects> animEffects_;
    std::unique_ptr<TsMenuSkin> skinableMenus_;
    bool skinnedPopups_ = true;
    bool extendedBorders_ = false;
    TmvSkinningRules skinningRules_ = kAllSkinningRules;
};

/// The options of `manager`, for code that follows them and needs no more (null for a null manager).
TsSkinOptions* OptionsOf(TsSkinManager* manager);
/// The same, for a manager seen as constant.
const TsSkinOptions* OptionsOf(const TsSkinManager* manager);

}  // namespace skin
