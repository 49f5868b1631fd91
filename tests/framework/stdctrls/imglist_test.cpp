// Image list components: images added from bitmaps and icons, their order under insert, move and
// delete, drawing (styles, the disabled look) over known pixels, change links, assignment and the
// form description of a TImageList.
#include <gtest/gtest.h>

#include <memory>

#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/imglist.h"
#include "tests/framework/stdctrls/stdctrls_fixture.h"

using namespace fw;

namespace {

// A 32-bit bitmap of w x h filled by fn(x, y) -> colour.
template <class F>
std::unique_ptr<TBitmap> MakeBitmap(int w, int h, F fn) {
    // At 32 bits a pixel the colours are stored unrounded, so the tests can compare them for
    // equality.
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf32bit);
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->Canvas()->SetPixel(x, y, fn(x, y));
    return b;
}

// The first pixel of each image, drawn one by one.
std::vector<TColor> Firsts(TCustomImageList& l) {
    // One pixel is enough to tell the images apart because the tests that call this use images of
    // a single colour. The bitmap b is reused, so GetBitmap has to replace what the previous image
    // left in it.
    std::vector<TColor> r;
    TBitmap b;
    for (int i = 0; i < l.Count(); ++i) {
        EXPECT_TRUE(l.GetBitmap(i, &b));
        r.push_back(b.Canvas()->Pixel(0, 0));
    }
    return r;
}

// Target for a change link; it counts the notifications that arrive.
class Counter : public TObject {
public:
    int changes = 0;
    void Changed(TObject*) { ++changes; }
};

TEST(ImageListComponent, AddInsertMoveDeleteKeepTheOrder) {
    TImageList l(nullptr, 2, 2);
    EXPECT_FALSE(l.HandleAllocated()) << "the platform list comes on first use";
    // The strip is 6 wide and the list's images are 2 wide, so one Add cuts it into three: columns
    // 0-1 red, 2-3 lime, 4-5 blue. Add returns the index of the first new image, here 0.
    auto strip = MakeBitmap(6, 2, [](int x, int) { return x < 2 ? clRed : (x < 4 ? clLime : clBlue); });
    EXPECT_EQ(l.Add(strip.get(), nullptr), 0);
    EXPECT_EQ(l.Count(), 3);
    auto yellow = MakeBitmap(2, 2, [](int, int) { return clYellow; });
    // The new image takes index 1 and the images from there on shift up by one.
    l.Insert(1, yellow.get(), nullptr);
    EXPECT_EQ(Firsts(l), (std::vector<TColor>{clRed, clYellow, clLime, clBlue}));
    // The second argument is the index the image has after the move: red leaves 0, the other three
    // close up, and red ends at 3.
    l.Move(0, 3);
    EXPECT_EQ(Firsts(l), (std::vector<TColor>{clYellow, clLime, clBlue, clRed}));
    // The same rule backwards: red goes from 3 to 1, and lime and blue shift up to make room.
    l.Move(3, 1);
    EXPECT_EQ(Firsts(l), (std::vector<TColor>{clYellow, clRed, clLime, clBlue}));
    l.Delete(0);
    EXPECT_EQ(Firsts(l), (std::vector<TColor>{clRed, clLime, clBlue}));
    // The left column holds the key colour and the right one navy, so a single image shows both a
    // transparent and an opaque pixel.
    auto keyed = MakeBitmap(2, 2, [](int x, int) { return x == 0 ? clFuchsia : clNavy; });
    l.ReplaceMasked(0, keyed.get(), clFuchsia);
    EXPECT_EQ(l.Count(), 3);
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(2, 2);
    // White occurs nowhere in the image, so a white pixel after drawing can only be background
    // showing through.
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(win::RECT{0, 0, 2, 2});
    l.Draw(b.Canvas(), 0, 0, 0, dsTransparent, itImage);
    EXPECT_EQ(b.Canvas()->Pixel(0, 0), clWhite) << "the key colour is transparent";
    EXPECT_EQ(b.Canvas()->Pixel(1, 0), clNavy);

    // Three images are left, so the indexes 7, 5 and 9 are all out of range. A width of zero or
    // less is refused as well, both in the constructor and in the setter.
    EXPECT_THROW(l.Delete(7), EInvalidOperation);
    EXPECT_THROW(l.Replace(5, yellow.get(), nullptr), EInvalidOperation);
    EXPECT_THROW(l.Move(0, 9), EInvalidOperation);
    EXPECT_THROW(TImageList(nullptr, 0, 4), EInvalidOperation);
    EXPECT_THROW(l.SetWidth(-1), EInvalidOperation);
    l.SetWidth(3);
    EXPECT_EQ(l.Count(), 0) << "a new size clears the images";
}

// The single image is 3 x 1: maroon, a hole in the middle, maroon. The cases draw it over grey, so
// what appears in the hole shows how the background colour, the style and the image type work
// together.
TEST(ImageListComponent, DrawingStylesBackgroundAndDisabledLook) {
    TImageList l(nullptr, 3, 1);
    auto img = MakeBitmap(3, 1, [](int x, int) { return x == 1 ? clFuchsia : clMaroon; });
    l.AddMasked(img.get(), clFuchsia);
    // One way of drawing with the pixels it must give: middle is the hole at x = 1, side the
    // opaque pixel at x = 0.
    struct Case {
        const char* what;
        TColor bk;
        TDrawingStyle style;
        TImageType type;
        TColor middle, side;
    };
    // In the hole, dsNormal paints the background colour if there is one and leaves the grey
    // canvas if it is clNone; dsTransparent leaves the grey even with aqua set. Drawing the mask
    // gives white for the hole and black for the opaque pixels.
    const Case cases[] = {
        {"normal, no background", clNone, dsNormal, itImage, clGray, clMaroon},
        {"normal on the background", clAqua, dsNormal, itImage, clAqua, clMaroon},
        {"transparent on the background", clAqua, dsTransparent, itImage, clGray, clMaroon},
        {"mask", clNone, dsNormal, itMask, clWhite, clBlack},
    };
    for (const Case& c : cases) {
        // The same list serves all the cases, so the background has to be set each time, including
        // back to clNone for the last one.
        l.SetBkColor(c.bk);
        EXPECT_EQ(l.BkColor(), c.bk) << c.what;
        TBitmap b;
        b.SetPixelFormat(pf32bit);
        b.SetSize(3, 1);
        b.Canvas()->Brush()->SetColor(clGray);
        b.Canvas()->FillRect(win::RECT{0, 0, 3, 1});
        l.Draw(b.Canvas(), 0, 0, 0, c.style, c.type);
        EXPECT_EQ(b.Canvas()->Pixel(1, 0), c.middle) << c.what;
        EXPECT_EQ(b.Canvas()->Pixel(0, 0), c.side) << c.what;
    }
    // Disabled: the shape in the shadow colour, its highlight copy one pixel down and right.
    l.SetBkColor(clNone);
    // Two pixels wider and higher than the image, so the shifted highlight copy fits with canvas
    // left over around it.
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(5, 3);
    b.Canvas()->Brush()->SetColor(clGray);
    b.Canvas()->FillRect(win::RECT{0, 0, 5, 3});
    // The last argument is the enabled flag; false asks for the disabled look.
    l.Draw(b.Canvas(), 0, 0, 0, false);
    const TColor shadow = static_cast<TColor>(win::GetSysColor(win::COLOR_BTNSHADOW));
    const TColor light = static_cast<TColor>(win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
    // The opaque pixels 0 and 2 of row 0 turn into shadow. Their highlight copies land at (1, 1)
    // and (3, 1), and nothing reaches x = 4.
    EXPECT_EQ(b.Canvas()->Pixel(0, 0), shadow);
    EXPECT_EQ(b.Canvas()->Pixel(1, 0), clGray) << "the hole stays";
    EXPECT_EQ(b.Canvas()->Pixel(1, 1), light);
    EXPECT_EQ(b.Canvas()->Pixel(3, 1), light);
    EXPECT_EQ(b.Canvas()->Pixel(4, 1), clGray);
}

// The list is followed through its notifications and its image count: one Add, two inside the
// update block and one after the link is gone make four images, and the icon becomes the fifth.
TEST(ImageListComponent, ChangeLinksUpdatesIconsAndAssign) {
    TImageList l(nullptr, 2, 2);
    Counter counter;
    // The test owns the link and the list merely refers to it. The counter is declared earlier and
    // therefore outlives the link that calls it.
    auto link = std::make_unique<TChangeLink>();
    link->OnChange = TNotifyEvent(&counter, &Counter::Changed);
    l.RegisterChanges(link.get());
    EXPECT_EQ(link->Sender(), &l);
    auto red = MakeBitmap(2, 2, [](int, int) { return clRed; });
    l.Add(red.get(), nullptr);
    EXPECT_EQ(counter.changes, 1);
    // Changes up to EndUpdate are gathered into one notification: the two Adds take the counter
    // from 1 to 2, not to 3.
    l.BeginUpdate();
    l.Add(red.get(), nullptr);
    l.Add(red.get(), nullptr);
    EXPECT_EQ(counter.changes, 1) << "nothing told while updating";
    l.EndUpdate();
    EXPECT_EQ(counter.changes, 2) << "told once at the end";
    link.reset();  // unregisters itself
    // The freed link must no longer be on the list's register, or this Add would call into a
    // destroyed object.
    l.Add(red.get(), nullptr);

    TIcon icon;
    l.GetIcon(0, &icon);
    EXPECT_EQ(icon.Width(), 2);
    // Four images occupy 0 to 3, so the icon gets index 4.
    EXPECT_EQ(l.AddIcon(&icon), 4);

    // Built without a size, so the width of 2 below has to come from Assign.
    TImageList copy(nullptr);
    copy.Assign(&l);
    EXPECT_EQ(copy.Width(), 2);
    EXPECT_EQ(copy.Count(), 5);
    // Image 4 went from the list into an icon and back, so its red shows that the colour survives
    // that path as well as the copying.
    EXPECT_EQ(Firsts(copy)[4], clRed);

    // A shared handle is not destroyed with the component.
    auto owner = std::make_unique<TImageList>(nullptr);
    // A duplicate gives the test a handle that l does not own, so destroying it later leaves l
    // alone.
    win::HIMAGELIST h = win::ImageList_Duplicate(l.Handle());
    // With sharing on, the component uses the handle but does not destroy it; the flag must be set
    // before the component goes.
    owner->SetShareImages(true);
    owner->SetHandle(h);
    EXPECT_EQ(owner->Width(), 2) << "the size follows the handle";
    owner.reset();
    // The count can still be read after the component is gone. The test therefore has to destroy
    // the handle itself.
    EXPECT_EQ(win::ImageList_GetImageCount(h), 5);
    win::ImageList_Destroy(h);
}

// Root for the form description; its FW_CLASS name is the one the text gives for the outer object.
class TImageListFrame : public TFrame {
    FW_CLASS(TImageListFrame, TFrame)
public:
    explicit TImageListFrame(TComponent* owner) : TFrame(owner) {}
};

TEST(ImageListComponent, FormDescriptionRoundTrip) {
    // The reader creates the child from its class name, so TImageList must be registered before
    // the text is read.
    RegisterVisualClasses();
    // The properties of the child stand in the order the writer produces, because the block is
    // later searched for word for word.
    const char* text =
        "object F: TImageListFrame\n"
        "  object ImageList1: TImageList\n"
        "    BkColor = clRed\n"
        "    DrawingStyle = dsTransparent\n"
        "    Height = 24\n"
        "    Masked = False\n"
        "    Width = 20\n"
        "  end\n"
        "end\n";
    TImageListFrame form(nullptr);
    ReadComponentFromText(&form, text, "images.form");
    // The cast gives null both for a missing component and for one of another class, and the
    // assertion stops the test before it is used.
    auto* l = dynamic_cast<TImageList*>(form.FindComponent("ImageList1"));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Width(), 20);
    EXPECT_EQ(l->Height(), 24);
    EXPECT_EQ(l->BkColor(), clRed);
    EXPECT_FALSE(l->Masked());
    EXPECT_EQ(l->DrawingStyle(), dsTransparent);
    // Masked = False has to reach the platform list too: the handle must have been created without
    // the mask flag.
    EXPECT_EQ(win::ImageList_GetFlags(l->Handle()) & win::ILC_MASK, 0u);
    const std::string written = WriteComponentToText(&form);
    // Searching for the child's block instead of comparing the whole text leaves the root free to
    // write properties of its own.
    EXPECT_NE(written.find(
                  "  object ImageList1: TImageList\n    BkColor = clRed\n    DrawingStyle = dsTransparent\n"
                  "    Height = 24\n    Masked = False\n    Width = 20\n  end\n"),
              std::string::npos)
        << written;
}

// ---- Images in the tree view ----

class TreeImages : public stdtest::StdCtrlsTest {};

TEST_F(TreeImages, NodesShowTheirImagesAndAFreedListIsLetGo) {
    auto* tree = Add<TTreeView>(10, 10, 200, 120);
    tree->SetHideSelection(false);
    // The form owns the list, but the test deletes it early to see that the tree lets go of it.
    auto* images = new TImageList(form.get(), 16, 16);
    auto strip = MakeBitmap(32, 16, [](int x, int) { return x < 16 ? clRed : clLime; });
    images->Add(strip.get(), nullptr);
    TTreeNode* a = tree->Items()->Add(nullptr, "Канал 1");
    TTreeNode* b = tree->Items()->Add(nullptr, "Канал 2");
    b->SetImageIndex(1);
    // A selected node shows its selected index in place of its image index, so both are set to
    // keep the node lime in either state.
    b->SetSelectedIndex(1);
    tree->SetImages(images);
    EXPECT_EQ(win::SendMessage(tree->Handle(), win::TVM_GETIMAGELIST, win::TVSIL_NORMAL, 0),
              reinterpret_cast<win::LRESULT>(images->Handle()));
    Process();
    win::UpdateWindow(tree->Handle());

    // Finds the text rectangle of a node and samples the screen 10 pixels to its left, which falls
    // inside the 16-pixel image drawn before the label.
    auto pixelLeftOfLabel = [&](TTreeNode* n) {
        win::RECT r{};
        win::HTREEITEM item = n->ItemId();
        // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle that it then
        // overwrites with the result. The 1 passed with the message asks for the text part alone.
        std::memcpy(static_cast<void*>(&r), &item, sizeof item);
        win::SendMessage(tree->Handle(), win::TVM_GETITEMRECT, 1, reinterpret_cast<win::LPARAM>(&r));
        win::POINT p{r.left - 10, (r.top + r.bottom) / 2};
        // The rectangle is in client coordinates and the pixel is read relative to the window, so
        // the point goes through screen coordinates to account for the border.
        win::ClientToScreen(tree->Handle(), &p);
        win::RECT wr;
        win::GetWindowRect(tree->Handle(), &wr);
        return qorvel::test::WindowPixel(tree->Handle(), p.x - wr.left, p.y - wr.top);
    };
    EXPECT_EQ(pixelLeftOfLabel(a), win::RGB(255, 0, 0));
    EXPECT_EQ(pixelLeftOfLabel(b), win::RGB(0, 255, 0));

    // A changed node reaches the window item.
    a->SetImageIndex(1);
    win::TVITEM it;
    it.mask = win::TVIF_IMAGE;
    it.hItem = a->ItemId();
    win::SendMessage(tree->Handle(), win::TVM_GETITEM, 0, reinterpret_cast<win::LPARAM>(&it));
    EXPECT_EQ(it.iImage, 1);

    // Nodes keep their images through a new window.
    tree->RecreateWnd();
    Process();
    // The new window has new items, so the handle is read from the node again; one taken before
    // RecreateWnd would be stale.
    it.hItem = b->ItemId();
    win::SendMessage(tree->Handle(), win::TVM_GETITEM, 0, reinterpret_cast<win::LPARAM>(&it));
    EXPECT_EQ(it.iImage, 1);
    EXPECT_EQ(win::SendMessage(tree->Handle(), win::TVM_GETIMAGELIST, win::TVSIL_NORMAL, 0),
              reinterpret_cast<win::LRESULT>(images->Handle()));

    // Both sides must forget the list: the component's pointer and the handle held by the window.
    // The Process that follows lets the tree repaint without it.
    delete images;
    EXPECT_EQ(tree->Images(), nullptr);
    EXPECT_EQ(win::SendMessage(tree->Handle(), win::TVM_GETIMAGELIST, win::TVSIL_NORMAL, 0), 0);
    Process();
}

}  // namespace
