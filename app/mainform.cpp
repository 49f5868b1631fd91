#include "app/mainform.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "app/frame_pict.h"
#include "app/frames_channel.h"
#include "app/messages.h"
#include "app/state.h"
#include "framework/rtl/formstream.h"
#include "platform/controls/dialog.h"
#include "platform/sys/resources.h"

namespace app {

namespace {

std::array<TFrameFactory, static_cast<std::size_t>(TFrameKind::Pict) + 1> gFactories{};

bool HasFactory(TFrameKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < gFactories.size() && gFactories[i] != nullptr;
}

fw::TFrame* CreateFrame(TFrameKind kind, fw::TComponent* owner, int record, int sensor) {
    if (HasFactory(kind)) return gFactories[static_cast<std::size_t>(kind)](owner, record, sensor);
    if (kind == TFrameKind::Pict) return new TFramePict(owner);
    return new fw::TFrame(owner);  // an empty frame where the frame of the kind goes
}

TChannelRec* RecordPointer(int record) {
    return ChannelAt(record);
}

}  // namespace

void SetFrameFactory(TFrameKind kind, TFrameFactory factory) {
    const auto i = static_cast<std::size_t>(kind);
    if (i < gFactories.size()) gFactories[i] = factory;
}

void RegisterMainFormClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterFramePict();
        fw::RegisterClass<TForm1>();
    });
}

// The channel tree over TreeView1: a node's data is the address of its record in Channels.
class TForm1::TreeAdapter : public IChannelTreeView {
public:
    explicit TreeAdapter(fw::TTreeView* view) : view_(view) {}
    TreeNodeRef AddRoot(const std::string& text) override { return view_->Items()->Add(nullptr, text); }
    TreeNodeRef AddChild(TreeNodeRef parent, const std::string& text, int record) override {
        return view_->Items()->AddChildObject(N(parent), text, RecordPointer(record));
    }
    void DeleteNode(TreeNodeRef node) override { view_->Items()->Delete(N(node)); }
    void DeleteChildren(TreeNodeRef node) override { N(node)->DeleteChildren(); }
    TreeNodeRef Selected() const override { return view_->Selected(); }
    TreeNodeRef ParentOf(TreeNodeRef node) const override { return N(node)->Parent(); }
    TreeNodeRef FirstChildOf(TreeNodeRef node) const override { return N(node)->getFirstChild(); }
    TreeNodeRef NextSiblingOf(TreeNodeRef node) const override { return N(node)->getNextSibling(); }
    int LevelOf(TreeNodeRef node) const override { return N(node)->Level(); }
    std::string TextOf(TreeNodeRef node) const override { return N(node)->Text(); }
    int RecordOf(TreeNodeRef node) const override {
        const auto address = reinterpret_cast<std::uintptr_t>(N(node)->Data());
        const auto first = reinterpret_cast<std::uintptr_t>(&Channels[0]);
        if (address < first || address >= first + sizeof Channels) return kNoRecord;
        return static_cast<int>((address - first) / sizeof(TChannelRec));
    }
    void FullExpand() override { view_->FullExpand(); }

private:
    static fw::TTreeNode* N(TreeNodeRef r) { return static_cast<fw::TTreeNode*>(r); }
    fw::TTreeView* view_;
};

template <class T>
T* TForm1::Find(const char* name) {
    auto* c = dynamic_cast<T*>(FindComponent(name));
    if (c == nullptr) throw fw::EComponentError(std::string("Component not found: ") + name);
    return c;
}

TForm1::TForm1(fw::TComponent* owner, std::string settingsFile)
    : fw::TForm(owner), settingsFile_(std::move(settingsFile)) {
    RegisterMainFormClasses();
    InitInheritedForm();
    Panel1 = Find<fw::TPanel>("Panel1");
    Shape1 = Find<fw::TShape>("Shape1");
    Shape2 = Find<fw::TShape>("Shape2");
    CheckBox1 = Find<fw::TCheckBox>("CheckBox1");
    Panel2 = Find<fw::TPanel>("Panel2");
    TreeView1 = Find<fw::TTreeView>("TreeView1");
    Splitter1 = Find<fw::TSplitter>("Splitter1");
    Panel3 = Find<fw::TPanel>("Panel3");
    Panel4 = Find<fw::TPanel>("Panel4");
    Splitter2 = Find<fw::TSplitter>("Splitter2");
    Panel5 = Find<fw::TPanel>("Panel5");
    Panel6 = Find<fw::TPanel>("Panel6");
    Panel7 = Find<fw::TPanel>("Panel7");
    RadioGroup1 = Find<fw::TRadioGroup>("RadioGroup1");
    BitBtn1 = Find<fw::TBitBtn>("BitBtn1");
    Memo1 = Find<fw::TMemo>("Memo1");
    Label25 = Find<fw::TLabel>("Label25");
    Timer1 = Find<fw::TTimer>("Timer1");
    MainMenu1 = Find<fw::TMainMenu>("MainMenu1");
    SaveDialog1 = Find<fw::TSaveDialog>("SaveDialog1");
    OpenDialog1 = Find<fw::TOpenDialog>("OpenDialog1");

    treeView_ = std::make_unique<TreeAdapter>(TreeView1);
    tree_ = std::make_unique<TChannelTree>(*treeView_, *this);
    logSwitch_ = std::make_unique<LogPanelSwitch>(*this);

    // The settings file.
    const TAppSettings s = ReadSettingsFile(settingsFile_, {win::GetSystemMetrics(win::SM_CXVIRTUALSCREEN),
                                                            win::GetSystemMetrics(win::SM_CYVIRTUALSCREEN)});
    ApplySettingsToState(s);
    ApplyLayout(s);
    Timer1->SetInterval(static_cast<unsigned>(IntervTimer));
    Shape1->Brush()->SetColor(static_cast<fw::TColor>(kPortClosedColor));

    // The program's icon, in the title bar and for the desktop.
    const win::HINSTANCE instance = win::ProgramInstance();
    win::SendMessage(Handle(), win::WM_SETICON, win::ICON_BIG,
                     reinterpret_cast<win::LPARAM>(win::LoadImage(instance, "MAINICON", win::IMAGE_ICON, 0, 0,
                                                                  win::LR_DEFAULTSIZE | win::LR_SHARED)));
    win::SendMessage(Handle(), win::WM_SETICON, win::ICON_SMALL,
                     reinterpret_cast<win::LPARAM>(win::LoadImage(
                         instance, "MAINICON", win::IMAGE_ICON, win::GetSystemMetrics(win::SM_CXSMICON),
                         win::GetSystemMetrics(win::SM_CYSMICON), win::LR_SHARED)));

    EngineLinks links;
    links.indicator = this;
    links.log = this;
    links.timer = this;
    links.line = this;
    oldLinks_ = GetEngineLinks();
    SetEngineLinks(links);

    oldOnMessage_ = fw::Application->OnMessage;
    fw::Application->OnMessage = fw::TMessageEvent(this, &TForm1::ApplicationMessage);
}

TForm1::~TForm1() {
    Timer1->SetEnabled(false);
    SetEngineLinks(oldLinks_);
    if (fw::Application != nullptr &&
        fw::Application->OnMessage == fw::TMessageEvent(this, &TForm1::ApplicationMessage))
        fw::Application->OnMessage = oldOnMessage_;
}

// The wheel goes to the window with the focus; in this window it turns what is under the mouse
// instead: the frame there (not a list or a field inside it), the tree or the log.
void TForm1::ApplicationMessage(win::MSG& msg, bool& handled) {
    if (msg.message == win::WM_MOUSEWHEEL && HandleAllocated() &&
        (msg.hwnd == Handle() || win::IsChild(Handle(), msg.hwnd))) {
        const win::POINT at{static_cast<short>(msg.lParam & 0xFFFF),
                            static_cast<short>((msg.lParam >> 16) & 0xFFFF)};
        if (const win::HWND target = WheelTarget(at)) msg.hwnd = target;
    }
    oldOnMessage_(msg, handled);
}

win::HWND TForm1::WheelTarget(win::POINT screen) {
    const win::HWND under = win::WindowFromPoint(screen);
    if (under == nullptr || (under != Handle() && !win::IsChild(Handle(), under))) return nullptr;
    for (fw::TWinControl* c = fw::TWinControl::FindControl(under); c != nullptr; c = c->Parent()) {
        if (c == TreeView1 || c == Memo1 || dynamic_cast<fw::TScrollingWinControl*>(c) != nullptr)
            return c->HandleAllocated() ? c->Handle() : nullptr;
    }
    return nullptr;
}

void TForm1::ApplyLayout(const TAppSettings& s) {
    // The primary monitor's work area first: a window that no monitor shows is brought there.
    std::vector<win::RECT> areas{fw::Screen->WorkAreaRect()};
    for (int i = 0; i < fw::Screen->MonitorCount(); ++i)
        if (fw::TMonitor* m = fw::Screen->Monitors(i)) areas.push_back(m->WorkareaRect());
    const TStoredBounds b = FitWindowOnScreens(s.Form, areas);
    SetBounds(b.Left, b.Top, b.Width, b.Height);
    // The stored layout replaces the bottom-up alignment of the description; the panels are
    // aligned once everything is in place, so the stored frame panel height holds.
    // A stored frame panel that would leave the log less than its least height (as high as the
    // screen, say) is made lower.
    const int room = FramePanelRoom();
    const int panel4Height = room > 0 ? std::min(s.Panel4.Height, room) : s.Panel4.Height;
    Panel3->DisableAlign();
    Panel5->SetBounds(s.Panel5.Left, s.Panel5.Top, s.Panel5.Width, s.Panel5.Height);
    Panel4->SetBounds(s.Panel4.Left, s.Panel4.Top, s.Panel4.Width, panel4Height);
    Splitter2->SetTop(s.Splitter2Top);
    Panel4->SetAlign(fw::alTop);
    Splitter2->SetAlign(fw::alTop);
    Panel5->SetAlign(fw::alClient);
    Panel3->EnableAlign();
}

void TForm1::FormShow(fw::TObject*) {
    tree_->CreateRoot();
    if (frame_ == nullptr) ShowFrame(TFrameKind::Pict, kNoRecord, kNoRecord);
    SetChannelPanelsVisible(false);
    // A configuration that does not load leaves the tree empty; the log says why, once.
    int loadError = 0;
    if (!tree_->LoadAtStartup(ConfFileName, &loadError))
        LogEvent(ConfigurationNotLoadedText(ConfFileName, loadError));
    if (EnableProt != 0) CheckBox1->SetChecked(true);
    if (!CheckBox1->Checked()) HideLogPanel();
    TreeView1->FullExpand();
    ShowChannelCount(std::to_string(ChannelCount));
    // With logging off the operator's first check shows the log.
    logSwitch_->EndOfStartup();
}

void TForm1::FormCloseQuery(fw::TObject*, bool& canClose) {
    if (!ConfigurationDiffersFromFile(ConfFileName)) return;
    const int answer = win::MessageBox(Handle(), SaveOnExitQuestion(ConfFileName).c_str(), kSaveOnExitCaption,
                                       win::MB_YESNOCANCEL | win::MB_ICONQUESTION);
    if (answer == win::IDNO) return;
    // The same safe replacement as "Сохранить конфигурацию"; a save that fails keeps the window.
    if (answer != win::IDYES || !SaveConfiguration(ConfFileName)) canClose = false;
    if (answer == win::IDYES && !canClose)
        ShowMessage(kSaveErrorMessage + std::string(" «") + ConfFileName + "»");
}

void TForm1::FormClose(fw::TObject*, fw::TCloseAction&) {
    Timer1->SetEnabled(false);
    ClosePortIfOpen();
    SetPortButtonColor(kPortClosedColor);
    TAppSettings s;
    CaptureStateIntoSettings(s);
    s.Form = {Top(), Left(), Height(), Width()};
    s.Panel5 = {Panel5->Top(), Panel5->Left(), Panel5->Height(), Panel5->Width()};
    s.Panel4 = {Panel4->Top(), Panel4->Left(), Panel4->Height(), Panel4->Width()};
    // The stored layout leaves the log its least height, also when the frame panel fills the
    // window with the log hidden.
    if (const int room = FramePanelRoom(); room > 0 && s.Panel4.Height > room) s.Panel4.Height = room;
    s.Splitter2Top = Splitter2->Top();
    try {
        WriteClosingSettingsFile(settingsFile_, s);
    } catch (const fw::Exception& e) {
        // The window closes all the same; the operator learns that the settings were not kept.
        fw::Application->ShowException(e);
    }
}

void TForm1::CheckBox1Click(fw::TObject*) {
    logSwitch_->Clicked(CheckBox1->Checked());
}

// A window made smaller than the frame panel's height: the frame panel shrinks down to what leaves
// the log its least height, so the frame inside it scrolls instead of being cut off below. Made
// larger again, the window gives the frame panel back the height it had before.
void TForm1::Panel3Resize(fw::TObject*) {
    if (!Panel5->Visible() || Panel4->Align() != fw::alTop) return;
    // A height this handler did not set (the settings, the splitter, the log switch) is the operator's.
    if (Panel4->Height() != squeezedTo_) framePanelHeight_ = Panel4->Height();
    const int room = FramePanelRoom();
    if (room <= 0) return;
    const int height = std::min(framePanelHeight_, room);
    squeezedTo_ = height < framePanelHeight_ ? height : -1;
    if (Panel4->Height() != height) Panel4->SetHeight(height);
}

int TForm1::FramePanelRoom() {
    win::RECT inside = Panel3->ClientRect();
    Panel3->AdjustClientRect(inside);
    return (inside.bottom - inside.top) - Splitter2->Height() - kMinLogPanelHeight;
}

void TForm1::Shape1MouseDown(fw::TObject*, fw::TMouseButton, fw::TShiftState, int, int) {
    PressPortButton(*this, *this);
}

void TForm1::Timer1Timer(fw::TObject*) {
    ModbusTick();
}

void TForm1::TreeView1Click(fw::TObject*) {
    tree_->NodeClicked();
}
void TForm1::TreeView1Change(fw::TObject*, fw::TTreeNode*) {}
void TForm1::RadioGroup1Click(fw::TObject*) {
    tree_->TypeGroupClicked(RadioGroup1->ItemIndex());
}

// The channel Apply: the shown channel frame writes its values; the channel's subtree follows.
void TForm1::BitBtn1Click(fw::TObject*) {
    if (ApplyChannelFrame(CurrentFrame(), RadioGroup1->ItemIndex())) tree_->RebuildShownChannel();
}
void TForm1::RadioGroup1Enter(fw::TObject*) {}

void TForm1::Button1Click(fw::TObject*) {
    tree_->DeleteLast();
}
void TForm1::Button2Click(fw::TObject*) {
    tree_->AddChannel();
}
void TForm1::Button3Click(fw::TObject*) {
    tree_->BuildSubtree();
}
void TForm1::Button4Click(fw::TObject*) {
    tree_->ApplyTypeChange();
}
void TForm1::Button5Click(fw::TObject*) {
    tree_->DeleteAll();
}
void TForm1::N2Click(fw::TObject* s) {
    Button2Click(s);
}
void TForm1::N3Click(fw::TObject*) {
    tree_->CopyChannel();
}
void TForm1::N4Click(fw::TObject* s) {
    Button1Click(s);
}
void TForm1::N5Click(fw::TObject* s) {
    Button5Click(s);
}
void TForm1::N6Click(fw::TObject*) {
    tree_->LoadCommand();
}
void TForm1::N7Click(fw::TObject*) {
    tree_->SaveCommand();
}
void TForm1::N8Click(fw::TObject*) {
    Close();
}

// ---- Frames ----

void TForm1::DestroyFrames() {
    if (frame_ == nullptr) return;
    fw::TFrame* f = frame_;
    frame_ = nullptr;
    frameKind_ = TFrameKind::None;
    frameRecord_ = frameSensor_ = kNoRecord;
    delete f;
}

void TForm1::ShowFrame(TFrameKind kind, int record, int sensor) {
    DestroyFrames();
    fw::TFrame* f = CreateFrame(kind, this, record, sensor);
    f->SetParent(Panel4);
    const bool designedPlace =
        HasFactory(kind) && (kind == TFrameKind::DP || kind == TFrameKind::DT || kind == TFrameKind::DDD);
    if (designedPlace) {
        // These sensor frames keep their designed size at the top-left corner of the panel's
        // inside, so the panel's bevel stays whole around them.
        win::RECT inside = Panel4->ClientRect();
        Panel4->AdjustClientRect(inside);
        f->SetBounds(inside.left, inside.top, f->Width(), f->Height());
    } else {
        if (kind == TFrameKind::PPP) f->SetAutoScroll(true);
        f->SetAlign(fw::alClient);  // beside Panel6 when the channel panels are shown
    }
    frame_ = f;
    frameKind_ = kind;
    frameRecord_ = record;
    frameSensor_ = sensor;
}

void TForm1::SetChannelPanelsVisible(bool visible) {
    Panel6->SetVisible(visible);
    Panel7->SetVisible(visible);
}

void TForm1::SetTypeSelection(int item) {
    RadioGroup1->SetItemIndex(item);
}

bool TForm1::ConfirmTypeChange() {
    const win::HWND owner = win::GetActiveWindow();
    return win::MessageBox(owner, kTypeChangeQuestion, kTypeChangeCaption,
                           win::MB_OKCANCEL | win::MB_ICONQUESTION) == win::IDOK;
}

void TForm1::ShowMessage(const std::string& text) {
    fw::ShowMessage(text);
}
void TForm1::ShowChannelCount(const std::string& text) {
    Label25->SetCaption(text);
}

bool TForm1::ExecuteOpenDialog(std::string& fileName) {
    OpenDialog1->SetFileName(fileName);
    if (!OpenDialog1->Execute()) return false;
    fileName = OpenDialog1->FileName();
    return true;
}

bool TForm1::ExecuteSaveDialog(std::string& fileName) {
    SaveDialog1->SetFileName(fileName);
    if (!SaveDialog1->Execute()) return false;
    fileName = SaveDialog1->FileName();
    return true;
}

// ---- Engine links ----

void TForm1::SetIndicatorColor(win::COLORREF color) {
    Shape2->Brush()->SetColor(static_cast<fw::TColor>(color));
}
void TForm1::AppendLine(const std::string& line) {
    Memo1->Lines()->Add(line);
}
void TForm1::Clear() {
    Memo1->Lines()->Clear();
}
void TForm1::SetPollTimerEnabled(bool enabled) {
    Timer1->SetEnabled(enabled);
}
void TForm1::LineLost() {
    Timer1->SetEnabled(false);
    SetPortButtonColor(kPortClosedColor);
}

// ---- Port button ----

win::COLORREF TForm1::PortButtonColor() const {
    return static_cast<win::COLORREF>(Shape1->Brush()->Color());
}
void TForm1::SetPortButtonColor(win::COLORREF color) {
    Shape1->Brush()->SetColor(static_cast<fw::TColor>(color));
}
void TForm1::ShowPortMessage(const std::string& text) {
    fw::ShowMessage(text);
}

// ---- Log panel ----

void TForm1::HideLogPanel() {
    Panel5->SetVisible(false);
    Panel4->SetAlign(fw::alClient);
}

void TForm1::ShowLogPanel() {
    Panel3->DisableAlign();
    Panel4->SetAlign(fw::alTop);
    Panel4->SetHeight(416);
    Splitter2->SetTop(417);
    Splitter2->SetAlign(fw::alTop);
    Panel5->SetVisible(true);
    Panel5->SetHeight(209);
    Panel5->SetAlign(fw::alClient);
    Panel3->EnableAlign();
}

void TForm1::Publish(fw::TPublisher<TForm1>& p) {
    p.Method("FormShow", &TForm1::FormShow);
    p.Method("FormCloseQuery", &TForm1::FormCloseQuery);
    p.Method("FormClose", &TForm1::FormClose);
    p.Method("CheckBox1Click", &TForm1::CheckBox1Click);
    p.Method("Panel3Resize", &TForm1::Panel3Resize);
    p.Method("Shape1MouseDown", &TForm1::Shape1MouseDown);
    p.Method("Timer1Timer", &TForm1::Timer1Timer);
    p.Method("TreeView1Click", &TForm1::TreeView1Click);
    p.Method("TreeView1Change", &TForm1::TreeView1Change);
    p.Method("RadioGroup1Click", &TForm1::RadioGroup1Click);
    p.Method("BitBtn1Click", &TForm1::BitBtn1Click);
    p.Method("RadioGroup1Enter", &TForm1::RadioGroup1Enter);
    p.Method("Button1Click", &TForm1::Button1Click);
    p.Method("Button2Click", &TForm1::Button2Click);
    p.Method("Button3Click", &TForm1::Button3Click);
    p.Method("Button4Click", &TForm1::Button4Click);
    p.Method("Button5Click", &TForm1::Button5Click);
    p.Method("N2Click", &TForm1::N2Click);
    p.Method("N3Click", &TForm1::N3Click);
    p.Method("N4Click", &TForm1::N4Click);
    p.Method("N5Click", &TForm1::N5Click);
    p.Method("N6Click", &TForm1::N6Click);
    p.Method("N7Click", &TForm1::N7Click);
    p.Method("N8Click", &TForm1::N8Click);
}

}  // namespace app
