// Skin descriptions and images: section records with inheritance and common sections, the image
// value forms with their geometry, the look-ups and the constant indexes. Every skin is a small
// folder written by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
#include "framework/rtl/inifiles.h"
#include "skin/core/description_index.h"
#include "skin/core/skin_manager.h"
#include "skin/core/stored_skins.h"
#include "tests/skin/core/skin_files.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace skin;
using qorvel::test::Bmp24;
using qorvel::test::Solid;
using qorvel::test::TempFolder;

class SkinDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ =
            SetSkinNoticeHandler([this](int kind, const std::string& text) { notices_.push_back(text); });
        sm_ = std::make_unique<TsSkinManager>(nullptr);
        sm_->SetSkinDirectory(dir_.Path());
    }
    void TearDown() override {
        sm_.reset();
        SetSkinNoticeHandler(previous_);
    }

    // Writes the skin folder "name" with the description and files, then loads it.
    void Load(const std::string& options, const std::map<std::string, std::string>& files = {},
              const std::string& name = "Test") {
        dir_.Write(name + "/Options.dat", options);
        for (const auto& [file, bytes] : files) dir_.Write(name + "/" + file, bytes);
        sm_->SetSkinName(name);
    }
    const TsGeneralData& Section(const std::string& name) {
        const int i = sm_->GetSkinIndex(name);
        EXPECT_GE(i, 0) << name;
        return sm_->Sections.at(static_cast<std::size_t>(i < 0 ? 0 : i));
    }
    const TsMaskData& Mask(const std::string& section, const std::string& key) {
        const int i = sm_->GetMaskIndex(section, key);
        EXPECT_GE(i, 0) << section << "/" << key;
        return sm_->Masks.at(static_cast<std::size_t>(i < 0 ? 0 : i));
    }

    TempFolder dir_{"skindesc"};
    std::unique_ptr<TsSkinManager> sm_;
    std::vector<std::string> notices_;
    TSkinNoticeHandler previous_;
};

TEST_F(SkinDescriptionTest, SectionWithoutKeysGetsTheDefaults) {
    Load("[GLOBALINFO]\nVERSION=7.5\n[EMPTY]\n");
    ASSERT_TRUE(notices_.empty());
    const TsGeneralData& g = Section("EMPTY");
    EXPECT_EQ(g.Color, 0xFFFFFF);
    EXPECT_EQ(g.States, 4);
    EXPECT_EQ(g.HotColor, 0xFFFFFF);
    EXPECT_EQ(g.HotFontColor, (TsFontColor{0, -1, -1, -1, -1}));
    EXPECT_EQ(g.FontColor, (TsFontColor{0, -1, -1, -1, -1}));
    EXPECT_EQ(g.GradientPercent, 0);
    EXPECT_EQ(g.GradientData, " ");
    EXPECT_EQ(g.FadingIterations, 5);
    EXPECT_EQ(g.GlowColor, 0xFFFFFF);
    EXPECT_EQ(g.Props[1].Color, 0xFFFFFF);
    EXPECT_EQ(g.Props[0].Color, 0xFFFFFF);
    EXPECT_EQ(g.BorderIndex, -1);
    EXPECT_EQ(sm_->SkinGlobals()->Version, 7.5);
    EXPECT_TRUE(sm_->SkinGlobals()->SkinActive);
    // Sections keep the file's order, GLOBALINFO included.
    EXPECT_EQ(sm_->GetSkinIndex("GLOBALINFO"), 0);
    EXPECT_EQ(sm_->GetSkinIndex("EMPTY"), 1);
}

TEST_F(SkinDescriptionTest, GlobalValuesAndTheirDefaults) {
    Load(
        "[GLOBALINFO]\nVERSION=7.25\nAUTHOR=Ann\nTITLEHEIGHT=24\nSHADOW1BLUR= 3\nBICONCLOSEGLOW=$10\n"
        "BORDERCOLOR=0x00FF00\nBIKEEPHUE=70000\n");
    const TsSkinData& d = *sm_->SkinGlobals();
    EXPECT_EQ(d.Version, 7.25);
    EXPECT_EQ(d.Author, "Ann");
    EXPECT_EQ(d.BorderWidth, 4);
    EXPECT_EQ(d.TitleHeight, 24);
    EXPECT_EQ(d.MaxHeight, 24);  // a missing MAXHEIGHT takes the title height
    EXPECT_EQ(d.Shadow1Blur, 3);
    EXPECT_EQ(d.Shadow1Offset, 0);
    EXPECT_EQ(d.BIConCloseGlow, 16);
    EXPECT_EQ(d.BorderColor, 0x00FF00);
    EXPECT_EQ(d.BIKeepHue, static_cast<std::int16_t>(70000));  // truncated to 16 bits
    EXPECT_EQ(sm_->SkinInfo(), "7.25");
}

TEST_F(SkinDescriptionTest, InheritanceFollowsParentClass) {
    Load(
        "[GLOBALINFO]\nVERSION=7\n"
        "[C]\nCOLOR=255\nGLOW=3\nGRADIENTDATA=1;2;100;0;0\nGRADIENTPERCENT=40\nSHOWFOCUS=TRUE\n"
        "[B]\nPARENTCLASS=C\nFONTCOLOR=-1\n"
        "[A]\nPARENTCLASS=B\nCOLOR=-1\nGRADIENTDATA=?\n"
        "[SELF]\nPARENTCLASS=SELF\n"
        "[L1]\nPARENTCLASS=L2\n[L2]\nPARENTCLASS=L1\n"
        "[lower]\nPARENTCLASS=c\n");
    const TsGeneralData& a = Section("A");
    EXPECT_EQ(a.Color, 255);  // -1 counts as absent
    EXPECT_EQ(a.Glow, 3);
    EXPECT_EQ(a.GradientData, "1;2;100;0;0");  // "?" counts as absent
    EXPECT_EQ(a.GradientPercent, 40);
    ASSERT_EQ(a.GradientArray.size(), 1u);
    EXPECT_EQ(a.GradientArray[0].Color2, 2u);
    EXPECT_TRUE(a.ShowFocus);
    EXPECT_EQ(a.ParentClass, "B");  // the own PARENTCLASS value, not inherited
    EXPECT_EQ(Section("B").ParentClass, "C");
    EXPECT_EQ(Section("SELF").Color, 0xFFFFFF);
    // A loop ends: the key counts as absent.
    EXPECT_EQ(Section("L1").Color, 0xFFFFFF);
    EXPECT_EQ(Section("L2").FadingIterations, 5);
    // Parents are named case-sensitively.
    EXPECT_EQ(Section("lower").Glow, 0);
    EXPECT_EQ(sm_->GetSkinIndex("a"), -1);
}

// A switch is on for "1" and for "true" in any case; anything else is off, and "?" or no value
// takes the parent's.
TEST_F(SkinDescriptionTest, SwitchesAreOnForOneAndTrueInAnyCase) {
    struct Case {
        const char* value;
        bool on;
    };
    const Case cases[] = {{"1", true},      {"TRUE", true},   {"true", true}, {"tRuE", true},
                          {"0", false},     {"FALSE", false}, {"yes", false}, {"01", false},
                          {"TRUE1", false}, {"TRU", false},   {"-1", false},  {"", false}};
    std::string text = "[GLOBALINFO]\nVERSION=7\n[ON]\nSHOWFOCUS=1\nFADINGENABLED=true\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        text += "[S" + std::to_string(i) + "]\nPARENTCLASS=ON\nSHOWFOCUS=" + cases[i].value + "\n";
    text += "[ASKS]\nPARENTCLASS=ON\nSHOWFOCUS=?\n[NONE]\n";
    Load(text);
    ASSERT_TRUE(notices_.empty()) << notices_[0];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(Section("S" + std::to_string(i)).ShowFocus, cases[i].on);
        EXPECT_TRUE(Section("S" + std::to_string(i)).FadingEnabled);  // inherited
    }
    EXPECT_TRUE(Section("ASKS").ShowFocus);
    EXPECT_FALSE(Section("NONE").ShowFocus);
    EXPECT_FALSE(Section("NONE").FadingEnabled);
}

// A section named twice is one section and a key given twice reads its first value, whatever
// order the sections give their keys in.
TEST_F(SkinDescriptionTest, RepeatedSectionsAndKeysReadTheirFirstValues) {
    Load(
        "[GLOBALINFO]\nVERSION=7\n"
        "[A]\nCOLOR=1\nGLOW=2\nCOLOR=3\n"
        "[B]\nGLOW=5\nPARENTCLASS=A\n"
        "[A]\nGLOW=9\nFONTCOLOR=4\n"
        "[C]\nFONTCOLOR=7\nCOLOR=8\nFONTCOLOR=6\n");
    EXPECT_EQ(sm_->Sections.size(), 4u);
    EXPECT_EQ(Section("A").Color, 1);
    EXPECT_EQ(Section("A").Glow, 2);
    EXPECT_EQ(Section("A").FontColor.Color, 4);
    EXPECT_EQ(Section("B").Glow, 5);
    EXPECT_EQ(Section("B").Color, 1);  // inherited
    EXPECT_EQ(Section("B").FontColor.Color, 4);
    EXPECT_EQ(Section("C").FontColor.Color, 7);
    EXPECT_EQ(Section("C").Color, 8);
}

// A description's text is indexed directly, without the INI reader; the index must hold what the
// case-sensitive reader given the same text holds, line ends, spacing, comments and repeats
// included.
TEST(DescriptionIndex, TextIsReadAsTheIniReaderReadsIt) {
    std::vector<std::string> texts = {
        "",
        "x=1\nnoeq\n[S]\ny=2",
        "  [ A ]  \r\n key = v \r\n;c=1\n  ;d=2\n[A]\nkey=w\nk2==x\n=empty\nnoeq\n[B]\nkey=b\n",
        "[]\n=\n[ ]\nk=\n[\t]\nk=tab\n",
        "[S]\rk=1\r\rk=2\r\nj=3\n\rj=4",
        "\t[T]\t\n\tk\t=\tv\t\n\x01k2\x01=\x01w\n",
        "[S]\n[S2\nk=1\n]\n[x]]\nk=2\n[[y]\nk=3\n",
        "[a]\nK=1\n[A]\nk=2\nK=3\n[a]\nk=4\nK=5\n",
        "[S]\nk=1=2\nk2=\xc3\xa9t\xc3\xa9 \n",
    };
    // Many names (the tables of names grow several times over) in sections named again and again
    // between others, with keys repeated within and across sections.
    std::string many;
    for (int i = 0; i < 600; ++i) {
        many += "[S" + std::to_string(i % 37) + "]\n";
        many += "KEY" + std::to_string(i) + "=" + std::to_string(i) + "\n";
        many += "K" + std::to_string(i % 11) + "=" + std::to_string(i) + "\r\n";
        many +=
            "LONG_KEY_NAME_PAST_THE_SHORT_STRING_" + std::to_string(i % 5) + "= v" + std::to_string(i) + "\r";
    }
    texts.push_back(many);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        fw::TMemIniFile ini("");
        ini.SetCaseSensitive(true);
        ini.SetText(text);
        const TDescriptionIndex fromIni(ini), fromText{std::string_view(text)};
        ASSERT_EQ(fromText.SectionCount(), fromIni.SectionCount());
        for (int i = 0; i < fromIni.SectionCount(); ++i) {
            EXPECT_EQ(fromText.SectionName(i), fromIni.SectionName(i));
            EXPECT_EQ(fromText.IndexOf(fromIni.SectionName(i)), i);
            EXPECT_TRUE(std::ranges::equal(fromText.Keys(i), fromIni.Keys(i)));
            // A key listed twice reads its first value wherever it is listed.
            for (const TDescriptionIndex* index : {&fromIni, &fromText})
                for (std::size_t k = 0; k < index->Keys(i).size(); ++k)
                    EXPECT_EQ(index->KeyValue(i, k), index->Find(i, index->Keys(i)[k])) << index->Keys(i)[k];
            std::vector<std::string> keys(fromIni.Keys(i).begin(), fromIni.Keys(i).end());
            keys.insert(keys.end(), {"", "absent", "K", "k", "k2", "j"});
            for (const std::string& key : keys) {
                const std::string* a = fromIni.Find(i, key);
                const std::string* b = fromText.Find(i, key);
                ASSERT_EQ(a == nullptr, b == nullptr) << key;
                if (a != nullptr) {
                    EXPECT_EQ(*b, *a) << key;
                }
                EXPECT_EQ(fromText.ReadInteger(i, key, -7), fromIni.ReadInteger(i, key, -7)) << key;
                // The reader's own answer, which the index stands in for.
                EXPECT_EQ(fromText.ReadString(i, key, "def"),
                          ini.ReadString(fromIni.SectionName(i), key, "def"))
                    << key;
            }
        }
    }
}

// Bounded for a reader that refuses more sections: the sections up to the first beyond the bound
// are held as the unbounded index holds them (a name given again counts once), the one beyond by
// its name only, and nothing after it.
TEST(DescriptionIndex, BoundedIndexStopsAtTheFirstSectionBeyond) {
    const std::string text = "[A]\nk=1\n[B]\nk=2\n[A]\nj=3\n[C]\nk=4\n[D]\nk=5\n[A]\nm=6\n";
    const TDescriptionIndex whole{std::string_view(text)};
    struct Case {
        int Max;
        int Sections;
        std::vector<std::string> KeysOfA;
    };
    const Case cases[] = {
        {1, 2, {"k"}},           {2, 3, {"k", "j"}},       {3, 4, {"k", "j"}},
        {4, 4, {"k", "j", "m"}}, {-1, 4, {"k", "j", "m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Max);
        const TDescriptionIndex bounded(text, c.Max);
        ASSERT_EQ(bounded.SectionCount(), c.Sections);
        EXPECT_TRUE(std::ranges::equal(bounded.Keys(0), c.KeysOfA));
        const bool cut = c.Max >= 0 && c.Sections > c.Max;
        for (int i = 1; i < c.Sections; ++i) {
            EXPECT_EQ(bounded.SectionName(i), whole.SectionName(i));
            if (cut && i == c.Sections - 1)
                EXPECT_TRUE(bounded.Keys(i).empty());
            else
                EXPECT_TRUE(std::ranges::equal(bounded.Keys(i), whole.Keys(i)));
        }
    }
}

TEST_F(SkinDescriptionTest, StatesAndGradientsShapeTheHotState) {
    Load(
        "[GLOBALINFO]\nVERSION=7\n"
        "[ONE]\nSTATES=1\nCOLOR=$102030\nHOTCOLOR=5\nGRADIENTPERCENT=50\nGRADIENTDATA=x\n"
        "[TWO]\nSTATES=2\nHOTCOLOR=$80000005\nHOTFONTCOLOR=7\nHOTTCLEFT=9\nHGSIZE=300\nHOTGRADIENTDATA=1;2;"
        "50;0;0\n"
        "HOTGRADIENTPERCENT=30\n");
    const TsGeneralData& one = Section("ONE");
    EXPECT_EQ(one.GradientPercent, 0);  // a one-character gradient text switches the gradient off
    EXPECT_EQ(one.Props[1], one.Props[0]);
    EXPECT_EQ(one.HotColor, 0);
    EXPECT_EQ(one.HotGradientData, "");
    const TsGeneralData& two = Section("TWO");
    EXPECT_EQ(two.HotColor, static_cast<std::int32_t>(0x80000005u));  // HOTCOLOR is not converted
    EXPECT_EQ(two.Props[1].Color, static_cast<std::int32_t>(0x80000005u));
    EXPECT_EQ(two.HotFontColor, (TsFontColor{7, 9, -1, -1, -1}));
    EXPECT_EQ(two.HotGlowSize, 300 & 0xFF);
    EXPECT_EQ(two.Props[1].GradientPercent, 30);
    EXPECT_EQ(two.Props[1].GradientArray.size(), 1u);
}

TEST_F(SkinDescriptionTest, CommonSectionsFillWhatTheSkinLacks) {
    fw::TStringList common;
    common.SetText(
        "[BUTTON]\nCOLOR=1\n[EXTRA]\nPARENTCLASS=button\nSTATES=1\nFONTCOLOR=77\nGLOW=-1\n"
        "[EXTRA2]\nPARENTCLASS=BUTTON\nGLOWMARGIN=2\n[ORPHAN]\nHOTCOLOR=-1\n");
    Load("[GLOBALINFO]\nVERSION=7\n[BUTTON]\nCOLOR=100\nGLOW=6\nGCOL=12\n");
    sm_->SetCommonSections(&common);  // reloads the skin
    ASSERT_EQ(sm_->Sections.size(), 5u);
    EXPECT_EQ(Section("BUTTON").Color, 100);  // the skin's own section wins
    const TsGeneralData& extra = Section("EXTRA");
    EXPECT_EQ(sm_->GetSkinIndex("EXTRA"), 2);  // appended after the skin's sections
    EXPECT_EQ(extra.ParentClass, "BUTTON");
    EXPECT_EQ(extra.Color, 100);  // from the parent, matched without regard to case
    EXPECT_EQ(extra.FontColor.Color, 77);
    EXPECT_EQ(extra.Glow, 6);  // written as -1: the parent's value
    EXPECT_EQ(extra.GlowColor, 12);
    EXPECT_EQ(extra.States, 4);            // STATES of the common text has no effect
    EXPECT_EQ(Section("EXTRA2").Glow, 0);  // missing: 0, even though the parent glows
    EXPECT_EQ(Section("EXTRA2").GlowMargin, 2);
    EXPECT_EQ(Section("ORPHAN").HotColor, 0xFFFFFF);
    EXPECT_EQ(Section("ORPHAN").FadingIterations, 5);
}

TEST_F(SkinDescriptionTest, StrictConversionErrorStopsTheLoadAndKeepsTheName) {
    Load("[GLOBALINFO]\nVERSION=7\n[BUTTON]\nCOLOR=1\n", {}, "Good");
    ASSERT_EQ(sm_->SkinName(), "Good");
    Load("[GLOBALINFO]\nVERSION=7\nSHADOW1OFFSET=abc\n[OTHER]\n", {}, "Bad");
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0], "Options.dat, [GLOBALINFO] SHADOW1OFFSET: 'abc' is not a valid integer value");
    EXPECT_EQ(sm_->SkinName(), "Good");
    EXPECT_GE(sm_->GetSkinIndex("BUTTON"), 0);  // the section array is that of the previous load
}

TEST_F(SkinDescriptionTest, ImageValueFormsAndTheirGeometry) {
    const std::string master = Solid(200, 100, 0x336699);
    Load(
        "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=master.bmp\n"
        "[BTN]\n"
        "BORDERSMASK=^0000 0000 0090 0060 0000 0000 0000 0000 3 1 2 0\n"
        "FRAME=^0010 0010 0020 0020 0001 0002 0003 0004 1 0 0 0\n"
        "WIDE=^0000 0000 0090 0060 0000 0000 0000 0000 3 1 0 3\n"
        "GLYPHMASK=@0001 0002 0041 0022 4 1\n"
        "PATTERN=~0000 0000 0010 0010 05\n"
        "HOTPATTERN=~0000 0000 0010 0010 05 2\n"
        "OWN=!OWN.BMP!2!1!2\n"
        "OWN8=!OWN.BMP!2!1!2!1!2!3!4\n"
        "OWN9=!OWN.BMP!2!1!7!1!2!3!4!6\n"
        "LOWER=!own.bmp!2!1!2\n"
        "RECT=#x (10,20,70,50) (2,1,3,4)\n"
        "RECT2=#y (0 0 30 30) (0)\n"
        "plain=plain.bmp\n",
        {{"master.bmp", master},
         {"OWN.BMP", Solid(40, 20, 0xFF0000)},
         {"PLAIN.BMP", Solid(90, 60, 0x00FF00)}});
    ASSERT_TRUE(notices_.empty()) << notices_[0];
    EXPECT_EQ(sm_->MasterBmp->Width(), 200);
    struct Case {
        const char* key;
        TmvImgType type;
        win::RECT r;
        int count, maskType, drawMode, border, wl, wt, wr, wb;
        bool own;
    };
    const Case cases[] = {
        {"BORDERSMASK", itisaBorder, {0, 0, 90, 60}, 3, 1, 2, 0, 10, 10, 10, 10, false},
        {"FRAME", itisaBorder, {10, 10, 20, 20}, 1, 0, 0, 0, 1, 2, 3, 4, false},
        {"WIDE", itisaBorder, {0, 0, 90, 60}, 3, 1, 0, 3, 3, 3, 3, 3, false},
        {"GLYPHMASK", itisaGlyph, {1, 2, 41, 22}, 4, 1, 0, 0, 0, 0, 0, 0, false},
        {"PATTERN", itisaTexture, {0, 0, 10, 10}, 1, 0, 5, 0, 0, 0, 0, 0, false},
        {"HOTPATTERN", itisaTexture, {0, 0, 10, 10}, 1, 2, 5, 0, 0, 0, 0, 0, false},
        {"OWN", itisaGlyph, {0, 0, 40, 20}, 2, 1, 1, 0, 6, 3, 6, 3, true},
        {"OWN8", itisaGlyph, {0, 0, 40, 20}, 2, 1, 1, 0, 1, 2, 3, 4, true},
        {"OWN9", itisaPngGlyph, {0, 0, 40, 20}, 2, 1, 6, 0, 1, 2, 3, 4, true},
        {"RECT", itisaBorder, {10, 20, 70, 50}, 2, 1, 4, 3, 3, 3, 3, 3, false},
        {"RECT2", itisaBorder, {0, 0, 30, 30}, 1, 0, 1, 0, 10, 10, 10, 10, false},
        {"PLAIN", itisaBorder, {0, 0, 90, 60}, 3, 1, 0, 0, 10, 10, 10, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const TsMaskData& m = Mask("BTN", c.key);
        EXPECT_EQ(m.ImgType, c.type);
        EXPECT_EQ(m.R.left, c.r.left);
        EXPECT_EQ(m.R.top, c.r.top);
        EXPECT_EQ(m.R.right, c.r.right);
        EXPECT_EQ(m.R.bottom, c.r.bottom);
        EXPECT_EQ(m.ImageCount, c.count);
        EXPECT_EQ(m.MaskType, c.maskType);
        EXPECT_EQ(m.DrawMode, c.drawMode);
        EXPECT_EQ(m.BorderWidth, c.border);
        EXPECT_EQ((std::vector<int>{m.WL, m.WT, m.WR, m.WB}), (std::vector<int>{c.wl, c.wt, c.wr, c.wb}));
        EXPECT_EQ(m.Bmp != nullptr, c.own);
        EXPECT_EQ(m.Manager, sm_.get());
        if (m.Bmp) {
            EXPECT_EQ(m.Bmp->PixelFormat(), fw::pf32bit);
            const auto* row = static_cast<const std::uint32_t*>(m.Bmp->ScanLine(0));
            EXPECT_EQ(row[0] >> 24, 255u);  // alpha filled
        }
    }
    // The lower-case own file name is skipped; the section's border index is resolved.
    EXPECT_EQ(sm_->GetMaskIndex("BTN", "LOWER"), -1);
    EXPECT_EQ(Section("BTN").BorderIndex, sm_->GetMaskIndex("BTN", "BORDERSMASK"));
}

// A load reads the skin's image files as they are then: a file changed since the last load, named
// several times and in several spellings, is read anew for every value that names it.
TEST_F(SkinDescriptionTest, EveryLoadReadsTheImageFilesAsTheyAreThen) {
    const std::string options =
        "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=Master.bmp\n[A]\nBORDERSMASK=Own.bmp\nGLYPH=!OWN.BMP!1!0!0\n"
        "[B]\nBORDERSMASK=own.BMP\nGLYPH=!Own.BMP!1!0!0\n";
    for (const int width : {30, 60, 45}) {
        SCOPED_TRACE(width);
        Load(options,
             {{"Master.bmp", Solid(width * 2, 10, 0x102030)}, {"Own.bmp", Solid(width, 12, 0x405060)}});
        ASSERT_TRUE(notices_.empty()) << notices_[0];
        EXPECT_EQ(sm_->MasterBmp->Width(), width * 2);
        ASSERT_EQ(sm_->Masks.size(), 4u);
        for (const TsMaskData& m : sm_->Masks) {
            ASSERT_TRUE(m.Bmp) << m.SectionName << "/" << m.KeyName;
            EXPECT_EQ(m.Bmp->Width(), width) << m.SectionName << "/" << m.KeyName;
            EXPECT_EQ(m.R.right, width) << m.SectionName << "/" << m.KeyName;
        }
    }
}

TEST_F(SkinDescriptionTest, FixedColumnValueTooShortStopsTheLoad) {
    Load("[GLOBALINFO]\nVERSION=7\n[A]\nBORDERSMASK=^0000 0000 0010\n");
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_NE(notices_[0].find("is not a valid integer value"), std::string::npos);
}

TEST_F(SkinDescriptionTest, HostileGeometryIsSkippedOrBounded) {
    Load(
        "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=m.bmp\n"
        "[A]\nBORDERSMASK=^9999 9999 $FFF -999 0000 0000 0000 0000 0 0 0 0\n"
        "GLYPH=!G.BMP!-5!99999!-3!-7!-7!-7!-7\n"
        "R=#x (-50,-50,99999,99999) (-3,-2)\n",
        {{"m.bmp", Solid(20, 10, 1)}, {"G.BMP", Solid(8, 8, 2)}});
    ASSERT_TRUE(notices_.empty()) << notices_[0];
    // A piece that does not lie wholly inside the master bitmap is skipped: cut to fit, it would
    // paint its frames out of place.
    EXPECT_EQ(sm_->GetMaskIndex("A", "BORDERSMASK"), -1);
    EXPECT_EQ(sm_->GetMaskIndex("A", "R"), -1);
    const TsMaskData& g = Mask("A", "GLYPH");
    EXPECT_EQ(g.ImageCount, 0);
    EXPECT_LE(g.MaskType, 4096);
    EXPECT_EQ(g.ImgType, itisaBorder);  // a negative kind
    EXPECT_GE(g.WL, 0);
}

TEST_F(SkinDescriptionTest, ImagesDeclaringHugeSizesAreSkippedUnread) {
    // An 8-bit run-length bitmap of 8000 x 8000 pixels in a few bytes, and a PNG header of the same.
    std::string rle = Solid(1, 1, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) rle[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    put32(18, 8000);
    put32(22, 8000);
    rle[28] = 8;
    put32(30, 1);  // run-length compression
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8) +
                      std::string("\0\0\x1f\x40\0\0\x1f\x40\x08\x06\0\0\0", 13) + std::string(4, '\0');
    Load(
        "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=RLE.BMP\n[A]\nB=!RLE.BMP!1!0!0\nP=!BIG.PNG!1!0!4\nK=plain."
        "bmp\n",
        {{"RLE.BMP", rle}, {"BIG.PNG", png}, {"PLAIN.BMP", rle}});
    EXPECT_TRUE(notices_.empty()) << notices_[0];
    EXPECT_TRUE(sm_->Masks.empty());
    EXPECT_EQ(sm_->MasterBmp->Width(), 0);
    EXPECT_TRUE(sm_->SkinGlobals()->SkinActive);
}

TEST_F(SkinDescriptionTest, LookupsFollowParentsAndStopOnLoops) {
    Load(
        "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=m.bmp\n"
        "[BASE]\nBORDERSMASK=^0000 0000 0009 0009 0000 0000 0000 0000 1 0 0 0\n"
        "PATTERN=~0000 0000 0004 0004 00\n"
        "[CHILD]\nPARENTCLASS=BASE\n"
        "[L1]\nPARENTCLASS=L2\n[L2]\nPARENTCLASS=L1\n",
        {{"m.bmp", Solid(20, 20, 3)}});
    const int base = sm_->GetMaskIndex("BASE", "BORDERSMASK");
    ASSERT_GE(base, 0);
    EXPECT_EQ(sm_->GetMaskIndex(sm_->GetSkinIndex("CHILD"), "CHILD", "BORDERSMASK"), base);
    EXPECT_EQ(sm_->GetMaskIndex("CHILD", "BORDERSMASK"), -1);
    EXPECT_EQ(Section("CHILD").BorderIndex, base);
    EXPECT_EQ(sm_->GetTextureIndex(sm_->GetSkinIndex("CHILD"), "CHILD", "PATTERN"),
              sm_->GetMaskIndex("BASE", "PATTERN"));
    EXPECT_EQ(sm_->GetTextureIndex(sm_->GetSkinIndex("CHILD"), "CHILD", "BORDERSMASK"), -1);
    EXPECT_EQ(sm_->GetMaskIndex(sm_->GetSkinIndex("L1"), "L1", "BORDERSMASK"), -1);
    EXPECT_EQ(sm_->GetPatternIndex(sm_->GetSkinIndex("L1"), "L1", "X"), -1);
    EXPECT_EQ(sm_->GetMaskIndex(-1, "BASE", "BORDERSMASK"), -1);
    EXPECT_FALSE(sm_->IsValidImgIndex(static_cast<int>(sm_->Masks.size())));
    EXPECT_TRUE(sm_->IsValidSkinIndex(0));
    EXPECT_FALSE(sm_->IsValidSkinIndex(-1));
}

TEST(SkinImageSizes, FrameAndRowSizes) {
    struct Case {
        int width, height, count, maskType, frameW, rowH;
    };
    const Case cases[] = {
        {90, 90, 3, 2, 30, 30}, {91, 91, 1, 1, 91, 45}, {60, 20, 0, 0, 0, 20}, {61, 20, 2, -1, 30, 0}};
    for (const Case& c : cases) {
        TsMaskData m;
        m.R = {0, 0, c.width, c.height};
        m.ImageCount = static_cast<std::int16_t>(c.count);
        m.MaskType = static_cast<std::int16_t>(c.maskType);
        EXPECT_EQ(WidthOfImage(m), c.frameW);
        EXPECT_EQ(HeightOfImage(m), c.rowH);
    }
}

TEST_F(SkinDescriptionTest, MaskWidthsFallBackToBorderWidthThenFrameSize) {
    Load(
        "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=m.bmp\n"
        "[A]\nX=@0000 0000 0040 0020 0 0\nY=!O.BMP!2!0!0!0!0!0!0\n",
        {{"m.bmp", Solid(50, 50, 3)}, {"O.BMP", Solid(30, 20, 3)}});
    const int x = sm_->GetMaskIndex("A", "X");
    ASSERT_GE(x, 0);
    EXPECT_EQ(sm_->MaskWidthTop(x), 20);
    EXPECT_EQ(sm_->MaskWidthLeft(x), 40);  // a zero frame count becomes 1
    EXPECT_EQ(sm_->Masks[static_cast<std::size_t>(x)].ImageCount, 1);
    const int y = sm_->GetMaskIndex("A", "Y");
    ASSERT_GE(y, 0);
    EXPECT_EQ(sm_->MaskWidthRight(y), 5);  // derived: 30 div (2 x 3)
}

TEST_F(SkinDescriptionTest, ConstantIndexes) {
    Load(
        "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=m.bmp\nBOXCHECKED=@0000 0000 0010 0010 1 0\n"
        "[TABTOP]\nBORDERSMASK=^0000 0000 0009 0009 0000 0000 0000 0000 1 0 0 0\n"
        "[SCROLLBTNLEFT]\nGLYPHMASK=@0000 0000 0010 0010 1 0\n"
        "[COMBOBTN]\nPATTERN=~0000 0000 0004 0004 00\n[COMBOBOX]\nGLYPHMASK=@0000 0000 0010 0010 1 0\n",
        {{"m.bmp", Solid(20, 20, 3)}});
    const TConstantSkinData& c = sm_->ConstIndexes;
    EXPECT_EQ(c.IndexGlobalInfo, 0);
    EXPECT_EQ(c.CheckBoxChecked, sm_->GetMaskIndex("GLOBALINFO", "BOXCHECKED"));
    EXPECT_EQ(c.CheckBoxUnchecked, -1);
    EXPECT_EQ(c.IndexTabTop, sm_->GetSkinIndex("TABTOP"));
    EXPECT_EQ(c.MaskTabTop, sm_->GetMaskIndex("TABTOP", "BORDERSMASK"));
    EXPECT_EQ(c.ScrollGlyphLeft, sm_->GetMaskIndex("SCROLLBTNLEFT", "GLYPHMASK"));
    EXPECT_EQ(c.ComboBtnTexture, sm_->GetMaskIndex("COMBOBTN", "PATTERN"));
    EXPECT_EQ(c.ComboGlyph, sm_->GetMaskIndex("COMBOBOX", "GLYPHMASK"));
    EXPECT_EQ(c.IndexScrollBar1H, -1);
    EXPECT_EQ(c.ExBorder, -1);
    const auto fields = ConstantIndexFields(c);
    EXPECT_EQ(fields.front().Name, std::string("IndexGlobalInfo"));
    EXPECT_EQ(fields.back().Name, std::string("ComboGlyph"));

    Load("[TABTOP]\nCOLOR=1\n", {}, "NoGlobal");
    EXPECT_EQ(sm_->ConstIndexes.IndexGlobalInfo, -1);
    EXPECT_EQ(sm_->ConstIndexes.CheckBoxChecked, -1);
    EXPECT_EQ(sm_->ConstIndexes.ExBorder, -1);
    EXPECT_EQ(sm_->ConstIndexes.IndexTabTop, 0);
}

// The sections' border and corner images are resolved once GLOBALINFO is known, and GLOBALINFO's
// own are never resolved: the same on a manager's first load, on a reload, and after a skin whose
// GLOBALINFO stood elsewhere.
TEST_F(SkinDescriptionTest, SectionImagesAreResolvedOnceGlobalInfoIsKnown) {
    const std::map<std::string, std::string> master{{"m.bmp", Solid(40, 40, 3)}};
    const std::string mask = "@0000 0000 0010 0010 1 0\n";
    const std::string skin = "[BTN]\nBORDERSMASK=" + mask + "IMGTOPLEFT=" + mask +
                             "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=m.bmp\nBORDERSMASK=" + mask +
                             "IMGBTMRIGHT=" + mask + "PARENTCLASS=BTN\n[EDIT]\nPARENTCLASS=GLOBALINFO\n";
    auto expectResolved = [&](const std::string& when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(sm_->ConstIndexes.IndexGlobalInfo, 1);
        const TsGeneralData& global = Section("GLOBALINFO");
        EXPECT_EQ(global.BorderIndex, -1);
        EXPECT_EQ(global.ImgTopLeft, -1);
        EXPECT_EQ(global.ImgBottomRight, -1);
        EXPECT_EQ(Section("BTN").BorderIndex, sm_->GetMaskIndex("BTN", "BORDERSMASK"));
        EXPECT_EQ(Section("BTN").ImgTopLeft, sm_->GetMaskIndex("BTN", "IMGTOPLEFT"));
        // A section inheriting from GLOBALINFO finds its images, and through it those of BTN.
        EXPECT_EQ(Section("EDIT").BorderIndex, sm_->GetMaskIndex("GLOBALINFO", "BORDERSMASK"));
        EXPECT_EQ(Section("EDIT").ImgBottomRight, sm_->GetMaskIndex("GLOBALINFO", "IMGBTMRIGHT"));
        EXPECT_EQ(Section("EDIT").ImgTopLeft, sm_->GetMaskIndex("BTN", "IMGTOPLEFT"));
        EXPECT_EQ(Section("EDIT").ImgTopRight, -1);
    };
    Load(skin, master, "Global");
    ASSERT_TRUE(notices_.empty()) << notices_[0];
    expectResolved("first load");
    Load(skin, master, "Global");
    expectResolved("reload");
    Load("[GLOBALINFO]\nVERSION=7\n[BTN]\nCOLOR=1\n", {}, "Other");
    Load(skin, master, "Global");
    expectResolved("after a skin whose GLOBALINFO came first");
}

// Every constant index by name, so that two sets compare field by field.
std::vector<std::pair<std::string, int>> IndexValues(const TConstantSkinData& c) {
    std::vector<std::pair<std::string, int>> values;
    for (const TConstantIndexField& f : ConstantIndexFields(c)) values.emplace_back(f.Name, f.Value);
    return values;
}

// A skin change leaves the indexes the new skin's arrays give: what looking them all up again
// gives, and what a manager that loads that skin first has. A load that stops part way leaves the
// indexes of the arrays it left behind.
TEST_F(SkinDescriptionTest, ConstantIndexesFollowEverySkinChange) {
    const auto expectLookedUpAgain = [this](const char* when) {
        const auto left = IndexValues(sm_->ConstIndexes);
        sm_->UpdateSkin(false);  // looks every index up again
        EXPECT_EQ(left, IndexValues(sm_->ConstIndexes)) << when;
    };
    const std::map<std::string, std::string> master{{"m.bmp", Solid(40, 40, 3)}};
    const std::string mask = "@0000 0000 0010 0010 1 0\n";
    Load("[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=m.bmp\nBOXCHECKED=" + mask + "RADIOCHECKED=" + mask +
             "[TABTOP]\nBORDERSMASK=^0000 0000 0009 0009 0000 0000 0000 0000 1 0 0 "
             "0\n[SCROLLBTNLEFT]\nGLYPHMASK=" +
             mask + "[COMBOBOX]\nGLYPHMASK=" + mask,
         master, "First");
    expectLookedUpAgain("first skin");
    // The same names at other places, other images, and sections the first skin lacks.
    Load("[COMBOBOX]\nGLYPHMASK=" + mask + "[SCROLLSLIDERV]\nBORDERSMASK=" + mask +
             "[EDIT]\nPARENTCLASS=TABTOP\n" + "[TABTOP]\nBORDERSMASK=" + mask +
             "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=m.bmp\nSMALLCHECKED=" + mask,
         master, "Second");
    ASSERT_TRUE(notices_.empty()) << notices_[0];
    TsSkinManager fresh(nullptr);
    fresh.SetSkinDirectory(dir_.Path());
    fresh.SetSkinName("Second");
    EXPECT_EQ(IndexValues(sm_->ConstIndexes), IndexValues(fresh.ConstIndexes));
    ASSERT_EQ(sm_->Sections.size(), fresh.Sections.size());
    for (std::size_t i = 0; i < fresh.Sections.size(); ++i) {
        const TsGeneralData &got = sm_->Sections[i], &want = fresh.Sections[i];
        EXPECT_EQ(got.BorderIndex, want.BorderIndex) << want.SectionName;
        EXPECT_EQ(got.ImgTopLeft, want.ImgTopLeft) << want.SectionName;
    }
    EXPECT_EQ(Section("EDIT").BorderIndex, sm_->GetMaskIndex("TABTOP", "BORDERSMASK"));
    expectLookedUpAgain("second skin");

    // The images of this skin are read before its global values stop the load.
    Load("[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=m.bmp\nBOXCHECKED=" + mask + "SHADOW1OFFSET=abc\n", master,
         "Broken");
    ASSERT_EQ(notices_.size(), 1u);
    expectLookedUpAgain("after a load that stopped");
}

}  // namespace

namespace {

TEST_F(SkinDescriptionTest, StoredSkinWithoutDataUsesTheCommonSectionsOnly) {
    const std::string glyph = dir_.Write("common/glyph.bmp", Solid(12, 6, 0x00FF00));
    fw::TStringList common;
    common.SetText("[GLOBALINFO]\nIMG=" + glyph + "\n[EDIT]\nCOLOR=$123456\nBORDERSMASK=" + glyph +
                   "\nNOTANIMAGE=5\n");
    sm_->InternalSkins()->AddSkin()->Name = "Empty";
    sm_->SetCommonSections(&common);
    sm_->SetSkinName("Empty");
    ASSERT_TRUE(notices_.empty()) << notices_[0];
    EXPECT_FALSE(sm_->IsPacked);
    EXPECT_EQ(sm_->SkinGlobals()->SkinPath, "");
    ASSERT_EQ(sm_->Masks.size(), 1u);  // GLOBALINFO of the common text is skipped
    EXPECT_EQ(sm_->Masks[0].SectionName, "EDIT");
    EXPECT_EQ(sm_->Masks[0].KeyName, "BORDERSMASK");
    EXPECT_EQ(sm_->Masks[0].R.right, 12);
    EXPECT_EQ(Section("EDIT").Color, 0x123456);
    EXPECT_EQ(Section("EDIT").BorderIndex, 0);
}

}  // namespace
