// Fonts and text: face mapping through fontconfig, glyphs through FreeType (grey-scale, cached),
// TextOut/ExtTextOut with rotation by quarter turns, extents and metrics.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/gdi/fonts_ahead.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/text_internal.h"
#include "platform/sys/utf8.h"

namespace win::gdi {

// ---------------------------------------------------------------------------------------------------
// UTF-8

std::u32string DecodeUtf8(const char* text, std::size_t bytes) {
    return utf8::Decode(std::string_view(text, bytes));
}

std::string EncodeUtf8(const std::u32string& s) {
    return utf8::Encode(s);
}

// A negative count means the text ends at a NUL. Null text has length 0 whatever the count says,
// so callers can pass the result on without another test. The length is in bytes, not characters.
std::size_t TextLength(const char* text, int count) {
    if (!text) return 0;
    if (count < 0) return std::strlen(text);
    return static_cast<std::size_t>(count);
}

// ---------------------------------------------------------------------------------------------------
// Faces

namespace {

// One FreeType instance shared by the faces opened here. If it cannot start, the null is kept and
// not retried, and ResolveFace then gives no face for text fonts. It is not shut down, so faces
// held by static lists can still be closed at exit.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

std::string Lower(std::string s) {
    // The cast to unsigned char matters because tolower is undefined for negative values, which
    // the bytes of UTF-8 names would give where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An empty file means nothing was found. The two synth flags say that the chosen file lacks the
// requested weight or slant, so FontFace::Get must imitate it on the outline.
struct Match {
    std::string file;
    int index = 0;
    bool synthBold = false, synthItalic = false;
    std::string family;
};

// A private font set over the system font folders, matched with fontconfig: the face-name
// table above replaces the system's alias rules, and the system configuration is never loaded.
// (Released at exit: the patterns keep internal offsets that leak checkers cannot follow.)
struct FontSet {
    FcConfig* config = FcConfigCreate();
    FcFontSet* set = FcFontSetCreate();
    FontSet() {
        // fontconfig's own caches of the folders, read without loading the system
        // configuration; a folder whose cache is stale or missing is scanned by fontconfig.
        static const char kCacheDirs[] =
            "<?xml version=\"1.0\"?><fontconfig><cachedir>/var/cache/fontconfig</cachedir>"
            "<cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
        std::vector<FcPattern*> found;
        if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kCacheDirs), FcFalse)) {
            std::vector<std::string> dirs{"/usr/share/fonts", "/usr/local/share/fonts"};
            // The list grows while it is walked, which makes this a breadth-first visit of the
            // subfolders. An index is used because adding entries can move the vector's storage.
            // The bound stops a folder structure that leads back to itself.
            for (std::size_t k = 0; k < dirs.size() && k < 4096; ++k) {
                FcCache* cache =
                    FcDirCacheRead(reinterpret_cast<const FcChar8*>(dirs[k].c_str()), FcFalse, config);
                if (!cache) continue;
                for (int i = 0; i < FcCacheNumSubdir(cache); ++i)
                    dirs.emplace_back(reinterpret_cast<const char*>(FcCacheSubdir(cache, i)));
                // The patterns are duplicated so that they no longer depend on the set and the
                // cache released just below.
                if (FcFontSet* s = FcCacheCopySet(cache)) {
                    for (int i = 0; i < s->nfont; ++i)
                        if (Wanted(s->fonts[i])) found.push_back(FcPatternDuplicate(s->fonts[i]));
                    FcFontSetDestroy(s);
                }
                FcDirCacheUnload(cache);
            }
        }
        // The slow walk through the files runs only when the caches gave no usable face at all.
        // One readable cache with a wanted font is enough to skip it.
        if (found.empty()) found = Scan();
        // One order whatever the source, so that equal matches resolve alike.
        std::sort(found.begin(), found.end(), [](FcPattern* a, FcPattern* b) {
            auto ka = Key(a), kb = Key(b);
            return ka < kb;
        });
        // On success the set takes ownership of the pattern and the destructor frees it with the
        // set. On failure it is still ours and must be destroyed here.
        for (FcPattern* p : found)
            if (!FcFontSetAdd(set, p)) FcPatternDestroy(p);
    }
    // Outline faces of the files (not the named instances of variable fonts).
    static bool Wanted(FcPattern* p) {
        auto [file, index] = Key(p);
        std::string ext = Lower(std::filesystem::path(file).extension().string());
        FcBool variable = FcFalse;
        FcPatternGetBool(p, FC_VARIABLE, 0, &variable);
        // The upper 16 bits of the index number a named instance of a variable font, so a non-zero
        // value there is refused. A pattern without a file gives an empty extension and is refused
        // as well.
        return (ext == ".ttf" || ext == ".otf" || ext == ".ttc") && (index >> 16) == 0 && !variable;
    }
    // File and face index together identify a face, and the pair serves as the sort key. Missing
    // properties leave the defaults, an empty name and 0.
    static std::pair<std::string, int> Key(FcPattern* p) {
        FcChar8* file = nullptr;
        int index = 0;
        FcPatternGetString(p, FC_FILE, 0, &file);
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        return {file ? reinterpret_cast<const char*>(file) : "", index};
    }
    static std::vector<FcPattern*> Scan() {
        std::vector<std::string> files;
        for (const char* dir : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
            std::error_code ec;
            // The error code form keeps a missing or unreadable folder from throwing: the walk of
            // that root ends and the next root is tried.
            for (auto entry = std::filesystem::recursive_directory_iterator(dir, ec);
                 !ec && entry != std::filesystem::recursive_directory_iterator(); entry.increment(ec)) {
                std::string ext = Lower(entry->path().extension().string());
                if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") files.push_back(entry->path().string());
            }
        }
        std::vector<FcPattern*> out;
        for (const std::string& file : files) {
            int count = 1;
            // The count starts at 1 so that the first query runs, and that query replaces it with
            // the real number of faces. A collection holding 4 faces is therefore read with ids 0
            // to 3. The limit of 64 bounds the work for one file.
            for (int id = 0; id < count && id < 64; ++id) {
                FcPattern* p =
                    FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), id, nullptr, &count);
                if (p) out.push_back(p);
            }
        }
        return out;
    }
    ~FontSet() {
        FcFontSetDestroy(set);
        FcConfigDestroy(config);
    }
};

const FontSet& AllFonts() {
    static const FontSet all;
    return all;
}

// The worker that reads the font set (and starts FreeType) ahead while the program starts. Both
// are function statics: whoever asks first builds them, a second asker waits for the first. The
// first look-up of a face joins the worker, so FreeType is never used by two threads at once.
class FontPreparation {
public:
    // Further calls do nothing. The flag is also set by Wait, so a start that comes after the
    // first face look-up does not launch a worker beside a thread already using FreeType.
    void Start() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (started_) return;
        started_ = true;
        worker_ = std::thread([] {
            AllFonts();
            Library();
        });
    }
    void Wait() {
        // The fast path for look-ups after the first: the acquire pairs with the release below, so
        // a thread that sees done_ also sees everything the worker built.
        if (done_.load(std::memory_order_acquire)) return;
        std::lock_guard<std::mutex> lock(mutex_);
        // Joined with the mutex held, so a second caller blocks until the worker has finished.
        // This cannot deadlock, as the worker does not take this mutex.
        if (worker_.joinable()) worker_.join();
        started_ = true;  // from now on the caller's thread reads the set itself
        done_.store(true, std::memory_order_release);
    }
    // Destroying a std::thread that is still joinable ends the program, so an exit without any
    // text drawn has to join here.
    ~FontPreparation() { Wait(); }

private:
    std::mutex mutex_;
    std::thread worker_;
    bool started_ = false;
    std::atomic<bool> done_{false};
};

FontPreparation& Preparation() {
    static FontPreparation preparation;
    return preparation;
}

void WaitForFontPreparation() {
    Preparation().Wait();
}

// Finds the closest face, not necessarily the requested family: m.family tells what was really
// chosen. Results are cached per family and style, with keys such as "Liberation Sans|bi", and
// failures are cached too. The cache has no lock of its own and relies on the callers holding
// gdi::Mutex().
Match FindFile(const std::string& family, bool bold, bool italic) {
    static std::map<std::string, Match> cache;
    std::string key = family + (bold ? "|b" : "|") + (italic ? "i" : "");
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Match m;
    // Must come before the font set or FreeType is used, since the worker may still be busy with
    // both.
    WaitForFontPreparation();
    const FontSet& all = AllFonts();
    FcConfig* config = all.config;
    FcFontSet* fonts = all.set;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Fills in properties the request leaves open. The configuration's substitution rules are not
    // applied, so family replacement stays with MapFamily.
    FcDefaultSubstitute(pat);
    FcResult res;
    FcFontSet* sets[1] = {fonts};
    FcPattern* found = fonts->nfont > 0 ? FcFontSetMatch(config, sets, 1, pat, &res) : nullptr;
    if (found) {
        FcChar8* file = nullptr;
        FcChar8* fam = nullptr;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, index = 0;
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
            m.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch)
            m.family = reinterpret_cast<const char*>(fam);
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        m.index = index;
        // Imitation is needed only where the match falls short: bold was asked for and the face is
        // lighter than demibold, or italic was asked for and the face is upright. An oblique face
        // already counts as slanted.
        m.synthBold = bold && weight < FC_WEIGHT_DEMIBOLD;
        m.synthItalic = italic && slant == FC_SLANT_ROMAN;
        // The file and family strings belong to this pattern, so they were copied into the match
        // before it is destroyed.
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pat);
    cache[key] = m;
    return m;
}

}  // namespace

void StartFontPreparation() {
    Preparation().Start();
}

// The comparison ignores case because the name is lowered first, so new table entries must be
// written in lower case. A null name becomes empty and hits the first row, which means the final
// return never sees null. A name not listed comes back unchanged for fontconfig to match.
std::string MapFamily(const char* face) {
    std::string f = Lower(face ? face : "");
    static const std::pair<const char*, const char*> table[] = {
        {"", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},
        {"microsoft sans serif", "Liberation Sans"},
        {"ms shell dlg", "Liberation Sans"},
        {"ms shell dlg 2", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"segoe ui", "Liberation Sans"},
        {"system", "Liberation Sans"},
        {"small fonts", "Liberation Sans"},
        {"verdana", "DejaVu Sans"},
        {"trebuchet ms", "DejaVu Sans"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
        {"lucida console", "Liberation Mono"},
        {"consolas", "Liberation Mono"},
        {"fixedsys", "Liberation Mono"},
        {"terminal", "Liberation Mono"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
        {"georgia", "DejaVu Serif"},
        {"marlett", "Marlett"},
        // The system menu draws its minimize, maximize, restore and close symbols with this face;
        // those characters ("0", "1", "2", "r") are the caption-button glyphs of the symbol face.
        {"webdings", "Marlett"},
    };
    for (auto& [from, to] : table) {
        if (f == from) return to;
    }
    return face;
}

// Symbol faces have no FreeType face, hence the test.
FontFace::~FontFace() {
    if (face) FT_Done_Face(face);
}

namespace {

// Weights for a to z in order, then the space with 166. They add up to 1000.
constexpr int kAvgWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                 56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};

// Needs the face's pixel size, ppem and the synth and mono flags set beforehand, because the
// average width loads real glyphs through Get. As an example, 2048 units per em at 11 pixels with
// a Windows ascent of 1854 and descent of 434 gives 9.96 and 2.33, so 10 and 3, a height of 13 and
// an internal leading of 2.
void ComputeMetrics(FontFace& f) {
    FT_Face face = f.face;
    int upem = face->units_per_EM ? face->units_per_EM : 2048;
    double scale = static_cast<double>(f.ppem) / upem;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double asc, desc;
    // The Windows ascent and descent are preferred when the font has them. Otherwise the general
    // values serve, and there the descender is negative, so its sign is turned to make both
    // distances positive.
    if (os2 && (os2->usWinAscent + os2->usWinDescent) > 0) {
        asc = os2->usWinAscent;
        desc = os2->usWinDescent;
    } else {
        asc = face->ascender;
        desc = -face->descender;
    }
    // Rounded up, so that the cell holds the ink of every glyph the font promises to fit.
    f.ascent = static_cast<int>(std::ceil(asc * scale - 1e-6));
    // The tiny subtraction keeps a result that is whole except for floating-point noise from being
    // rounded up by a full pixel.
    f.descent = static_cast<int>(std::ceil(desc * scale - 1e-6));
    f.height = f.ascent + f.descent;
    f.internalLeading = std::max(0, f.height - f.ppem);
    double hheaHeight = face->ascender - face->descender + face->height - (face->ascender - face->descender);
    f.externalLeading = std::max(0, static_cast<int>(std::lround((hheaHeight - (asc + desc)) * scale)));
    f.maxWidth = static_cast<int>(std::lround(face->max_advance_width * scale));
    // Font units count upwards from the baseline, while this position counts rows down from the
    // top of the cell. An underline at -217 units with the example above becomes -1 pixel, and 10
    // - (-1) = 11. At least one pixel of thickness is kept so that small sizes still show a line.
    f.underlinePos = f.ascent - static_cast<int>(std::lround(face->underline_position * scale));
    f.underlineThick = std::max(1, static_cast<int>(std::lround(face->underline_thickness * scale)));
    if (os2 && os2->yStrikeoutSize > 0) {
        f.strikePos = f.ascent - static_cast<int>(std::lround(os2->yStrikeoutPosition * scale));
        f.strikeThick = std::max(1, static_cast<int>(std::lround(os2->yStrikeoutSize * scale)));
    } else {
        // Without strikeout data the line goes a third of the em above the baseline.
        f.strikePos = f.ascent - f.ppem / 3;
        f.strikeThick = f.underlineThick;
    }
    // Average width: the classic weighted mean of the lower-case letters and the space.
    long sum = 0;
    int weights = 0;
    for (int i = 0; i < 27; ++i) {
        char32_t c = i < 26 ? static_cast<char32_t>('a' + i) : U' ';
        // A missing character is left out together with its weight, so the mean covers just the
        // letters present. These characters are all ASCII, so Get does not turn to the fallback
        // face here.
        if (!FT_Get_Char_Index(face, c)) continue;
        sum += static_cast<long>(f.Get(c).advance) * kAvgWeights[i];
        weights += kAvgWeights[i];
    }
    // Adding half the weights rounds to the nearest pixel. A font with none of these characters
    // gets half the em size instead.
    f.aveWidth = weights ? static_cast<int>((sum + weights / 2) / weights) : f.ppem / 2;
    f.fixedPitch = FT_IS_FIXED_WIDTH(face) != 0;
    f.faceUpem = upem;
}

}  // namespace

// Glyphs are rendered once and then served from the cache; a failed load stores an empty glyph, so
// it is not attempted again. The returned reference lasts only until a later call empties the
// cache, so use it before asking for another glyph or copy it.
const Glyph& FontFace::Get(char32_t c) {
    auto it = glyphs.find(c);
    if (it != glyphs.end()) return it->second;
    if (glyphs.size() > 8192) glyphs.clear();
    Glyph g;
    // Symbol faces have no font file behind them; MarlettGlyph produces the shape for the pixel
    // size. This must come before the FreeType calls, because face is null here.
    if (symbol) {
        g = MarlettGlyph(c, ppem);
        return glyphs.emplace(c, std::move(g)).first->second;
    }
    // A borrowed glyph is copied into this cache, so it stays valid when the fallback face empties
    // its own.
    if (const Glyph* borrowed = FromFallback(c)) return glyphs.emplace(c, *borrowed).first->second;
    FT_Int32 flags = FT_LOAD_DEFAULT | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
    if (FT_Load_Char(face, c, flags) == 0) {
        FT_GlyphSlot slot = face->glyph;
        FT_Pos extra = 0;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (synthItalic) {
                // The matrix is in 16.16 fixed point: 0x10000 is 1 and 0x3333 about 0.2. Each
                // point moves right by a fifth of its height, so one 10 pixels above the baseline
                // shifts by 2 and the baseline stays put.
                FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
            if (synthBold) {
                // In 64ths of a pixel: a 24th of the em, but at least one pixel. At 48 pixels that
                // is 128, or 2 pixels. Only the horizontal direction is thickened, so the cell
                // height still fits, and the advance grows by the same amount to keep letters
                // apart.
                FT_Pos strength = std::max<FT_Pos>(64, ppem * 64 / 24);
                FT_Outline_EmboldenXY(&slot->outline, strength, 0);
                extra = strength;
            }
        }
        // Rounds from 64ths to whole pixels: 6.5 pixels is 416, and (416 + 32) >> 6 = 7. The
        // advance is set before rendering, so a glyph without a usable bitmap still takes its
        // space.
        g.advance = static_cast<int>((slot->advance.x + extra + 32) >> 6);
        if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0 &&
            (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ||
             slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO)) {
            const FT_Bitmap& b = slot->bitmap;
            bool bits = b.pixel_mode == FT_PIXEL_MODE_MONO;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(b.width);
            g.height = static_cast<int>(b.rows);
            g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
            for (int y = 0; y < g.height; ++y) {
                // Source rows are pitch bytes apart, which can differ from the width, while the
                // stored coverage is packed without gaps.
                const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
                std::uint8_t* out =
                    g.coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width);
                if (bits) {
                    // One bit per pixel, highest bit first: x = 10 is bit 5 of byte 1. Expanding
                    // to 0 or 255 lets the drawing code treat both kinds of glyph alike.
                    for (int x = 0; x < g.width; ++x) out[x] = ((row[x / 8] >> (7 - (x & 7))) & 1) ? 255 : 0;
                } else {
                    std::memcpy(out, row, static_cast<std::size_t>(g.width));
                }
            }
        }
    }
    return glyphs.emplace(c, std::move(g)).first->second;
}

namespace {

// Weak references, so the cache itself keeps no face open; the fonts, the recent list and the
// fallback links do. An entry whose face is gone remains under its key until the face is opened
// again.
std::map<std::string, std::weak_ptr<FontFace>>& FaceCache() {
    static std::map<std::string, std::weak_ptr<FontFace>> faces;
    return faces;
}

// The faces used last stay open though no font holds them: a control that makes its font for each
// paint and frees it after would otherwise open the face's file and render its glyphs again at
// every paint. Bounded, the least recently used going first.
constexpr std::size_t kRecentFaces = 32;

void KeepRecent(const std::shared_ptr<FontFace>& f) {
    static std::vector<std::shared_ptr<FontFace>> recent;
    if (!recent.empty() && recent.back() == f) return;
    auto it = std::find(recent.begin(), recent.end(), f);
    if (it != recent.end()) {
        // Moves the face to the end, the place of the most recently used, and leaves the others in
        // order. The early return above covers repeated use of the same face without a search.
        std::rotate(it, it + 1, recent.end());
        return;
    }
    if (recent.size() == kRecentFaces) recent.erase(recent.begin());
    recent.push_back(f);
}

// A face of a matched file at a pixel size, shared through the cache. `probe` (optional) is an
// already opened face of that file, taken over.
std::shared_ptr<FontFace> OpenFace(const Match& m, int ppem, bool mono, FT_Face probe) {
    // Everything that changes the rendered pixels has to be part of the key, or two different
    // looks would share one glyph cache. Face 0 at 11 pixels with imitated bold ends in "|0|11b".
    std::string key = m.file + "|" + std::to_string(m.index) + "|" + std::to_string(ppem) +
                      (m.synthBold ? "b" : "") + (m.synthItalic ? "i" : "") + (mono ? "m" : "");
    if (auto f = FaceCache()[key].lock()) {
        // The cached face has its own handle, so the one passed in must be closed to keep the
        // takeover promise.
        if (probe) FT_Done_Face(probe);
        KeepRecent(f);
        return f;
    }
    if (!probe && FT_New_Face(Library(), m.file.c_str(), m.index, &probe) != 0) return nullptr;
    auto f = std::make_shared<FontFace>();
    // From here the FontFace owns the handle, so the failure return below closes it through the
    // destructor.
    f->face = probe;
    f->ppem = ppem;
    f->synthBold = m.synthBold;
    f->synthItalic = m.synthItalic;
    f->mono = mono;
    f->family = m.family;
    // Has to precede ComputeMetrics, which loads glyphs at this size. The face enters the cache
    // only once its metrics are complete.
    if (FT_Set_Pixel_Sizes(probe, 0, static_cast<FT_UInt>(ppem)) != 0) return nullptr;
    ComputeMetrics(*f);
    FaceCache()[key] = f;
    KeepRecent(f);
    return f;
}

}  // namespace

// Characters the face lacks come from a face with wide coverage at the same size.
const Glyph* FontFace::FromFallback(char32_t c) {
    // Null means that the caller should draw with its own face. Characters below 0x80 are never
    // borrowed, which also saves the look-up for plain text.
    if (!face || c < 0x80 || FT_Get_Char_Index(face, c) != 0) return nullptr;
    // One attempt per face: the flag is set before the search, so a missing fallback is not looked
    // for again at every unknown character.
    if (!fallbackTried) {
        fallbackTried = true;
        Match m = FindFile("DejaVu Sans", synthBold || (face->style_flags & FT_STYLE_FLAG_BOLD),
                           synthItalic || (face->style_flags & FT_STYLE_FLAG_ITALIC));
        // The family comparison stops the wide-coverage face from becoming its own fallback, which
        // would recurse. The borrowed face has the character, as tested below, so its Get does not
        // look further.
        if (!m.file.empty() && m.family != family) fallback = OpenFace(m, ppem, mono, nullptr);
    }
    if (!fallback || !fallback->face || FT_Get_Char_Index(fallback->face, c) == 0) return nullptr;
    return &fallback->Get(c);
}

namespace {

// A face file's em and cell heights in font units, read once per face: a cached face is found
// without opening its file again.
struct CellUnits {
    double perEm = 0, cell = 0;
};

// The returned pointer stays valid as the map grows, because unordered_map does not move its
// elements. A file that cannot be opened is not remembered and is tried again on the next call.
const CellUnits* UnitsOf(const Match& m) {
    static std::unordered_map<std::string, CellUnits> known;
    std::string key = m.file + "|" + std::to_string(m.index);
    if (auto it = known.find(key); it != known.end()) return &it->second;
    FT_Face probe = nullptr;
    if (FT_New_Face(Library(), m.file.c_str(), m.index, &probe) != 0) return nullptr;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(probe, FT_SFNT_OS2));
    double units = os2 && (os2->usWinAscent + os2->usWinDescent) > 0 ? os2->usWinAscent + os2->usWinDescent
                                                                     : probe->ascender - probe->descender;
    // A font that reports no cell height is treated as if its cell equalled the em, which also
    // avoids a division by zero in ResolveFace.
    if (units <= 0) units = probe->units_per_EM;
    CellUnits u{static_cast<double>(probe->units_per_EM), units};
    FT_Done_Face(probe);
    if (u.cell <= 0) return nullptr;
    return &known.emplace(key, u).first->second;
}

}  // namespace

// The result is stored in the font object, so the search runs once per font and later changes to
// its LOGFONT would have no effect. Null is returned when no file matches or it cannot be opened;
// that is not stored, so the next call tries again.
std::shared_ptr<FontFace> ResolveFace(FontObj& font) {
    if (font.face) return font.face;
    auto& faces = FaceCache();
    const LOGFONT& lf = font.lf;
    std::string family = MapFamily(lf.lfFaceName);
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    bool italic = lf.lfItalic != 0;
    if (family == "Marlett") {
        // For this face both signs of the height mean the same, a square of that many pixels, and
        // 0 becomes 13. The ascent takes the full height and nothing lies below the baseline.
        int ppem = lf.lfHeight < 0 ? -lf.lfHeight : (lf.lfHeight > 0 ? lf.lfHeight : 13);
        ppem = std::clamp(ppem, 1, 2048);
        std::string key = "Marlett|" + std::to_string(ppem);
        if (auto f = faces[key].lock()) return font.face = f;
        auto f = std::make_shared<FontFace>();
        f->symbol = true;
        f->ppem = ppem;
        f->ascent = ppem;
        f->descent = 0;
        f->height = ppem;
        f->aveWidth = ppem;
        f->maxWidth = ppem;
        f->underlinePos = ppem - 1;
        f->strikePos = ppem / 2;
        f->family = "Marlett";
        faces[key] = f;
        return font.face = f;
    }
    Match m = FindFile(family, bold, italic);
    // A second chance for when the first search names no file. If this fails too, the text calls
    // report failure.
    if (m.file.empty()) m = FindFile("Liberation Sans", bold, italic);
    if (m.file.empty() || !Library()) return nullptr;
    // Pixel size: negative heights are character (em) heights, positive ones cell heights.
    int ppem;
    if (lf.lfHeight < 0) {
        ppem = -lf.lfHeight;
    } else {
        // A height of 0 asks for a default, taken here as a 16 pixel cell.
        int cell = lf.lfHeight > 0 ? lf.lfHeight : 16;
        const CellUnits* units = UnitsOf(m);
        if (!units) return nullptr;
        // Converts cell to em height by the font's own ratio: with an em of 2048 and a cell of
        // 2288 units, 16 * 2048 / 2288 = 14.3, so 14 pixels.
        ppem = static_cast<int>(std::lround(cell * units->perEm / units->cell));
    }
    ppem = std::clamp(ppem, 1, 2048);
    bool mono = lf.lfQuality == NONANTIALIASED_QUALITY;
    auto f = OpenFace(m, ppem, mono, nullptr);
    if (!f) return nullptr;
    return font.face = f;
}

namespace {

std::shared_ptr<FontFace> DcFace(DCObj& dc) {
    if (!dc.st.font) return nullptr;
    return ResolveFace(*dc.st.font);
}

}  // namespace

int TextWidth(DCObj& dc, FontFace& f, const std::u32string& s) {
    int w = 0;
    // The extra spacing is added after every code point, the last one included. DrawRun adds it
    // the same way, so measured and drawn widths agree.
    for (char32_t c : s) w += f.Get(c).advance + dc.st.charExtra;
    return w;
}

// Sizes come from the face actually opened, while weight, italic, underline and strikeout repeat
// what the font asked for, even where the face imitates them. The DC must have a font selected,
// which DcFace has checked for the callers here.
void FillTextMetrics(DCObj& dc, FontFace& f, TEXTMETRIC& tm) {
    const LOGFONT& lf = dc.st.font->lf;
    tm = TEXTMETRIC{};
    tm.tmHeight = f.height;
    tm.tmAscent = f.ascent;
    tm.tmDescent = f.descent;
    tm.tmInternalLeading = f.internalLeading;
    tm.tmExternalLeading = f.externalLeading;
    tm.tmAveCharWidth = f.aveWidth;
    tm.tmMaxCharWidth = f.maxWidth;
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
    // The fixed pitch flag works the other way round from its name: in TEXTMETRIC a set bit means
    // variable pitch. The upper four bits pass on the requested family.
    tm.tmPitchAndFamily = static_cast<BYTE>((f.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                            TMPF_TRUETYPE | (lf.lfPitchAndFamily & 0xF0));
    if (f.symbol) {
        tm.tmCharSet = SYMBOL_CHARSET;
        tm.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE | FF_DECORATIVE;
    }
}

// ---------------------------------------------------------------------------------------------------
// Drawing

namespace {

inline std::uint32_t Blend(std::uint32_t d, std::uint32_t c, std::uint32_t a) {
    // Full coverage returns the colour as it is. Otherwise each of the three bytes is averaged and
    // rounded: 200 under a colour byte of 0 at coverage 64 gives (200 * 191 + 127) / 255 = 150.
    if (a >= 255) return c;
    std::uint32_t out = 0;
    for (int k = 0; k < 24; k += 8) {
        std::uint32_t dc = (d >> k) & 255, cc = (c >> k) & 255;
        out |= ((cc * a + dc * (255 - a) + 127) / 255) << k;
    }
    return out;
}

}  // namespace

// Maps text space (u along the baseline from the reference point, v down from the cell top) to the
// surface for a quarter-turn rotation.
struct TextMap {
    int x, y, quarter;
    // A pixel covers a step from a to a + 1, so on a mirrored axis it ends up one position lower,
    // hence the -1. For one quarter turn, text runs up the screen: with y = 100 the first column
    // lands on row 99.
    POINT Pixel(int a, int b) const {
        switch (quarter) {
            case 1:
                return {x + b, y - a - 1};
            case 2:
                return {x - a - 1, y - b - 1};
            case 3:
                return {x - b - 1, y + a};
            default:
                return {x + a, y + b};
        }
    }
    // Maps the first and last pixel and then orders them, since a turn can swap the corners. With
    // one quarter turn at (10, 100), a box 30 wide and 12 high becomes {10, 70, 22, 100}, 12 wide
    // and 30 high.
    RECT Rect(int a0, int b0, int a1, int b1) const {  // [a0, a1) x [b0, b1)
        if (a1 <= a0 || b1 <= b0) return {};
        POINT p = Pixel(a0, b0), q = Pixel(a1 - 1, b1 - 1);
        return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x) + 1, std::max(p.y, q.y) + 1};
    }
};

void CoverPixel(BitmapObj& bm, const RegionData& clip, POINT p, std::uint32_t color, std::uint32_t a) {
    // The clip test is the sole bounds check, so the region passed in must lie inside the bitmap.
    if (a == 0 || !clip.Contains(p.x, p.y)) return;
    if (bm.bpp == 32) {
        std::uint32_t* px = bm.Row32(p.y) + p.x;
        *px = Blend(*px, color, a) & 0xFFFFFF;
    } else {
        bm.Set(p.x, p.y, Blend(bm.Get(p.x, p.y), color, a) & 0xFFFFFF);
    }
}

void FillTextRect(BitmapObj& bm, const RegionData& clip, const RECT& r, std::uint32_t color) {
    if (clip.Empty()) return;
    RECT box = clip.Box();
    // Limiting the rows to the clip's bounding box saves asking the region about rows it cannot
    // contain.
    for (int y = std::max(r.top, box.top); y < std::min(r.bottom, box.bottom); ++y) {
        ForClippedSpans(clip, y, r.left, r.right, [&](int yy, int x0, int x1) {
            if (bm.bpp == 32)
                std::fill(bm.Row32(yy) + x0, bm.Row32(yy) + x1, color & 0xFFFFFF);
            else
                for (int x = x0; x < x1; ++x) bm.Set(x, yy, color & 0xFFFFFF);
        });
    }
}

// Draws one run of text at the reference point (surface coordinates) with the DC's font, colours
// and alignment. `advances` (optional) gives the advance of each code point.
void DrawRun(DCObj& dc, FontFace& f, int x, int y, const std::u32string& s, const int* advances,
             const RegionData& clip, const std::vector<std::pair<int, int>>* underlines, bool textItself,
             UINT align) {
    BitmapObj* bm = dc.Target();
    if (!bm) return;
    const LOGFONT& lf = dc.st.font->lf;
    // Escapement is in tenths of a degree and may be negative; -900 becomes 2700. The next line
    // picks the nearest quarter turn: 450 already counts as one, and 3200 wraps round to none.
    int esc = ((lf.lfEscapement % 3600) + 3600) % 3600;
    int quarter = ((esc + 450) / 900) % 4;
    // Summed in 64 bits and then narrowed by ClampCoord, so very long text or large advances do
    // not overflow an int. The extra last entry holds the end of the run, which lets a range up to
    // the final character be underlined.
    long long total = 0;
    std::vector<int> pos(s.size() + 1, 0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        pos[i] = ClampCoord(total);
        total += advances ? advances[i] : f.Get(s[i]).advance + dc.st.charExtra;
    }
    int width = ClampCoord(total);
    pos[s.size()] = width;
    int u0 = 0, v0 = 0;
    // Compare the whole masked value instead of testing single bits: TA_CENTER contains the bit of
    // TA_RIGHT, and TA_BASELINE contains that of TA_BOTTOM.
    UINT h = align & (TA_LEFT | TA_RIGHT | TA_CENTER);
    if (h == TA_RIGHT)
        u0 = -width;
    else if (h == TA_CENTER)
        u0 = -width / 2;
    UINT v = align & (TA_TOP | TA_BOTTOM | TA_BASELINE);
    if (v == TA_BASELINE)
        v0 = -f.ascent;
    else if (v == TA_BOTTOM)
        v0 = -f.height;
    TextMap map{x, y, quarter};
    std::uint32_t color = PixelFromColor(dc.st.textColor & 0xFFFFFF);
    // The background must go down before the glyphs. It spans the advance widths and the cell
    // height, so ink that reaches beyond the box has no background behind it.
    if (dc.st.bkMode == OPAQUE && textItself) {
        FillTextRect(*bm, clip, map.Rect(u0, v0, u0 + width, v0 + f.height),
                     PixelFromColor(dc.st.bkColor & 0xFFFFFF));
    }
    if (textItself) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const Glyph& g = f.Get(s[i]);
            // The left bearing may be negative and place ink before the pen position. The top
            // counts upwards from the baseline, so it is taken off the ascent to get a row within
            // the cell.
            int gu = u0 + pos[i] + g.left, gv = v0 + f.ascent - g.top;
            // Unrotated text, the common case, goes through whole clipped spans instead of testing
            // the region for each pixel.
            if (quarter == 0) {
                for (int yy = 0; yy < g.height; ++yy) {
                    const std::uint8_t* cov =
                        g.coverage.data() + static_cast<std::size_t>(yy) * static_cast<std::size_t>(g.width);
                    int dy = y + gv + yy, dx0 = x + gu;
                    if (dy < 0 || dy >= bm->height) continue;
                    ForClippedSpans(clip, dy, dx0, dx0 + g.width, [&](int py, int a, int b) {
                        if (bm->bpp == 32) {
                            std::uint32_t* row = bm->Row32(py);
                            for (int px = a; px < b; ++px) {
                                // Indexed from the glyph's own left edge, because clipping may
                                // start the span further right. Zero coverage is skipped to save
                                // the read and write.
                                std::uint32_t c = cov[px - dx0];
                                if (c) row[px] = Blend(row[px], color, c) & 0xFFFFFF;
                            }
                        } else {
                            for (int px = a; px < b; ++px) {
                                std::uint32_t c = cov[px - dx0];
                                if (c) bm->Set(px, py, Blend(bm->Get(px, py), color, c) & 0xFFFFFF);
                            }
                        }
                    });
                }
            } else {
                // The upright bitmap is turned pixel by pixel through the map; the glyph is not
                // rendered again for the angle.
                for (int yy = 0; yy < g.height; ++yy)
                    for (int xx = 0; xx < g.width; ++xx)
                        CoverPixel(
                            *bm, clip, map.Pixel(gu + xx, gv + yy), color,
                            g.coverage[static_cast<std::size_t>(yy) * static_cast<std::size_t>(g.width) +
                                       static_cast<std::size_t>(xx)]);
            }
        }
        if (lf.lfUnderline)
            FillTextRect(
                *bm, clip,
                map.Rect(u0, v0 + f.underlinePos, u0 + width, v0 + f.underlinePos + f.underlineThick), color);
        if (lf.lfStrikeOut)
            FillTextRect(*bm, clip,
                         map.Rect(u0, v0 + f.strikePos, u0 + width, v0 + f.strikePos + f.strikeThick), color);
    }
    // Ranges of code point indexes, the end not included. They are drawn even when textItself is
    // false, so a caller can add underlines alone. A range that is empty or outside the text is
    // skipped.
    if (underlines) {
        for (auto [from, to] : *underlines) {
            if (from < 0 || to > static_cast<int>(s.size()) || from >= to) continue;
            int thick = std::max(1, f.underlineThick);
            FillTextRect(*bm, clip,
                         map.Rect(u0 + pos[static_cast<std::size_t>(from)], v0 + f.underlinePos,
                                  u0 + pos[static_cast<std::size_t>(to)], v0 + f.underlinePos + thick),
                         color);
        }
    }
}

int RunWidth(DCObj& dc, FontFace& f, const std::u32string& s) {
    return TextWidth(dc, f, s);
}

}  // namespace win::gdi

namespace win {

using namespace gdi;

// No font file is touched here; ResolveFace does that at first use. The name is terminated by
// force because callers may fill the whole array, and the height is held to 2048 either way, the
// limit ResolveFace applies to pixel sizes.
HFONT CreateFontIndirect(const LOGFONT* lf) {
    Guard g(Mutex());
    if (!lf) return nullptr;
    auto f = std::make_shared<FontObj>();
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    if (std::abs(static_cast<long>(f->lf.lfHeight)) > 2048)
        f->lf.lfHeight = f->lf.lfHeight < 0 ? -2048 : 2048;
    return static_cast<HFONT>(AddObject(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfStrikeOut = strikeOut ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // The structure was zeroed and the last byte is not copied, so the name is terminated even if
    // cut. With a null name it stays empty, which MapFamily maps to its default family.
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// The coordinates are logical and converted just before drawing. Failure is reported before
// anything is painted, when the DC, its font or its bitmap is missing.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count, const INT* dx) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || (count > 0 && !text)) return FALSE;
    auto face = DcFace(*dc);
    if (!face) return FALSE;
    BitmapObj* bm = dc->Target();
    if (!bm) return FALSE;
    // Filled before the text and limited by the DC's own clip rather than by ETO_CLIPPED. It
    // happens even when the text is empty, so the call can serve as a plain rectangle fill.
    if (rc && (options & ETO_OPAQUE)) {
        Paint p;
        p.color = PixelFromColor(dc->st.bkColor & 0xFFFFFF);
        PaintRect(*dc, dc->ToSurface(*rc), p);
    }
    // A count of -1 (all bits set) means NUL-terminated, as for the other text calls.
    std::size_t bytes = count == 0xFFFFFFFFu ? TextLength(text, -1) : count;
    std::u32string s = DecodeUtf8(text ? text : "", bytes);
    std::vector<int> adv;
    // One advance per decoded code point, not per byte: a letter of two UTF-8 bytes uses one
    // entry. The caller's array must hold at least that many.
    if (dx) adv.assign(dx, dx + s.size());
    RegionData clip = dc->Clip();
    if (rc && (options & ETO_CLIPPED)) clip = clip.Intersect(RegionData::FromRect(dc->ToSurface(*rc)));
    POINT ref{x, y};
    bool updateCp = (dc->st.textAlign & TA_UPDATECP) != 0;
    // With TA_UPDATECP the passed x and y are ignored and the current position is used. Horizontal
    // alignment is forced to left, because the position then advances by the width of the run.
    if (updateCp) ref = dc->st.curPos;
    UINT align = dc->st.textAlign;
    if (updateCp) align = (align & ~(TA_RIGHT | TA_CENTER)) | TA_LEFT;
    DrawRun(*dc, *face, dc->SX(ref.x), dc->SY(ref.y), s, dx ? adv.data() : nullptr, clip, nullptr, true,
            align);
    if (updateCp) {
        int w = 0;
        if (dx) {
            for (int a : adv) w += a;
        } else {
            w = RunWidth(*dc, *face, s);
        }
        dc->st.curPos.x += w;
    }
    return TRUE;
}

// The length is worked out here, so a count of -1 reaches ExtTextOut as a real byte count.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
    std::size_t n = TextLength(text, count);
    return ExtTextOut(dc, x, y, 0, nullptr, text, static_cast<UINT>(n), nullptr);
}

// Empty text succeeds with a width of 0 and the height of the font, so callers can use it to
// measure a line.
BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, SIZE* size) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !size || (count > 0 && !text)) return FALSE;
    auto face = DcFace(*dc);
    if (!face) return FALSE;
    std::u32string s = DecodeUtf8(text ? text : "", TextLength(text, count));
    size->cx = RunWidth(*dc, *face, s);
    size->cy = face->height;
    return TRUE;
}

// The size and the dx entries cover the whole text, not just the part that fits. With three
// advances of 6 and a limit of 13, dx gets 6, 12, 18, the fit is 2 and the width 18. A negative
// limit means that everything fits.
BOOL GetTextExtentExPoint(HDC hdc, LPCSTR text, int count, int maxExtent, INT* fit, INT* dx, SIZE* size) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !size || (count > 0 && !text)) return FALSE;
    auto face = DcFace(*dc);
    if (!face) return FALSE;
    std::u32string s = DecodeUtf8(text ? text : "", TextLength(text, count));
    int w = 0, n = 0;
    bool fitting = true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        w += face->Get(s[i]).advance + dc->st.charExtra;
        if (dx) dx[i] = w;
        // Once a character fails to fit, counting stops for good. Otherwise negative extra spacing
        // could bring the width back under the limit and count a later character.
        if (fitting && (maxExtent < 0 || w <= maxExtent))
            ++n;
        else
            fitting = false;
    }
    if (fit) *fit = n;
    size->cx = w;
    size->cy = face->height;
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !tm) return FALSE;
    auto face = DcFace(*dc);
    if (!face) return FALSE;
    FillTextMetrics(*dc, *face, *tm);
    return TRUE;
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, INT* widths) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !widths || last < first || last - first > 0x10FFFF) return FALSE;
    auto face = DcFace(*dc);
    if (!face) return FALSE;
    // The array needs last - first + 1 entries. The values are Unicode code points, and the DC's
    // extra character spacing is not included.
    for (UINT c = first; c <= last; ++c) widths[c - first] = face->Get(c).advance;
    return TRUE;
}

// Reports the name the font was created with, not the face it resolved to. The result counts the
// terminator: a null buffer gives the size needed, and a short one gets a cut but terminated name.
int GetTextFace(HDC hdc, int size, LPSTR name) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !dc->st.font) return 0;
    const char* face = dc->st.font->lf.lfFaceName;
    int len = static_cast<int>(std::strlen(face));
    if (!name) return len + 1;
    if (size <= 0) return 0;
    int n = std::min(len, size - 1);
    std::memcpy(name, face, static_cast<std::size_t>(n));
    name[n] = 0;
    return n + 1;
}

// Optional and meant for early in the start: it returns at once while the worker reads the fonts.
// Without it the first face look-up does that work itself.
void PrepareFonts() {
    gdi::StartFontPreparation();
}

// The counterpart of GetTextFace, giving the family really in use; a font made as Tahoma can
// answer Liberation Sans. It may open the font file, since it resolves the face. The size rules
// are those of GetTextFace.
int GetMappedFontFamily(HFONT font, int size, LPSTR name) {
    Guard g(Mutex());
    auto f = Find<FontObj>(font, Kind::Font);
    if (!f) return 0;
    auto face = ResolveFace(*f);
    if (!face) return 0;
    int len = static_cast<int>(face->family.size());
    if (!name) return len + 1;
    if (size <= 0) return 0;
    int n = std::min(len, size - 1);
    std::memcpy(name, face->family.data(), static_cast<std::size_t>(n));
    name[n] = 0;
    return n + 1;
}

// A null structure asks for the size needed. Symbol faces have no outline and give 0, as does a
// size that is too small, in which case nothing is written.
UINT GetOutlineTextMetrics(HDC hdc, UINT size, OUTLINETEXTMETRIC* otm) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc) return 0;
    auto face = DcFace(*dc);
    if (!face || face->symbol) return 0;
    if (!otm) return sizeof(OUTLINETEXTMETRIC);
    if (size < sizeof(OUTLINETEXTMETRIC)) return 0;
    OUTLINETEXTMETRIC o{};
    FillTextMetrics(*dc, *face, o.otmTextMetrics);
    o.otmEMSquare = static_cast<UINT>(face->faceUpem);
    o.otmAscent = face->ascent;
    // Here heights count upwards from the baseline, so the descent becomes negative and the line
    // positions are converted back from rows below the cell top: an ascent of 10 and an underline
    // at row 11 give -1.
    o.otmDescent = -face->descent;
    o.otmLineGap = static_cast<UINT>(face->externalLeading);
    o.otmMacAscent = face->ascent;
    o.otmMacDescent = -face->descent;
    o.otmsUnderscorePosition = face->ascent - face->underlinePos;
    o.otmsUnderscoreSize = face->underlineThick;
    o.otmsStrikeoutPosition = face->ascent - face->strikePos;
    o.otmsStrikeoutSize = static_cast<UINT>(face->strikeThick);
    o.otmItalicAngle = dc->st.font->lf.lfItalic ? -120 : 0;
    o.otmrcFontBox = {0, face->ascent, face->maxWidth, -face->descent};
    *otm = o;
    return sizeof(OUTLINETEXTMETRIC);
}

}  // namespace win
