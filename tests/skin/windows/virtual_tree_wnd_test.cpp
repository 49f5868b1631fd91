// The handler of a virtual tree view of another maker, known only by the names of its published
// properties and events: a stand-in tree here publishes those names and draws its header through
// the header events, as the real one does. The handler colours it, paints its header from the
// skin, composes it for printing and gives everything back when it goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/graphics/colors.h"
#include "framework/vcl/forms.h"
#include "skin/core/common_data.h"
#include "skin/graphics/blending.h"
#include "skin/windows/tree_view_wnd.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// The values follow the order of the names published for "Options" in TFakeHeader: hoOwnerDraw is
// first and so bit 0 (1), hoVisible is second and so bit 1 (2). Reorder one and the other must
// follow, or the handler would switch a different bit from the one Paint tests.
constexpr unsigned kOwnerDraw = 1, kVisible = 2;  // header options
constexpr int kColumnWidth = 80, kHeaderHeight = 20;

// The three starting colours differ on purpose. While skinned they all take one font colour, so
// after detaching a value put back into the wrong property can be told from the right one.
class TFakeColors : public fw::TPersistent {
    FW_CLASS(TFakeColors, fw::TPersistent)
public:
    int compressed = 0x111111, file = 0x222222, folder = 0x333333;
    static void Publish(fw::TPublisher<TFakeColors>& p) {
        p.Int("CompressedTextColor", &TFakeColors::compressed, &TFakeColors::compressed);
        p.Int("FileTextColor", &TFakeColors::file, &TFakeColors::file);
        p.Int("FolderTextColor", &TFakeColors::folder, &TFakeColors::folder);
    }
};

class TFakeHeader : public fw::TPersistent {
    FW_CLASS(TFakeHeader, fw::TPersistent)
public:
    // Visible but not owner-drawn at the start, so a test can see the handler add the owner-draw
    // bit and take it away again.
    unsigned options = kVisible;
    int height = kHeaderHeight, color = fw::clBtnFace, sortDirection = 0;
    std::unique_ptr<fw::TFont> font = std::make_unique<fw::TFont>();
    fw::TFont* Font() const { return font.get(); }
    static void Publish(fw::TPublisher<TFakeHeader>& p) {
        p.Set("Options", {"hoOwnerDraw", "hoVisible"}, &TFakeHeader::options, &TFakeHeader::options);
        p.Int("Height", &TFakeHeader::height, &TFakeHeader::height);
        p.Int("Color", &TFakeHeader::color, &TFakeHeader::color);
        p.Int("SortDirection", &TFakeHeader::sortDirection, &TFakeHeader::sortDirection);
        p.Object<fw::TFont>("Font", &TFakeHeader::Font);
    }
};

class TFakePaintColumn : public fw::TPersistent {
    FW_CLASS(TFakePaintColumn, fw::TPersistent)
public:
    int color = fw::clBtnFace, style = 0;
    static void Publish(fw::TPublisher<TFakePaintColumn>& p) {
        p.Int("Color", &TFakePaintColumn::color, &TFakePaintColumn::color);
        p.Int("Style", &TFakePaintColumn::style, &TFakePaintColumn::style);
    }
};

class TFakeColumn : public fw::TPersistent {
    FW_CLASS(TFakeColumn, fw::TPersistent)
public:
    std::string text;
    unsigned options = 0;
    static void Publish(fw::TPublisher<TFakeColumn>& p) {
        p.Str("Text", &TFakeColumn::text, &TFakeColumn::text);
        p.Set("Options", {"coWrapCaption"}, &TFakeColumn::options, &TFakeColumn::options);
    }
};

// Two header columns of kColumnWidth, then the empty rest; the column under `hover` is hot.
class TFakeVirtualTree : public fw::TCustomControl {
    FW_CLASS(TFakeVirtualTree, fw::TCustomControl)
public:
    explicit TFakeVirtualTree(fw::TComponent* owner) : fw::TCustomControl(owner) {
        columns[0].text = "Name";
        columns[1].text = "Size";
    }
    TFakeColors* Colors() const { return colors.get(); }
    TFakeHeader* Header() const { return header.get(); }
    TFakePaintColumn* PaintColumn() const { return paintColumn.get(); }

    std::unique_ptr<TFakeColors> colors = std::make_unique<TFakeColors>();
    std::unique_ptr<TFakeHeader> header = std::make_unique<TFakeHeader>();
    std::unique_ptr<TFakePaintColumn> paintColumn = std::make_unique<TFakePaintColumn>();
    TFakeColumn columns[2];
    int themed = 1;
    // Compared with the loop index in Paint: -1 matches no pass, 0 and 1 are the columns, and 2
    // would be the empty rest.
    int hover = -1;
    // -1000 means that no print has been recorded yet. WndProc writes here only while x still has
    // that value, so it must be reset before another print is measured.
    win::POINT printOrigin{-1000, -1000};
    TAdvancedHeaderPaintEvent OnAdvancedHeaderDraw;
    THeaderPaintQueryElementsEvent OnHeaderDrawQueryElements;

    // The strings are the whole contract with the handler, which finds the properties and events
    // by them. The two events differ in their last argument: the query takes the elements by
    // reference, so its answer gets back to Paint, while the draw event takes them by value.
    static void Publish(fw::TPublisher<TFakeVirtualTree>& p) {
        p.Object<TFakeColors>("VETColors", &TFakeVirtualTree::Colors);
        p.Object<TFakeHeader>("Header", &TFakeVirtualTree::Header);
        p.Object<TFakePaintColumn>("PaintInfoColumn", &TFakeVirtualTree::PaintColumn);
        p.Bool("Themed", &TFakeVirtualTree::themed, &TFakeVirtualTree::themed);
        p.Event<void(fw::TPersistent*, THeaderPaintInfo&, THeaderPaintElements)>(
            "OnAdvancedHeaderDraw", &TFakeVirtualTree::OnAdvancedHeaderDraw,
            &TFakeVirtualTree::OnAdvancedHeaderDraw);
        p.Event<void(fw::TPersistent*, THeaderPaintInfo&, THeaderPaintElements&)>(
            "OnHeaderDrawQueryElements", &TFakeVirtualTree::OnHeaderDrawQueryElements,
            &TFakeVirtualTree::OnHeaderDrawQueryElements);
    }

protected:
    // The base class fills the parameters first, so the styles are added to its own. The client
    // edge gives the tree the frame that the print and border tests measure; the scroll bar
    // narrows the client area, and with it the last header rectangle.
    void CreateParams(fw::TCreateParams& params) override {
        fw::TCustomControl::CreateParams(params);
        params.Style |= win::WS_VSCROLL;
        params.ExStyle |= win::WS_EX_CLIENTEDGE;
    }
    void WndProc(fw::TMessage& m) override {
        // The first client print of a WM_PRINT is the handler's own.
        if (m.Msg == win::WM_PRINTCLIENT && m.WParam != 0 && printOrigin.x == -1000)
            win::GetWindowOrgEx(reinterpret_cast<win::HDC>(m.WParam), &printOrigin);
        // Passed on after the origin is read, so nothing the painting does to the device context
        // can alter the recorded value.
        fw::TCustomControl::WndProc(m);
    }
    // Stands in for the real tree's painting: a white client area, then the header in three
    // passes, either filled plainly or handed to the header events. Header pixels that a handler
    // leaves alone stay white, which the tests can tell from skin colours.
    void Paint() override {
        fw::TCanvas* c = Canvas();
        c->Brush()->SetColor(fw::clWhite);
        c->FillRect(ClientRect());
        if ((header->options & kVisible) == 0) return;
        // Both the option and a draw handler are needed; with one missing the header is filled
        // plainly. The query event is called without a check of its own, so the two events have to
        // be assigned together.
        const bool ownerDraw = (header->options & kOwnerDraw) != 0 && OnAdvancedHeaderDraw;
        for (int i = 0; i <= 2; ++i) {
            THeaderPaintInfo info;
            info.TargetCanvas = c;
            info.Column = i < 2 ? &columns[i] : nullptr;
            // With 80-pixel columns the passes cover x 0 to 80, 80 to 160, and 160 to the client's
            // right edge. The last one has a null Column, which is how a handler recognises the
            // empty rest.
            info.PaintRectangle = win::RECT{i * kColumnWidth, 0,
                                            i < 2 ? (i + 1) * kColumnWidth : ClientWidth(), header->height};
            info.TextRectangle = info.PaintRectangle;
            // The text keeps 4 pixels from the sides and 2 from the top and bottom: the first
            // column's {0, 0, 80, 20} becomes {4, 2, 76, 18}.
            win::InflateRect(&info.TextRectangle, -4, -2);
            info.IsHoverIndex = i == hover;
            if (!ownerDraw) {
                c->Brush()->SetColor(fw::clBtnFace);
                c->FillRect(info.PaintRectangle);
                continue;
            }
            // Starts empty, so a part is handed over for drawing only if the query asks for it. If
            // the query adds nothing, neither draw call below is made.
            THeaderPaintElements elements = 0;
            OnHeaderDrawQueryElements(this, info, elements);
            // The background gets a call of its own ahead of the other elements, so that it cannot
            // cover them. A query answering hpeBackground alone leads to one draw call per pass,
            // three per paint.
            if ((elements & hpeBackground) != 0) OnAdvancedHeaderDraw(this, info, hpeBackground);
            if ((elements & ~hpeBackground) != 0) OnAdvancedHeaderDraw(this, info, elements & ~hpeBackground);
        }
    }
};

class VirtualTreeTest : public WindowSkinTest {
protected:
    void SetUp() override {
        WindowSkinTest::SetUp();
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 400, 300);
        form->Show();
        tree = new TFakeVirtualTree(form);
        tree->SetBounds(10, 10, 240, 160);
        tree->SetParent(form);
        skinData = std::make_unique<TsCommonData>(tree, true);
        // The section name is set before the indexes are updated, because the colour test looks up
        // its expected font colour through skinData->SectionIndex.
        skinData->SetSkinSection("EDIT");
        skinData->UpdateIndexes();
        VclTest::Process();
    }
    void TearDown() override {
        // The handler goes first, while the window and the skin data it was created with still
        // exist. The form then takes the tree with it, and the base class releases the manager
        // last. A test that has already called Free leaves a null handler, which is passed to
        // DestroyHandler here.
        Free();
        delete form;
        skinData.reset();
        VclTest::Process();
        WindowSkinTest::TearDown();
    }
    // Repaints and processes messages before returning, so the header has already been drawn
    // through the events when a test reads pixels or counts calls.
    TmvVirtualTreeViewWnd* Attach() {
        handler = TmvMainWnd::Create<TmvVirtualTreeViewWnd>(tree->Handle(), skinData.get(), manager.get(),
                                                            "EDIT", true);
        tree->Invalidate();
        VclTest::Process();
        return handler;
    }
    void Free() {
        TmvMainWnd::DestroyHandler(handler);
        handler = nullptr;
    }
    // Takes client coordinates, so (0, 0) is the header's corner inside the frame. Pending
    // messages are handled first, otherwise the pixel could date from before the last change.
    DiagPixel Header(int x, int y) {
        VclTest::Process();
        return Decode(ClientPixel(tree->Handle(), x, y));
    }

    fw::TForm* form = nullptr;
    TFakeVirtualTree* tree = nullptr;
    std::unique_ptr<TsCommonData> skinData;
    TmvVirtualTreeViewWnd* handler = nullptr;
};

TEST_F(VirtualTreeTest, ColoursTheTreeAndGivesTheColoursBack) {
    Attach();
    // The expected colour is read from the loaded skin's section, not written as a number, so the
    // test holds if the skin's colours change.
    const auto font =
        static_cast<int>(manager->Sections[static_cast<std::size_t>(skinData->SectionIndex)].FontColor.Color);
    EXPECT_EQ(font, tree->colors->compressed);
    EXPECT_EQ(font, tree->colors->file);
    EXPECT_EQ(font, tree->colors->folder);
    EXPECT_EQ(0, tree->themed);
    EXPECT_EQ(static_cast<int>(manager->GetActiveEditColor()), tree->header->color);
    EXPECT_EQ(static_cast<int>(manager->GetGlobalColor()), tree->paintColumn->color);
    EXPECT_EQ(1, tree->paintColumn->style);
    EXPECT_NE(0u, tree->header->options & kOwnerDraw);
    Free();
    EXPECT_EQ(0x111111, tree->colors->compressed);
    EXPECT_EQ(0x222222, tree->colors->file);
    EXPECT_EQ(0x333333, tree->colors->folder);
    EXPECT_EQ(1, tree->themed);
    EXPECT_EQ(static_cast<int>(fw::clBtnFace), tree->header->color);
    EXPECT_EQ(static_cast<int>(fw::clBtnText), static_cast<int>(tree->header->font->Color()));
    EXPECT_EQ(0u, tree->header->options & kOwnerDraw);
    // Both events were empty before attaching, so giving back means empty again;
    // VirtualTreeOwnHandlers covers the case where they were not.
    EXPECT_FALSE(tree->OnAdvancedHeaderDraw);
    EXPECT_FALSE(tree->OnHeaderDrawQueryElements);
}

TEST_F(VirtualTreeTest, HeaderColumnsComeFromTheColumnHeaderSection) {
    // Set before attaching, so the first skinned paint already shows the second column as hot.
    tree->hover = 1;
    Attach();
    // The middle of what remains between the top and bottom borders. At this height a pixel near
    // the left end belongs to the left border piece and not to a corner.
    const int mid = diag::WT + (kHeaderHeight - diag::WT - diag::WB) / 2;
    EXPECT_EQ(Diag(kColHeader, 0, diag::L, diag::BordersMask), Header(1, mid));
    // x is 81, one pixel inside the second column, whose state is 1 because it is hovered; the
    // first column above is expected in state 0.
    EXPECT_EQ(Diag(kColHeader, 1, diag::L, diag::BordersMask), Header(kColumnWidth + 1, mid));
    // Right of the columns: the tree's own section colour.
    EXPECT_EQ(Diag(kEdit, 0, diag::Back, diag::Colours), Header(2 * kColumnWidth + 10, mid));
}

// The application's own header handlers stay while skinned and after the skin has gone.
class VirtualTreeOwnHandlers : public VirtualTreeTest {
public:
    void Draw(fw::TPersistent*, THeaderPaintInfo&, THeaderPaintElements) { ++draws; }
    // Overwrites the answer with the background alone, so Draw is called once per header pass.
    void Query(fw::TPersistent*, THeaderPaintInfo&, THeaderPaintElements& e) { e = hpeBackground; }
    int draws = 0;
};

TEST_F(VirtualTreeOwnHandlers, KeepsTheApplicationsHeaderHandlers) {
    const TAdvancedHeaderPaintEvent draw(this, &VirtualTreeOwnHandlers::Draw);
    const THeaderPaintQueryElementsEvent query(this, &VirtualTreeOwnHandlers::Query);
    tree->OnAdvancedHeaderDraw = draw;
    tree->OnHeaderDrawQueryElements = query;
    // Paint calls the events only with this bit set. Since the application set it here, it must
    // survive detaching, unlike in the colour test, where the handler added it and has to remove
    // it.
    tree->header->options |= kOwnerDraw;
    Attach();
    EXPECT_TRUE(tree->OnAdvancedHeaderDraw == draw);
    EXPECT_TRUE(tree->OnHeaderDrawQueryElements == query);
    // Being still assigned is not enough: the count proves that the application's handler was
    // really called during the paint in Attach.
    EXPECT_GT(draws, 0);
    Free();
    EXPECT_TRUE(tree->OnAdvancedHeaderDraw == draw);
    EXPECT_TRUE(tree->OnHeaderDrawQueryElements == query);
    EXPECT_NE(0u, tree->header->options & kOwnerDraw);
}

// Printing moves the client drawing in by the frame and, with a visible header, down by its height.
TEST_F(VirtualTreeTest, PrintShiftsTheClientByTheHeader) {
    struct Case {
        unsigned options;
        int shiftY;
    } cases[] = {{kVisible, kHeaderHeight}, {0, 0}};
    Attach();
    const int edge = handler->LeftEdge;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // Written straight to the field, with the owner-draw bit kept, so the two cases differ
        // only in whether the header is visible.
        tree->header->options = c.options | kOwnerDraw;
        std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(tree->Width(), tree->Height());
        // Without this reset the second case would compare against the origin left by the first,
        // as WndProc records only over the marker value.
        tree->printOrigin = win::POINT{-1000, -1000};
        win::SendMessage(tree->Handle(), win::WM_PRINT,
                         reinterpret_cast<win::WPARAM>(bmp->Canvas()->Handle()),
                         win::PRF_CLIENT | win::PRF_NONCLIENT);
        EXPECT_EQ(-edge, tree->printOrigin.x);
        // Moving the drawing right and down means a negative window origin. With an edge of 2, for
        // example, y is -(2 + 20) = -22 with the header visible and -2 with it hidden; x is -2 in
        // both.
        EXPECT_EQ(-(edge + c.shiftY), tree->printOrigin.y);
        // The frame is the edit section's.
        win::COLORREF left = win::GetPixel(bmp->Canvas()->Handle(), 0, tree->Height() / 2);
        EXPECT_EQ(kEdit, Decode(left).section);
    }
}

TEST_F(VirtualTreeTest, BorderDimensionsFollowTheStyles) {
    Attach();
    // The size comes back negative, by one system edge metric on each axis, matching the
    // client-edge style that CreateParams adds.
    const win::SIZE s = handler->GetBorderDimensions();
    EXPECT_EQ(-win::GetSystemMetrics(win::SM_CXEDGE), s.cx);
    EXPECT_EQ(-win::GetSystemMetrics(win::SM_CYEDGE), s.cy);
}

}  // namespace
}  // namespace qorvel::test
