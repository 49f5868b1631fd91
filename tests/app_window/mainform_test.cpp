// The main window headless: start-up with and without a settings file, the log switch, the port
// button against a missing port and a pseudo-terminal with a real request, closing, and the tree
// commands through the real tree view.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/frame_pict.h"
#include "app/frames_channel.h"
#include "app/frames_install.h"
#include "app/frames_system.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "framework/graphics/jpeg.h"
#include "platform/controls/combobox.h"
#include "platform/controls/dialog.h"
#include "skin/graphics/png_graphic.h"
#include "tests/app/app_test_support.h"
#include "tests/app_window/window_test_support.h"
#include "tests/support/idle_script.h"
#include "tests/support/win_support.h"

namespace {

using wintest::ReadFile;
using wintest::WriteFile;

struct Box {
    std::string caption;
    std::string text;
};

class MainFormTest : public qorvel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        scratch_ = std::make_unique<wintest::ScratchDir>();
        clock = std::make_unique<qorvel::test::TestClock>();
        fw::InitApplicationObjects();
        fw::Application->SetMainForm(nullptr);
        oldHook_ = win::SetDialogHook([this](win::HWND dlg) {
            if (!win::IsMessageBox(dlg)) {
                // A file dialog: the operator types `fileAnswer` and presses Enter, or cancels.
                fileDialogs.push_back(win::GetWindowTextString(dlg));
                if (fileAnswer.empty()) {
                    win::presenter::Key(win::VK_ESCAPE, true);
                    win::presenter::Key(win::VK_ESCAPE, false);
                    return;
                }
                // The name field starts with the given name: erase it, then type. The keys are left
                // to the dialog's own loop, which gives Enter to its default button.
                for (int i = 0; i < 64; ++i) {
                    win::presenter::Key(win::VK_BACK, true);
                    win::presenter::Key(win::VK_BACK, false);
                }
                win::presenter::TypeText(fileAnswer);
                win::presenter::Key(win::VK_RETURN, true);
                win::presenter::Key(win::VK_RETURN, false);
                return;
            }
            boxes.push_back({win::GetWindowTextString(dlg), win::MessageBoxText(dlg)});
            if (const win::HWND hint = win::FindWindow("THintWindow", nullptr);
                hint && win::IsWindowVisible(hint))
                hintShownWhenBox = true;
            const std::vector<int> buttons = win::MessageBoxButtons(dlg);
            win::EndDialog(dlg, answer ? answer : (buttons.empty() ? win::IDOK : buttons.front()));
        });
    }
    void TearDown() override {
        form.reset();
        // Frames that a test plugged in stay out of the next test.
        for (app::TFrameKind kind :
             {app::TFrameKind::Syst, app::TFrameKind::PPP, app::TFrameKind::DD, app::TFrameKind::DZO,
              app::TFrameKind::DP, app::TFrameKind::DT, app::TFrameKind::DDD, app::TFrameKind::DDZO})
            app::SetFrameFactory(kind, nullptr);
        win::SetDialogHook(oldHook_);
        scratch_.reset();
        clock.reset();
        WindowTest::TearDown();
    }

    app::TForm1* Create() {
        form.reset(new app::TForm1(nullptr, Path("qorvel.ini")));
        form->AfterConstruction();
        return form.get();
    }
    void ShowForm() {
        form->Show();
        Process();
    }
    static void Process() {
        fw::Application->ProcessMessages();
        qorvel::test::Pump();
        fw::Application->ProcessMessages();
    }
    std::string Path(const std::string& name) const { return scratch_->Path(name); }

    // The tree view's nodes, one line per node (two spaces per level, text, "@record").
    std::string TreeDump() const {
        std::string out;
        for (fw::TTreeNode* n = form->TreeView1->Items()->Count() ? form->TreeView1->Items()->Item(0)
                                                                  : nullptr;
             n != nullptr; n = n->GetNext()) {
            out += std::string(static_cast<std::size_t>(n->Level()) * 2, ' ') + n->Text();
            if (n->Data() != nullptr)
                out += "@" + std::to_string(static_cast<app::TChannelRec*>(n->Data()) - &app::Channels[0]);
            out += "\n";
        }
        return out;
    }
    fw::TTreeNode* NodeByText(const std::string& text) const {
        fw::TTreeNodes* items = form->TreeView1->Items();
        for (fw::TTreeNode* n = items->Count() ? items->Item(0) : nullptr; n != nullptr; n = n->GetNext())
            if (n->Text() == text) return n;
        return nullptr;
    }
    void ClickNode(const std::string& text) {
        fw::TTreeNode* n = NodeByText(text);
        ASSERT_NE(n, nullptr) << text;
        form->TreeView1->SetSelected(n);
        form->TreeView1Click(form->TreeView1);
    }

    // The screen point of a tree node's text, found the way a person finds it: by looking.
    win::POINT NodePoint(const std::string& text) const {
        fw::TTreeView* tv = form->TreeView1;
        for (int y = 1; y < tv->ClientHeight(); y += 2)
            for (int x = 4; x < tv->ClientWidth(); x += 6)
                if (fw::TTreeNode* n = tv->GetNodeAt(x, y); n != nullptr && n->Text() == text)
                    return qorvel::test::ClientPoint(tv->Handle(), x + 6, y);
        ADD_FAILURE() << "node " << text << " is not on the screen";
        return {0, 0};
    }
    static win::POINT Middle(fw::TControl* c) {
        return c->ClientToScreen(win::POINT{c->Width() / 2, c->Height() / 2});
    }
    // A main-menu item chosen: the command the menu sends to the window.
    void Menu(const char* name) {
        auto* item = dynamic_cast<fw::TMenuItem*>(form->FindComponent(name));
        ASSERT_NE(item, nullptr) << name;
        win::SendMessage(form->Handle(), win::WM_COMMAND, item->Command(), 0);
        Process();
    }

    std::unique_ptr<qorvel::test::TestClock> clock;
    std::unique_ptr<app::TForm1> form;
    std::vector<Box> boxes;
    bool hintShownWhenBox = false;
    int answer = 0;
    std::vector<std::string> fileDialogs;
    std::string fileAnswer;

private:
    std::unique_ptr<wintest::ScratchDir> scratch_;
    win::DialogHook oldHook_;
};

TEST_F(MainFormTest, StartsWithDefaultsWithoutSettingsFile) {
    Create();
    EXPECT_EQ(form->Left(), 128);
    EXPECT_EQ(form->Top(), 123);
    EXPECT_EQ(form->Width(), 1341);
    EXPECT_EQ(form->Height(), 733);
    EXPECT_EQ(form->Caption(), "Эмулятор протокола Велтра+(MODBUS RTU) Версия 1.2");
    EXPECT_EQ(app::AddrSlave, 80);
    EXPECT_EQ(app::PortName, "COM1");
    EXPECT_EQ(form->Timer1->Interval(), 100u);
    EXPECT_FALSE(form->Timer1->Enabled());
    ShowForm();
    EXPECT_TRUE(form->CheckBox1->Checked());
    EXPECT_TRUE(form->Panel5->Visible());
    EXPECT_EQ(TreeDump(), "Система\n");
    EXPECT_EQ(form->CurrentFrameKind(), app::TFrameKind::Pict);
    EXPECT_FALSE(form->Panel6->Visible());
    EXPECT_FALSE(form->Panel7->Visible());
    EXPECT_EQ(form->PortButtonColor(), app::kPortClosedColor);
    EXPECT_EQ(form->Label25->Caption(), "0");
    EXPECT_TRUE(boxes.empty());

    // The picture frame holds its JPEG at the size the frame panel shows it, stretched over the frame.
    auto* pict = dynamic_cast<app::TFramePict*>(form->CurrentFrame());
    ASSERT_NE(pict, nullptr);
    ASSERT_NE(pict->Image1, nullptr);
    auto* jpeg = dynamic_cast<fw::TJPEGImage*>(pict->Image1->Picture()->Graphic());
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->Width(), 1009);
    EXPECT_EQ(jpeg->Height(), 459);
    EXPECT_TRUE(pict->Image1->Stretch());
    EXPECT_EQ(pict->Parent(), form->Panel4);
    EXPECT_EQ(pict->Align(), fw::alClient);
}

TEST_F(MainFormTest, LoggingOffStartsWithTheLogHidden) {
    WriteFile(Path("qorvel.ini"), "[Система]\nEnableProt=0\n");
    Create();
    ShowForm();
    EXPECT_FALSE(form->CheckBox1->Checked());
    EXPECT_FALSE(form->Panel5->Visible());
    EXPECT_EQ(form->Panel4->Align(), fw::alClient);
    // The operator's first check shows the log.
    form->CheckBox1->SetChecked(true);
    Process();
    EXPECT_TRUE(form->Panel5->Visible());
    EXPECT_EQ(form->Panel4->Height(), 416);
    EXPECT_EQ(form->Panel4->Align(), fw::alTop);
    EXPECT_EQ(form->Splitter2->Top(), form->Panel4->Top() + 416);
    // The log fills the rest below the splitter.
    EXPECT_EQ(form->Panel5->Top(), form->Splitter2->Top() + form->Splitter2->Height());
    EXPECT_EQ(form->Panel5->Top() + form->Panel5->Height(), form->Panel3->ClientHeight() - 1);
    EXPECT_EQ(app::EnableProt, 0);  // the switch never changes the setting
    form->CheckBox1->SetChecked(false);
    EXPECT_FALSE(form->Panel5->Visible());
}

TEST_F(MainFormTest, StoredLayoutIsKeptWhenLoggingIsOn) {
    WriteFile(
        Path("qorvel.ini"),
        "[Form]\nTop=40\nLeft=50\nHeight=700\nWidth=1000\n[Panel4]\nTop=1\nLeft=1\nHeight=300\nWidth=700\n"
        "[Splitter2]\nTop=301\n[Panel5]\nTop=304\nLeft=1\nHeight=200\nWidth=700\n");
    Create();
    ShowForm();
    EXPECT_EQ(form->Left(), 50);
    EXPECT_EQ(form->Top(), 40);
    EXPECT_TRUE(form->Panel5->Visible());
    EXPECT_EQ(form->Panel4->Height(), 300);
    EXPECT_EQ(form->Panel4->Align(), fw::alTop);
    EXPECT_EQ(form->Splitter2->Top(), form->Panel4->Top() + 300);
    EXPECT_EQ(form->Panel5->Align(), fw::alClient);
}

TEST_F(MainFormTest, FramePanelGetsItsHeightBackWhenTheWindowGrowsAgain) {
    WriteFile(
        Path("qorvel.ini"),
        "[Form]\nTop=40\nLeft=50\nHeight=700\nWidth=1000\n[Panel4]\nTop=1\nLeft=1\nHeight=300\nWidth=700\n"
        "[Splitter2]\nTop=301\n[Panel5]\nTop=304\nLeft=1\nHeight=200\nWidth=700\n");
    Create();
    ShowForm();
    ASSERT_EQ(form->Panel4->Height(), 300);
    form->SetBounds(50, 40, 1000, 300);
    Process();
    const int squeezed = form->Panel4->Height();
    EXPECT_LT(squeezed, 300);
    EXPECT_GE(form->Panel5->Height(), app::kMinLogPanelHeight);
    form->SetBounds(50, 40, 1000, 350);
    Process();
    EXPECT_GT(form->Panel4->Height(), squeezed) << "a little more room gives a little more height";
    form->SetBounds(50, 40, 1000, 900);
    Process();
    EXPECT_EQ(form->Panel4->Height(), 300) << "the height the operator had comes back, no more";
    // A height the splitter set while the window was small is the one kept afterwards.
    form->SetBounds(50, 40, 1000, 300);
    Process();
    form->Panel4->SetHeight(form->Panel4->Height() - 20);
    const int dragged = form->Panel4->Height();
    form->SetBounds(50, 40, 1000, 900);
    Process();
    EXPECT_EQ(form->Panel4->Height(), dragged);
}

// A frame panel stored as high as the screen (the settings accept any height the screen holds)
// would leave the protocol log no room at all, and closing would store that again: the log keeps
// its least height on screen and in the stored layout.
TEST_F(MainFormTest, AFramePanelAsHighAsTheScreenLeavesTheLogItsLeastHeight) {
    const int screen = win::GetSystemMetrics(win::SM_CYVIRTUALSCREEN);
    WriteFile(Path("qorvel.ini"),
              "[Form]\nTop=40\nLeft=50\nHeight=700\nWidth=1000\n[Panel4]\nTop=1\nLeft=1\nHeight=" +
                  std::to_string(screen) +
                  "\nWidth=700\n[Splitter2]\nTop=301\n[Panel5]\nTop=304\nLeft=1\nHeight=200\nWidth=700\n");
    Create();
    ShowForm();
    ASSERT_TRUE(form->Panel5->Visible());
    EXPECT_GE(form->Panel5->Height(), app::kMinLogPanelHeight);
    EXPECT_LE(form->Panel5->Top() + form->Panel5->Height(), form->Panel3->ClientHeight());
    form->Close();
    Process();
    const app::TAppSettings back = app::ReadSettingsFile(Path("qorvel.ini"));
    EXPECT_LE(back.Panel4.Height + form->Splitter2->Height() + app::kMinLogPanelHeight,
              form->Panel3->ClientHeight());
    // Loaded again, the stored layout shows the log as it was left.
    form.reset();
    Create();
    ShowForm();
    EXPECT_GE(form->Panel5->Height(), app::kMinLogPanelHeight);
}

TEST_F(MainFormTest, WindowOffScreenIsBroughtBack) {
    WriteFile(Path("qorvel.ini"), "[Form]\nTop=5000\nLeft=-9000\nHeight=20\nWidth=30\n");
    Create();
    const win::RECT area = fw::Screen->WorkAreaRect();
    EXPECT_GE(form->Left(), area.left);
    EXPECT_GE(form->Top(), area.top);
    EXPECT_LE(form->Left() + form->Width(), area.right);
    EXPECT_LE(form->Top() + form->Height(), area.bottom);
    EXPECT_GE(form->Width(), app::kMinWindowWidth);
    EXPECT_GE(form->Height(), app::kMinWindowHeight);
}

// Sizes no screen holds (an edited or damaged file) take their defaults: the window lays out, and
// closing writes back a layout that fits.
TEST_F(MainFormTest, HugeStoredSizesTakeTheirDefaults) {
    WriteFile(
        Path("qorvel.ini"),
        "[Form]\nTop=10\nLeft=10\nHeight=2147483647\nWidth=2147483647\n"
        "[Panel4]\nTop=1\nLeft=1\nHeight=2147483647\nWidth=2147483000\n"
        "[Splitter2]\nTop=2147483647\n[Panel5]\nTop=-2147483648\nLeft=1\nHeight=2147483647\nWidth=700\n");
    Create();
    ShowForm();
    const app::TAppSettings def;
    const win::RECT area = fw::Screen->WorkAreaRect();
    EXPECT_LE(form->Width(), area.right - area.left);
    EXPECT_LE(form->Height(), area.bottom - area.top);
    EXPECT_LE(form->Panel4->Height(), form->Panel3->Height());
    EXPECT_GE(form->Panel5->Top(), form->Panel4->Top() + form->Panel4->Height());
    EXPECT_LE(form->Panel5->Top() + form->Panel5->Height(), form->Panel3->Height());
    form->Close();
    Process();
    const app::TAppSettings back = app::ReadSettingsFile(Path("qorvel.ini"));
    EXPECT_LE(back.Panel4.Height, def.Panel4.Height);
    EXPECT_LE(back.Form.Height, area.bottom - area.top);
}

// A configuration that does not load at start leaves the tree with its root only, and the log
// says once which file it looked for and why (also with frame logging off).
TEST_F(MainFormTest, ConfigurationThatDoesNotLoadAtStartSaysWhyOnce) {
    std::filesystem::create_directory(Path("folder.dat"));
    ASSERT_EQ(::mkfifo(Path("pipe.dat").c_str(), 0600), 0);
    const std::string tail =
        ". Каналов нет: добавьте их и сохраните командой «Файл» → «Сохранить конфигурацию».";
    const struct {
        std::string settings;
        std::string line;
    } cases[] = {
        {"", "Конфигурация не загружена: файл «" + Path("conf.dat") + "» не найден" + tail},
        {"[Система]\nLastConf=" + Path("missing.dat") + "\nEnableProt=0\n",
         "Конфигурация не загружена: файл «" + Path("missing.dat") + "» не найден" + tail},
        {"[Система]\nLastConf=./folder.dat\n",
         "Конфигурация не загружена: файл «" + Path("folder.dat") + "» не прочитан (это папка)" + tail},
        {"[Система]\nLastConf=pipe.dat\n", "Конфигурация не загружена: файл «" + Path("pipe.dat") +
                                               "» не прочитан (это не обычный файл)" + tail},
    };
    for (const auto& c : cases) {
        WriteFile(Path("qorvel.ini"), c.settings);
        app::ResetModuleState();
        Create();
        ShowForm();
        int said = 0;
        for (int i = 0; i < form->Memo1->Lines()->Count(); ++i) {
            const std::string line = form->Memo1->Lines()->Get(i);
            if (line.rfind("Конфигурация", 0) == 0) {
                ++said;
                EXPECT_EQ(line, c.line);
            }
        }
        EXPECT_EQ(said, 1) << c.settings;
        EXPECT_EQ(TreeDump(), "Система\n");
        form.reset();
    }

    // A configuration that loads says nothing.
    app::ResetModuleState();
    app::Channels[0].Number = 1;
    ASSERT_TRUE(app::SaveConfiguration(Path("conf.dat")));
    WriteFile(Path("qorvel.ini"), "");
    app::ResetModuleState();
    Create();
    ShowForm();
    EXPECT_EQ(form->Memo1->Lines()->Text().find("Конфигурация"), std::string::npos);
    EXPECT_EQ(TreeDump(), "Система\n  Канал 1@0\n");
}

TEST_F(MainFormTest, PortButtonWithAMissingPort) {
    WriteFile(Path("qorvel.ini"), "[Система]\nCOM=/dev/qorvel-no-such-port\nEnableProt=0\n");
    Create();
    ShowForm();
    form->Memo1->Lines()->Clear();
    form->Shape1MouseDown(form->Shape1, fw::mbRight, 0, 5, 5);
    Process();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string said =
        "Ошибка открытия порта «/dev/qorvel-no-such-port»: нет такого файла или устройства";
    EXPECT_EQ(boxes[0].text, said);
    // The log keeps it after the box is gone, with logging off as well.
    EXPECT_EQ(form->Memo1->Lines()->Text(), said + "\r\n");
    EXPECT_EQ(form->PortButtonColor(), app::kPortClosedColor);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(app::PortHandle, nullptr);
}

// The port button's hint goes away when the button is pressed, before the message box of a port
// that cannot be opened shows.
TEST_F(MainFormTest, PressingThePortButtonTakesItsHintAway) {
    WriteFile(Path("qorvel.ini"), "[Система]\nCOM=/dev/qorvel-no-such-port\n");
    Create();
    ShowForm();
    auto hintShown = [] {
        const win::HWND hint = win::FindWindow("THintWindow", nullptr);
        return hint != nullptr && win::IsWindowVisible(hint);
    };
    qorvel::test::MoveMouse(Middle(form->Shape1));
    Process();
    clock->Advance(fw::Application->HintPause() + 50);
    Process();
    ASSERT_TRUE(hintShown()) << "the hint of the port button";
    qorvel::test::Click(Middle(form->Shape1));
    Process();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(app::kPortOpenError, 0), 0u) << boxes[0].text;
    EXPECT_FALSE(hintShownWhenBox);
    EXPECT_FALSE(hintShown());
}

// The program's icon (a tank with its level and gauge) shows in the title bar, and a click on it
// opens the window menu.
TEST_F(MainFormTest, TitleBarShowsTheProgramIconThatOpensTheWindowMenu) {
    Create();
    ShowForm();
    const win::HWND h = form->Handle();
    ASSERT_NE(win::SendMessage(h, win::WM_GETICON, win::ICON_SMALL, 0), 0);
    ASSERT_NE(win::SendMessage(h, win::WM_GETICON, win::ICON_BIG, 0), 0);
    win::RECT wr;
    win::GetWindowRect(h, &wr);
    // The icon slot: the caption's points that hit-test as the window menu.
    std::vector<win::POINT> slot;
    for (int y = wr.top; y < wr.top + 40; ++y)
        for (int x = wr.left; x < wr.left + 40; ++x)
            if (win::SendMessage(h, win::WM_NCHITTEST, 0,
                                 win::MAKELPARAM(static_cast<win::WORD>(x), static_cast<win::WORD>(y))) ==
                win::HTSYSMENU)
                slot.push_back({x, y});
    ASSERT_FALSE(slot.empty());
    int liquid = 0;  // the icon's liquid colour
    for (const win::POINT& p : slot)
        liquid += qorvel::test::WindowPixel(h, p.x - wr.left, p.y - wr.top) == win::RGB(30, 120, 210);
    EXPECT_GT(liquid, 10);

    bool menuOpen = false;
    qorvel::test::Script script;
    script.Then([&] {
        menuOpen = win::InMenuLoop();
        qorvel::test::PressKey(win::VK_ESCAPE);
    });
    qorvel::test::Click(slot[slot.size() / 2]);
    Process();
    EXPECT_TRUE(menuOpen);
    EXPECT_FALSE(win::InMenuLoop());
    EXPECT_TRUE(win::IsWindowVisible(h));
}

TEST_F(MainFormTest, PortButtonServesAMasterOverAPseudoTerminal) {
    apptest::PtyPair pty;
    WriteFile(Path("qorvel.ini"), "[Система]\nCOM=" + pty.path() + "\nAddrSlave=80\n");
    Create();
    ShowForm();
    form->Shape1MouseDown(form->Shape1, fw::mbLeft, 0, 5, 5);
    Process();
    ASSERT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_EQ(form->PortButtonColor(), app::kPortOpenColor);
    EXPECT_TRUE(form->Timer1->Enabled());

    // Nothing arrived: a tick shows the idle colour.
    clock->Advance(100);
    EXPECT_EQ(form->Shape2->Brush()->Color(), static_cast<fw::TColor>(app::kIndicatorIdle));

    // Function 08 echoes; the timer's tick answers and logs both frames.
    const apptest::Bytes request = apptest::WithCrc({0x50, 0x08, 0x00, 0x00, 0x12, 0x34});
    pty.Send(request);
    apptest::Bytes reply;
    for (int i = 0; i < 50 && reply.size() < request.size(); ++i) {
        clock->Advance(100);
        const apptest::Bytes got = pty.Receive(request.size() - reply.size(), 20);
        reply.insert(reply.end(), got.begin(), got.end());
    }
    EXPECT_EQ(reply, request);
    EXPECT_EQ(form->Shape2->Brush()->Color(), static_cast<fw::TColor>(app::kIndicatorReceived));
    const std::string log = form->Memo1->Lines()->Text();
    EXPECT_NE(log.find("Длина=08 "), std::string::npos) << log;
    EXPECT_NE(log.find("50 08 00 00 12 34 "), std::string::npos) << log;
    EXPECT_TRUE(form->Timer1->Enabled());

    form->Shape1MouseDown(form->Shape1, fw::mbLeft, 0, 5, 5);
    EXPECT_EQ(form->PortButtonColor(), app::kPortClosedColor);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(app::PortHandle, nullptr);
}

// The line goes away while the port is open: the next tick closes the port, logs which port
// closed and why, and shows the port closed, so that one press opens the port again once a line
// is back.
TEST_F(MainFormTest, VanishedLineClosesThePortAndOnePressReopens) {
    auto pty = std::make_unique<apptest::PtyPair>();
    WriteFile(Path("qorvel.ini"), "[Система]\nCOM=" + pty->path() + "\n");
    Create();
    ShowForm();
    form->Shape1MouseDown(form->Shape1, fw::mbLeft, 0, 5, 5);
    ASSERT_EQ(form->PortButtonColor(), app::kPortOpenColor);
    form->Memo1->Lines()->Clear();

    pty->CloseMaster();
    clock->Advance(100);
    Process();
    EXPECT_EQ(app::PortHandle, nullptr);
    EXPECT_EQ(form->PortButtonColor(), app::kPortClosedColor);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->Shape2->Brush()->Color(), static_cast<fw::TColor>(app::kIndicatorClosed));
    EXPECT_EQ(form->Memo1->Lines()->Text(),
              "Порт «" + pty->path() +
                  "» закрыт (линия разорвана: устройство отключено или другой конец закрыт). Кнопка порта "
                  "откроет его снова, когда линия вернётся.\r\n");
    clock->Advance(500);  // no more ticks: nothing more is logged
    EXPECT_EQ(form->Memo1->Lines()->Count(), 1);

    pty = std::make_unique<apptest::PtyPair>();  // the line is back (here under a new name)
    app::PortName = pty->path();
    form->Shape1MouseDown(form->Shape1, fw::mbLeft, 0, 5, 5);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->PortButtonColor(), app::kPortOpenColor);
    EXPECT_NE(app::PortHandle, nullptr);
    EXPECT_TRUE(form->Timer1->Enabled());
}

// A port the system does not list (a pseudo-terminal, an adapter, "COM7") shows in the system
// frame's port field as the window shows it, and stays the chosen port.
TEST_F(MainFormTest, SystemFrameShowsAnUnlistedPort) {
    WriteFile(Path("qorvel.ini"), "[Система]\nCOM=/dev/pts/77\n");
    // The real system frame, filled as the window fills it before placing it.
    app::SetFrameFactory(app::TFrameKind::Syst, [](fw::TComponent* owner, int, int) -> fw::TFrame* {
        auto* f = new app::TFrameSyst(owner);
        f->Fill();
        return f;
    });
    Create();
    ShowForm();
    ClickNode("Система");
    Process();
    auto* combo = dynamic_cast<fw::TComboBox*>(form->CurrentFrame()->FindComponent("ComboBox1"));
    ASSERT_NE(combo, nullptr);
    win::COMBOBOXINFO info;
    ASSERT_TRUE(win::GetComboBoxInfo(combo->Handle(), &info));
    EXPECT_EQ(win::GetWindowTextString(info.hwndItem), "/dev/pts/77");
    EXPECT_EQ(combo->Text(), "/dev/pts/77");
    auto* syst = dynamic_cast<app::TFrameSyst*>(form->CurrentFrame());
    ASSERT_NE(syst, nullptr);
    syst->BitBtn1Click(syst->BitBtn1);
    EXPECT_EQ(app::PortName, "/dev/pts/77");
    EXPECT_EQ(win::GetWindowTextString(info.hwndItem), "/dev/pts/77");
}

// An idle tick with the port open changes only the indicator: only its rectangle is repainted.
TEST_F(MainFormTest, IdleTickRepaintsOnlyTheIndicator) {
    apptest::PtyPair pty;
    WriteFile(Path("qorvel.ini"), "[Система]\nCOM=" + pty.path() + "\n");
    Create();
    ShowForm();
    form->Shape1MouseDown(form->Shape1, fw::mbLeft, 0, 5, 5);
    clock->Advance(100);
    Process();
    ASSERT_EQ(form->Shape2->Brush()->Color(), static_cast<fw::TColor>(app::kIndicatorIdle));
    std::vector<win::HWND> all{form->Handle()};
    for (std::size_t i = 0; i < all.size(); ++i)
        for (win::HWND c = win::GetWindow(all[i], win::GW_CHILD); c != nullptr;
             c = win::GetWindow(c, win::GW_HWNDNEXT))
            all.push_back(c);
    for (win::HWND h : all) win::ValidateRect(h, nullptr);
    form->Timer1Timer(form->Timer1);  // one idle tick
    win::RECT update{};
    EXPECT_TRUE(win::GetUpdateRect(form->Panel1->Handle(), &update, win::FALSE));
    EXPECT_EQ(update, form->Shape2->BoundsRect());
    for (win::HWND h : all) {
        if (h == form->Panel1->Handle()) continue;
        EXPECT_FALSE(win::GetUpdateRect(h, nullptr, win::FALSE)) << win::GetClassNameString(h);
    }
}

// The probe frame in a window made small scrolls; its scroll bars are drawn where the frame's
// controls reach under them (the bars' shaft and the corner between them show the system colours).
TEST_F(MainFormTest, SmallWindowDrawsTheFrameScrollBars) {
    app::InstallFrameFactories();
    Create();
    ShowForm();
    Menu("N2");
    ClickNode("Канал 1");
    Process();
    form->SetBounds(20, 20, 700, 450);
    Process();
    fw::TFrame* frame = form->CurrentFrame();
    ASSERT_NE(frame, nullptr);
    const win::HWND h = frame->Handle();
    ASSERT_TRUE(frame->VertScrollBar()->IsScrollBarVisible());
    ASSERT_TRUE(frame->HorzScrollBar()->IsScrollBarVisible());
    win::RECT wr, cr;
    win::GetWindowRect(h, &wr);
    win::GetClientRect(h, &cr);
    const int width = wr.right - wr.left, height = wr.bottom - wr.top;
    const auto shot = qorvel::test::CaptureWindow(h);
    // The corner square between the bars, and the middle line of each bar's shaft (between the arrows).
    const win::COLORREF face = win::GetSysColor(win::COLOR_3DFACE);
    EXPECT_EQ(shot.At(width - 4, height - 4), face);
    int black = 0;
    for (int y = 20; y < cr.bottom - 20; ++y) black += shot.At(width - 2, y) == 0 ? 1 : 0;
    for (int x = 20; x < cr.right - 20; ++x) black += shot.At(x, height - 2) == 0 ? 1 : 0;
    EXPECT_EQ(black, 0);
    if (black != 0) qorvel::test::SaveSnapshot("probe_frame_small", shot);
}

TEST_F(MainFormTest, ClosingClosesThePortAndWritesTheSettings) {
    apptest::PtyPair pty;
    WriteFile(Path("qorvel.ini"), "[Система]\nCOM=" + pty.path() + "\nSec2=99\n");
    Create();
    ShowForm();
    form->Shape1MouseDown(form->Shape1, fw::mbLeft, 0, 5, 5);
    ASSERT_NE(app::PortHandle, nullptr);
    form->SetBounds(60, 70, 1100, 650);
    app::ConfFileName = "other.dat";
    form->N8Click(nullptr);  // "Выход"
    Process();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(app::PortHandle, nullptr);
    EXPECT_EQ(form->PortButtonColor(), app::kPortClosedColor);
    EXPECT_TRUE(boxes.empty());
    const std::string text = wintest::IniLines(ReadFile(Path("qorvel.ini")));
    const std::string expectedStart = "[Система]\nCOM=" + pty.path() + "\nSec2=99\nLastConf=other.dat\n";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart) << text;
    const std::size_t formAt = text.find("[Form]\nTop=70\nLeft=60\nHeight=650\nWidth=1100\n[Panel5]\nTop=");
    EXPECT_NE(formAt, std::string::npos) << text;
    EXPECT_NE(text.find("[Splitter2]\nTop="), std::string::npos) << text;
    const app::TAppSettings back = app::ReadSettingsFile(Path("qorvel.ini"));
    EXPECT_EQ(back.Panel4.Height, form->Panel4->Height());
    EXPECT_EQ(back.Splitter2Top, form->Splitter2->Top());
}

// Channels made in the window and not saved: leaving asks whether to save them. Yes saves through
// the configuration file's safe replacement and closes, No closes without saving, Cancel keeps the
// window; a save that fails keeps it too. A configuration that matches its file asks nothing.
TEST_F(MainFormTest, LeavingWithUnsavedChannelsAsksToSaveThem) {
    const struct {
        int answer;
        std::string confFile;  // "" : conf.dat in the scratch folder
        bool closes;
        bool saved;
    } cases[] = {
        {win::IDYES, "", true, true},
        {win::IDNO, "", true, false},
        {win::IDCANCEL, "", false, false},
        {win::IDYES, "no_such_dir/conf.dat", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        std::filesystem::remove(Path("conf.dat"));
        const std::string conf = c.confFile.empty() ? Path("conf.dat") : Path(c.confFile);
        WriteFile(Path("qorvel.ini"), "[Система]\nLastConf=" + conf + "\n");
        app::ResetModuleState();
        Create();
        ShowForm();
        Menu("N2");  // "Добавить канал"
        Menu("N2");
        boxes.clear();
        answer = c.answer;
        Menu("N8");  // "Выход"
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, app::kSaveOnExitCaption);
        EXPECT_EQ(boxes[0].text, app::SaveOnExitQuestion(conf));
        EXPECT_NE(boxes[0].text.find("Сохранить конфигурацию перед выходом?"), std::string::npos);
        EXPECT_EQ(form->Visible(), !c.closes);
        EXPECT_EQ(std::filesystem::exists(conf), c.saved);
        if (c.saved) {
            EXPECT_EQ(boxes.size(), 1u);
            // The next start comes up with both channels.
            form.reset();
            app::ResetModuleState();
            Create();
            ShowForm();
            EXPECT_EQ(TreeDump(), "Система\n  Канал 1@0\n  Канал 2@1\n");
            boxes.clear();
            Menu("N8");  // nothing changed since: no question
            EXPECT_TRUE(boxes.empty()) << boxes[0].text;
            EXPECT_FALSE(form->Visible());
        }
        if (!c.confFile.empty()) {
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1].text, std::string(app::kSaveErrorMessage) + " «" + conf + "»");
        }
        form.reset();
    }
}

TEST_F(MainFormTest, UnwritableSettingsStillLetTheWindowClose) {
    form.reset(new app::TForm1(nullptr, Path("no_such_dir/qorvel.ini")));
    form->AfterConstruction();
    ShowForm();
    form->Close();
    Process();
    EXPECT_FALSE(form->Visible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("no_such_dir/qorvel.ini"), std::string::npos) << boxes[0].text;
}

TEST_F(MainFormTest, TreeCommandsThroughTheTreeView) {
    app::TChannelRec file[2] = {};
    file[0].Number = 1;
    file[0].ChannelType = app::ctPPP;
    file[0].DTCount = 2;
    file[1].Number = 2;
    file[1].Index = 1;
    file[1].ChannelType = app::ctDZOGroup;
    file[1].DZOCount = 1;
    {
        std::ofstream out(Path("conf.dat"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(file), sizeof file);
    }
    Create();
    ShowForm();
    EXPECT_EQ(TreeDump(),
              "Система\n  Канал 1@0\n    Датчики температуры\n      ДТ1@0\n      ДТ2@0\n"
              "  Канал 2@1\n    Датчики ДЗО\n      ДЗО1@1\n");
    EXPECT_EQ(form->Label25->Caption(), "2");

    form->N2Click(nullptr);
    EXPECT_EQ(TreeDump().substr(TreeDump().rfind("  Канал")), "  Канал 3@2\n");

    ClickNode("Канал 1");
    EXPECT_EQ(form->CurrentFrameKind(), app::TFrameKind::PPP);
    EXPECT_TRUE(form->Panel6->Visible());
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 0);
    ClickNode("ДТ2");
    EXPECT_EQ(form->CurrentFrameKind(), app::TFrameKind::DT);
    ClickNode("Датчики ДЗО");
    EXPECT_EQ(form->CurrentFrameKind(), app::TFrameKind::Pict);
    ClickNode("Система");
    EXPECT_EQ(form->CurrentFrameKind(), app::TFrameKind::Syst);

    // A type change answered with Cancel keeps the probe.
    ClickNode("Канал 1");
    answer = win::IDCANCEL;
    form->RadioGroup1->SetItemIndex(1);
    Process();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Изменить тип канала?  ");
    EXPECT_EQ(boxes[0].caption, "ВНИМАНИЕ!!!");
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(app::Channels[0].ChannelType, app::ctPPP);

    // Save through the dialog, then load another file through it.
    fileAnswer = Path("saved.dat");
    form->N7Click(nullptr);
    EXPECT_EQ(ReadFile(Path("saved.dat")).size(), sizeof app::Channels);
    EXPECT_EQ(app::ConfFileName, Path("saved.dat"));
    app::TChannelRec one[1] = {};
    one[0].Number = 1;
    one[0].ChannelType = app::ctDDGroup;
    one[0].DDCount = 1;
    {
        std::ofstream out(Path("one.dat"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(one), sizeof one);
    }
    fileAnswer = Path("one.dat");
    form->N6Click(nullptr);
    EXPECT_EQ(fileDialogs.size(), 2u);
    EXPECT_EQ(TreeDump(), "Система\n  Канал 1@0\n    Датчики давления\n      ДД1@0\n");
    EXPECT_EQ(app::ConfFileName, Path("one.dat"));
    // A cancelled dialog changes nothing.
    fileAnswer.clear();
    form->N6Click(nullptr);
    EXPECT_EQ(app::ConfFileName, Path("one.dat"));
    form->N3Click(nullptr);  // nothing selected after the load: no copy
    EXPECT_EQ(app::ChannelCount, 1);
    form->N2Click(nullptr);
    form->N2Click(nullptr);

    // Delete-last with channel 3 selected, then delete all.
    ClickNode("Канал 3");
    form->N4Click(nullptr);
    EXPECT_EQ(NodeByText("Канал 3"), nullptr) << TreeDump();
    EXPECT_EQ(form->CurrentFrameKind(), app::TFrameKind::Pict);
    form->N5Click(nullptr);
    EXPECT_EQ(TreeDump(), "Система\n");
    EXPECT_EQ(app::ChannelCount, 0);
}

// The mouse wheel turns the frame under the mouse, not the window with the focus: with the tree
// focused the probe frame scrolls (also over one of its lists, whose choice stays), and with a
// field of the frame focused the tree scrolls.
TEST_F(MainFormTest, WheelTurnsWhatIsUnderTheMouse) {
    WriteFile(Path("qorvel.ini"),
              "[Система]\nLastConf=" + Path("none.dat") +
                  "\n[Form]\nTop=10\nLeft=10\nHeight=600\nWidth=900\n[Panel4]\nHeight=250\n");
    skin::PNGUnitStartup();
    app::InstallFrameFactories();
    Create();
    ShowForm();
    for (int i = 0; i < 40; ++i) form->N2Click(nullptr);
    Process();
    qorvel::test::Click(NodePoint("Канал 1"));
    Process();
    auto* ppp = dynamic_cast<app::TFramePPP*>(form->CurrentFrame());
    ASSERT_NE(ppp, nullptr);
    ASSERT_TRUE(ppp->VertScrollBar()->IsScrollBarVisible()) << "the frame is taller than its panel";
    ASSERT_TRUE(form->TreeView1->Focused());
    fw::TTreeNode* treeTop = form->TreeView1->TopItem();
    const int down = -win::WHEEL_DELTA;  // one notch toward the operator

    win::presenter::MouseWheel(down, ppp->ClientToScreen(win::POINT{ppp->ClientWidth() / 2, 40}));
    Process();
    const int scrolled = ppp->VertScrollBar()->Position();
    EXPECT_GT(scrolled, 0) << "the frame under the mouse scrolled";
    EXPECT_EQ(form->TreeView1->TopItem(), treeTop) << "the focused tree did not";

    fw::TComboBox* list = ppp->Values[app::pvLevel].Status;
    const int choice = list->ItemIndex();
    win::presenter::MouseWheel(down, Middle(list));
    Process();
    EXPECT_GT(ppp->VertScrollBar()->Position(), scrolled) << "over a list the frame scrolls";
    EXPECT_EQ(list->ItemIndex(), choice) << "and the list keeps its choice";

    ppp->Edit32->SetFocus();
    Process();
    ASSERT_TRUE(ppp->Edit32->Focused());
    const int frameAt = ppp->VertScrollBar()->Position();
    win::presenter::MouseWheel(down, Middle(form->TreeView1));
    Process();
    EXPECT_NE(form->TreeView1->TopItem(), treeTop) << "the tree under the mouse scrolled";
    EXPECT_EQ(ppp->VertScrollBar()->Position(), frameAt);
}

// The sensor counts take no typing: each count field says so in its hint, which shows when the
// mouse rests on the field; typed keys leave the count as it was, and its arrows change it.
TEST_F(MainFormTest, CountFieldsSayTheyChangeOnlyByTheirArrows) {
    app::TChannelRec file[3] = {};
    const int types[] = {app::ctPPP, app::ctDDGroup, app::ctDZOGroup};
    for (int i = 0; i < 3; ++i) {
        file[i].Number = i + 1;
        file[i].Index = i;
        file[i].ChannelType = types[i];
    }
    WriteFile(Path("conf.dat"), std::string(reinterpret_cast<const char*>(file), sizeof file));
    WriteFile(Path("qorvel.ini"), "[Система]\nLastConf=" + Path("conf.dat") + "\n");
    skin::PNGUnitStartup();
    app::InstallFrameFactories();
    Create();
    ShowForm();
    const struct {
        const char* node;
        const char* field;  // "Число ДТ", "Число ДП", the group's sensor count
        int max;
    } cases[] = {
        {"Канал 1", "Edit2", 21}, {"Канал 1", "Edit3", 5}, {"Канал 2", "Edit1", 9}, {"Канал 3", "Edit1", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + c.field);
        qorvel::test::Click(NodePoint(c.node));
        Process();
        ASSERT_NE(form->CurrentFrame(), nullptr);
        auto* edit = dynamic_cast<fw::TEdit*>(form->CurrentFrame()->FindComponent(c.field));
        ASSERT_NE(edit, nullptr);
        const std::string hint = "Меняется только стрелками справа, от 0 до " + std::to_string(c.max) +
                                 "; ввод с клавиатуры не принимается";
        EXPECT_EQ(edit->Hint(), hint);

        qorvel::test::MoveMouse(Middle(edit));
        Process();
        clock->Advance(fw::Application->HintPause() + 50);
        Process();
        const win::HWND shown = win::FindWindow("THintWindow", nullptr);
        ASSERT_TRUE(shown != nullptr && win::IsWindowVisible(shown));
        EXPECT_EQ(win::GetWindowTextString(shown), hint);

        qorvel::test::Click(Middle(edit));
        const std::string before = edit->Text();
        qorvel::test::TypeText("7");
        qorvel::test::PressKey(win::VK_BACK);
        Process();
        EXPECT_EQ(edit->Text(), before);
        auto* spin = dynamic_cast<fw::TUpDown*>(
            form->CurrentFrame()->FindComponent(std::string("UpDown") + std::string(c.field).substr(4)));
        ASSERT_NE(spin, nullptr);
        qorvel::test::Click(spin->ClientToScreen(win::POINT{spin->Width() / 2, 3}));
        Process();
        EXPECT_EQ(edit->Text(), std::to_string(std::stoi(before) + 1));
        qorvel::test::MoveMouse({0, 0});
        Process();
    }
}

// A short session with the operator's own input: menu commands, clicks on the tree, keys typed
// into the probe frame, the Apply button, the port button, and "Выход".
TEST_F(MainFormTest, OperatorSessionWithInjectedInput) {
    apptest::PtyPair pty;
    WriteFile(Path("qorvel.ini"), "[Система]\nCOM=" + pty.path() + "\nLastConf=" + Path("none.dat") + "\n");
    skin::PNGUnitStartup();
    app::InstallFrameFactories();
    Create();
    ShowForm();
    Menu("N2");  // "Добавить канал"
    Menu("N2");
    EXPECT_EQ(TreeDump(), "Система\n  Канал 1@0\n  Канал 2@1\n");

    qorvel::test::Click(NodePoint("Канал 2"));
    Process();
    ASSERT_EQ(form->CurrentFrameKind(), app::TFrameKind::PPP);
    EXPECT_EQ(form->CurrentFrameRecord(), 1);
    auto* ppp = dynamic_cast<app::TFramePPP*>(form->CurrentFrame());
    ASSERT_NE(ppp, nullptr);
    EXPECT_EQ(ppp->Values[app::pvLevel].Edit->Text(), "679.80");

    // The level field, emptied and typed into: the second '.' is swallowed.
    fw::TEdit* level = ppp->Values[app::pvLevel].Edit;
    qorvel::test::Click(Middle(level));
    level->SetText("");
    qorvel::test::TypeText("12.5.3");
    Process();
    EXPECT_EQ(level->Text(), "12.53");
    // Two temperature sensors through the spin button, then Apply.
    qorvel::test::Click(ppp->UpDown2->ClientToScreen(win::POINT{ppp->UpDown2->Width() / 2, 3}));
    qorvel::test::Click(ppp->UpDown2->ClientToScreen(win::POINT{ppp->UpDown2->Width() / 2, 3}));
    Process();
    EXPECT_EQ(ppp->Edit2->Text(), "2");
    qorvel::test::Click(Middle(form->BitBtn1));
    Process();
    EXPECT_EQ(app::Channels[1].ChannelType, app::ctPPP);
    EXPECT_FLOAT_EQ(app::Channels[1].PPP.Values[app::pvLevel].Value, 12.53f);
    EXPECT_EQ(app::Channels[1].DTCount, 2);
    EXPECT_EQ(TreeDump(),
              "Система\n  Канал 1@0\n  Канал 2@1\n    Датчики температуры\n      ДТ1@1\n      ДТ2@1\n");

    // "Копировать канал" right after the spin clicks copies (it does not rebuild).
    qorvel::test::Click(NodePoint("Канал 2"));
    Menu("N3");
    EXPECT_NE(TreeDump().find("  Канал 3@2\n    Датчики температуры\n      ДТ1@2\n      ДТ2@2\n"),
              std::string::npos)
        << TreeDump();

    // The sensor node shows its frame.
    qorvel::test::Click(NodePoint("ДТ2"));
    Process();
    EXPECT_EQ(form->CurrentFrameKind(), app::TFrameKind::DT);
    EXPECT_EQ(form->CurrentFrameSensor(), 1);

    // The port button opens the line; a second press closes it.
    qorvel::test::Click(Middle(form->Shape1));
    Process();
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_EQ(form->PortButtonColor(), app::kPortOpenColor);
    EXPECT_TRUE(form->Timer1->Enabled());
    qorvel::test::Click(Middle(form->Shape1));
    Process();
    EXPECT_EQ(form->PortButtonColor(), app::kPortClosedColor);
    EXPECT_FALSE(form->Timer1->Enabled());

    // "Выход" closes the window and writes the settings (the channels are left unsaved).
    qorvel::test::Click(Middle(form->Shape1));
    answer = win::IDNO;
    Menu("N8");
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(app::PortHandle, nullptr);
    const std::string text = wintest::IniLines(ReadFile(Path("qorvel.ini")));
    EXPECT_NE(text.find("COM=" + pty.path() + "\n"), std::string::npos) << text;
    EXPECT_NE(
        text.find("[Form]\nTop=" + std::to_string(form->Top()) + "\nLeft=" + std::to_string(form->Left())),
        std::string::npos)
        << text;
}

}  // namespace
