/*
 * Keeps a process-wide list of built-in button glyphs and lets a combo edit use an image list of
 * its own instead. UsableList chooses between the two, and Width, Height and ImageCount derive
 * their results from its choice. Setters that change the images end in Invalidate, which carries
 * the new frame width and count to the edit's button. Blend and Grayed live in the assigned
 * button, while Hint goes through the owner. GlyphUtilsStartup must run before the built-in list
 * can be used.
 */
#include "skin/controls/glyph_mode.h"

#include <array>
#include <memory>

#include "framework/rtl/streams.h"
#include "framework/vcl/controls.h"
#include "platform/sys/resources.h"
#include "skin/controls/combo_edit.h"
#include "skin/controls/speed_button.h"
#include "skin/graphics/alpha_image_list.h"

namespace skin {

namespace {

// Start-ups not yet matched by a shutdown; the list exists while this is above zero.
int g_unitStartCount = 0;
std::unique_ptr<TsAlphaImageList> g_resImgList;
// The order must match TsBuiltInGlyph, because the position of a name becomes the index of its
// image.
const std::array<std::string, kBuiltInGlyphCount> kGlyphNames = {"SF", "SR", "SD", "SE", "SC"};

TsCustomComboEdit* AsComboEdit(fw::TWinControl* c) {
    return dynamic_cast<TsCustomComboEdit*>(c);
}

}  // namespace

TsAlphaImageList* mvResImgList() {
    return g_resImgList.get();
}

const std::string& mvGlyphsResName(int Index) {
    // A negative index turns into a huge unsigned one, so at() throws std::out_of_range for it as
    // for an index of 5 or more.
    return kGlyphNames.at(static_cast<std::size_t>(Index));
}

void GlyphUtilsStartup() {
    if (g_unitStartCount++ != 0) return;
    g_resImgList = std::make_unique<TsAlphaImageList>(nullptr);
    g_resImgList->SetWidth(48);
    g_resImgList->SetHeight(16);
    for (const std::string& name : kGlyphNames) {
        // A missing or damaged resource leaves an empty item: the button then shows no glyph.
        TsImgListItem* item = g_resImgList->Items()->AddItem();
        // The item is added before its resource is read, so a failed load still takes up its index
        // and later glyphs keep theirs.
        item->SetImageFormat(ifPNG);
        item->SetPixelFormat(fw::pf32bit);
        try {
            fw::TResourceStream stream(win::ProgramInstance(), name, win::RT_RCDATA);
            ReadImgData(stream, *item->ImgData());
        } catch (const fw::Exception&) {
        }
    }
    g_resImgList->GenerateStdList();
}

void GlyphUtilsShutdown() {
    // A shutdown without a start-up is ignored, so the count can't drop below zero.
    if (g_unitStartCount == 0 || --g_unitStartCount != 0) return;
    g_resImgList.reset();
}

// ---- Glyph settings ----------------------------------------------------------------------------------

TsGlyphMode::TsGlyphMode(fw::TWinControl* AOwner) : owner_(AOwner) {}

bool TsGlyphMode::BtnIsReady() const {
    return btn_ != nullptr && !btn_->HasState(fw::csLoading) && !btn_->HasState(fw::csDestroying);
}

int TsGlyphMode::Blend() const {
    return BtnIsReady() ? btn_->Blend() : 0;
}

void TsGlyphMode::SetBlend(int Value) {
    // The value is not kept here: set while the button isn't ready, it is dropped.
    if (BtnIsReady()) btn_->SetBlend(Value);
}

bool TsGlyphMode::Grayed() const {
    return BtnIsReady() && btn_->Grayed();
}

void TsGlyphMode::SetGrayed(bool Value) {
    if (BtnIsReady()) btn_->SetGrayed(Value);
}

std::string TsGlyphMode::Hint() const {
    if (TsCustomComboEdit* edit = AsComboEdit(owner_); edit != nullptr && edit->Button() != nullptr)
        return edit->Button()->Hint();
    // Without an edit button, reading falls back to the owner's own hint; SetHint has no such
    // fallback and leaves the owner's hint alone.
    return owner_ != nullptr ? owner_->Hint() : std::string();
}

void TsGlyphMode::SetHint(const std::string& Value) {
    if (TsCustomComboEdit* edit = AsComboEdit(owner_); edit != nullptr && edit->Button() != nullptr)
        edit->Button()->SetHint(Value);
}

void TsGlyphMode::SetImages(fw::TCustomImageList* Value) {
    if (images_ == Value) return;
    // The owner, not this object, is registered to hear of the list's destruction, so it is taken
    // off the old list before the pointer changes.
    if (images_ != nullptr && owner_ != nullptr) images_->RemoveFreeNotification(owner_);
    images_ = Value;
    if (images_ != nullptr && owner_ != nullptr) images_->FreeNotification(owner_);
    Invalidate();
}

void TsGlyphMode::SetImageIndex(int Value) {
    if (imageIndex_ == Value) return;
    imageIndex_ = Value;
    Invalidate();
}

void TsGlyphMode::SetImageIndexHot(int Value) {
    if (imageIndexHot_ == Value) return;
    imageIndexHot_ = Value;
    Invalidate();
}

void TsGlyphMode::SetImageIndexPressed(int Value) {
    if (imageIndexPressed_ == Value) return;
    imageIndexPressed_ = Value;
    Invalidate();
}

void TsGlyphMode::Invalidate() {
    TsCustomComboEdit* edit = AsComboEdit(owner_);
    if (edit == nullptr || edit->Button() == nullptr) return;
    TsEditButton* button = edit->Button();
    // A glyph of width 0 (an edit without a button) gives a button of width 0, not a 2-pixel strip.
    const int w = Width();
    // With the built-in 48 x 16 images a frame is 16 wide, so the button becomes 18 wide with 3
    // glyphs.
    button->SetWidth(w > 0 ? w + 2 : 0);
    button->SetNumGlyphs(ImageCount());
    button->Invalidate();
}

fw::TCustomImageList* TsGlyphMode::UsableList() const {
    // Only the normal index decides; the hot and pressed indexes are not checked here.
    if (images_ != nullptr && imageIndex_ >= 0 && imageIndex_ < images_->Count()) return images_;
    return mvResImgList();
}

int TsGlyphMode::ImageCount() const {
    fw::TCustomImageList* list = UsableList();
    if (list == nullptr || list->Height() <= 0) return 1;
    const int w = list->Width(), h = list->Height();
    // 48 x 16 gives 3 and 40 x 16 gives 1, as 40 is no multiple of 16. The lower bound of 1 covers
    // a width of 0 and keeps the division in Width valid.
    return w % h != 0 ? 1 : std::max(1, w / h);
}

int TsGlyphMode::Width() const {
    if (owner_ != nullptr && owner_->InheritsFrom("TsCurrencyEdit")) return 0;
    fw::TCustomImageList* list = UsableList();
    return list == nullptr ? 0 : list->Width() / ImageCount();
}

int TsGlyphMode::Height() const {
    fw::TCustomImageList* list = UsableList();
    return list == nullptr ? 0 : list->Height();
}

void TsGlyphMode::Publish(fw::TPublisher<TsGlyphMode>& p) {
    p.Int("Blend", &TsGlyphMode::Blend, &TsGlyphMode::SetBlend).SetDefault(0);
    p.Bool("Grayed", &TsGlyphMode::Grayed, &TsGlyphMode::SetGrayed).SetDefault(0);
    p.Str("Hint", &TsGlyphMode::Hint, &TsGlyphMode::SetHint);
    p.Object<fw::TCustomImageList>("Images", &TsGlyphMode::Images, &TsGlyphMode::SetImages);
    p.Int("ImageIndex", &TsGlyphMode::ImageIndex, &TsGlyphMode::SetImageIndex).SetDefault(-1);
    p.Int("ImageIndexHot", &TsGlyphMode::ImageIndexHot, &TsGlyphMode::SetImageIndexHot).SetDefault(-1);
    p.Int("ImageIndexPressed", &TsGlyphMode::ImageIndexPressed, &TsGlyphMode::SetImageIndexPressed)
        .SetDefault(-1);
}

}  // namespace skin
