/// @file
/// Controls: TControl (bounds, alignment, visibility, colour, font, text, mouse, the message path),
/// TWinControl (a window of the windowing layer, children, focus and tab order, keyboard, painting),
/// TGraphicControl and TCustomControl (controls with a canvas).
///
/// The message path of a control: WindowProc (replaceable; WndProc by default), then the class's
/// handlers (Dispatch, most derived class first), then DefaultHandler, which for a windowed control
/// calls the window's original procedure. Perform enters at WindowProc without the window;
/// SendMessage enters at the window's procedure (which may be subclassed). Every message that
/// reaches a control through its window is guarded: an exception goes to
/// Application->HandleException and the program goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
#include "framework/vcl/messages.h"
#include "platform/controls/ctltypes.h"
#include "platform/win/winuser.h"

namespace fw {

class TControl;
class TWinControl;
class TCustomForm;
class TDragEngine;
class TPopupMenu;

// ---- Small types ---------------------------------------------------------------------------------

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = unsigned;  ///< bit i = TAnchorKind i
constexpr TAnchors AnchorBit(TAnchorKind k) {
    return 1u << static_cast<unsigned>(k);
}
constexpr TAnchors akLeftTop = (1u << akLeft) | (1u << akTop);

enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = unsigned;
constexpr TShiftState ssShift = 0x01;
constexpr TShiftState ssAlt = 0x02;
constexpr TShiftState ssCtrl = 0x04;
constexpr TShiftState ssLeft = 0x08;
constexpr TShiftState ssRight = 0x10;
constexpr TShiftState ssMiddle = 0x20;
constexpr TShiftState ssDouble = 0x40;

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum TDragMode { dmManual, dmAutomatic };
enum TDragKind { dkDrag, dkDock };

/// Owner-draw states (the ODS_ bits of the platform's owner-draw records).
using TOwnerDrawState = unsigned;
constexpr TOwnerDrawState odSelected = 0x0001;
constexpr TOwnerDrawState odGrayed = 0x0002;
constexpr TOwnerDrawState odDisabled = 0x0004;
constexpr TOwnerDrawState odChecked = 0x0008;
constexpr TOwnerDrawState odFocused = 0x0010;
constexpr TOwnerDrawState odDefault = 0x0020;
constexpr TOwnerDrawState odHotLight = 0x0040;
constexpr TOwnerDrawState odInactive = 0x0080;
constexpr TOwnerDrawState odNoAccel = 0x0100;
constexpr TOwnerDrawState odNoFocusRect = 0x0200;
constexpr TOwnerDrawState odReserved1 = 0x0400;
constexpr TOwnerDrawState odReserved2 = 0x0800;
constexpr TOwnerDrawState odComboBoxEdit = 0x1000;

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
/// The system cursor of a framework cursor value.
win::HCURSOR CursorHandle(TCursor cursor);

/// ControlStyle
using TControlStyle = unsigned;
constexpr TControlStyle csAcceptsControls = 0x0001;
constexpr TControlStyle csCaptureMouse = 0x0002;
constexpr TControlStyle csDesignInteractive = 0x0004;
constexpr TControlStyle csClickEvents = 0x0008;
constexpr TControlStyle csFramed = 0x0010;
constexpr TControlStyle csSetCaption = 0x0020;
constexpr TControlStyle csOpaque = 0x0040;
constexpr TControlStyle csDoubleClicks = 0x0080;
constexpr TControlStyle csFixedWidth = 0x0100;
constexpr TControlStyle csFixedHeight = 0x0200;
constexpr TControlStyle csNoDesignVisible = 0x0400;
constexpr TControlStyle csReplicatable = 0x0800;
constexpr TControlStyle csNoStdEvents = 0x1000;
constexpr TControlStyle csDisplayDragImage = 0x2000;
constexpr TControlStyle csReflector = 0x4000;
constexpr TControlStyle csActionClient = 0x8000;
constexpr TControlStyle csMenuEvents = 0x10000;
constexpr TControlStyle csNeedsBorderPaint = 0x20000;
constexpr TControlStyle csParentBackground = 0x40000;

/// ControlState
using TControlState = unsigned;
constexpr TControlState csLButtonDown = 0x0001;
constexpr TControlState csClicked = 0x0002;
constexpr TControlState csPalette = 0x0004;
constexpr TControlState csReadingState = 0x0008;
constexpr TControlState csAlignmentNeeded = 0x0010;
constexpr TControlState csFocusing = 0x0020;
constexpr TControlState csCreating = 0x0040;
constexpr TControlState csPaintCopy = 0x0080;
constexpr TControlState csCustomPaint = 0x0100;
constexpr TControlState csDestroyingHandle = 0x0200;
constexpr TControlState csDocking = 0x0400;

/// Events
using TWndMethod = TMethod<void(TMessage& Message)>;
using TMouseEvent = TMethod<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TMethod<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TMethod<void(TObject* Sender, win::WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = TMethod<void(TObject* Sender, char& Key)>;
using TContextPopupEvent = TMethod<void(TObject* Sender, win::POINT MousePos, bool& Handled)>;
using TMouseWheelEvent =
    TMethod<void(TObject* Sender, TShiftState Shift, int WheelDelta, win::POINT MousePos, bool& Handled)>;
using TCanResizeEvent = TMethod<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;

// ---- Dragging and docking ------------------------------------------------------------------------------

enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
/// What a CM_DRAG message asks (its WParam); its LParam points to a TDragRec.
enum TDragMessage { dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel, dmFindTarget };

/// What is being dragged. The drag engine moves it with the pointer (DragPos, screen coordinates)
/// and knows the control under the pointer that was asked about it (DragTarget).
class TDragObject : public TObject {
    FW_CLASS(TDragObject, TObject)
public:
    win::POINT DragPos() const { return dragPos_; }
    TControl* DragTarget() const { return dragTarget_; }
    bool Dropped() const { return dropped_; }
    bool Cancelling() const { return cancelling_; }
    /// The cursor over a target that accepts (or refuses) the drop; crDrag or crNoDrop here.
    virtual TCursor GetDragCursor(bool accepted, int x, int y);

private:
    friend class TDragEngine;
    win::POINT dragPos_{0, 0};
    TControl* dragTarget_ = nullptr;
    bool dropped_ = false, cancelling_ = false;
};

/// A control being dragged: the events name the control itself as the source.
class TDragControlObject : public TDragObject {
    FW_CLASS(TDragControlObject, TDragObject)
public:
    explicit TDragControlObject(TControl* control) : control_(control) {}
    TControl* Control() const { return control_; }
    /// The control's DragCursor over a target that accepts.
    TCursor GetDragCursor(bool accepted, int x, int y) override;

private:
    TControl* control_;
};

/// A control being docked: where it would land (DockRect, screen coordinates), on which dock site,
/// and whether it would float.
class TDragDockObject : public TDragControlObject {
    FW_CLASS(TDragDockObject, TDragControlObject)
public:
    explicit TDragDockObject(TControl* control) : TDragControlObject(control) {}
    win::RECT DockRect{0, 0, 0, 0};
    TAlign DropAlign = alNone;
    TControl* DropOnControl = nullptr;
    bool Floating = true;
    /// The dock site under the pointer that accepts the control (null: it would float).
    TWinControl* DockSite() const { return dockSite_; }

private:
    friend class TDragEngine;
    friend class TControl;
    TWinControl* dockSite_ = nullptr;
};

/// CM_DRAG's record.
struct TDragRec {
    win::POINT Pos;  ///< screen
    TDragObject* Source;
    TControl* Target;
    bool Docking;
};

using TStartDragEvent = TMethod<void(TObject* Sender, TDragObject*& DragObject)>;
using TDragOverEvent =
    TMethod<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TMethod<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = TMethod<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TStartDockEvent = TMethod<void(TObject* Sender, TDragDockObject*& DragObject)>;
using TDockOverEvent =
    TMethod<void(TObject* Sender, TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDockDropEvent = TMethod<void(TObject* Sender, TDragDockObject* Source, int X, int Y)>;
using TUnDockEvent = TMethod<void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow)>;

/// The control being dragged now (null when none).
TControl* DragControl();
/// The drag object of the drag now (null when none).
TDragObject* CurrentDragObject();

/// The shift state of the keyboard now (and of the mouse keys in a mouse message's wParam).
TShiftState KeyboardStateToShiftState();
TShiftState KeysToShiftState(win::WPARAM keys);
TShiftState KeyDataToShiftState(win::LPARAM keyData);

/// CM_HINTSHOW's record (LParam).
struct THintInfo {
    TControl* HintControl = nullptr;
    win::POINT HintPos;
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    win::RECT CursorRect;
    win::POINT CursorPos;
    int ReshowTimeout = 0;
    int HideTimeout = 0;
    std::string HintStr;
};

// ---- TSizeConstraints ------------------------------------------------------------------------------

class TSizeConstraints : public TPersistent {
    FW_CLASS(TSizeConstraints, TPersistent)
public:
    explicit TSizeConstraints(TControl* control = nullptr) : control_(control) {}
    int MaxHeight() const { return maxHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MinHeight() const { return minHeight_; }
    int MinWidth() const { return minWidth_; }
    void SetMaxHeight(int v);
    void SetMaxWidth(int v);
    void SetMinHeight(int v);
    void SetMinWidth(int v);
    void Assign(TPersistent* source) override;
    TNotifyEvent OnChange;
    static void Publish(TPublisher<TSizeConstraints>& p);

private:
    void Changed();
    TControl* control_;
    int maxHeight_ = 0, maxWidth_ = 0, minHeight_ = 0, minWidth_ = 0;
};

/// A canvas that draws on a control: a windowed control's client area, or a graphic control's
/// rectangle in its parent's window.
class TControlCanvas : public TCanvas {
    FW_CLASS(TControlCanvas, TCanvas)
public:
    TControlCanvas() = default;
    ~TControlCanvas() override;
    TControl* Control() const { return control_; }
    void SetControl(TControl* control);
    /// Releases the device context got by CreateHandle.
    void FreeHandle();

protected:
    void CreateHandle() override;

private:
    TControl* control_ = nullptr;
    win::HDC dc_ = nullptr;
    win::HWND dcWnd_ = nullptr;
};

// ---- TControl -------------------------------------------------------------------------------------

class TBasicAction;
class TControlActionLink;

class TControl : public TComponent {
    FW_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    /// The message path.
    TWndMethod WindowProc;
    virtual void WndProc(TMessage& message);
    /// The class handlers; a class overrides it, handles what it knows and calls inherited for the rest.
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);
    win::LRESULT Perform(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

    /// Parent and bounds.
    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    win::RECT BoundsRect() const { return win::RECT{left_, top_, left_ + width_, top_ + height_}; }
    void SetBoundsRect(const win::RECT& r) { SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); }
    virtual win::RECT ClientRect();
    int ClientWidth() { return ClientRect().right; }
    int ClientHeight() { return ClientRect().bottom; }
    void SetClientWidth(int v);
    void SetClientHeight(int v);
    virtual void SetClientSize(int width, int height);
    virtual win::POINT ClientOrigin();
    win::POINT ClientToScreen(win::POINT p);
    win::POINT ScreenToClient(win::POINT p);

    TAlign Align() const { return align_; }
    void SetAlign(TAlign value);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors value);
    TSizeConstraints* Constraints() const { return constraints_.get(); }
    void SetConstraints(TSizeConstraints* value) { constraints_->Assign(value); }
    bool AutoSize() const { return autoSize_; }
    virtual void SetAutoSize(bool value);

    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    void Show();
    void Hide();
    virtual bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool value);

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* value) { font_->Assign(value); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);

    std::string Caption() const { return GetText(); }
    void SetCaption(const std::string& v) { SetText(v); }
    std::string Text() const { return GetText(); }
    virtual std::string GetText() const;
    virtual void SetText(const std::string& value);

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& v) { hint_ = v; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool value);
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* value);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);
    TBiDiMode BiDiMode() const { return bidiMode_; }
    void SetBiDiMode(TBiDiMode value);
    bool ParentBiDiMode() const { return parentBiDiMode_; }
    void SetParentBiDiMode(bool value);
    bool UseRightToLeftAlignment() const;
    bool UseRightToLeftReading() const;
    bool UseRightToLeftScrollBar() const;
    bool IsRightToLeft() const;
    /// Text flags (DT_) for the control's reading order: a right-to-left control mirrors DT_LEFT
    /// and DT_RIGHT and adds DT_RTLREADING.
    long DrawTextBiDiModeFlags(long flags) const;
    long DrawTextBiDiModeFlagsReadingOnly() const;
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int v) { helpContext_ = v; }
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode v) { dragMode_ = v; }
    TDragKind DragKind() const { return dragKind_; }
    void SetDragKind(TDragKind v) { dragKind_ = v; }
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor v) { dragCursor_ = v; }

    /// Dragging. BeginDrag picks the control up (at once, or once the pointer has moved Threshold
    /// pixels, -1: the system's distance); the control under the pointer is asked whether it takes
    /// the drop (OnDragOver) and gets it (OnDragDrop); the control picked up hears the end
    /// (OnEndDrag) with the target, or none. Escape or a lost capture cancels. A control with
    /// DragKind dkDock is docked instead: the dock site under the pointer is asked (OnDockOver) and
    /// takes it (OnDockDrop); dropped elsewhere it floats.
    void BeginDrag(bool Immediate, int Threshold = -1);
    void EndDrag(bool Drop);
    bool Dragging() const;
    virtual void DragDrop(TObject* Source, int X, int Y);

    /// Docking: the dock site holding the control (null: none, it floats or was never docked).
    TWinControl* HostDockSite() const { return hostDockSite_; }
    bool Floating() const;
    /// Docks the control into NewDockSite (null: makes it float where it is). False when the
    /// present host refuses to let it go (OnUnDock) or the site does not take it.
    bool ManualDock(TWinControl* NewDockSite, TControl* DropControl = nullptr, TAlign ControlSide = alNone);
    /// Makes the control float at ScreenPos: a form becomes a top-level window there, any other
    /// control goes onto a small floating form of its own.
    bool ManualFloat(const win::RECT& ScreenPos);
    /// Moves the control into NewDockSite at ARect (client coordinates of the site).
    virtual void Dock(TWinControl* NewDockSite, const win::RECT& ARect);

    TControlStyle ControlStyle() const { return controlStyle_; }
    void SetControlStyle(TControlStyle s) { controlStyle_ = s; }
    TControlState ControlState() const { return controlState_; }
    void SetControlState(TControlState s) { controlState_ = s; }
    bool MouseCapture() const;
    void SetMouseCapture(bool value);

    void Invalidate() { InvalidateImpl(); }
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront();
    void SendToBack();

    /// The form (or frame-less top-level container) this control is on; null when none.
    TCustomForm* GetParentForm() const;
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* value) override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

    /// Events.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;
    TContextPopupEvent OnContextPopup;
    TCanResizeEvent OnCanResize;
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    TStartDockEvent OnStartDock;
    TEndDragEvent OnEndDock;

    /// The action this control shows and runs (null: none).
    TBasicAction* Action() const;
    void SetAction(TBasicAction* value);
    TControlActionLink* ActionLink() const { return actionLink_.get(); }
    /// Brings the control in step with `sender`, its action; with checkDefaults only the properties
    /// still at their defaults.
    virtual void ActionChange(TObject* sender, bool checkDefaults);
    /// Makes the link between this control and an action (a class may link more of its properties).
    virtual std::unique_ptr<TControlActionLink> CreateActionLink();

    static void Publish(TPublisher<TControl>& p);

protected:
    friend class TWinControl;
    friend class TControlCanvas;
    friend class TDragEngine;
    virtual void DoStartDrag(TDragObject*& DragObject);
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void DoEndDrag(TObject* Target, int X, int Y);
    virtual void DoStartDock(TDragObject*& DragObject);
    virtual void DoEndDock(TObject* Target, int X, int Y);
    /// CM_DRAG: the drag engine's questions to a control under the pointer.
    void CMDrag(TMessage& m);
    /// The drag engine's share of the message path: true when it took the message.
    bool DragMessage(TMessage& m);
    void DragForget();
    /// A press with DragMode dmAutomatic picks the control up (a class may let the press work first).
    virtual void BeginAutoDrag(TMessage& m);
    virtual void InvalidateImpl();
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Resize();
    virtual void DoContextPopup(win::POINT mousePos, bool& handled);
    virtual bool CanResize(int& newWidth, int& newHeight);
    virtual bool CanAutoSize(int& newWidth, int& newHeight) { return false; }
    virtual void AdjustSize();
    void DoConstraints(int& width, int& height) const;
    /// After the bounds changed (fields already updated).
    virtual void BoundsChanged(bool moved, bool sized);
    void RequestAlign();
    void UpdateAnchorRules();
    void InvalidateControl(bool isVisible, bool isOpaque);
    virtual void VisibleChanging() {}
    void SetZOrder(bool topMost);

    /// Default handling of the messages every control knows.
    void HandleMouseMessage(TMessage& m);
    void CheckNewSize(int& width, int& height);

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_ = akLeftTop;
    win::POINT anchorRules_{0, 0};
    win::POINT originalParentSize_{0, 0};
    std::unique_ptr<TSizeConstraints> constraints_;
    bool autoSize_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clWindow;
    bool parentColor_ = true;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    std::string text_;
    std::string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TPopupMenu* popupMenu_ = nullptr;
    TCursor cursor_ = crDefault;
    TBiDiMode bidiMode_ = bdLeftToRight;
    bool parentBiDiMode_ = true;
    TControlStyle controlStyle_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    TControlState controlState_ = 0;
    std::unique_ptr<TControlActionLink> actionLink_;
    bool inFontChange_ = false;
    int helpContext_ = 0;
    TDragMode dragMode_ = dmManual;
    TDragKind dragKind_ = dkDrag;
    TCursor dragCursor_ = crDrag;
    TWinControl* hostDockSite_ = nullptr;

private:
    void FontChanged(TObject* sender);
    void ConstraintsChanged(TObject* sender);
};

// ---- TWinControl ----------------------------------------------------------------------------------

struct TCreateParams {
    std::string Caption;
    win::DWORD Style = 0;
    win::DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    win::HWND WndParent = nullptr;
    void* Param = nullptr;
    win::WNDCLASSEX WindowClass;
    std::string WinClassName;
};

class TWinControl : public TControl {
    FW_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    /// Creates a control as a child of a window that is not a framework control.
    static TWinControl* CreateParented(win::HWND parentWindow);

    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    /// The window, created on demand.
    win::HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded();
    win::HWND ParentWindow() const { return parentWindow_; }
    void SetParentWindow(win::HWND value);
    void RecreateWnd();
    /// The window procedure the control's window had before the framework took it over.
    win::WNDPROC DefWndProc() const { return defWndProc_; }

    /// Children.
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;
    int WinControlCount() const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(TControl* control) const;
    TControl* ControlAtPos(win::POINT pos, bool allowDisabled, bool allowWinControls = false);
    /// Sends the message to every child until one answers with a non-zero result.
    void Broadcast(TMessage& message);
    void NotifyControls(win::UINT msg);
    void DisableAlign();
    void EnableAlign();
    void Realign();
    bool AlignDisabled() const { return alignLevel_ > 0; }

    /// Focus and tab order.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);
    int TabOrder() const;
    void SetTabOrder(int value);
    virtual bool CanFocus() const;
    virtual void SetFocus();
    virtual bool Focused() const;
    void GetTabOrderList(std::vector<TWinControl*>& list);
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    /// Painting.
    void PaintTo(win::HDC dc, int x, int y);
    void Update() override;
    void Repaint() override;
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value);
    bool ParentCtl3D() const { return parentCtl3D_; }
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool v) { doubleBuffered_ = v; }
    TBrush* Brush() const { return brush_.get(); }
    virtual void ScrollBy(int deltaX, int deltaY);
    /// Mirrors the children left to right within the client area (left and right alignment and
    /// anchors swap); with `allLevels` their children too.
    virtual void FlipChildren(bool allLevels);
    bool DockSite() const { return dockSite_; }
    void SetDockSite(bool v) { dockSite_ = v; }
    /// The controls docked here, in the order they came.
    int DockClientCount() const { return static_cast<int>(dockClients_.size()); }
    TControl* DockClients(int index) const { return dockClients_.at(static_cast<std::size_t>(index)); }
    /// A control dragged for docking over this site: OnDockOver decides (accepted by default).
    virtual void DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept);
    /// The control dropped here: docked by CM_DOCKCLIENT, then OnDockDrop.
    virtual void DockDrop(TDragDockObject* Source, int X, int Y);
    TDockOverEvent OnDockOver;
    TDockDropEvent OnDockDrop;
    TUnDockEvent OnUnDock;

    win::RECT ClientRect() override;
    win::POINT ClientOrigin() override;
    void SetBounds(int left, int top, int width, int height) override;
    bool Showing() const override { return showing_; }
    virtual void AdjustClientRect(win::RECT& rect);
    std::string GetText() const override;
    void SetText(const std::string& value) override;

    /// Keyboard.
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TMouseWheelEvent OnMouseWheel;

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    static void Publish(TPublisher<TWinControl>& p);

    /// The control whose window this is (null when none).
    static TWinControl* FindControl(win::HWND hwnd);

protected:
    friend class TControl;
    friend class TCustomForm;
    friend class TApplication;
    friend class TDragEngine;
    /// Stores a setting the window is created with: the window is made again when it changes.
    template <class T>
    void SetCreationSetting(T& field, T value) {
        if (field == value) return;
        field = value;
        if (HandleAllocated()) RecreateWnd();
    }
    virtual void CreateParams(TCreateParams& params);
    /// Makes the window a subclass of a system class: its procedure becomes DefWndProc.
    void CreateSubClass(TCreateParams& params, const char* controlClassName);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& params);
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    virtual void CreateHandle();
    void DestroyHandle();
    void UpdateShowing();
    void UpdateControlState();
    void UpdateBounds();
    virtual void AlignControls(TControl* control, win::RECT& rect);
    void AlignControl(TControl* control);
    virtual void PaintWindow(win::HDC dc);
    void PaintHandler(win::HDC dcFromMessage);
    void PaintControls(win::HDC dc, TControl* first);
    virtual void KeyDown(win::WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void KeyUp(win::WORD& key, TShiftState shift);
    virtual void DoEnter();
    virtual void DoExit();
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, win::POINT mousePos);
    void InvalidateImpl() override;
    void BoundsChanged(bool moved, bool sized) override;
    /// Docking: a client comes (parented here by default) or goes; OnUnDock may keep it.
    virtual void DoAddDockClient(TControl* Client, const win::RECT& ARect);
    virtual void DoRemoveDockClient(TControl* Client);
    virtual bool DoUnDock(TWinControl* NewTarget, TControl* Client);
    /// CM_DOCKCLIENT (WParam: the TDragDockObject): docks its control at its DockRect; result 1.
    void CMDockClient(TMessage& m);
    /// CM_UNDOCKCLIENT (WParam: the client): the client leaves.
    void CMUnDockClient(TMessage& m);
    bool DoKeyMsg(TMessage& m, void (TWinControl::*handler)(win::WORD&, TShiftState));
    bool DoKeyDownMsg(TMessage& m);
    bool DoKeyPressMsg(TMessage& m);
    bool DoKeyUpMsg(TMessage& m);
    bool IsControlMouseMsg(TMessage& m);
    bool DoControlMsg(win::HWND child, TMessage& m);
    void SetZOrderPosition(int position);

    std::vector<TControl*> controls_;  ///< z-order, bottom first
    std::vector<TWinControl*> tabList_;
    win::HWND handle_ = nullptr;
    win::HWND parentWindow_ = nullptr;
    win::WNDPROC defWndProc_;
    win::WNDPROC objectProc_;
    bool showing_ = false;
    bool tabStop_ = false;
    int alignLevel_ = 0;
    int borderWidth_ = 0;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
    bool doubleBuffered_ = false;
    bool dockSite_ = false;
    std::vector<TControl*> dockClients_;
    std::unique_ptr<TBrush> brush_;

private:
    static win::LRESULT InitWndProc(win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    win::LRESULT MainWndProc(win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    void DoAlign(TAlign align, win::RECT& rect, TControl* control);
    void ArrangeAnchors();
    void FocusChanged(TWinControl* focused);
    bool inKeyPreprocess_ = false;
    bool realigning_ = false;
};

// ---- Controls with a canvas ----------------------------------------------------------------------

class TGraphicControl : public TControl {
    FW_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas* Canvas() const { return canvas_.get(); }
    void Dispatch(TMessage& message) override;

protected:
    virtual void Paint() {}

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

class TCustomControl : public TWinControl {
    FW_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return canvas_.get(); }

protected:
    virtual void Paint() {}
    void PaintWindow(win::HDC dc) override;

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

/// The mouse: its position on the screen.
class TMouse : public TObject {
    FW_CLASS(TMouse, TObject)
public:
    win::POINT CursorPos() const;
    void SetCursorPos(win::POINT p);
    TControl* Capture() const;
    bool MousePresent() const { return true; }
    int WheelScrollLines() const;
};
extern TMouse* Mouse;

// ---- Mouse state ------------------------------------------------------------------------------------

/// The control that has captured the mouse through the framework (null when none).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);
/// The control the mouse is over (entered with CM_MOUSEENTER); null when none.
TControl* MouseControl();
/// Moves the mouse-over state to `control`: CM_MOUSELEAVE to the old control, CM_MOUSEENTER to
/// the new one.
void SetMouseControl(TControl* control);
/// The control at a screen point (the deepest enabled visible one).
TControl* FindDragTarget(win::POINT screenPos, bool allowDisabled);
TControl* FindVCLWindow(win::POINT screenPos);

}  // namespace fw
