// The per-control skin state: control codes and default sections, setters, the default answers to
// skin commands and window messages, and a manager that goes away.
#include <gtest/gtest.h>

#include <functional>

#include "framework/graphics/graphics.h"
#include "framework/vcl/stdctrls.h"
#include "skin/controls/speed_button.h"
#include "skin/core/common_data.h"
#include "skin/core/core_state.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/vcl_utils.h"
#include "tests/skin/core/skin_state_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Drives the skin state of a control through its setters, through skin commands and through window
// messages, then checks its fields, the message result and the commands that the logging controls
// received. A state caches indexes into its manager's section array, so a test fills the sections
// first and sets the section name afterwards, or has the indexes looked up again. Commands name
// their manager in lParam, and a state reacts to a new skin, a refresh or a removal when that is
// its own manager. The last tests destroy managers and hosts while states still refer to them.
fw::TMessage Command(int cmd, win::LPARAM lParam = 0, int value = 0) {
    return fw::TMessage{SM_MORVANTCMD, MakeSkinCommand(cmd, value), lParam, 0};
}

// Commands that fill in or read a record take its address in lParam, so the record has to outlive
// the send.
win::LPARAM AsParam(const void* p) {
    return reinterpret_cast<win::LPARAM>(p);
}

// ---- Control codes -----------------------------------------------------------------------------------

// An owner whose class name is the default section of the codes that have none of their own.
class TsFileDirEdit : public fw::TObject {
    // The registered class name comes back in upper case as a section name, TSFILEDIREDIT.
    FW_CLASS(TsFileDirEdit, fw::TObject)
};

// DefaultSectionOfCode is checked alone and then through UpdateData, which fills an empty section
// name. For code 19 both give BAR; for code 1000 the first gives an empty string and the second
// falls back to the owner's class name.
TEST(SkinStateCodes, DefaultSectionOfEveryCode) {
    struct Row {
        std::vector<int> codes;
        const char* section;  // empty: the owner's class name
    };
    const std::vector<Row> rows = {
        {{3, 7, 10, 41, 96, 140, 227, 2, 4, 5, 6, 8, 76, 78, 83, 84, 85, 131}, "EDIT"},
        {{11, 12, 13, 14, 15, 16, 17, 18, 81, 82}, "COMBOBOX"},
        {{19}, "BAR"},
        {{20}, "BARTITLE"},
        {{32, 152}, "CHECKBOX"},
        {{33}, "RADIOBUTTON"},
        {{51, 59, 68, 73}, "PANEL"},
        {{52, 58}, "PANEL_LOW"},
        {{53, 54, 60}, "TOOLBAR"},
        {{56}, "DRAGBAR"},
        {{57}, "TABSHEET"},
        {{74, 226}, "GROUPBOX"},
        {{75}, "SPLITTER"},
        {{92, 95}, "SPEEDBUTTON"},
        {{93, 94}, "BUTTON"},
        {{98}, "TOOLBUTTON"},
        {{141, 143}, "PAGECONTROL"},
        {{151}, "STATUSBAR"},
        {{161}, "GAUGE"},
        {{165}, "TRACKBAR"},
        {{0, 1, 9, 132, 133, 134, 137, 138, 224, 225, 1000, -1}, ""},
    };
    TsFileDirEdit owner;
    for (const Row& row : rows) {
        for (int code : row.codes) {
            EXPECT_EQ(DefaultSectionOfCode(code), row.section) << code;
            // A new state for each code, so that UpdateData starts from an empty section name and
            // cannot keep the one from the previous code.
            TsCommonData sd(&owner, false);
            sd.CtrlCode = code;
            sd.UpdateData();
            EXPECT_EQ(sd.SkinSection(), *row.section ? std::string(row.section) : "TSFILEDIREDIT") << code;
        }
    }
}

// The three sets are independent of each other: 19 forbids the mouse but may be hot, while 226 is
// the reverse. The codes -5 and 256 lie outside the range of a byte and have to be reported as in
// no set.
TEST(SkinStateCodes, BehaviourSets) {
    struct Row {
        int code;
        bool forbidMouse, canNotBeHot, edit;
    };
    const Row rows[] = {{19, true, false, false},   {51, true, true, false},   {55, true, false, false},
                        {74, true, true, false},    {75, false, false, false}, {110, true, true, false},
                        {141, true, true, false},   {150, true, false, false}, {161, true, true, false},
                        {162, false, false, false}, {226, false, true, false}, {2, false, false, true},
                        {18, false, false, true},   {41, false, false, true},  {76, false, false, true},
                        {84, false, false, true},   {85, false, false, false}, {96, false, false, true},
                        {131, false, false, true},  {140, false, false, true}, {93, false, false, false},
                        {-5, false, false, false},  {256, false, false, false}};
    for (const Row& r : rows) {
        EXPECT_EQ(CodeIn(sForbidMouse, r.code), r.forbidMouse) << r.code;
        EXPECT_EQ(CodeIn(sCanNotBeHot, r.code), r.canNotBeHot) << r.code;
        EXPECT_EQ(CodeIn(sEditCtrls, r.code), r.edit) << r.code;
    }
}

// ---- Setters -------------------------------------------------------------------------------------------

class SkinStateSetters : public SkinStateTest {
protected:
    // The order of the sections fixes the indexes the tests expect: EDIT is 0, PANEL 1 and FORM 2.
    // The owner has code 3, whose default section is EDIT, but no section name has been set on it
    // yet.
    void SetUp() override {
        SkinStateTest::SetUp();
        SetSections(
            {Section("EDIT", 0x102030), Section("PANEL", 0x405060, 0, 50), Section("FORM", 0x708090)});
        owner = Make<SkinnedWin>(form, "Owner", &log, 3);
    }
    // Reduces the shared log to command codes in order of arrival. Comparing the whole list also
    // fails when an extra command arrives, at whichever logging control.
    std::vector<int> Commands() const {
        std::vector<int> r;
        for (const auto& s : log) r.push_back(s.command);
        return r;
    }
    SkinnedWin* owner = nullptr;
};

// SetSkinSection upper-cases the name, looks up its index and then tells the owner: a refresh when
// the section is known, a removal when it is not.
TEST_F(SkinStateSetters, SectionNamesAreNormalisedAndTheOwnerIsTold) {
    TsCommonData* sd = owner->skinData.get();
    sd->SetSkinSection("edit");
    EXPECT_EQ(sd->SkinSection(), "EDIT");
    EXPECT_EQ(sd->SectionIndex, 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].command, SKC_REFRESH);
    // The refresh carries the manager, which lets a receiver ignore commands from a manager that
    // is not its own.
    EXPECT_EQ(log[0].lParam, AsParam(manager));
    EXPECT_TRUE(sd->Skinned());

    // The same name, exactly: nothing.
    log.clear();
    // Compared with the stored upper-case name, this is no change, so the setter returns without
    // sending anything.
    sd->SetSkinSection("EDIT");
    EXPECT_TRUE(log.empty());

    // An empty name: UNKNOWN, which the skin does not know, so the owner is told the skin is gone.
    sd->SetSkinSection("");
    EXPECT_EQ(sd->SkinSection(), "UNKNOWN");
    EXPECT_EQ(sd->SectionIndex, -1);
    EXPECT_EQ(Commands(), (std::vector<int>{SKC_REMOVESKIN}));
    EXPECT_FALSE(sd->Skinned());
}

// A state that uses the default manager stores null and finds the default at each request.
// SkinManager returns the stored pointer, GetSkinManager the one in effect.
TEST_F(SkinStateSetters, ManagerSetterStoresTheDefaultAsNoneAndSendsARefresh) {
    TsCommonData* sd = owner->skinData.get();
    sd->SetSkinSection("PANEL");
    log.clear();
    // Created while another manager is already the default, so it does not take that place; the
    // later checks rely on this.
    auto* second = new TsSkinManager(nullptr);
    // PANEL is at index 0 here but at 1 in the default manager, so the state cannot keep its old
    // index when it changes managers.
    second->Sections = {Section("PANEL", 1), Section("X", 2)};
    sd->SetSkinManager(second);
    EXPECT_EQ(sd->SkinManager(), second);
    EXPECT_EQ(sd->GetSkinManager(), second);
    // The refresh, not a new skin, tells the owner that the new manager knows its section.
    EXPECT_EQ(Commands(), (std::vector<int>{SKC_REFRESH}));
    EXPECT_EQ(log[0].lParam, AsParam(second));

    // Looks up the published SkinManager property, whose Stored predicate decides whether the
    // value is written when the owner is saved.
    const fw::TPropInfo* prop = nullptr;
    for (const auto& p : TsCommonData::StaticClass()->OwnProperties())
        if (p->Name == "SkinManager") prop = p.get();
    ASSERT_NE(prop, nullptr);
    ASSERT_TRUE(prop->Stored);
    EXPECT_TRUE(prop->Stored(sd));

    log.clear();
    // Passing the default manager explicitly is stored as null, not as a pointer to it.
    sd->SetSkinManager(manager);
    EXPECT_EQ(sd->SkinManager(), nullptr);
    EXPECT_EQ(sd->GetSkinManager(), manager);
    EXPECT_EQ(Commands(), (std::vector<int>{SKC_REFRESH}));
    EXPECT_FALSE(prop->Stored(sd));  // the default manager is not written

    // A manager without sections: the section index is -1 and the owner hears of the removal.
    log.clear();
    second->Sections.clear();
    sd->SetSkinManager(second);
    EXPECT_EQ(sd->SectionIndex, -1);
    EXPECT_EQ(Commands(), (std::vector<int>{SKC_REMOVESKIN}));
    // The state still names this manager when it is deleted, so the destructor has to reset the
    // stored pointer or SkinManager would return a freed address.
    delete second;
    EXPECT_EQ(sd->SkinManager(), nullptr);
}

// The indexes and the background kind are taken from the section record when the section is set,
// so the records are changed first.
TEST_F(SkinStateSetters, IndexesAndBackgroundKind) {
    TsCommonData* sd = owner->skinData.get();
    auto sections = manager->Sections;
    sections[1].BorderIndex = 0;
    // Only the first entry of Props is changed; the record's own ImagePercent stays 0. The image
    // bit expected below therefore has to come from Props.
    sections[1].Props[0].ImagePercent = 10;
    manager->Sections = sections;
    sd->SetSkinSection("PANEL");
    EXPECT_EQ(sd->SectionIndex, 1);
    EXPECT_EQ(sd->BorderMaskIndex, 0);
    EXPECT_EQ(sd->BackgroundKind, bkImage | bkHeight);  // an image and a top-to-bottom gradient
    // An unknown section has to reset all the cached indexes; the border index 0 taken from PANEL
    // would otherwise still point at a mask.
    sd->SetSkinSection("NOSUCH");
    EXPECT_EQ(sd->SectionIndex, -1);
    EXPECT_EQ(sd->BorderMaskIndex, -1);
    EXPECT_EQ(sd->TextureIndex, -1);
}

// BeginUpdate sets both UpdatingFlag and the ssInUpdate bit and notifies the owner; EndUpdate
// reverses both. The exact list at the end shows that EndUpdate(false) sends no refresh of its
// own.
TEST_F(SkinStateSetters, UpdateBracketsReachTheOwnerAndTheFlag) {
    TsCommonData* sd = owner->skinData.get();
    sd->BeginUpdate();
    EXPECT_TRUE(sd->UpdatingFlag);
    EXPECT_EQ(sd->StateFlags & ssInUpdate, ssInUpdate);
    sd->EndUpdate(false);
    EXPECT_FALSE(sd->UpdatingFlag);
    EXPECT_EQ(sd->StateFlags & ssInUpdate, 0);
    EXPECT_EQ(Commands(), (std::vector<int>{SKC_BEGINUPDATE, SKC_ENDUPDATE}));
}

// Loaded fills the empty section from code 3, giving EDIT, and copies that section's colour to the
// owner. With CustomColor set, the owner's colour is left as it is.
TEST_F(SkinStateSetters, LoadedGivesAnEditItsSkinColours) {
    TsCommonData* sd = owner->skinData.get();
    sd->Loaded();  // empty section: the code's default
    EXPECT_EQ(sd->SkinSection(), "EDIT");
    EXPECT_EQ(owner->Color(), 0x102030u);
    sd->SetCustomColor(true);
    // Differs from the section's 0x102030, so a second overwrite by Loaded would show.
    owner->SetColor(0x111111);
    sd->Loaded();
    EXPECT_EQ(owner->Color(), 0x111111u);
}

// Code 51 is in sCanNotBeHot and code 3 is not. Both controls get the same mouse message through
// their window procedure, so only the code can explain the different result.
TEST_F(SkinStateSetters, PanelNeverBecomesHovered) {
    auto* panel = Make<SkinnedWin>(form, "Panel", &log, 51);
    panel->skinData->SetSkinSection("PANEL");
    auto* edit = Make<SkinnedWin>(form, "Edit", &log, 3);
    edit->skinData->SetSkinSection("EDIT");
    panel->Perform(fw::CM_MOUSEENTER, 0, 0);
    edit->Perform(fw::CM_MOUSEENTER, 0, 0);
    EXPECT_FALSE(panel->skinData->Hovered);
    EXPECT_TRUE(edit->skinData->Hovered);
    EXPECT_FALSE(ControlIsActive(panel->skinData.get()));
    EXPECT_TRUE(ControlIsActive(edit->skinData.get()));
    edit->Perform(fw::CM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(edit->skinData->Hovered);
}

// The button here is a child of the panel the mouse enters. Code 74 keeps the panel itself from
// becoming hot, yet the message still ends the button's hover and makes the panel the manager's
// active control.
TEST_F(SkinStateSetters, MouseEnterEndsTheHoverOfSiblingSpeedButtons) {
    auto* panel = Make<SkinnedWin>(form, "Panel", &log, 74);
    panel->skinData->SetSkinSection("PANEL");
    auto* button = new TsSpeedButton(panel);
    button->SetParent(panel);
    // Set by hand, as if the button had missed its own mouse-leave message.
    button->SkinData()->Hovered = true;
    // ActiveControl holds a window handle, so the panel needs its window before the message
    // arrives.
    panel->HandleNeeded();
    panel->Perform(fw::CM_MOUSEENTER, 0, 0);
    EXPECT_FALSE(button->SkinData()->Hovered);
    EXPECT_EQ(manager->ActiveControl, panel->Handle());
}

// ---- The default answers ---------------------------------------------------------------------------------

// The table of skin commands: a skinned child (section CHILD, transparency from the row) on a
// parent whose colour is white.
class CommonMessageTable : public SkinStateTest {
public:
    // The parent is a plain control that does not answer skin commands, so the child has to use
    // its Color, white, for whatever shows through.
    void SetUp() override {
        SkinStateTest::SetUp();
        parent = Make<PlainWin>(form, "Parent", &log);
        parent->SetColor(0xFFFFFF);
        child = Make<SkinnedWin>(parent, "Child", &log, 51);
    }
    // Replaces the sections and brings the child back to CHILD at index 0, whatever the previous
    // row did to it.
    void Skin(int transparency, fw::TColor color = 0x000000) {
        SetSections({Section("CHILD", color, transparency), Section("OTHER", 0x00FF00)});
        child->skinData->SetSkinSection("CHILD");
        // Setting the name it already has does nothing, so after a change of sections the indexes
        // must be looked up again explicitly.
        child->skinData->UpdateIndexes();
        ASSERT_TRUE(child->skinData->Skinned());
    }
    // Calls the default handling directly instead of the child's window procedure, so the test
    // sees the return value and the command itself is not logged.
    bool Send(fw::TMessage& m) { return CommonMessage(m, child->skinData.get()); }
    PlainWin* parent = nullptr;
    SkinnedWin* child = nullptr;
};

// For each row, prepare sets up the child and returns the lParam, answered is the expected return
// value, and check looks at the result. Answered is not the same as having an effect:
// SKC_SETUPDATING changes the flag but returns false, which lets the control's inherited handling
// run too.
TEST_F(CommonMessageTable, AnswersAndSideEffects) {
    struct Row {
        const char* what;
        int command;
        int value;
        std::function<win::LPARAM(CommonMessageTable&)> prepare;
        bool answered;
        std::function<void(CommonMessageTable&, const fw::TMessage&)> check;
    };
    auto none = [](CommonMessageTable&) -> win::LPARAM { return 0; };
    // Static, so that the lambdas can use them without a capture and their addresses stay valid
    // while the command is handled.
    static TmvSectionInfo info;
    static TmvBGInfo bg;
    const std::vector<Row> rows = {
        {"is skinned", SKC_ISSKINNED, 0, none, true,
         [](CommonMessageTable&, const fw::TMessage& m) { EXPECT_EQ(m.Result, 1); }},
        {"updating: stale background", SKC_GETUPDATING, 0,
         [](CommonMessageTable& t) -> win::LPARAM {
             // Either flag alone makes the state count as updating. Here UpdatingFlag is off, so
             // the 1 has to come from the stale background.
             t.child->skinData->BackgroundStale = true;
             t.child->skinData->UpdatingFlag = false;
             return 0;
         },
         true, [](CommonMessageTable&, const fw::TMessage& m) { EXPECT_EQ(m.Result, 1); }},
        {"updating: neither", SKC_GETUPDATING, 0,
         [](CommonMessageTable& t) -> win::LPARAM {
             t.child->skinData->BackgroundStale = false;
             t.child->skinData->UpdatingFlag = false;
             return 0;
         },
         true, [](CommonMessageTable&, const fw::TMessage& m) { EXPECT_EQ(m.Result, 0); }},
        {"set updating", SKC_SETUPDATING, 1, none, false,
         [](CommonMessageTable& t, const fw::TMessage&) { EXPECT_TRUE(t.child->skinData->UpdatingFlag); }},
        {"clear updating", SKC_SETUPDATING, 0, none, false,
         [](CommonMessageTable& t, const fw::TMessage&) { EXPECT_FALSE(t.child->skinData->UpdatingFlag); }},
        {"urgent", SKC_SETURGENT, 1, none, false,
         [](CommonMessageTable& t, const fw::TMessage&) { EXPECT_TRUE(t.child->skinData->PaintNow); }},
        {"clipped", SKC_SETCLIPPED, 0,
         [](CommonMessageTable& t) -> win::LPARAM {
             // Starts from false so that the change is visible; the row after this one reads the
             // flag that this row leaves set.
             t.child->skinData->Clipped = false;
             return 0;
         },
         false, [](CommonMessageTable& t, const fw::TMessage&) { EXPECT_TRUE(t.child->skinData->Clipped); }},
        {"get clipped", SKC_GETCLIPPED, 0, none, true,
         [](CommonMessageTable&, const fw::TMessage& m) { EXPECT_EQ(m.Result, 1); }},
        {"invalidate background", SKC_INVALIDATEBG, 0,
         [](CommonMessageTable& t) -> win::LPARAM {
             t.child->skinData->BackgroundStale = false;
             return 0;
         },
         false,
         [](CommonMessageTable& t, const fw::TMessage&) { EXPECT_TRUE(t.child->skinData->BackgroundStale); }},
        {"section index", SKC_GETSECTIONINDEX, 0,
         [](CommonMessageTable&) -> win::LPARAM {
             // Reset before each use, so an index from an earlier answer cannot pass for a new
             // one.
             info = TmvSectionInfo{};
             return AsParam(&info);
         },
         true, [](CommonMessageTable&, const fw::TMessage&) { EXPECT_EQ(info.SectionIndex, 0); }},
        {"set section", SKC_SETSECTION, 0,
         [](CommonMessageTable&) -> win::LPARAM {
             info = TmvSectionInfo{};
             // Lower case on purpose: the command has to normalise the name as the setter does,
             // giving OTHER at index 1.
             info.SectionName = "other";
             return AsParam(&info);
         },
         false,
         [](CommonMessageTable& t, const fw::TMessage&) {
             EXPECT_EQ(t.child->skinData->SkinSection(), "OTHER");
             EXPECT_EQ(t.child->skinData->SectionIndex, 1);
         }},
        {"set section without record", SKC_SETSECTION, 0, none, false,
         [](CommonMessageTable& t, const fw::TMessage&) {
             EXPECT_EQ(t.child->skinData->SkinSection(), "CHILD");
         }},
        {"skin state asked", SKC_SKINSTATE, 0,
         [](CommonMessageTable& t) -> win::LPARAM {
             // Two separate bits, to show that the whole flag word is returned and not just a yes
             // or no.
             t.child->skinData->StateFlags = 0x0801;
             return 0;
         },
         true, [](CommonMessageTable&, const fw::TMessage& m) { EXPECT_EQ(m.Result, 0x0801); }},
        {"print target set", SKC_SETPRINTDC, 0, [](CommonMessageTable&) -> win::LPARAM { return 0x4242; },
         true,
         [](CommonMessageTable& t, const fw::TMessage&) {
             // A nonzero lParam both sets the printing bit and is kept as the target; zero, in the
             // next row, clears both. The handle is only stored and compared here.
             EXPECT_EQ(t.child->skinData->StateFlags & ssPrinting, ssPrinting);
             EXPECT_EQ(t.child->skinData->PrintTarget, reinterpret_cast<win::HDC>(0x4242));
         }},
        {"print target cleared", SKC_SETPRINTDC, 0,
         [](CommonMessageTable& t) -> win::LPARAM {
             t.child->skinData->StateFlags |= ssPrinting;
             return 0;
         },
         true,
         [](CommonMessageTable& t, const fw::TMessage&) {
             EXPECT_EQ(t.child->skinData->StateFlags & ssPrinting, 0);
             EXPECT_EQ(t.child->skinData->PrintTarget, nullptr);
         }},
        {"application", SKC_GETAPPLICATION, 0, none, false,
         [](CommonMessageTable&, const fw::TMessage& m) { EXPECT_EQ(m.Result, AsParam(fw::Application)); }},
        {"background of an opaque plain section", SKC_GETBGINFO, 0,
         [](CommonMessageTable&) -> win::LPARAM {
             bg = TmvBGInfo{};
             return AsParam(&bg);
         },
         true,
         [](CommonMessageTable&, const fw::TMessage&) {
             // An opaque section without gradient or image is answered as a fill colour, with no
             // need for a cached bitmap.
             EXPECT_EQ(bg.AnswerKind, btFill);
             EXPECT_EQ(bg.Color, 0x000000u);
         }},
        {"a foreign manager's new skin", SKC_NEWSKIN, 0,
         [](CommonMessageTable& t) -> win::LPARAM {
             // Index 7 is outside the two sections, so it shows whether a lookup took place: it
             // survives a command from another manager and becomes 0 after one from the own
             // manager.
             t.child->skinData->SectionIndex = 7;
             return 0x1234;
         },
         false,
         [](CommonMessageTable& t, const fw::TMessage&) { EXPECT_EQ(t.child->skinData->SectionIndex, 7); }},
        {"the own manager's new skin", SKC_NEWSKIN, 0,
         [](CommonMessageTable& t) -> win::LPARAM {
             t.child->skinData->SectionIndex = 7;
             // The global drawing restriction has to be lifted by a new skin of the own manager.
             CoreState().RestrictDrawing = true;
             return AsParam(t.manager);
         },
         false,
         [](CommonMessageTable& t, const fw::TMessage&) {
             EXPECT_EQ(t.child->skinData->SectionIndex, 0);
             EXPECT_FALSE(CoreState().RestrictDrawing);
         }},
        {"a foreign manager's removal", SKC_REMOVESKIN, 0,
         [](CommonMessageTable&) -> win::LPARAM { return 0x1234; }, false,
         [](CommonMessageTable& t, const fw::TMessage&) { EXPECT_EQ(t.child->skinData->SectionIndex, 0); }},
        {"the own manager's removal", SKC_REMOVESKIN, 0,
         [](CommonMessageTable& t) -> win::LPARAM {
             // A cache with a size and a cleared flag, so that emptying the one and setting the
             // other can both be seen.
             t.child->skinData->CacheBitmap->SetSize(5, 5);
             t.child->skinData->UpdatingFlag = false;
             return AsParam(t.manager);
         },
         false,
         [](CommonMessageTable& t, const fw::TMessage&) {
             TsCommonData* sd = t.child->skinData.get();
             EXPECT_EQ(sd->SectionIndex, -1);
             EXPECT_EQ(sd->BorderMaskIndex, -1);
             EXPECT_TRUE(sd->UpdatingFlag);
             EXPECT_EQ(sd->CacheBitmap->Width(), 0);
             EXPECT_EQ(sd->CacheBitmap->Height(), 0);
         }},
        {"the own manager's refresh", SKC_REFRESH, 0,
         [](CommonMessageTable& t) -> win::LPARAM {
             t.child->skinData->UpdatingFlag = true;
             t.child->skinData->BackgroundStale = false;
             return AsParam(t.manager);
         },
         false,
         [](CommonMessageTable& t, const fw::TMessage&) {
             EXPECT_FALSE(t.child->skinData->UpdatingFlag);
             EXPECT_TRUE(t.child->skinData->BackgroundStale);
         }},
        {"a foreign manager's refresh", SKC_REFRESH, 0,
         [](CommonMessageTable& t) -> win::LPARAM {
             // A zero lParam counts as another manager; it does not stand for the default one.
             t.child->skinData->UpdatingFlag = true;
             return 0;
         },
         false,
         [](CommonMessageTable& t, const fw::TMessage&) { EXPECT_TRUE(t.child->skinData->UpdatingFlag); }},
        {"a command of no meaning here", SKC_POPUPSTATE, 0, none, false,
         [](CommonMessageTable&, const fw::TMessage& m) { EXPECT_EQ(m.Result, 0); }},
    };
    // All rows share one child, and Skin restores its sections and indexes but not each flag. A
    // row that depends on a flag sets it in prepare or relies on the row before it, so their order
    // matters.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Skin(0);
        // The prepare function runs while the message is being built, so its changes are in place
        // before the command is sent.
        fw::TMessage m = Command(row.command, row.prepare(*this), row.value);
        EXPECT_EQ(Send(m), row.answered);
        row.check(*this, m);
    }
}

TEST_F(CommonMessageTable, ColourAnswers) {
    struct Row {
        int transparency;
        fw::TColor section;
        fw::TColor expected;
    };
    // Red, green and blue move t/256 of the way from the section's colour toward the parent's white.
    child->HandleNeeded();  // asked by window, as a skinned control
    // Each channel is section + (parent - section) * t / 256, rounded down. For t = 50 and black
    // on white, 255 * 50 / 256 gives 49, or 0x31. For t = 99, the channel 0x10 becomes 16 + 239 *
    // 99 / 256 = 108, or 0x6C. At 100 the parent's colour is taken whole, where the formula would
    // give 0x63.
    const Row rows[] = {{0, 0x000000, 0x000000},  {50, 0x000000, 0x313131}, {100, 0x000000, 0xFFFFFF},
                        {25, 0x0000FF, 0x1818FF}, {99, 0x102030, 0x6C7680}, {0, 0x00AA00, 0x00AA00}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.transparency);
        Skin(r.transparency, r.section);
        // No expected colour equals the 0xFF00FF passed in, so merely returning the parameter
        // would fail.
        fw::TMessage m = Command(SKC_GETCOLOR, 0xFF00FF);
        EXPECT_TRUE(Send(m));
        EXPECT_EQ(static_cast<fw::TColor>(m.Result), r.expected);
        // The helper used from outside has to agree with the direct answer.
        EXPECT_EQ(GetControlColor(child), r.expected);
    }
    // A skinned parent is asked; one that answers "no colour" gives its own Color.
    auto* skinnedParent = Make<SkinnedWin>(form, "SkinnedParent", &log, 51);
    // Red as the parent's own Color and green in its section: the green result below shows that
    // the parent answered from its skin.
    skinnedParent->SetColor(0x0000FF);
    child->SetParent(skinnedParent);
    skinnedParent->HandleNeeded();
    Skin(100);
    SetSections({Section("CHILD", 0, 100), Section("PARENT", 0x00FF00)});
    skinnedParent->skinData->SetSkinSection("PARENT");
    // Goes through another name because setting CHILD again would be ignored and leave the indexes
    // from the old sections in place.
    child->skinData->SetSkinSection("OTHER");
    child->skinData->SetSkinSection("CHILD");
    fw::TMessage m = Command(SKC_GETCOLOR, 0xFF00FF);
    EXPECT_TRUE(Send(m));
    EXPECT_EQ(static_cast<fw::TColor>(m.Result), 0x00FF00u);
    // Not skinned: the control's own colour; without a control: not answered.
    child->skinData->SetSkinSection("NOSUCH");
    child->SetColor(0x345678);
    fw::TMessage own = Command(SKC_GETCOLOR, 0xFF00FF);
    EXPECT_TRUE(Send(own));
    EXPECT_EQ(static_cast<fw::TColor>(own.Result), 0x345678u);
    // With no control there is no own colour to fall back on, so the command is left unanswered.
    TsCommonData loose(nullptr, false);
    fw::TMessage none = Command(SKC_GETCOLOR, 0xFF00FF);
    EXPECT_FALSE(CommonMessage(none, &loose));
}

// RepaintIfMoved decides whether a move matters. An opaque plain section looks the same at any
// position; a gradient or a disabled control has to be redrawn, and SKC_MOVED then travels on to
// the children.
TEST_F(CommonMessageTable, MovesOfOpaqueAndTransparentSections) {
    auto* grandChild = Make<SkinnedWin>(child, "GrandChild", &log, 51);
    grandChild->skinData->SetSkinSection("CHILD");
    grandChild->HandleNeeded();
    // Opaque and plain: no repaint after a move, and no SKC_MOVED reaches anyone.
    Skin(0);
    parent->HandleNeeded();
    child->HandleNeeded();
    // Drops what the set-up sent, so the loop below sees just the commands caused by the move.
    log.clear();
    EXPECT_FALSE(child->skinData->RepaintIfMoved());
    fw::TMessage move{win::WM_MOVE, 0, 0, 0};
    EXPECT_FALSE(CommonWndProc(move, child->skinData.get()));
    for (const auto& s : log) EXPECT_NE(s.command, SKC_MOVED) << s.name;
    // Answered with 0, which means no repaint is needed; an unskinned control leaves the same
    // question unanswered instead.
    fw::TMessage needs = Command(SKC_MOVENEEDSREPAINT);
    EXPECT_TRUE(Send(needs));
    EXPECT_EQ(needs.Result, 0);

    // A gradient: must repaint.
    SetSections({Section("CHILD", 0, 0, 40), Section("OTHER", 0)});
    // The section was replaced under the same name, so the state has to read the record again to
    // notice the gradient.
    child->skinData->UpdateIndexes();
    fw::TMessage needs2 = Command(SKC_MOVENEEDSREPAINT);
    EXPECT_TRUE(Send(needs2));
    EXPECT_EQ(needs2.Result, 1);

    // Not skinned: not answered.
    child->skinData->SetSkinSection("NOSUCH");
    fw::TMessage needs3 = Command(SKC_MOVENEEDSREPAINT);
    EXPECT_FALSE(Send(needs3));

    // A disabled control always repaints after a move and passes SKC_MOVED on to its children.
    child->skinData->SetSkinSection("CHILD");
    child->SetEnabled(false);
    // Cleared after disabling, since that may send commands of its own.
    log.clear();
    fw::TMessage moved = Command(SKC_MOVED);
    EXPECT_FALSE(Send(moved));
    int reached = 0;
    for (const auto& s : log)
        if (s.name == "GrandChild" && s.command == SKC_MOVED) ++reached;
    // Exactly one: the grandchild must not receive the move twice.
    EXPECT_EQ(reached, 1);
}

// SkinnedWin returns early when CommonWndProc gives true, so consuming one of these messages would
// keep focus, size or paint handling from the framework control.
TEST_F(CommonMessageTable, WindowMessagesAreNeverConsumed) {
    Skin(50);
    child->HandleNeeded();
    child->SetTabStop(true);
    const win::UINT messages[] = {win::WM_MOVE,        win::WM_SIZE,         win::WM_SETFOCUS,
                                  win::WM_KILLFOCUS,   win::WM_FONTCHANGE,   fw::CM_ENABLEDCHANGED,
                                  win::WM_CONTEXTMENU, win::WM_PARENTNOTIFY, fw::CM_VISIBLECHANGED,
                                  fw::CM_MOUSEENTER,   fw::CM_MOUSELEAVE,    fw::CM_SHOWINGCHANGED,
                                  win::WM_PAINT,       win::WM_NCPAINT,      win::WM_LBUTTONDOWN};
    for (win::UINT msg : messages) {
        fw::TMessage m{msg, 0, 0, 0};
        EXPECT_FALSE(CommonWndProc(m, child->skinData.get())) << MessageName(msg);
        // The same message with wParam 1, because for some of them it selects the other branch,
        // such as shown instead of hidden.
        fw::TMessage shown{msg, 1, 0, 0};
        EXPECT_FALSE(CommonWndProc(shown, child->skinData.get())) << MessageName(msg);
    }
    // A missing skin state answers nothing, not even skin commands.
    fw::TMessage m = Command(SKC_ISSKINNED);
    // The null check comes before any handling, so the result keeps its initial 0.
    EXPECT_FALSE(CommonWndProc(m, nullptr));
    EXPECT_FALSE(CommonMessage(m, nullptr));
    EXPECT_EQ(m.Result, 0);
    // A skin command through the window procedure is answered.
    EXPECT_TRUE(CommonWndProc(m, child->skinData.get()));
}

// Messages go straight to CommonWndProc, so each step shows what the state itself does, apart from
// the framework's handling.
TEST_F(CommonMessageTable, FocusVisibilityAndEnabling) {
    Skin(0);
    TsCommonData* sd = child->skinData.get();
    child->SetTabStop(true);
    form->Show();
    Process();
    fw::TMessage focus{win::WM_SETFOCUS, 0, 0, 0};
    CommonWndProc(focus, sd);
    EXPECT_TRUE(sd->HasFocus);
    sd->Hovered = true;
    // The child is in fact still enabled: the message alone is enough to drop focus and hover.
    fw::TMessage enabled{fw::CM_ENABLEDCHANGED, 0, 0, 0};
    CommonWndProc(enabled, sd);
    EXPECT_FALSE(sd->HasFocus);
    EXPECT_FALSE(sd->Hovered);
    // Hidden: the cache is emptied; shown: drawing resumes from a stale background.
    sd->CacheBitmap->SetSize(4, 4);
    // For this message wParam 0 means hidden and 1 shown.
    fw::TMessage hidden{fw::CM_VISIBLECHANGED, 0, 0, 0};
    CommonWndProc(hidden, sd);
    EXPECT_EQ(sd->CacheBitmap->Width(), 0);
    // Sets up a state that is still blocked but believes its background is current, so showing it
    // has to change both flags.
    sd->UpdatingFlag = true;
    sd->BackgroundStale = false;
    fw::TMessage visible{fw::CM_VISIBLECHANGED, 1, 0, 0};
    CommonWndProc(visible, sd);
    EXPECT_FALSE(sd->UpdatingFlag);
    EXPECT_TRUE(sd->BackgroundStale);
}

// RestrictDrawing serves as the probe: the command clears it when GlobalSectionName is the state's
// own section and leaves it set otherwise.
TEST_F(CommonMessageTable, SectionChangedRepaintsOnlyThatSection) {
    Skin(0);
    CoreState().RestrictDrawing = true;
    CoreState().GlobalSectionName = "OTHER";
    fw::TMessage m = Command(SKC_SECTIONCHANGED);
    Send(m);
    EXPECT_TRUE(CoreState().RestrictDrawing);
    CoreState().GlobalSectionName = "CHILD";
    Send(m);
    EXPECT_FALSE(CoreState().RestrictDrawing);
    // The name is global and would otherwise carry over into later tests.
    CoreState().GlobalSectionName.clear();
}

// A fully transparent child has no background of its own, so it passes the request to its parent
// and shifts the answer by its own position. Here the host answers with offset 0,0 and the child
// at 7,9 turns that into 7,9.
TEST_F(CommonMessageTable, FullyTransparentSectionForwardsBackgroundRequestsWithItsPosition) {
    // The parent answers with its own cache; the child is fully transparent and adds its position.
    auto* host = Make<SkinnedWin>(form, "Host", &log, 51);
    child->SetParent(host);
    child->SetBounds(7, 9, 20, 20);
    // The gradient of 50 makes the host answer with its cache; a plain opaque section would answer
    // with a fill colour.
    SetSections({Section("CHILD", 0, 100), Section("HOST", 0x112233, 0, 50)});
    host->skinData->SetSkinSection("HOST");
    child->skinData->SetSkinSection("OTHER");
    child->skinData->SetSkinSection("CHILD");
    host->HandleNeeded();
    TmvBGInfo info;
    fw::TMessage m = Command(SKC_GETBGINFO, AsParam(&info));
    EXPECT_TRUE(Send(m));
    EXPECT_EQ(info.AnswerKind, btCache);
    // The answer points at the host's own bitmap, not at a copy.
    EXPECT_EQ(info.Bmp, host->skinData->CacheBitmap.get());
    EXPECT_EQ(info.Offset.x, 7);
    EXPECT_EQ(info.Offset.y, 9);
}

// ---- A manager that goes away -----------------------------------------------------------------------------

TEST_F(SkinStateSetters, DestroyedManagerLeavesNoSkinStatePointingAtIt) {
    // Three kinds of state share this manager: one of a windowed control, one of a graphic control
    // and one with no owner. The last cannot be reached by walking the controls of a form, so it
    // has to be found in another way.
    auto* second = new TsSkinManager(nullptr);
    second->Sections = {Section("EDIT", 1)};
    auto* a = Make<SkinnedWin>(form, "A", &log, 3);
    auto* b = Make<SkinnedGraphic>(form, "B", &log, 92);
    TsCommonData loose(nullptr, true);
    a->skinData->SetSkinSection("EDIT");
    a->skinData->SetSkinManager(second);
    // The manager is set before the section here and after it for the first control; either order
    // has to end with the state tied to the manager.
    b->skinData->SetSkinManager(second);
    b->skinData->SetSkinSection("EDIT");
    loose.SetSkinManager(second);
    loose.SetSkinSection("EDIT");
    ASSERT_EQ(loose.SectionIndex, 0);
    // Detaching from a manager must not remove a state from the count of live ones.
    const int live = LiveSkinStateCount();
    // Removal sets this flag, as the command table shows, so finding it set later proves that the
    // message arrived.
    a->skinData->UpdatingFlag = false;

    delete second;  // not the default
    // The control on a form heard of the removal from its own manager before it was detached.
    EXPECT_TRUE(a->skinData->UpdatingFlag);
    for (TsCommonData* sd : {a->skinData.get(), b->skinData.get(), &loose}) {
        EXPECT_EQ(sd->SkinManager(), nullptr);
        EXPECT_EQ(sd->GetSkinManager(), manager);
        // The default manager also has an EDIT section, but falling back to it does not look the
        // index up: the state stays unskinned until a new lookup.
        EXPECT_EQ(sd->SectionIndex, -1);
        EXPECT_FALSE(sd->Skinned());
        // Using the state afterwards touches nothing freed (run under the address sanitizer).
        fw::TMessage m = Command(SKC_GETCOLOR);
        CommonMessage(m, sd);
        sd->Invalidate();
    }
    EXPECT_EQ(LiveSkinStateCount(), live);

    // The default manager going away: the states that used it hear of the removal of the skin
    // first, then lose their indexes, and the default is gone.
    owner->skinData->SetSkinSection("EDIT");
    ASSERT_EQ(owner->skinData->SectionIndex, 0);
    owner->skinData->UpdatingFlag = false;
    // A cache with a size, so that emptying it on removal can be seen.
    owner->skinData->CacheBitmap->SetSize(3, 3);
    delete manager;
    // The fixture deletes this pointer again in TearDown, so it has to be null by then.
    manager = nullptr;
    EXPECT_EQ(DefaultManager, nullptr);
    EXPECT_EQ(owner->skinData->GetSkinManager(), nullptr);
    EXPECT_EQ(owner->skinData->SectionIndex, -1);
    EXPECT_TRUE(owner->skinData->UpdatingFlag);
    EXPECT_EQ(owner->skinData->CacheBitmap->Width(), 0);
    EXPECT_FALSE(owner->skinData->Skinned());
    // UpdatingFlag is still set, but a state without a manager does not report itself as updating.
    EXPECT_FALSE(owner->skinData->GetUpdating());
    // The zero lParam now equals the state's null manager, and yet the lookup has to leave the
    // index at -1 without reading any section.
    fw::TMessage m = Command(SKC_NEWSKIN, 0);
    CommonMessage(m, owner->skinData.get());
    EXPECT_EQ(owner->skinData->SectionIndex, -1);
}

// A skin state stops answering skinned while its host object is being destroyed, whatever kind of
// object hosts it and whichever control the state names as its own.
TEST_F(SkinStateSetters, NoStateIsSkinnedWhileItsHostIsDestroyed) {
    // Skinned depends on the object that hosts the state, not on the control named in HostControl:
    // the last row marks that control as being destroyed and the state still answers true.
    struct Case {
        const char* name;
        bool hostIsControl;  // the host object is a control (else a plain component)
        bool otherControl;   // the state names another control than its host
        bool destroyHost;    // the host object is marked as being destroyed
        bool destroyOther;   // the other control is marked as being destroyed
        bool skinned;
    };
    const Case cases[] = {
        {"control host alive", true, false, false, false, true},
        {"control host destroyed", true, false, true, false, false},
        {"component host alive", false, false, false, false, true},
        {"component host destroyed", false, false, true, false, false},
        {"another control named, host destroyed", false, true, true, false, false},
        {"another control named and destroyed, host alive", false, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* host = c.hostIsControl ? static_cast<fw::TComponent*>(new fw::TWinControl(nullptr))
                                     : new fw::TComponent(nullptr);
        auto* other = new fw::TWinControl(nullptr);
        {
            // The inner block ends the state's life before the two objects it points to are
            // deleted.
            TsCommonData sd(host, false);
            if (c.otherControl) sd.HostControl = other;
            sd.SetSkinSection("EDIT");
            ASSERT_EQ(sd.SectionIndex, 0);
            // Destroying only marks the object; it stays valid, so the state can still examine it.
            if (c.destroyHost) host->Destroying();
            if (c.destroyOther) other->Destroying();
            EXPECT_EQ(sd.Skinned(), c.skinned);
            // Cleared first, so the state's destructor runs without a control that may be marked
            // as being destroyed.
            sd.HostControl = nullptr;
        }
        delete other;
        delete host;
    }
}

// Construction adds a state to the registry and destruction takes it out, for both classes and
// also when there is no owner.
TEST(SkinStateLifetime, RegistryFollowsConstructionAndDestruction) {
    // Counts are compared with this start value, since other states may already exist.
    const int before = LiveSkinStateCount();
    {
        TsCommonData a(nullptr, true);
        TsCtrlSkinData b(nullptr, false);
        EXPECT_EQ(LiveSkinStateCount(), before + 2);
        EXPECT_NE(a.CacheBitmap.get(), nullptr);
        EXPECT_EQ(a.CacheBitmap->Width(), 0);
        // The second constructor argument decides whether a cache bitmap is created, so code that
        // uses the cache has to allow for null.
        EXPECT_EQ(b.CacheBitmap.get(), nullptr);
        // Nothing here has a manager, a window or a cache: every call does nothing.
        b.Invalidate();
        EXPECT_FALSE(b.GetUpdating());
        // Without a skin to show that a move is harmless, the answer is to repaint.
        EXPECT_TRUE(b.RepaintIfMoved());
        TmvBGInfo info;
        InitBGInfo(&b, info, 0, nullptr);
        EXPECT_EQ(info.AnswerKind, btFill);
        // Both states store a null manager, so a null argument would match them; the call still
        // has to leave them alone.
        SkinManagerDestroyed(nullptr);
    }
    EXPECT_EQ(LiveSkinStateCount(), before);
}

}  // namespace
}  // namespace qorvel::test
