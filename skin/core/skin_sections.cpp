// Reading a skin's section records: GLOBALINFO's values, every section's record with the values it
// inherits from its parent class, the gradients, and the common sections the library adds to every
// skin. The second step of a load after the images (skin/core/skin_loader.cpp), over the same
// description (skin/core/loading_context.h).
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "framework/graphics/colors.h"
#include "framework/rtl/inifiles.h"
#include "framework/rtl/sysutils.h"
#include "platform/win/winuser.h"
#include "skin/core/colour_maths.h"
#include "skin/core/consts.h"
#include "skin/core/description_index.h"
#include "skin/core/effects.h"
#include "skin/core/loading_context.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skin_pack.h"
#include "skin/core/utils.h"

namespace skin {

namespace {

// Both casts only change the integer type; the conversion itself is the framework's ColorToRGB.
// Resolve applies it to inherited integers, and ReadSection applies it to the colours that need it
// whether or not they were inherited.
std::int32_t ToRGB(int v) {
    return static_cast<std::int32_t>(fw::ColorToRGB(static_cast<fw::TColor>(v)));
}

// The keys of a section record, each read with inheritance (kRecordKeyNames holds their names).
enum TRecordKey : std::size_t {
    // The position of a key here is its row in the reader's tables and its index into
    // kRecordKeyNames, so a new key has to go into both lists at the same place.
    kColor,
    kReservedBoolean,
    kGiveOwnFont,
    kGlow,
    kGlowMargin,
    kFontColor,
    kTcLeft,
    kTcTop,
    kTcRight,
    kTcBottom,
    kTransparency,
    kGradientPercent,
    kImagePercent,
    kGradientData,
    kShowFocus,
    kFadingEnabled,
    kFadingIterations,
    kGCol,
    kGSize,
    kStates,
    kHotFontColor,
    kHotTcLeft,
    kHotTcTop,
    kHotTcRight,
    kHotTcBottom,
    kHGCol,
    kHGSize,
    kHotColor,
    kHotTransparency,
    kHotGradientPercent,
    kHotGradientData,
    kHotImagePercent,
    // Not a key but the count of the keys above it, so it must stay last: it sizes the name array
    // and the tables, which hold one cell for each key and section.
    kRecordKeys
};
// In the order of TRecordKey. A name too many does not compile, but a name too few does, and
// leaves a null pointer at the end that the reader's constructor would pass to KeyId.
constexpr std::array<const char*, kRecordKeys> kRecordKeyNames = {"COLOR",
                                                                  "RESERVEDBOOLEAN",
                                                                  "GIVEOWNFONT",
                                                                  "GLOW",
                                                                  "GLOWMARGIN",
                                                                  "FONTCOLOR",
                                                                  "TCLEFT",
                                                                  "TCTOP",
                                                                  "TCRIGHT",
                                                                  "TCBOTTOM",
                                                                  "TRANSPARENCY",
                                                                  "GRADIENTPERCENT",
                                                                  "IMAGEPERCENT",
                                                                  "GRADIENTDATA",
                                                                  "SHOWFOCUS",
                                                                  "FADINGENABLED",
                                                                  "FADINGITERATIONS",
                                                                  "GCOL",
                                                                  "GSIZE",
                                                                  "STATES",
                                                                  "HOTFONTCOLOR",
                                                                  "HOTTCLEFT",
                                                                  "HOTTCTOP",
                                                                  "HOTTCRIGHT",
                                                                  "HOTTCBOTTOM",
                                                                  "HGCOL",
                                                                  "HGSIZE",
                                                                  "HOTCOLOR",
                                                                  "HOTTRANSPARENCY",
                                                                  "HOTGRADIENTPERCENT",
                                                                  "HOTGRADIENTDATA",
                                                                  "HOTIMAGEPERCENT"};

// Reads a section's keys with inheritance through PARENTCLASS. A key that a section lacks (or
// writes as -1, or "?" for text) comes from its parent, repeatedly; a parent that names its own
// section ends the chain, and so does a chain that comes back to a section it passed (the key is
// then absent). Every key is resolved once per section: a section's answer is kept and reused
// by every section that inherits from it, so the whole description is read in linear time. Each
// section's own values of the record's keys are found in one pass over the description, into a
// table of sections by keys.
class TInheritReader {
public:
    // Builds the parent links and the table of own values once, so that later lookups never search
    // the description. The reader keeps pointers to the strings of the index instead of copies, so
    // the index must outlive it and stay unchanged.
    explicit TInheritReader(const TDescriptionIndex& text)
        : n_(static_cast<std::size_t>(text.SectionCount())) {
        // A negative parent ends the walk in Resolve. A section keeps -1 here when its PARENTCLASS
        // is missing, empty, "?" or its own name.
        parent_.assign(n_, -1);
        const int parentKey = text.KeyId("PARENTCLASS");
        for (std::size_t s = 0; s < n_; ++s) {
            const std::string* p = text.Find(static_cast<int>(s), parentKey);
            if (p == nullptr || p->empty() || *p == "?" || *p == text.SectionName(static_cast<int>(s)))
                continue;
            parent_[s] = text.IndexOf(*p);
        }
        // Translates the description's key numbers into record keys, with -1 for keys the record
        // does not use. If FONTCOLOR has key number 12 in the description, keyOf[12] becomes 5,
        // the value of kFontColor.
        std::vector<int> keyOf(static_cast<std::size_t>(text.KeyCount()), -1);  // by key number
        for (std::size_t k = 0; k < kRecordKeys; ++k)
            if (const int id = text.KeyId(kRecordKeyNames[k]); id >= 0)
                keyOf[static_cast<std::size_t>(id)] = static_cast<int>(k);
        // Null marks a key the section does not write itself, which sends Resolve on to the
        // parent.
        own_.assign(n_ * kRecordKeys, nullptr);
        for (std::size_t s = 0; s < n_; ++s)
            text.ForEachFirstValue(static_cast<int>(s), [&](int id, const std::string& v) {
                if (const int k = keyOf[static_cast<std::size_t>(id)]; k >= 0)
                    own_[At(static_cast<std::size_t>(k), s)] = &v;
            });
        // The absent values given here must be the ones Int and TextOf pass to Resolve, since a
        // chain without a value is remembered as exactly that.
        ints_.Reset(n_ * kRecordKeys, -1);
        texts_.Reset(n_ * kRecordKeys, nullptr);
    }

    // The value -1 stands for "not given" all the way through, so a section cannot set -1 to
    // override its parent: with TCLEFT=-1 under a parent that has 8, the answer is 8. The default
    // is applied after the lookup, so the kept answer stays -1 and does not depend on def.
    int Int(int s, TRecordKey k, int def) {
        const int v = Resolve<int>(ints_, k, s, -1, [&](std::size_t at, int& out) {
            out = own_[at] == nullptr ? -1 : TDescriptionIndex::IntegerOf(*own_[at], -1);
            return out != -1;
        });
        return v == -1 ? def : v;
    }
    // An empty value counts as given, as only a missing key or "?" goes on to the parent. A
    // section can therefore switch off an inherited gradient by writing the key with nothing after
    // it.
    std::string Text(int s, TRecordKey k, const std::string& def) {
        const std::string* v = TextOf(s, k);
        return v == nullptr ? def : *v;
    }
    // A value such as "0" ends the search and gives false, so a section can turn off what its
    // parent turns on. When no section of the chain has the key the answer is false too.
    bool Bool(int s, TRecordKey k) {
        // "1" or "true" in any case, as the upper-cased text against "1" and "TRUE".
        const std::string* v = TextOf(s, k);
        if (v == nullptr) return false;
        if (*v == "1") return true;
        static constexpr std::string_view kTrue = "TRUE";
        // The lengths are compared first because std::equal reads as many characters from kTrue as
        // the value has; a longer value would run past its end.
        return v->size() == kTrue.size() &&
               std::equal(v->begin(), v->end(), kTrue.begin(), [](char a, char b) {
                   return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
               });
    }

private:
    // The answers kept for every key and section (at key * sections + section).
    template <typename T>
    struct Memo {
        std::vector<T> Value;
        // State runs parallel to Value. It is needed because a known answer may itself be the
        // absent value, which Value alone could not tell from a cell not looked up yet.
        std::vector<std::uint8_t> State;  // 0 unknown, 1 known, 2 on the chain being walked
        void Reset(std::size_t size, T absent) {
            Value.assign(size, absent);
            State.assign(size, 0);
        }
    };

    // Keys are the rows and sections the columns: with 10 sections, key 2 of section 3 is cell 23.
    // The own values and both memos share this layout, so one cell number serves them all.
    std::size_t At(std::size_t k, std::size_t s) const { return k * n_ + s; }

    const std::string* TextOf(int s, TRecordKey k) {
        return Resolve<const std::string*>(texts_, k, s, nullptr,
                                           [&](std::size_t at, const std::string*& out) {
                                               out = own_[at];
                                               return out != nullptr && *out != "?";
                                           });
    }

    // Walks from section s up the parents until a kept answer, an own value, a loop or the end of
    // the chain, then stores the result in every section passed. If C inherits from B and B from
    // A, and only A has COLOR=255, asking for C stores 255 for all three; a later section under B
    // stops at B. The callable own gets a cell number, fills in the value and tells whether it
    // counts as given.
    template <typename T, typename Own>
    T Resolve(Memo<T>& m, TRecordKey k, int s, T absent, Own own) {
        // One buffer serves all lookups, which saves an allocation for each. The callable own must
        // therefore not call back into Resolve, as that would clear the path being walked.
        path_.clear();
        T found = absent;
        int cur = s;
        while (cur >= 0) {
            const std::size_t c = At(k, static_cast<std::size_t>(cur));
            // A known cell may hold the absent value, when an earlier walk found nothing. The walk
            // still ends here, as going on would find nothing again.
            if (m.State[c] == 1) {
                found = m.Value[c];
                break;
            }
            // With A under B and B under A, asking for A marks A, then B, and comes back to A.
            // Both are then stored as known and absent, so the loop is walked once for each key.
            if (m.State[c] == 2) break;  // a loop: the key is absent
            T v = absent;
            if (own(c, v)) {
                m.State[c] = 1;
                m.Value[c] = v;
                found = v;
                break;
            }
            // The mark is set only after the section's own value was ruled out, and it is replaced
            // below when the result is stored. No cell is left marked when the function returns,
            // so a 2 always belongs to the present walk.
            m.State[c] = 2;
            path_.push_back(c);
            cur = parent_[static_cast<std::size_t>(cur)];
        }
        // An own integer is returned as written, without the colour conversion below. That is why
        // ReadSection still calls ToRGB on values such as COLOR and GCOL.
        if (path_.empty()) return found;  // the section's own (or already resolved) value
        // Every section walked inherits the value found (integers as RGB colours).
        if constexpr (std::is_same_v<T, int>) {
            if (found != absent) found = ToRGB(found);
        }
        // The section that supplied the value is not on the path; it keeps its own, unconverted
        // value in the memo, while the sections below it keep the converted one.
        for (std::size_t c : path_) {
            m.State[c] = 1;
            m.Value[c] = found;
        }
        return found;
    }

    // Declared first because the constructor's body sizes every table with it.
    std::size_t n_;  // sections
    std::vector<int> parent_;
    std::vector<const std::string*> own_;  // each section's own value of each key
    std::vector<std::size_t> path_;
    Memo<int> ints_;
    Memo<const std::string*> texts_;
};

// Stores a gradient's text and its parsed form together. Text shorter than two characters means no
// gradient and sets percent to 0, which covers both defaults in use, " " and "". The percentage
// must therefore be read before this call, or a later read would bring it back.
void SetGradient(std::string text, std::string& data, TsGradArray& array, std::int32_t& percent) {
    data = std::move(text);
    array.clear();
    if (data.size() < 2)
        percent = 0;
    else
        PrepareGradArray(data, array);
}

// Copies the normal state's fields into Props[0]. It is a copy, not a link: a field changed
// afterwards does not reach Props, so this runs once the gradient, the glow and the colours are
// all set.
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

// The counterpart for the hot state, filling Props[1] from the Hot fields; these too must be
// complete before the call.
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

// Builds the record of section s, with inheritance resolved by the reader. The caller passes the
// same gradientBytes for every section, so the limit applies to the whole skin and not to one
// record.
TsGeneralData ReadSection(TInheritReader& rd, const TDescriptionIndex& text, int s,
                          std::size_t& gradientBytes) {
    TsGeneralData g;
    g.SectionName = text.SectionName(s);
    // The name is kept as the section itself writes it. Inheritance does not use this field but
    // the parent links the reader worked out beforehand.
    g.ParentClass = text.ReadString(s, "PARENTCLASS", "");
    // Inherited gradients are copied into every section: their total is bounded.
    auto gradient = [&](TRecordKey key, const std::string& def, std::string& data, TsGradArray& array,
                        std::int32_t& percent) {
        // The context gives an error the section and key it came from, whether it is the size
        // limit or a failure while the gradient is parsed.
        loading::InContext(
            [&] { return loading::ValuePlace(g.SectionName, kRecordKeyNames[key]); },
            [&] {
                std::string v = rd.Text(s, key, def);
                // Counts inherited copies as well as the original: a gradient of 1,000 bytes used
                // by a section and 500 heirs adds 501,000. The check comes before parsing, so no
                // work is spent on the text that passes the limit.
                gradientBytes += v.size();
                if (gradientBytes > loading::kMaxGradientTextBytes)
                    throw fw::Exception("the skin's gradients take more than " +
                                        std::to_string(loading::kMaxGradientTextBytes / (1024 * 1024)) +
                                        " MB");
                SetGradient(std::move(v), data, array, percent);
            });
    };
    g.Color = ToRGB(rd.Int(s, kColor, 0xFFFFFF));
    g.ReservedBoolean = rd.Bool(s, kReservedBoolean);
    g.GiveOwnFont = rd.Bool(s, kGiveOwnFont);
    g.Glow = rd.Int(s, kGlow, 0);
    g.GlowMargin = rd.Int(s, kGlowMargin, 0);
    g.FontColor.Color = rd.Int(s, kFontColor, 0);
    g.FontColor.Left = rd.Int(s, kTcLeft, -1);
    g.FontColor.Top = rd.Int(s, kTcTop, -1);
    g.FontColor.Right = rd.Int(s, kTcRight, -1);
    g.FontColor.Bottom = rd.Int(s, kTcBottom, -1);
    g.Transparency = rd.Int(s, kTransparency, 0);
    g.GradientPercent = rd.Int(s, kGradientPercent, 0);
    g.ImagePercent = rd.Int(s, kImagePercent, 0);
    // Must follow the read of GRADIENTPERCENT, because a missing or too short gradient sets that
    // percentage to 0.
    gradient(kGradientData, " ", g.GradientData, g.GradientArray, g.GradientPercent);
    g.ShowFocus = rd.Bool(s, kShowFocus);
    g.FadingEnabled = rd.Bool(s, kFadingEnabled);
    g.FadingIterations = rd.Int(s, kFadingIterations, 5);
    g.GlowColor = ToRGB(rd.Int(s, kGCol, 0xFFFFFF));
    // Only the low 8 bits are kept, so a GSIZE of 300 becomes 44.
    g.GlowSize = static_cast<std::uint8_t>(rd.Int(s, kGSize, 0));
    AssembleProps(g);
    g.States = rd.Int(s, kStates, 4);
    // With fewer than two states there is no hot state of its own, so Props[1] repeats the normal
    // one and code that reads it still finds usable values. The HOT keys are not read, and the Hot
    // fields keep their initial values.
    if (g.States < 2) {
        g.Props[1] = g.Props[0];
        return g;
    }
    g.HotFontColor.Color = rd.Int(s, kHotFontColor, 0);
    g.HotFontColor.Left = rd.Int(s, kHotTcLeft, -1);
    g.HotFontColor.Top = rd.Int(s, kHotTcTop, -1);
    g.HotFontColor.Right = rd.Int(s, kHotTcRight, -1);
    g.HotFontColor.Bottom = rd.Int(s, kHotTcBottom, -1);
    g.HotGlowColor = ToRGB(rd.Int(s, kHGCol, 0xFFFFFF));
    g.HotGlowSize = static_cast<std::uint8_t>(rd.Int(s, kHGSize, 0));
    g.HotColor = rd.Int(s, kHotColor, 0xFFFFFF);
    g.HotTransparency = rd.Int(s, kHotTransparency, 0);
    g.HotGradientPercent = rd.Int(s, kHotGradientPercent, 0);
    gradient(kHotGradientData, "", g.HotGradientData, g.HotGradientArray, g.HotGradientPercent);
    g.HotImagePercent = rd.Int(s, kHotImagePercent, 0);
    AssembleHotProps(g);
    return g;
}

// Sections of the manager's common text that the skin lacks.
void AddCommonSections(TsSkinManager* sm) {
    fw::TStringList* lines = sm->CommonSections();
    if (lines == nullptr || lines->Count() == 0) return;
    fw::TStringList sections;
    GetIniSections(lines, &sections);
    // Frees what GetIniSections put into the list on every way out, including the exceptions
    // thrown in the loop. Declared after the list, it is destroyed before it, so the list still
    // exists when it is freed.
    struct Guard {
        fw::TStringList* s;
        ~Guard() { FreeIniSections(s); }
    } guard{&sections};
    // The skin's sections by exact and by upper-cased name (the first of each).
    std::unordered_map<std::string, int> byName, byUpperName;
    // emplace does not replace an existing entry, which is how the first of several equal names
    // wins.
    for (std::size_t j = 0; j < sm->Sections.size(); ++j) {
        byName.emplace(sm->Sections[j].SectionName, static_cast<int>(j));
        byUpperName.emplace(fw::UpperCase(sm->Sections[j].SectionName), static_cast<int>(j));
    }
    for (int i = 0; i < sections.Count(); ++i) {
        const std::string name = sections.Strings(i);
        // The comparison is exact: a skin's "Button" does not keep out a common "BUTTON". Sections
        // added in this loop are entered in the maps too, so a name repeated in the common text is
        // added once.
        if (byName.count(name) != 0) continue;
        if (sm->Sections.size() >= static_cast<std::size_t>(loading::kMaxSkinIndex))
            throw fw::Exception("[" + EscapeName(name) + "]: a skin holds at most " +
                                std::to_string(loading::kMaxSkinIndex) + " sections");
        TsGeneralData g;
        g.SectionName = name;
        // Stored in upper case because parents are looked up without regard to case. The default
        // "-1" normally matches no section and so means no parent.
        g.ParentClass = fw::UpperCase(ReadIniString(lines, &sections, name, "PARENTCLASS", "-1"));
        // Finds the skin's sections and the common ones added so far. A common section whose
        // parent stands later in the common text gets the built-in values instead, so parents have
        // to come first there.
        const auto up = byUpperName.find(g.ParentClass);
        const int p = up == byUpperName.end() ? -1 : up->second;
        // Points into sm->Sections, which the push_back at the end of the loop may move, so it is
        // looked up anew for each section. One level is enough, as the parent's record already
        // holds what it inherited itself.
        const TsGeneralData* parent = p >= 0 ? sm->SectionAt(p) : nullptr;
        // def is what a missing key reads as, and -1 asks for the parent's value, or for builtin
        // without a parent. With def -1 a missing key inherits; with def 0, as for GLOW, it gives
        // 0 and only a written -1 inherits. Under a parent with Glow 3, no GLOW gives 0 and
        // GLOW=-1 gives 3.
        auto integer = [&](const char* key, int def, std::int32_t TsGeneralData::*field, int builtin) {
            const int v = ReadIniInteger(lines, &sections, name, key, def);
            if (v != -1) return static_cast<std::int32_t>(v);
            return parent ? parent->*field : builtin;
        };
        // Takes two member pointers, one for the font record and one for the field in it, so the
        // same code serves the normal and the hot font colours.
        auto fontInt = [&](const char* key, TsFontColor TsGeneralData::*rec, std::int32_t TsFontColor::*field,
                           int builtin) {
            const int v = ReadIniInteger(lines, &sections, name, key, -1);
            if (v != -1) return static_cast<std::int32_t>(v);
            return parent ? (parent->*rec).*field : builtin;
        };
        // A missing key reads as 0 and so does not inherit; only a written -1 takes the parent's
        // size. Other values are cut to 8 bits.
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
        // Any text other than "?" decides the value, so "0" or an empty value gives false even
        // under a parent that has true.
        auto boolean = [&](const char* key, bool TsGeneralData::*field) {
            const std::string v = ReadIniString(lines, &sections, name, key, "?");
            if (v != "?") {
                const std::string u = fw::UpperCase(v);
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
        // Fixed, not read from the common text, so the hot values below are filled in for every
        // section added here.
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
        // The size before the push_back is the index the new record will get. Both map entries
        // must be made before the move below, which leaves g.SectionName unspecified.
        byName.emplace(g.SectionName, static_cast<int>(sm->Sections.size()));
        byUpperName.emplace(fw::UpperCase(g.SectionName), static_cast<int>(sm->Sections.size()));
        sm->Sections.push_back(std::move(g));
    }
}

// A GLOBALINFO value read as text and converted strictly; an error names the key.
int GlobalStrict(const char* key, const char* def) {
    return loading::InContext([&] { return loading::ValuePlace("GLOBALINFO", key); },
                              [&] { return SkinStrToInt(loading::GlobalString(key, def)); });
}

// Keeps the low 16 bits instead of clamping: 40000 becomes -25536 and 65536 becomes 0.
std::int16_t Trunc16(int v) {
    return static_cast<std::int16_t>(v);
}

}  // namespace

// ---- TsSkinManager: the section records' step -----------------------------------------------------

void TsSkinManager::LoadAllGeneralData() {
    if (loading::HasDescription()) {
        TsSkinData& d = *skinGlobals_;
        d.Version = loading::GlobalFloat("VERSION", 0);
        d.Author = loading::GlobalString("AUTHOR", "");
        d.Description = loading::GlobalString("DESCRIPTION", "");
        d.BorderWidth = Trunc16(loading::GlobalInteger("BORDERWIDTH", 4));
        d.TitleHeight = Trunc16(loading::GlobalInteger("TITLEHEIGHT", 30));
        d.MaxHeight = Trunc16(loading::GlobalInteger("MAXHEIGHT", 0));
        // A maximum height of 0 means the title height, so this needs TitleHeight to be read
        // first. A skin that gives neither ends up with 30 for both.
        if (d.MaxHeight == 0) d.MaxHeight = d.TitleHeight;
        // Without a value in the skin the default is the system's sizing-frame width, so the same
        // skin may get a different offset on another machine.
        d.FormOffset = Trunc16(loading::GlobalInteger("FORMOFFSET", win::GetSystemMetrics(win::SM_CXFRAME)));
        d.AlignOffset = Trunc16(loading::GlobalInteger("ALIGNOFFSET", 0));
        d.CenterOffset = Trunc16(loading::GlobalInteger("CENTEROFFSET", 0));
        d.BorderMode = Trunc16(loading::GlobalInteger("BORDERMODE", 0));
        d.Shadow1Color = loading::GlobalInteger("SHADOW1COLOR", 0);
        d.Shadow1Offset = Trunc16(GlobalStrict("SHADOW1OFFSET", "0"));
        d.Shadow1Blur = Trunc16(GlobalStrict("SHADOW1BLUR", "-1"));
        d.Shadow1Transparency = Trunc16(GlobalStrict("SHADOW1TRANSPARENCY", "0"));
        d.BISpace = Trunc16(loading::GlobalInteger("BISPACE", 0));
        d.BIVAlign = Trunc16(loading::GlobalInteger("BIVALIGN", 0));
        d.BIRight = Trunc16(loading::GlobalInteger("BIRIGHT", 0));
        d.BILeft = Trunc16(loading::GlobalInteger("BILEFT", 0));
        d.BITop = Trunc16(loading::GlobalInteger("BITOP", 0));
        d.BorderColor = loading::GlobalInteger("BORDERCOLOR", 0);
        d.BIKeepHue = Trunc16(loading::GlobalInteger("BIKEEPHUE", 0));
        d.BIConCloseGlow = Trunc16(GlobalStrict("BICONCLOSEGLOW", "0"));
        d.BIConCloseGlowMargin = Trunc16(GlobalStrict("BICONCLOSEGLOWMARGIN", "0"));
        d.BIConMaxGlow = Trunc16(GlobalStrict("BICONMAXGLOW", "0"));
        d.BIConMaxGlowMargin = Trunc16(GlobalStrict("BICONMAXGLOWMARGIN", "0"));
        d.BIConMinGlow = Trunc16(GlobalStrict("BICONMINGLOW", "0"));
        d.BIConMinGlowMargin = Trunc16(GlobalStrict("BICONMINGLOWMARGIN", "0"));
        // Comes after Version is filled in and before the old records are cleared, so if it
        // raises, Sections still holds what it had.
        CheckVersion();

        Sections.clear();
        const TDescriptionIndex& text = loading::DescriptionText();
        // Checked before the reader is built, because its tables take kRecordKeys cells for every
        // section.
        if (text.SectionCount() > loading::kMaxSkinIndex) throw fw::Exception(loading::TooManySections(text));
        TInheritReader rd(text);
        std::size_t gradientBytes = 0;
        // Records are added in the description's order, so a section has the same index here as in
        // the description. The common sections go behind them and do not shift those indexes.
        Sections.reserve(static_cast<std::size_t>(text.SectionCount()));
        for (int i = 0; i < text.SectionCount(); ++i)
            Sections.push_back(ReadSection(rd, text, i, gradientBytes));
    }
    // Runs after the skin's own records exist, since it skips names already present and copies
    // from parents. It comes before the hue and saturation steps, so the added sections copy their
    // parents' unshifted colours and are in place when those steps run.
    AddCommonSections(this);
    // The sections' mask indexes are resolved by the constant indexes' step, which follows: it
    // knows which section is GLOBALINFO, and nothing before it reads them.
    ChangeSkinHue(this, hueOffset_);
    ChangeSkinSaturation(this, saturation_);
}

}  // namespace skin
