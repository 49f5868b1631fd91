#include "skin/library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/sysutils.h"
#include "platform/sys/optional_entries.h"
#include "platform/sys/resources.h"
#include "platform/win/dwm.h"
#include "skin/core/composition.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/defaults.h"
#include "skin/core/message_dlg.h"
#include "skin/core/services.h"
#include "skin/core/skin_manager.h"
#include "skin/core/startup.h"
#include "skin/graphics/png_graphic.h"
#include "tests/skin/service_doubles.h"

namespace {

using namespace skin;

// Starts the library with a command line and collects the message boxes it shows.
class SkinStartup : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ =
            SetMessageDlgHandler([this](const std::string& msg, TMsgDlgType type, TMsgDlgButtons, int) {
                boxes_.push_back(msg);
                types_.push_back(type);
                return mrOk;
            });
    }
    void TearDown() override {
        SkinLibraryShutdown();
        SetMessageDlgHandler(previous_);
        const char* argv[] = {"qorvel_skin_core_tests"};
        fw::SetCommandLine(1, argv);
    }
    void Start(std::vector<const char*> args) {
        args.insert(args.begin(), "qorvel_skin_core_tests");
        fw::SetCommandLine(static_cast<int>(args.size()), args.data());
        SkinLibraryStartup();
    }
    std::vector<std::string> boxes_;
    std::vector<TMsgDlgType> types_;
    TMessageDlgHandler previous_;
};

// The authored string table, read independently of the program's resource code.
std::map<int, std::string> AuthoredTable() {
    std::ifstream f(std::string(QORVEL_SOURCE_DIR) + "/resources/skin/strings/skin.txt");
    std::map<int, std::string> table;
    for (std::string line; std::getline(f, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        table[std::stoi(line.substr(0, eq))] = line.substr(eq + 1);
    }
    return table;
}

TEST_F(SkinStartup, TextsComeFromTheStringTable) {
    Start({});
    const auto table = AuthoredTable();
    ASSERT_EQ(table.size(), 57u);
    std::set<int> ids;
    for (const TLibraryText& t : LibraryTexts()) {
        ids.insert(t.Id);
        ASSERT_TRUE(table.count(t.Id)) << t.Id;
        EXPECT_EQ(*t.Text, table.at(t.Id)) << t.Id;
    }
    EXPECT_EQ(ids.size(), 57u);
    EXPECT_EQ(mvs_MsgDlgOK, "OK");
    EXPECT_EQ(mvs_MsgDlgHelp, "&Help");
    EXPECT_EQ(mvs_CloseStr, "Close");
    EXPECT_EQ(mvs_ListBoxMustBeVirtual, "Listbox (%s) style must be virtual in order to set Count");
    EXPECT_EQ(mvs_Root, "Root :");
    EXPECT_EQ(mvs_SkinPreview, "Skin preview");
    EXPECT_EQ(LibraryTexts().front().Id, 58992);
    EXPECT_EQ(LibraryTexts().back().Id, s_SkinPreview);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(SkinStartup, SharedValuesAndSwitches) {
    Start({});
    EXPECT_EQ(EmptyCI.Bmp, nullptr);
    EXPECT_EQ(EmptyCI.X, -99);
    EXPECT_EQ(EmptyCI.Y, -99);
    EXPECT_EQ(EmptyCI.FallbackColor, 0u);
    EXPECT_FALSE(EmptyCI.Ready);
    EXPECT_EQ(sFuchsia, 0xFF00FFu);
    EXPECT_GT(mvScrollBtnLength, 0);
    EXPECT_EQ(sBoolArray[0], "FALSE");
    EXPECT_EQ(sBoolArray[1], "TRUE");
    EXPECT_TRUE(CoreState().DrawSkinnedMDIWall);
    EXPECT_TRUE(CoreState().DrawSkinnedMDIScrolls);
    EXPECT_FALSE(CoreState().FadingForbidden);
    EXPECT_EQ(CoreState().mvAnimCount, 0);
    EXPECT_TRUE(CoreState().IsNT);
    EXPECT_EQ(CoreState().OSVersionInfo.dwOSVersionInfoSize, 148u);
    EXPECT_EQ(mvThirdCaptions[tpSpeedButton], "SpeedButton");
    EXPECT_EQ(mvThirdNames[tpButton], "TButton");
    EXPECT_EQ(mvThirdNames[tpEdit], " ");
}

TEST_F(SkinStartup, TranslatedTableReplacesTheTexts) {
    // A translated table registers other texts under the same ids; the code stays as it is.
    win::resources::RegisterString(58992, "Да");
    win::resources::RegisterString(58976, "Закрыть");
    Start({});
    EXPECT_EQ(mvs_MsgDlgOK, "Да");
    EXPECT_EQ(mvs_CloseStr, "Закрыть");
    win::resources::RegisterString(58992, "OK");
    win::resources::RegisterString(58976, "Close");
}

TEST_F(SkinStartup, BuiltInShadowsAreDecoded) {
    Start({});
    // The templates: 48 x 48, black, alpha fading outwards from the window edge (left 11, top 10,
    // right 11, bottom 12): alpha = round(strength x (1 - distance / 12)^2), 0 inside.
    const struct {
        fw::TBitmap* image;
        double strength;
    } shadows[] = {{BuiltInShadowA.get(), 120}, {BuiltInShadowI.get(), 70}};
    for (const auto& s : shadows) {
        ASSERT_NE(s.image, nullptr);
        EXPECT_EQ(s.image->Width(), 48);
        EXPECT_EQ(s.image->Height(), 48);
        ASSERT_EQ(s.image->PixelFormat(), fw::pf32bit);
        for (int y : {0, 5, 10, 24, 40}) {
            const auto* row = static_cast<const std::uint8_t*>(s.image->ScanLine(y));
            for (int x : {0, 3, 11, 24, 36, 47}) {
                const int dx = std::max({11 - x, 0, x - 36});
                const int dy = std::max({10 - y, 0, y - 35});
                const double d = std::hypot(dx, dy) / 12.0;
                const int alpha =
                    (dx == 0 && dy == 0)
                        ? 0
                        : static_cast<int>(std::lround(s.strength * std::pow(std::max(0.0, 1 - d), 2)));
                EXPECT_EQ(row[x * 4 + 3], alpha) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(fw::TPicture::FindGraphicClassByExtension("PNG").Class, TPNGGraphic::StaticClass());
    SkinLibraryShutdown();
    EXPECT_EQ(BuiltInShadowA, nullptr);
    SkinLibraryStartup();
}

TEST_F(SkinStartup, VersionSwitchShowsOneBox) {
    Start({"/other", "/MVVER", "/mvver"});
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Morvant v7.29");
    // A second start-up while started does nothing.
    SkinLibraryStartup();
    EXPECT_EQ(boxes_.size(), 1u);
    SkinLibraryShutdown();
}

TEST_F(SkinStartup, NoSwitchNoBox) {
    Start({"-mvver", "/mvverx", "mvver"});
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(SkinStartup, ShutdownReleasesTexts) {
    Start({});
    EXPECT_EQ(mvs_MoveStr, "Move");
    SkinLibraryShutdown();
    EXPECT_EQ(mvs_MoveStr, "");
    SkinLibraryStartup();  // the matching shutdown runs in TearDown
    EXPECT_EQ(mvs_MoveStr, "Move");
}

// The folders reach the ones above them through services that the library's start-up registers. A
// skin manager made before it fails at once, saying what to call first (in every build: it is an
// exception, not an assertion); after the start-up every service is there and a manager is made.
TEST_F(SkinStartup, StartUpRegistersTheServicesAManagerNeeds) {
    const qorvel::test::NoSkinServices none;
    const TsSkinManager* const before = DefaultManager;
    try {
        TsSkinManager early(nullptr);
        ADD_FAILURE() << "a manager was made without the library's services";
    } catch (const ESkinServiceMissing& e) {
        EXPECT_NE(e.Message().find("TsSkinManager"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("form services"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("skin::SkinLibraryStartup()"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(DefaultManager, before) << "the failed manager left nothing behind";

    Start({});
    const std::pair<const char*, bool> services[] = {
        {TsFormServices::kServiceName, FindService<TsFormServices>() != nullptr},
        {TsMenuPainterFactory::kServiceName, FindService<TsMenuPainterFactory>() != nullptr},
        {TsHandlerFactory::kServiceName, FindService<TsHandlerFactory>() != nullptr},
        {TsCreationHook::kServiceName, FindService<TsCreationHook>() != nullptr},
        {TsControlServices::kServiceName, FindService<TsControlServices>() != nullptr},
        {TsCalculatorPopup::kServiceName, FindService<TsCalculatorPopup>() != nullptr},
    };
    for (const auto& [name, registered] : services) EXPECT_TRUE(registered) << name;
    TsSkinManager manager(nullptr);
    EXPECT_NE(manager.MenuSkin(), nullptr);
}

// Fake system entries: a 32-bit process on a 64-bit system, composition on or off.
win::HRESULT g_compositionResult = 0;
win::BOOL g_compositionOn = win::FALSE;
win::BOOL FakeIsWow64Process(win::HANDLE, win::BOOL* wow64) {
    *wow64 = win::TRUE;
    return win::TRUE;
}
win::HRESULT FakeDwmIsCompositionEnabled(win::BOOL* enabled) {
    *enabled = g_compositionOn;
    return g_compositionResult;
}

// The platform's own entries are put back afterwards: hiding the fakes is not enough, because a
// platform reset between tests makes every hidden entry visible again.
class FakeEntries {
public:
    FakeEntries() {
        win::optional::Provide("kernel32.dll", "IsWow64Process",
                               win::optional::AsFarProc(&FakeIsWow64Process));
        win::optional::Provide("dwmapi.dll", "DwmIsCompositionEnabled",
                               win::optional::AsFarProc(&FakeDwmIsCompositionEnabled));
    }
    ~FakeEntries() {
        PutBack("kernel32.dll", "IsWow64Process", wow64_);
        PutBack("dwmapi.dll", "DwmIsCompositionEnabled", composition_);
    }
    FakeEntries(const FakeEntries&) = delete;
    FakeEntries& operator=(const FakeEntries&) = delete;

private:
    static win::FARPROC Current(const char* module, const char* name) {
        return win::GetProcAddress(win::LoadLibraryA(module), name);
    }
    // A null entry reads as a missing one, and stays missing through a reset.
    static void PutBack(const char* module, const char* name, win::FARPROC entry) {
        win::optional::Provide(module, name, entry);
    }
    win::FARPROC wow64_ = Current("kernel32.dll", "IsWow64Process");
    win::FARPROC composition_ = Current("dwmapi.dll", "DwmIsCompositionEnabled");
};

TEST(SkinComposition, FollowsTheDesktopWindowManager) {
    FakeEntries entries;
    win::optional::Remove("dwmapi.dll", "DwmIsCompositionEnabled");
    EXPECT_FALSE(AeroIsEnabled());
    EXPECT_TRUE(ForbidSysAnimating());
    win::optional::Restore("dwmapi.dll", "DwmIsCompositionEnabled");
    g_compositionOn = win::TRUE;
    g_compositionResult = 0;
    EXPECT_TRUE(AeroIsEnabled());
    EXPECT_FALSE(ForbidSysAnimating());
    g_compositionResult = -2147467263;  // a failure code
    EXPECT_FALSE(AeroIsEnabled());
    g_compositionResult = 0;
    g_compositionOn = win::FALSE;
    EXPECT_FALSE(AeroIsEnabled());
}

TEST_F(SkinStartup, ThirtyTwoBitProcessWithoutCompositionForbidsGlowing) {
    FakeEntries entries;
    x64woAero = false;
    g_compositionOn = win::TRUE;
    Start({});
    EXPECT_FALSE(x64woAero);
    SkinLibraryShutdown();
    g_compositionOn = win::FALSE;
    Start({});
    EXPECT_TRUE(x64woAero);
    // The switch belongs to the running library: a shutdown drops it, so the next start-up with
    // composition on leaves glowing allowed.
    SkinLibraryShutdown();
    EXPECT_FALSE(x64woAero);
    g_compositionOn = win::TRUE;
    Start({});
    EXPECT_FALSE(x64woAero);
}

}  // namespace
