// The skin state's background services: answers to background requests, whether a section keeps
// its own cache, background and font colours up the parent chain, the parent's background as
// cache information, and the cache bitmap's size.
#include <gtest/gtest.h>

#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/vcl/panels.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/cache_paint.h"
#include "tests/skin/core/skin_state_fixture.h"
#include "tests/skin/graphics/bitmap_test_support.h"

namespace qorvel::test {
namespace {

using namespace skin;

// A skinned panel: the containers keep no cache when their section is a plain colour.
class SkinnedPanel : public fw::TPanel {
    FW_CLASS(SkinnedPanel, fw::TPanel)
public:
    explicit SkinnedPanel(fw::TComponent* owner)
        : fw::TPanel(owner), skinData(std::make_unique<TsCommonData>(this, true)) {
        skinData->CtrlCode = 51;
    }
    void WndProc(fw::TMessage& m) override {
        if (CommonWndProc(m, skinData.get())) return;
        fw::TPanel::WndProc(m);
    }
    std::unique_ptr<TsCommonData> skinData;
};

// Sections by number: 0 opaque plain, 1 gradient, 2 half transparent, 3 fully transparent, 4 an
// image, 5 another plain colour.
class BackgroundTest : public SkinStateTest {
public:
    void SetUp() override {
        SkinStateTest::SetUp();
        SetSections({Section("PLAIN", 0x102030), Section("GRADIENT", 0x405060, 0, 50),
                     Section("HALF", 0x0000FF, 50), Section("CLEAR", 0x00FF00, 100),
                     Section("IMAGE", 0x708090, 0, 0, 30), Section("OTHER", 0xABCDEF)});
        form->SetColor(0xFFFFFF);
    }
    template <class T = SkinnedPanel>
    T* Panel(fw::TWinControl* parent, const std::string& name, const std::string& section, int left = 0,
             int top = 0) {
        T* p = new T(parent);
        p->SetName(name);
        p->SetBounds(left, top, 50, 40);
        p->SetParent(parent);
        p->skinData->SetSkinSection(section);
        return p;
    }
};

TEST_F(BackgroundTest, OpaqueGradientAndTransparentPanelsAnswer) {
    auto* host = Panel(form, "Host", "GRADIENT", 5, 6);
    auto* middle = Panel(host, "Middle", "CLEAR", 7, 9);
    auto* inner = Panel(middle, "Inner", "CLEAR", 3, 4);
    auto* plain = Panel(form, "Plain", "PLAIN");
    auto* half = Panel(form, "Half", "HALF");
    auto* image = Panel(form, "Image", "IMAGE");
    for (SkinnedPanel* p : {host, middle, inner, plain, half, image})
        ASSERT_TRUE(p->skinData->Skinned()) << p->Name();
    host->HandleNeeded();

    struct Row {
        const char* name;
        SkinnedPanel* panel;
        TmvBGType kind;
        fw::TBitmap* bmp;
        win::POINT offset;
        win::COLORREF color;  // checked for fill answers
    };
    // The request starts with a nonsense offset: an own cache always answers (0, 0); forwarding adds
    // the positions of every transparent level to what the answering ancestor said.
    const Row rows[] = {
        {"plain colour", plain, btFill, plain->skinData->CacheBitmap.get(), {55, 66}, 0x102030},
        {"gradient", host, btCache, host->skinData->CacheBitmap.get(), {0, 0}, 0},
        {"image", image, btCache, image->skinData->CacheBitmap.get(), {0, 0}, 0},
        {"half transparent", half, btCache, half->skinData->CacheBitmap.get(), {0, 0}, 0},
        {"transparent", middle, btCache, host->skinData->CacheBitmap.get(), {7, 9}, 0},
        {"transparent in transparent", inner, btCache, host->skinData->CacheBitmap.get(), {10, 13}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TmvBGInfo info;
        info.Offset = {55, 66};
        InitBGInfo(r.panel->skinData.get(), info, 0, nullptr);
        EXPECT_EQ(info.AnswerKind, r.kind);
        EXPECT_EQ(info.Bmp, r.bmp);
        EXPECT_EQ(info.Offset.x, r.offset.x);
        EXPECT_EQ(info.Offset.y, r.offset.y);
        if (r.kind == btFill) {
            EXPECT_EQ(info.Color, r.color);
        }
    }

    // Without a cache bitmap an own background cannot be given: the key colour.
    for (SkinnedPanel* p : {host, half}) {
        p->skinData->CacheBitmap.reset();
        TmvBGInfo info;
        InitBGInfo(p->skinData.get(), info, 0, nullptr);
        EXPECT_EQ(info.AnswerKind, btFill) << p->Name();
        EXPECT_EQ(info.Color, 0xFF00FFu) << p->Name();
    }
    // ... and a transparent child of such a parent gets that fill answer, its position not added.
    TmvBGInfo forwarded;
    InitBGInfo(middle->skinData.get(), forwarded, 0, nullptr);
    EXPECT_EQ(forwarded.AnswerKind, btFill);
    EXPECT_EQ(forwarded.Offset.x, 0);

    // A transparent panel with an own valid cache answers with it.
    middle->skinData->BackgroundStale = false;
    middle->skinData->StateFlags = 0;
    TmvBGInfo own;
    InitBGInfo(middle->skinData.get(), own, 0, nullptr);
    EXPECT_EQ(own.AnswerKind, btCache);
    EXPECT_EQ(own.Bmp, middle->skinData->CacheBitmap.get());

    // Unskinned, or with a custom colour: the control's own colour.
    plain->SetColor(0x0A0B0C);
    plain->skinData->SetCustomColor(true);
    TmvBGInfo custom;
    InitBGInfo(plain->skinData.get(), custom, 0, nullptr);
    EXPECT_EQ(custom.AnswerKind, btFill);
    EXPECT_EQ(custom.Color, 0x0A0B0Cu);
}

TEST_F(BackgroundTest, DrawingAnswersPaintIntoTheTarget) {
    auto* plain = Panel(form, "Plain", "PLAIN");
    auto* host = Panel(form, "Host", "GRADIENT");
    host->skinData->CacheBitmap->SetSize(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            gfxtest::Set(host->skinData->CacheBitmap.get(), x, y, static_cast<std::uint32_t>(y * 256 + x));
    auto target = gfxtest::Bitmap32(20, 20, 0x00777777);

    // A plain section fills R with its colour.
    TmvBGInfo fill;
    fill.DrawWanted = true;
    fill.TargetDC = target->Canvas()->Handle();
    fill.R = {2, 3, 6, 8};
    InitBGInfo(plain->skinData.get(), fill, 0, nullptr);
    EXPECT_EQ(fill.AnswerKind, btFill);
    EXPECT_EQ(gfxtest::Get(target.get(), 2, 3) & 0xFFFFFF, 0x302010u);
    EXPECT_EQ(gfxtest::Get(target.get(), 5, 7) & 0xFFFFFF, 0x302010u);
    EXPECT_EQ(gfxtest::Get(target.get(), 6, 8) & 0xFFFFFF, 0x777777u);

    // A cache is copied from Offset to R.
    TmvBGInfo copy;
    copy.DrawWanted = true;
    copy.TargetDC = target->Canvas()->Handle();
    copy.R = {10, 10, 14, 15};
    copy.Offset = {4, 6};
    InitBGInfo(host->skinData.get(), copy, 0, nullptr);
    EXPECT_EQ(copy.AnswerKind, btCache);
    for (int y = 10; y < 15; ++y)
        for (int x = 10; x < 14; ++x)
            EXPECT_EQ(gfxtest::Get(target.get(), x, y) & 0xFFFFFF,
                      static_cast<std::uint32_t>((y - 4) * 256 + x - 6))
                << x << "," << y;
    EXPECT_EQ(gfxtest::Get(target.get(), 14, 10) & 0xFFFFFF, 0x777777u);
}

TEST_F(BackgroundTest, BackgroundColourMixesTowardTheParent) {
    SetSections({Section("MIX", 0x000000, 25), Section("FULL", 0x000000, 100), Section("PARENT", 0x0000FF)});
    auto* parent = Panel(form, "Parent", "PARENT");
    parent->HandleNeeded();
    auto* child = Panel(parent, "Child", "MIX");
    // The section's colour weighs 75 %, the parent's red 25 %: 255 * 0.25 = 63.75 -> 64.
    EXPECT_EQ(GetBGColor(child->skinData.get(), 0, nullptr), 0x000040u);
    child->skinData->SetSkinSection("FULL");
    EXPECT_EQ(GetBGColor(child->skinData.get(), 0, nullptr), 0x0000FFu);
    // Without a control and without a window: the button face.
    TsCommonData loose(nullptr, false);
    loose.SetSkinSection("MIX");
    EXPECT_EQ(GetBGColor(&loose, 0, nullptr), fw::clBtnFace);
}

TEST_F(BackgroundTest, CacheRequiredAtTheThresholds) {
    // A border mask whose widths are set per row.
    manager->Masks.resize(1);
    struct Row {
        const char* name;
        int section;  // index of the section below
        int wl, wr, wt, wb;
        bool required;
    };
    SetSections({Section("PLAIN", 0x102030), Section("T1", 0, 1), Section("T99", 0, 99),
                 Section("G1", 0, 0, 1), Section("I1", 0, 0, 0, 1), Section("MASKED", 0)});
    manager->Sections[5].BorderIndex = 0;
    const Row rows[] = {
        {"plain", 0, 0, 0, 0, 0, false},
        {"transparency 1", 1, 0, 0, 0, 0, true},
        {"transparency 99", 2, 0, 0, 0, 0, true},
        {"gradient 1", 3, 0, 0, 0, 0, true},
        {"image 1", 4, 0, 0, 0, 0, true},
        {"left + right 20", 5, 10, 10, 0, 0, false},
        {"left + right 21", 5, 10, 11, 0, 0, true},
        {"top + bottom 20", 5, 0, 0, 5, 15, false},
        {"top + bottom 21", 5, 0, 0, 6, 15, true},
    };
    auto* panel = Panel(form, "Panel", "PLAIN");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto& m = manager->Masks[0];
        m.WL = static_cast<std::int16_t>(r.wl);
        m.WR = static_cast<std::int16_t>(r.wr);
        m.WT = static_cast<std::int16_t>(r.wt);
        m.WB = static_cast<std::int16_t>(r.wb);
        panel->skinData->SetSkinSection(manager->Sections[static_cast<std::size_t>(r.section)].SectionName);
        panel->skinData->UpdateIndexes();
        EXPECT_EQ(IsCacheRequired(panel->skinData.get()), r.required);
        // A plain container keeps no cache of its own, so its children ask past it.
        EXPECT_EQ((panel->skinData->StateFlags & ssNoOwnCache) != 0, !r.required);
        EXPECT_EQ(IsCached(panel->skinData.get()), r.required);
    }
    TsCommonData loose(nullptr, false);
    EXPECT_FALSE(IsCacheRequired(&loose));
}

TEST_F(BackgroundTest, TransparentSectionNeedsACacheOnlyWhereTheParentKeepsOne) {
    SetSections({Section("CLEAR", 0, 100), Section("PLAIN", 0x102030), Section("GRADIENT", 0, 0, 50)});
    auto* plainParent = Panel(form, "PlainParent", "PLAIN");
    auto* gradientParent = Panel(form, "GradientParent", "GRADIENT");
    plainParent->HandleNeeded();
    gradientParent->HandleNeeded();
    auto* onPlain = Panel(plainParent, "OnPlain", "CLEAR");
    auto* onGradient = Panel(gradientParent, "OnGradient", "CLEAR");
    EXPECT_FALSE(IsCacheRequired(onPlain->skinData.get()));
    EXPECT_TRUE(IsCacheRequired(onGradient->skinData.get()));
    TsCommonData loose(nullptr, false);
    loose.SetSkinSection("CLEAR");
    EXPECT_TRUE(IsCacheRequired(&loose));
}

TEST_F(BackgroundTest, FontSectionComesFromTheFirstOpaqueAncestorThatGivesIt) {
    SetSections({Section("GROUP", 0x102030), Section("HALFCLEAR", 0, 60), Section("LIGHT", 0, 40)});
    manager->Sections[0].Transparency = 0;
    manager->Sections[1].Transparency = 60;
    manager->Sections[2].Transparency = 40;
    auto* group = Panel(form, "Group", "GROUP");
    auto* panel = Panel(group, "Panel", "HALFCLEAR");
    auto* label = new PlainGraphic(panel, &log);
    label->SetParent(panel);
    constexpr int kDefault = 77;
    struct Row {
        const char* name;
        bool groupGives, panelGives;
        fw::TWinControl* parent;
        int expected;
    };
    const Row rows[] = {
        {"group box gives its font", true, false, panel, 0},
        {"group box keeps its font", false, true, panel, kDefault},
        {"light panel gives its font", false, true, nullptr, 2},
        {"light panel keeps its font", true, false, nullptr, kDefault},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        manager->Sections[0].GiveOwnFont = r.groupGives;
        manager->Sections[1].GiveOwnFont = r.panelGives;
        manager->Sections[2].GiveOwnFont = r.panelGives;
        panel->skinData->SetSkinSection(r.parent != nullptr ? "HALFCLEAR" : "LIGHT");
        EXPECT_EQ(GetFontIndex(label, kDefault, manager), r.expected);
        // Windows are asked by handle once they exist.
        group->HandleNeeded();
        panel->HandleNeeded();
        EXPECT_EQ(GetFontIndex(label, kDefault, manager), r.expected);
    }
    // A parent that does not answer, and no control at all.
    auto* lone = new PlainGraphic(form, &log);
    lone->SetParent(form);
    EXPECT_EQ(GetFontIndex(lone, kDefault, manager), kDefault);
    EXPECT_EQ(GetFontIndex(nullptr, kDefault, manager), kDefault);
}

TEST_F(BackgroundTest, ParentCacheAndCacheBitmapSize) {
    auto* host = Panel(form, "Host", "GRADIENT");
    host->HandleNeeded();
    auto* child = Panel(host, "Child", "PLAIN", 4, 5);
    TCacheInfo ci = GetParentCache(child->skinData.get());
    EXPECT_TRUE(ci.Ready);
    EXPECT_EQ(ci.Bmp, host->skinData->CacheBitmap.get());
    EXPECT_EQ(ci.X, 0);
    // By window: the same answer; a window without a parent gets the empty information.
    child->HandleNeeded();
    TCacheInfo byHandle = GetParentCacheHwnd(child->Handle());
    EXPECT_TRUE(byHandle.Ready);
    EXPECT_EQ(byHandle.Bmp, host->skinData->CacheBitmap.get());
    TCacheInfo top = GetParentCacheHwnd(form->Handle());
    EXPECT_FALSE(top.Ready);
    EXPECT_EQ(top.X, EmptyCI.X);
    // Unskinned: the control's own colour, nothing ready.
    child->skinData->SetSkinSection("NOSUCH");
    child->SetColor(0x00ABCDEF);
    TCacheInfo own = GetParentCache(child->skinData.get());
    EXPECT_FALSE(own.Ready);
    EXPECT_EQ(own.Bmp, nullptr);
    EXPECT_EQ(own.FallbackColor, 0x00ABCDEFu);

    // The cache takes the control's size; a missing one is made.
    child->skinData->CacheBitmap.reset();
    child->SetBounds(4, 5, 33, 21);
    InitCacheBmp(child->skinData.get());
    ASSERT_NE(child->skinData->CacheBitmap.get(), nullptr);
    EXPECT_EQ(child->skinData->CacheBitmap->Width(), 33);
    EXPECT_EQ(child->skinData->CacheBitmap->Height(), 21);
    EXPECT_EQ(child->skinData->CacheBitmap->PixelFormat(), fw::pf32bit);
}

TEST_F(BackgroundTest, WidestBorderOfTheMask) {
    manager->Masks.resize(1);
    auto& m = manager->Masks[0];
    m.WL = 3;
    m.WT = 9;
    m.WR = 5;
    m.WB = 2;
    SetSections({Section("MASKED", 0)});
    manager->Sections[0].BorderIndex = 0;
    auto* panel = Panel(form, "Panel", "MASKED");
    EXPECT_EQ(SkinBorderMaxWidth(panel->skinData.get()), 9);
    m.DrawMode = 2;  // draws no border in the normal state
    EXPECT_EQ(SkinBorderMaxWidth(panel->skinData.get()), 0);
    panel->skinData->BorderMaskIndex = -1;
    EXPECT_EQ(SkinBorderMaxWidth(panel->skinData.get()), 0);
}

TEST_F(BackgroundTest, MissingStateManagerOrParentIsSafe) {
    // No skin state at all.
    TmvBGInfo untouched;
    InitBGInfo(nullptr, untouched, 0, nullptr);
    EXPECT_EQ(untouched.AnswerKind, btUnknown);
    EXPECT_EQ(GetParentCache(nullptr).FallbackColor, static_cast<win::COLORREF>(fw::clBtnFace));
    EXPECT_FALSE(GetParentCache(nullptr).Ready);
    ShowGlowingIfNeeded(nullptr, false, nullptr);
    InitCacheBmp(nullptr);

    // A transparent state of nothing: the default manager's colour.
    TsCommonData loose(nullptr, false);
    loose.SetSkinSection("CLEAR");
    ASSERT_TRUE(loose.Skinned());
    TmvBGInfo answer;
    InitBGInfo(&loose, answer, 0, nullptr);
    EXPECT_EQ(answer.AnswerKind, btFill);
    EXPECT_EQ(answer.Color, manager->GetGlobalColor());
    // Of a window without a parent window: nobody to ask, the record stays as it was.
    TmvBGInfo byWindow;
    InitBGInfo(&loose, byWindow, 0, form->Handle());
    EXPECT_EQ(byWindow.AnswerKind, btUnknown);
    ShowGlowingIfNeeded(&loose, false, nullptr);
    EXPECT_EQ(loose.GlowHandle, -1);
    auto target = gfxtest::Bitmap32(4, 4, 0x00777777);
    CopyHwndCache(form->Handle(), &loose, {0, 0, 4, 4}, {0, 0, 4, 4}, target->Canvas()->Handle(), false, 0,
                  0);
    EXPECT_EQ(gfxtest::Get(target.get(), 1, 1) & 0xFFFFFF, 0x777777u);

    // The manager gone: every service falls back to the control itself.
    auto* panel = Panel(form, "Panel", "GRADIENT");
    panel->SetColor(0x00123456);
    delete manager;
    manager = nullptr;
    EXPECT_FALSE(IsCacheRequired(panel->skinData.get()));
    EXPECT_EQ(SkinBorderMaxWidth(panel->skinData.get()), 0);
    EXPECT_EQ(GetBGColor(panel->skinData.get(), 0, nullptr), 0x00123456u);
    TmvBGInfo unskinned;
    InitBGInfo(panel->skinData.get(), unskinned, 0, nullptr);
    EXPECT_EQ(unskinned.AnswerKind, btFill);
    EXPECT_EQ(unskinned.Color, 0x00123456u);
    panel->skinData->Hovered = true;
    ShowGlowingIfNeeded(panel->skinData.get(), false, nullptr);
    EXPECT_EQ(panel->skinData->GlowHandle, -1);
    EXPECT_EQ(GetFontIndex(panel, 5, nullptr), 5);
}

}  // namespace
}  // namespace qorvel::test
