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

/// Where a control sits in its parent: docked to an edge, filling the client area, or placed freely.
enum TAlign {
    alNone,    ///< Placed freely by Left and Top.
    alTop,     ///< Docked to the top edge, as wide as the parent.
    alBottom,  ///< Docked to the bottom edge, as wide as the parent.
    alLeft,    ///< Docked to the left edge, as high as the space left.
    alRight,   ///< Docked to the right edge, as high as the space left.
    alClient,  ///< Fills the space the other aligned controls leave.
    alCustom   ///< Placed by the parent's own alignment code.
};
/// An edge of the parent that a control keeps its distance to when the parent is resized.
enum TAnchorKind {
    akLeft,   ///< The left edge.
    akTop,    ///< The top edge.
    akRight,  ///< The right edge.
    akBottom  ///< The bottom edge.
};
using TAnchors = unsigned;  ///< bit i = TAnchorKind i
/// The TAnchors bit of an anchor kind.
constexpr TAnchors AnchorBit(TAnchorKind k) {
    return 1u << static_cast<unsigned>(k);
}
/// The default anchors: left and top (the control keeps its position).
constexpr TAnchors akLeftTop = (1u << akLeft) | (1u << akTop);

/// A mouse button.
enum TMouseButton {
    mbLeft,   ///< The left button.
    mbRight,  ///< The right button.
    mbMiddle  ///< The middle button.
};
/// Modifier keys and mouse buttons held during an input event (a combination of the ss* bits).
using TShiftState = unsigned;
/// Shift state: a Shift key is down.
constexpr TShiftState ssShift = 0x01;
/// Shift state: an Alt key is down.
constexpr TShiftState ssAlt = 0x02;
/// Shift state: a Ctrl key is down.
constexpr TShiftState ssCtrl = 0x04;
/// Shift state: the left mouse button is down.
constexpr TShiftState ssLeft = 0x08;
/// Shift state: the right mouse button is down.
constexpr TShiftState ssRight = 0x10;
/// Shift state: the middle mouse button is down.
constexpr TShiftState ssMiddle = 0x20;
/// Shift state: the event is the second click of a double click.
constexpr TShiftState ssDouble = 0x40;

/// Reading order and alignment of a control: left to right, or right to left (fully, without mirrored
/// alignment, or reading order only).
enum TBiDiMode {
    bdLeftToRight,            ///< Left to right.
    bdRightToLeft,            ///< Right to left, with alignment and scroll bars mirrored.
    bdRightToLeftNoAlign,     ///< Right to left, alignment kept.
    bdRightToLeftReadingOnly  ///< Only the reading order is right to left.
};
/// Whether dragging starts by itself when the mouse is pressed on the control (dmAutomatic) or only by
/// BeginDrag.
enum TDragMode {
    dmManual,    ///< Dragging starts only by BeginDrag.
    dmAutomatic  ///< Pressing the left button on the control starts dragging.
};
/// Whether dragging a control moves it for a drop (dkDrag) or docks it (dkDock).
enum TDragKind {
    dkDrag,  ///< The control is dragged to a drop target.
    dkDock   ///< The control is dragged to dock elsewhere.
};

/// Owner-draw states (the ODS_ bits of the platform's owner-draw records).
using TOwnerDrawState = unsigned;
/// Owner-draw state: the item is selected.
constexpr TOwnerDrawState odSelected = 0x0001;
/// Owner-draw state: the item is grayed.
constexpr TOwnerDrawState odGrayed = 0x0002;
/// Owner-draw state: the item is disabled.
constexpr TOwnerDrawState odDisabled = 0x0004;
/// Owner-draw state: the item is checked.
constexpr TOwnerDrawState odChecked = 0x0008;
/// Owner-draw state: the item has the focus.
constexpr TOwnerDrawState odFocused = 0x0010;
/// Owner-draw state: the item is the default one.
constexpr TOwnerDrawState odDefault = 0x0020;
/// Owner-draw state: the item is hot (under the mouse).
constexpr TOwnerDrawState odHotLight = 0x0040;
/// Owner-draw state: the item is inactive.
constexpr TOwnerDrawState odInactive = 0x0080;
/// Owner-draw state: keyboard accelerators are hidden.
constexpr TOwnerDrawState odNoAccel = 0x0100;
/// Owner-draw state: focus rectangles are hidden.
constexpr TOwnerDrawState odNoFocusRect = 0x0200;
/// Owner-draw state: reserved.
constexpr TOwnerDrawState odReserved1 = 0x0400;
/// Owner-draw state: reserved.
constexpr TOwnerDrawState odReserved2 = 0x0800;
/// Owner-draw state: the item is the edit part of a combo box.
constexpr TOwnerDrawState odComboBoxEdit = 0x1000;

/// A mouse cursor: one of the cr* values (0 and below) or a cursor added to Screen->Cursors.
using TCursor = int;
/// Cursor: the default of the window class (the arrow).
constexpr TCursor crDefault = 0;
/// Cursor: no cursor shown.
constexpr TCursor crNone = -1;
/// Cursor: the arrow.
constexpr TCursor crArrow = -2;
/// Cursor: a cross.
constexpr TCursor crCross = -3;
/// Cursor: the text insertion beam.
constexpr TCursor crIBeam = -4;
/// Cursor: the diagonal sizing arrow (north-east to south-west).
constexpr TCursor crSizeNESW = -6;
/// Cursor: the vertical sizing arrow.
constexpr TCursor crSizeNS = -7;
/// Cursor: the diagonal sizing arrow (north-west to south-east).
constexpr TCursor crSizeNWSE = -8;
/// Cursor: the horizontal sizing arrow.
constexpr TCursor crSizeWE = -9;
/// Cursor: an upward arrow.
constexpr TCursor crUpArrow = -10;
/// Cursor: the hourglass (busy).
constexpr TCursor crHourGlass = -11;
/// Cursor: dragging an object.
constexpr TCursor crDrag = -12;
/// Cursor: a drop is not allowed here.
constexpr TCursor crNoDrop = -13;
/// Cursor: a horizontal splitter.
constexpr TCursor crHSplit = -14;
/// Cursor: a vertical splitter.
constexpr TCursor crVSplit = -15;
/// Cursor: dragging several objects.
constexpr TCursor crMultiDrag = -16;
/// Cursor: waiting for a database query.
constexpr TCursor crSQLWait = -17;
/// Cursor: not allowed.
constexpr TCursor crNo = -18;
/// Cursor: the arrow with an hourglass (starting an application).
constexpr TCursor crAppStart = -19;
/// Cursor: the arrow with a question mark.
constexpr TCursor crHelp = -20;
/// Cursor: a pointing hand (links).
constexpr TCursor crHandPoint = -21;
/// Cursor: the four-way sizing arrow.
constexpr TCursor crSizeAll = -22;
/// The system cursor of a framework cursor value.
win::HCURSOR CursorHandle(TCursor cursor);

/// Behaviour flags of a control class (cs* control styles, ControlStyle()). Some flags (design-time
/// ones, csFramed, csReflector, csActionClient, csMenuEvents, ...) are kept for callers and not acted
/// on by the framework.
using TControlStyle = unsigned;
/// Control style: the control can hold other controls at design time.
constexpr TControlStyle csAcceptsControls = 0x0001;
/// Control style: the control captures the mouse while a button is down.
constexpr TControlStyle csCaptureMouse = 0x0002;
/// Control style: the control takes right-clicks at design time.
constexpr TControlStyle csDesignInteractive = 0x0004;
/// Control style: the control turns button presses into OnClick.
constexpr TControlStyle csClickEvents = 0x0008;
/// Control style: the control has a 3-D frame.
constexpr TControlStyle csFramed = 0x0010;
/// Control style: the control's text follows its Name until the text is set.
constexpr TControlStyle csSetCaption = 0x0020;
/// Control style: the control paints its whole client area (no background erasing).
constexpr TControlStyle csOpaque = 0x0040;
/// Control style: the control takes double clicks (else a second click is a click).
constexpr TControlStyle csDoubleClicks = 0x0080;
/// Control style: the width cannot change (no auto-size or scaling of it).
constexpr TControlStyle csFixedWidth = 0x0100;
/// Control style: the height cannot change.
constexpr TControlStyle csFixedHeight = 0x0200;
/// Control style: the control is invisible at design time.
constexpr TControlStyle csNoDesignVisible = 0x0400;
/// Control style: the control can be painted by another control.
constexpr TControlStyle csReplicatable = 0x0800;
/// Control style: the standard mouse and key events are not raised.
constexpr TControlStyle csNoStdEvents = 0x1000;
/// Control style: the drag image is shown over the control.
constexpr TControlStyle csDisplayDragImage = 0x2000;
/// Control style: the control reflects notifications back to its window.
constexpr TControlStyle csReflector = 0x4000;
/// Control style: the control takes its properties from an action.
constexpr TControlStyle csActionClient = 0x8000;
/// Control style: the control handles menu events.
constexpr TControlStyle csMenuEvents = 0x10000;
/// Control style: the control's frame is painted by the theme.
constexpr TControlStyle csNeedsBorderPaint = 0x20000;
/// Control style: the control shows its parent's background.
constexpr TControlStyle csParentBackground = 0x40000;

/// Run-time state flags of a control (cs* control states, ControlState()).
using TControlState = unsigned;
/// Control state: the left mouse button was pressed on the control.
constexpr TControlState csLButtonDown = 0x0001;
/// Control state: a click is in progress.
constexpr TControlState csClicked = 0x0002;
/// Control state: the control realises a palette.
constexpr TControlState csPalette = 0x0004;
/// Control state: the control is reading its state from a form description.
constexpr TControlState csReadingState = 0x0008;
/// Control state: the children need aligning when alignment resumes.
constexpr TControlState csAlignmentNeeded = 0x0010;
/// Control state: the control is taking the focus.
constexpr TControlState csFocusing = 0x0020;
/// Control state: the control's window is being created.
constexpr TControlState csCreating = 0x0040;
/// Control state: the control is painted for a copy (not on screen).
constexpr TControlState csPaintCopy = 0x0080;
/// Control state: the control is painted by its owner's event.
constexpr TControlState csCustomPaint = 0x0100;
/// Control state: the control's window is being destroyed.
constexpr TControlState csDestroyingHandle = 0x0200;
/// Control state: the control is being docked.
constexpr TControlState csDocking = 0x0400;

/// A replaceable message handler: the type of WindowProc.
using TWndMethod = TMethod<void(TMessage& Message)>;
/// A mouse button event: the button, the shift state and the point in client coordinates.
using TMouseEvent = TMethod<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
/// A mouse move event: the shift state and the point in client coordinates.
using TMouseMoveEvent = TMethod<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
/// A key event with its virtual-key code (set Key to 0 to swallow it) and the shift state.
using TKeyEvent = TMethod<void(TObject* Sender, win::WORD& Key, TShiftState Shift)>;
/// A character event (set Key to 0 to swallow it).
using TKeyPressEvent = TMethod<void(TObject* Sender, char& Key)>;
/// A request for a context menu at MousePos (client coordinates; -1, -1 from the keyboard); set Handled to
/// stop the default menu.
using TContextPopupEvent = TMethod<void(TObject* Sender, win::POINT MousePos, bool& Handled)>;
/// A mouse wheel turn (WheelDelta in multiples of 120; MousePos in screen coordinates); set Handled when
/// used.
using TMouseWheelEvent =
    TMethod<void(TObject* Sender, TShiftState Shift, int WheelDelta, win::POINT MousePos, bool& Handled)>;
/// A resize request: change NewWidth and NewHeight, or clear Resize to refuse it.
using TCanResizeEvent = TMethod<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;

// ---- Dragging and docking ------------------------------------------------------------------------------

/// Where the pointer is in a drag over a control: entering, leaving or moving over it.
enum TDragState {
    dsDragEnter,  ///< The pointer entered the control.
    dsDragLeave,  ///< The pointer left the control.
    dsDragMove    ///< The pointer moved over the control.
};
/// What a CM_DRAG message asks (its WParam); its LParam points to a TDragRec.
enum TDragMessage {
    dmDragEnter,   ///< The drag entered the control.
    dmDragLeave,   ///< The drag left the control.
    dmDragMove,    ///< The drag moved over the control.
    dmDragDrop,    ///< The object was dropped on the control.
    dmDragCancel,  ///< The drag was cancelled.
    dmFindTarget   ///< Asks which control under the pointer takes the drag.
};

/// What is being dragged. The drag engine moves it with the pointer (DragPos, screen coordinates)
/// and knows the control under the pointer that was asked about it (DragTarget).
class TDragObject : public TObject {
    FW_CLASS(TDragObject, TObject)
public:
    /// The pointer position of the drag (screen coordinates).
    win::POINT DragPos() const { return dragPos_; }
    /// The control under the pointer, or null.
    TControl* DragTarget() const { return dragTarget_; }
    /// True once the object was dropped on a target that accepted it.
    bool Dropped() const { return dropped_; }
    /// True while the drag is being cancelled.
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
    /// A drag of control.
    explicit TDragControlObject(TControl* control) : control_(control) {}
    /// The control being dragged.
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
    /// A docking drag of control.
    explicit TDragDockObject(TControl* control) : TDragControlObject(control) {}
    /// Where the control would land, in screen coordinates.
    win::RECT DockRect{0, 0, 0, 0};
    /// The side of DropOnControl the control would dock on.
    TAlign DropAlign = alNone;
    /// The docked control next to which the control would land, or null.
    TControl* DropOnControl = nullptr;
    /// True when the control would float (no dock site accepts it).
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
    /// What is being dragged.
    TDragObject* Source;
    /// The control under the pointer.
    TControl* Target;
    /// True for a docking drag.
    bool Docking;
};

/// Raised when a drag starts; the handler may supply its own drag object.
using TStartDragEvent = TMethod<void(TObject* Sender, TDragObject*& DragObject)>;
/// Asks a control whether it accepts Source at (X, Y); set Accept.
using TDragOverEvent =
    TMethod<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
/// Drops Source on the control at (X, Y).
using TDragDropEvent = TMethod<void(TObject* Sender, TObject* Source, int X, int Y)>;
/// Tells the dragged control the drag ended: Target is the control that took it, or null.
using TEndDragEvent = TMethod<void(TObject* Sender, TObject* Target, int X, int Y)>;
/// Raised when a docking drag starts; the handler may supply its own dock object.
using TStartDockEvent = TMethod<void(TObject* Sender, TDragDockObject*& DragObject)>;
/// Asks a dock site whether it accepts Source at (X, Y); set Accept.
using TDockOverEvent =
    TMethod<void(TObject* Sender, TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept)>;
/// Docks Source into the site at (X, Y).
using TDockDropEvent = TMethod<void(TObject* Sender, TDragDockObject* Source, int X, int Y)>;
/// Asks a dock site to let Client go to NewTarget; clear Allow to keep it.
using TUnDockEvent = TMethod<void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow)>;

/// The control being dragged now (null when none).
TControl* DragControl();
/// The drag object of the drag now (null when none).
TDragObject* CurrentDragObject();

/// The shift state of the keyboard now (and of the mouse keys in a mouse message's wParam).
TShiftState KeyboardStateToShiftState();
/// The shift state of the mouse keys of a mouse message's wParam (MK_* bits).
TShiftState KeysToShiftState(win::WPARAM keys);
/// The shift state of a key message's lParam (the Alt bit) and the keyboard.
TShiftState KeyDataToShiftState(win::LPARAM keyData);

/// CM_HINTSHOW's record (LParam).
struct THintInfo {
    /// The control whose hint is shown.
    TControl* HintControl = nullptr;
    /// Where the hint window appears (screen coordinates).
    win::POINT HintPos;
    /// The widest the hint window may be (text wraps).
    int HintMaxWidth = 0;
    /// The background colour of the hint window.
    TColor HintColor = clInfoBk;
    /// The area the hint belongs to, in client coordinates (not used by the framework's hint logic).
    win::RECT CursorRect;
    /// The pointer position (client coordinates).
    win::POINT CursorPos;
    /// Milliseconds after which the hint is asked again (not used by the framework's hint logic).
    int ReshowTimeout = 0;
    /// Milliseconds after which the hint hides (the application's HintHidePause; 0: it stays).
    int HideTimeout = 0;
    /// The text shown; a handler may change it.
    std::string HintStr;
};

// ---- TSizeConstraints ------------------------------------------------------------------------------

/// Minimum and maximum width and height of a control (0: no limit).
class TSizeConstraints : public TPersistent {
    FW_CLASS(TSizeConstraints, TPersistent)
public:
    /// Constraints of control (applied when they change).
    explicit TSizeConstraints(TControl* control = nullptr) : control_(control) {}
    /// The largest height (0: none).
    int MaxHeight() const { return maxHeight_; }
    /// The largest width (0: none).
    int MaxWidth() const { return maxWidth_; }
    /// The smallest height (0: none).
    int MinHeight() const { return minHeight_; }
    /// The smallest width (0: none).
    int MinWidth() const { return minWidth_; }
    /// Sets the largest height and applies it to the control.
    void SetMaxHeight(int v);
    /// Sets the largest width and applies it to the control.
    void SetMaxWidth(int v);
    /// Sets the smallest height and applies it to the control.
    void SetMinHeight(int v);
    /// Sets the smallest width and applies it to the control.
    void SetMinWidth(int v);
    void Assign(TPersistent* source) override;
    /// Raised when a limit changes.
    TNotifyEvent OnChange;
    /// Publishes the four limits for form descriptions.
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
    /// The control drawn on.
    TControl* Control() const { return control_; }
    /// Draws on another control (releases the present device context).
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

/// The base of all controls: bounds and alignment in a parent, visibility, colour, font, text, hints, mouse
/// input, dragging and docking, and the message path (see the file description).
class TControl : public TComponent {
    FW_CLASS(TControl, TComponent)
public:
    /// A control owned by owner; it appears once given a Parent.
    explicit TControl(TComponent* owner);
    ~TControl() override;

    /// The entry of the control's message path: WndProc by default; replace it to see or change
    /// every message, and call the previous value for those you do not handle.
    TWndMethod WindowProc;
    /// The default WindowProc: handles the mouse, key and focus messages every control shares, then calls
    /// Dispatch.
    virtual void WndProc(TMessage& message);
    /// The class handlers; a class overrides it, handles what it knows and calls inherited for the rest.
    virtual void Dispatch(TMessage& message);
    /// The last stop of the message path: TControl does nothing; a windowed control calls its window's
    /// original procedure.
    virtual void DefaultHandler(TMessage& message);
    /// Sends a message along the control's message path (WindowProc) without its window; returns the result.
    win::LRESULT Perform(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

    /// The windowed control this control is in, or null.
    TWinControl* Parent() const { return parent_; }
    /// Puts the control into parent (null: removes it); the control shows there when Visible.
    virtual void SetParent(TWinControl* parent);
    /// The x position in the parent's client area.
    int Left() const { return left_; }
    /// The y position in the parent's client area.
    int Top() const { return top_; }
    /// The width in pixels.
    int Width() const { return width_; }
    /// The height in pixels.
    int Height() const { return height_; }
    /// Moves the control horizontally.
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    /// Moves the control vertically.
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    /// Sets the width.
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    /// Sets the height.
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    /// Moves and sizes the control at once (constraints applied; the parent realigns its children).
    virtual void SetBounds(int left, int top, int width, int height);
    /// The control's rectangle in the parent's client area.
    win::RECT BoundsRect() const { return win::RECT{left_, top_, left_ + width_, top_ + height_}; }
    /// Moves and sizes the control to the rectangle.
    void SetBoundsRect(const win::RECT& r) { SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); }
    /// The client area in the control's own coordinates (origin 0, 0).
    virtual win::RECT ClientRect();
    /// The client area's width.
    int ClientWidth() { return ClientRect().right; }
    /// The client area's height.
    int ClientHeight() { return ClientRect().bottom; }
    /// Sets the width so that the client area gets this width.
    void SetClientWidth(int v);
    /// Sets the height so that the client area gets this height.
    void SetClientHeight(int v);
    /// Sizes the control so that its client area gets this size.
    virtual void SetClientSize(int width, int height);
    /// The screen position of the client area's top-left corner.
    virtual win::POINT ClientOrigin();
    /// A point of the client area in screen coordinates.
    win::POINT ClientToScreen(win::POINT p);
    /// A screen point in client coordinates.
    win::POINT ScreenToClient(win::POINT p);

    /// How the control is aligned in its parent.
    TAlign Align() const { return align_; }
    /// Docks the control to an edge of the parent, makes it fill the client area, or frees it (alNone).
    void SetAlign(TAlign value);
    /// The parent edges the control keeps its distances to.
    TAnchors Anchors() const { return anchors_; }
    /// Sets the parent edges the control keeps its distances to.
    void SetAnchors(TAnchors value);
    /// The control's size limits.
    TSizeConstraints* Constraints() const { return constraints_.get(); }
    /// Copies the size limits.
    void SetConstraints(TSizeConstraints* value) { constraints_->Assign(value); }
    /// True when the control sizes itself to its content.
    bool AutoSize() const { return autoSize_; }
    /// Makes the control size itself to its content.
    virtual void SetAutoSize(bool value);

    /// True when the control is meant to be seen (it shows when its parents do too).
    bool Visible() const { return visible_; }
    /// Shows or hides the control.
    void SetVisible(bool value);
    /// Makes the control and its parents visible.
    void Show();
    /// Makes the control invisible.
    void Hide();
    /// True when the control and all its parents are visible.
    virtual bool Showing() const;
    /// True when the control takes input.
    bool Enabled() const { return enabled_; }
    /// Enables or disables the control (a disabled control takes no mouse or keyboard input and paints
    /// grayed).
    virtual void SetEnabled(bool value);

    /// The background colour.
    TColor Color() const { return color_; }
    /// Sets the background colour (ParentColor becomes false).
    void SetColor(TColor value);
    /// True when the control uses its parent's colour.
    bool ParentColor() const { return parentColor_; }
    /// Makes the control use its parent's colour (true) or its own.
    void SetParentColor(bool value);
    /// The font of the control's text.
    TFont* Font() const { return font_.get(); }
    /// Copies the attributes of value into the font (ParentFont becomes false).
    void SetFont(TFont* value) { font_->Assign(value); }
    /// True when the control uses its parent's font.
    bool ParentFont() const { return parentFont_; }
    /// Makes the control use its parent's font (true) or its own.
    void SetParentFont(bool value);

    /// The control's caption: the same value as Text.
    std::string Caption() const { return GetText(); }
    /// Sets the caption (same as SetText).
    void SetCaption(const std::string& v) { SetText(v); }
    /// The control's text (an edit's content, a button's caption, a form's title).
    std::string Text() const { return GetText(); }
    /// Reads the text (a windowed control reads its window's text).
    virtual std::string GetText() const;
    /// Sets the text and repaints.
    virtual void SetText(const std::string& value);

    /// The hint text shown when the pointer rests on the control.
    const std::string& Hint() const { return hint_; }
    /// Sets the hint text.
    void SetHint(const std::string& v) { hint_ = v; }
    /// True when the control shows its hint.
    bool ShowHint() const { return showHint_; }
    /// Sets whether the control shows its hint (ParentShowHint becomes false).
    void SetShowHint(bool value);
    /// True when ShowHint follows the parent's.
    bool ParentShowHint() const { return parentShowHint_; }
    /// Makes ShowHint follow the parent's.
    void SetParentShowHint(bool value);
    /// The context menu shown by a right click, or null.
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    /// Sets the context menu.
    void SetPopupMenu(TPopupMenu* value);
    /// The cursor shown over the control.
    TCursor Cursor() const { return cursor_; }
    /// Sets the cursor shown over the control.
    void SetCursor(TCursor value);
    /// The control's reading order and alignment.
    TBiDiMode BiDiMode() const { return bidiMode_; }
    /// Sets the reading order and alignment (ParentBiDiMode becomes false).
    void SetBiDiMode(TBiDiMode value);
    /// True when BiDiMode follows the parent's.
    bool ParentBiDiMode() const { return parentBiDiMode_; }
    /// Makes BiDiMode follow the parent's.
    void SetParentBiDiMode(bool value);
    /// True when the control aligns right to left (bdRightToLeft).
    bool UseRightToLeftAlignment() const;
    /// True when the control reads right to left (any right-to-left mode).
    bool UseRightToLeftReading() const;
    /// True when the vertical scroll bar sits on the left (bdRightToLeft and bdRightToLeftNoAlign).
    bool UseRightToLeftScrollBar() const;
    /// True for any right-to-left mode.
    bool IsRightToLeft() const;
    /// Text flags (DT_) for the control's reading order: a right-to-left control mirrors DT_LEFT
    /// and DT_RIGHT and adds DT_RTLREADING.
    long DrawTextBiDiModeFlags(long flags) const;
    /// The text flags that make a right-to-left control read right to left (DT_RTLREADING or 0).
    long DrawTextBiDiModeFlagsReadingOnly() const;
    /// The help topic number of the control.
    int HelpContext() const { return helpContext_; }
    /// Sets the help topic number.
    void SetHelpContext(int v) { helpContext_ = v; }
    /// Whether dragging starts by itself.
    TDragMode DragMode() const { return dragMode_; }
    /// Sets whether dragging starts by itself.
    void SetDragMode(TDragMode v) { dragMode_ = v; }
    /// Whether a drag moves or docks the control.
    TDragKind DragKind() const { return dragKind_; }
    /// Sets whether a drag moves or docks the control.
    void SetDragKind(TDragKind v) { dragKind_ = v; }
    /// The cursor over a target that accepts the dragged control.
    TCursor DragCursor() const { return dragCursor_; }
    /// Sets the cursor over an accepting target.
    void SetDragCursor(TCursor v) { dragCursor_ = v; }

    /// Dragging. BeginDrag picks the control up (at once, or once the pointer has moved Threshold
    /// pixels, -1: the system's distance); the control under the pointer is asked whether it takes
    /// the drop (OnDragOver) and gets it (OnDragDrop); the control picked up hears the end
    /// (OnEndDrag) with the target, or none. Escape or a lost capture cancels. A control with
    /// DragKind dkDock is docked instead: the dock site under the pointer is asked (OnDockOver) and
    /// takes it (OnDockDrop); dropped elsewhere it floats.
    void BeginDrag(bool Immediate, int Threshold = -1);
    /// Ends the drag of this control: Drop true drops it where the pointer is, false cancels.
    void EndDrag(bool Drop);
    /// True while this control is being dragged.
    bool Dragging() const;
    /// Drops Source on this control at (X, Y): raises OnDragDrop.
    virtual void DragDrop(TObject* Source, int X, int Y);

    /// Docking: the dock site holding the control (null: none, it floats or was never docked).
    TWinControl* HostDockSite() const { return hostDockSite_; }
    /// True when the control floats outside any dock site.
    bool Floating() const;
    /// Docks the control into NewDockSite (null: makes it float where it is). False when the
    /// present host refuses to let it go (OnUnDock) or the site does not take it.
    bool ManualDock(TWinControl* NewDockSite, TControl* DropControl = nullptr, TAlign ControlSide = alNone);
    /// Makes the control float at ScreenPos: a form becomes a top-level window there, any other
    /// control goes onto a small floating form of its own.
    bool ManualFloat(const win::RECT& ScreenPos);
    /// Moves the control into NewDockSite at ARect (client coordinates of the site).
    virtual void Dock(TWinControl* NewDockSite, const win::RECT& ARect);

    /// The control's style flags (cs* control styles).
    TControlStyle ControlStyle() const { return controlStyle_; }
    /// Sets the style flags.
    void SetControlStyle(TControlStyle s) { controlStyle_ = s; }
    /// The control's state flags (cs* control states).
    TControlState ControlState() const { return controlState_; }
    /// Sets the state flags.
    void SetControlState(TControlState s) { controlState_ = s; }
    /// True while the control has captured the mouse.
    bool MouseCapture() const;
    /// Captures the mouse for the control (all mouse input goes to it) or releases it.
    void SetMouseCapture(bool value);

    /// Marks the control for repainting at the next paint cycle.
    void Invalidate() { InvalidateImpl(); }
    /// Paints any invalid part of the control now.
    virtual void Update();
    /// Invalidates and paints the control now.
    virtual void Repaint();
    /// Repaints the control now (same as Repaint).
    void Refresh() { Repaint(); }
    /// Puts the control on top of its siblings.
    void BringToFront();
    /// Puts the control below its siblings.
    void SendToBack();

    /// The form (or frame-less top-level container) this control is on; null when none.
    TCustomForm* GetParentForm() const;
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* value) override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

    /// Raised by a click (a press and release of the left button over the control, or a key that
    /// clicks it).
    TNotifyEvent OnClick;
    /// Raised by a double click.
    TNotifyEvent OnDblClick;
    /// Raised when a mouse button is pressed over the control.
    TMouseEvent OnMouseDown;
    /// Raised when the mouse moves over the control (or anywhere while it has the capture).
    TMouseMoveEvent OnMouseMove;
    /// Raised when a mouse button is released.
    TMouseEvent OnMouseUp;
    /// Raised when the mouse enters the control.
    TNotifyEvent OnMouseEnter;
    /// Raised when the mouse leaves the control.
    TNotifyEvent OnMouseLeave;
    /// Raised after the control's size changed.
    TNotifyEvent OnResize;
    /// Raised before the context menu is shown; the handler may show its own and set Handled.
    TContextPopupEvent OnContextPopup;
    /// Raised before a resize; the handler may change the new size or refuse it.
    TCanResizeEvent OnCanResize;
    /// Raised when the control is picked up for dragging.
    TStartDragEvent OnStartDrag;
    /// Raised to ask whether the control accepts what is dragged over it.
    TDragOverEvent OnDragOver;
    /// Raised when something is dropped on the control.
    TDragDropEvent OnDragDrop;
    /// Raised on the dragged control when its drag ends (Target null: dropped nowhere or cancelled).
    TEndDragEvent OnEndDrag;
    /// Raised when the control is picked up for docking.
    TStartDockEvent OnStartDock;
    /// Raised on the docked control when its docking drag ends.
    TEndDragEvent OnEndDock;

    /// The action this control shows and runs (null: none).
    TBasicAction* Action() const;
    /// Links the control to an action, whose caption, state and OnExecute it takes (null: unlinks).
    void SetAction(TBasicAction* value);
    /// The link to the action, or null.
    TControlActionLink* ActionLink() const { return actionLink_.get(); }
    /// Brings the control in step with `sender`, its action; with checkDefaults only the properties
    /// still at their defaults.
    virtual void ActionChange(TObject* sender, bool checkDefaults);
    /// Makes the link between this control and an action (a class may link more of its properties).
    virtual std::unique_ptr<TControlActionLink> CreateActionLink();

    /// Publishes the common control properties and events for form descriptions.
    static void Publish(TPublisher<TControl>& p);

protected:
    friend class TWinControl;
    friend class TControlCanvas;
    friend class TDragEngine;
    /// Starts a drag: raises OnStartDrag.
    virtual void DoStartDrag(TDragObject*& DragObject);
    /// Asks whether Source may be dropped here: raises OnDragOver (refused when no handler).
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    /// Ends a drag: raises OnEndDrag.
    virtual void DoEndDrag(TObject* Target, int X, int Y);
    /// Starts a docking drag: raises OnStartDock.
    virtual void DoStartDock(TDragObject*& DragObject);
    /// Ends a docking drag: raises OnEndDock.
    virtual void DoEndDock(TObject* Target, int X, int Y);
    /// CM_DRAG: the drag engine's questions to a control under the pointer.
    void CMDrag(TMessage& m);
    /// The drag engine's share of the message path: true when it took the message.
    bool DragMessage(TMessage& m);
    /// Forgets a drag this control took part in (the control is going away).
    void DragForget();
    /// A press with DragMode dmAutomatic picks the control up (a class may let the press work first).
    virtual void BeginAutoDrag(TMessage& m);
    /// Invalidates the control's area in its parent's window (a windowed control its own window).
    virtual void InvalidateImpl();
    /// Raises OnClick (or runs the linked action).
    virtual void Click();
    /// Raises OnDblClick.
    virtual void DblClick();
    /// Raises OnMouseDown.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    /// Raises OnMouseMove.
    virtual void MouseMove(TShiftState shift, int x, int y);
    /// Raises OnMouseUp.
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    /// Raises OnResize.
    virtual void Resize();
    /// Raises OnContextPopup.
    virtual void DoContextPopup(win::POINT mousePos, bool& handled);
    /// Raises OnCanResize; false refuses the new size.
    virtual bool CanResize(int& newWidth, int& newHeight);
    /// Computes the size AutoSize gives the control; false when it has none.
    virtual bool CanAutoSize(int& newWidth, int& newHeight) { return false; }
    /// Sizes the control to its content when AutoSize is set.
    virtual void AdjustSize();
    /// Clips a width and height to the size limits.
    void DoConstraints(int& width, int& height) const;
    /// After the bounds changed (fields already updated).
    virtual void BoundsChanged(bool moved, bool sized);
    /// Asks the parent to realign its children.
    void RequestAlign();
    /// Records the distances to the parent's edges that the anchors keep.
    void UpdateAnchorRules();
    /// Invalidates the control's area (isVisible: only when showing; isOpaque: no background needed).
    void InvalidateControl(bool isVisible, bool isOpaque);
    /// Called before Visible changes.
    virtual void VisibleChanging() {}
    /// Moves the control to the top (true) or bottom of its siblings.
    void SetZOrder(bool topMost);

    /// Default handling of the messages every control knows.
    void HandleMouseMessage(TMessage& m);
    /// Applies the constraints and OnCanResize to a new size.
    void CheckNewSize(int& width, int& height);

    /// The parent control, or null.
    TWinControl* parent_ = nullptr;
    /// @var top_
    /// The y position in the parent (Top).
    /// @var width_
    /// The width (Width).
    /// @var height_
    /// The height (Height).

    /// The x position in the parent (Left).
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    /// The alignment in the parent.
    TAlign align_ = alNone;
    /// The anchors (TAnchors bits).
    TAnchors anchors_ = akLeftTop;
    /// The distances kept by the anchors.
    win::POINT anchorRules_{0, 0};
    /// The parent's client size when the anchor distances were recorded.
    win::POINT originalParentSize_{0, 0};
    /// The size limits.
    std::unique_ptr<TSizeConstraints> constraints_;
    /// True when the control sizes itself to its content.
    bool autoSize_ = false;
    /// True when the control is meant to be seen.
    bool visible_ = true;
    /// True when the control takes input.
    bool enabled_ = true;
    /// The background colour.
    TColor color_ = clWindow;
    /// True when the colour follows the parent's.
    bool parentColor_ = true;
    /// The font.
    std::unique_ptr<TFont> font_;
    /// True when the font follows the parent's.
    bool parentFont_ = true;
    /// The text of a control without a window.
    std::string text_;
    /// The hint text.
    std::string hint_;
    /// True when the hint is shown.
    bool showHint_ = false;
    /// True when ShowHint follows the parent's.
    bool parentShowHint_ = true;
    /// The context menu, or null.
    TPopupMenu* popupMenu_ = nullptr;
    /// The cursor over the control.
    TCursor cursor_ = crDefault;
    /// The reading order.
    TBiDiMode bidiMode_ = bdLeftToRight;
    /// True when BiDiMode follows the parent's.
    bool parentBiDiMode_ = true;
    /// The style flags (cs* control styles).
    TControlStyle controlStyle_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    /// The state flags (cs* control states).
    TControlState controlState_ = 0;
    /// The link to the control's action, or null.
    std::unique_ptr<TControlActionLink> actionLink_;
    /// True while the font is being changed by the control itself (no ParentFont reset).
    bool inFontChange_ = false;
    /// The help topic number.
    int helpContext_ = 0;
    /// Whether dragging starts by itself.
    TDragMode dragMode_ = dmManual;
    /// Whether a drag moves or docks the control.
    TDragKind dragKind_ = dkDrag;
    /// The cursor over an accepting drop target.
    TCursor dragCursor_ = crDrag;
    /// The dock site holding the control, or null.
    TWinControl* hostDockSite_ = nullptr;

private:
    void FontChanged(TObject* sender);
    void ConstraintsChanged(TObject* sender);
};

// ---- TWinControl ----------------------------------------------------------------------------------

/// What a windowed control's window is created with: class, styles, position, parent and text.
struct TCreateParams {
    /// The window's text.
    std::string Caption;
    /// The window styles (WS_*).
    win::DWORD Style = 0;
    /// The extended window styles (WS_EX_*).
    win::DWORD ExStyle = 0;
    /// @var Y
    /// The window's y position in the parent.
    /// @var Width
    /// The window's width.
    /// @var Height
    /// The window's height.

    /// The window's x position in the parent.
    int X = 0, Y = 0, Width = 0, Height = 0;
    /// The parent window.
    win::HWND WndParent = nullptr;
    /// The creation parameter passed to the window.
    void* Param = nullptr;
    /// The window class registered for the control.
    win::WNDCLASSEX WindowClass;
    /// The name of the window class.
    std::string WinClassName;
};

/// A control with a window of its own: children, focus and tab order, keyboard input, painting, scrolling and
/// docking.
class TWinControl : public TControl {
    FW_CLASS(TWinControl, TControl)
public:
    /// A windowed control owned by owner; its window is made when first needed.
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    /// Creates a control as a child of a window that is not a framework control.
    static TWinControl* CreateParented(win::HWND parentWindow);

    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    /// The window, created on demand.
    win::HWND Handle();
    /// True when the window exists.
    bool HandleAllocated() const { return handle_ != nullptr; }
    /// Creates the window if it does not exist yet.
    void HandleNeeded();
    /// The foreign parent window of a control made by CreateParented (null: none).
    win::HWND ParentWindow() const { return parentWindow_; }
    /// Makes the control a child of a window that is not a framework control.
    void SetParentWindow(win::HWND value);
    /// Destroys the window and creates it again with the current settings (children and state are kept).
    void RecreateWnd();
    /// The window procedure the control's window had before the framework took it over.
    win::WNDPROC DefWndProc() const { return defWndProc_; }

    /// The number of child controls.
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    /// Changes whenever a child control is added or removed, moves, is sized, or is shown or hidden;
    /// one counter serves every control, so no two states of any control's children share a value.
    std::uint64_t ChildLayoutStamp() const { return childLayoutStamp_; }
    /// Notes that the children's places or visibility changed (ChildLayoutStamp).
    void ChildLayoutChanged();
    /// The child control at index, in z-order (bottom first).
    TControl* Controls(int index) const;
    /// The number of windowed children.
    int WinControlCount() const;
    /// Makes control a child of this one (SetParent calls it).
    void InsertControl(TControl* control);
    /// Removes a child control.
    void RemoveControl(TControl* control);
    /// True when control is this control or one of its descendants.
    bool ContainsControl(TControl* control) const;
    /// The child at a client point (topmost first); disabled ones only with allowDisabled, windowed ones only
    /// with allowWinControls.
    TControl* ControlAtPos(win::POINT pos, bool allowDisabled, bool allowWinControls = false);
    /// Sends the message to every child until one answers with a non-zero result.
    void Broadcast(TMessage& message);
    /// Sends a message with no parameters to every child.
    void NotifyControls(win::UINT msg);
    /// Suspends aligning the children until the matching EnableAlign.
    void DisableAlign();
    /// Resumes aligning the children; the last call aligns them if needed.
    void EnableAlign();
    /// Aligns the children again now.
    void Realign();
    /// True while alignment is suspended.
    bool AlignDisabled() const { return alignLevel_ > 0; }

    /// True when Tab stops on the control.
    bool TabStop() const { return tabStop_; }
    /// Sets whether Tab stops on the control.
    void SetTabStop(bool value);
    /// The control's position in its parent's tab order (-1 without parent).
    int TabOrder() const;
    /// Moves the control in its parent's tab order.
    void SetTabOrder(int value);
    /// True when the control and its parents are visible and enabled, so it can take the focus.
    virtual bool CanFocus() const;
    /// Gives the control the keyboard focus through its form (which remembers it as its active
    /// control).
    virtual void SetFocus();
    /// True when the control's window has the keyboard focus.
    virtual bool Focused() const;
    /// Appends the windowed descendants in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& list);
    /// The control after (or before) current in the tab order, optionally only tab stops and only within this
    /// control.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
    /// Moves the focus to the next (or previous) control after current in the tab order.
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    /// Paints the control and its children on dc, with the client area's top-left at (x, y).
    void PaintTo(win::HDC dc, int x, int y);
    void Update() override;
    void Repaint() override;
    /// The space between the client area and the edge of the control.
    int BorderWidth() const { return borderWidth_; }
    /// Sets the border width and realigns the children.
    void SetBorderWidth(int value);
    /// True for a sunken 3-D look (where the control has one).
    bool Ctl3D() const { return ctl3D_; }
    /// Sets the 3-D look.
    void SetCtl3D(bool value);
    /// True when Ctl3D follows the parent's.
    bool ParentCtl3D() const { return parentCtl3D_; }
    /// True when painting goes through an off-screen bitmap (less flicker).
    bool DoubleBuffered() const { return doubleBuffered_; }
    /// Sets whether painting goes through an off-screen bitmap.
    void SetDoubleBuffered(bool v) { doubleBuffered_ = v; }
    /// The brush that erases the background (the control's colour).
    TBrush* Brush() const { return brush_.get(); }
    /// Scrolls the client area and moves the children by the distances.
    virtual void ScrollBy(int deltaX, int deltaY);
    /// Mirrors the children left to right within the client area (left and right alignment and
    /// anchors swap); with `allLevels` their children too.
    virtual void FlipChildren(bool allLevels);
    /// True when other controls can be docked here.
    bool DockSite() const { return dockSite_; }
    /// Makes the control a dock site (or not).
    void SetDockSite(bool v) { dockSite_ = v; }
    /// The controls docked here, in the order they came.
    int DockClientCount() const { return static_cast<int>(dockClients_.size()); }
    /// The docked control at index.
    TControl* DockClients(int index) const { return dockClients_.at(static_cast<std::size_t>(index)); }
    /// A control dragged for docking over this site: OnDockOver decides (accepted by default).
    virtual void DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept);
    /// The control dropped here: docked by CM_DOCKCLIENT, then OnDockDrop.
    virtual void DockDrop(TDragDockObject* Source, int X, int Y);
    /// Raised to ask whether a control dragged for docking may dock here.
    TDockOverEvent OnDockOver;
    /// Raised when a control was docked here.
    TDockDropEvent OnDockDrop;
    /// Raised when a docked control is about to leave; clear Allow to keep it.
    TUnDockEvent OnUnDock;

    win::RECT ClientRect() override;
    win::POINT ClientOrigin() override;
    void SetBounds(int left, int top, int width, int height) override;
    bool Showing() const override { return showing_; }
    /// Shrinks rect (the client area) to where the children are aligned.
    virtual void AdjustClientRect(win::RECT& rect);
    std::string GetText() const override;
    void SetText(const std::string& value) override;

    /// Raised when a key is pressed while the control has the focus.
    TKeyEvent OnKeyDown;
    /// Raised with each character typed while the control has the focus.
    TKeyPressEvent OnKeyPress;
    /// Raised when a key is released while the control has the focus.
    TKeyEvent OnKeyUp;
    /// Raised when the control receives the focus.
    TNotifyEvent OnEnter;
    /// Raised when the control loses the focus to another control of the form.
    TNotifyEvent OnExit;
    /// Raised when the mouse wheel turns over the focused control; set Handled to stop the default scrolling.
    TMouseWheelEvent OnMouseWheel;

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    /// Publishes TabStop, TabOrder and the keyboard and docking events for form descriptions.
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
    /// Fills the creation parameters; a class overrides it to add styles and name its window class.
    virtual void CreateParams(TCreateParams& params);
    /// Makes the window a subclass of a system class: its procedure becomes DefWndProc.
    void CreateSubClass(TCreateParams& params, const char* controlClassName);
    /// What the framework does for a window of the control that it did not make itself (a combo
    /// box's edit, an extended combo box's inner box): key messages are offered to the control's
    /// key notifications first (the form's shortcuts, Tab and the other dialog keys), the focus
    /// there makes the control the form's focused control, and the mouse over it is over the
    /// control. True when the message was taken (Result set) and the inner window must not see it.
    bool InnerWindowMessage(win::HWND inner, TMessage& message);
    /// Registers the window class and creates the window from CreateParams.
    virtual void CreateWnd();
    /// Creates the window itself from params.
    virtual void CreateWindowHandle(const TCreateParams& params);
    /// Destroys the window (children first); the control keeps its settings.
    virtual void DestroyWnd();
    /// Destroys the window itself.
    virtual void DestroyWindowHandle();
    /// Creates the window, then shows it when the control is visible.
    virtual void CreateHandle();
    /// Destroys the window and those of the children.
    void DestroyHandle();
    /// Shows or hides the window by Showing, for the control and its children.
    void UpdateShowing();
    /// Brings the window's state in step with the control (visibility, children, tab order).
    void UpdateControlState();
    /// Reads the bounds back from the window after it moved or was sized.
    void UpdateBounds();
    /// Aligns the children into rect (the client area less AdjustClientRect).
    virtual void AlignControls(TControl* control, win::RECT& rect);
    /// Aligns the children after control changed.
    void AlignControl(TControl* control);
    /// Paints the control's client area on dc (the base does nothing).
    virtual void PaintWindow(win::HDC dc);
    /// Handles WM_PAINT: paints the window, then the graphic children.
    void PaintHandler(win::HDC dcFromMessage);
    /// Paints the graphic children from first (null: all) on dc.
    void PaintControls(win::HDC dc, TControl* first);
    /// Raises OnKeyDown.
    virtual void KeyDown(win::WORD& key, TShiftState shift);
    /// Raises OnKeyPress.
    virtual void KeyPress(char& key);
    /// Raises OnKeyUp.
    virtual void KeyUp(win::WORD& key, TShiftState shift);
    /// Raises OnEnter.
    virtual void DoEnter();
    /// Raises OnExit.
    virtual void DoExit();
    /// Raises OnMouseWheel; true when the wheel was handled.
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, win::POINT mousePos);
    /// Invalidates the control's window.
    void InvalidateImpl() override;
    void BoundsChanged(bool moved, bool sized) override;
    /// Docking: a client comes (parented here by default) or goes; OnUnDock may keep it.
    virtual void DoAddDockClient(TControl* Client, const win::RECT& ARect);
    /// A docked client leaves the site.
    virtual void DoRemoveDockClient(TControl* Client);
    /// Asks OnUnDock whether Client may leave for NewTarget.
    virtual bool DoUnDock(TWinControl* NewTarget, TControl* Client);
    /// CM_DOCKCLIENT (WParam: the TDragDockObject): docks its control at its DockRect; result 1.
    void CMDockClient(TMessage& m);
    /// CM_UNDOCKCLIENT (WParam: the client): the client leaves.
    void CMUnDockClient(TMessage& m);
    /// Runs a key message through the form's key preview and handler; true when it was swallowed.
    bool DoKeyMsg(TMessage& m, void (TWinControl::*handler)(win::WORD&, TShiftState));
    /// The key-down path of DoKeyMsg.
    bool DoKeyDownMsg(TMessage& m);
    /// The character path: form key preview and KeyPress; true when swallowed.
    bool DoKeyPressMsg(TMessage& m);
    /// The key-up path of DoKeyMsg.
    bool DoKeyUpMsg(TMessage& m);
    /// A key message of an inner window (a combo box's edit part) through the control's key events
    /// first; true when swallowed (or the handler freed the control).
    bool DoInnerKeyMsg(TMessage& m);
    /// Passes a mouse message on the window to the graphic child under the pointer; true when it took it.
    bool IsControlMouseMsg(TMessage& m);
    /// Passes a notification message to the child control whose window it came from; true when one took it.
    bool DoControlMsg(win::HWND child, TMessage& m);
    /// Moves the window to position among its siblings' windows.
    void SetZOrderPosition(int position);

    std::vector<TControl*> controls_;  ///< z-order, bottom first
    std::uint64_t childLayoutStamp_;   ///< See ChildLayoutStamp.
    /// The windowed children in tab order.
    std::vector<TWinControl*> tabList_;
    /// The window, or null before it is created.
    win::HWND handle_ = nullptr;
    /// The foreign parent window, or null.
    win::HWND parentWindow_ = nullptr;
    /// The window procedure of the window class (the last stop of the message path).
    win::WNDPROC defWndProc_;
    /// The window procedure that routes the window's messages to the control.
    win::WNDPROC objectProc_;
    /// True when the window is shown.
    bool showing_ = false;
    /// True when Tab stops on the control.
    bool tabStop_ = false;
    /// How many DisableAlign calls are open.
    int alignLevel_ = 0;
    /// The border width.
    int borderWidth_ = 0;
    /// True for the 3-D look.
    bool ctl3D_ = true;
    /// True when Ctl3D follows the parent's.
    bool parentCtl3D_ = true;
    /// True when painting goes through an off-screen bitmap.
    bool doubleBuffered_ = false;
    /// True when controls may dock here.
    bool dockSite_ = false;
    /// The controls docked here.
    std::vector<TControl*> dockClients_;
    /// The background brush.
    std::unique_ptr<TBrush> brush_;

private:
    static win::LRESULT InitWndProc(win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    win::LRESULT MainWndProc(win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    void DoAlign(TAlign align, win::RECT& rect, TControl* control);
    void ArrangeAnchors();
    void FocusChanged(TWinControl* focused);
    // Offers a key message to the control's key notifications (CN_KEYDOWN ...): true when taken.
    bool PreprocessKey(win::UINT msg, win::WPARAM wp, win::LPARAM lp);
    // Whether the window under the cursor is this control's or one of its inner windows.
    bool OwnsWindowUnder(win::HWND under) const;
    bool inKeyPreprocess_ = false;
    bool realigning_ = false;
};

// ---- Controls with a canvas ----------------------------------------------------------------------

/// A control without a window that paints itself in its parent's window: override Paint and draw on Canvas.
class TGraphicControl : public TControl {
    FW_CLASS(TGraphicControl, TControl)
public:
    /// A graphic control owned by owner.
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    /// The canvas on the control's rectangle in the parent's window (valid while painting).
    TCanvas* Canvas() const { return canvas_.get(); }
    void Dispatch(TMessage& message) override;

protected:
    /// Paints the control on Canvas; the base does nothing.
    virtual void Paint() {}

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

/// A windowed control with a canvas that paints itself: override Paint and draw on Canvas.
class TCustomControl : public TWinControl {
    FW_CLASS(TCustomControl, TWinControl)
public:
    /// A custom control owned by owner.
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    /// The canvas on the control's client area (valid while painting).
    TCanvas* Canvas() const { return canvas_.get(); }

protected:
    /// Paints the control on Canvas; the base does nothing.
    virtual void Paint() {}
    /// Paints through Paint, with the canvas on dc.
    void PaintWindow(win::HDC dc) override;

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

/// The mouse: its position on the screen.
class TMouse : public TObject {
    FW_CLASS(TMouse, TObject)
public:
    /// The pointer position on the screen.
    win::POINT CursorPos() const;
    /// Moves the pointer.
    void SetCursorPos(win::POINT p);
    /// The control that has captured the mouse, or null.
    TControl* Capture() const;
    /// True: the system has a mouse.
    bool MousePresent() const { return true; }
    /// The lines one wheel notch scrolls.
    int WheelScrollLines() const;
};
/// The mouse object of the program.
extern TMouse* Mouse;

// ---- Mouse state ------------------------------------------------------------------------------------

/// The control that has captured the mouse through the framework (null when none).
TControl* GetCaptureControl();
/// Gives control (null: nobody) the framework's mouse capture.
void SetCaptureControl(TControl* control);
/// The control the mouse is over (entered with CM_MOUSEENTER); null when none.
TControl* MouseControl();
/// Moves the mouse-over state to `control`: CM_MOUSELEAVE to the old control, CM_MOUSEENTER to
/// the new one.
void SetMouseControl(TControl* control);
/// The control at a screen point (the deepest enabled visible one).
TControl* FindDragTarget(win::POINT screenPos, bool allowDisabled);
/// The framework control whose window is at a screen point, or null.
TControl* FindVCLWindow(win::POINT screenPos);

}  // namespace fw
