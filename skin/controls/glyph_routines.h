// Shared routines of the button glyphs, and the class names of forms that the window-creation hook
// never skins.
#pragma once

#include "platform/sys/wintypes.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/tool_glyph.h"  // CopyToolBtnGlyph, shared with the tool-bar handler

namespace fw {
class TBitmap;
class TCanvas;
class TControl;
class TCustomImageList;
class TStringList;
class TToolBar;
class TToolButton;
}  // namespace fw

namespace skin {

class TsCommonData;

/// What a button tells the glyph routine about its picture.
struct TBtnGlyphParams {
    fw::TCustomImageList* Images = nullptr;  ///< The image list holding the glyph, or null.
    fw::TBitmap* Glyph = nullptr;            ///< A bitmap glyph (wins over the image list), or null.
    int ImageIndex = -1;                     ///< The glyph's image in Images, -1 for none.
    win::RECT Rect{0, 0, 0, 0};              ///< Where the glyph goes, in the canvas's coordinates.
    int NumGlyphs = 1;                       ///< Cells side by side: normal, hot, pressed.
    int Blend = 0;                           ///< Transparency of the normal-state glyph, in percent.
    bool Down = false;                       ///< The button is down.
    bool Grayed = false;                     ///< A grey glyph in the normal state.
    int State = 0;                           ///< 0 normal, 1 hot, 2 pressed.
    TsDisabledGlyphKind DisabledGlyphKind = dgBlended;  ///< How the glyph looks when the button is disabled.
    bool Reflected = false;                             ///< The glyph is drawn with its reflection below it.
};

/// Implemented by the skinned buttons whose glyph DrawBtnGlyph draws.
class TsGlyphButton {
public:
    /// What the button's glyph is and where it goes.
    virtual TBtnGlyphParams GlyphParams() = 0;
    /// The button's skin state (its cache is drawn into by default).
    virtual TsCommonData* GlyphSkinData() = 0;

protected:
    ~TsGlyphButton() = default;
};

/// Unit start-up (the window-creation hook's list of forms it skips, skin/windows/skin_hook.h; the
/// skinned buttons registered for form descriptions) and shutdown (the skip list freed); each runs
/// once.
void ThirdPartyStartup();
/// Frees the list of forms the hook skips.
void ThirdPartyShutdown();
/// Registers the skinned button classes by name (TsButton, TsBitBtn and their parts).
void RegisterSkinnedButtons();

/// The number of images of a list; 0 for none.
int GetImageCount(fw::TCustomImageList* List);
/// Draws the glyph of a skinned button (a TsGlyphButton; anything else draws nothing) for its current
/// state into Canvas; a null canvas means the cache of the button's skin data.
void DrawBtnGlyph(fw::TControl* Control, fw::TCanvas* Canvas);

}  // namespace skin
