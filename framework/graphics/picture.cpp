// TGraphic, the palette handles, and TPicture with the registry of graphic classes.
#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "framework/graphics/stream_io.h"
#include "platform/sys/resources.h"

namespace fw {

// ---------------------------------------------------------------------------------------------
// Palette handles: ids from a counter, never reused; the handle value is never dereferenced.

namespace {
// The lock guards both the map and the counter. A handle is just a map key, so a stale or foreign
// handle simply isn't found.
struct PaletteTable {
    std::mutex lock;
    std::map<std::uintptr_t, std::vector<codec::PaletteEntry>> entries;
    std::uintptr_t next = 1;
};
PaletteTable& Palettes() {
    // Initialisation of a function-local static is thread-safe. Since the table is never deleted,
    // code that runs during static destruction can still look up or delete a palette.
    static auto* t = new PaletteTable;  // lives for the whole run
    return *t;
}
constexpr std::uintptr_t kPaletteTag = 0x50A1E000000ULL;
std::uintptr_t PaletteKey(win::HPALETTE p) {
    return reinterpret_cast<std::uintptr_t>(p);
}
}  // namespace

win::HPALETTE CreatePaletteHandle(const std::vector<codec::PaletteEntry>& entries) {
    // A palette holds 1 to 256 entries; other sizes give a null handle and use up no id.
    if (entries.empty() || entries.size() > 256) return nullptr;
    PaletteTable& t = Palettes();
    std::lock_guard g(t.lock);
    // The shift keeps the low four bits of the id part clear: the first palette gets tag + 0x10,
    // the second tag + 0x20. No key is ever 0, so a null handle matches nothing.
    const std::uintptr_t key = kPaletteTag + (t.next++ << 4);
    t.entries[key] = entries;
    return reinterpret_cast<win::HPALETTE>(key);
}

// Returns false for a null, deleted or unknown handle and then leaves the caller's vector
// untouched. On success the caller gets its own copy, made under the lock.
bool GetPaletteHandleEntries(win::HPALETTE palette, std::vector<codec::PaletteEntry>& entries) {
    PaletteTable& t = Palettes();
    std::lock_guard g(t.lock);
    auto it = t.entries.find(PaletteKey(palette));
    if (it == t.entries.end()) return false;
    entries = it->second;
    return true;
}

bool DeletePaletteHandle(win::HPALETTE palette) {
    PaletteTable& t = Palettes();
    std::lock_guard g(t.lock);
    // The erase count tells whether the handle existed, so deleting the same handle twice returns
    // false the second time.
    return t.entries.erase(PaletteKey(palette)) > 0;
}

// The lock is taken twice in turn, never nested, because std::mutex is not recursive. The copy has
// its own handle and must be deleted separately.
win::HPALETTE CopyPalette(win::HPALETTE palette) {
    std::vector<codec::PaletteEntry> e;
    if (!GetPaletteHandleEntries(palette, e)) return nullptr;
    return CreatePaletteHandle(e);
}

// ---------------------------------------------------------------------------------------------
// TGraphic

void TGraphic::SetTransparent(bool value) {
    // Setting the same value again raises no change event.
    if (value == transparent_) return;
    transparent_ = value;
    Changed(this);
}

// Setting the flag goes through Changed and so fires OnChange; clearing it is silent.
void TGraphic::SetModified(bool value) {
    if (value)
        Changed(this);
    else
        modified_ = false;
}

// The sender is ignored: listeners receive this graphic, whichever object reported the change.
void TGraphic::Changed(TObject*) {
    modified_ = true;
    if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const std::string& fileName) {
    // Written beside the target and renamed over it, so a failure never leaves half a file.
    const std::string temp = fileName + ".tmp~";
    try {
        {
            // The inner scope closes the stream before the rename, so the file is completely
            // written and no longer open when it takes the target's name.
            TFileStream stream(temp, fmCreate);
            SaveToStream(&stream);
        }
        // This throw lands in the handler below too, so a failed rename also removes the temporary
        // file.
        if (std::rename(temp.c_str(), fileName.c_str()) != 0)
            throw EFCreateError(Format("Cannot create file \"%s\". %s", fileName, "rename failed"));
    } catch (...) {
        std::remove(temp.c_str());
        throw;
    }
}

void TGraphic::LoadFromResourceName(win::HINSTANCE instance, const std::string& name) {
    TResourceStream stream(instance, name, win::RT_RCDATA);
    LoadFromStream(&stream);
}

// Equality means the same exact class and the same bytes from WriteData. Two empty graphics of one
// class are equal without being written.
bool TGraphic::Equals(TGraphic* other) {
    if (!other || other->ClassType() != ClassType()) return false;
    if (Empty() != other->Empty()) return false;
    if (Empty()) return true;
    TMemoryStream a, b;
    WriteData(&a);
    other->WriteData(&b);
    // The sizes must be compared first, because std::equal reads as many bytes from the second
    // buffer as the first one holds.
    return a.Size() == b.Size() && std::equal(static_cast<const std::uint8_t*>(a.Memory()),
                                              static_cast<const std::uint8_t*>(a.Memory()) + a.Size(),
                                              static_cast<const std::uint8_t*>(b.Memory()));
}

// With a graphic as ancestor the data is written only when it differs from it; otherwise whenever
// this graphic is not empty. The read callback is passed in either case.
void TGraphic::DefineProperties(TFiler* filer) {
    bool write;
    if (auto* anc = dynamic_cast<TGraphic*>(filer->Ancestor()))
        write = !Equals(anc);
    else
        write = !Empty();
    filer->DefineBinaryProperty(
        "Data", [this](TStream& s) { ReadData(&s); }, [this](TStream& s) { WriteData(&s); }, write);
}

// ---------------------------------------------------------------------------------------------
// The registry of graphic classes.

namespace {

// One entry per extension, so a class may appear several times, as the JPEG class does.
struct FileFormat {
    std::string extension;  // lower case, without the dot; empty for a class without a format
    std::string description;
    TGraphicClass cls;
};

std::vector<FileFormat>& Formats() {
    // The framework's own classes are always known. The list lives for the whole run, so that
    // start-up and shut-down work of other modules may register and unregister at any time.
    static auto* list = new std::vector<FileFormat>{
        {"bmp", "Bitmaps", GraphicClassOf<TBitmap>()},
        {"ico", "Icons", GraphicClassOf<TIcon>()},
        {"jpg", "JPEG Image File", GraphicClassOf<TJPEGImage>()},
        {"jpeg", "JPEG Image File", GraphicClassOf<TJPEGImage>()},
    };
    return *list;
}

// Changes only ASCII letters, independent of the locale; bytes of multi-byte characters pass
// through unchanged.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TGraphicClass cls) {
    if (!cls) return;
    std::string ext = Lower(extension);
    // One leading dot is dropped, so ".PNG" and "png" are both stored as "png".
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    auto& list = Formats();
    // A later registration of an extension takes precedence over an earlier one.
    list.insert(list.begin(), FileFormat{ext, description, cls});
}

void TPicture::RegisterGraphicClass(TGraphicClass cls) {
    // With an empty extension the class can be found by name, while the extension search and
    // GraphicFilter skip it.
    RegisterFileFormat("", "", cls);
}

// Removes each entry of the class, so unregistering the JPEG class drops both "jpg" and "jpeg".
// The built-in entries are not exempt.
void TPicture::UnregisterGraphicClass(TClass cls) {
    auto& list = Formats();
    list.erase(
        std::remove_if(list.begin(), list.end(), [cls](const FileFormat& f) { return f.cls.Class == cls; }),
        list.end());
}

TGraphicClass TPicture::FindGraphicClassByExtension(const std::string& extension) {
    std::string ext = Lower(extension);
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    // Must return before the search: entries made by RegisterGraphicClass have an empty extension
    // and would match.
    if (ext.empty()) return {};
    for (const FileFormat& f : Formats())
        if (f.extension == ext) return f.cls;
    return {};
}

TGraphicClass TPicture::FindGraphicClassByName(const std::string& className) {
    for (const FileFormat& f : Formats())
        if (SameText(f.cls.Class->Name(), className)) return f.cls;
    // A graphic class registered with the framework's class registry only.
    TClass cls = GetClass(className);
    // The class must descend from TGraphic and have a creator. The result carries no Create
    // function, so New falls back to the class's creator.
    if (cls && cls->InheritsFrom(TGraphic::StaticClass()) && cls->Creator())
        return TGraphicClass{cls, nullptr};
    return {};
}

// Prefers the typed Create function, then the class's generic creator. An object that turns out
// not to be a graphic is deleted, and the call ends in the exception. The caller owns the result.
TGraphic* TGraphicClass::New() const {
    if (Create) return Create();
    if (Class && Class->Creator()) {
        TObject* o = Class->Creator()(nullptr);
        if (auto* g = dynamic_cast<TGraphic*>(o)) return g;
        delete o;
    }
    throw EInvalidGraphic(Format("Unknown picture format %s", Class ? Class->Name() : std::string("?")));
}

// Builds pairs of description and mask joined by '|', such as "Bitmaps (*.bmp)|*.bmp|Icons
// (*.ico)|*.ico". They follow the list order, so later registrations come first.
std::string TPicture::GraphicFilter() {
    std::string out;
    for (const FileFormat& f : Formats()) {
        if (f.extension.empty()) continue;
        if (!out.empty()) out += '|';
        out += f.description + " (*." + f.extension + ")|*." + f.extension;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// Listeners get the picture as sender, also when the change came from the graphic it holds.
void TPicture::Changed(TObject*) {
    if (OnChange) OnChange(this);
}

void TPicture::GraphicChanged(TObject* sender) {
    Changed(sender);
}

// Stores a copy, so the caller keeps ownership of its graphic. The old graphic is replaced only
// after the copy is complete, so an exception leaves the picture as it was.
void TPicture::SetGraphic(TGraphic* graphic) {
    if (graphic == graphic_.get()) return;
    std::unique_ptr<TGraphic> copy;
    if (graphic) {
        // A copy of the same class when it can be created (a registered picture format or a class
        // of the class registry), else of its nearest ancestor that can.
        TGraphicClass cls;
        // Walks from the graphic's own class up through its parents. A registered name counts only
        // if it belongs to this very class. For example, a TBitmap descendant with neither a
        // registration nor a creator is copied as a TBitmap.
        for (TClass c = graphic->ClassType(); c && !cls; c = c->Parent()) {
            const TGraphicClass found = FindGraphicClassByName(c->Name());
            if (found && found.Class == c)
                cls = found;
            else if (c->Creator())
                cls = TGraphicClass{c, nullptr};
        }
        if (!cls) throw EInvalidGraphic(Format("Unknown picture format %s", graphic->ClassName()));
        copy.reset(cls.New());
        copy->Assign(graphic);
        // Connected after Assign, so the copying itself does not reach the picture's listeners;
        // they hear once, from the Changed call below.
        copy->OnChange = TNotifyEvent(this, &TPicture::GraphicChanged);
    }
    graphic_ = std::move(copy);
    Changed(this);
}

void TPicture::ForceType(TGraphicClass cls) {
    if (graphic_ && graphic_->InheritsFrom(cls.Class)) return;  // a descendant (a PNG bitmap) stays
    // The old graphic is discarded, not converted. New runs before reset frees it, so a failure to
    // create keeps the old one.
    graphic_.reset(cls.New());
    graphic_->OnChange = TNotifyEvent(this, &TPicture::GraphicChanged);
    Changed(this);
}

// Asking for the bitmap is not a plain read: a picture holding another kind of graphic loses it
// and gets a new bitmap. The picture keeps ownership of the returned object.
TBitmap* TPicture::Bitmap() {
    ForceType(GraphicClassOf<TBitmap>());
    return static_cast<TBitmap*>(graphic_.get());
}

TIcon* TPicture::Icon() {
    ForceType(GraphicClassOf<TIcon>());
    return static_cast<TIcon*>(graphic_.get());
}

// Null clears the picture, and a picture or a graphic is copied through SetGraphic. Other sources
// go to the base class, which asks the source to do the assignment.
void TPicture::Assign(TPersistent* source) {
    if (source == nullptr) {
        SetGraphic(nullptr);
    } else if (auto* p = dynamic_cast<TPicture*>(source)) {
        SetGraphic(p->Graphic());
    } else if (auto* g = dynamic_cast<TGraphic*>(source)) {
        SetGraphic(g);
    } else {
        TPersistent::Assign(source);
    }
}

void TPicture::LoadFromFile(const std::string& fileName) {
    const std::string ext = ExtractFileExt(fileName);
    // The extension alone picks the class; the file's contents are not examined here.
    const TGraphicClass cls = FindGraphicClassByExtension(ext);
    if (!cls) throw EInvalidGraphic(Format("Unknown picture file extension (%s)", ext));
    std::unique_ptr<TGraphic> g(cls.New());
    g->OnChange = TNotifyEvent(this, &TPicture::GraphicChanged);
    g->LoadFromFile(fileName);  // the old graphic stays when this fails
    graphic_ = std::move(g);
    Changed(this);
}

void TPicture::SaveToFile(const std::string& fileName) {
    if (graphic_) graphic_->SaveToFile(fileName);
}

// Expects one length byte, the class name and then the graphic's own data; a zero length clears
// the picture. A TBitmap thus starts with the byte 7 and the seven letters of its name.
void TPicture::ReadData(TStream* stream) {
    std::uint8_t len = 0;
    gfxio::ReadExact(stream, &len, 1);
    std::string name(len, '\0');
    if (len) gfxio::ReadExact(stream, name.data(), len);
    if (name.empty()) {
        SetGraphic(nullptr);
        return;
    }
    TGraphicClass cls = FindGraphicClassByName(name);
    if (!cls) throw EInvalidGraphic(Format("Unknown picture format %s", name));
    // Held locally until its data has been read, so an exception midway keeps the old graphic and
    // frees the new one.
    std::unique_ptr<TGraphic> g(cls.New());
    g->ReadData(stream);
    g->OnChange = TNotifyEvent(this, &TPicture::GraphicChanged);
    graphic_ = std::move(g);
    Changed(this);
}

// Mirrors ReadData, so the two must change together. An empty picture is written as a single zero
// byte.
void TPicture::WriteData(TStream* stream) {
    std::string name = graphic_ ? graphic_->ClassName() : std::string();
    // The length has to fit into the single byte written ahead of the name.
    if (name.size() > 255) name.resize(255);
    const auto len = static_cast<std::uint8_t>(name.size());
    gfxio::WriteBytes(stream, &len, 1);
    if (len) gfxio::WriteBytes(stream, name.data(), len);
    if (graphic_) graphic_->WriteData(stream);
}

// With an ancestor picture, nothing is written if both are empty, the data is written if just one
// is, and otherwise the contents decide. Without an ancestor any held graphic is written.
void TPicture::DefineProperties(TFiler* filer) {
    bool write;
    if (auto* anc = dynamic_cast<TPicture*>(filer->Ancestor())) {
        TGraphic* a = anc->Graphic();
        if (!a && !graphic_)
            write = false;
        else if (!a || !graphic_)
            write = true;
        else
            write = !graphic_->Equals(a);
    } else {
        write = graphic_ != nullptr;
    }
    filer->DefineBinaryProperty(
        "Data", [this](TStream& s) { ReadData(&s); }, [this](TStream& s) { WriteData(&s); }, write);
}

}  // namespace fw
