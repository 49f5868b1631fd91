/*
 * Answers colour queries from named skin sections and tracks which window holds the hover state.
 * Each colour getter looks its section up by name on every call, so nothing is cached here, and a
 * negative index leads to another section or a fixed colour. The code casts itself to
 * TsSkinManager, so the object must be the base part of a fully built manager.
 */
#include "skin/core/skin_look.h"

#include "skin/core/consts.h"
#include "skin/core/messages.h"
#include "skin/core/skin_loading.h"
#include "skin/core/skin_manager.h"

namespace skin {

TsSkinLook::TsSkinLook() = default;
TsSkinLook::~TsSkinLook() = default;

bool TsSkinLook::ManagerHasState(fw::TComponentStateFlag flag) const {
    return static_cast<const TsSkinManager*>(this)->HasState(flag);
}

// ---- Colours ------------------------------------------------------------------------------------

namespace {
fw::TColor RGBOf(std::int32_t c) {
    return fw::ColorToRGB(static_cast<fw::TColor>(c));
}
}  // namespace

fw::TColor TsSkinLook::GetGlobalColor() const {
    const int i = GetSkinIndex("GLOBALINFO");
    if (i < 0) return fw::ColorToRGB(fw::clBtnFace);
    return RGBOf(SectionAt(i)->Color);
}

fw::TColor TsSkinLook::GetGlobalFontColor() const {
    const int i = GetSkinIndex("GLOBALINFO");
    // Without the section the result is sFuchsia, the value the highlight getters below treat as
    // no colour, not a system colour.
    if (i < 0) return static_cast<fw::TColor>(sFuchsia);
    return RGBOf(SectionAt(i)->FontColor.Color);
}

fw::TColor TsSkinLook::GetActiveEditColor() const {
    const int i = GetSkinIndex("GLOBALINFO");
    if (i < 0) return fw::ColorToRGB(fw::clWindow);
    return RGBOf(SectionAt(i)->HotColor);
}

fw::TColor TsSkinLook::GetActiveEditFontColor() const {
    const int i = GetSkinIndex("EDIT");
    if (i < 0) return fw::clWindowText;
    return RGBOf(SectionAt(i)->Props[0].FontColor.Color);
}

fw::TColor TsSkinLook::GetHighLightColor(bool hot) const {
    std::int32_t c = -1;
    const int i = GetSkinIndex("SELECTION");
    if (i >= 0) {
        const TsGeneralData& g = *SectionAt(i);
        // The hot entry is read only when the section has more than one state: with States 1 and
        // hot true, Props[0] is used.
        c = (hot && g.States > 1) ? g.Props[1].Color : g.Props[0].Color;
    }
    if (i < 0 || c == -1 || c == static_cast<std::int32_t>(sFuchsia)) {
        const int m = GetSkinIndex("MENUITEM");
        if (m < 0) return fw::clHighlight;
        c = SectionAt(m)->HotColor;
        // White also counts as unset here, though a white SELECTION colour is accepted above.
        if (c == static_cast<std::int32_t>(sFuchsia) || c == 0xFFFFFF || c == -1) return fw::clHighlight;
    }
    return RGBOf(c);
}

fw::TColor TsSkinLook::GetHighLightFontColor(bool hot) const {
    const int i = GetSkinIndex("SELECTION");
    if (i >= 0) {
        const TsGeneralData& g = *SectionAt(i);
        const std::int32_t c =
            (hot && g.States > 1) ? g.Props[1].FontColor.Color : g.Props[0].FontColor.Color;
        if (c != -1 && c != static_cast<std::int32_t>(sFuchsia)) return static_cast<fw::TColor>(c);
    }
    const int m = GetSkinIndex("MENUITEM");
    if (m >= 0) {
        const std::int32_t c = SectionAt(m)->HotFontColor.Color;
        // White passes this test, unlike in the background lookup.
        if (c != -1 && c != static_cast<std::int32_t>(sFuchsia)) return RGBOf(c);
    }
    return fw::clHighlightText;
}

// ---- The active control -------------------------------------------------------------------------

void TsSkinLook::SetActiveControl(win::HWND wnd) {
    if (wnd == ActiveControl) return;
    // The windows are told which manager moved the hover state, as every skin command tells them.
    const auto param = reinterpret_cast<win::LPARAM>(static_cast<TsSkinManager*>(this));
    const win::HWND previous = ActiveControl;
    // Stored before either message goes out, so a handler that sets the same window again returns
    // at once. Moving from A to B sends leave to A, then enter to B; moving to null sends only the
    // leave.
    ActiveControl = wnd;
    if (previous != nullptr) mgrlink::SendCommand(previous, SKC_MOUSELEAVE, param);
    if (wnd != nullptr) mgrlink::SendCommand(wnd, SKC_MOUSEENTER, param);
}

}  // namespace skin
