/*
 * Implements the collection items that carry a whole packed skin inside a form description. The
 * packed bytes travel through the binary property "Data", while the name, colours, shadow settings
 * and texts are published as ordinary properties. Both the bitmap and the byte stream are created
 * with the item and live as long as it does, so the methods refill them instead of replacing them.
 * The stream's position is shared by everyone who uses it, so the code rewinds before reading.
 */
#include "skin/core/stored_skins.h"

#include "framework/graphics/graphics.h"
#include "framework/rtl/sysutils.h"
#include "skin/core/consts.h"

namespace skin {

TsStoredSkin::TsStoredSkin(fw::TCollection* collection)
    : fw::TCollectionItem(collection),
      masterBitmap_(std::make_unique<fw::TBitmap>()),
      packedData_(std::make_unique<fw::TMemoryStream>()) {}

TsStoredSkin::~TsStoredSkin() = default;

void TsStoredSkin::SetMasterBitmap(fw::TBitmap* value) {
    // The pixels are copied into the item's own bitmap, so the caller keeps ownership of value.
    masterBitmap_->Assign(value);
}

void TsStoredSkin::DefineProperties(fw::TFiler* filer) {
    fw::TCollectionItem::DefineProperties(filer);
    filer->DefineBinaryProperty(
        "Data",
        [this](fw::TStream& s) {
            packedData_->Clear();
            // Takes everything from the stream's current position to its end. The old bytes are
            // already cleared, so an empty "Data" leaves the item without a packed skin.
            const std::int64_t size = s.Size() - s.Position();
            if (size > 0) packedData_->CopyFrom(&s, size);
            packedData_->SetPosition(0);
        },
        [this](fw::TStream& s) {
            packedData_->SetPosition(0);
            if (packedData_->Size() > 0) s.CopyFrom(packedData_.get(), packedData_->Size());
        },
        true);
}

void TsStoredSkin::Assign(fw::TPersistent* source) {
    auto* other = dynamic_cast<TsStoredSkin*>(source);
    if (other == nullptr) {
        fw::TCollectionItem::Assign(source);
        return;
    }
    // Without this test, assigning an item to itself would clear the packed bytes before they
    // could be copied.
    if (other == this) return;
    packedData_->Clear();
    // The copy starts at the source's current position, so without this rewind a stream that had
    // been read before would give only its remaining bytes.
    other->packedData_->SetPosition(0);
    if (other->packedData_->Size() > 0)
        packedData_->CopyFrom(other->packedData_.get(), other->packedData_->Size());
    packedData_->SetPosition(0);
    Name = other->Name;
    masterBitmap_->Assign(other->masterBitmap_.get());
    Shadow1Color = other->Shadow1Color;
    Shadow1Offset = other->Shadow1Offset;
    Shadow1Blur = other->Shadow1Blur;
    Shadow1Transparency = other->Shadow1Transparency;
    BorderColor = other->BorderColor;
    Version = other->Version;
    Author = other->Author;
    Description = other->Description;
}

void TsStoredSkin::Publish(fw::TPublisher<TsStoredSkin>& p) {
    p.Str("Name", &TsStoredSkin::Name, &TsStoredSkin::Name);
    p.Object<fw::TBitmap>("MasterBitmap", &TsStoredSkin::MasterBitmap, &TsStoredSkin::SetMasterBitmap);
    p.Int("Shadow1Color", &TsStoredSkin::Shadow1Color, &TsStoredSkin::Shadow1Color);
    p.Int("Shadow1Offset", &TsStoredSkin::Shadow1Offset, &TsStoredSkin::Shadow1Offset);
    // The declared default must equal the field's initial value of -1: a value at its default may
    // be left out of the form description, and loading then relies on the initial value. The same
    // holds for BorderColor.
    p.Int("Shadow1Blur", &TsStoredSkin::Shadow1Blur, &TsStoredSkin::Shadow1Blur).SetDefault(-1);
    p.Int("Shadow1Transparency", &TsStoredSkin::Shadow1Transparency, &TsStoredSkin::Shadow1Transparency);
    p.Int("BorderColor", &TsStoredSkin::BorderColor, &TsStoredSkin::BorderColor).SetDefault(sFuchsia);
    p.Float("Version", &TsStoredSkin::Version, &TsStoredSkin::Version);
    p.Str("Author", &TsStoredSkin::Author, &TsStoredSkin::Author);
    p.Str("Description", &TsStoredSkin::Description, &TsStoredSkin::Description);
}

TsStoredSkins::TsStoredSkins(fw::TPersistent* owner)
    : fw::TOwnedCollection(owner, TsStoredSkin::StaticClass(), fw::TCollection::FactoryOf<TsStoredSkin>()) {}

TsStoredSkins::~TsStoredSkins() = default;

int TsStoredSkins::IndexOf(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Name == name) return i;
    return -1;
}

TsStoredSkin* TsStoredSkins::GetItem(int index) const {
    // The unchecked cast holds because the constructor registers a factory that makes TsStoredSkin
    // items.
    return static_cast<TsStoredSkin*>(Items(index));
}

void TsStoredSkins::SetItem(int index, TsStoredSkin* value) {
    // The existing item stays in place and takes over the contents, so pointers to it remain
    // valid.
    GetItem(index)->Assign(value);
}

}  // namespace skin
