// Changes of a loaded skin without a reload from disk: the skin editor's push, one image replaced
// from a file, hue, saturation and brightness shifts; writing stored skins out as packed files.
#include <algorithm>
#include <cstring>

#include "framework/graphics/colors.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "framework/rtl/sysutils.h"
#include "platform/sys/files.h"
#include "platform/sys/optional_entries.h"
#include "platform/win/dwm.h"
#include "platform/win/winuser.h"
#include "skin/core/colour_maths.h"
#include "skin/core/composition.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_loading.h"
#include "skin/core/skin_manager.h"
#include "skin/core/stored_skins.h"
#include "skin/core/utils.h"

namespace skin {

// ---- The editor's push ----------------------------------------------------------------------------

namespace {

// The sum of the fields read below: 4 bytes of marker, 128 of name, 513 of directory and 30001 of
// text. The offsets 4, 132 and 645 follow from the same sizes, so a changed field moves everything
// after it.
constexpr std::size_t kPushRecordSize = 30646;
constexpr std::uint32_t kPushMarker = 0xA400;

// A zero-terminated ANSI text field of the record (up to its first zero or the end of the field).
std::string PushField(const std::uint8_t* data, std::size_t offset, std::size_t size) {
    const auto* begin = reinterpret_cast<const char*>(data + offset);
    // The search is bounded by the field size, so a field without a terminator is taken whole and
    // does not run into the next one.
    const void* zero = std::memchr(begin, 0, size);
    const std::size_t len = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin) : size;
    return fw::Cp1251ToUtf8(std::string_view(begin, len));
}

}  // namespace

// Checks the block, then lets the manager load the skin description from memory: the text is
// published through the loader state while directory and name are set and the update ends. The
// message result becomes 1 only after all of that; a rejected block leaves it untouched.
void ReceiveData(fw::TMessage& message, TsSkinManager* manager) {
    if (manager == nullptr) return;
    const auto* cds = reinterpret_cast<const win::COPYDATASTRUCT*>(message.LParam);
    if (cds == nullptr || cds->dwData != 7 || cds->lpData == nullptr) return;
    // A block shorter than the record is not a push; nothing past cbData is read.
    if (cds->cbData < kPushRecordSize) return;
    const auto* data = static_cast<const std::uint8_t*>(cds->lpData);
    std::uint32_t marker = 0;
    // Copied rather than read through a cast pointer, since the block need not be aligned for a
    // 32-bit value.
    std::memcpy(&marker, data, 4);
    if (marker != kPushMarker) return;
    const std::string name = PushField(data, 4, 128);
    const std::string dir = PushField(data, 132, 513);
    const std::string text = PushField(data, 645, 30001);

    CoreState().UnPackedFirst = true;
    manager->BeginUpdate();
    auto list = std::make_unique<fw::TStringList>();
    list->SetText(text);
    // The loader state holds a plain pointer and the list stays owned here, so the pointer must be
    // cleared before the list goes.
    CoreState().Loader.MemSkinFile = list.get();
    // Runs on every way out, exceptions included. It is declared after the list and so destroyed
    // before it, which clears the loader's pointer while the list still exists. An update still
    // locked at that point is ended here.
    struct Done {
        TsSkinManager* m;
        ~Done() {
            CoreState().Loader.MemSkinFile = nullptr;
            if (m->UpdateLocked) m->EndUpdate(true, false);
        }
    } done{manager};
    manager->SetSkinDirectory(dir);
    manager->SetSkinName(name);
    // Ended explicitly while the list is still published; the guard then ends the update only if
    // the manager is still locked.
    manager->EndUpdate(true, false);
    message.Result = 1;
}

// ---- One image from a file ----------------------------------------------------------------------

namespace {

// Removes in constant time by moving the last image into the gap. The order changes: the former
// last image takes over this index, so an index or pointer taken earlier may name something else
// afterwards. The index must be in range.
void RemoveMask(TsSkinManager* sm, std::size_t index) {
    sm->Masks[index] = sm->Masks.back();
    sm->Masks.pop_back();
}

void RemovePattern(TsSkinManager* sm, std::size_t index) {
    sm->Patterns[index] = sm->Patterns.back();
    sm->Patterns.pop_back();
}

// The section and key must already be in upper case. With anyCase the record's names are raised to
// upper case before comparing; without it they must match exactly.
int FindMask(TsSkinManager* sm, const std::string& section, const std::string& key, bool anyCase) {
    for (std::size_t i = 0; i < sm->Masks.size(); ++i) {
        const TsMaskData& m = sm->Masks[i];
        const bool match = anyCase
                               ? (fw::UpperCase(m.KeyName) == key && fw::UpperCase(m.SectionName) == section)
                               : (m.KeyName == key && m.SectionName == section);
        if (match) return static_cast<int>(i);
    }
    return -1;
}

int FindPattern(TsSkinManager* sm, const std::string& section, const std::string& key) {
    for (std::size_t i = 0; i < sm->Patterns.size(); ++i)
        if (sm->Patterns[i].KeyName == key && sm->Patterns[i].SectionName == section)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

// Replaces one image by a file, in one of three ways. A key other than the two texture keys can
// only replace an image that exists. A texture key with a bitmap file replaces or adds an image
// record, and with another file it replaces or adds a pattern. Adding one kind removes a record of
// the other kind with the same names. False means that nothing was changed.
bool ChangeImageInSkin(const std::string& skinSection, const std::string& propName,
                       const std::string& fileName, TsSkinManager* manager) {
    if (manager == nullptr || !manager->SkinGlobals()->SkinActive || skinSection.empty() || propName.empty())
        return false;
    const std::string local = LocalPath(fileName);
    if (!fw::FileExists(local)) return false;
    const std::string p = fw::UpperCase(propName);
    const std::string s = fw::UpperCase(skinSection);
    const bool texture = p == "PATTERN" || p == "HOTPATTERN";
    if (!texture) {
        if (fileName.find(".BMP") == std::string::npos) return false;
        const int i = FindMask(manager, s, p, false);
        if (i < 0) return false;
        TsMaskData& m = *manager->MaskAt(i);
        // A rectangle of the master bitmap becomes an own bitmap of the file.
        m.Bmp = LoadSkinBitmapFile(local);
        // R may have been a place in the master bitmap; with an own bitmap it has to start at 0,
        // 0. Frame count, mask rows and border widths stay as they were, so the new file needs the
        // same layout as the old image.
        m.R = {0, 0, m.Bmp->Width(), m.Bmp->Height()};
        return true;
    }
    // Textures whose file name lacks the bitmap extension in any case go to the JPEG loader and
    // live in Patterns.
    if (fw::UpperCase(fileName).find(".BMP") == std::string::npos) {
        const int i = FindPattern(manager, s, p);
        if (i >= 0) {
            manager->Patterns[static_cast<std::size_t>(i)].Img = LoadSkinJpegFile(local);
            return true;
        }
        auto jpeg = LoadSkinJpegFile(local);
        // Checked before either array is touched, so an empty picture leaves the skin as it was.
        if (jpeg->Width() < 1) return false;
        manager->Patterns.push_back(TsPatternData{std::move(jpeg), s, p});
        // The old bitmap texture under the same names goes, so the pattern just added takes its
        // place.
        const int m = FindMask(manager, s, p, false);
        if (m >= 0) RemoveMask(manager, static_cast<std::size_t>(m));
        return true;
    }
    const int i = FindMask(manager, s, p, true);
    if (i >= 0) {
        TsMaskData& m = *manager->MaskAt(i);
        m.Bmp = LoadSkinBitmapFile(local);
        m.R = {0, 0, m.Bmp->Width(), m.Bmp->Height()};
        return true;
    }
    auto bmp = LoadSkinBitmapFile(local);
    if (bmp->Width() < 1) return false;
    // The frame count of 1 keeps WidthOfImage from returning 0, the default MaskType of 0 means a
    // single row without a mask, and the texture kind lets GetTextureIndex accept the record.
    TsMaskData m;
    m.Bmp = bmp;
    m.KeyName = p;
    m.SectionName = s;
    m.Manager = manager;
    m.R = {0, 0, bmp->Width(), bmp->Height()};
    m.ImageCount = 1;
    m.ImgType = itisaTexture;
    // Growing the array may move its records, so pointers obtained from MaskAt before this do not
    // stay valid.
    manager->Masks.push_back(std::move(m));
    const int pat = FindPattern(manager, s, p);
    if (pat >= 0) RemovePattern(manager, static_cast<std::size_t>(pat));
    return true;
}

// ---- Colour shifts --------------------------------------------------------------------------------

namespace {

using TColorFn = std::int32_t (*)(std::int32_t, int);

// The three adapters give the colour functions one signature for ShiftSections. ChangeHue takes
// the amount first, the other two take the colour first.
std::int32_t HueOf(std::int32_t c, int v) {
    return static_cast<std::int32_t>(ChangeHue(v, static_cast<fw::TColor>(c)));
}
std::int32_t SatOf(std::int32_t c, int v) {
    return static_cast<std::int32_t>(ChangeSaturation(static_cast<fw::TColor>(c), v));
}
std::int32_t BrightOf(std::int32_t c, int v) {
    return static_cast<std::int32_t>(ChangeBrightness(static_cast<fw::TColor>(c), v));
}

// A value of -1 means no contour on that side. It must be skipped, or the shift would turn it into
// a real colour and a contour would appear.
void ShiftFont(TsFontColor& f, TColorFn fn, int v) {
    for (std::int32_t* c : {&f.Color, &f.Left, &f.Top, &f.Right, &f.Bottom})
        if (*c != -1) *c = fn(*c, v);
}

// The stops of a gradient: as many as its text has words divided by 5.
void ShiftGradient(const std::string& text, TsGradArray& array, TColorFn fn, int v) {
    // A text of 10 words between semicolons gives 2 stops, and so does one of 14. The array size
    // caps the count, so the loop stays inside the array even when the text names more stops than
    // were stored.
    const std::size_t stops =
        std::min(array.size(), static_cast<std::size_t>(std::max(0, WordCount(text, CharSet(";")) / 5)));
    for (std::size_t i = 0; i < stops; ++i) {
        array[i].Color1 = static_cast<fw::TColor>(fn(static_cast<std::int32_t>(array[i].Color1), v));
        array[i].Color2 = static_cast<fw::TColor>(fn(static_cast<std::int32_t>(array[i].Color2), v));
    }
}

// Applies one colour function to the colours of all sections. The flag props decides whether the
// per-state records are shifted along with the values as read; they are separate copies, so
// shifting one does not change the other.
void ShiftSections(TsSkinManager* sm, TColorFn fn, int v, bool props) {
    for (TsGeneralData& g : sm->Sections) {
        g.Color = fn(g.Color, v);
        g.HotColor = fn(g.HotColor, v);
        g.GlowColor = fn(g.GlowColor, v);
        g.HotGlowColor = fn(g.HotGlowColor, v);
        ShiftFont(g.FontColor, fn, v);
        ShiftFont(g.HotFontColor, fn, v);
        if (props) {
            for (TsGenState& st : g.Props) {
                // Here -1 stands for no colour and has to survive the shift.
                if (st.Color != -1) st.Color = fn(st.Color, v);
                if (st.GlowColor != -1) st.GlowColor = fn(st.GlowColor, v);
                ShiftFont(st.FontColor, fn, v);
            }
        }
        ShiftGradient(g.GradientData, g.GradientArray, fn, v);
        ShiftGradient(g.HotGradientData, g.HotGradientArray, fn, v);
    }
}

}  // namespace

// Shifts the hue of the images, section colours, text shadow and border. Title-button images the
// skin wants unchanged are handled in two ways: those in the master bitmap are saved and put back,
// those with an own bitmap are left out of the loop. A shift of 0 does nothing.
void ChangeSkinHue(TsSkinManager* manager, int value) {
    if (manager == nullptr || value == 0) return;
    TsSkinManager& sm = *manager;
    std::vector<const fw::TBitmap*> keep;
    struct Saved {
        win::RECT R;
        std::vector<std::uint32_t> Pixels;
    };
    std::vector<Saved> saved;
    const int mode = sm.SkinGlobals()->BIKeepHue;
    std::vector<std::string> names;
    // Mode 1 protects all nine title-button images, any other value except 0 just the two close
    // buttons, and 0 none.
    if (mode == 1)
        names = {"BICONCLOSE", "SICONCLOSE", "BICONMAX", "BICONMIN", "BICONNORM",
                 "BICONHELP",  "SICONMAX",   "SICONMIN", "SICONNORM"};
    else if (mode != 0)
        names = {"BICONCLOSE", "SICONCLOSE"};
    fw::TBitmap* master = sm.MasterBmp.get();
    // The save and restore below read pixels as 32-bit values, so a master of another format is
    // neither shifted nor saved.
    const bool master32 = master != nullptr && !master->Empty() && master->PixelFormat() == fw::pf32bit;
    for (const std::string& name : names) {
        const int i = sm.GetMaskIndex("GLOBALINFO", name);
        // No own bitmap means that the image is a rectangle of the master. Its pixels must be
        // copied now, before the whole master is shifted.
        if (i >= 0 && !sm.MaskAt(i)->Bmp) {
            if (master32) {
                Saved s;
                s.R = sm.MaskAt(i)->R;
                for (int y = s.R.top; y < s.R.bottom; ++y) {
                    const auto* row = static_cast<const std::uint32_t*>(master->ScanLine(y));
                    // Rows are appended from top to bottom without gaps, so a rectangle of 20 by
                    // 10 gives 200 values; the restore reads them back in the same order.
                    s.Pixels.insert(s.Pixels.end(), row + s.R.left, row + s.R.right);
                }
                saved.push_back(std::move(s));
            }
        } else if (i >= 0) {
            keep.push_back(sm.MaskAt(i)->Bmp.get());
        }
        // The glow image is found by a derived key, for example BICONCLOSEGLOW0, and joins the
        // protected list when it has its own bitmap.
        const int glow = sm.GetMaskIndex("GLOBALINFO", name + "GLOW0");
        if (glow >= 0 && sm.MaskAt(glow)->Bmp) keep.push_back(sm.MaskAt(glow)->Bmp.get());
    }
    if (master32) {
        ChangeBmpHUE(master, value);
        for (const Saved& s : saved) {
            // Runs on across rows and is reset for each rectangle, matching the way the pixels
            // were saved.
            std::size_t k = 0;
            for (int y = s.R.top; y < s.R.bottom; ++y) {
                auto* row = static_cast<std::uint32_t*>(master->ScanLine(y));
                for (int x = s.R.left; x < s.R.right; ++x) row[x] = s.Pixels[k++];
            }
        }
    }
    // Several records may share one bitmap; the list makes sure it is shifted once and not once
    // per record. Protection also goes by bitmap, so a record sharing a protected one is left
    // alone too.
    std::vector<const fw::TBitmap*> done;
    for (TsMaskData& m : sm.Masks) {
        fw::TBitmap* b = m.Bmp.get();
        if (b == nullptr || std::find(keep.begin(), keep.end(), b) != keep.end()) continue;
        if (std::find(done.begin(), done.end(), b) != done.end()) continue;
        done.push_back(b);
        ChangeBmpHUE(b, value);
    }
    ShiftSections(manager, HueOf, value, true);
    sm.SkinGlobals()->Shadow1Color = HueOf(sm.SkinGlobals()->Shadow1Color, value);
    sm.SkinGlobals()->BorderColor = HueOf(sm.SkinGlobals()->BorderColor, value);
}

void ChangeSkinSaturation(TsSkinManager* manager, int value) {
    if (manager == nullptr) return;
    // Brings the amount into -100 to 100, keeping its sign: 150 becomes 49 and -150 becomes -49. A
    // multiple of 101 becomes 0 and changes nothing.
    value %= 101;
    if (value == 0) return;
    TsSkinManager& sm = *manager;
    // Unlike the hue shift, this one protects no title buttons: the whole master and each own
    // bitmap are changed.
    if (sm.MasterBmp && !sm.MasterBmp->Empty() && sm.MasterBmp->PixelFormat() == fw::pf32bit)
        ChangeBmpSaturation(sm.MasterBmp.get(), value);
    std::vector<const fw::TBitmap*> done;
    for (TsMaskData& m : sm.Masks) {
        fw::TBitmap* b = m.Bmp.get();
        if (b == nullptr || std::find(done.begin(), done.end(), b) != done.end()) continue;
        done.push_back(b);
        ChangeBmpSaturation(b, value);
    }
    ShiftSections(manager, SatOf, value, true);
    sm.SkinGlobals()->Shadow1Color = SatOf(sm.SkinGlobals()->Shadow1Color, value);
    sm.SkinGlobals()->BorderColor = SatOf(sm.SkinGlobals()->BorderColor, value);
}

namespace {
void BrightenBitmap(fw::TBitmap* b, int value) {
    if (b == nullptr || b->Empty() || b->PixelFormat() != fw::pf32bit) return;
    for (int y = 0; y < b->Height(); ++y) {
        auto* row = static_cast<std::uint32_t*>(b->ScanLine(y));
        // Pixels equal to sFuchsia are left exactly as they are, since a brightened one would no
        // longer compare equal to that constant.
        for (int x = 0; x < b->Width(); ++x)
            if (row[x] != sFuchsia) row[x] = ChangeBrightness(row[x], value);
    }
}
}  // namespace

void ChangeSkinBrightness(TsSkinManager* manager, int value) {
    if (manager == nullptr || value == 0) return;
    TsSkinManager& sm = *manager;
    // A null, empty or non-32-bit master is turned away inside the function, so no check is needed
    // here.
    BrightenBitmap(sm.MasterBmp.get(), value);
    std::vector<const fw::TBitmap*> done;
    for (TsMaskData& m : sm.Masks) {
        fw::TBitmap* b = m.Bmp.get();
        if (b == nullptr || std::find(done.begin(), done.end(), b) != done.end()) continue;
        done.push_back(b);
        BrightenBitmap(b, value);
    }
    // Passing false leaves the per-state records alone; the shadow and border colours of the
    // globals are not shifted either.
    ShiftSections(manager, BrightOf, value, false);
}

// ---- Dialogs ------------------------------------------------------------------------------------

void UpdateCommonDlgs(TsSkinManager*) {}

// ---- Stored skins written out ---------------------------------------------------------------------

void TsSkinManager::ExtractInternalSkin(const std::string& nameOfSkin, const std::string& destDir) {
    // Names are compared exactly, and the loop does not stop at a match: stored skins sharing the
    // name are each handled. The folder must already exist here, although ExtractByIndex would
    // create one.
    bool found = false;
    for (int i = 0; i < internalSkins_->Count(); ++i) {
        if (internalSkins_->GetItem(i)->Name != nameOfSkin) continue;
        found = true;
        if (mvDirExists(destDir))
            ExtractByIndex(i, destDir);
        else
            SkinNotice(1, "Directory does not exists.");
    }
    if (!found) SkinNotice(1, "Skin does not exists.");
}

void TsSkinManager::ExtractByIndex(int index, const std::string& destDir) {
    // An index out of range is ignored without a notice.
    if (index < 0 || index >= internalSkins_->Count()) return;
    // The result is joined directly with the file name below, so the plain destDir must not be
    // used there.
    const std::string dir = NormalDir(destDir);
    if (!mvDirExists(dir) && !mvCreateDir(dir)) {
        SkinNotice(1, "Directory " + dir + " creation error.");
        return;
    }
    TsStoredSkin* item = internalSkins_->GetItem(index);
    fw::TMemoryStream* data = item->PackedData();
    std::string bytes(static_cast<std::size_t>(data->Size()), '\0');
    // An entry without data skips the copy and is written as an empty file.
    if (!bytes.empty()) std::memcpy(bytes.data(), data->Memory(), bytes.size());
    // A stored skin named Demo ends up as "Demo extracted.tsz" in the folder.
    const std::string path = LocalPath(dir + item->Name + " extracted.tsz");
    if (win::files::WriteAtomic(path, bytes) != 0) SkinNotice(1, "Directory " + dir + " creation error.");
}

}  // namespace skin
