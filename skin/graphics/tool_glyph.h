// The image of one tool button drawn into a bitmap, for the skinned tool bar and for the handler
// that skins a framework tool bar by its handle.
#pragma once

namespace fw {
class TBitmap;
class TToolBar;
class TToolButton;
}  // namespace fw

namespace skin {

class TsCommonData;

/// The image of one tool button of a tool bar for a custom-draw state (cdsHot, cdsSelected ...)
/// drawn into Bmp.
void CopyToolBtnGlyph(fw::TToolBar* ToolBar, fw::TToolButton* Button, unsigned State, fw::TBitmap* Bmp);
/// The same for a skinned tool bar (BarSkinData: its skin data): the caption height is measured on
/// its cache, a disabled button takes DisabledImages when the bar has them, and an image of a plain
/// list is copied keyed by its background colour while the bar is skinned (drawn by the list
/// otherwise and for alpha image lists).
void CopyToolBtnGlyph(fw::TToolBar* ToolBar, TsCommonData* BarSkinData, fw::TToolButton* Button,
                      unsigned State, fw::TBitmap* Bmp);

}  // namespace skin
