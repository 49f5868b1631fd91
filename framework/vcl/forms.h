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

/// The frame of a form: none, a fixed single line, sizeable, a dialog frame, or a tool window's (fixed or
/// sizeable).
enum TFormBorderStyle {
    bsNone,        ///< No frame and no caption.
    bsSingle,      ///< A thin fixed frame with a caption.
    bsSizeable,    ///< A sizing frame with a caption.
    bsDialog,      ///< A dialog frame: fixed, with a caption and no minimize or maximize buttons.
    bsToolWindow,  ///< A fixed tool-window frame with a small caption.
    bsSizeToolWin  ///< A sizing tool-window frame with a small caption.
};
using TBorderStyle = TFormBorderStyle;  ///< controls use bsNone and bsSingle
/// A button of a form's caption bar.
enum TBorderIcon {
    biSystemMenu,  ///< The window menu and the close button.
    biMinimize,    ///< The minimize button.
    biMaximize,    ///< The maximize button.
    biHelp         ///< The help button.
};
using TBorderIcons = unsigned;  ///< bit i = TBorderIcon i
/// The TBorderIcons bit of a caption button.
constexpr TBorderIcons BorderIconBit(TBorderIcon i) {
    return 1u << static_cast<unsigned>(i);
}
/// The kind of form: normal, an MDI child or parent, or one that stays on top of the others.
enum TFormStyle {
    fsNormal,    ///< A normal top-level form.
    fsMDIChild,  ///< A child inside an MDI parent form.
    fsMDIForm,   ///< An MDI parent that holds child forms.
    fsStayOnTop  ///< Stays above the other forms.
};
/// Whether a form is shown normally, minimized or maximized.
enum TWindowState {
    wsNormal,     ///< Normal size.
    wsMinimized,  ///< Minimized.
    wsMaximized   ///< Maximized.
};
/// Where a form appears when first shown: as designed, where the system puts it, or centred on the screen,
/// the desktop, the main form or its owner form.
enum TPosition {
    /// At the position and size of the description.
    poDesigned,
    /// Where and as large as the system chooses.
    poDefault,
    /// Where the system chooses, at its designed size.
    poDefaultPosOnly,
    /// At its designed position, as large as the system chooses.
    poDefaultSizeOnly,
    /// Centred on the screen.
    poScreenCenter,
    /// Centred on the desktop.
    poDesktopCenter,
    /// Centred on the main form.
    poMainFormCenter,
    /// Centred on the form that owns it.
    poOwnerFormCenter
};
/// What closing a form does: nothing, hide it, free it or minimize it.
enum TCloseAction {
    caNone,     ///< The form stays open.
    caHide,     ///< The form is hidden (the default).
    caFree,     ///< The form is freed.
    caMinimize  ///< The form is minimized (MDI children).
};
/// The form's state bits (FormState): being created, visible, being shown, shown modally, an MDI
/// child made by the framework, activated.
enum TFormStateItem {
    fsCreating,         ///< The form is being constructed.
    fsVisible,          ///< The form is visible.
    fsShowing,          ///< The form is being shown or hidden.
    fsModal,            ///< The form is shown modally.
    fsCreatedMDIChild,  ///< The MDI child was created by the framework.
    fsActivated         ///< The form has been activated.
};
using TFormState = unsigned;  ///< bit i = TFormStateItem i
/// The TFormState bit of a state item.
constexpr TFormState FormStateBit(TFormStateItem i) {
    return 1u << static_cast<unsigned>(i);
}
/// The orientation of a scroll bar.
enum TScrollBarKind {
    sbHorizontal,  ///< The horizontal bar.
    sbVertical     ///< The vertical bar.
};

/// The result of a modal form or message box: one of the mr* values, or any number a form sets.
using TModalResult = int;
/// Modal result: none yet (the modal loop goes on).
constexpr TModalResult mrNone = 0;
/// Modal result: OK.
constexpr TModalResult mrOk = win::IDOK;
/// Modal result: Cancel (also given by closing the form).
constexpr TModalResult mrCancel = win::IDCANCEL;
/// Modal result: Abort.
constexpr TModalResult mrAbort = win::IDABORT;
/// Modal result: Retry.
constexpr TModalResult mrRetry = win::IDRETRY;
/// Modal result: Ignore.
constexpr TModalResult mrIgnore = win::IDIGNORE;
/// Modal result: Yes.
constexpr TModalResult mrYes = win::IDYES;
/// Modal result: No.
constexpr TModalResult mrNo = win::IDNO;
/// Modal result: All.
constexpr TModalResult mrAll = mrNo + 1;
/// Modal result: No to all.
constexpr TModalResult mrNoToAll = mrAll + 1;
/// Modal result: Yes to all.
constexpr TModalResult mrYesToAll = mrNoToAll + 1;

/// Raised when a form closes: set Action to decide what happens to it.
using TCloseEvent = TMethod<void(TObject* Sender, TCloseAction& Action)>;
/// Asks whether a form may close: clear CanClose to keep it open.
using TCloseQueryEvent = TMethod<void(TObject* Sender, bool& CanClose)>;
/// Raised for an exception that reached the message loop, in place of the default message box.
using TExceptionEvent = TMethod<void(TObject* Sender, const Exception& E)>;
/// Sees every message the loop takes from the queue; set Handled to stop its dispatch.
using TMessageEvent = TMethod<void(win::MSG& Msg, bool& Handled)>;
/// A help request: Command (1 = HELP_CONTEXT), Data (the topic); CallHelp false stops the
/// default help system. Returns whether the help was shown.
using THelpEvent = TMethod<bool(unsigned Command, std::intptr_t Data, bool& CallHelp)>;
/// Raised when the message queue is empty; set Done to false to be called again at once.
using TIdleEvent = TMethod<void(TObject* Sender, bool& Done)>;
/// A hook on the application window's messages: return true when the message was handled.
using TWindowHook = TMethod<bool(TMessage& Message)>;

// ---- Scrolling ------------------------------------------------------------------------------------

class TScrollingWinControl;

/// One scroll bar of a scrolling control: position, range and increments.
class TControlScrollBar : public TPersistent {
    FW_CLASS(TControlScrollBar, TPersistent)
public:
    /// The kind scroll bar of control.
    TControlScrollBar(TScrollingWinControl* control, TScrollBarKind kind) : control_(control), kind_(kind) {}
    /// Horizontal or vertical.
    TScrollBarKind Kind() const { return kind_; }
    /// The scrolled distance in pixels.
    int Position() const { return position_; }
    /// Scrolls to value (clipped to the range).
    void SetPosition(int value);
    /// The size of the scrolled content in pixels (with AutoScroll: computed from the children).
    int Range() const { return range_; }
    /// Sets the size of the scrolled content.
    void SetRange(int value);
    /// The pixels one arrow click scrolls.
    int Increment() const { return increment_; }
    /// Sets the pixels one arrow click scrolls (at least 1).
    void SetIncrement(int v) { increment_ = v > 0 ? v : 1; }
    /// True when the bar may be shown.
    bool Visible() const { return visible_; }
    /// Sets whether the bar may be shown.
    void SetVisible(bool value);
    /// Extra room left beyond the furthest child when AutoScroll computes the range.
    int Margin() const { return margin_; }
    /// Sets the extra room beyond the furthest child.
    void SetMargin(int v) { margin_ = v; }
    /// True when the content follows the thumb while it is dragged.
    bool Tracking() const { return tracking_; }
    /// Sets whether the content follows the thumb while it is dragged.
    void SetTracking(bool v) { tracking_ = v; }
    /// Whether the bar is shown now (range beyond the client size).
    bool IsScrollBarVisible() const;
    /// The scrolled distance while the bar is visible, else 0.
    int ScrollPos() const { return IsScrollBarVisible() ? position_ : 0; }
    void Assign(TPersistent* source) override;
    /// Publishes the scroll bar's properties for form descriptions.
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

/// A windowed control whose content scrolls: scroll bars appear when the children reach beyond the client
/// area.
class TScrollingWinControl : public TWinControl {
    FW_CLASS(TScrollingWinControl, TWinControl)
public:
    /// A scrolling control owned by owner.
    explicit TScrollingWinControl(TComponent* owner);
    ~TScrollingWinControl() override;
    /// True when the scroll ranges follow the children.
    bool AutoScroll() const { return autoScroll_; }
    /// Sets whether the scroll ranges follow the children.
    void SetAutoScroll(bool value);
    /// The horizontal scroll bar.
    TControlScrollBar* HorzScrollBar() const { return horz_.get(); }
    /// The vertical scroll bar.
    TControlScrollBar* VertScrollBar() const { return vert_.get(); }
    /// Copies the horizontal scroll bar's settings.
    void SetHorzScrollBar(TControlScrollBar* v) { horz_->Assign(v); }
    /// Copies the vertical scroll bar's settings.
    void SetVertScrollBar(TControlScrollBar* v) { vert_->Assign(v); }
    /// Scrolls so that the control is entirely visible.
    void ScrollInView(TControl* control);
    void Dispatch(TMessage& message) override;
    void AdjustClientRect(win::RECT& rect) override;
    /// Publishes AutoScroll and the scroll bars for form descriptions.
    static void Publish(TPublisher<TScrollingWinControl>& p);

protected:
    friend class TControlScrollBar;
    void AlignControls(TControl* control, win::RECT& rect) override;
    void CreateWnd() override;
    /// Shows, hides and sets the scroll bars for the current ranges.
    void UpdateScrollBars();
    /// Computes the ranges from the children's extent (AutoScroll).
    void CalcAutoRange();

private:
    bool autoScroll_ = true;
    bool updatingBars_ = false;
    std::unique_ptr<TControlScrollBar> horz_;
    std::unique_ptr<TControlScrollBar> vert_;
};

/// A scrolling container with a border, for controls placed at design time.
class TScrollBox : public TScrollingWinControl {
    FW_CLASS(TScrollBox, TScrollingWinControl)
public:
    /// A scroll box owned by owner.
    explicit TScrollBox(TComponent* owner);
    /// The border: bsSingle (sunken) or bsNone.
    TBorderStyle BorderStyle() const { return borderStyle_; }
    /// Sets the border.
    void SetBorderStyle(TBorderStyle value);
    /// Publishes the scroll box's properties for form descriptions.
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
    /// A frame owned by owner.
    explicit TCustomFrame(TComponent* owner);
    TComponent* GetChildOwner() override { return this; }
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

protected:
    /// Reads the descriptions of this class and its ancestors below TFrame; EResNotFound
    /// "Resource %s not found" when there is none.
    void InitFrame();
};

/// The frame class that frame descriptions derive from.
class TFrame : public TCustomFrame {
    FW_CLASS(TFrame, TCustomFrame)
public:
    /// A frame owned by owner.
    explicit TFrame(TComponent* owner) : TCustomFrame(owner) {}
    /// Publishes the frame's properties for form descriptions.
    static void Publish(TPublisher<TFrame>& p);
};

// ---- Forms ----------------------------------------------------------------------------------------

/// A top-level window with a caption, border and menu: focus, activation, modal showing, closing and MDI.
/// A form class with a description reads it in its constructor (InitInheritedForm); TForm publishes the
/// properties.
class TCustomForm : public TScrollingWinControl {
    FW_CLASS(TCustomForm, TScrollingWinControl)
public:
    /// An empty form (no description is read).
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    void Dispatch(TMessage& message) override;

    /// The frame style.
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    /// Sets the frame style (the window is made again).
    void SetBorderStyle(TFormBorderStyle value);
    /// The caption-bar buttons shown.
    TBorderIcons BorderIcons() const { return borderIcons_; }
    /// Sets the caption-bar buttons shown.
    void SetBorderIcons(TBorderIcons value);
    /// Normal, MDI child or parent, or stay on top.
    TFormStyle FormStyle() const { return formStyle_; }
    /// Sets the form style.
    void SetFormStyle(TFormStyle value);
    /// Normal, minimized or maximized.
    TWindowState WindowState() const;
    /// Minimizes, maximizes or restores the form.
    void SetWindowState(TWindowState value);
    /// Where the form appears when first shown.
    TPosition Position() const { return position_; }
    /// Sets where the form appears when first shown.
    void SetPosition(TPosition value) { position_ = value; }
    /// True when the form sees key events before its focused control.
    bool KeyPreview() const { return keyPreview_; }
    /// Sets whether the form sees key events first.
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    /// The form's main menu, or null.
    TMainMenu* Menu() const { return menu_; }
    /// Gives the form a main menu (null: none).
    void SetMenu(TMainMenu* value);
    /// The control that has (or gets, when the form activates) the focus.
    TWinControl* ActiveControl() const { return activeControl_; }
    /// Focuses control when the form is active, else remembers it for activation.
    void SetActiveControl(TWinControl* control);
    /// The control that has the focus within the form, or null.
    TControl* FocusedControl() const { return focusedControl_; }
    /// True when the form is the active window.
    bool Active() const { return active_; }
    /// The modal result; setting it to non-zero ends ShowModal.
    TModalResult ModalResult() const { return modalResult_; }
    /// Sets the modal result (non-zero ends ShowModal).
    void SetModalResult(TModalResult value) { modalResult_ = value; }
    /// True while the form is shown modally.
    bool Modal() const { return modal_; }
    /// The resolution the form was designed at.
    int PixelsPerInch() const { return pixelsPerInch_; }
    /// Sets the resolution the form was designed at.
    void SetPixelsPerInch(int v) { pixelsPerInch_ = v; }
    /// A translucent form: with AlphaBlend the window is layered at AlphaBlendValue (0..255).
    bool AlphaBlend() const { return alphaBlend_; }
    /// Makes the window translucent (true) or opaque.
    void SetAlphaBlend(bool value);
    /// The opacity while AlphaBlend is set, 0..255.
    int AlphaBlendValue() const { return alphaBlendValue_; }
    /// Sets the opacity, 0..255.
    void SetAlphaBlendValue(int value);
    /// The form's state bits (TFormStateItem).
    TFormState FormState() const;
    /// MDI: an fsMDIForm holds its children in the MDI client window (ClientHandle); fsMDIChild forms
    /// live there. The children are listed in the order the screen holds the forms; the Window menu
    /// (WindowMenu) lists them on screen too.
    win::HWND ClientHandle() const { return clientHandle_; }
    /// The number of MDI children.
    int MDIChildCount() const;
    /// The MDI child at index.
    TCustomForm* MDIChildren(int index) const;
    /// The active MDI child, or null.
    TCustomForm* ActiveMDIChild() const;
    /// The menu item that lists the MDI children, or null.
    TMenuItem* WindowMenu() const { return windowMenu_; }
    /// Sets the menu item that lists the MDI children.
    void SetWindowMenu(TMenuItem* value);
    /// Arranges the MDI children overlapping from the top left.
    void Cascade();
    /// Arranges the MDI children side by side.
    void Tile();
    void DefaultHandler(TMessage& message) override;
    /// The form's icon (empty: the application's); assigning it gives the window its icon.
    TIcon* Icon();
    /// Sets the form's icon.
    void SetIcon(TIcon* value);
    /// The monitor that holds most of the form.
    TMonitor* Monitor() const;
    /// The canvas on the form's client area (valid while painting).
    TCanvas* Canvas() const { return canvas_.get(); }
    /// The client width for form descriptions.
    int ClientWidthProp() { return ClientWidth(); }
    /// The client height for form descriptions.
    int ClientHeightProp() { return ClientHeight(); }

    /// Shows the form and brings it to the front.
    void Show();
    /// Hides the form.
    void Hide();
    /// Closes the form: a modal form ends with mrCancel; otherwise OnCloseQuery may refuse and OnClose
    /// decides whether it hides (the default), is freed, is minimized or stays. Closing the main form
    /// ends the application.
    void Close();
    /// Asks OnCloseQuery (and the MDI children's); true when the form may close.
    bool CloseQuery();
    /// Shows the form modally: the other windows are disabled and a message loop runs until
    /// ModalResult is set (closing sets mrCancel). Returns ModalResult.
    virtual TModalResult ShowModal();
    /// Frees the form once the messages of its window have been handled (safe from its own event
    /// handlers, as Free is).
    void Release();
    /// Brings the form's window in front of the others.
    void BringToFrontForm();
    /// Records control as the form's focused control; false when it may not be.
    bool SetFocusedControl(TWinControl* control);
    /// Makes control the active control and focuses it when the form is active.
    void FocusControl(TWinControl* control);
    /// Called when a control leaves the form (removing) or hides: the focus moves away from it.
    void DefocusControl(TWinControl* control, bool removing);
    /// A key that may be a menu shortcut of the form's menus; true when it ran an item.
    bool IsShortCut(TMessage& keyMessage);
    void SetFocus() override;
    bool CanFocus() const override;
    void Notification(TComponent* component, TOperation operation) override;

    /// Raised once after the form is constructed (and its description read).
    TNotifyEvent OnCreate;
    /// Raised once before the form is freed.
    TNotifyEvent OnDestroy;
    /// Raised when the form is about to be shown.
    TNotifyEvent OnShow;
    /// Raised when the form is hidden.
    TNotifyEvent OnHide;
    /// Raised when the form becomes the active window.
    TNotifyEvent OnActivate;
    /// Raised when the form stops being the active window.
    TNotifyEvent OnDeactivate;
    /// Raised to paint the form's client area on Canvas.
    TNotifyEvent OnPaint;
    /// Raised when the form closes; the handler decides what closing does.
    TCloseEvent OnClose;
    /// Raised to ask whether the form may close.
    TCloseQueryEvent OnCloseQuery;

    /// Runs OnCreate once (Application->CreateForm and CreateForm<T> call it after construction).
    void AfterConstruction();
    /// Runs OnDestroy once. Free, Release and the caFree close action call it before the form is
    /// deleted; a plain delete runs OnDestroy only when its handler is not a method of the form.
    void BeforeDestruction() override;
    /// Publishes the form's properties and events for form descriptions.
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
    /// Aligns the controls; an MDI form's client then takes the room they leave.
    void AlignControls(TControl* control, win::RECT& rect) override;
    /// Creates the window; an MDI child's window made here marks the form fsCreatedMDIChild.
    void CreateWindowHandle(const TCreateParams& params) override;
    /// Destroys the window; the form is no longer fsCreatedMDIChild.
    void DestroyWindowHandle() override;
    /// The controls, then the components the form owns that have no parent (a skin provider, a
    /// menu, a timer): a form description holds them all.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Loaded() override;
    void PaintWindow(win::HDC dc) override;
    /// Raises OnCreate.
    virtual void DoCreate();
    /// Raises OnDestroy.
    virtual void DoDestroy();
    /// Raises OnShow.
    virtual void DoShow();
    /// Raises OnHide.
    virtual void DoHide();
    /// Raises OnClose.
    virtual void DoClose(TCloseAction& action);
    /// Raises OnActivate.
    virtual void Activate();
    /// Raises OnDeactivate.
    virtual void Deactivate();
    /// Raises OnPaint.
    virtual void Paint();
    void KeyDown(win::WORD& key, TShiftState shift) override;
    /// Places the form as Position says, the first time it is shown.
    void ApplyPosition();
    /// Tells the window that its menu changed (it is drawn again).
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
    win::WNDPROC clientProc_;     ///< the MDI client's procedure set by the form
    win::WNDPROC clientOldProc_;  ///< the client's procedure before it
    TMenuItem* windowMenu_ = nullptr;
    std::vector<TCustomForm*> MDIChildList() const;
    /// True when the form's controls take the keyboard now: the form is the active window, or
    /// the active MDI child of the active window.
    bool HasKeyboard() const;
    /// Puts the MDI client window over `room` (the form's client coordinates).
    void PlaceMDIClient(const win::RECT& room);
    bool creating_ = true;  ///< fsCreating: until construction ends (AfterConstruction, Loaded, first show)
    bool showingNow_ = false;       ///< fsShowing
    bool createdMDIChild_ = false;  ///< fsCreatedMDIChild: the window is an MDI child the form made
    void UpdateLayeredAttributes();
    void ApplyIcon();
};

/// The form class that programs derive their forms from; it publishes the form's properties.
class TForm : public TCustomForm {
    FW_CLASS(TForm, TCustomForm)
public:
    /// A form owned by owner; a derived class with a description reads it in its constructor.
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
    /// An empty form (no description is read) with its OnCreate run: the form a program builds in
    /// code.
    static TForm* CreateNew(TComponent* owner);
    /// Publishes TForm's properties for form descriptions.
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

/// The small window that shows a control's hint.
class THintWindow : public TCustomControl {
    FW_CLASS(THintWindow, TCustomControl)
public:
    /// A hint window owned by owner.
    explicit THintWindow(TComponent* owner);
    /// Shows hint in rect (screen coordinates) on top of the other windows.
    void ActivateHint(const win::RECT& rect, const std::string& hint);
    /// Hides the hint window.
    void ReleaseHandle();
    /// The size the hint needs, wrapped at maxWidth (origin 0, 0).
    win::RECT CalcHintRect(int maxWidth, const std::string& hint);

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
};

// ---- Application --------------------------------------------------------------------------------

/// The application: message loop, main form, hints, exceptions and the application window. One exists:
/// Application.
class TApplication : public TComponent {
    FW_CLASS(TApplication, TComponent)
public:
    /// The application object (made by InitApplicationObjects; programs use Application).
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    /// Prepares the application before forms are created.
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
    /// Ends the message loop of Run.
    void Terminate();
    /// True once Terminate was called (or the main form closed).
    bool Terminated() const { return terminated_; }
    /// Lets a host run the loop again after a Run that ended (test drivers).
    void ClearTerminated() { terminated_ = false; }
    /// Handles every message waiting in the queue, then returns.
    void ProcessMessages();
    /// Waits for and handles one message (or runs idle work when there is none).
    void HandleMessage();
    /// Handles one message if there is one; false when the queue was empty.
    bool ProcessMessage(win::MSG& msg);

    /// The main form: its closing ends the application.
    TCustomForm* MainForm() const { return mainForm_; }
    /// Sets the main form.
    void SetMainForm(TCustomForm* form) { mainForm_ = form; }
    win::HWND Handle();  ///< the hidden application window
    /// The application's title (shown by message boxes).
    const std::string& Title() const { return title_; }
    /// Sets the application's title.
    void SetTitle(const std::string& value);
    /// True when hints are shown.
    bool ShowHint() const { return showHint_; }
    /// Sets whether hints are shown.
    void SetShowHint(bool value);
    /// Milliseconds the pointer rests before a hint shows.
    int HintPause() const { return hintPause_; }
    /// Sets the milliseconds before a hint shows.
    void SetHintPause(int v) { hintPause_ = v; }
    /// Milliseconds a hint stays shown.
    int HintHidePause() const { return hintHidePause_; }
    /// Sets the milliseconds a hint stays shown.
    void SetHintHidePause(int v) { hintHidePause_ = v; }
    /// The background colour of hints.
    TColor HintColor() const { return hintColor_; }
    /// Sets the background colour of hints.
    void SetHintColor(TColor c) { hintColor_ = c; }
    /// The hint window, or null before the first hint.
    THintWindow* HintWindow() const { return hintWindow_; }
    /// The text of the hint shown last.
    std::string Hint() const { return hint_; }
    /// Hides the hint and waits for the pointer to rest again before the next.
    void CancelHint();
    /// Hides the hint shown now.
    void HideHint();
    /// Minimizing and restoring go through the application window (WM_SYSCOMMAND SC_MINIMIZE and
    /// SC_RESTORE, seen by the main-window hooks first): the main form is minimized or restored and
    /// the application window is iconic while the application is minimized.
    void Minimize();
    /// Restores the application after Minimize.
    void Restore();
    /// True while one of the application's forms is the active window.
    bool Active() const { return active_; }
    /// The application's icon, given to the application window.
    TIcon* Icon();
    /// Sets the application's icon.
    void SetIcon(TIcon* value);

    /// Adds a hook that sees the application window's messages first.
    void HookMainWindow(const TWindowHook& hook);
    /// Removes a hook added by HookMainWindow.
    void UnhookMainWindow(const TWindowHook& hook);

    /// Shows the exception being handled (call from a catch block); OnException when assigned.
    void HandleException(TObject* sender);
    /// The box: the message with a "." appended when missing, caption Title, OK, error icon.
    void ShowException(const Exception& e);
    /// Shows a message box with the application's windows disabled; returns the button pressed (IDOK, ...).
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags = win::MB_OK);

    /// Asks for the help topic `context`: OnHelp (command HELP_CONTEXT = 1, data = context) answers;
    /// without a handler there is no help system and the answer is false.
    bool HelpContext(int context);
    /// Answers help requests (see HelpContext).
    THelpEvent OnHelp;

    /// Raised for an exception that reached the message loop, in place of the message box.
    TExceptionEvent OnException;
    /// Sees each message taken from the queue before it is dispatched.
    TMessageEvent OnMessage;
    /// Raised when the queue is empty.
    TIdleEvent OnIdle;
    /// Raised when the application becomes active.
    TNotifyEvent OnActivate;
    /// Raised when the application stops being active.
    TNotifyEvent OnDeactivate;
    /// Raised when a hint is shown (Hint() holds its text).
    TNotifyEvent OnHint;
    /// Raised when the application is minimized.
    TNotifyEvent OnMinimize;
    /// Raised when the application is restored.
    TNotifyEvent OnRestore;

    /// Internal: the mouse moved onto control (hint tracking).
    void MouseControlChanged(TControl* control);
    /// Internal: forgets a control being destroyed (hint and mouse tracking).
    void ControlDestroyed(TControl* control);
    /// Internal: a modal loop starts.
    void ModalStarted() { ++modalLevel_; }
    /// Internal: a modal loop ends.
    void ModalFinished() { --modalLevel_; }
    /// Internal: records a form made by CreateForm; the first becomes the main form.
    void AddCreatedForm(TCustomForm* form);
    /// How many modal loops are running.
    int ModalLevel() const { return modalLevel_; }

private:
    friend class TWinControl;
    friend class TCustomForm;
    static win::LRESULT AppWndProc(win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    void Idle(const win::MSG& msg);
    /// A key pressed in a window inside the main MDI form's client (a child's control, a child,
    /// the empty client) goes to the main form's menu: true when a shortcut there took it. The
    /// key path of every window calls it, whichever loop dispatched the key.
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

/// One display monitor: its bounds and work area.
class TMonitor : public TObject {
    FW_CLASS(TMonitor, TObject)
public:
    /// The monitor of handle h.
    explicit TMonitor(win::HMONITOR h) : handle_(h) {}
    /// The monitor handle.
    win::HMONITOR Handle() const { return handle_; }
    /// The monitor's index in Screen->Monitors.
    int MonitorNum() const { return num_; }
    /// The monitor's rectangle on the desktop.
    win::RECT BoundsRect() const;
    /// The monitor's rectangle without task bars.
    win::RECT WorkareaRect() const;
    /// The monitor's left edge on the desktop.
    int Left() const { return BoundsRect().left; }
    /// The monitor's top edge on the desktop.
    int Top() const { return BoundsRect().top; }
    /// The monitor's width.
    int Width() const;
    /// The monitor's height.
    int Height() const;
    /// True for the primary monitor.
    bool Primary() const;

private:
    friend class TScreen;
    win::HMONITOR handle_;
    int num_ = 0;
};

/// The screen: the forms of the program, the active form and control, the cursor, the monitors and the fonts
/// of hints and menus. One exists: Screen.
class TScreen : public TComponent {
    FW_CLASS(TScreen, TComponent)
public:
    /// The screen object (made by InitApplicationObjects; programs use Screen).
    explicit TScreen(TComponent* owner);
    ~TScreen() override;
    /// The number of TForm forms.
    int FormCount() const;
    /// The TForm at index, in z-order (front first).
    TForm* Forms(int index) const;
    /// The number of forms of any class.
    int CustomFormCount() const { return static_cast<int>(customForms_.size()); }
    /// The form at index, in z-order (front first).
    TCustomForm* CustomForms(int index) const;
    /// The active form of any class, or null.
    TCustomForm* ActiveCustomForm() const { return activeCustomForm_; }
    /// The active form when it is a TForm, else null.
    TForm* ActiveForm() const;
    /// The focused control of the active form, or null.
    TWinControl* ActiveControl() const { return activeControl_; }
    /// The cursor shown everywhere while not crDefault (crHourGlass during a long operation).
    TCursor Cursor() const { return cursor_; }
    /// Sets the cursor for the whole program (crDefault: each control's own).
    void SetCursor(TCursor value);
    /// The width of the screen in pixels.
    int Width() const;
    /// The height of the screen in pixels.
    int Height() const;
    /// The width of the desktop (all monitors).
    int DesktopWidth() const { return Width(); }
    /// The height of the desktop (all monitors).
    int DesktopHeight() const { return Height(); }
    /// The primary monitor's area without task bars.
    win::RECT WorkAreaRect() const;
    /// The width of the work area.
    int WorkAreaWidth() const;
    /// The height of the work area.
    int WorkAreaHeight() const;
    /// The screen resolution (96).
    int PixelsPerInch() const { return ScreenPixelsPerInch; }
    /// The number of monitors.
    int MonitorCount() const;
    /// The monitor at index.
    TMonitor* Monitors(int index) const;
    /// The monitor that holds most of window h.
    TMonitor* MonitorFromWindow(win::HWND h) const;
    /// The monitor at point p (the nearest one when none).
    TMonitor* MonitorFromPoint(win::POINT p) const;
    /// The font of hint windows.
    TFont* HintFont() const { return hintFont_.get(); }
    /// The font of menus.
    TFont* MenuFont() const { return menuFont_.get(); }
    /// Alignment of the forms held back: DisableAlign raises the level, EnableAlign lowers it and
    /// realigns the forms when it reaches 0.
    void DisableAlign() { ++alignLevel_; }
    /// Lowers the align level; realigns the forms when it reaches 0.
    void EnableAlign();
    /// How many DisableAlign calls are open.
    int AlignLevel() const { return alignLevel_; }

    /// Raised when the focused control changes.
    TNotifyEvent OnActiveControlChange;
    /// Raised when the active form changes.
    TNotifyEvent OnActiveFormChange;

    /// Internal: a form is created.
    void AddForm(TCustomForm* form);
    /// Internal: a form goes away.
    void RemoveForm(TCustomForm* form);
    /// Internal: records the active form and raises OnActiveFormChange.
    void SetActiveForm(TCustomForm* form);
    /// Internal: records the focused control and raises OnActiveControlChange.
    void SetActiveControl(TWinControl* control);
    /// Internal: moves a form to the front of the z-order.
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

/// The application object (created by InitApplicationObjects; lives until the program ends).
extern TApplication* Application;
/// The screen object (see Application).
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
