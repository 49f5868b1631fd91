// Skins stored in a form description: each item keeps a whole packed skin as its binary property
// "Data", so that an application needs no skin files.
#pragma once

#include <memory>
#include <string>

#include "framework/graphics/colors.h"
#include "framework/rtl/classes.h"
#include "framework/rtl/streams.h"
#include "skin/core/consts.h"

namespace fw {
class TBitmap;
}

namespace skin {

/// A skin stored in a form description: a whole packed skin kept as the binary property "Data", so that an
/// application needs no skin files. The collection owns it.
class TsStoredSkin : public fw::TCollectionItem {
    FW_CLASS(TsStoredSkin, fw::TCollectionItem)
public:
    /// Makes an empty stored skin in collection.
    explicit TsStoredSkin(fw::TCollection* collection);
    /// Frees the packed data and the master bitmap.
    ~TsStoredSkin() override;

    /// Adds the binary property "Data" (the packed skin).
    void DefineProperties(fw::TFiler* filer) override;
    /// Only another stored skin is accepted; anything else raises the framework's assignment error.
    void Assign(fw::TPersistent* source) override;

    std::string Name;  ///< The skin's name (UTF-8).
    /// The skin's master bitmap (owned by the stored skin).
    fw::TBitmap* MasterBitmap() const { return masterBitmap_.get(); }
    /// Copies value into the master bitmap.
    void SetMasterBitmap(fw::TBitmap* value);
    std::int32_t Shadow1Color = 0;        ///< The colour of the skin's first shadow.
    int Shadow1Offset = 0;                ///< The offset of the skin's first shadow, in pixels.
    int Shadow1Blur = -1;                 ///< The blur of the skin's first shadow, -1 for none.
    int Shadow1Transparency = 0;          ///< The transparency of the skin's first shadow.
    std::int32_t BorderColor = sFuchsia;  ///< The skin's border colour.
    double Version = 0;                   ///< The skin's version.
    std::string Author;                   ///< The skin's author (UTF-8).
    std::string Description;              ///< The skin's description (UTF-8).

    /// The packed skin bytes (the layout of a ".tsz" file).
    /// Owned by the stored skin.
    fw::TMemoryStream* PackedData() const { return packedData_.get(); }

    /// The item's name in the collection editor: Name, else the class name.
    std::string DisplayName() const override { return Name.empty() ? ClassName() : Name; }
    static void Publish(fw::TPublisher<TsStoredSkin>& p);

private:
    std::unique_ptr<fw::TBitmap> masterBitmap_;
    std::unique_ptr<fw::TMemoryStream> packedData_;
};

/// The stored skins of a skin manager (its published StoredSkins). The manager owns the collection.
class TsStoredSkins : public fw::TOwnedCollection {
    FW_CLASS(TsStoredSkins, fw::TOwnedCollection)
public:
    /// Makes the empty collection of owner.
    explicit TsStoredSkins(fw::TPersistent* owner);
    /// Frees the items.
    ~TsStoredSkins() override;

    /// Index of the first item whose Name equals name exactly; -1 when none.
    int IndexOf(const std::string& name) const;
    /// The item at index.
    TsStoredSkin* GetItem(int index) const;
    /// Copies value into the item at index.
    void SetItem(int index, TsStoredSkin* value);
    /// Adds an empty stored skin at the end.
    TsStoredSkin* AddSkin() { return static_cast<TsStoredSkin*>(Add()); }
    /// Assigning another collection leaves this one unchanged.
    void Assign(fw::TPersistent* source) override {}
};

}  // namespace skin
