// The manager's record accessors: a section or mask by index, null for an index outside its array,
// and the choice between a given manager and the default one.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "skin/core/skin_manager.h"

namespace {

using namespace skin;

// Checks that a manager's section and mask lookups answer null or zero for an index outside the
// array, and how the manager in use is chosen when one is given, defaulted or absent. Each test
// gets a new manager with emptied arrays and fills them itself. Constructing or destroying a
// manager can change DefaultManager, so the old value is saved before the first step and put back
// after the last.
class SkinRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousNotices_ = SetSkinNoticeHandler([](int, const std::string&) {});
        previousDefault_ = DefaultManager;
        manager_ = std::make_unique<TsSkinManager>(nullptr);
        manager_->Sections.clear();
        manager_->Masks.clear();
    }
    void TearDown() override {
        // The manager goes first: destroying the one that is the default resets DefaultManager,
        // which would wipe out a value restored earlier.
        manager_.reset();
        DefaultManager = previousDefault_;
        SetSkinNoticeHandler(previousNotices_);
    }

    std::unique_ptr<TsSkinManager> manager_;
    TsSkinManager* previousDefault_ = nullptr;
    TSkinNoticeHandler previousNotices_;
};

TEST_F(SkinRecordsTest, RecordsByIndexAreNullOutsideTheirArray) {
    struct Case {
        const char* what;
        int sections;
        int masks;
        int index;
        bool section;
        bool mask;
    };
    // The two arrays have different lengths so that each lookup must check its own bound: with 3
    // sections and 2 masks, index 2 gives section S2 but a null mask.
    const Case cases[] = {
        {"empty manager", 0, 0, 0, false, false},
        {"empty manager, negative", 0, 0, -1, false, false},
        {"first record", 3, 2, 0, true, true},
        {"last mask, section in range", 3, 2, 1, true, true},
        {"past the masks, last section", 3, 2, 2, true, false},
        {"one past the end of both", 3, 2, 3, false, false},
        {"far past the end", 3, 2, INT_MAX, false, false},
        {"minus one", 3, 2, -1, false, false},
        {"most negative", 3, 2, INT_MIN, false, false},
        {"sections only", 2, 0, 0, true, false},
        {"masks only", 0, 2, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager_->Sections.assign(static_cast<std::size_t>(c.sections), TsGeneralData{});
        // Cleared before resizing, so no mask record survives from the previous row.
        manager_->Masks.clear();
        manager_->Masks.resize(static_cast<std::size_t>(c.masks));
        for (int i = 0; i < c.sections; ++i)
            manager_->Sections[static_cast<std::size_t>(i)].SectionName = "S" + std::to_string(i);
        for (int i = 0; i < c.masks; ++i)
            manager_->Masks[static_cast<std::size_t>(i)].KeyName = "M" + std::to_string(i);

        TsSkinManager& m = *manager_;
        const TsSkinManager& cm = *manager_;
        if (c.section) {
            // Fatal on null, because the next line dereferences the result.
            ASSERT_NE(m.SectionAt(c.index), nullptr);
            EXPECT_EQ(m.SectionAt(c.index)->SectionName, "S" + std::to_string(c.index));
            // The const overload has to return the address of the same record, not of a copy.
            EXPECT_EQ(cm.SectionAt(c.index), m.SectionAt(c.index));
        } else {
            EXPECT_EQ(m.SectionAt(c.index), nullptr);
            EXPECT_EQ(cm.SectionAt(c.index), nullptr);
        }
        if (c.mask) {
            ASSERT_NE(m.MaskAt(c.index), nullptr);
            EXPECT_EQ(m.MaskAt(c.index)->KeyName, "M" + std::to_string(c.index));
            EXPECT_EQ(cm.MaskAt(c.index), m.MaskAt(c.index));
        } else {
            EXPECT_EQ(m.MaskAt(c.index), nullptr);
            EXPECT_EQ(cm.MaskAt(c.index), nullptr);
        }
    }
}

TEST_F(SkinRecordsTest, MaskWidthsOfAMissingMaskAreZero) {
    manager_->Masks.resize(1);
    manager_->Masks[0].WL = manager_->Masks[0].WT = manager_->Masks[0].WR = manager_->Masks[0].WB = 4;
    // With one mask, 1 is the first index past the end and -1 the last before the start; the two
    // extremes catch index arithmetic that overflows.
    for (const int index : {-1, 1, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(manager_->MaskWidthLeft(index), 0);
        EXPECT_EQ(manager_->MaskWidthTop(index), 0);
        EXPECT_EQ(manager_->MaskWidthRight(index), 0);
        EXPECT_EQ(manager_->MaskWidthBottom(index), 0);
    }
    // The one existing mask still reports 4, so the zeros above come from the index check and not
    // from unset widths.
    EXPECT_EQ(manager_->MaskWidthLeft(0), 4);
    EXPECT_EQ(manager_->MaskWidthBottom(0), 4);
}

TEST_F(SkinRecordsTest, GivenManagerWinsOverTheDefaultOne) {
    TsSkinManager other(nullptr);
    struct Case {
        const char* what;
        TsSkinManager* given;
        TsSkinManager* fallback;
        TsSkinManager* expected;
    };
    const Case cases[] = {
        {"given and default", &other, manager_.get(), &other},
        {"given, no default", &other, nullptr, &other},
        {"default only", nullptr, manager_.get(), manager_.get()},
        {"neither", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each row, so it does not matter what constructing the two managers did to the
        // default.
        DefaultManager = c.fallback;
        EXPECT_EQ(ManagerOrDefault(c.given), c.expected);
    }
    // The last row leaves the default null; it is put back while both managers still exist.
    DefaultManager = previousDefault_;
}

}  // namespace
