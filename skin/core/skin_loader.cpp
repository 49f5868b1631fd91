// Loading a skin into the manager: the source (editor text, folder, packed file, stored skin), the
// images and textures, the section records with their inheritance, the constant indexes and the
// form shadows.
#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/graphics/colors.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "framework/rtl/inifiles.h"
#include "framework/rtl/sysutils.h"
#include "platform/gdi/gdi.h"
#include "skin/core/message_dlg.h"
#include "skin/core/skin_loading.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skin_pack.h"
#include "skin/core/startup.h"
#include "skin/core/utils.h"
#include "skin/forms/composition.h"
#include "skin/graphics/png_graphic.h"

namespace skin {

bool UnPackedFirst = false;
fw::TStringList* mvMemSkinFile = nullptr;

namespace {

// The description being loaded and the unpacked entries of a packed or stored skin. Both live only
// while one load runs; the guard of every load releases them on every way out.
std::unique_ptr<fw::TMemIniFile> SkinFile;
std::unique_ptr<TmvSkinConvertor> sc;

constexpr int kMaxFrames = 4096;

std::unique_ptr<fw::TMemIniFile> NewIni(fw::TStrings* lines) {
    auto ini = std::make_unique<fw::TMemIniFile>("");
    ini->SetCaseSensitive(true);
    if (lines != nullptr) ini->SetStrings(lines);
    return ini;
}

std::string Upper(const std::string& s) {
    return fw::UpperCase(s);
}

bool Contains(const std::string& s, const char* what) {
    return s.find(what) != std::string::npos;
}

// The substring of the 1-based columns from .. to (shorter or empty past the end).
std::string Columns(const std::string& v, int from, int to) {
    const auto start = static_cast<std::size_t>(from - 1);
    if (start >= v.size()) return std::string();
    return v.substr(start, static_cast<std::size_t>(to - from + 1));
}

std::int16_t Clamp16(int v, int lo, int hi) {
    return static_cast<std::int16_t>(std::clamp(v, lo, hi));
}

// Bytes of an image named by a description value: a packed entry whose upper-cased name equals the
// name exactly, or a file (the skin folder in front when the name holds no drive or root).
std::unique_ptr<fw::TMemoryStream> ImageBytes(TsSkinManager* sm, const std::string& name, bool fromPack) {
    if (fromPack) {
        if (!sc) return nullptr;
        for (auto& item : sc->Files) {
            if (Upper(item.Name) == name && item.Data) {
                auto copy = std::make_unique<fw::TMemoryStream>();
                item.Data->SetPosition(0);
                copy->CopyFrom(item.Data.get(), item.Data->Size());
                copy->SetPosition(0);
                return copy;
            }
        }
        return nullptr;
    }
    std::string path = name;
    if (!Contains(name, ":") && (name.empty() || name[0] != '/')) path = sm->SkinGlobals()->SkinPath + name;
    const std::string local = LocalPath(path);
    if (!fw::FileExists(local)) return nullptr;
    auto s = std::make_unique<fw::TMemoryStream>();
    s->LoadFromFile(local);
    s->SetPosition(0);
    return s;
}

// A 32-bit bitmap with every alpha byte 255, made from any bitmap.
void Make32(fw::TBitmap* bmp) {
    if (bmp->Empty()) return;
    if (bmp->PixelFormat() == fw::pf32bit) return;
    bmp->SetPixelFormat(fw::pf32bit);
    for (int y = 0; y < bmp->Height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->Width(); ++x) row[x * 4 + 3] = 255;
    }
}

// The largest image a skin may hold (4096 x 4096): a larger size written in an image's header is
// taken as a damaged image and skipped before any pixel memory is reserved.
constexpr std::int64_t kMaxSkinImagePixels = std::int64_t{4096} * 4096;

std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The size an image file declares (BMP, PNG or JPEG); false when it cannot be told.
bool DeclaredSize(fw::TMemoryStream* data, std::int64_t& w, std::int64_t& h) {
    const auto* d = static_cast<const std::uint8_t*>(data->Memory());
    const auto n = static_cast<std::size_t>(data->Size());
    if (d == nullptr) return false;
    if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
        std::int32_t bw = 0, bh = 0;
        std::memcpy(&bw, d + 18, 4);
        std::memcpy(&bh, d + 22, 4);
        w = bw;
        h = bh < 0 ? -static_cast<std::int64_t>(bh) : bh;
        return true;
    }
    if (n >= 24 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') {
        w = Be32(d + 16);
        h = Be32(d + 20);
        return true;
    }
    if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
        std::size_t i = 2;
        while (i + 9 < n) {
            if (d[i] != 0xFF) return false;
            const std::uint8_t marker = d[i + 1];
            const std::size_t len = (std::size_t{d[i + 2]} << 8) | d[i + 3];
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                h = (d[i + 5] << 8) | d[i + 6];
                w = (d[i + 7] << 8) | d[i + 8];
                return true;
            }
            if (len < 2) return false;
            i += 2 + len;
        }
    }
    return false;
}

bool TooLarge(fw::TMemoryStream* data) {
    std::int64_t w = 0, h = 0;
    return DeclaredSize(data, w, h) && w * h > kMaxSkinImagePixels;
}

std::shared_ptr<fw::TBitmap> DecodeImage(fw::TMemoryStream* data, bool png) {
    auto bmp = std::make_shared<fw::TBitmap>();
    if (TooLarge(data)) return bmp;
    if (png) {
        TPNGGraphic g;
        g.LoadFromStream(data);
        bmp->Assign(&g);
        Make32(bmp.get());
        UpdateTransPixels(bmp.get());
    } else {
        bmp->LoadFromStream(data);
        Make32(bmp.get());
    }
    return bmp;
}

void DeriveWidths(TsMaskData& m) {
    if (m.WL + m.WT + m.WR + m.WB != 0) return;
    if (m.BorderWidth != 0) {
        m.WL = m.WT = m.WR = m.WB = m.BorderWidth;
        return;
    }
    const int frames = std::max<int>(m.ImageCount, 1) * 3;
    const int rows = std::max<int>(m.MaskType + 1, 1) * 3;
    m.WL = m.WR = Clamp16((m.R.right - m.R.left) / frames, 0, 32767);
    m.WT = m.WB = Clamp16((m.R.bottom - m.R.top) / rows, 0, 32767);
}

// A rectangle of the master bitmap, clipped to it.
win::RECT MasterRect(TsSkinManager* sm, int l, int t, int r, int b) {
    const int w = sm->MasterBmp ? sm->MasterBmp->Width() : 0;
    const int h = sm->MasterBmp ? sm->MasterBmp->Height() : 0;
    win::RECT rc{std::clamp(l, 0, w), std::clamp(t, 0, h), std::clamp(r, 0, w), std::clamp(b, 0, h)};
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    return rc;
}

// One image value of the description; true when a mask was appended.
void LoadImageValue(TsSkinManager* sm, const std::string& section, const std::string& key,
                    const std::string& v) {
    if (v.empty()) return;
    const char marker = v[0];
    if (marker == '^' || marker == '@' || marker == '~') {
        TsMaskData m;
        m.SectionName = section;
        m.KeyName = key;
        m.Manager = sm;
        const int l = SkinStrToInt(Columns(v, 2, 5));
        const int t = SkinStrToInt(Columns(v, 7, 10));
        const int r = SkinStrToInt(Columns(v, 12, 15));
        const int b = SkinStrToInt(Columns(v, 17, 20));
        if (marker == '^') {
            m.ImgType = itisaBorder;
            m.WL = Clamp16(SkinStrToInt(Columns(v, 22, 25)), 0, 32767);
            m.WT = Clamp16(SkinStrToInt(Columns(v, 27, 30)), 0, 32767);
            m.WR = Clamp16(SkinStrToInt(Columns(v, 32, 35)), 0, 32767);
            m.WB = Clamp16(SkinStrToInt(Columns(v, 37, 40)), 0, 32767);
            m.ImageCount = Clamp16(SkinStrToInt(Columns(v, 42, 42)), 0, kMaxFrames);
            m.MaskType = Clamp16(SkinStrToInt(Columns(v, 44, 44)), 0, kMaxFrames);
            m.DrawMode = Clamp16(SkinStrToInt(Columns(v, 46, 46)), -32768, 32767);
            m.BorderWidth = Clamp16(SkinStrToInt(Columns(v, 48, 48)), 0, 32767);
        } else if (marker == '@') {
            m.ImgType = itisaGlyph;
            m.ImageCount = Clamp16(SkinStrToInt(Columns(v, 22, 22)), 0, kMaxFrames);
            m.MaskType = Clamp16(SkinStrToInt(Columns(v, 24, 24)), 0, kMaxFrames);
        } else {
            m.ImgType = itisaTexture;
            m.ImageCount = 1;
            m.DrawMode = Clamp16(SkinStrToInt(Columns(v, 22, 23)), -32768, 32767);
            m.MaskType = v.size() > 24 ? Clamp16(SkinStrToInt(Columns(v, 25, 25)), 0, kMaxFrames) : 0;
        }
        m.R = MasterRect(sm, l, t, r, b);
        if (marker == '^') DeriveWidths(m);
        sm->Masks.push_back(std::move(m));
        return;
    }
    if (marker == '!') {
        const TSysCharSet bang = CharSet("!");
        const int words = WordCount(v, bang);
        const std::string file = ExtractWord(1, v, bang);
        const bool png = Contains(file, ".PNG");
        if (!Contains(file, ".BMP") && !png) return;
        auto data = ImageBytes(sm, file, sm->IsPacked);
        if (!data) return;
        auto bmp = DecodeImage(data.get(), png && !Contains(file, ".BMP"));
        if (bmp->Width() < 1) return;
        auto word = [&](int n) { return SkinStrToIntLenient(ExtractWord(n, v, bang)); };
        TsMaskData m;
        m.Bmp = bmp;
        m.SectionName = section;
        m.KeyName = key;
        m.Manager = sm;
        const int kind = word(4);
        m.ImgType = kind < 0 ? itisaBorder : mvImgTypes[static_cast<std::size_t>(std::min(kind, 4))];
        m.R = {0, 0, bmp->Width(), bmp->Height()};
        m.ImageCount = Clamp16(word(2), 0, kMaxFrames);
        m.MaskType = Clamp16(word(3), 0, kMaxFrames);
        if (words > 4) {
            m.WL = Clamp16(word(5), 0, 32767);
            m.WT = Clamp16(word(6), 0, 32767);
            m.WR = Clamp16(word(7), 0, 32767);
            m.WB = Clamp16(word(8), 0, 32767);
        }
        if (m.WL + m.WT + m.WR + m.WB == 0) DeriveWidths(m);
        m.DrawMode = words > 8 ? Clamp16(word(9), -32768, 32767) : 1;
        sm->Masks.push_back(std::move(m));
        return;
    }
    if (Contains(v, "#") && v != "#") {
        // Groups are parenthesised (numbers inside separated by spaces or commas) or, without
        // parentheses, separated by spaces.
        const TSysCharSet numbers = CharSet(" ,");
        std::vector<std::string> parts;
        if (Contains(v, "(")) {
            const TSysCharSet parens = CharSet("()");
            for (int n = 1; n <= WordCount(v, parens); ++n) {
                std::string w = ExtractWord(n, v, parens);
                if (w.find_first_not_of(' ') != std::string::npos) parts.push_back(std::move(w));
            }
        } else {
            const TSysCharSet spaces = CharSet(" ");
            for (int n = 1; n <= WordCount(v, spaces); ++n) parts.push_back(ExtractWord(n, v, spaces));
        }
        const std::string rect = parts.size() > 1 ? parts[1] : std::string();
        const std::string opts = parts.size() > 2 ? parts[2] : std::string();
        auto num = [&](const std::string& g, int n) {
            return SkinStrToIntLenient(ExtractWord(n, g, numbers));
        };
        const int optCount = WordCount(opts, numbers);
        TsMaskData m;
        m.SectionName = Upper(section);
        m.KeyName = Upper(key);
        m.Manager = sm;
        m.ImgType = itisaBorder;
        m.R = MasterRect(sm, num(rect, 1), num(rect, 2), num(rect, 3), num(rect, 4));
        m.ImageCount = Clamp16(num(opts, 1), 1, kMaxFrames);
        m.MaskType = Clamp16(num(opts, 2), 0, kMaxFrames);
        m.BorderWidth = optCount >= 3 ? Clamp16(SkinStrToInt(ExtractWord(3, opts, numbers)), 0, 32767) : 0;
        m.DrawMode = optCount >= 4 ? Clamp16(SkinStrToInt(ExtractWord(4, opts, numbers)), -32768, 32767) : 1;
        DeriveWidths(m);
        sm->Masks.push_back(std::move(m));
        return;
    }
    const std::string upper = Upper(v);
    if (Contains(upper, ".BMP")) {
        auto data = ImageBytes(sm, upper, sm->IsPacked);
        if (!data) return;
        auto bmp = DecodeImage(data.get(), false);
        if (bmp->Width() < 1) return;
        TsMaskData m;
        m.Bmp = bmp;
        m.SectionName = Upper(section);
        m.KeyName = Upper(key);
        m.Manager = sm;
        m.ImgType = itisaBorder;
        m.R = {0, 0, bmp->Width(), bmp->Height()};
        m.ImageCount = 3;
        m.MaskType = 1;
        m.DrawMode = 0;
        m.WL = m.WR = Clamp16(bmp->Width() / 9, 0, 32767);
        m.WT = m.WB = Clamp16(bmp->Height() / 6, 0, 32767);
        sm->Masks.push_back(std::move(m));
    }
}

// The JPEG of a texture value, or null.
std::shared_ptr<fw::TJPEGImage> LoadJpeg(TsSkinManager* sm, const std::string& value, bool fromPack) {
    auto data = ImageBytes(sm, value, fromPack);
    if (!data || TooLarge(data.get())) return nullptr;
    auto jpeg = std::make_shared<fw::TJPEGImage>();
    jpeg->LoadFromStream(data.get());
    if (jpeg->Width() < 1) return nullptr;
    return jpeg;
}

void AddJpegTexture(TsSkinManager* sm, const std::string& section, const std::string& key,
                    std::shared_ptr<fw::TJPEGImage> jpeg, bool alwaysPattern) {
    const std::int64_t pixels = static_cast<std::int64_t>(jpeg->Width()) * jpeg->Height();
    if (alwaysPattern || pixels >= 900000) {
        sm->Patterns.push_back(TsPatternData{std::move(jpeg), Upper(section), Upper(key)});
        return;
    }
    auto bmp = std::make_shared<fw::TBitmap>();
    bmp->SetPixelFormat(fw::pf32bit);
    bmp->SetSize(jpeg->Width(), jpeg->Height());
    bmp->Canvas()->Draw(0, 0, jpeg.get());
    for (int y = 0; y < bmp->Height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->Width(); ++x) row[x * 4 + 3] = 255;
    }
    TsMaskData m;
    m.Bmp = bmp;
    m.SectionName = Upper(section);
    m.KeyName = Upper(key);
    m.Manager = sm;
    m.ImgType = itisaTexture;
    m.ImageCount = 1;
    sm->Masks.push_back(std::move(m));
}

// ---- Section records -------------------------------------------------------------------------

struct TInheritReader {
    fw::TMemIniFile* ini;
    int maxSteps;

    std::string Parent(const std::string& s) const { return ini->ReadString(s, "PARENTCLASS", "?"); }
    bool Follow(const std::string& s, const std::string& p) const { return !p.empty() && p != "?" && p != s; }

    int RawInt(const std::string& s, const std::string& k, int steps) const {
        int v = ini->ReadInteger(s, k, -1);
        if (v != -1) return v;
        const std::string p = Parent(s);
        if (steps > 0 && Follow(s, p)) {
            v = RawInt(p, k, steps - 1);
            if (v != -1) v = static_cast<int>(fw::ColorToRGB(static_cast<fw::TColor>(v)));
        }
        return v;
    }
    int Int(const std::string& s, const std::string& k, int def) const {
        const int v = RawInt(s, k, maxSteps);
        return v == -1 ? def : v;
    }
    std::string RawText(const std::string& s, const std::string& k, int steps) const {
        std::string v = ini->ReadString(s, k, "?");
        if (v != "?") return v;
        const std::string p = Parent(s);
        if (steps > 0 && Follow(s, p)) return RawText(p, k, steps - 1);
        return v;
    }
    std::string Text(const std::string& s, const std::string& k, const std::string& def) const {
        std::string v = RawText(s, k, maxSteps);
        return v == "?" ? def : v;
    }
    bool Bool(const std::string& s, const std::string& k) const {
        const std::string v = Upper(Text(s, k, "0"));
        return v == "1" || v == "TRUE";
    }
};

std::int32_t ToRGB(int v) {
    return static_cast<std::int32_t>(fw::ColorToRGB(static_cast<fw::TColor>(v)));
}

void SetGradient(std::string text, std::string& data, TsGradArray& array, std::int32_t& percent) {
    data = std::move(text);
    array.clear();
    if (data.size() < 2)
        percent = 0;
    else
        PrepareGradArray(data, array);
}

void AssembleProps(TsGeneralData& g) {
    TsGenState& n = g.Props[0];
    n.Color = g.Color;
    n.FontColor = g.FontColor;
    n.GlowColor = g.GlowColor;
    n.GlowSize = g.GlowSize;
    n.GradientPercent = g.GradientPercent;
    n.GradientData = g.GradientData;
    n.GradientArray = g.GradientArray;
    n.ImagePercent = g.ImagePercent;
    n.Transparency = g.Transparency;
}

void AssembleHotProps(TsGeneralData& g) {
    TsGenState& h = g.Props[1];
    h.Color = g.HotColor;
    h.FontColor = g.HotFontColor;
    h.GlowColor = g.HotGlowColor;
    h.GlowSize = g.HotGlowSize;
    h.GradientPercent = g.HotGradientPercent;
    h.GradientData = g.HotGradientData;
    h.GradientArray = g.HotGradientArray;
    h.ImagePercent = g.HotImagePercent;
    h.Transparency = g.HotTransparency;
}

TsGeneralData ReadSection(const TInheritReader& rd, const std::string& s) {
    TsGeneralData g;
    g.SectionName = s;
    g.ParentClass = rd.ini->ReadString(s, "PARENTCLASS", "");
    g.Color = ToRGB(rd.Int(s, "COLOR", 0xFFFFFF));
    g.ReservedBoolean = rd.Bool(s, "RESERVEDBOOLEAN");
    g.GiveOwnFont = rd.Bool(s, "GIVEOWNFONT");
    g.Glow = rd.Int(s, "GLOW", 0);
    g.GlowMargin = rd.Int(s, "GLOWMARGIN", 0);
    g.FontColor.Color = rd.Int(s, "FONTCOLOR", 0);
    g.FontColor.Left = rd.Int(s, "TCLEFT", -1);
    g.FontColor.Top = rd.Int(s, "TCTOP", -1);
    g.FontColor.Right = rd.Int(s, "TCRIGHT", -1);
    g.FontColor.Bottom = rd.Int(s, "TCBOTTOM", -1);
    g.Transparency = rd.Int(s, "TRANSPARENCY", 0);
    g.GradientPercent = rd.Int(s, "GRADIENTPERCENT", 0);
    g.ImagePercent = rd.Int(s, "IMAGEPERCENT", 0);
    SetGradient(rd.Text(s, "GRADIENTDATA", " "), g.GradientData, g.GradientArray, g.GradientPercent);
    g.ShowFocus = rd.Bool(s, "SHOWFOCUS");
    g.FadingEnabled = rd.Bool(s, "FADINGENABLED");
    g.FadingIterations = rd.Int(s, "FADINGITERATIONS", 5);
    g.GlowColor = ToRGB(rd.Int(s, "GCOL", 0xFFFFFF));
    g.GlowSize = static_cast<std::uint8_t>(rd.Int(s, "GSIZE", 0));
    AssembleProps(g);
    g.States = rd.Int(s, "STATES", 4);
    if (g.States < 2) {
        g.Props[1] = g.Props[0];
        return g;
    }
    g.HotFontColor.Color = rd.Int(s, "HOTFONTCOLOR", 0);
    g.HotFontColor.Left = rd.Int(s, "HOTTCLEFT", -1);
    g.HotFontColor.Top = rd.Int(s, "HOTTCTOP", -1);
    g.HotFontColor.Right = rd.Int(s, "HOTTCRIGHT", -1);
    g.HotFontColor.Bottom = rd.Int(s, "HOTTCBOTTOM", -1);
    g.HotGlowColor = ToRGB(rd.Int(s, "HGCOL", 0xFFFFFF));
    g.HotGlowSize = static_cast<std::uint8_t>(rd.Int(s, "HGSIZE", 0));
    g.HotColor = rd.Int(s, "HOTCOLOR", 0xFFFFFF);
    g.HotTransparency = rd.Int(s, "HOTTRANSPARENCY", 0);
    g.HotGradientPercent = rd.Int(s, "HOTGRADIENTPERCENT", 0);
    SetGradient(rd.Text(s, "HOTGRADIENTDATA", ""), g.HotGradientData, g.HotGradientArray,
                g.HotGradientPercent);
    g.HotImagePercent = rd.Int(s, "HOTIMAGEPERCENT", 0);
    AssembleHotProps(g);
    return g;
}

// Sections of the manager's common text that the skin lacks.
void AddCommonSections(TsSkinManager* sm) {
    fw::TStringList* lines = sm->CommonSections();
    if (lines == nullptr || lines->Count() == 0) return;
    fw::TStringList sections;
    GetIniSections(lines, &sections);
    struct Guard {
        fw::TStringList* s;
        ~Guard() { FreeIniSections(s); }
    } guard{&sections};
    for (int i = 0; i < sections.Count(); ++i) {
        const std::string name = sections.Strings(i);
        const bool exists = std::any_of(sm->Sections.begin(), sm->Sections.end(),
                                        [&](const TsGeneralData& g) { return g.SectionName == name; });
        if (exists) continue;
        TsGeneralData g;
        g.SectionName = name;
        g.ParentClass = Upper(ReadIniString(lines, &sections, name, "PARENTCLASS", "-1"));
        int p = -1;
        for (std::size_t j = 0; j < sm->Sections.size(); ++j)
            if (Upper(sm->Sections[j].SectionName) == g.ParentClass) {
                p = static_cast<int>(j);
                break;
            }
        const TsGeneralData* parent = p >= 0 ? &sm->Sections[static_cast<std::size_t>(p)] : nullptr;
        auto integer = [&](const char* key, int def, std::int32_t TsGeneralData::*field, int builtin) {
            const int v = ReadIniInteger(lines, &sections, name, key, def);
            if (v != -1) return static_cast<std::int32_t>(v);
            return parent ? parent->*field : builtin;
        };
        auto fontInt = [&](const char* key, TsFontColor TsGeneralData::*rec, std::int32_t TsFontColor::*field,
                           int builtin) {
            const int v = ReadIniInteger(lines, &sections, name, key, -1);
            if (v != -1) return static_cast<std::int32_t>(v);
            return parent ? (parent->*rec).*field : builtin;
        };
        auto byteInt = [&](const char* key, std::uint8_t TsGeneralData::*field) {
            const int v = ReadIniInteger(lines, &sections, name, key, 0);
            if (v != -1) return static_cast<std::uint8_t>(v);
            return parent ? parent->*field : std::uint8_t{0};
        };
        auto text = [&](const char* key, std::string TsGeneralData::*field, const std::string& builtin) {
            const std::string v = ReadIniString(lines, &sections, name, key, "?");
            if (v != "?") return v;
            return parent ? parent->*field : builtin;
        };
        auto boolean = [&](const char* key, bool TsGeneralData::*field) {
            const std::string v = ReadIniString(lines, &sections, name, key, "?");
            if (v != "?") {
                const std::string u = Upper(v);
                return u == "1" || u == "TRUE";
            }
            return parent ? parent->*field : false;
        };
        g.Color = integer("COLOR", -1, &TsGeneralData::Color, 0xFFFFFF);
        g.ReservedBoolean = boolean("RESERVEDBOOLEAN", &TsGeneralData::ReservedBoolean);
        g.GiveOwnFont = boolean("GIVEOWNFONT", &TsGeneralData::GiveOwnFont);
        g.Glow = integer("GLOW", 0, &TsGeneralData::Glow, 0);
        g.GlowMargin = integer("GLOWMARGIN", 0, &TsGeneralData::GlowMargin, 0);
        g.FontColor.Color = fontInt("FONTCOLOR", &TsGeneralData::FontColor, &TsFontColor::Color, 0);
        g.FontColor.Left = fontInt("TCLEFT", &TsGeneralData::FontColor, &TsFontColor::Left, -1);
        g.FontColor.Top = fontInt("TCTOP", &TsGeneralData::FontColor, &TsFontColor::Top, -1);
        g.FontColor.Right = fontInt("TCRIGHT", &TsGeneralData::FontColor, &TsFontColor::Right, -1);
        g.FontColor.Bottom = fontInt("TCBOTTOM", &TsGeneralData::FontColor, &TsFontColor::Bottom, -1);
        g.Transparency = integer("TRANSPARENCY", -1, &TsGeneralData::Transparency, 0);
        g.GradientPercent = integer("GRADIENTPERCENT", -1, &TsGeneralData::GradientPercent, 0);
        g.ImagePercent = integer("IMAGEPERCENT", -1, &TsGeneralData::ImagePercent, 0);
        SetGradient(text("GRADIENTDATA", &TsGeneralData::GradientData, " "), g.GradientData, g.GradientArray,
                    g.GradientPercent);
        g.ShowFocus = boolean("SHOWFOCUS", &TsGeneralData::ShowFocus);
        g.FadingEnabled = boolean("FADINGENABLED", &TsGeneralData::FadingEnabled);
        g.FadingIterations = integer("FADINGITERATIONS", -1, &TsGeneralData::FadingIterations, 5);
        g.GlowColor = integer("GCOL", -1, &TsGeneralData::GlowColor, 0xFFFFFF);
        g.GlowSize = byteInt("GSIZE", &TsGeneralData::GlowSize);
        AssembleProps(g);
        g.States = 4;
        g.HotFontColor.Color = fontInt("HOTFONTCOLOR", &TsGeneralData::HotFontColor, &TsFontColor::Color, 0);
        g.HotFontColor.Left = fontInt("HOTTCLEFT", &TsGeneralData::HotFontColor, &TsFontColor::Left, -1);
        g.HotFontColor.Top = fontInt("HOTTCTOP", &TsGeneralData::HotFontColor, &TsFontColor::Top, -1);
        g.HotFontColor.Right = fontInt("HOTTCRIGHT", &TsGeneralData::HotFontColor, &TsFontColor::Right, -1);
        g.HotFontColor.Bottom =
            fontInt("HOTTCBOTTOM", &TsGeneralData::HotFontColor, &TsFontColor::Bottom, -1);
        g.HotGlowColor = integer("HGCOL", -1, &TsGeneralData::HotGlowColor, 0xFFFFFF);
        g.HotGlowSize = byteInt("HGSIZE", &TsGeneralData::HotGlowSize);
        g.HotColor = integer("HOTCOLOR", -1, &TsGeneralData::HotColor, 0xFFFFFF);
        g.HotTransparency = integer("HOTTRANSPARENCY", -1, &TsGeneralData::HotTransparency, 0);
        g.HotGradientPercent = integer("HOTGRADIENTPERCENT", -1, &TsGeneralData::HotGradientPercent, 0);
        SetGradient(text("HOTGRADIENTDATA", &TsGeneralData::HotGradientData, ""), g.HotGradientData,
                    g.HotGradientArray, g.HotGradientPercent);
        g.HotImagePercent = integer("HOTIMAGEPERCENT", -1, &TsGeneralData::HotImagePercent, 0);
        AssembleHotProps(g);
        sm->Sections.push_back(std::move(g));
    }
}

std::int16_t Trunc16(int v) {
    return static_cast<std::int16_t>(v);
}

}  // namespace

fw::TMemIniFile* CurrentSkinFile() {
    return SkinFile.get();
}

std::shared_ptr<fw::TBitmap> LoadSkinBitmapFile(const std::string& path) {
    fw::TMemoryStream s;
    s.LoadFromFile(path);
    s.SetPosition(0);
    return DecodeImage(&s, false);
}

std::shared_ptr<fw::TJPEGImage> LoadSkinJpegFile(const std::string& path) {
    auto jpeg = std::make_shared<fw::TJPEGImage>();
    fw::TMemoryStream s;
    s.LoadFromFile(path);
    s.SetPosition(0);
    if (!TooLarge(&s)) jpeg->LoadFromStream(&s);
    return jpeg;
}

// ---- TsSkinManager: loading steps ----------------------------------------------------------------

void TsSkinManager::FreeBitmaps() {
    while (!Masks.empty()) Masks.pop_back();
    MasterBmp.reset();
}

void TsSkinManager::FreeJpegs() {
    while (!Patterns.empty()) Patterns.pop_back();
}

void TsSkinManager::LoadAllMasks() {
    FreeBitmaps();
    MasterBmp = std::make_unique<fw::TBitmap>();
    if (SkinFile) {
        const std::string master = SkinFile->ReadString("GLOBALINFO", "MASTERBITMAP", "");
        if (!master.empty()) {
            auto data = ImageBytes(this, master, IsPacked);
            if (data && !TooLarge(data.get())) MasterBmp->LoadFromStream(data.get());
        }
        Make32(MasterBmp.get());
        MasterBmp->SetTransparentColor(0xFF00FF);
        MasterBmp->SetTransparentMode(fw::tmFixed);
        MasterBmp->DIBNeeded();

        fw::TStringList sections, keys;
        SkinFile->ReadSections(&sections);
        for (int i = 0; i < sections.Count(); ++i) {
            const std::string s = sections.Strings(i);
            SkinFile->ReadSection(s, &keys);
            for (int k = 0; k < keys.Count(); ++k) {
                const std::string key = keys.Strings(k);
                if (s == "GLOBALINFO" && key == "MASTERBITMAP") continue;
                LoadImageValue(this, s, key, SkinFile->ReadString(s, key, ""));
            }
        }
        return;
    }
    // No description: the common text names own bitmap files only.
    if (commonSections_->Count() == 0) return;
    auto common = NewIni(commonSections_.get());
    fw::TStringList sections, keys;
    common->ReadSections(&sections);
    for (int i = 0; i < sections.Count(); ++i) {
        const std::string s = sections.Strings(i);
        if (Upper(s) == "GLOBALINFO") continue;
        common->ReadSection(s, &keys);
        for (int k = 0; k < keys.Count(); ++k) {
            const std::string v = Upper(common->ReadString(s, keys.Strings(k), "-"));
            if (!Contains(v, ".BMP")) continue;
            auto data = ImageBytes(this, v, false);
            if (!data) continue;
            auto bmp = DecodeImage(data.get(), false);
            if (bmp->Width() < 1) continue;
            TsMaskData m;
            m.Bmp = bmp;
            m.SectionName = Upper(s);
            m.KeyName = Upper(keys.Strings(k));
            m.Manager = this;
            m.R = {0, 0, bmp->Width(), bmp->Height()};
            m.ImageCount = 1;
            DeriveWidths(m);
            Masks.push_back(std::move(m));
        }
    }
}

void TsSkinManager::LoadAllPatterns() {
    FreeJpegs();
    auto scan = [&](fw::TMemIniFile* ini, bool common) {
        fw::TStringList sections, keys;
        ini->ReadSections(&sections);
        for (int i = 0; i < sections.Count(); ++i) {
            const std::string s = sections.Strings(i);
            ini->ReadSection(s, &keys);
            for (int k = 0; k < keys.Count(); ++k) {
                const std::string v = Upper(ini->ReadString(s, keys.Strings(k), "-"));
                if (!Contains(v, ".JPG") && !Contains(v, ".JPEG")) continue;
                auto jpeg = LoadJpeg(this, v, common ? false : IsPacked);
                if (jpeg) AddJpegTexture(this, s, keys.Strings(k), std::move(jpeg), common);
            }
        }
    };
    if (SkinFile) scan(SkinFile.get(), false);
    if (commonSections_->Count() > 0) {
        auto common = NewIni(commonSections_.get());
        scan(common.get(), true);
    }
}

void TsSkinManager::LoadAllGeneralData() {
    if (SkinFile) {
        fw::TMemIniFile* ini = SkinFile.get();
        TsSkinData& d = *skinGlobals_;
        d.Version = ini->ReadFloat("GLOBALINFO", "VERSION", 0);
        d.Author = ini->ReadString("GLOBALINFO", "AUTHOR", "");
        d.Description = ini->ReadString("GLOBALINFO", "DESCRIPTION", "");
        d.BorderWidth = Trunc16(ini->ReadInteger("GLOBALINFO", "BORDERWIDTH", 4));
        d.TitleHeight = Trunc16(ini->ReadInteger("GLOBALINFO", "TITLEHEIGHT", 30));
        d.MaxHeight = Trunc16(ini->ReadInteger("GLOBALINFO", "MAXHEIGHT", 0));
        if (d.MaxHeight == 0) d.MaxHeight = d.TitleHeight;
        d.FormOffset =
            Trunc16(ini->ReadInteger("GLOBALINFO", "FORMOFFSET", win::GetSystemMetrics(win::SM_CXFRAME)));
        d.AlignOffset = Trunc16(ini->ReadInteger("GLOBALINFO", "ALIGNOFFSET", 0));
        d.CenterOffset = Trunc16(ini->ReadInteger("GLOBALINFO", "CENTEROFFSET", 0));
        d.BorderMode = Trunc16(ini->ReadInteger("GLOBALINFO", "BORDERMODE", 0));
        d.Shadow1Color = ini->ReadInteger("GLOBALINFO", "SHADOW1COLOR", 0);
        d.Shadow1Offset = Trunc16(SkinStrToInt(ini->ReadString("GLOBALINFO", "SHADOW1OFFSET", "0")));
        d.Shadow1Blur = Trunc16(SkinStrToInt(ini->ReadString("GLOBALINFO", "SHADOW1BLUR", "-1")));
        d.Shadow1Transparency =
            Trunc16(SkinStrToInt(ini->ReadString("GLOBALINFO", "SHADOW1TRANSPARENCY", "0")));
        d.BISpace = Trunc16(ini->ReadInteger("GLOBALINFO", "BISPACE", 0));
        d.BIVAlign = Trunc16(ini->ReadInteger("GLOBALINFO", "BIVALIGN", 0));
        d.BIRight = Trunc16(ini->ReadInteger("GLOBALINFO", "BIRIGHT", 0));
        d.BILeft = Trunc16(ini->ReadInteger("GLOBALINFO", "BILEFT", 0));
        d.BITop = Trunc16(ini->ReadInteger("GLOBALINFO", "BITOP", 0));
        d.BorderColor = ini->ReadInteger("GLOBALINFO", "BORDERCOLOR", 0);
        d.BIKeepHue = Trunc16(ini->ReadInteger("GLOBALINFO", "BIKEEPHUE", 0));
        d.BIConCloseGlow = Trunc16(SkinStrToInt(ini->ReadString("GLOBALINFO", "BICONCLOSEGLOW", "0")));
        d.BIConCloseGlowMargin =
            Trunc16(SkinStrToInt(ini->ReadString("GLOBALINFO", "BICONCLOSEGLOWMARGIN", "0")));
        d.BIConMaxGlow = Trunc16(SkinStrToInt(ini->ReadString("GLOBALINFO", "BICONMAXGLOW", "0")));
        d.BIConMaxGlowMargin =
            Trunc16(SkinStrToInt(ini->ReadString("GLOBALINFO", "BICONMAXGLOWMARGIN", "0")));
        d.BIConMinGlow = Trunc16(SkinStrToInt(ini->ReadString("GLOBALINFO", "BICONMINGLOW", "0")));
        d.BIConMinGlowMargin =
            Trunc16(SkinStrToInt(ini->ReadString("GLOBALINFO", "BICONMINGLOWMARGIN", "0")));
        CheckVersion();

        Sections.clear();
        fw::TStringList names;
        ini->ReadSections(&names);
        const TInheritReader rd{ini, names.Count()};
        for (int i = 0; i < names.Count(); ++i) Sections.push_back(ReadSection(rd, names.Strings(i)));
    }
    AddCommonSections(this);
    InitMaskIndexes();
    ChangeSkinHue(this, hueOffset_);
    ChangeSkinSaturation(this, saturation_);
}

// ---- Constant indexes and shadows ------------------------------------------------------------------

void TsSkinManager::InitMaskIndexes() {
    for (std::size_t i = 0; i < Sections.size(); ++i) {
        if (static_cast<int>(i) == ConstIndexes.IndexGlobalInfo) continue;
        TsGeneralData& g = Sections[i];
        const int idx = static_cast<int>(i);
        g.BorderIndex = GetMaskIndex(idx, g.SectionName, "BORDERSMASK");
        g.ImgTopLeft = GetMaskIndex(idx, g.SectionName, "IMGTOPLEFT");
        g.ImgTopRight = GetMaskIndex(idx, g.SectionName, "IMGTOPRIGHT");
        g.ImgBottomLeft = GetMaskIndex(idx, g.SectionName, "IMGBTMLEFT");
        g.ImgBottomRight = GetMaskIndex(idx, g.SectionName, "IMGBTMRIGHT");
    }
}

void TsSkinManager::InitConstantIndexes() {
    TConstantSkinData& c = ConstIndexes;
    auto sec = [&](const char* name) { return static_cast<std::int16_t>(GetSkinIndex(name)); };
    auto mask = [&](int index, const char* section, const char* key) {
        return static_cast<std::int16_t>(GetMaskIndex(index, section, key));
    };
    c.IndexGlobalInfo = sec("GLOBALINFO");
    if (c.IndexGlobalInfo >= 0) {
        c.ExBorder = mask(c.IndexGlobalInfo, "GLOBALINFO", "EXBORDER");
        c.CheckBoxChecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "BOXCHECKED");
        c.CheckBoxUnchecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "BOXUNCHECKED");
        c.CheckBoxGrayed = mask(c.IndexGlobalInfo, "GLOBALINFO", "BOXGRAYED");
        c.RadioChecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "RADIOCHECKED");
        c.RadioUnchecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "RADIOUNCHECKED");
        c.RadioGrayed = mask(c.IndexGlobalInfo, "GLOBALINFO", "RADIOGRAYED");
        c.SmallCheckBoxChecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "SMALLCHECKED");
        c.SmallCheckBoxUnchecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "SMALLUNCHECKED");
        c.SmallCheckBoxGrayed = mask(c.IndexGlobalInfo, "GLOBALINFO", "SMALLGRAYED");
    } else {
        c.ExBorder = c.CheckBoxChecked = c.CheckBoxUnchecked = c.CheckBoxGrayed = -1;
        c.RadioChecked = c.RadioUnchecked = c.RadioGrayed = -1;
        c.SmallCheckBoxChecked = c.SmallCheckBoxUnchecked = c.SmallCheckBoxGrayed = -1;
    }
    // Four sections with their border masks and, for the scroll buttons, textures and glyphs.
    c.IndexTabTop = sec("TABTOP");
    c.IndexTabBottom = sec("TABBOTTOM");
    c.IndexTabLeft = sec("TABLEFT");
    c.IndexTabRight = sec("TABRIGHT");
    c.MaskTabTop = mask(c.IndexTabTop, "TABTOP", "BORDERSMASK");
    c.MaskTabBottom = mask(c.IndexTabBottom, "TABBOTTOM", "BORDERSMASK");
    c.MaskTabLeft = mask(c.IndexTabLeft, "TABLEFT", "BORDERSMASK");
    c.MaskTabRight = mask(c.IndexTabRight, "TABRIGHT", "BORDERSMASK");

    const char* scroll[4] = {"SCROLLBTNTOP", "SCROLLBTNBOTTOM", "SCROLLBTNLEFT", "SCROLLBTNRIGHT"};
    std::int16_t* scrollIndex[4] = {&c.IndexScrollTop, &c.IndexScrollBottom, &c.IndexScrollLeft,
                                    &c.IndexScrollRight};
    std::int16_t* scrollMask[4] = {&c.MaskScrollTop, &c.MaskScrollBottom, &c.MaskScrollLeft,
                                   &c.MaskScrollRight};
    std::int16_t* scrollTex[4] = {&c.ScrollTextureTop, &c.ScrollTextureBottom, &c.ScrollTextureLeft,
                                  &c.ScrollTextureRight};
    std::int16_t* scrollHot[4] = {&c.ScrollHotTextureTop, &c.ScrollHotTextureBottom, &c.ScrollHotTextureLeft,
                                  &c.ScrollHotTextureRight};
    std::int16_t* scrollGlyph[4] = {&c.ScrollGlyphTop, &c.ScrollGlyphBottom, &c.ScrollGlyphLeft,
                                    &c.ScrollGlyphRight};
    for (int i = 0; i < 4; ++i) {
        *scrollIndex[i] = sec(scroll[i]);
        *scrollMask[i] = mask(*scrollIndex[i], scroll[i], "BORDERSMASK");
        *scrollTex[i] = mask(*scrollIndex[i], scroll[i], "PATTERN");
        *scrollHot[i] = mask(*scrollIndex[i], scroll[i], "HOTPATTERN");
        *scrollGlyph[i] = mask(*scrollIndex[i], scroll[i], "GLYPHMASK");
    }
    c.IndexSliderVert = sec("SCROLLSLIDERV");
    c.IndexSliderHorz = sec("SCROLLSLIDERH");
    c.MaskSliderVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "BORDERSMASK");
    c.MaskSliderHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "BORDERSMASK");
    c.SliderGlyphVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "GLYPHMASK");
    c.SliderGlyphHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "GLYPHMASK");
    c.SliderTextureHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "PATTERN");
    c.SliderHotTextureHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "HOTPATTERN");
    c.SliderTextureVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "PATTERN");
    c.SliderHotTextureVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "HOTPATTERN");

    const char* bars[4] = {"SCROLLBAR1H", "SCROLLBAR1V", "SCROLLBAR2H", "SCROLLBAR2V"};
    std::int16_t* barIndex[4] = {&c.IndexScrollBar1H, &c.IndexScrollBar1V, &c.IndexScrollBar2H,
                                 &c.IndexScrollBar2V};
    std::int16_t* barMask[4] = {&c.MaskScrollBar1H, &c.MaskScrollBar1V, &c.MaskScrollBar2H,
                                &c.MaskScrollBar2V};
    std::int16_t* barTex[4] = {&c.ScrollBarTexture1H, &c.ScrollBarTexture1V, &c.ScrollBarTexture2H,
                               &c.ScrollBarTexture2V};
    std::int16_t* barHot[4] = {&c.ScrollBarHotTexture1H, &c.ScrollBarHotTexture1V, &c.ScrollBarHotTexture2H,
                               &c.ScrollBarHotTexture2V};
    for (int i = 0; i < 4; ++i) {
        *barIndex[i] = sec(bars[i]);
        *barMask[i] = mask(*barIndex[i], bars[i], "BORDERSMASK");
        *barTex[i] = mask(*barIndex[i], bars[i], "PATTERN");
        *barHot[i] = mask(*barIndex[i], bars[i], "HOTPATTERN");
    }
    c.ComboBtnIndex = GetSkinIndex("COMBOBTN");
    c.ComboBtnBorder = GetMaskIndex("COMBOBTN", "BORDERSMASK");
    c.ComboBtnTexture = GetTextureIndex(c.ComboBtnIndex, "COMBOBTN", "PATTERN");
    c.ComboBtnHotTexture = GetTextureIndex(c.ComboBtnIndex, "COMBOBTN", "HOTPATTERN");
    c.ComboGlyph = GetMaskIndex("COMBOBOX", "GLYPHMASK");
    InitMaskIndexes();
    CheckShadows();
}

namespace {

// A 32-bit copy of one W x H frame of an image (its own bitmap, or the master bitmap at its rectangle).
std::unique_ptr<TPNGGraphic> CopyFrame(TsSkinManager* sm, const TsMaskData& m, int frame, int w, int h) {
    auto png = std::make_unique<TPNGGraphic>();
    png->SetPixelFormat(fw::pf32bit);
    png->SetSize(w, h);
    fw::TBitmap* src = m.Bmp ? m.Bmp.get() : sm->MasterBmp.get();
    if (src == nullptr || w <= 0 || h <= 0) return png;
    const int sx = (m.Bmp ? 0 : m.R.left) + frame * w;
    const int sy = m.Bmp ? 0 : m.R.top;
    const int sw = src->Width();
    const int sh = src->Height();
    if (src->PixelFormat() != fw::pf32bit) return png;
    for (int y = 0; y < h; ++y) {
        auto* dst = static_cast<std::uint32_t*>(png->ScanLine(y));
        const int yy = sy + y;
        if (yy < 0 || yy >= sh) continue;
        const auto* row = static_cast<const std::uint32_t*>(src->ScanLine(yy));
        for (int x = 0; x < w; ++x) {
            const int xx = sx + x;
            if (xx >= 0 && xx < sw) dst[x] = row[xx];
        }
    }
    return png;
}

}  // namespace

void TsSkinManager::CheckShadows() {
    if (!active_ || !GetExtendedBorders()) {
        ShadowMargins = {0, 0, 0, 0};
        return;
    }
    ShadowImageA = std::make_unique<TPNGGraphic>();
    ShadowImageI = std::make_unique<TPNGGraphic>();
    if (ConstIndexes.ExBorder >= 0 && IsValidImgIndex(ConstIndexes.ExBorder)) {
        const TsMaskData& m = Masks[static_cast<std::size_t>(ConstIndexes.ExBorder)];
        const TsSkinData& d = *skinGlobals_;
        if (d.BorderMode != 0)
            ShadowMargins = {d.FormOffset, d.FormOffset, d.FormOffset, d.FormOffset};
        else
            ShadowMargins = {m.WL - d.FormOffset, m.WT - d.FormOffset, m.WR - d.FormOffset,
                             m.WB - d.FormOffset};
        const int w = WidthOfImage(m);
        const int h = HeightOfImage(m);
        ShadowImageI = CopyFrame(this, m, 0, w, h);
        if (m.ImageCount == 1) {
            ShadowImageA = std::make_unique<TPNGGraphic>();
            ShadowImageA->Assign(ShadowImageI.get());
        } else {
            ShadowImageA = CopyFrame(this, m, 1, w, h);
        }
    } else if (BuiltInShadowA != nullptr && BuiltInShadowI != nullptr) {
        ShadowMargins = {11, 10, 11, 12};
        ShadowImageA->Assign(BuiltInShadowA.get());
        ShadowImageI->Assign(BuiltInShadowI.get());
        if (AeroIsEnabled()) ShadowMargins = {12, 11, 12, 13};
    }
    if (!ShadowImageA->Empty()) UpdateTransPixels(ShadowImageA.get());
    if (!ShadowImageI->Empty()) UpdateTransPixels(ShadowImageI.get());
}

// ---- Choosing the source and loading ---------------------------------------------------------------

namespace {

TSkinNoticeHandler& NoticeHandler() {
    static TSkinNoticeHandler handler;
    return handler;
}

// Releases the description, the unpacked entries and the skin-change flag on every way out.
struct TLoadScope {
    TLoadScope() { mgrlink::SetSkinChanging(true); }
    ~TLoadScope() {
        SkinFile.reset();
        sc.reset();
        mgrlink::SetSkinChanging(false);
    }
    TLoadScope(const TLoadScope&) = delete;
    TLoadScope& operator=(const TLoadScope&) = delete;
};

std::unique_ptr<fw::TMemIniFile> IniFromStream(fw::TStream* stream) {
    fw::TStringList lines;
    lines.SetCaseSensitive(true);
    stream->SetPosition(0);
    lines.LoadFromStream(stream);
    return NewIni(&lines);
}

}  // namespace

TSkinNoticeHandler SetSkinNoticeHandler(TSkinNoticeHandler handler) {
    TSkinNoticeHandler old = std::move(NoticeHandler());
    NoticeHandler() = std::move(handler);
    return old;
}

void SkinNotice(int kind, const std::string& text) {
    if (NoticeHandler()) {
        NoticeHandler()(kind, text);
        return;
    }
    if (kind == 0)
        sShowMessage(text);
    else
        ShowError(text);
}

std::string TsSkinManager::PackedFileName() const {
    return GetFullSkinDirectory() + "/" + skinName_ + ".tsz";
}

void TsSkinManager::RunLoadSteps() {
    LoadAllMasks();
    LoadAllPatterns();
    LoadAllGeneralData();
    InitConstantIndexes();
}

void TsSkinManager::ReloadSkin() {
    if (!active_) return;
    TLoadScope scope;
    skinGlobals_->SkinPath = GetFullSkinDirectory() + "/" + skinName_ + "/";
    const std::string description = skinGlobals_->SkinPath + "Options.dat";
    if (mvMemSkinFile != nullptr) {
        // An editor push: the pushed text with the images of the folder.
        SkinFile = NewIni(mvMemSkinFile);
        IsPacked = false;
    } else {
        SkinFile.reset();
        const std::string local = LocalPath(description);
        if (fw::FileExists(local)) {
            IsPacked = false;
            fw::TStringList lines;
            lines.SetCaseSensitive(true);
            lines.LoadFromFile(local);
            SkinFile = NewIni(&lines);
        } else {
            skinGlobals_->SkinPath.clear();
            int index = internalSkins_->IndexOf(skinName_);
            if (index < 0) {
                if (internalSkins_->Count() == 0) {
                    active_ = false;
                    return;
                }
                index = 0;
                skinName_ = internalSkins_->GetItem(0)->Name;
            }
            TsStoredSkin* item = internalSkins_->GetItem(index);
            if (item->PackedData()->Size() > 0) {
                // The converter owns a copy of the stored bytes: a damaged skin can never free
                // or change the item's data.
                sc = std::make_unique<TmvSkinConvertor>();
                sc->PackedData = std::make_unique<fw::TMemoryStream>();
                item->PackedData()->SetPosition(0);
                sc->PackedData->CopyFrom(item->PackedData(), item->PackedData()->Size());
                ExtractPackedData(sc);
                if (!sc || !sc->Options) throw fw::Exception(sNotPackedData);
                IsPacked = true;
                SkinFile = IniFromStream(sc->Options.get());
            } else {
                IsPacked = false;
            }
        }
    }
    RunLoadSteps();
}

void TsSkinManager::ReloadPackedSkin() {
    if (!active_) return;
    TLoadScope scope;
    SkinFile.reset();
    sc.reset();
    LoadSkinFromFile(LocalPath(PackedFileName()), sc, true);
    if (!sc || !sc->Options) throw fw::Exception(sNotPackedData);
    SkinFile = IniFromStream(sc->Options.get());
    skinGlobals_->SkinPath = GetFullSkinDirectory() + "/";
    IsPacked = true;
    RunLoadSteps();
}

bool TsSkinManager::PackedChosen(bool preferFolder) const {
    const bool packed = fw::FileExists(LocalPath(PackedFileName()));
    if (preferFolder && fw::DirectoryExists(LocalPath(GetFullSkinDirectory() + "/" + skinName_)))
        return false;
    return packed;
}

void TsSkinManager::SetSkinName(const std::string& value) {
    const std::string previous = skinName_;
    skinName_ = value;
    if (!active_) return;
    OnBeforeChange(this);
    // Every way out of a skin change leaves the skin-change and animation flags as they were.
    struct Reset {
        bool animating;
        ~Reset() {
            mgrlink::SetSkinChanging(false);
            mgrlink::SetInAnimation(animating);
        }
    } reset{mgrlink::InAnimation()};
    if (GetExtendedBorders() && !UpdateLocked && animEffects_->SkinChanging->Active)
        mgrlink::CopyExForms(this);
    mgrlink::SetSkinChanging(true);
    skinGlobals_->SkinActive = false;
    try {
        if (PackedChosen(UnPackedFirst))
            ReloadPackedSkin();
        else
            ReloadSkin();
    } catch (const fw::Exception& e) {
        skinName_ = previous;
        SkinNotice(1, e.Message());
    }
    if (!active_)
        SendRemoveSkin();
    else if (!UpdateLocked)
        SendNewSkin(true);
    mgrlink::SetSkinChanging(false);
    OnAfterChange(this);
}

void TsSkinManager::ReloadForOffsets() {
    if (!active_ || Streaming()) return;
    mgrlink::SetSkinChanging(true);
    struct Reset {
        ~Reset() { mgrlink::SetSkinChanging(false); }
    } reset;
    try {
        IsPacked = PackedChosen(false);
        if (IsPacked)
            ReloadPackedSkin();
        else
            ReloadSkin();
    } catch (const fw::Exception& e) {
        SkinNotice(1, e.Message());
    }
    mgrlink::SetSkinChanging(false);
    if (!UpdateLocked) RepaintForms(true);
}

void TsSkinManager::SetHueOffset(int value) {
    if (value == hueOffset_) return;
    hueOffset_ = value;
    ReloadForOffsets();
}

void TsSkinManager::SetSaturation(int value) {
    if (value == saturation_) return;
    saturation_ = value;
    ReloadForOffsets();
}

void TsSkinManager::CheckVersion() {
    const double v = skinGlobals_->Version;
    if (v > 7.99) {
        SkinNotice(0,
                   "This version of the skin have not complete support by used Morvant package release.\r\n"
                   "Components must be updated up to latest version for using this skin.");
        return;
    }
    if (v < 7) {
        bool test = Designing();
        for (int i = 1; i <= fw::ParamCount() && !test; ++i)
            test = fw::LowerCase(fw::ParamStr(i)) == "/mvtest";
        if (test)
            SkinNotice(
                0, "You are using an old version of the \"" + skinName_ +
                       "\" skin. Please, update a skins to latest or link with the Morvant support for "
                       "upgrading of existing skin.\r\n\r\nThis notification occurs in design-time only for "
                       "your information and will not occur in real-time.");
    }
}

}  // namespace skin
