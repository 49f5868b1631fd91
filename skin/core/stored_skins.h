// Skins stored in a form description: each item keeps a whole packed skin as its binary property
// "Data", so that an application needs no skin files.
#pragma once

#include <memory>
#include <string>

#include "framework/graphics/colors.h"
#include "framework/rtl/classes.h"
#include "framework/rtl/streams.h"

namespace fw {
class TBitmap;
}

namespace skin {

class TsStoredSkin : public fw::TCollectionItem {
    FW_CLASS(TsStoredSkin, fw::TCollectionItem)
public:
    explicit TsStoredSkin(fw::TCollection* collection);
    ~TsStoredSkin() override;

    void DefineProperties(fw::TFiler* filer) override;
    // Only another stored skin is accepted; anything else raises the framework's assignment error.
    void Assign(fw::TPersistent* source) override;

    std::string Name;
    fw::TBitmap* MasterBitmap() const { return masterBitmap_.get(); }
    void SetMasterBitmap(fw::TBitmap* value);
    std::int32_t Shadow1Color = 0;
    int Shadow1Offset = 0;
    int Shadow1Blur = -1;
    int Shadow1Transparency = 0;
    std::int32_t BorderColor = 0xFF00FF;
    double Version = 0;
    std::string Author;
    std::string Description;

    // The packed skin bytes (the layout of a ".tsz" file).
    fw::TMemoryStream* PackedData() const { return packedData_.get(); }

    std::string DisplayName() const override { return Name.empty() ? ClassName() : Name; }
    static void Publish(fw::TPublisher<TsStoredSkin>& p);

private:
    std::unique_ptr<fw::TBitmap> masterBitmap_;
    std::unique_ptr<fw::TMemoryStream> packedData_;
};

class TsStoredSkins : public fw::TOwnedCollection {
    FW_CLASS(TsStoredSkins, fw::TOwnedCollection)
public:
    explicit TsStoredSkins(fw::TPersistent* owner);
    ~TsStoredSkins() override;

    // Index of the first item whose Name equals name exactly; -1 when none.
    int IndexOf(const std::string& name) const;
    TsStoredSkin* GetItem(int index) const;
    void SetItem(int index, TsStoredSkin* value);
    TsStoredSkin* AddSkin() { return static_cast<TsStoredSkin*>(Add()); }
    // Assigning another collection leaves this one unchanged.
    void Assign(fw::TPersistent* source) override {}
};

}  // namespace skin
