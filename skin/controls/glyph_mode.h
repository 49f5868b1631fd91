// The built-in glyphs of the combo edits' buttons and the glyph settings of a combo edit.
//
// mvResImgList holds five 48 x 16 PNG images carried as resources ("SF" file, "SR" folder, "SD"
// date, "SE" ellipsis, "SC" calculator), each three 16 x 16 frames: normal, hot, pressed. It is
// filled once at start-up (GlyphUtilsStartup) and freed at shutdown.
//
// TsGlyphMode is the published "GlyphMode" object of a combo edit: an own image list with images
// for the normal, hot and pressed button replace the built-in glyph, and Blend, Grayed and Hint
// pass through to the edit's button.
#pragma once

#include <string>

#include "framework/rtl/classes.h"
#include "framework/vcl/imglist.h"

namespace fw {
class TWinControl;
}

namespace skin {

class TsAlphaImageList;
class TsSpeedButton;

/// Indexes of the built-in glyphs in mvResImgList.
enum TsBuiltInGlyph { bgFile = 0, bgFolder = 1, bgDate = 2, bgEllipsis = 3, bgCalculator = 4 };

/// The built-in glyph list; null before start-up and after shutdown.
TsAlphaImageList* mvResImgList();
/// The resource names of the built-in glyphs, in list order.
const std::string& mvGlyphsResName(int Index);
/// The number of built-in glyphs.
inline constexpr int kBuiltInGlyphCount = 5;

/// Unit start-up (loads the five resources into the list) and shutdown; each runs once.
void GlyphUtilsStartup();
/// Frees the built-in glyph list.
void GlyphUtilsShutdown();

/// The published "GlyphMode" object of a combo edit: an image list of its own with images for the normal, hot
/// and pressed button replaces the built-in glyph, and Blend, Grayed and Hint pass through to the edit's
/// button. The edit owns it.
class TsGlyphMode : public fw::TPersistent {
    FW_CLASS(TsGlyphMode, fw::TPersistent)
public:
    /// Makes the settings of the combo edit AOwner, without images of their own.
    explicit TsGlyphMode(fw::TWinControl* AOwner);
    TsGlyphMode(const TsGlyphMode&) = delete;
    TsGlyphMode& operator=(const TsGlyphMode&) = delete;

    /// The combo edit the settings belong to.
    fw::TWinControl* Owner() const { return owner_; }
    /// The button that the owner assigns after creating both (not owned).
    TsSpeedButton* Btn() const { return btn_; }
    /// Sets the button (not owned).
    void SetBtn(TsSpeedButton* Value) { btn_ = Value; }
    /// The button exists and is neither loading nor being destroyed.
    bool BtnIsReady() const;

    /// How transparent the button's glyph is, in percent (the button's Blend).
    ///@{
    int Blend() const;
    void SetBlend(int Value);
    ///@}
    /// Whether the glyph is grey in the normal state (the button's Grayed).
    ///@{
    bool Grayed() const;
    void SetGrayed(bool Value);
    ///@}
    /// The button's hint (UTF-8).
    ///@{
    std::string Hint() const;
    void SetHint(const std::string& Value);
    ///@}
    /// An image list of the program's own (not owned); null: the built-in glyph.
    ///@{
    fw::TCustomImageList* Images() const { return images_; }
    void SetImages(fw::TCustomImageList* Value);
    ///@}
    /// The image of the normal button in Images, -1 for none.
    ///@{
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    ///@}
    /// The image of the hot button in Images, -1: the normal one.
    ///@{
    int ImageIndexHot() const { return imageIndexHot_; }
    void SetImageIndexHot(int Value);
    ///@}
    /// The image of the pressed button in Images, -1: the normal one.
    ///@{
    int ImageIndexPressed() const { return imageIndexPressed_; }
    void SetImageIndexPressed(int Value);
    ///@}

    /// Gives the owner's button the glyph's size and frame count and repaints it.
    void Invalidate();
    /// One frame of the usable list (0 for a currency edit, which shows no button).
    int Width() const;
    /// The height of the usable list's images, in pixels (0 for a currency edit).
    int Height() const;
    /// Frames side by side in one image: W div H when W is a multiple of H, else 1.
    int ImageCount() const;
    /// Images when ImageIndex is one of its images, else the built-in list (may be null).
    fw::TCustomImageList* UsableList() const;

    static void Publish(fw::TPublisher<TsGlyphMode>& p);

private:
    fw::TWinControl* owner_;
    fw::TCustomImageList* images_ = nullptr;
    int imageIndex_ = -1;
    int imageIndexHot_ = -1;
    int imageIndexPressed_ = -1;
    TsSpeedButton* btn_ = nullptr;
};

}  // namespace skin
