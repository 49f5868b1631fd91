// Changing the manager's skin: SetSkinName with the skin shown before as the fallback of a load
// that fails, the choice between a skin's folder and its packed file, the reloads for a hue or
// saturation shift, the version check and the notices of a load.
#include <cstdio>
#include <string>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/sysutils.h"
#include "platform/sys/clock.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/message_dlg.h"
#include "skin/core/skin_loading.h"
#include "skin/core/skin_manager.h"
#include "skin/core/utils.h"

namespace skin {

namespace {

TSkinNoticeHandler& NoticeHandler() {
    static TSkinNoticeHandler handler;
    return handler;
}

}  // namespace

TSkinNoticeHandler SetSkinNoticeHandler(TSkinNoticeHandler handler) {
    TSkinNoticeHandler old = std::move(NoticeHandler());
    NoticeHandler() = std::move(handler);
    return old;
}

void SkinNotice(int kind, const std::string& text) {
    if (NoticeHandler()) {
        NoticeHandler()(kind, text);
        return;
    }
    if (kind == kSkinNotFoundNotice) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        return;
    }
    if (kind == 0)
        sShowMessage(text);
    else
        ShowError(text);
}

std::string TsSkinManager::PackedFileName() const {
    return GetFullSkinDirectory() + "/" + skinName_ + ".tsz";
}

bool TsSkinManager::PackedChosen(bool preferFolder) const {
    if (preferFolder && fw::DirectoryExists(LocalPath(GetFullSkinDirectory() + "/" + skinName_)))
        return false;
    return fw::FileExists(LocalPath(PackedFileName()));
}

void TsSkinManager::SetSkinName(const std::string& value) {
    const std::string previous = skinName_;
    skinName_ = value;
    if (!active_) return;
    // The change begins here, its handlers included; its animation ends its set duration later.
    auto started =
        fw::OnScopeExit([was = CoreState().SkinChangeStartMs] { CoreState().SkinChangeStartMs = was; });
    CoreState().SkinChangeStartMs = win::clock::NowMs();
    OnBeforeChange(this);
    // Every way out of a skin change leaves the skin-change and animation flags as they were.
    struct Reset {
        bool animating;
        ~Reset() {
            mgrlink::SetSkinChanging(false);
            mgrlink::SetInAnimation(animating);
        }
    } reset{mgrlink::InAnimation()};
    if (GetExtendedBorders() && !UpdateLocked && animEffects_->SkinChanging->Active)
        mgrlink::CopyExForms(this);
    mgrlink::SetSkinChanging(true);
    const bool hadSkin = skinGlobals_->SkinActive;
    skinGlobals_->SkinActive = false;
    // A load that ends normally with the manager still active ran every step, the constant indexes
    // last, and nothing since has changed what they are looked up from. After a failed load the
    // arrays may be half replaced, and the announcement looks the indexes up again.
    bool loaded = false;
    auto load = [&] {
        if (PackedChosen(CoreState().UnPackedFirst))
            ReloadPackedSkin();
        else
            ReloadSkin();
        loaded = active_;
    };
    try {
        load();
    } catch (const fw::Exception& e) {
        skinName_ = previous;
        SkinNotice(1, e.Message());
        // The failed load may have replaced some of the arrays already (the images freed, the
        // new skin's first ones read): another skin that was shown is loaded again whole, so that
        // no window is painted from a mix of two skins. If it cannot be loaded either, the windows
        // get the platform's look.
        if (hadSkin && !previous.empty() && previous != value) {
            try {
                load();
            } catch (const fw::Exception& again) {
                SkinNotice(1, again.Message());
                active_ = false;
            }
        }
    }
    if (!active_)
        SendRemoveSkin();
    else if (!UpdateLocked)
        AnnounceNewSkin(true, loaded);
    mgrlink::SetSkinChanging(false);
    OnAfterChange(this);
}

void TsSkinManager::ReloadForOffsets() {
    if (!active_ || Streaming()) return;
    mgrlink::SetSkinChanging(true);
    struct Reset {
        ~Reset() { mgrlink::SetSkinChanging(false); }
    } reset;
    ReloadChosenSkin(false);
    mgrlink::SetSkinChanging(false);
    if (!UpdateLocked) RepaintForms(true);
}

void TsSkinManager::ReloadChosenSkin(bool checkShadows) {
    IsPacked = PackedChosen(false);
    if (checkShadows) CheckShadows();
    try {
        if (IsPacked)
            ReloadPackedSkin();
        else
            ReloadSkin();
    } catch (const fw::Exception& e) {
        SkinNotice(1, e.Message());
    }
}

void TsSkinManager::SetHueOffset(int value) {
    if (value == hueOffset_) return;
    hueOffset_ = value;
    ReloadForOffsets();
}

void TsSkinManager::SetSaturation(int value) {
    if (value == saturation_) return;
    saturation_ = value;
    ReloadForOffsets();
}

void TsSkinManager::CheckVersion() {
    const double v = skinGlobals_->Version;
    if (v > 7.99) {
        SkinNotice(0,
                   "This version of the skin have not complete support by used Morvant package release.\r\n"
                   "Components must be updated up to latest version for using this skin.");
        return;
    }
    if (v < 7) {
        bool test = Designing();
        for (int i = 1; i <= fw::ParamCount() && !test; ++i)
            test = fw::LowerCase(fw::ParamStr(i)) == "/mvtest";
        if (test)
            SkinNotice(
                0, "You are using an old version of the \"" + skinName_ +
                       "\" skin. Please, update a skins to latest or link with the Morvant support for "
                       "upgrading of existing skin.\r\n\r\nThis notification occurs in design-time only for "
                       "your information and will not occur in real-time.");
    }
}

}  // namespace skin
