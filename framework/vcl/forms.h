/// @file
/// Forms and the application: scrolling containers (TScrollingWinControl, TScrollBox), frames,
/// TCustomForm/TForm, the hint window, TApplication (message loop, exceptions, main form) and
/// TScreen (forms, active form and control, cursor, screen and monitors).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/controls.h"

namespace fw {

class TMainMenu;
class TMenuItem;
class TApplication;
class TScreen;
class TMonitor;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;  ///< controls use bsNone and bsSingle
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = unsigned;  ///< bit i = TBorderIcon i
constexpr TBorderIcons BorderIconBit(TBorderIcon i) {
    return 1u << static_cast<unsigned>(i);
}
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };
/// The form's state bits (FormState): being created, visible, being shown, shown modally, an MDI
/// child made by the framework, activated.
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = unsigned;  ///< bit i = TFormStateItem i
constexpr TFormState FormStateBit(TFormStateItem i) {
    return 1u << static_cast<unsigned>(i);
}
enum TScrollBarKind { sbHorizontal, sbVertical };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = win::IDOK;
constexpr TModalResult mrCancel = win::IDCANCEL;
constexpr TModalResult mrAbort = win::IDABORT;
constexpr TModalResult mrRetry = win::IDRETRY;
constexpr TModalResult mrIgnore = win::IDIGNORE;
constexpr TModalResult mrYes = win::IDYES;
constexpr TModalResult mrNo = win::IDNO;
constexpr TModalResult mrAll = mrNo + 1;
constexpr TModalResult mrNoToAll = mrAll + 1;
constexpr TModalResult mrYesToAll = mrNoToAll + 1;

using TCloseEvent = TMethod<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TMethod<void(TObject* Sender, bool& CanClose)>;
using TExceptionEvent = TMethod<void(TObject* Sender, const Exception& E)>;
using TMessageEvent = TMethod<void(win::MSG& Msg, bool& Handled)>;
/// A help request: Command (1 = HELP_CONTEXT), Data (the topic); CallHelp false stops the
/// default help system. Returns whether the help was shown.
using THelpEvent = TMethod<bool(unsigned Command, std::intptr_t Data, bool& CallHelp)>;
using TIdleEvent = TMethod<void(TObject* Sender, bool& Done)>;
using TWindowHook = TMethod<bool(TMessage& Message)>;

// ---- Scrolling ------------------------------------------------------------------------------------

class TScrollingWinControl;

class TControlScrollBar : public TPersistent {
    FW_CLASS(TControlScrollBar, TPersistent)
public:
    TControlScrollBar(TScrollingWinControl* control, TScrollBarKind kind) : control_(control), kind_(kind) {}
    TScrollBarKind Kind() const { return kind_; }
    int Position() const { return position_; }
    void SetPosition(int value);
    int Range() const { return range_; }
    void SetRange(int value);
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v > 0 ? v : 1; }
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    int Margin() const { return margin_; }
    void SetMargin(int v) { margin_ = v; }
    bool Tracking() const { return tracking_; }
    void SetTracking(bool v) { tracking_ = v; }
    /// Whether the bar is shown now (range beyond the client size).
    bool IsScrollBarVisible() const;
    int ScrollPos() const { return IsScrollBarVisible() ? position_ : 0; }
    void Assign(TPersistent* source) override;
    static void Publish(TPublisher<TControlScrollBar>& p);

private:
    friend class TScrollingWinControl;
    int ControlSize() const;
    void Update();
    void ScrollMessage(TMessage& m);
    TScrollingWinControl* control_;
    TScrollBarKind kind_;
    int position_ = 0;
    int range_ = 0;
    int calcRange_ = 0;
    int increment_ = 8;
    bool visible_ = true;
    int margin_ = 0;
    bool tracking_ = false;
    bool updatingRange_ = false;
};

class TScrollingWinControl : public TWinControl {
    FW_CLASS(TScrollingWinControl, TWinControl)
public:
    explicit TScrollingWinControl(TComponent* owner);
    ~TScrollingWinControl() override;
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool value);
    TControlScrollBar* HorzScrollBar() const { return horz_.get(); }
    TControlScrollBar* VertScrollBar() const { return vert_.get(); }
    void SetHorzScrollBar(TControlScrollBar* v) { horz_->Assign(v); }
    void SetVertScrollBar(TControlScrollBar* v) { vert_->Assign(v); }
    /// Scrolls so that the control is entirely visible.
    void ScrollInView(TControl* control);
    void Dispatch(TMessage& message) override;
    void AdjustClientRect(win::RECT& rect) override;
    static void Publish(TPublisher<TScrollingWinControl>& p);

protected:
    friend class TControlScrollBar;
    void AlignControls(TControl* control, win::RECT& rect) override;
    void CreateWnd() override;
    void UpdateScrollBars();
    void CalcAutoRange();

private:
    bool autoScroll_ = true;
    bool updatingBars_ = false;
    std::unique_ptr<TControlScrollBar> horz_;
    std::unique_ptr<TControlScrollBar> vert_;
};

class TScrollBox : public TScrollingWinControl {
    FW_CLASS(TScrollBox, TScrollingWinControl)
public:
    explicit TScrollBox(TComponent* owner);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    static void Publish(TPublisher<TScrollBox>& p);

protected:
    void CreateParams(TCreateParams& params) override;

private:
    TBorderStyle borderStyle_ = bsSingle;
};

// ---- Frames ---------------------------------------------------------------------------------------

/// A frame: a plain windowed container whose controls come from its description. A frame class
/// with a description calls InitFrame() at the start of its constructor body; the controls it
/// reads are owned by the frame.
class TCustomFrame : public TScrollingWinControl {
    FW_CLASS(TCustomFrame, TScrollingWinControl)
public:
    explicit TCustomFrame(TComponent* owner);
    TComponent* GetChildOwner() override { return this; }
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

protected:
    /// Reads the descriptions of this class and its ancestors below TFrame; EResNotFound
    /// "Resource %s not found" when there is none.
    void InitFrame();
};

class TFrame : public TCustomFrame {
    FW_CLASS(TFrame, TCustomFrame)
public:
    explicit TFrame(TComponent* owner) : TCustomFrame(owner) {}
    static void Publish(TPublisher<TFrame>& p);
};

// ---- Forms ----------------------------------------------------------------------------------------

class TCustomForm : public TScrollingWinControl {
    FW_CLASS(TCustomForm, TScrollingWinControl)
public:
    /// An empty form (no description is read).
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    void Dispatch(TMessage& message) override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons value);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle value);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState value);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition value) { position_ = value; }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* value);
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    TControl* FocusedControl() const { return focusedControl_; }
    bool Active() const { return active_; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult value) { modalResult_ = value; }
    bool Modal() const { return modal_; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int v) { pixelsPerInch_ = v; }
    /// A translucent form: with AlphaBlend the window is layered at AlphaBlendValue (0..255).
    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool value);
    int AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(int value);
    TFormState FormState() const;
    /// MDI: an fsMDIForm holds its children in the MDI client window (ClientHandle); fsMDIChild forms
    /// live there. The children are listed in the order the screen holds the forms; the Window menu
    /// (WindowMenu) lists them on screen too.
    win::HWND ClientHandle() const { return clientHandle_; }
    int MDIChildCount() const;
    TCustomForm* MDIChildren(int index) const;
    TCustomForm* ActiveMDIChild() const;
    TMenuItem* WindowMenu() const { return windowMenu_; }
    void SetWindowMenu(TMenuItem* value);
    void Cascade();
    void Tile();
    void DefaultHandler(TMessage& message) override;
    /// The form's icon (empty: the application's); assigning it gives the window its icon.
    TIcon* Icon();
    void SetIcon(TIcon* value);
    /// The monitor that holds most of the form.
    TMonitor* Monitor() const;
    TCanvas* Canvas() const { return canvas_.get(); }
    /// Client size properties of form descriptions.
    int ClientWidthProp() { return ClientWidth(); }
    int ClientHeightProp() { return ClientHeight(); }

    void Show();
    void Hide();
    void Close();
    bool CloseQuery();
    /// Shows the form modally: the other windows are disabled and a message loop runs until
    /// ModalResult is set (closing sets mrCancel). Returns ModalResult.
    virtual TModalResult ShowModal();
    void Release();
    void BringToFrontForm();
    bool SetFocusedControl(TWinControl* control);
    void FocusControl(TWinControl* control);
    /// Called when a control leaves the form (removing) or hides: the focus moves away from it.
    void DefocusControl(TWinControl* control, bool removing);
    /// A key that may be a menu shortcut of the form's menus; true when it ran an item.
    bool IsShortCut(TMessage& keyMessage);
    void SetFocus() override;
    bool CanFocus() const override;
    void Notification(TComponent* component, TOperation operation) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    /// Runs OnCreate once (Application->CreateForm and CreateForm<T> call it after construction).
    void AfterConstruction();
    /// Runs OnDestroy once. Free, Release and the caFree close action call it before the form is
    /// deleted; a plain delete runs OnDestroy only when its handler is not a method of the form.
    void BeforeDestruction();
    void Free();
    static void Publish(TPublisher<TCustomForm>& p);

protected:
    friend class TApplication;
    friend class TControl;
    friend class TWinControl;
    /// Reads the descriptions of this class and its ancestors below TForm into the form. A form
    /// class with a description calls it at the start of its constructor body. EResNotFound
    /// "Resource %s not found" when there is none.
    void InitInheritedForm();
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    /// The controls, then the components the form owns that have no parent (a skin provider, a
    /// menu, a timer): a form description holds them all.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Loaded() override;
    void Resize() override;
    void PaintWindow(win::HDC dc) override;
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual void Activate();
    virtual void Deactivate();
    virtual void Paint();
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void ApplyPosition();
    void MenuChanged();

private:
    void CMDialogKey(TMessage& m);
    void WMActivate(TMessage& m);
    void CMShowingChanged(TMessage& m);
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ =
        BorderIconBit(biSystemMenu) | BorderIconBit(biMinimize) | BorderIconBit(biMaximize);
    TFormStyle formStyle_ = fsNormal;
    TWindowState windowState_ = wsNormal;
    TPosition position_ = poDesigned;
    bool keyPreview_ = false;
    TMainMenu* menu_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    TControl* focusedControl_ = nullptr;
    bool active_ = false;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool created_ = false;
    bool shownOnce_ = false;
    bool positioned_ = false;
    bool releasing_ = false;
    bool destroyEventDone_ = false;
    int pixelsPerInch_ = ScreenPixelsPerInch;
    bool alphaBlend_ = false;
    int alphaBlendValue_ = 255;
    std::unique_ptr<TControlCanvas> canvas_;
    std::unique_ptr<TIcon> icon_;
    win::HWND clientHandle_ = nullptr;
    TMenuItem* windowMenu_ = nullptr;
    std::vector<TCustomForm*> MDIChildList() const;
    bool creating_ = true;  ///< fsCreating: until construction ends (AfterConstruction, Loaded, first show)
    bool showingNow_ = false;  ///< fsShowing
    void UpdateLayeredAttributes();
    void ApplyIcon();
};

class TForm : public TCustomForm {
    FW_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
    /// An empty form (no description is read) with its OnCreate run: the form a program builds in
    /// code.
    static TForm* CreateNew(TComponent* owner);
    static void Publish(TPublisher<TForm>& p);
};

/// Creates a form of class T (owned by `owner`) and runs its OnCreate.
template <class T>
T* CreateForm(TComponent* owner) {
    T* f = new T(owner);
    f->AfterConstruction();
    return f;
}

// ---- Hint window -----------------------------------------------------------------------------------

class THintWindow : public TCustomControl {
    FW_CLASS(THintWindow, TCustomControl)
public:
    explicit THintWindow(TComponent* owner);
    void ActivateHint(const win::RECT& rect, const std::string& hint);
    void ReleaseHandle();
    win::RECT CalcHintRect(int maxWidth, const std::string& hint);

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
};

// ---- Application --------------------------------------------------------------------------------

class TApplication : public TComponent {
    FW_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    void Initialize();
    /// Creates a form of class T owned by the application; the first form becomes the main form.
    template <class T>
    T* CreateForm() {
        T* f = new T(this);
        AddCreatedForm(f);
        f->AfterConstruction();
        return f;
    }
    /// Shows the main form and runs the message loop until the main form closes or Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    /// Lets a host run the loop again after a Run that ended (test drivers).
    void ClearTerminated() { terminated_ = false; }
    void ProcessMessages();
    /// Waits for and handles one message (or runs idle work when there is none).
    void HandleMessage();
    /// Handles one message if there is one; false when the queue was empty.
    bool ProcessMessage(win::MSG& msg);

    TCustomForm* MainForm() const { return mainForm_; }
    void SetMainForm(TCustomForm* form) { mainForm_ = form; }
    win::HWND Handle();  ///< the hidden application window
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& value);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value);
    int HintPause() const { return hintPause_; }
    void SetHintPause(int v) { hintPause_ = v; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int v) { hintHidePause_ = v; }
    TColor HintColor() const { return hintColor_; }
    void SetHintColor(TColor c) { hintColor_ = c; }
    THintWindow* HintWindow() const { return hintWindow_; }
    std::string Hint() const { return hint_; }
    void CancelHint();
    void HideHint();
    /// Minimizing and restoring go through the application window (WM_SYSCOMMAND SC_MINIMIZE and
    /// SC_RESTORE, seen by the main-window hooks first): the main form is minimized or restored and
    /// the application window is iconic while the application is minimized.
    void Minimize();
    void Restore();
    bool Active() const { return active_; }
    /// The application's icon, given to the application window.
    TIcon* Icon();
    void SetIcon(TIcon* value);

    void HookMainWindow(const TWindowHook& hook);
    void UnhookMainWindow(const TWindowHook& hook);

    /// Shows the exception being handled (call from a catch block); OnException when assigned.
    void HandleException(TObject* sender);
    /// The box: the message with a "." appended when missing, caption Title, OK, error icon.
    void ShowException(const Exception& e);
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags = win::MB_OK);

    /// Asks for the help topic `context`: OnHelp (command HELP_CONTEXT = 1, data = context) answers;
    /// without a handler there is no help system and the answer is false.
    bool HelpContext(int context);
    THelpEvent OnHelp;

    TExceptionEvent OnException;
    TMessageEvent OnMessage;
    TIdleEvent OnIdle;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnHint;
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;

    /// Internal: hint and mouse tracking.
    void MouseControlChanged(TControl* control);
    void ControlDestroyed(TControl* control);
    void ModalStarted() { ++modalLevel_; }
    void ModalFinished() { --modalLevel_; }
    void AddCreatedForm(TCustomForm* form);
    int ModalLevel() const { return modalLevel_; }

private:
    static win::LRESULT AppWndProc(win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    void Idle(const win::MSG& msg);
    bool IsKeyMsg(win::MSG& msg);
    void ShowHintNow();
    void HintTimerExpired(int which);
    win::HWND handle_ = nullptr;
    TCustomForm* mainForm_ = nullptr;
    std::string title_;
    bool terminated_ = false;
    bool running_ = false;
    bool showHint_ = true;
    int hintPause_ = 500;
    int hintHidePause_ = 2500;
    TColor hintColor_ = clInfoBk;
    THintWindow* hintWindow_ = nullptr;
    TControl* hintControl_ = nullptr;
    bool hintActive_ = false;
    std::string hint_;
    bool active_ = false;
    int modalLevel_ = 0;
    std::vector<TWindowHook> hooks_;
    bool handlingException_ = false;
    std::unique_ptr<TIcon> icon_;
    void DoMinimize();
    void DoRestore();
};

// ---- Screen ---------------------------------------------------------------------------------------

class TMonitor : public TObject {
    FW_CLASS(TMonitor, TObject)
public:
    explicit TMonitor(win::HMONITOR h) : handle_(h) {}
    win::HMONITOR Handle() const { return handle_; }
    int MonitorNum() const { return num_; }
    win::RECT BoundsRect() const;
    win::RECT WorkareaRect() const;
    int Left() const { return BoundsRect().left; }
    int Top() const { return BoundsRect().top; }
    int Width() const;
    int Height() const;
    bool Primary() const;

private:
    friend class TScreen;
    win::HMONITOR handle_;
    int num_ = 0;
};

class TScreen : public TComponent {
    FW_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* owner);
    ~TScreen() override;
    int FormCount() const;
    TForm* Forms(int index) const;
    int CustomFormCount() const { return static_cast<int>(customForms_.size()); }
    TCustomForm* CustomForms(int index) const;
    TCustomForm* ActiveCustomForm() const { return activeCustomForm_; }
    TForm* ActiveForm() const;
    TWinControl* ActiveControl() const { return activeControl_; }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);
    int Width() const;
    int Height() const;
    int DesktopWidth() const { return Width(); }
    int DesktopHeight() const { return Height(); }
    win::RECT WorkAreaRect() const;
    int WorkAreaWidth() const;
    int WorkAreaHeight() const;
    int PixelsPerInch() const { return ScreenPixelsPerInch; }
    int MonitorCount() const;
    TMonitor* Monitors(int index) const;
    TMonitor* MonitorFromWindow(win::HWND h) const;
    TMonitor* MonitorFromPoint(win::POINT p) const;
    TFont* HintFont() const { return hintFont_.get(); }
    TFont* MenuFont() const { return menuFont_.get(); }
    /// Alignment of the forms held back: DisableAlign raises the level, EnableAlign lowers it and
    /// realigns the forms when it reaches 0.
    void DisableAlign() { ++alignLevel_; }
    void EnableAlign();
    int AlignLevel() const { return alignLevel_; }

    TNotifyEvent OnActiveControlChange;
    TNotifyEvent OnActiveFormChange;

    /// Internal bookkeeping.
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void SetActiveForm(TCustomForm* form);
    void SetActiveControl(TWinControl* control);
    void FormToFront(TCustomForm* form);
    /// A control going away is no longer the active control (no event: it is being destroyed).
    void ForgetControl(const TWinControl* control) {
        if (activeControl_ == control) activeControl_ = nullptr;
    }

private:
    void RefreshMonitors() const;
    std::vector<TCustomForm*> customForms_;
    TCustomForm* activeCustomForm_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    TCursor cursor_ = crDefault;
    std::unique_ptr<TFont> hintFont_;
    std::unique_ptr<TFont> menuFont_;
    mutable std::vector<std::unique_ptr<TMonitor>> monitors_;
    int alignLevel_ = 0;
};

/// The application and screen objects (created on first use, live until the program ends).
extern TApplication* Application;
extern TScreen* Screen;
/// Makes sure both objects exist.
void InitApplicationObjects();

/// The synchronisation of worker threads with the main thread: `check` runs queued calls (called
/// by the message loop and when the wake-up message arrives); `wake` is what a worker thread calls
/// so that the main thread runs them soon. The application installs its wake-up for the
/// framework's thread class through SetWakeMainThread.
void SetSynchronizeHooks(std::function<bool()> check, std::function<void(std::function<void()>)> setWake);
/// Connects the framework's worker threads (TThread::Synchronize and Queue) to the loop; done once by
/// InitApplicationObjects, and again after SetSynchronizeHooks replaced the connection.
void ConnectThreadCalls();
/// Runs queued synchronised calls now (false when none ran).
bool RunSynchronizedCalls();
/// Wakes the main thread from any thread (posts to the application window).
void WakeMainThread();

/// Registers the framework's visual classes for form descriptions.
void RegisterVisualClasses();

/// The form a control is on (null when none).
TCustomForm* GetParentForm(const TControl* control);

}  // namespace fw
