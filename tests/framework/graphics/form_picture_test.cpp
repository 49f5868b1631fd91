// A form description with nested components, events and a picture, read into live objects with
// the real picture and bitmap classes, then written back to the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/formstream.h"
#include "tests/framework/graphics/test_support.h"

namespace {

using namespace fw;
using gfxtest::Put16;
using gfxtest::Put32;

// Names in the order in which Loaded ran. The list is global and outlives a form, so a test clears
// it before reading.
std::vector<std::string> gLoaded;

// A component that can sit inside another one and holds a picture.
class TShowBox : public TComponent {
    FW_CLASS(TShowBox, TComponent)
public:
    explicit TShowBox(TComponent* owner) : TComponent(owner) {}
    // Both sides of the parent link are undone here, so boxes can be destroyed in either order:
    // the children forget this box, then this box leaves its parent's list. The find succeeds
    // because SetParentComponent sets parent and adds to kids together.
    ~TShowBox() override {
        for (TShowBox* k : kids) k->parent = nullptr;
        if (parent) parent->kids.erase(std::find(parent->kids.begin(), parent->kids.end(), this));
    }
    std::string caption;
    TPicture picture;
    TNotifyEvent onClick;
    TShowBox* parent = nullptr;
    // Plain pointers without ownership. Their order is the order in which GetChildren reports the
    // boxes, and so the order in which they are written back.
    std::vector<TShowBox*> kids;

    // The published getter is const but has to hand out a pointer through which the reader can
    // fill the picture, hence the const_cast.
    TPicture* GetPicture() const { return const_cast<TPicture*>(&picture); }
    void SetPicture(TPicture* p) { picture.Assign(p); }
    // The names given here are the ones the form text uses. The expected text also has the
    // properties in this order, so moving a line can break the comparison of the written form.
    static void Publish(TPublisher<TShowBox>& p) {
        p.Str("Caption", &TShowBox::caption, &TShowBox::caption);
        p.Object<TPicture>("Picture", &TShowBox::GetPicture, &TShowBox::SetPicture);
        p.Event<void(TObject*)>("OnClick", &TShowBox::onClick, &TShowBox::onClick);
    }
    // Links both sides at once. A value that is not a TShowBox is ignored, and so is the present
    // parent, which keeps a box from entering the same kids list twice.
    void SetParentComponent(TComponent* value) override {
        if (auto* p = dynamic_cast<TShowBox*>(value); p && p != parent) {
            parent = p;
            p->kids.push_back(this);
        }
    }
    TComponent* GetParentComponent() const override { return parent; }
    bool HasParent() const override { return true; }
    // Lists children by parent, not by owner, and ignores the second argument. That is how Inner
    // is written inside Outer although the form owns both.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override {
        for (TShowBox* k : kids) proc(k);
    }
    void Loaded() override {
        TComponent::Loaded();
        gLoaded.push_back(Name());
    }
};

class TShowForm : public TShowBox {
    FW_CLASS(TShowForm, TShowBox)
public:
    explicit TShowForm(TComponent* owner) : TShowBox(owner) {}
    // Owned boxes are destroyed while the form's kids list still exists, because ~TShowBox of a
    // box takes itself out of its parent's list.
    ~TShowForm() override { DestroyComponents(); }
    std::vector<std::string> clicks;
    // The cast is unchecked: a sender has to be a TComponent, as the boxes passed by the test are.
    void BoxClick(TObject* sender) { clicks.push_back(static_cast<TComponent*>(sender)->Name()); }
    // Publishing the method under its name lets the reader turn "OnClick = BoxClick" into a call
    // on the form, and the writer turn it back into the name.
    static void Publish(TPublisher<TShowForm>& p) { p.Method("BoxClick", &TShowForm::BoxClick); }
};

// A static object, so the classes are registered before main runs the tests and the reader can
// create a TShowBox from its name in the text.
struct Registration {
    Registration() { RegisterClasses<TShowBox, TShowForm>(); }
} gRegistration;

// A 24-bit bottom-up bitmap file of 3 x 2 pixels; rgb[y][x] top row first.
std::vector<std::uint8_t> BitmapFile(const std::uint32_t (&rgb)[2][3]) {
    const unsigned stride = 12;  // 9 bytes of pixels padded to 4
    std::vector<std::uint8_t> f = {'B', 'M'};
    // File header: the whole size is 54 + 24 = 78 bytes, and the pixels start at 54, after 14
    // bytes of file header and 40 of information header.
    Put32(f, 54 + stride * 2);
    Put32(f, 0);
    Put32(f, 54);
    Put32(f, 40);
    Put32(f, 3);
    Put32(f, 2);
    Put16(f, 1);
    Put16(f, 24);
    Put32(f, 0);
    Put32(f, stride * 2);
    Put32(f, 0);
    Put32(f, 0);
    Put32(f, 0);
    Put32(f, 0);
    // The positive height in the header means bottom-up rows, so row 1 of rgb goes out first.
    for (int y = 1; y >= 0; --y) {
        for (int x = 0; x < 3; ++x) {
            f.push_back(rgb[y][x] & 0xFF);          // blue
            f.push_back((rgb[y][x] >> 8) & 0xFF);   // green
            f.push_back((rgb[y][x] >> 16) & 0xFF);  // red
        }
        // Three zero bytes fill the 9 bytes of pixels up to the stride of 12.
        f.insert(f.end(), stride - 9, 0);
    }
    return f;
}

// Picture data: the class name as a short string, the byte count, then the bitmap file, as hex
// lines of 32 bytes under the property.
std::string PictureData(const std::vector<std::uint8_t>& file, const std::string& indent) {
    // The leading 7 is the length of "TBitmap" and has to change with the name.
    std::vector<std::uint8_t> d = {7, 'T', 'B', 'i', 't', 'm', 'a', 'p'};
    Put32(d, static_cast<std::uint32_t>(file.size()));
    d.insert(d.end(), file.begin(), file.end());
    static const char* hex = "0123456789ABCDEF";
    std::string out = "{";
    for (std::size_t i = 0; i < d.size(); ++i) {
        // True for i = 0 as well, so the brace stands alone on its line. The 8 + 4 + 78 = 90 bytes
        // of the test bitmap give lines of 32, 32 and 26 bytes.
        if (i % 32 == 0) out += "\n" + indent;
        out += hex[d[i] >> 4];
        out += hex[d[i] & 15];
    }
    return out + "}";
}

TEST(FormPicture, NestedComponentsEventsAndABitmapLoadAndWriteBack) {
    const std::uint32_t rgb[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x102030, 0xFFFFFF, 0x000000}};
    // This text is both the input and the expected output, so indentation, property order and the
    // layout of the hex lines have to be exactly what the writer produces.
    const std::string text =
        "object ShowForm: TShowForm\n"
        "  Caption = 'Pictures'\n"
        "  object Outer: TShowBox\n"
        "    Caption = 'Outer box'\n"
        "    OnClick = BoxClick\n"
        "    object Inner: TShowBox\n"
        "      Picture.Data = " +
        PictureData(BitmapFile(rgb), "        ") +
        "\n"
        "      OnClick = BoxClick\n"
        "    end\n"
        "  end\n"
        "end\n";

    gLoaded.clear();
    TShowForm form(nullptr);
    ReadComponentFromText(&form, text, "show.form");
    auto* outer = dynamic_cast<TShowBox*>(form.FindComponent("Outer"));
    auto* inner = dynamic_cast<TShowBox*>(form.FindComponent("Inner"));
    ASSERT_TRUE(outer && inner);
    // Owner and parent differ for Inner: the form being read owns it, while the box around it in
    // the text is its parent.
    EXPECT_EQ(outer->Owner(), &form);
    EXPECT_EQ(inner->Owner(), &form);
    EXPECT_EQ(inner->parent, outer);
    EXPECT_EQ(outer->parent, &form);
    // The root comes first, then an outer box before the one inside it.
    EXPECT_EQ(gLoaded, (std::vector<std::string>{"ShowForm", "Outer", "Inner"}));

    outer->onClick(outer);
    inner->onClick(inner);
    EXPECT_EQ(form.clicks, (std::vector<std::string>{"Outer", "Inner"}));
    // Two events are equal when they hold the same object and the same method, so this shows that
    // the name was bound to this very form.
    EXPECT_EQ(inner->onClick, TNotifyEvent(&form, &TShowForm::BoxClick));

    TGraphic* g = inner->picture.Graphic();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ClassName(), "TBitmap");
    TBitmap* bmp = inner->picture.Bitmap();
    ASSERT_EQ(bmp->Width(), 3);
    ASSERT_EQ(bmp->Height(), 2);
    // rgb holds 0xRRGGBB and TColor holds 0xBBGGRR, so red and blue change places: 0x102030 is
    // expected as 0x302010. Both sides count rows from the top.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(
                ColorToRGB(bmp->Canvas()->Pixel(x, y)),
                static_cast<TColor>(((rgb[y][x] & 0xFF) << 16) | (rgb[y][x] & 0xFF00) | (rgb[y][x] >> 16)))
                << x << "," << y;
    EXPECT_EQ(outer->picture.Graphic(), nullptr);  // no data written for an empty picture

    EXPECT_EQ(WriteComponentToText(&form), text);
}

TEST(FormPicture, DamagedPictureDataNamesTheFileAndLine) {
    const std::uint32_t rgb[2][3] = {};
    auto file = BitmapFile(rgb);
    // Only the bitmap's signature is spoiled. The class name and the byte count in front of it
    // stay right, so the error has to come from reading the bitmap itself.
    file[0] = 'X';  // no longer a bitmap file
    const std::string text =
        "object ShowForm: TShowForm\n  Picture.Data = " + PictureData(file, "    ") + "\nend\n";
    TShowForm form(nullptr);
    try {
        ReadComponentFromText(&form, text, "bad.form");
        ADD_FAILURE() << "a damaged bitmap was read";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind("bad.form(2): ", 0), 0u) << e.Message();
    }
    EXPECT_EQ(form.picture.Graphic(), nullptr);
}

}  // namespace
