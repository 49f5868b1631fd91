// TPicture: the graphic-class registry, the Data format of form descriptions, files by extension.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "tests/framework/graphics/test_support.h"

namespace {

using namespace fw;

// A bitmap class of its own, as an image library would register it.
class TTestGraphic : public TBitmap {
    FW_CLASS(TTestGraphic, TBitmap)
public:
    // Counts calls of the override, which shows that a picture loads through the registered class
    // and not through plain TBitmap.
    int loads = 0;
    void LoadFromStream(TStream* stream) override {
        ++loads;
        TBitmap::LoadFromStream(stream);
    }
};

// Registration is shared by the whole program, so it is tied to a scope: the destructor removes
// the class even when an ASSERT leaves the test early. Other tests depend on the class being
// unknown.
struct Registered {
    Registered() { TPicture::RegisterFileFormat<TTestGraphic>("tgx", "Test graphics"); }
    ~Registered() { TPicture::UnregisterGraphicClass<TTestGraphic>(); }
};

std::vector<std::uint8_t> Bytes(TMemoryStream& s) {
    const auto* p = static_cast<const std::uint8_t*>(s.Memory());
    return std::vector<std::uint8_t>(p, p + s.Size());
}

// Writes v as the raw 32-bit pixel, alpha included, without going through the canvas. On a
// little-endian machine the bytes are B, G, R, A, so 0x80FF0000 is red with alpha 0x80.
void Fill32(TBitmap& b, int w, int h, std::uint32_t v) {
    b.SetPixelFormat(pf32bit);
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::memcpy(static_cast<std::uint8_t*>(b.ScanLine(y)) + 4 * x, &v, 4);
}

TEST(TPictureTest, DataRoundTripKeepsTheGraphicClass) {
    Registered reg;
    TTestGraphic g;
    Fill32(g, 3, 2, 0x80FF0000);
    TPicture pic;
    pic.SetGraphic(&g);
    ASSERT_NE(pic.Graphic(), nullptr);
    EXPECT_EQ(pic.Graphic()->ClassName(), "TTestGraphic");

    TMemoryStream s;
    pic.WriteData(&s);
    const auto bytes = Bytes(s);
    // Short string with the class name, then the graphic's data: a counted bitmap file.
    ASSERT_GT(bytes.size(), 1u + 12 + 4 + 54);
    // The length byte: "TTestGraphic" has 12 characters, so the name takes bytes 1 to 12.
    EXPECT_EQ(bytes[0], 12);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 13), "TTestGraphic");
    std::uint32_t count;
    // The count follows the name at 1 + 12 = 13 and the bitmap file starts at 17. Offset 13 is not
    // aligned for a 32-bit read, hence the memcpy.
    std::memcpy(&count, bytes.data() + 13, 4);
    EXPECT_EQ(count, bytes.size() - 17);
    EXPECT_EQ(bytes[17], 'B');

    s.SetPosition(0);
    TPicture back;
    back.ReadData(&s);
    ASSERT_NE(back.Graphic(), nullptr);
    EXPECT_EQ(back.Graphic()->ClassName(), "TTestGraphic");
    auto* b = static_cast<TBitmap*>(back.Graphic());
    EXPECT_EQ(b->Width(), 3);
    EXPECT_EQ(b->PixelFormat(), pf32bit);
    std::uint32_t px;
    // Row 1 and byte 8 select the third pixel of the second row, the last one of the 3 x 2 image.
    std::memcpy(&px, static_cast<std::uint8_t*>(b->ScanLine(1)) + 8, 4);
    EXPECT_EQ(px, 0x80FF0000u);  // alpha survives
}

TEST(TPictureTest, DataOfEveryBuiltInClassRoundTrips) {
    TBitmap bmp;
    Fill32(bmp, 4, 4, 0x00336699);
    TJPEGImage jpg;
    jpg.Assign(&bmp);
    // The list type is spelled out because the two pointers have different types and no common one
    // would be deduced.
    for (TGraphic* g : std::initializer_list<TGraphic*>{&bmp, &jpg}) {
        SCOPED_TRACE(g->ClassName());
        TPicture pic;
        pic.SetGraphic(g);
        TMemoryStream s;
        pic.WriteData(&s);
        s.SetPosition(0);
        TPicture back;
        back.ReadData(&s);
        EXPECT_EQ(s.Position(), s.Size());  // everything written is read
        ASSERT_NE(back.Graphic(), nullptr);
        EXPECT_EQ(back.Graphic()->ClassName(), g->ClassName());
        EXPECT_EQ(back.Width(), 4);
        EXPECT_EQ(back.Height(), 4);
    }
}

TEST(TPictureTest, UnknownOrUnregisteredClassInDataIsAnError) {
    TMemoryStream s;
    {
        // The class is registered only inside this block. The data is written while it is known
        // and read after reg has removed it.
        Registered reg;
        TTestGraphic g;
        Fill32(g, 1, 1, 0);
        TPicture pic;
        pic.SetGraphic(&g);
        pic.WriteData(&s);
    }
    s.SetPosition(0);
    TPicture back;
    try {
        back.ReadData(&s);
        FAIL() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Unknown picture format TTestGraphic");
    }
    EXPECT_EQ(back.Graphic(), nullptr);
    // A truncated class name is a read error, not a crash.
    TMemoryStream cut;
    // The length byte promises 40 characters and only two follow.
    const std::uint8_t bad[] = {40, 'T', 'B'};
    cut.WriteBuffer(bad, sizeof bad);
    cut.SetPosition(0);
    EXPECT_THROW(back.ReadData(&cut), EReadError);
}

TEST(TPictureTest, LoadFromFileChoosesTheClassByExtension) {
    Registered reg;
    gfxtest::TempDir dir("pic");
    TBitmap bmp;
    Fill32(bmp, 2, 2, 0x00010203);
    bmp.SaveToFile((dir.path() / "a.bmp").string());
    // The upper-case extension checks that the lookup ignores case, since the class was registered
    // as "tgx".
    bmp.SaveToFile((dir.path() / "b.TGX").string());
    TJPEGImage jpg;
    jpg.Assign(&bmp);
    jpg.SaveToFile((dir.path() / "c.jpg").string());

    TPicture pic;
    pic.LoadFromFile((dir.path() / "a.bmp").string());
    EXPECT_EQ(pic.Graphic()->ClassName(), "TBitmap");
    pic.LoadFromFile((dir.path() / "b.TGX").string());
    ASSERT_EQ(pic.Graphic()->ClassName(), "TTestGraphic");
    // The file was read once, by the very object the picture now holds.
    EXPECT_EQ(static_cast<TTestGraphic*>(pic.Graphic())->loads, 1);
    pic.LoadFromFile((dir.path() / "c.jpg").string());
    EXPECT_EQ(pic.Graphic()->ClassName(), "TJPEGImage");
    EXPECT_EQ(pic.Width(), 2);

    // d.xyz is never created, so the message shows that the extension is checked before the file
    // is opened.
    try {
        pic.LoadFromFile((dir.path() / "d.xyz").string());
        FAIL() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Unknown picture file extension (.xyz)");
    }
    EXPECT_EQ(pic.Graphic()->ClassName(), "TJPEGImage");  // the old picture stays
    EXPECT_NE(TPicture::GraphicFilter().find("Test graphics (*.tgx)|*.tgx"), std::string::npos);
}

TEST(TPictureTest, UnregisterRemovesTheFormat) {
    {
        Registered reg;
        // Extensions are found with or without the dot, and both lookups ignore case. The checks
        // after the block use the registered spelling, so a miss there can only mean that the
        // class is gone.
        EXPECT_TRUE(TPicture::FindGraphicClassByExtension(".TGX"));
        EXPECT_TRUE(TPicture::FindGraphicClassByName("ttestgraphic"));
    }
    EXPECT_FALSE(TPicture::FindGraphicClassByExtension("tgx"));
    EXPECT_FALSE(TPicture::FindGraphicClassByName("TTestGraphic"));
    // Removing the descendant leaves its base class registered.
    EXPECT_TRUE(TPicture::FindGraphicClassByName("TBitmap"));
}

TEST(TPictureTest, BitmapPropertyReplacesOtherGraphicsAndChangesAreReported) {
    Registered reg;
    TPicture pic;
    int changes = 0;
    struct Counter {
        int* n;
        void Hit(TObject*) { ++*n; }
    } counter{&changes};
    pic.OnChange = TNotifyEvent(&counter, &Counter::Hit);
    TBitmap* b = pic.Bitmap();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pic.Bitmap(), b);  // asked again: the same bitmap
    // Creating the bitmap may count as a change itself, so the comparison starts from the number
    // reached here.
    const int afterCreate = changes;
    b->SetSize(2, 2);
    EXPECT_GT(changes, afterCreate);  // the graphic's changes reach the picture
    // Asking for the icon replaces the bitmap, so b is not used after this.
    pic.Icon();
    EXPECT_EQ(pic.Graphic()->ClassName(), "TIcon");
    // A bitmap descendant is a bitmap: asking for the bitmap keeps it.
    TTestGraphic own;
    pic.SetGraphic(&own);
    EXPECT_EQ(pic.Bitmap()->ClassName(), "TTestGraphic");
    pic.Assign(nullptr);
    EXPECT_EQ(pic.Graphic(), nullptr);
}

// A minimal filer that records the binary property a picture defines.
class RecordingFiler : public TFiler {
    FW_CLASS(RecordingFiler, TFiler)
public:
    std::string name;
    bool hasData = false;
    // The procedures are kept so that a test can call them itself, in place of a real reader or
    // writer.
    TStreamProc read, write;
    void DefineProperty(const std::string&, const TReaderProc&, const TWriterProc&, bool) override {}
    void DefineBinaryProperty(const std::string& n, const TStreamProc& r, const TStreamProc& w,
                              bool has) override {
        name = n;
        read = r;
        write = w;
        hasData = has;
    }
    // Opens the inherited ancestor_ to the test, which has no form inheritance to set it.
    void SetAncestor(TPersistent* a) { ancestor_ = a; }
};

TEST(TPictureTest, DefinesTheDataPropertyOnlyWhenThereIsAPicture) {
    TPicture pic;
    RecordingFiler f;
    pic.DefineProperties(&f);
    EXPECT_EQ(f.name, "Data");
    EXPECT_FALSE(f.hasData);
    // Bitmap() gives the empty picture a bitmap to fill, so the second DefineProperties call has
    // data to report.
    Fill32(*pic.Bitmap(), 2, 2, 0x00FFFFFF);
    pic.DefineProperties(&f);
    EXPECT_TRUE(f.hasData);
    TMemoryStream s;
    // Calls the recorded writer, then below the reader recorded from another picture: the round
    // trip a form file would make.
    f.write(s);
    s.SetPosition(0);
    TPicture back;
    RecordingFiler rf;
    back.DefineProperties(&rf);
    rf.read(s);
    EXPECT_EQ(back.Width(), 2);

    // Equal to the ancestor's picture: nothing is stored.
    RecordingFiler af;
    // back was read from pic's own data, so the two pictures are equal and has is expected to be
    // false.
    af.SetAncestor(&back);
    pic.DefineProperties(&af);
    EXPECT_FALSE(af.hasData);
}

TEST(TPictureTest, GraphicOfAnUnregisteredClassIsCopiedAsItsNearestKnownAncestor) {
    TTestGraphic g;  // not registered here: the copy is a plain bitmap with the same image
    Fill32(g, 2, 1, 0x00112233);
    TPicture pic;
    pic.SetGraphic(&g);
    ASSERT_NE(pic.Graphic(), nullptr);
    EXPECT_EQ(pic.Graphic()->ClassName(), "TBitmap");
    EXPECT_EQ(pic.Width(), 2);
}

}  // namespace
