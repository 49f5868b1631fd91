// The loaded skin as the painting code reads it: the section, image and pattern arrays of a skin
// manager, the indexes looked up once per load, and the look-ups over the arrays. TsSkinManager
// derives from TsSkinArrays; code that only reads the skin includes this header and reaches the
// arrays of a manager through SkinOf, so that a change to the rest of the manager (loading,
// announcing, options) does not recompile it.
#pragma once

#include <memory>
#include <string>

#include "skin/core/skin_data.h"

namespace fw {
class TBitmap;
}  // namespace fw

namespace skin {

class TsSkinManager;

/// The loaded skin's arrays and their look-ups, valid until the next load. Only a skin manager
/// holds one (as its base); it is never made or freed on its own.
class TsSkinArrays {
public:
    /// Not copyable: the records point into one manager's images.
    TsSkinArrays(const TsSkinArrays&) = delete;
    /// Not copyable.
    TsSkinArrays& operator=(const TsSkinArrays&) = delete;

    /// The index of a section of the loaded skin by its exact (upper-case) name, or -1. A control of your
    /// own keeps this index to ask for the section's colours and images.
    int GetSkinIndex(const std::string& name) const;
    /// Whether `index` names a section of the loaded skin.
    bool IsValidSkinIndex(int index) const;
    /// Whether `index` names an image (mask) of the loaded skin.
    bool IsValidImgIndex(int index) const;
    /// The section or mask record at an index of the loaded skin; null when the index is negative or
    /// past the end of its array. Valid until the next load.
    TsGeneralData* SectionAt(int index);
    /// The same, for a manager seen as constant.
    const TsGeneralData* SectionAt(int index) const;
    /// The image (mask) record at an index of the loaded skin, or null; valid until the next load.
    TsMaskData* MaskAt(int index);
    /// The same, for a manager seen as constant.
    const TsMaskData* MaskAt(int index) const;
    /// With inheritance through PARENTCLASS.
    /// The index of the image that key `keyName` names in a section, looking through the sections it
    /// inherits from, or -1.
    int GetMaskIndex(int skinIndex, const std::string& skinSection, const std::string& keyName) const;
    /// Exact section only.
    /// The index of the image that key `keyName` names in the section `skinSection` itself, or -1.
    int GetMaskIndex(const std::string& skinSection, const std::string& keyName) const;
    /// The index of the texture (a tiled image) that key `keyName` names in a section or its ancestors,
    /// or -1.
    int GetTextureIndex(int skinIndex, const std::string& skinSection, const std::string& keyName) const;
    /// The index of the background pattern that key `keyName` names in a section or its ancestors, or -1.
    int GetPatternIndex(int skinIndex, const std::string& skinSection, const std::string& keyName) const;
    /// The width of an image's left border piece in pixels (0 for no image); it and the next three size
    /// the fixed edges when an image is stretched over a control.
    int MaskWidthLeft(int maskIndex);
    /// The height of an image's top border piece in pixels (0 for no image).
    int MaskWidthTop(int maskIndex) const;
    /// The width of an image's right border piece in pixels (0 for no image).
    int MaskWidthRight(int maskIndex) const;
    /// The height of an image's bottom border piece in pixels (0 for no image).
    int MaskWidthBottom(int maskIndex) const;

    /// The loaded skin's general facts (its version, folder, whether one is active, its options).
    TsSkinData* SkinGlobals() const { return skinGlobals_.get(); }
    /// The loaded skin's sections, in the order of its description; index with GetSkinIndex.
    TsGeneralDataArray Sections;
    /// The loaded skin's images (masks, textures, glyphs).
    TsMaskArray Masks;
    /// The loaded skin's background patterns (pictures decoded from JPEG or PNG).
    TsPatternArray Patterns;
    /// The indexes of the sections and images every control uses, looked up once per load.
    TConstantSkinData ConstIndexes;
    /// The one bitmap that holds the images of a skin whose images share a master picture.
    std::unique_ptr<fw::TBitmap> MasterBmp;

protected:
    // Made and freed as part of a manager only.
    TsSkinArrays();
    ~TsSkinArrays();

    // The general facts; the manager makes them and frees them in its own order.
    std::unique_ptr<TsSkinData> skinGlobals_;
};

/// The loaded skin of `manager`, for code that only reads it (null for a null manager).
TsSkinArrays* SkinOf(TsSkinManager* manager);
/// The same, for a manager seen as constant.
const TsSkinArrays* SkinOf(const TsSkinManager* manager);

/// The default manager (the first one created, or the one made default), or null.
extern TsSkinManager* DefaultManager;
/// The manager given, or the default manager when none is given (null when there is neither).
inline TsSkinManager* ManagerOrDefault(TsSkinManager* manager) {
    return manager != nullptr ? manager : DefaultManager;
}

}  // namespace skin
