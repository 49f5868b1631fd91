/*
 * Reads raw data, bitmaps, strings and form descriptions from the program's resources, through the
 * Windows-style calls and through the framework's own wrappers. The small component classes at the
 * top exist to be filled from form descriptions: they publish a width and a caption, and the
 * derived ones add no members. The form test registers the classes first, then loads a form and
 * compares the values that its chain of descriptions left behind.
 */
#include <gtest/gtest.h>

#include "framework/rtl/formstream.h"
#include "platform/sys/resources.h"

using namespace fw;

namespace {

class TResCtl : public TComponent {
    FW_CLASS(TResCtl, TComponent)
public:
    using TComponent::TComponent;
    int width = 0;
    static void Publish(TPublisher<TResCtl>& p) {
        p.Int("Width", &TResCtl::width, &TResCtl::width).SetDefault(0);
    }
};

class TResForm : public TComponent {
    FW_CLASS(TResForm, TComponent)
public:
    using TComponent::TComponent;
    std::string caption;
    static void Publish(TPublisher<TResForm>& p) { p.Str("Caption", &TResForm::caption, &TResForm::caption); }
};

class TResBaseForm : public TResForm {
    FW_CLASS(TResBaseForm, TResForm)
public:
    using TResForm::TResForm;
};

// Declares no members, so the caption and child components seen in the test come from
// descriptions, not from code.
class TResDerivedForm : public TResBaseForm {
    FW_CLASS(TResDerivedForm, TResBaseForm)
public:
    using TResBaseForm::TResBaseForm;
};

class TResBrokenForm : public TResForm {
    FW_CLASS(TResBrokenForm, TResForm)
public:
    using TResForm::TResForm;
};

TEST(Resources, BinaryDataAndBitmapsByName) {
    TResourceStream blob(win::ProgramInstance(), "testblob", win::RT_RCDATA);
    // The explicit length keeps the embedded zero: 6 letters, the zero, 4 letters and the last
    // byte make 12, where a plain literal would stop after 6.
    EXPECT_EQ(blob.ReadAllRemaining(), std::string("binary\0data\xFF", 12));
    win::HRSRC bmp = win::FindResourceA(nullptr, "TwoPixels", win::RT_BITMAP);
    ASSERT_NE(bmp, nullptr);
    // A bitmap resource is the DIB without the file header: it starts with the 40-byte header.
    EXPECT_EQ(win::SizeofResource(nullptr, bmp), 48u);
    auto* p = static_cast<const unsigned char*>(win::LockResource(win::LoadResource(nullptr, bmp)));
    EXPECT_EQ(p[0], 40);
    EXPECT_EQ(win::FindResourceA(nullptr, "TwoPixels", win::RT_RCDATA), nullptr);  // the type matters
    EXPECT_EQ(win::FindResourceA(nullptr, "Nothing", win::RT_RCDATA), nullptr);
    EXPECT_EQ(win::SizeofResource(nullptr, reinterpret_cast<win::HRSRC>(std::uintptr_t{999999})), 0u);
    EXPECT_EQ(win::LoadResource(nullptr, nullptr), nullptr);
}

TEST(Resources, StringTables) {
    EXPECT_EQ(LoadStr(60001), "Hello");
    EXPECT_EQ(LoadStr(60002), "Строка с переводом\nи второй строкой");
    EXPECT_EQ(LoadStr(60003), "tab\there = kept");
    EXPECT_EQ(LoadStr(60999), "");
    EXPECT_EQ(FmtLoadStr(60001, {}), "Hello");
    // Seven bytes are left beside the terminator. Three Cyrillic letters take 6 in UTF-8, and the
    // seventh byte could hold just half of the next letter, so it stays unused.
    char buf[8];
    // A short buffer gets whole characters only, always terminated.
    EXPECT_EQ(win::LoadStringA(nullptr, 60002, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "Стр");
    EXPECT_EQ(win::LoadStringA(nullptr, 60999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

TEST(Resources, FormDescriptionsOfAClassAndItsAncestors) {
    // TResCtl is not constructed directly in this test: the loader makes the Shared and Extra
    // children, so the class has to be registered before the first load.
    RegisterClasses<TResCtl, TResBaseForm, TResDerivedForm, TResBrokenForm>();
    TResDerivedForm form(nullptr);
    ASSERT_TRUE(InitInheritedComponent(&form, TResForm::StaticClass()));
    EXPECT_EQ(form.Name(), "ResDerivedForm");
    EXPECT_EQ(form.caption, "Derived");
    ASSERT_EQ(form.ComponentCount(), 2);
    EXPECT_EQ(static_cast<TResCtl*>(form.FindComponent("Shared"))->width, 20);
    EXPECT_EQ(static_cast<TResCtl*>(form.FindComponent("Extra"))->width, 30);

    TResForm plain(nullptr);
    EXPECT_FALSE(InitInheritedComponent(&plain, TResForm::StaticClass()));  // no description of its own

    TResBrokenForm broken(nullptr);
    try {
        InitInheritedComponent(&broken, TResForm::StaticClass());
        ADD_FAILURE();
    } catch (const EReadError& e) {
        // Errors name the source file of the description.
        EXPECT_EQ(e.Message(),
                  "tests/framework/rtl/resources/forms/TResBrokenForm.form(3): Error reading "
                  "ResBrokenForm.Missing: "
                  "property Missing does not exist");
    }
}

}  // namespace
