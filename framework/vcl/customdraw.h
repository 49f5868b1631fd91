/// @file
/// Stages and item states of the custom-draw events of the common controls.
#pragma once

namespace fw {

enum TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
using TCustomDrawState = unsigned;
constexpr TCustomDrawState cdsSelected = 0x0001;
constexpr TCustomDrawState cdsGrayed = 0x0002;
constexpr TCustomDrawState cdsDisabled = 0x0004;
constexpr TCustomDrawState cdsChecked = 0x0008;
constexpr TCustomDrawState cdsFocused = 0x0010;
constexpr TCustomDrawState cdsDefault = 0x0020;
constexpr TCustomDrawState cdsHot = 0x0040;
constexpr TCustomDrawState cdsMarked = 0x0080;
constexpr TCustomDrawState cdsIndeterminate = 0x0100;
/// The custom-draw state bits of a NMCUSTOMDRAW item state (they are the same bits).
inline TCustomDrawState CustomDrawStateOf(unsigned itemState) {
    return itemState & 0x01FF;
}

}  // namespace fw
