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

// What a button tells the glyph routine about its picture.
struct TBtnGlyphParams {
    fw::TCustomImageList* Images = nullptr;
    fw::TBitmap* Glyph = nullptr;  // a bitmap glyph (wins over the image list), or null
    int ImageIndex = -1;
    win::RECT Rect{0, 0, 0, 0};  // where the glyph goes
    int NumGlyphs = 1;           // cells side by side: normal, hot, pressed
    int Blend = 0;               // transparency in percent of the normal-state glyph
    bool Down = false;
    bool Grayed = false;  // a grey glyph in the normal state
    int State = 0;        // 0 normal, 1 hot, 2 pressed
    TsDisabledGlyphKind DisabledGlyphKind = dgBlended;
    bool Reflected = false;
};

// Implemented by the skinned buttons whose glyph DrawBtnGlyph draws.
class TsGlyphButton {
public:
    virtual TBtnGlyphParams GlyphParams() = 0;
    virtual TsCommonData* GlyphSkinData() = 0;

protected:
    ~TsGlyphButton() = default;
};

// Unit start-up (the window-creation hook's list of forms it skips, skin/windows/skin_hook.h; the
// skinned buttons registered for form descriptions) and shutdown (the skip list freed); each runs
// once.
void ThirdPartyStartup();
void ThirdPartyShutdown();
// Registers the skinned button classes by name (TsButton, TsBitBtn and their parts).
void RegisterSkinnedButtons();

// The number of images of a list; 0 for none.
int GetImageCount(fw::TCustomImageList* List);
// Draws the glyph of a skinned button (a TsGlyphButton; anything else draws nothing) for its current
// state into Canvas; a null canvas means the cache of the button's skin data.
void DrawBtnGlyph(fw::TControl* Control, fw::TCanvas* Canvas);

}  // namespace skin
