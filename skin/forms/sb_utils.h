// Window handlers: objects that skin an existing window known only by its handle, and the engine of
// skinned non-client scroll bars that the scroll handler and its descendants use.
//
// A handler ties itself to its window by the window property "MVSBSC" (which names the handler) and
// by taking over the window's procedure: the window procedure itself (thunk mode), the WindowProc of
// the control that owns the skin data (control mode) or the WindowProc of a skin provider's form
// (provider mode). It answers the library's skin commands on the window's behalf and passes every
// other message to what it replaced. A handler lives in two phases: TmvMainWnd::Create<T> attaches it
// once fully constructed, and TmvMainWnd::DestroyHandler detaches it through its most-derived class
// (so its own RestoreStdParams runs) and then frees it. The creator owns the handler and frees it only
// that way (the destructor is protected); the destructor never calls a virtual.
//
// A handler never leaves a procedure chain pointing at freed code: when it is freed (or detached)
// while somebody subclassed the window after it, its procedure (or method slot) stays in the chain
// as a pass-through to the one it replaced. A handler destroyed while one of its procedures runs is
// retired at once and freed when the last of them returns: nobody ever asks whether one still exists.
// Passing a message on, and a derived handler's call of the inherited mvWndProc, answer whether the
// handler is still attached afterwards; the compiler insists that the answer is used, so code after
// the call never paints on a window the handler gave back meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/rtl/object.h"
#include "framework/vcl/controls.h"
#include "platform/win/winuser.h"

namespace skin {

class TsCommonData;
class TsSkinManager;
class TmvScrollWnd;

// ---- Unit globals -----------------------------------------------------------------------------------------

/// Optional flat-scroll-bar entries and GetScrollBarInfo (null when the system lacks them).
/// Its argument is the window.
using TFlatSBProc = win::BOOL (*)(win::HWND);
/// The type of the system's GetScrollBarInfo entry.
using TGetScrollBarInfoProc = win::BOOL (*)(win::HWND, win::LONG, win::SCROLLBARINFO*);
/// The system's entry that switches a window's flat scroll bars on (null when the system lacks it).
extern TFlatSBProc Mv_InitializeFlatSB;
/// The system's entry that switches a window's flat scroll bars off (null when the system lacks it).
extern TFlatSBProc Mv_UninitializeFlatSB;
/// The system's GetScrollBarInfo (null when the system lacks it).
extern TGetScrollBarInfoProc Mv_GetScrollBarInfo;
/// Looks the optional entries up (run by the unit start-up; tests call it again after removing one).
void SBUtilsStartup();
/// Runs the start-up once, before the first handler is attached.
void SBUtilsEnsureStarted();

/// The name of the window property that names a window's handler.
inline constexpr const char* kHandlerProp = "MVSBSC";

// ---- Method slots -----------------------------------------------------------------------------------------

/// A control's window method with an identity of its own, the way a window procedure has one: the
/// control's WindowProc points at the slot while the object behind it comes and goes. Retired, the
/// slot passes every message straight to the method it replaced, so a subclasser who saved it never
/// calls freed code. Slots live for the whole run, like the platform's procedure ids.
class TmvMethodSlot {
public:
    /// A new slot calling Target until it is retired. Holder: the component behind Target (the skin
    /// provider), held for each call (fw::TDispatchHold), or null.
    static TmvMethodSlot* Make(fw::TWndMethod Target, fw::TWndMethod PassTo,
                               fw::TComponent* Holder = nullptr);
    /// The window method that stands for the slot (set as the control's WindowProc).
    fw::TWndMethod Method() { return fw::TWndMethod(this, &TmvMethodSlot::Call); }
    /// From now on every message goes to the replaced method.
    void Retire() {
        Target = nullptr;
        Holder = nullptr;
    }
    /// Hands Message to the target, or to the replaced method once retired.
    void Call(fw::TMessage& Message);

private:
    fw::TWndMethod Target;
    fw::TWndMethod PassTo;
    fw::TComponent* Holder = nullptr;
};

// ---- TmvMainWnd -------------------------------------------------------------------------------------------

/// The base of every window handler: an object that skins an existing window known only by its handle, tied
/// to it by the window property "MVSBSC" and by taking over its procedure (or its control's WindowProc). Its
/// creator owns it and frees it with DestroyHandler only.
class TmvMainWnd : public fw::TObject {
    FW_CLASS(TmvMainWnd, fw::TObject)
public:
    /// Wnd: the handled window; SkinData: the skin state to paint with (null: the handler makes and
    /// owns one); SkinManager: null takes the skin data's manager; SkinSection is given to the skin
    /// data only while its section is empty; Repaint: scroll handlers redraw the frame once attached.
    /// The handler is not attached until Attach runs: use Create<T>.
    TmvMainWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
               const std::string& SkinSection, bool Repaint);
    /// Not copyable: a handler stands for one window.
    TmvMainWnd(const TmvMainWnd&) = delete;
    /// Not copyable.
    TmvMainWnd& operator=(const TmvMainWnd&) = delete;

    /// Makes a handler of class T and attaches it to its window. Null when the handler was destroyed
    /// while it attached (attaching sends the window messages, and what answers them may do so).
    template <class T, class... A>
    static T* Create(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                     const std::string& SkinSection, bool Repaint, A&&... extra) {
        T* h = new T(Wnd, SkinData, SkinManager, SkinSection, Repaint, std::forward<A>(extra)...);
        THold hold(h);
        h->Attach(Repaint);
        // A handler destroyed meanwhile is freed as the hold ends.
        return h->PassThrough() ? nullptr : h;
    }

    /// The only way to free a handler (null is ignored). It is detached through its most-derived
    /// class and retired at once: its procedure or method only passes messages on from then on. It is
    /// freed now, or, when one of its procedures is still running, as soon as the last of them
    /// returns, so that code still running for it may look at it (Detached() is then true).
    static void DestroyHandler(TmvMainWnd* Handler);
    /// DestroyHandler for a creator that owns the skin state the handler paints with and goes with
    /// it: the skin state is freed with the handler, so that a procedure of the handler still running
    /// paints on live data to its end. With a null Handler the skin state is freed at once.
    static void DestroyHandler(TmvMainWnd* Handler, std::unique_ptr<TsCommonData> PaintedWith);

    /// The end of construction: standard parameters kept, caption read, handler attached.
    virtual void Attach(bool Repaint);
    /// Gives the window back: procedure or method restored, property removed, the class's own standard
    /// parameters restored. Does nothing on a detached handler.
    void Detach();
    /// Keeps the window's own parameters (colours and the like) before the skin changes them; nothing in the
    /// base.
    virtual void SaveStdParams() {}
    /// Gives the window the parameters SaveStdParams kept; nothing in the base.
    virtual void RestoreStdParams() {}
    /// Gives the window the skin's parameters; the base only notes that they are set.
    virtual void SetSkinParams() { SkinParamsSet = true; }
    /// The handler's messages: the skin commands every handler answers alike (AnswerCommonSkinCommand),
    /// window destruction, and the rest passed to the replaced procedure. Derived handlers answer their own
    /// messages and hand the rest here. Returns whether the handler is still attached afterwards: false
    /// when the message (or what it was passed on to) gave the window back or destroyed the handler,
    /// and the caller then touches neither the window nor the skin state any more.
    [[nodiscard]] virtual bool mvWndProc(fw::TMessage& Message);
    /// Every message that reaches the handler through its window procedure or method comes in here:
    /// the handler outlives the call even when it is destroyed during it.
    void Dispatch(fw::TMessage& Message);

    /// What passing a message on gave: the replaced procedure's answer, and whether the handler is
    /// still attached afterwards (the procedure may give the window back or destroy the handler; then
    /// nothing of the window or the skin state may be touched any more).
    struct TPassedOn {
        win::LRESULT Result;  ///< The replaced procedure's answer (0 when none is recorded).
        bool Attached;        ///< The handler is still attached to its window.
    };
    /// Passes one message to the replaced procedure.
    [[nodiscard]] TPassedOn CallPrevWndProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam,
                                            win::LPARAM& LParam);
    /// Result := the replaced procedure's answer to Message; returns whether the handler is still
    /// attached afterwards.
    [[nodiscard]] bool PassOn(fw::TMessage& Message);
    /// The answer every handler gives alike to a skin command of a skinned window (removing the skin,
    /// asking whether it is skinned, its section, background colour and application): true when
    /// Message is answered; false when it goes on to the replaced procedure (also for every other
    /// command). Own: the command comes from the handler's own manager.
    bool AnswerCommonSkinCommand(fw::TMessage& Message, bool Own);
    /// How a window is redrawn once its parent's update has ended (ParentUpdated): the window, its
    /// frame and its children, painted at once and without erasing, as a handler that paints its whole
    /// window from its cache in WM_PAINT needs. Handlers that differ say so where they answer (the
    /// container and tab handlers redraw whether they waited or not); a window whose own procedure
    /// paints its background on WM_ERASEBKGND (an edit, a list) adds RDW_ERASE, or its background
    /// would stay as the parent's update left it; the scroll-bar engine,
    /// under every scrolling window, adds RDW_ERASE for the same reason and leaves the painting to the
    /// message loop (no RDW_UPDATENOW), so that an edit answering first paints at once and the engine's
    /// other windows (dialogs, menus, MDI clients) paint with the rest of the loop's paints.
    static constexpr win::UINT kParentUpdatedRedraw =
        win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME;
    /// The answer to SKC_PARENTUPDATED every handler gives alike: a window kept from painting while
    /// its parent updated (UpdatingFlag) asks again whether it must wait and, once it need not, is
    /// redrawn with Redraw. True when the window was kept (the command is answered).
    bool ParentUpdated(win::UINT Redraw = kParentUpdatedRedraw);
    /// The handler's answer to SKC_PARENTUPDATED, asked in one place: the base's mvWndProc (and the
    /// scroll-bar engine's, under every scrolling window), before anything else of the command.
    /// True when the command is answered; false when it goes on to the replaced procedure. The
    /// base answers with ParentUpdated while its skin manager is active; a class overrides it only
    /// for what differs, and says why.
    virtual bool AnswerParentUpdated();

    /// The window is given back (or went away).
    bool Detached() const { return detached_; }
    /// The handler was destroyed while one of its procedures ran: it only passes messages on.
    bool PassThrough() const { return retired_; }
    /// Provider mode: the form whose WindowProc was replaced; control mode: the control; null in
    /// thunk mode and once given back.
    fw::TControl* MethodTarget() const { return methodTarget_; }
    /// The method replaced in provider and control mode.
    const fw::TWndMethod& PrevProcMethod() const { return prevProcMethod_; }
    /// The procedure standing for the handler in thunk mode (null otherwise).
    win::WNDPROC WndProcThunk() const { return wndProcThunk_; }
    /// The skin state was made by the handler for a window without one.
    bool OwnsSkinData() const { return ownSkinData_ != nullptr; }
    /// One of the handler's procedures is running (what it paints with must stay).
    bool Running() const { return dispatchDepth_ > 0; }

    bool InDialog = false;             ///< True when the window lies in a dialog skinned by handle.
    std::string Caption;               ///< The window's text when the handler was attached (UTF-8).
    win::RECT WndBounds{};             ///< The window's rectangle in screen coordinates.
    win::SIZE WndExtent{};             ///< The window's size, in pixels.
    win::POINT WndOrigin{};            ///< The window's corner in its parent's client coordinates.
    win::RECT ParentBounds{};          ///< The parent's rectangle in screen coordinates.
    win::HWND ParentWindow = nullptr;  ///< The parent window (null for a top-level window).
    /// The window procedure replaced in thunk mode.
    win::WNDPROC PrevWndProc;
    win::HWND WndHandle = nullptr;     ///< The handled window.
    TsSkinManager* Manager = nullptr;  ///< The skin manager painted with; not owned.

private:
    std::unique_ptr<TsCommonData> ownSkinData_;
    // The creator's skin state, handed over when the creator went while a procedure ran.
    std::unique_ptr<TsCommonData> keptSkinData_;
    TsCommonData* MakeOwnSkinData();

public:
    /// The skin state painted with: given by the creator or owned by the handler; fixed for life.
    TsCommonData* const SkinData;
    /// True while the handler does its own scrolling (the engine leaves it alone).
    bool SelfScrolling = false;
    bool SkinParamsSet = false;     ///< True once SetSkinParams ran.
    fw::TColor SavedColor = 0;      ///< The window's own colour, kept by SaveStdParams.
    fw::TColor SavedFontColor = 0;  ///< The window's own font colour, kept by SaveStdParams.

    /// Gives the window back: method or procedure restored (only while ours is on top; returns false
    /// when it had to be left in the chain), property removed when it names this handler.
    bool RestoreProcedure();
    /// Removes the window property "MVSBSC" when it names this handler.
    void RemoveOwnProperty();

    /// Keeps a handler from being freed for its lifetime, as a running procedure of it does.
    class THold {
    public:
        /// Holds Handler (not null) until the end of the scope.
        explicit THold(TmvMainWnd* Handler);
        /// Lets the handler go; it is freed now when it was destroyed meanwhile.
        ~THold();
        /// Not copyable.
        THold(const THold&) = delete;
        /// Not copyable.
        THold& operator=(const THold&) = delete;

    private:
        TmvMainWnd* handler_;
    };

protected:
    ~TmvMainWnd() override;
    // Handlers are freed by DestroyHandler only.
    static void operator delete(void* p) { ::operator delete(p); }
    // The handler gave its window back by itself.
    void MarkDetached() { detached_ = true; }
    // The host control paints its whole client area while the handler is attached (no background
    // erase of its own); given back with the window.
    void MakeHostOpaque();
    // WM_DESTROY and WM_NCDESTROY, alike for every handler: the message goes on (to what the handler
    // replaced, or to the default procedure when nothing was recorded), then the handler lets go of
    // the window (LetGoOfWindow) whatever the answer was: the window goes either way, and a handler
    // left attached to it would never count as detached. A window (or control) subclassed after the
    // handler keeps the handler's procedure in its chain, retired to a pass-through. An exception
    // from letting go is swallowed; the message has been passed on. The handler stays alive: its
    // owner frees it.
    void WindowGoing(fw::TMessage& Message);
    // How the handler lets go of a window being destroyed: UninitializeMVWnd, neither freeing nor
    // repainting.
    virtual void LetGoOfWindow();

private:
    friend void InitializeMVWnd(TmvMainWnd* Handler, win::HWND Wnd);
    friend void UninitializeMVWnd(win::HWND Wnd, bool FreeHandler, bool Repaint, TmvMainWnd*& Handler);
    friend void UninitializeMVScroll(win::HWND Wnd, bool FreeHandler, bool Repaint, TmvScrollWnd*& Handler);
    // Turns the handler's procedure or method slot into a pass-through to what it replaced.
    void Retire();
    // Clears the opaque style MakeHostOpaque gave the host control (kept when the host had it).
    void GiveBackHostStyle();

    bool detached_ = false;
    bool retired_ = false;
    bool hostMadeOpaque_ = false;
    int dispatchDepth_ = 0;
    fw::TControl* methodTarget_ = nullptr;
    fw::TWndMethod prevProcMethod_;
    TmvMethodSlot* methodSlot_ = nullptr;
    win::WNDPROC wndProcThunk_;
};

/// Frees handlers the way their creators do (for owning pointers).
struct THandlerFree {
    /// Frees Handler through DestroyHandler (null is ignored).
    void operator()(TmvMainWnd* Handler) const { TmvMainWnd::DestroyHandler(Handler); }
};
/// An owning pointer to a handler, freed through DestroyHandler.
template <class T = TmvMainWnd>
using THandlerPtr = std::unique_ptr<T, THandlerFree>;

// ---- Scroll bars ------------------------------------------------------------------------------------------

/// One skinned scroll bar of a scroll handler: its flags, scroll information, metrics and the extra space
/// reserved at its ends. The handler owns it.
class TmvScrollBar : public fw::TObject {
    FW_CLASS(TmvScrollBar, fw::TObject)
public:
    /// 8 present in the window's style, 1 / 2 first / second arrow disabled, 4 kept shown.
    std::uint16_t ScrollFlags = 0;
    bool Visible = false;          ///< True while the bar shows.
    win::SCROLLINFO ScrollInfo{};  ///< The bar's range, page and position as the window last set them.
    /// The length of an arrow button in pixels; negative: that many times the system's (or skin's) arrow
    /// length.
    int ArrowLength = -1;
    int Thickness = -1;   ///< The bar's thickness in pixels; negative: that many times the system's.
    int ExtraBefore = 0;  ///< Pixels reserved before the first arrow.
    int ExtraAfter = 0;   ///< Pixels reserved after the second arrow.
    bool ExtraBeforeShown = false;  ///< True when the space before the first arrow is reserved.
    bool ExtraAfterShown = false;   ///< True when the space after the second arrow is reserved.
    std::uint16_t BarKind = 0;      ///< 0 horizontal, 1 vertical.
    std::uint16_t DrawStyle = 0;    ///< A drawing style set by Scrolls_SetStyle (0 by default).
    int MinThumbSize = 10;          ///< The smallest thumb length in pixels.
    TmvScrollWnd* Owner = nullptr;  ///< The handler the bar belongs to; not owned.
};

/// The handler of a window whose scroll bars are skinned.
/// Its creator owns it and frees it with TmvMainWnd::DestroyHandler.
class TmvScrollWnd : public TmvMainWnd {
    FW_CLASS(TmvScrollWnd, TmvMainWnd)
public:
    /// Made as a plain handler, given the same arguments.
    using TmvMainWnd::TmvMainWnd;
    /// Frees the bars.
    ~TmvScrollWnd() override;
    /// Attaches to the window and sets up its two bars (InitializeMVScrolls).
    void Attach(bool Repaint) override;
    /// The window's messages: the non-client size, hit test, paint and mouse of the bars, their timers,
    /// scroll requests and style changes; the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;

protected:
    // The bars are given back with the window (UninitializeMVScroll).
    void LetGoOfWindow() override;

public:
    std::unique_ptr<TmvScrollBar> HorzBar;  ///< The horizontal bar; owned.
    std::unique_ptr<TmvScrollBar> VertBar;  ///< The vertical bar; owned.
    bool ThumbTracking = false;             ///< True while the thumb is dragged.
    bool LeftScrollBar = false;  ///< True when the vertical bar stands on the left (WS_EX_LEFTSCROLLBAR).
    int LeftEdge = 0;            ///< The width of the window's left border, in pixels.
    int RightEdge = 0;           ///< The width of the window's right border, in pixels.
    int TopEdge = 0;             ///< The height of the window's top border, in pixels.
    int BottomEdge = 0;          ///< The height of the window's bottom border, in pixels.
    /// True while a style change of the engine's own must not be passed on.
    bool PreventStyleChange = false;

    /// Erased and left to the message loop to paint (see kParentUpdatedRedraw); the command goes on
    /// to the replaced procedure as well.
    bool AnswerParentUpdated() override;

    /// Where the bars' background lies in the image it is taken from, when it is not the window's own
    /// place (an MDI client's bars lie over its parent form's image): true with Offset set.
    virtual bool BarImageOffset(win::HWND Wnd, win::POINT& Offset) const;
    /// True when the window keeps the mouse capture after a press on its bars ends (the open
    /// drop-down list of a combo box still watches the mouse).
    virtual bool KeepsCaptureAfterPress() const { return false; }
};

// ---- Attaching and detaching ------------------------------------------------------------------------------

/// Ties Handler to Wnd: the window property set and the window procedure (or the control's or form's
/// WindowProc) taken over.
void InitializeMVWnd(TmvMainWnd* Handler, win::HWND Wnd);
/// Sets up a scroll handler's two bars from the window's styles and ties it to Wnd; Repaint redraws the
/// frame.
void InitializeMVScrolls(TmvScrollWnd* Handler, win::HWND Wnd, bool Repaint);
/// Detaches the handler; with FreeHandler frees it and clears the variable.
void UninitializeMVWnd(win::HWND Wnd, bool FreeHandler, bool Repaint, TmvMainWnd*& Handler);
/// Detaches a scroll handler and gives its bars back; with FreeHandler frees it and clears the variable.
void UninitializeMVScroll(win::HWND Wnd, bool FreeHandler, bool Repaint, TmvScrollWnd*& Handler);
/// UninitializeMVWnd for a variable of a handler class T.
template <class T>
void UninitializeMVWndAs(win::HWND Wnd, bool FreeHandler, bool Repaint, T*& Handler) {
    TmvMainWnd* h = Handler;
    UninitializeMVWnd(Wnd, FreeHandler, Repaint, h);
    Handler = static_cast<T*>(h);
}
/// Sizes the skin data's cache to the window and, when its background is stale, paints the section
/// (BorderMode: only a frame of the border colour) into it.
void PrepareCache(TsCommonData* SkinData, win::HWND Wnd, bool BorderMode);
/// A plain scroll handler for a window without one (null when it has one already).
TmvScrollWnd* HookScrollWnd(win::HWND Wnd, TsSkinManager* SkinManager, TsCommonData* SkinData);
/// Gives Wnd a plain scroll handler when SkinManager is active.
void InitControl(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager);
/// Sets the drawing style of a handler's bar (Bar 0 horizontal, 1 vertical, 3 both) and repaints the frame;
/// false when Wnd has no scroll handler.
bool Scrolls_SetStyle(win::HWND Wnd, int Bar, int Style);

// ---- Scroll-bar engine ------------------------------------------------------------------------------------

/// Part codes of a point on a bar (0 .. 3 and 5 are also the scroll request codes).
///@{
constexpr int spFirstArrow = 0, spSecondArrow = 1, spTrackBefore = 2, spTrackAfter = 3, spThumb = 5,
              spNone = -1;
///@}
/// Timer ids on the handled window.
///@{
constexpr win::UINT_PTR kHoverTimerId = 0xFFF2, kFirstRepeatTimerId = 0xFFFD, kRepeatTimerId = 0xFFFE;
///@}
/// The intervals of the hover timer, the first repeat and the following repeats, in milliseconds.
///@{
constexpr win::UINT kHoverInterval = 20, kFirstRepeatInterval = 300, kRepeatInterval = 55;
///@}

/// The press and hover state shared by all scroll handlers (one press at a time: the engine captures
/// the mouse).
struct TmvScrollState {
    int ClickedPart = -1;           ///< The part pressed (sp* code), -1 for none.
    int ActivePart = -1;            ///< The part under the mouse while pressed, -1 for none.
    int PressedBar = -1;            ///< The bar pressed (0 horizontal, 1 vertical), -1 for none.
    win::UINT ScrollMessage = 0;    ///< The scroll message the press sends (WM_HSCROLL or WM_VSCROLL).
    win::UINT_PTR RepeatTimer = 0;  ///< The repeat timer running, 0 for none.
    win::HWND HotWindow = nullptr;  ///< The window whose bars the mouse is over.
    int HoverBar = -1;              ///< The bar under the mouse (0 horizontal, 1 vertical), -1 for none.
    int HoverPart = -1;             ///< The part under the mouse, -1 for none.
    int LastHoverPart = -1;        ///< The part that was hot before, repainted cold when the mouse leaves it.
    win::UINT_PTR HoverTimer = 0;  ///< The hover timer running, 0 for none.
    win::RECT HoverRect{};         ///< The rectangle of the hot part, in screen coordinates.
    int ThumbSize = 0;             ///< The thumb's length while dragged, in pixels.
    int ThumbPos = 0;              ///< The thumb's position while dragged, in pixels from the bar's start.
    win::RECT ThumbBounds{};       ///< The bar's rectangle while the thumb is dragged, in screen coordinates.
    int ThumbMouseOffset = 0;      ///< Where the mouse holds the thumb, in pixels from the thumb's start.
};

/// Gives the control of SkinData a plain scroll handler while it is skinned, flat scroll bars switched off
/// with it, and takes it away while it is not.
void RefreshScrolls(TsCommonData* SkinData, TmvScrollWnd*& Handler);
// Gives the control of SkinData the scroll handler Make makes (attached) while it is skinned and
// takes it away while it is not; Flat: the control's flat scroll bars are switched off and on with
// it. The edit and tree-view handlers are given this way by skin/windows/scroll_refresh.h.
/// The maker of an attached scroll handler for a window and its skin data.
using TScrollHandlerMaker = TmvScrollWnd* (*)(win::HWND Wnd, TsCommonData* SkinData);
/// Gives the control of SkinData the scroll handler Make makes while it is skinned and takes it away while it
/// is not; Flat switches the control's flat scroll bars off and on with it.
void RefreshScrollHandler(TsCommonData* SkinData, TmvScrollWnd*& Handler, bool Flat,
                          TScrollHandlerMaker Make);
/// Reads the bars' scroll information anew from the window; Repaint repaints the frame.
void UpdateScrolls(TmvScrollWnd* Handler, bool Repaint);
/// A metric of Bar in pixels: Metric 0 the arrow length (from the skin's arrow buttons when UseSkin), 1 the
/// thickness.
int GetScrollMetric(const TmvScrollBar* Bar, int Metric, bool UseSkin);
/// The horizontal bar's rectangle of the window in screen coordinates.
void MV_GetHScrollRect(const TmvScrollWnd* Handler, win::HWND Wnd, win::RECT& R);
/// The vertical bar's rectangle of the window in screen coordinates.
void MV_GetVScrollRect(const TmvScrollWnd* Handler, win::HWND Wnd, win::RECT& R);
/// True when the corner C of the window (screen coordinates) lies at the bottom-right corner of its top-level
/// parent's client area (or the window has no parent), where a size grip goes.
bool IsAtParentCorner(const TmvScrollWnd* Handler, win::HWND Wnd, const win::RECT& C);
/// Paints the window's skinned scroll bars and the corner between them onto DC (null: the window DC);
/// ThumbPos, when not -1, places the thumb being dragged. Returns 0.
int Mv_NCPaint(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM UpdateRgn, win::LPARAM LParam, int ThumbPos,
               win::HDC DC);
/// The handler tied to Wnd by its window property, or null.
TmvMainWnd* Mv_GetScrollWndFromHwnd(win::HWND Wnd);
/// The bar Bar (0 horizontal, 1 vertical) of the scroll handler of Wnd, or null.
TmvScrollBar* Mv_GetScrollBarFromHwnd(win::HWND Wnd, std::uint16_t Bar);
/// Repaints the window's frame; FrameChanged also has the frame measured anew.
void Mv_RedrawNonClient(win::HWND Wnd, bool FrameChanged);
/// Sets the smallest thumb length of a handler's bar (Bar 0, 1 or 3 for both), in pixels; false when Wnd has
/// no scroll handler.
bool Mv_SetMinThumbSize(win::HWND Wnd, std::uint16_t Bar, std::uint16_t Size);
/// The default smallest thumb length, in pixels.
inline int Mv_GetDefaultMinThumbSize() {
    return 10;
}
/// True when the bar can be used: not both arrows disabled, and its range larger than its page.
bool Mv_IsScrollbarActive(const TmvScrollBar* Bar);
/// True when the scroll information has a range larger than its page.
bool Mv_IsScrollInfoActive(const win::SCROLLINFO& Info);
/// The thumb's Size and Pos (in pixels along R, the bar's rectangle) for the bar's scroll information; false
/// when the bar has no room for a thumb.
bool Mv_CalcThumbSize(const TmvScrollBar* Bar, const win::RECT& R, int& Size, int& Pos, bool Flag = false);
/// The part (sp* code) of the horizontal bar at R under the point (X, Y), spNone when the point lies outside
/// it.
int Mv_GetHorzPortion(const TmvScrollBar* Bar, win::HWND Wnd, const win::RECT& R, int X, int Y);
/// The part (sp* code) of the vertical bar at R under the point (X, Y), spNone when the point lies outside
/// it.
int Mv_GetVertPortion(const TmvScrollBar* Bar, win::HWND Wnd, const win::RECT& R, int X, int Y);
/// The part of the horizontal bar at R along X, spNone when Y lies outside it.
int Mv_GetHorzScrollPortion(const TmvScrollBar* Bar, win::HWND Wnd, const win::RECT& R, int X, int Y);
/// The part of the vertical bar at R along Y, spNone when X lies outside it.
int Mv_GetVertScrollPortion(const TmvScrollBar* Bar, win::HWND Wnd, const win::RECT& R, int X, int Y);
/// Narrows the bar's rectangle R by the extra space reserved at its ends.
void Mv_GetRealScrollRect(const TmvScrollBar* Bar, win::RECT& R);
/// Turns a vertical bar's rectangle into the horizontal orientation (x and y swapped); nothing for a
/// horizontal bar.
void RotateRect0(const TmvScrollBar* Bar, win::RECT& R);
/// Paints the horizontal bar at R on DC with Part hot or pressed and the thumb at ThumbPos (-1: from the
/// scroll information).
int Mv_NCDrawHScrollbar(TmvScrollBar* Bar, win::HWND Wnd, win::HDC DC, const win::RECT& R, int Part,
                        int ThumbPos);
/// Paints the vertical bar at R on DC with Part hot or pressed and the thumb at ThumbPos (-1: from the scroll
/// information).
int Mv_NCDrawVScrollbar(TmvScrollBar* Bar, win::HWND Wnd, win::HDC DC, const win::RECT& R, int Part,
                        int ThumbPos);
/// Paints Bar, horizontal or vertical as it is.
int Mv_NCDrawScrollbar(TmvScrollBar* Bar, win::HWND Wnd, win::HDC DC, const win::RECT& R, int Part,
                       int ThumbPos);
/// Answers WM_NCCALCSIZE: the client area cut by the window's procedure, then by the shown bars.
win::LRESULT Mv_NCCalcSize(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);

// ---- Scroll-bar input -------------------------------------------------------------------------------------

/// Answers WM_NCHITTEST: HTHSCROLL or HTVSCROLL over a bar, otherwise the window's own answer.
win::LRESULT Mv_NCHitTest(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);
/// Answers WM_NCMOUSEMOVE: the hot part followed and repainted.
win::LRESULT Mv_NCMouseMove(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);
/// Answers a press on a bar: the part pressed, the mouse captured, the first scroll request sent and the
/// repeat timer started (a press on the thumb starts dragging).
win::LRESULT Mv_NCLButtonDown(TmvScrollWnd* Handler, win::HWND Wnd, win::UINT Msg, win::WPARAM wParam,
                              win::LPARAM lParam);
/// Answers WM_MOUSEMOVE while a bar is pressed: the thumb dragged or the pressed part followed.
win::LRESULT Mv_MouseMove(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);
/// Answers WM_LBUTTONUP: the press ends, the timers stop, the capture is released (unless
/// KeepsCaptureAfterPress) and the bar repainted.
win::LRESULT Mv_LButtonUp(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);
/// Answers the engine's timers (hover, first repeat, repeat); other timers go to the replaced procedure.
win::LRESULT Mv_Timer(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);
/// Answers WM_STYLECHANGED: notes where the vertical bar stands, then passes the message on.
win::LRESULT Mv_StyleChange(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);
/// Drags the horizontal thumb to the screen point (X, Y), sending SB_THUMBTRACK.
void Mv_ThumbTrackHorz(TmvScrollBar* Bar, win::HWND Wnd, int X, int Y);
/// Drags the vertical thumb to the screen point (X, Y), sending SB_THUMBTRACK.
void Mv_ThumbTrackVert(TmvScrollBar* Bar, win::HWND Wnd, int X, int Y);
/// Sends a scroll request Code (SB_*) with position Pos as the scroll message Msg, or sets the position
/// directly when the window does not want the request (its SKC_BEFORESCROLL answer).
void SendScrollMessage(win::HWND Wnd, win::UINT Msg, int Code, int Pos);
/// SetScrollInfo for a window with a scroll handler: the handler's bar takes the information and is repainted
/// (Redraw); other windows get the system's call. Returns the new position.
int Mv_SetScrollInfo(win::HWND Wnd, int Bar, const win::SCROLLINFO& Info, bool Redraw);

// ---- Helpers of the handler families ----------------------------------------------------------------------

/// Sends Message to the children of Control (or of the window Wnd when Control is null).
void MorvantBroadCastCheck(fw::TControl* Control, win::HWND Wnd, fw::TMessage& Message);
/// True when the section of SkinData has a hot state (more than one state or border image).
bool MayBeHot(const TsCommonData* SkinData);
/// Reads a window's geometry: its Parent, its Bounds and ParentBounds (screen), its Extent and its Origin in
/// the parent's client area.
void InitCtrlData(win::HWND Wnd, win::HWND& Parent, win::RECT& Bounds, win::RECT& ParentBounds,
                  win::SIZE& Extent, win::POINT& Origin);
/// The windowed control below Root (in the ownership tree) whose window is Handle, or null.
fw::TComponent* FindControlByHandle(win::HWND Handle, fw::TComponent* Root);
/// Asks the top-level window of Wnd to give the new window a handler (SKC_ADDTOADAPTER).
void NotifyTopLevelAdapter(win::HWND Wnd);

}  // namespace skin
