// Section backgrounds and skin items: the complete image of a skin section in a rectangle of a
// 32-bit bitmap: its background (colour, texture, gradient and transparency over the parent's
// image), its corner images and its nine-piece border mask.
//
// CacheInfo describes the parent's background; pP is the painted rectangle's position inside it.
// A null manager means the default manager; invalid indexes, a missing manager or a rectangle that
// is empty or not inside the bitmap paint nothing.
#pragma once

#include <cstdint>
#include <string>

#include "framework/graphics/colors.h"
#include "platform/sys/wintypes.h"
#include "skin/core/consts.h"
#include "skin/core/messages.h"
#include "skin/graphics/mask_paint.h"

namespace fw {
class TBitmap;
class TControl;
}  // namespace fw

namespace skin {

class TsSkinManager;
class TsCommonData;

/// CustomColor value meaning "none".
constexpr fw::TColor kNoCustomColor = sFuchsia;

/// A part of a bitmap that may hold a plain tiling already. While a TsKeptTilingScope is in force
/// on the thread, a section background that tiles Area of Target plainly with a tile whose
/// ChangeStamp is KeptTile, with its border laying KeptOver over it again, leaves Keep as it
/// stands (the tiling and the border's centre); any plain tiling of Target says what it tiled
/// with in TiledWith and TiledArea (0 and empty when the last background painted was no plain
/// tiling), for the caller to tell, if nothing else touches Keep, what Keep holds next time.
struct TsKeptTiling {
    /// The bitmap it is about (borrowed).
    fw::TBitmap* Target = nullptr;
    /// The part that may hold the tiling already; empty for none.
    win::RECT Keep{};
    /// The ChangeStamp of the tile Keep holds; 0 when Keep's pixels are not known.
    std::uint64_t KeptTile = 0;
    /// The area whose top-left the tiling Keep holds started from.
    win::RECT KeptArea{};
    /// Set by the painting: the ChangeStamp of the tile of the last plain tiling of Target, or 0.
    std::uint64_t TiledWith = 0;
    /// Set by the painting: the area that tiling covered.
    win::RECT TiledArea{};
    /// What the item's border laid over the tiling Keep holds (its centre), as it was; nothing
    /// (Source null) when it laid nothing there.
    TsSkinRectCentre KeptOver;
    /// Set by the painting: what the item's border lays over this tiling now.
    TsSkinRectCentre Over;
};

/// Puts a TsKeptTiling in force for its lifetime (the one before it comes back after).
class TsKeptTilingScope {
public:
    /// Puts Kept in force on this thread until the scope ends.
    explicit TsKeptTilingScope(TsKeptTiling& Kept);
    /// Puts the one before back in force.
    ~TsKeptTilingScope();
    TsKeptTilingScope(const TsKeptTilingScope&) = delete;
    TsKeptTilingScope& operator=(const TsKeptTilingScope&) = delete;

private:
    TsKeptTiling* previous_;
};

/// The background of section SkinIndex for State into R of ItemBitmap. TextureIndex and
/// HotTextureIndex -1 look the textures up by name ("PATTERN", "HOTPATTERN").
void PaintItemBG(int SkinIndex, const std::string& SkinSection, const TCacheInfo& CacheInfo, int State,
                 const win::RECT& R, win::POINT pP, fw::TBitmap* ItemBitmap,
                 TsSkinManager* SkinManager = nullptr, int TextureIndex = -1, int HotTextureIndex = -1,
                 fw::TColor CustomColor = kNoCustomColor);
/// The same for a control: its section, textures, manager and custom colour.
void PaintItemBG(TsCommonData* SkinData, const TCacheInfo& CacheInfo, int State, const win::RECT& R,
                 win::POINT pP, fw::TBitmap* ItemBitmap, int OffsetX = 0, int OffsetY = 0);
/// The variant with the texture indexes given (never looked up by name, never a pattern).
void PaintItemBGFast(int SkinIndex, int TextureIndex, int HotTextureIndex, const std::string& SkinSection,
                     const TCacheInfo& CacheInfo, int State, const win::RECT& R, win::POINT pP,
                     fw::TBitmap* ItemBitmap, TsSkinManager* SkinManager = nullptr);

/// Background, corner images and border mask of a section.
void PaintItem(int SkinIndex, const std::string& SkinSection, TCacheInfo CacheInfo, bool Filling, int State,
               const win::RECT& R, win::POINT pP, fw::TBitmap* ItemBitmap,
               TsSkinManager* SkinManager = nullptr, int TextureIndex = -1, int HotTextureIndex = -1);
/// The item of a control (its own textures and custom colour), then its hue and saturation changes
/// over R.
void PaintItem(TsCommonData* SkinData, TCacheInfo CacheInfo, bool Filling, int State, const win::RECT& R,
               win::POINT pP, fw::TBitmap* ItemBitmap, bool UpdateCorners, int TextureIndex = -1,
               int HotTextureIndex = -1);
/// The item painted into a scratch bitmap and copied to R of a device context (its state kept).
void PaintItem(int SkinIndex, const std::string& SkinSection, TCacheInfo CacheInfo, bool Filling, int State,
               const win::RECT& R, win::POINT pP, win::HDC DC, TsSkinManager* SkinManager = nullptr);
/// Background with the given textures and the border mask MaskIndex; no corner images.
void PaintItemFast(int SkinIndex, int MaskIndex, int TextureIndex, int HotTextureIndex,
                   const std::string& SkinSection, TCacheInfo& CacheInfo, bool Filling, int State,
                   const win::RECT& R, win::POINT pP, fw::TBitmap* ItemBitmap,
                   TsSkinManager* SkinManager = nullptr);
/// Background and the border mask painted in thirds (DrawSmallSkinRect).
void PaintSmallItem(int SkinIndex, const std::string& SkinSection, TCacheInfo CacheInfo, bool Filling,
                    int State, const win::RECT& R, win::POINT pP, fw::TBitmap* ItemBitmap,
                    TsSkinManager* SkinManager = nullptr);
/// A control's item over the background its Parent answers: background, border, then corners.
void PaintSkinControl(TsCommonData* SkinData, fw::TControl* Parent, bool Filling, int State,
                      const win::RECT& R, win::POINT pP, fw::TBitmap* ItemBitmap, bool UpdateCorners,
                      int TextureIndex = -1, int HotTextureIndex = -1);
/// A whole bitmap painted as section Section (or SecondSection when the first is unknown); with
/// ParentDC the bitmap starts as the parent's pixels at ParentOffset. Returns the section index.
int PaintSection(fw::TBitmap* Bitmap, const std::string& Section, const std::string& SecondSection, int State,
                 TsSkinManager* Manager, win::POINT ParentOffset, fw::TColor BackgroundColor,
                 win::HDC ParentDC);

}  // namespace skin
