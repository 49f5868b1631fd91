// The emulator's main window: the port button and the activity indicator in the top strip, the
// channel tree on the left, the frame panel and the protocol log on the right, the main menu. It
// reads the settings file when it is created, builds the tree and loads the last configuration
// when first shown, and writes the settings file when it closes.
#pragma once

#include <memory>
#include <string>

#include "app/channel_tree.h"
#include "app/engine.h"
#include "app/settings.h"
#include "app/window_logic.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/dialogs.h"
#include "framework/vcl/extctrls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/graphic_controls.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/radiogroup.h"
#include "framework/vcl/splitter.h"
#include "framework/vcl/stdctrls.h"

namespace app {

// Creates the frame of a kind (owned by `owner`, not yet placed) and fills it from record `record`
// (sensor position `sensor` for the sensor frames; kNoRecord where none applies). The channel,
// sensor and system frames plug in here; a kind without a factory gets an empty frame.
using TFrameFactory = fw::TFrame* (*)(fw::TComponent* owner, int record, int sensor);
void SetFrameFactory(TFrameKind kind, TFrameFactory factory);

class TForm1 : public fw::TForm,
               public IFrameHost,
               public IActivityIndicator,
               public IProtocolSink,
               public IPollTimer,
               public ILineWatcher,
               public IPortButtonView,
               public ILogPanelView {
    FW_CLASS(TForm1, fw::TForm)
public:
    // Reads the form's description and the settings file `settingsFile` (default: the one beside
    // the program file).
    explicit TForm1(fw::TComponent* owner, std::string settingsFile = SettingsFileName());
    ~TForm1() override;

    // Event handlers named in the form's description.
    void FormShow(fw::TObject* Sender);
    // Leaving with channels the configuration file does not hold asks whether to save them first.
    void FormCloseQuery(fw::TObject* Sender, bool& CanClose);
    void FormClose(fw::TObject* Sender, fw::TCloseAction& Action);
    void CheckBox1Click(fw::TObject* Sender);
    void Panel3Resize(fw::TObject* Sender);
    void Shape1MouseDown(fw::TObject* Sender, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    void Timer1Timer(fw::TObject* Sender);
    void TreeView1Click(fw::TObject* Sender);
    void TreeView1Change(fw::TObject* Sender, fw::TTreeNode* Node);
    void RadioGroup1Click(fw::TObject* Sender);
    void BitBtn1Click(fw::TObject* Sender);
    void RadioGroup1Enter(fw::TObject* Sender);
    void Button1Click(fw::TObject* Sender);
    void Button2Click(fw::TObject* Sender);
    void Button3Click(fw::TObject* Sender);
    void Button4Click(fw::TObject* Sender);
    void Button5Click(fw::TObject* Sender);
    void N2Click(fw::TObject* Sender);
    void N3Click(fw::TObject* Sender);
    void N4Click(fw::TObject* Sender);
    void N5Click(fw::TObject* Sender);
    void N6Click(fw::TObject* Sender);
    void N7Click(fw::TObject* Sender);
    void N8Click(fw::TObject* Sender);
    // The application's message hook: the mouse wheel turns what is under the mouse.
    void ApplicationMessage(win::MSG& Msg, bool& Handled);
    static void Publish(fw::TPublisher<TForm1>& p);

    // The components of the description.
    fw::TPanel* Panel1 = nullptr;
    fw::TShape* Shape1 = nullptr;
    fw::TShape* Shape2 = nullptr;
    fw::TCheckBox* CheckBox1 = nullptr;
    fw::TPanel* Panel2 = nullptr;
    fw::TTreeView* TreeView1 = nullptr;
    fw::TSplitter* Splitter1 = nullptr;
    fw::TPanel* Panel3 = nullptr;
    fw::TPanel* Panel4 = nullptr;
    fw::TSplitter* Splitter2 = nullptr;
    fw::TPanel* Panel5 = nullptr;
    fw::TPanel* Panel6 = nullptr;
    fw::TPanel* Panel7 = nullptr;
    fw::TRadioGroup* RadioGroup1 = nullptr;
    fw::TBitBtn* BitBtn1 = nullptr;
    fw::TMemo* Memo1 = nullptr;
    fw::TLabel* Label25 = nullptr;
    fw::TTimer* Timer1 = nullptr;
    fw::TMainMenu* MainMenu1 = nullptr;
    fw::TSaveDialog* SaveDialog1 = nullptr;
    fw::TOpenDialog* OpenDialog1 = nullptr;

    TChannelTree& ChannelTree() { return *tree_; }
    // The frame Panel4 shows and its kind (null / None when none).
    fw::TFrame* CurrentFrame() const { return frame_; }
    TFrameKind CurrentFrameKind() const { return frameKind_; }
    // The record and sensor position the frame was filled from (kNoRecord: none).
    int CurrentFrameRecord() const { return frameRecord_; }
    int CurrentFrameSensor() const { return frameSensor_; }
    const std::string& SettingsFile() const { return settingsFile_; }

    // IFrameHost
    void DestroyFrames() override;
    void ShowFrame(TFrameKind kind, int record, int sensor) override;
    void SetChannelPanelsVisible(bool visible) override;
    void SetTypeSelection(int item) override;
    bool ConfirmTypeChange() override;
    void ShowMessage(const std::string& text) override;
    void ShowChannelCount(const std::string& text) override;
    bool ExecuteOpenDialog(std::string& fileName) override;
    bool ExecuteSaveDialog(std::string& fileName) override;
    // Engine links
    void SetIndicatorColor(win::COLORREF color) override;
    void AppendLine(const std::string& line) override;
    void Clear() override;
    void SetPollTimerEnabled(bool enabled) override;
    // The tick found the line gone and closed the port: the port button shows it closed.
    void LineLost() override;
    // Port button
    win::COLORREF PortButtonColor() const override;
    void SetPortButtonColor(win::COLORREF color) override;
    void ShowPortMessage(const std::string& text) override;
    // Log panel
    void HideLogPanel() override;
    void ShowLogPanel() override;

private:
    class TreeAdapter;
    template <class T>
    T* Find(const char* name);
    void ApplyLayout(const TAppSettings& s);
    win::HWND WheelTarget(win::POINT screen);

    std::string settingsFile_;
    std::unique_ptr<TreeAdapter> treeView_;
    std::unique_ptr<TChannelTree> tree_;
    std::unique_ptr<LogPanelSwitch> logSwitch_;
    fw::TFrame* frame_ = nullptr;
    TFrameKind frameKind_ = TFrameKind::None;
    int frameRecord_ = kNoRecord;
    int frameSensor_ = kNoRecord;
    EngineLinks oldLinks_;
    fw::TMessageEvent oldOnMessage_;
    // The frame panel's height as the operator left it, and the height a small window squeezed it
    // to (-1 while it is not squeezed).
    int framePanelHeight_ = -1;
    int squeezedTo_ = -1;
    // The most height the frame panel may take while the log below it keeps its least height
    // (0 or less when the panel area is smaller than that).
    int FramePanelRoom();
};

// The least height the log panel keeps while it is shown and the window shrinks; the frame panel
// gives up the rest, and its frame scrolls.
constexpr int kMinLogPanelHeight = 40;

// Registers the window's and the framework's classes for form descriptions (once).
void RegisterMainFormClasses();

}  // namespace app
