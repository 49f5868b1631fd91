/*
 * Turns the loaded state of a skin manager into one JSON text held in memory. SkinInfoJson walks
 * the manager from its global values through sections, masks and patterns to the constants, and
 * passes a single JsonWriter to a helper for most of these parts. The helpers append to that
 * shared writer, so the order of the calls is the order of the output. Bitmaps are described by
 * their size alone, and a missing one becomes null instead of dropping its key, which keeps the
 * shape of the result the same for different skins.
 */
#include "tools/skintool/skin_json.h"

#include <cstdio>
#include <string>

#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "skin/core/skin_manager.h"

using namespace skin;

namespace {

// Appends JSON to a string and places the commas itself. It keeps no stack of open containers, so
// callers must pair each Open with the matching Close and write a key before each value inside an
// object.
class JsonWriter {
public:
    std::string out;

    // The comma, if due, belongs before the bracket; the flag is then set again so that the first
    // member inside gets none.
    void Open(char c) {
        Sep();
        out += c;
        first_ = true;
    }
    // Clearing the flag makes the container count as a finished value, so a sibling after it gets
    // a comma. This also holds for an empty one: after "[]" the next key starts with ",".
    void Close(char c) {
        out += c;
        first_ = false;
    }
    // Setting the flag after the colon stops the value that follows from putting a comma in front
    // of itself.
    void Key(const char* k) {
        Sep();
        Str(k);
        out += ':';
        first_ = true;
    }
    // Writes a quoted string without a separator; Key and Value call Sep first. Calling it
    // directly between two values would leave out the comma.
    void Str(const std::string& s) {
        out += '"';
        // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and
        // fall into the control character branch. Such bytes are copied unchanged, so the output
        // keeps the encoding of the input.
        for (unsigned char c : s) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20) {
                        char buf[8];
                        std::snprintf(buf, sizeof buf, "\\u%04x", c);
                        out += buf;
                    } else {
                        out += static_cast<char>(c);
                    }
            }
        }
        out += '"';
        first_ = false;
    }
    void Value(const std::string& s) {
        Sep();
        Str(s);
    }
    void Value(long long v) {
        Sep();
        out += std::to_string(v);
        first_ = false;
    }
    void Value(double v) {
        Sep();
        char buf[40];
        // Seventeen significant digits are enough to read back exactly the same double; the price
        // is that 0.1 appears as 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", v);
        out += buf;
        first_ = false;
    }
    void Bool(bool v) {
        Sep();
        out += v ? "true" : "false";
        first_ = false;
    }
    void Null() {
        Sep();
        out += "null";
        first_ = false;
    }
    // The type of the value picks the Value overload. An int or bool would match long long and
    // double equally well and not compile, which is why Int and BoolField exist.
    template <class T>
    void Field(const char* k, const T& v) {
        Key(k);
        Value(v);
    }
    void Field(const char* k, const char* v) {
        Key(k);
        Value(std::string(v));
    }
    void Int(const char* k, long long v) {
        Key(k);
        Value(v);
    }
    void BoolField(const char* k, bool v) {
        Key(k);
        Bool(v);
    }

private:
    // Runs before every key and value. For two integer fields in an object: Open sets the flag,
    // the first key gets no comma, its value clears the flag, and the second key then gets one.
    void Sep() {
        if (!first_ && !out.empty() && out.back() != ':' && out.back() != '{' && out.back() != '[')
            out += ',';
        first_ = false;
    }
    bool first_ = true;
};

void FontColor(JsonWriter& w, const char* key, const TsFontColor& f) {
    w.Key(key);
    w.Open('{');
    w.Int("Color", f.Color);
    w.Int("Left", f.Left);
    w.Int("Top", f.Top);
    w.Int("Right", f.Right);
    w.Int("Bottom", f.Bottom);
    w.Close('}');
}

void Rect(JsonWriter& w, const char* key, const win::RECT& r) {
    w.Key(key);
    w.Open('{');
    w.Int("Left", r.left);
    w.Int("Top", r.top);
    w.Int("Right", r.right);
    w.Int("Bottom", r.bottom);
    w.Close('}');
}

// Writes the key in either case, with null when the image is absent. The arguments are evaluated
// before the call, so callers must guard their own pointer when they read width and height.
void Size(JsonWriter& w, const char* key, bool present, int width, int height) {
    w.Key(key);
    if (!present) {
        w.Null();
        return;
    }
    w.Open('{');
    w.Int("Width", width);
    w.Int("Height", height);
    w.Close('}');
}

// Colours come out as plain decimal integers like the other numbers: $0000FF appears as 255.
void Global(JsonWriter& w, const TsSkinData& d) {
    w.Key("global");
    w.Open('{');
    w.Field("SkinPath", d.SkinPath);
    w.BoolField("SkinActive", d.SkinActive);
    w.Field("Version", d.Version);
    w.Field("Author", d.Author);
    w.Field("Description", d.Description);
    w.Int("Shadow1Color", d.Shadow1Color);
    w.Int("Shadow1Offset", d.Shadow1Offset);
    w.Int("Shadow1Blur", d.Shadow1Blur);
    w.Int("Shadow1Transparency", d.Shadow1Transparency);
    w.Int("BorderWidth", d.BorderWidth);
    w.Int("TitleHeight", d.TitleHeight);
    w.Int("MaxHeight", d.MaxHeight);
    w.Int("FormOffset", d.FormOffset);
    w.Int("AlignOffset", d.AlignOffset);
    w.Int("CenterOffset", d.CenterOffset);
    w.Int("BorderMode", d.BorderMode);
    w.Int("BorderColor", d.BorderColor);
    w.Int("BISpace", d.BISpace);
    w.Int("BIVAlign", d.BIVAlign);
    w.Int("BIRight", d.BIRight);
    w.Int("BILeft", d.BILeft);
    w.Int("BITop", d.BITop);
    w.Int("BIKeepHue", d.BIKeepHue);
    w.Int("BIConCloseGlow", d.BIConCloseGlow);
    w.Int("BIConCloseGlowMargin", d.BIConCloseGlowMargin);
    w.Int("BIConMaxGlow", d.BIConMaxGlow);
    w.Int("BIConMaxGlowMargin", d.BIConMaxGlowMargin);
    w.Int("BIConMinGlow", d.BIConMinGlow);
    w.Int("BIConMinGlowMargin", d.BIConMinGlowMargin);
    w.Close('}');
}

// Writes no key of its own, because a state is an element of the "Props" array.
void State(JsonWriter& w, const TsGenState& s) {
    w.Open('{');
    w.Int("Color", s.Color);
    FontColor(w, "FontColor", s.FontColor);
    w.Int("GradientPercent", s.GradientPercent);
    w.Field("GradientData", s.GradientData);
    w.Int("ImagePercent", s.ImagePercent);
    w.Int("GlowColor", s.GlowColor);
    w.Int("GlowSize", s.GlowSize);
    w.Int("Transparency", s.Transparency);
    w.Close('}');
}

void Section(JsonWriter& w, const TsGeneralData& g) {
    w.Open('{');
    w.Field("ParentClass", g.ParentClass);
    w.Field("SectionName", g.SectionName);
    w.Int("States", g.States);
    // Exactly two states are written, whatever number "States" reports above.
    w.Key("Props");
    w.Open('[');
    State(w, g.Props[0]);
    State(w, g.Props[1]);
    w.Close(']');
    w.BoolField("GiveOwnFont", g.GiveOwnFont);
    w.BoolField("ReservedBoolean", g.ReservedBoolean);
    w.BoolField("ShowFocus", g.ShowFocus);
    w.Int("Glow", g.Glow);
    w.Int("GlowMargin", g.GlowMargin);
    w.Int("BorderIndex", g.BorderIndex);
    w.Int("ImgTopLeft", g.ImgTopLeft);
    w.Int("ImgTopRight", g.ImgTopRight);
    w.Int("ImgBottomLeft", g.ImgBottomLeft);
    w.Int("ImgBottomRight", g.ImgBottomRight);
    // The normal and hot values from here on are separate fields of the section; they are written
    // as stored, next to the two entries in "Props".
    w.Int("Color", g.Color);
    w.Int("Transparency", g.Transparency);
    w.Int("GradientPercent", g.GradientPercent);
    w.Field("GradientData", g.GradientData);
    w.Int("ImagePercent", g.ImagePercent);
    FontColor(w, "FontColor", g.FontColor);
    w.Int("HotColor", g.HotColor);
    w.Int("HotTransparency", g.HotTransparency);
    w.Int("HotGradientPercent", g.HotGradientPercent);
    w.Field("HotGradientData", g.HotGradientData);
    w.Int("HotImagePercent", g.HotImagePercent);
    FontColor(w, "HotFontColor", g.HotFontColor);
    w.BoolField("FadingEnabled", g.FadingEnabled);
    w.Int("FadingIterations", g.FadingIterations);
    w.Int("HotGlowColor", g.HotGlowColor);
    w.Int("GlowColor", g.GlowColor);
    w.Int("HotGlowSize", g.HotGlowSize);
    w.Int("GlowSize", g.GlowSize);
    w.Close('}');
}

void Mask(JsonWriter& w, const TsMaskData& m) {
    w.Open('{');
    Size(w, "Bmp", m.Bmp != nullptr, m.Bmp ? m.Bmp->Width() : 0, m.Bmp ? m.Bmp->Height() : 0);
    w.Field("SectionName", m.SectionName);
    w.Field("KeyName", m.KeyName);
    Rect(w, "R", m.R);
    w.Int("ImageCount", m.ImageCount);
    w.Int("MaskType", m.MaskType);
    w.Int("BorderWidth", m.BorderWidth);
    w.Int("DrawMode", m.DrawMode);
    w.Int("ImgType", m.ImgType);
    w.Int("WL", m.WL);
    w.Int("WT", m.WT);
    w.Int("WR", m.WR);
    w.Int("WB", m.WB);
    w.Close('}');
}

}  // namespace

std::string SkinInfoJson(const TsSkinManager& sm) {
    JsonWriter w;
    w.Open('{');
    // The globals are dereferenced directly, so the manager must have them when this is called.
    Global(w, *sm.SkinGlobals());
    Size(w, "master", sm.MasterBmp != nullptr, sm.MasterBmp ? sm.MasterBmp->Width() : 0,
         sm.MasterBmp ? sm.MasterBmp->Height() : 0);
    w.Key("sections");
    w.Open('[');
    // Elements are written in the manager's own order with none skipped, so a position in the JSON
    // array equals the index in the manager's list. The same goes for masks and patterns.
    for (const auto& g : sm.Sections) Section(w, g);
    w.Close(']');
    w.Key("masks");
    w.Open('[');
    for (const auto& m : sm.Masks) Mask(w, m);
    w.Close(']');
    w.Key("patterns");
    w.Open('[');
    for (const auto& p : sm.Patterns) {
        w.Open('{');
        Size(w, "Img", p.Img != nullptr, p.Img ? p.Img->Width() : 0, p.Img ? p.Img->Height() : 0);
        w.Field("SectionName", p.SectionName);
        w.Field("KeyName", p.KeyName);
        w.Close('}');
    }
    w.Close(']');
    w.Key("constants");
    w.Open('{');
    // Unlike the three lists above, the constants form an object keyed by name;
    // ConstantIndexFields decides which names appear and in what order.
    for (const auto& f : ConstantIndexFields(sm.ConstIndexes)) w.Int(f.Name, f.Value);
    w.Close('}');
    w.Close('}');
    return w.out;
}
