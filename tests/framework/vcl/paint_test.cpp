// Painting: background, graphic children beneath windowed ones, PaintTo, border width, double
// buffering; reflected notifications; window re-creation; hints; the application window hook.
#include <memory>

#include "framework/vcl/stdctrls.h"
#include "tests/framework/vcl/vcl_test_support.h"

namespace qorvel::test {
namespace {

using namespace fw;

// Checks painting, message routing and window handling, largely on one scene the fixture builds: a
// yellow windowed panel on a form, and on the panel a blue graphic spot partly covered by a red
// windowed pad. TFill plays two parts: it can fill itself with a colour for the pixel checks, and
// it records the four reflected messages it answers itself. Painting happens in the message loop,
// so screen pixels are read only after Show and Process. The form owns the controls and is
// destroyed before the base fixture shuts down.
class TFill : public TCustomControl {
    FW_CLASS(TFill, TCustomControl)
public:
    explicit TFill(TComponent* owner) : TCustomControl(owner) { controlStyle_ |= csAcceptsControls; }
    std::vector<win::UINT> reflected;
    TColor paintColor = clNone;  // clNone: only the background

    void Dispatch(TMessage& m) override {
        if (m.Msg == CN_COMMAND || m.Msg == CN_NOTIFY || m.Msg == CN_DRAWITEM || m.Msg == CN_CTLCOLORSTATIC) {
            reflected.push_back(m.Msg);
            // The reflection test expects this 5 back from SendMessage to the parent, which shows
            // that the child's answer reaches the sender.
            m.Result = 5;
            return;
        }
        TCustomControl::Dispatch(m);
    }

protected:
    void Paint() override {
        if (paintColor == clNone) return;
        Canvas()->Brush()->SetColor(paintColor);
        Canvas()->FillRect(ClientRect());
    }
};

// Has no window of its own and is drawn as part of its parent's painting. ClientRect starts at the
// spot's own corner, so its 60 by 60 fill lands on the panel's pixels 20 to 79 each way.
class TSpot : public TGraphicControl {
    FW_CLASS(TSpot, TGraphicControl)
public:
    explicit TSpot(TComponent* owner) : TGraphicControl(owner) {}

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(clBlue);
        Canvas()->FillRect(ClientRect());
    }
};

class PaintTest : public VclTest {
protected:
    void SetUp() override {
        // The base prepares the application objects, which must be there before the first control
        // is made.
        VclTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 250);
        panel = new TFill(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(10, 10, 120, 120);
        panel->SetColor(clYellow);
        spot = new TSpot(form.get());
        spot->SetParent(panel);
        spot->SetBounds(20, 20, 60, 60);
        pad = new TFill(form.get());
        pad->SetParent(panel);
        // The pad covers the panel's pixels 50 to 99 each way, so it overlaps the spot from 50 to
        // 79.
        pad->SetBounds(50, 50, 50, 50);
        pad->paintColor = clRed;
    }
    void TearDown() override {
        form.reset();
        VclTest::TearDown();
    }
    // Takes one point from each zone of the panel: (5, 5) lies before both children, (25, 25) in
    // the spot alone, (60, 60) in the overlap, and (110, 110) past the pad, which ends at 99.
    // Moving a control in SetUp means choosing these points again.
    void ExpectLayers(win::HWND h) {
        EXPECT_EQ(ClientPixel(h, 5, 5), win::RGB(255, 255, 0));
        EXPECT_EQ(ClientPixel(h, 25, 25), win::RGB(0, 0, 255));
        EXPECT_EQ(ClientPixel(h, 60, 60), win::RGB(255, 0, 0));  // the windowed child covers the graphic one
        EXPECT_EQ(ClientPixel(h, 110, 110), win::RGB(255, 255, 0));
    }
    std::unique_ptr<TForm> form;
    // These three point to objects the form owns, so they are not deleted separately and are dead
    // once the form is reset.
    TFill* panel = nullptr;
    TSpot* spot = nullptr;
    TFill* pad = nullptr;
};

TEST_F(PaintTest, GraphicChildrenArePaintedBeneathWindowedOnes) {
    form->Show();
    Process();
    ExpectLayers(panel->Handle());
    // Hidden graphic children are not painted.
    spot->SetVisible(false);
    // The panel has to repaint before the spot's old blue is gone from the screen.
    Process();
    EXPECT_EQ(ClientPixel(panel->Handle(), 25, 25), win::RGB(255, 255, 0));
}

TEST_F(PaintTest, DoubleBufferingPaintsTheSame) {
    // Set before the form is shown, so the first paint already goes through the buffer.
    panel->SetDoubleBuffered(true);
    form->Show();
    Process();
    ExpectLayers(panel->Handle());
}

// A 32-bit bitmap, white, for PaintTo to paint on.
std::unique_ptr<TBitmap> WhiteBitmap(int width, int height) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf32bit);
    bmp->SetSize(width, height);
    // White is none of the yellow, blue or red the tests look for, so a pixel PaintTo left alone
    // cannot pass as painted.
    bmp->Canvas()->Brush()->SetColor(clWhite);
    bmp->Canvas()->FillRect(win::RECT{0, 0, width, height});
    return bmp;
}

TEST_F(PaintTest, PaintToCopiesTheControlAndItsChildren) {
    form->Show();
    Process();
    const std::unique_ptr<TBitmap> bmp = WhiteBitmap(120, 120);
    // Painting at (0, 0) makes bitmap coordinates equal to panel coordinates, so the points of
    // ExpectLayers apply here too.
    panel->PaintTo(bmp->Canvas()->Handle(), 0, 0);
    EXPECT_EQ(bmp->Canvas()->Pixel(5, 5), clYellow);
    EXPECT_EQ(bmp->Canvas()->Pixel(25, 25), clBlue);
    EXPECT_EQ(bmp->Canvas()->Pixel(60, 60), clRed);
}

// A control with a frame (an edit's sunken edge) is painted with it, its client area inside.
TEST_F(PaintTest, PaintToDrawsTheFrameWithTheClientInsideIt) {
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(150, 10, 100, 30);
    edit->SetColor(clRed);
    form->Show();
    Process();
    win::RECT wr{}, cr{};
    win::GetWindowRect(edit->Handle(), &wr);
    win::GetClientRect(edit->Handle(), &cr);
    win::POINT client{0, 0};
    win::ClientToScreen(edit->Handle(), &client);
    // The frame's thickness is the distance from the window's corner to the client's corner, both
    // on the screen. A window at x 250 whose client starts at x 252 has a left edge of 2.
    const win::POINT frame{client.x - wr.left, client.y - wr.top};
    // Without a frame, pixel (0, 0) would belong to the client and the edge checks would mean
    // nothing.
    ASSERT_GT(frame.x, 0);
    // Larger than the 100 by 30 edit, so the pixel just past the client's corner still lies on the
    // bitmap.
    const std::unique_ptr<TBitmap> owned = WhiteBitmap(120, 60);
    TBitmap& bmp = *owned;
    edit->PaintTo(bmp.Canvas()->Handle(), 0, 0);
    EXPECT_EQ(bmp.Canvas()->Pixel(0, 0), static_cast<TColor>(ColorToRGB(clBtnShadow))) << "the edge";
    EXPECT_EQ(bmp.Canvas()->Pixel(frame.x, frame.y), clRed) << "the client's first pixel";
    // The client's right and bottom are exclusive, hence the minus 1. With edges of 2 the client
    // is 96 by 26: its last pixel is (97, 27), and (98, 28) is already the edge.
    EXPECT_EQ(bmp.Canvas()->Pixel(frame.x + cr.right - 1, frame.y + cr.bottom - 1), clRed)
        << "the client's last pixel";
    EXPECT_NE(bmp.Canvas()->Pixel(frame.x + cr.right, frame.y + cr.bottom), clRed) << "the edge";
}

TEST_F(PaintTest, BorderWidthNarrowsTheClientArea) {
    form->Show();
    panel->SetBorderWidth(5);
    win::RECT cr = panel->ClientRect();
    // The border is taken from both sides: 120 - 2 * 5 = 110.
    EXPECT_EQ(cr.right, 110);
    EXPECT_EQ(cr.bottom, 110);
    auto* fill = new TFill(form.get());
    fill->SetParent(panel);
    fill->SetAlign(alClient);
    EXPECT_EQ(fill->Width(), 110);
    // Child coordinates start inside the border, so an aligned child sits at 0 and not at 5.
    EXPECT_EQ(fill->Left(), 0);
    // The panel's Left of 10 plus its border of 5.
    EXPECT_EQ(panel->ClientOrigin().x, panel->Parent()->ClientOrigin().x + 10 + 5);
}

TEST_F(PaintTest, NotificationsAreReflectedToTheChildThatSentThem) {
    form->Show();
    win::HWND child = pad->Handle();
    win::NMHDR hdr;
    hdr.hwndFrom = child;
    hdr.code = 7;
    win::DRAWITEMSTRUCT di;
    di.CtlType = win::ODT_BUTTON;
    di.hwndItem = child;
    // Each message goes to the panel but names the pad: WM_COMMAND and WM_CTLCOLORSTATIC by the
    // handle in lParam, WM_NOTIFY by hwndFrom and WM_DRAWITEM by hwndItem.
    EXPECT_EQ(win::SendMessage(panel->Handle(), win::WM_COMMAND, 0, reinterpret_cast<win::LPARAM>(child)), 5);
    EXPECT_EQ(win::SendMessage(panel->Handle(), win::WM_NOTIFY, 0, reinterpret_cast<win::LPARAM>(&hdr)), 5);
    EXPECT_EQ(win::SendMessage(panel->Handle(), win::WM_DRAWITEM, 0, reinterpret_cast<win::LPARAM>(&di)), 5);
    EXPECT_EQ(
        win::SendMessage(panel->Handle(), win::WM_CTLCOLORSTATIC, 0, reinterpret_cast<win::LPARAM>(child)),
        5);
    EXPECT_EQ(pad->reflected,
              (std::vector<win::UINT>{CN_COMMAND, CN_NOTIFY, CN_DRAWITEM, CN_CTLCOLORSTATIC}));
    // The panel is a TFill as well and would have recorded a message reflected to the wrong
    // control.
    EXPECT_TRUE(panel->reflected.empty());
}

TEST_F(PaintTest, RecreatingTheWindowKeepsTextBoundsAndChildren) {
    form->Show();
    pad->SetCaption("kept");
    // Both handles are kept from before the re-creation, as Handle() gives the new ones
    // afterwards.
    win::HWND old = pad->Handle();
    win::HWND oldPanel = panel->Handle();
    panel->RecreateWnd();
    EXPECT_FALSE(win::IsWindow(oldPanel));
    // Destroying a window destroys its child windows too, so the pad needs a new one although only
    // the panel was re-created.
    EXPECT_FALSE(win::IsWindow(old));
    ASSERT_TRUE(pad->HandleAllocated());
    EXPECT_NE(pad->Handle(), old);
    EXPECT_EQ(win::GetWindowTextString(pad->Handle()), "kept");
    EXPECT_EQ(win::GetParent(pad->Handle()), panel->Handle());
    win::RECT r;
    win::GetWindowRect(pad->Handle(), &r);
    EXPECT_EQ(r.right - r.left, 50);
    EXPECT_TRUE(win::IsWindowVisible(pad->Handle()));
}

TEST_F(PaintTest, HintShowsAfterThePauseAndHides) {
    pad->SetHint("Открыть порт");
    pad->SetShowHint(true);
    Application->SetHintPause(500);
    Application->SetHintHidePause(2000);
    struct Watch : TObject {
        int shows = 0;
        TWndMethod old;
        void Proc(TMessage& m) {
            if (m.Msg == CM_HINTSHOW) ++shows;
            old(m);
        }
    } w;
    // Saved before the replacement below; taken afterwards, it would make Proc call itself without
    // end.
    w.old = pad->WindowProc;
    pad->WindowProc = TWndMethod(&w, &Watch::Proc);
    form->Show();
    Process();
    MoveMouse(ClientPoint(pad->Handle(), 10, 10));
    clock.Advance(400);
    EXPECT_EQ(w.shows, 0);
    // 400 + 200 = 600 passes the pause of 500, which 400 alone did not.
    clock.Advance(200);
    EXPECT_EQ(w.shows, 1);
    ASSERT_NE(Application->HintWindow(), nullptr);
    EXPECT_TRUE(win::IsWindowVisible(Application->HintWindow()->Handle()));
    EXPECT_EQ(Application->Hint(), "Открыть порт");
    clock.Advance(2100);
    EXPECT_FALSE(win::IsWindowVisible(Application->HintWindow()->Handle()));
    // Leaving the control cancels a pending hint.
    MoveMouse(ClientPoint(panel->Handle(), 5, 5));
    MoveMouse(ClientPoint(pad->Handle(), 10, 10));
    // Only 100 of the 500 has run when the pointer leaves, so the 1000 that follows must not raise
    // the count.
    clock.Advance(100);
    MoveMouse(ClientPoint(panel->Handle(), 5, 5));
    clock.Advance(1000);
    EXPECT_EQ(w.shows, 1);
    // The watcher is a local while the pad lives until TearDown, so the pad must not keep a method
    // of it.
    pad->WindowProc = w.old;
}

TEST_F(PaintTest, HooksOfTheApplicationWindowSeeItsMessages) {
    struct Hook : TObject {
        std::vector<win::UINT> seen;
        bool Proc(TMessage& m) {
            seen.push_back(m.Msg);
            if (m.Msg == win::WM_USER + 5) {
                // Returning true ends the handling with this Result as SendMessage's answer; other
                // messages return false and go on as usual.
                m.Result = 9;
                return true;
            }
            return false;
        }
    } h1;
    TWindowHook hook(&h1, &Hook::Proc);
    Application->HookMainWindow(hook);
    EXPECT_EQ(win::SendMessage(Application->Handle(), win::WM_USER + 5, 0, 0), 9);
    Application->UnhookMainWindow(hook);
    win::SendMessage(Application->Handle(), win::WM_USER + 5, 0, 0);
    // Counts just this message, since the window may get others. One of the two sends came after
    // the unhooking and must be absent.
    EXPECT_EQ(std::count(h1.seen.begin(), h1.seen.end(), win::WM_USER + 5), 1);
}

}  // namespace
}  // namespace qorvel::test
