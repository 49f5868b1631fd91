/// @file
/// Stages and item states of the custom-draw events of the common controls.
#pragma once

namespace fw {

/// The stage of a custom-draw event: before or after painting, before or after erasing.
enum TCustomDrawStage {
    cdPrePaint,   ///< Before the item is painted.
    cdPostPaint,  ///< After the item was painted.
    cdPreErase,   ///< Before the background is erased.
    cdPostErase   ///< After the background was erased.
};
/// The state of an item being custom drawn (a combination of the cds* bits).
using TCustomDrawState = unsigned;
/// Custom-draw state: selected.
constexpr TCustomDrawState cdsSelected = 0x0001;
/// Custom-draw state: grayed.
constexpr TCustomDrawState cdsGrayed = 0x0002;
/// Custom-draw state: disabled.
constexpr TCustomDrawState cdsDisabled = 0x0004;
/// Custom-draw state: checked.
constexpr TCustomDrawState cdsChecked = 0x0008;
/// Custom-draw state: has the focus.
constexpr TCustomDrawState cdsFocused = 0x0010;
/// Custom-draw state: the default item.
constexpr TCustomDrawState cdsDefault = 0x0020;
/// Custom-draw state: hot (under the mouse).
constexpr TCustomDrawState cdsHot = 0x0040;
/// Custom-draw state: marked.
constexpr TCustomDrawState cdsMarked = 0x0080;
/// Custom-draw state: indeterminate.
constexpr TCustomDrawState cdsIndeterminate = 0x0100;
/// The custom-draw state bits of a NMCUSTOMDRAW item state (they are the same bits).
inline TCustomDrawState CustomDrawStateOf(unsigned itemState) {
    return itemState & 0x01FF;
}

}  // namespace fw
