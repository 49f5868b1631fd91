// Page controls, tab controls, status bars, tool bars and track bars of the framework: built from a
// form description, their pages, panels and buttons mirrored into the windows, the events that the
// windows' notifications run, and the keys and clicks that reach them.
#include "framework/rtl/formstream.h"
#include "framework/vcl/bars.h"
#include "framework/vcl/comctl_registry.h"
#include "framework/vcl/tabs.h"
#include "tests/framework/stdctrls/stdctrls_fixture.h"

using namespace fw;
using stdtest::StdCtrlsTest;
namespace t = qorvel::test;

namespace {

// Receives the events of every control in the form text and turns them into log lines. Tests
// compare these lines to see which events ran, and in what order.
class CommonForm : public TForm {
    FW_CLASS(CommonForm, TForm)
public:
    explicit CommonForm(TComponent* owner) : TForm(owner) {}
    std::vector<std::string> log;
    // The answer PagesChanging gives; setting it to false vetoes a page change asked for by a
    // click.
    bool allow = true;
    // Logs the index as seen during the event, so "change 1" also shows that the new page was
    // already active by then.
    void PagesChange(TObject*) { log.push_back("change " + std::to_string(Pages()->ActivePageIndex())); }
    void PagesChanging(TObject*, bool& a) {
        log.push_back("changing");
        a = allow;
    }
    void ButtonClick(TObject* s) { log.push_back("click " + static_cast<TControl*>(s)->Name()); }
    void TrackChange(TObject*) {
        log.push_back("track " + std::to_string(static_cast<TTrackBar*>(FindComponent("Track"))->Position()));
    }
    // Fills the whole panel rectangle with red, so that a test can recognise the drawing by
    // reading one pixel.
    void DrawPanel(TStatusBar* bar, TStatusPanel* panel, const win::RECT& r) {
        log.push_back("draw panel " + std::to_string(panel->Index()));
        bar->Canvas()->Brush()->SetColor(clRed);
        bar->Canvas()->FillRect(r);
    }
    // An unchecked cast: the name Pages must stay that of a TPageControl in the form text.
    TPageControl* Pages() { return static_cast<TPageControl*>(FindComponent("Pages")); }
    // The strings must match the handler names in the form text, which is how events find their
    // methods.
    static void Publish(TPublisher<CommonForm>& p) {
        p.Method("PagesChange", &CommonForm::PagesChange);
        p.Method("PagesChanging", &CommonForm::PagesChanging);
        p.Method("ButtonClick", &CommonForm::ButtonClick);
        p.Method("TrackChange", &CommonForm::TrackChange);
        p.Method("DrawPanel", &CommonForm::DrawPanel);
    }
};

// Tests rely on the order and sizes here. The separator is button 1 and BtnMode button 2,
// PageHidden is page 2 without a tab, and the first two panels are 80 and 60 wide.
const char* kCommonFormText = R"(object CommonForm1: CommonForm
  Left = 40
  Top = 40
  Width = 500
  Height = 360
  Caption = 'Общие элементы'
  object Bar: TToolBar
    Flat = True
    ShowCaptions = True
    object BtnOpen: TToolButton
      Caption = 'Открыть'
      OnClick = ButtonClick
    end
    object Sep: TToolButton
      Style = tbsSeparator
      Width = 8
    end
    object BtnMode: TToolButton
      Caption = 'Режим'
      Style = tbsCheck
      OnClick = ButtonClick
    end
  end
  object Pages: TPageControl
    Left = 8
    Top = 48
    Width = 300
    Height = 180
    OnChange = PagesChange
    OnChanging = PagesChanging
    object PagePort: TTabSheet
      Caption = 'Порт'
      object PortEdit: TEdit
        Left = 8
        Top = 8
        Width = 100
        Height = 21
      end
    end
    object PageRegs: TTabSheet
      Caption = 'Регистры'
    end
    object PageHidden: TTabSheet
      Caption = 'Скрытая'
      TabVisible = False
    end
  end
  object Track: TTrackBar
    Left = 320
    Top = 48
    Width = 150
    Height = 40
    Max = 20
    Position = 5
    OnChange = TrackChange
  end
  object Status: TStatusBar
    OnDrawPanel = DrawPanel
    Panels = <
      item
        Text = 'COM1'
        Width = 80
      end
      item
        Style = psOwnerDraw
        Width = 60
      end
      item
        Text = 'Готово'
        Alignment = taRightJustify
      end>
  end
end
)";

class CommonControls : public StdCtrlsTest {
protected:
    void SetUp() override {
        StdCtrlsTest::SetUp();
        RegisterVisualClasses();
        // Has to precede the reading of the text, which names CommonForm and the control classes.
        RegisterClasses<CommonForm>();
        cf = new CommonForm(nullptr);
        ReadComponentFromText(cf, kCommonFormText, "common.form");
        cf->Show();
        Process();
        // Loading and showing can already run events, such as drawing the owner-drawn panel;
        // clearing lets each test start from an empty log.
        cf->log.clear();
    }
    void TearDown() override {
        delete cf;
        Process();
        StdCtrlsTest::TearDown();
    }
    template <class T>
    T* Find(const char* name) {
        return dynamic_cast<T*>(cf->FindComponent(name));
    }
    CommonForm* cf = nullptr;
};

TEST_F(CommonControls, PagesComeFromTheDescriptionAndTheTabsNameTheVisibleOnes) {
    TPageControl* pages = cf->Pages();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(pages->ActivePage(), Find<TTabSheet>("PagePort"));
    // Three pages but two tabs: the window holds no tab for the page with TabVisible = False.
    EXPECT_EQ(win::SendMessage(pages->Handle(), win::TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_TRUE(Find<TTabSheet>("PagePort")->Visible());
    EXPECT_FALSE(Find<TTabSheet>("PageRegs")->Visible());
    // The page fills the display area inside the tabs.
    win::RECT d = pages->DisplayRect();
    TTabSheet* port = Find<TTabSheet>("PagePort");
    EXPECT_EQ(port->Left(), d.left);
    EXPECT_EQ(port->Top(), d.top);
    EXPECT_EQ(port->Width(), d.right - d.left);
    // Page index and tab index are separate numbers: a page without a tab has -1, and PageRegs is
    // second among the tabs.
    EXPECT_EQ(Find<TTabSheet>("PageHidden")->TabIndex(), -1);
    EXPECT_EQ(Find<TTabSheet>("PageRegs")->TabIndex(), 1);
}

TEST_F(CommonControls, ClickingATabAsksThenChangesThePage) {
    TPageControl* pages = cf->Pages();
    // The tab's rectangle is asked for because its width depends on the caption and font; the
    // click goes to its middle.
    win::RECT r = pages->TabRect(1);
    t::Click(At(pages, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    Process();
    EXPECT_EQ(pages->ActivePage(), Find<TTabSheet>("PageRegs"));
    EXPECT_TRUE(Find<TTabSheet>("PageRegs")->Visible());
    EXPECT_FALSE(Find<TTabSheet>("PagePort")->Visible());
    // The next click still asks, but is refused: the log gains a second "changing" and no
    // "change", and PageRegs stays active.
    cf->allow = false;
    r = pages->TabRect(0);
    t::Click(At(pages, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    Process();
    EXPECT_EQ(pages->ActivePage(), Find<TTabSheet>("PageRegs"));
    std::vector<std::string> expected{"changing", "change 1", "changing"};
    EXPECT_EQ(cf->log, expected);
    // The program's own changes run no events; hidden tabs are skipped when stepping.
    cf->log.clear();
    // allow is still false, yet it plays no part here, because a change made by the program does
    // not run OnChanging.
    pages->SetActivePageIndex(0);
    EXPECT_TRUE(cf->log.empty());
    // Going forward from page 1, the last argument decides about pages without a tab: true skips
    // page 2 and wraps round to page 0, false stops at page 2.
    EXPECT_EQ(pages->FindNextPage(Find<TTabSheet>("PageRegs"), true, true), Find<TTabSheet>("PagePort"));
    EXPECT_EQ(pages->FindNextPage(Find<TTabSheet>("PageRegs"), true, false), Find<TTabSheet>("PageHidden"));
    // A renamed page renames its tab; a shown tab is inserted in page order.
    Find<TTabSheet>("PageRegs")->SetText("Данные");
    EXPECT_EQ(pages->Tabs()->Get(1), "Данные");
    // PageHidden is the third page, so its new tab goes in at index 2, behind the two existing
    // ones.
    Find<TTabSheet>("PageHidden")->SetTabVisible(true);
    EXPECT_EQ(pages->Tabs()->Count(), 3);
    EXPECT_EQ(pages->Tabs()->Get(2), "Скрытая");
    // Freeing the active page moves to another one.
    pages->SetActivePage(Find<TTabSheet>("PageHidden"));
    delete Find<TTabSheet>("PageHidden");
    EXPECT_EQ(pages->PageCount(), 2);
    // Which of the two remaining pages takes over is left open; there must just be one.
    EXPECT_NE(pages->ActivePage(), nullptr);
}

TEST_F(CommonControls, ToolButtonsClickAndCheck) {
    auto* bar = Find<TToolBar>("Bar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->ButtonCount(), 3);
    // The window counts the separator as a button too, hence 3.
    EXPECT_EQ(win::SendMessage(bar->Handle(), win::TB_BUTTONCOUNT, 0, 0), 3);
    TToolButton* open = Find<TToolButton>("BtnOpen");
    TToolButton* mode = Find<TToolButton>("BtnMode");
    // Each button control sits where the window laid its button out.
    win::RECT r{};
    // TB_GETITEMRECT takes a zero-based position, so 2 means BtnMode. The state messages further
    // down take a command id instead.
    win::SendMessage(bar->Handle(), win::TB_GETITEMRECT, 2, reinterpret_cast<win::LPARAM>(&r));
    EXPECT_EQ(mode->Left(), r.left);
    EXPECT_EQ(mode->Width(), r.right - r.left);
    EXPECT_GT(Find<TToolButton>("Sep")->Left(), open->Left());
    t::Click(AtControl(open, 5, 5));
    Process();
    t::Click(AtControl(mode, 5, 5));
    Process();
    // A tbsCheck button toggles with each click: down after the first, up after the second. Both
    // clicks run OnClick, so BtnMode appears twice in the log.
    EXPECT_TRUE(mode->Down());
    t::Click(AtControl(mode, 5, 5));
    Process();
    EXPECT_FALSE(mode->Down());
    std::vector<std::string> expected{"click BtnOpen", "click BtnMode", "click BtnMode"};
    EXPECT_EQ(cf->log, expected);
    // The other direction: a state set in the program must arrive in the window, which is asked
    // directly.
    mode->SetDown(true);
    EXPECT_TRUE(win::SendMessage(bar->Handle(), win::TB_ISBUTTONCHECKED,
                                 static_cast<win::WPARAM>(mode->CommandId()), 0));
    open->SetEnabled(false);
    EXPECT_FALSE(win::SendMessage(bar->Handle(), win::TB_ISBUTTONENABLED,
                                  static_cast<win::WPARAM>(open->CommandId()), 0));
}

TEST_F(CommonControls, EdgesFrameTheBarOnTheSidesNamed) {
    auto* bar = Find<TToolBar>("Bar");
    // The borders are a set of bits, one per side. With left and top chosen, the right and bottom
    // sides take no space.
    bar->SetEdgeBorders((1u << ebLeft) | (1u << ebTop));
    bar->SetEdgeInner(esRaised);
    bar->SetEdgeOuter(esLowered);
    // One pixel for the raised inner edge plus one for the lowered outer edge.
    EXPECT_EQ(bar->EdgeWidth(), 2);
    win::RECT wr;
    win::GetWindowRect(bar->Handle(), &wr);
    win::POINT origin{0, 0};
    // Client point (0, 0) in screen coordinates, less the window's corner, gives the thickness of
    // the frame on the left and on top.
    win::ClientToScreen(bar->Handle(), &origin);
    EXPECT_EQ(origin.x - wr.left, 2);
    EXPECT_EQ(origin.y - wr.top, 2);
    // Only the left edge narrows the client area, so the difference is 2 and not 4.
    EXPECT_EQ(bar->ClientWidth(), (wr.right - wr.left) - 2);
    // The frame has to be painted before its pixels are read.
    Process();
    // Lowered outside: the shadow colour at the outer top-left; raised inside: the light one.
    EXPECT_EQ(t::WindowPixel(bar->Handle(), 10, 0), win::GetSysColor(win::COLOR_3DSHADOW));
    EXPECT_EQ(t::WindowPixel(bar->Handle(), 10, 1), win::GetSysColor(win::COLOR_3DHILIGHT));
    bar->SetEdgeInner(esNone);
    EXPECT_EQ(bar->EdgeWidth(), 1);
    origin = win::POINT{0, 0};
    win::ClientToScreen(bar->Handle(), &origin);
    // wr can be reused, since only the frame changed and the window kept its place. Without the
    // inner edge, one pixel is left.
    EXPECT_EQ(origin.y - wr.top, 1);
}

TEST_F(CommonControls, CustomDrawEventsSeeTheBarAndEachButton) {
    auto* bar = Find<TToolBar>("Bar");
    // Derives from TObject so that its methods can be bound as event handlers.
    struct Sink : TObject {
        std::vector<std::string> log;
        void Bar(TToolBar*, const win::RECT&, TCustomDrawStage stage, bool&) {
            // Any stage other than the two tested for is logged as "bar post".
            log.push_back(stage == cdPreErase ? "bar erase" : stage == cdPrePaint ? "bar pre" : "bar post");
        }
        void Button(TToolBar*, TToolButton* b, TCustomDrawState, TCustomDrawStage stage,
                    TTBCustomDrawFlags& f, bool& def) {
            // Limits the log to one line per button drawn, whatever other stages are reported.
            if (stage != cdPrePaint) return;
            log.push_back("button " + b->Name());
            f |= tbNoEdges;
            // Turns off default drawing for this one button; the log must still show it, followed
            // by the bar's last stage.
            if (b->Name() == "BtnMode") def = false;
        }
    } sink;
    bar->OnAdvancedCustomDraw = TTBAdvancedCustomDrawEvent(&sink, &Sink::Bar);
    bar->OnAdvancedCustomDrawButton = TTBAdvancedCustomDrawBtnEvent(&sink, &Sink::Button);
    bar->Invalidate();
    // Paints at once instead of waiting for the message loop, so the log is complete when this
    // returns.
    win::UpdateWindow(bar->Handle());
    // Three buttons give two button lines: the separator does not run the button event.
    std::vector<std::string> expected{"bar erase", "bar pre", "button BtnOpen", "button BtnMode", "bar post"};
    EXPECT_EQ(sink.log, expected);
}

TEST_F(CommonControls, StatusPanelsAndOwnerDrawing) {
    auto* status = Find<TStatusBar>("Status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Panels()->Count(), 3);
    EXPECT_EQ(win::SendMessage(status->Handle(), win::SB_GETPARTS, 0, 0), 3);
    win::RECT p1 = status->PanelRect(1);
    // Panel 0 ends at 80, and a gap of 2 follows before panel 1. Its right edge is 80 + 60 = 140.
    EXPECT_EQ(p1.left, 80 + 2);
    EXPECT_EQ(p1.right, 140);
    // SB_GETTEXTA is given no buffer size, so the array must be larger than any panel text read
    // here.
    char text[64] = {};
    win::SendMessage(status->Handle(), win::SB_GETTEXTA, 2, reinterpret_cast<win::LPARAM>(text));
    // Two leading tabs are how a status bar marks right-aligned text, so taRightJustify shows up
    // as part of the string.
    EXPECT_STREQ(text, "\t\tГотово");
    // The owner-drawn panel is drawn by the event, on the bar's canvas.
    win::InvalidateRect(status->Handle(), nullptr, win::TRUE);
    win::UpdateWindow(cf->Handle());
    // Looks for the entry instead of comparing the whole log, since the number of repaints is not
    // fixed.
    EXPECT_NE(std::find(cf->log.begin(), cf->log.end(), "draw panel 1"), cf->log.end());
    t::Pump();
    EXPECT_EQ(t::ClientPixel(status->Handle(), (p1.left + p1.right) / 2, (p1.top + p1.bottom) / 2),
              win::RGB(255, 0, 0));
    status->Panels()->Items(0)->SetText("COM7");
    win::SendMessage(status->Handle(), win::SB_GETTEXTA, 0, reinterpret_cast<win::LPARAM>(text));
    // The first panel has no Alignment in the form text, and its string carries no tabs.
    EXPECT_STREQ(text, "COM7");
    status->SetSimplePanel(true);
    status->SetSimpleText("Опрос");
    EXPECT_TRUE(win::SendMessage(status->Handle(), win::SB_ISSIMPLE, 0, 0));
    // In simple mode the single text takes the place of the panels and is read back as the
    // window's text.
    EXPECT_EQ(win::GetWindowTextString(status->Handle()), "Опрос");
    // Aligned along the form's bottom.
    EXPECT_EQ(status->Top() + status->Height(), cf->ClientHeight());
}

TEST_F(CommonControls, TrackBarFollowsKeysAndReportsChanges) {
    auto* track = Find<TTrackBar>("Track");
    EXPECT_EQ(track->Position(), 5);
    // Key presses go to the focused window, so the track bar needs the focus first.
    track->SetFocus();
    Process();
    // One step to the right takes the position from 5 to 6; End then jumps to Max, which is 20.
    t::PressKey(win::VK_RIGHT);
    Process();
    EXPECT_EQ(track->Position(), 6);
    t::PressKey(win::VK_END);
    Process();
    EXPECT_EQ(track->Position(), 20);
    std::vector<std::string> expected{"track 6", "track 20"};
    // Compared before SetPosition, so the test says nothing about events on changes made by the
    // program.
    EXPECT_EQ(cf->log, expected);
    track->SetPosition(50);
    // 50 lies above Max and is cut down to 20.
    EXPECT_EQ(track->Position(), 20);
}

}  // namespace

#include "framework/vcl/comboex.h"
#include "framework/vcl/listview.h"

namespace {

// Each control lets go of an image list that is freed while it uses it, window included.
TEST_F(StdCtrlsTest, FreedImageListsAreLetGo) {
    RegisterVisualClasses();
    auto* bar = Add<TToolBar>(0, 0, 200, 30);
    auto* list = Add<TListView>(0, 40, 200, 100);
    auto* combo = Add<TComboBoxEx>(0, 150, 200, 24);
    auto* pages = Add<TPageControl>(210, 0, 200, 150);
    // One list serves all four controls, and the tool bar holds it twice, so a single deletion has
    // to clear five references.
    auto* images = new TImageList(form.get(), 16, 16);
    bar->SetImages(images);
    bar->SetHotImages(images);
    list->SetSmallImages(images);
    combo->SetImages(images);
    pages->SetImages(images);
    Process();
    // Shows that the window really had a list, so that the empty answer after the deletion means
    // something.
    EXPECT_TRUE(win::SendMessage(bar->Handle(), win::TB_GETIMAGELIST, 0, 0));
    // The controls stay alive, with their windows, and have to drop the list during this call.
    delete images;
    EXPECT_EQ(bar->Images(), nullptr);
    EXPECT_EQ(bar->HotImages(), nullptr);
    EXPECT_EQ(list->SmallImages(), nullptr);
    EXPECT_EQ(combo->Images(), nullptr);
    EXPECT_EQ(pages->Images(), nullptr);
    // The properties being null is not enough: the window keeps its own image list handle, which
    // must be reset as well. Zero means it has none.
    EXPECT_FALSE(win::SendMessage(bar->Handle(), win::TB_GETIMAGELIST, 0, 0));
    EXPECT_FALSE(win::SendMessage(list->Handle(), win::LVM_GETIMAGELIST, win::LVSIL_SMALL, 0));
    EXPECT_FALSE(win::SendMessage(combo->Handle(), win::CBEM_GETIMAGELIST, 0, 0));
    EXPECT_FALSE(win::SendMessage(pages->Handle(), win::TCM_GETIMAGELIST, 0, 0));
    // Repaints the form once more, so that drawing without the freed list is exercised too.
    form->Invalidate();
    Process();
}

}  // namespace
