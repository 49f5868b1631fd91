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

// Optional flat-scroll-bar entries and GetScrollBarInfo (null when the system lacks them).
using TFlatSBProc = win::BOOL (*)(win::HWND);
using TGetScrollBarInfoProc = win::BOOL (*)(win::HWND, win::LONG, win::SCROLLBARINFO*);
extern TFlatSBProc Mv_InitializeFlatSB;
extern TFlatSBProc Mv_UninitializeFlatSB;
extern TGetScrollBarInfoProc Mv_GetScrollBarInfo;
// Looks the optional entries up (run by the unit start-up; tests call it again after removing one).
void SBUtilsStartup();
// Runs the start-up once, before the first handler is attached.
void SBUtilsEnsureStarted();

// The name of the window property that names a window's handler.
inline constexpr const char* kHandlerProp = "MVSBSC";

// ---- Method slots -----------------------------------------------------------------------------------------

// A control's window method with an identity of its own, the way a window procedure has one: the
// control's WindowProc points at the slot while the object behind it comes and goes. Retired, the
// slot passes every message straight to the method it replaced, so a subclasser who saved it never
// calls freed code. Slots live for the whole run, like the platform's procedure ids.
class TmvMethodSlot {
public:
    // A new slot calling Target until it is retired.
    static TmvMethodSlot* Make(fw::TWndMethod Target, fw::TWndMethod PassTo);
    fw::TWndMethod Method() { return fw::TWndMethod(this, &TmvMethodSlot::Call); }
    // From now on every message goes to the replaced method.
    void Retire() { Target = nullptr; }
    void Call(fw::TMessage& Message);

private:
    fw::TWndMethod Target;
    fw::TWndMethod PassTo;
};

// ---- TmvMainWnd -------------------------------------------------------------------------------------------

class TmvMainWnd : public fw::TObject {
    FW_CLASS(TmvMainWnd, fw::TObject)
public:
    // Wnd: the handled window; SkinData: the skin state to paint with (null: the handler makes and
    // owns one); SkinManager: null takes the skin data's manager; SkinSection is given to the skin
    // data only while its section is empty; Repaint: scroll handlers redraw the frame once attached.
    // The handler is not attached until Attach runs: use Create<T>.
    TmvMainWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
               const std::string& SkinSection, bool Repaint);
    TmvMainWnd(const TmvMainWnd&) = delete;
    TmvMainWnd& operator=(const TmvMainWnd&) = delete;

    // Makes a handler of class T and attaches it to its window.
    template <class T, class... A>
    static T* Create(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
                     const std::string& SkinSection, bool Repaint, A&&... extra) {
        T* h = new T(Wnd, SkinData, SkinManager, SkinSection, Repaint, std::forward<A>(extra)...);
        h->Attach(Repaint);
        return h;
    }

    // The only way to free a handler (null is ignored). It is detached through its most-derived
    // class and retired at once: its procedure or method only passes messages on from then on. It is
    // freed now, or, when one of its procedures is still running, as soon as the last of them
    // returns, so that code still running for it may look at it (Detached() is then true).
    static void DestroyHandler(TmvMainWnd* Handler);

    // The end of construction: standard parameters kept, caption read, handler attached.
    virtual void Attach(bool Repaint);
    // Gives the window back: procedure or method restored, property removed, the class's own standard
    // parameters restored. Does nothing on a detached handler.
    void Detach();
    virtual void SaveStdParams() {}
    virtual void RestoreStdParams() {}
    virtual void SetSkinParams() { SkinParamsSet = true; }
    virtual void mvWndProc(fw::TMessage& Message);
    // Every message that reaches the handler through its window procedure or method comes in here:
    // the handler outlives the call even when it is destroyed during it.
    void Dispatch(fw::TMessage& Message);

    // Passes one message to the replaced procedure (0 when none is recorded).
    win::LRESULT CallPrevWndProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM& LParam);
    // Result := the replaced procedure's answer to Message.
    void PassOn(fw::TMessage& Message);
    // The answer every handler gives alike to a skin command of a skinned window (removing the skin,
    // asking whether it is skinned, its section, background colour and application): true when
    // Message is answered; false when it goes on to the replaced procedure (also for every other
    // command). Own: the command comes from the handler's own manager.
    bool AnswerCommonSkinCommand(fw::TMessage& Message, bool Own);

    // The window is given back (or went away).
    bool Detached() const { return detached_; }
    // The handler was destroyed while one of its procedures ran: it only passes messages on.
    bool PassThrough() const { return retired_; }
    // Provider mode: the form whose WindowProc was replaced; control mode: the control; null in
    // thunk mode and once given back.
    fw::TControl* MethodTarget() const { return methodTarget_; }
    // The method replaced in provider and control mode.
    const fw::TWndMethod& PrevProcMethod() const { return prevProcMethod_; }
    // The procedure standing for the handler in thunk mode (null otherwise).
    win::WNDPROC WndProcThunk() const { return wndProcThunk_; }
    // The skin state was made by the handler for a window without one.
    bool OwnsSkinData() const { return ownSkinData_ != nullptr; }
    // One of the handler's procedures is running (what it paints with must stay).
    bool Running() const { return dispatchDepth_ > 0; }

    bool InDialog = false;
    std::string Caption;
    win::RECT WndBounds{};
    win::SIZE WndExtent{};
    win::POINT WndOrigin{};
    win::RECT ParentBounds{};
    win::HWND ParentWindow = nullptr;
    // The window procedure replaced in thunk mode.
    win::WNDPROC PrevWndProc;
    win::HWND WndHandle = nullptr;
    TsSkinManager* Manager = nullptr;

private:
    std::unique_ptr<TsCommonData> ownSkinData_;
    TsCommonData* MakeOwnSkinData();

public:
    // The skin state painted with: given by the creator or owned by the handler; fixed for life.
    TsCommonData* const SkinData;
    bool SelfScrolling = false;
    bool SkinParamsSet = false;
    fw::TColor SavedColor = 0;
    fw::TColor SavedFontColor = 0;

    // Gives the window back: method or procedure restored (only while ours is on top; returns false
    // when it had to be left in the chain), property removed when it names this handler.
    bool RestoreProcedure();
    void RemoveOwnProperty();

    // Keeps a handler from being freed for its lifetime, as a running procedure of it does.
    class THold {
    public:
        explicit THold(TmvMainWnd* Handler);
        ~THold();
        THold(const THold&) = delete;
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
    // left attached to it would never count as detached. An exception from letting go is swallowed;
    // the message has been passed on. The handler stays alive: its owner frees it.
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

// Frees handlers the way their creators do (for owning pointers).
struct THandlerFree {
    void operator()(TmvMainWnd* Handler) const { TmvMainWnd::DestroyHandler(Handler); }
};
template <class T = TmvMainWnd>
using THandlerPtr = std::unique_ptr<T, THandlerFree>;

// ---- Scroll bars ------------------------------------------------------------------------------------------

class TmvScrollBar : public fw::TObject {
    FW_CLASS(TmvScrollBar, fw::TObject)
public:
    std::uint16_t ScrollFlags = 0;  // 8 present in the style, 1/2 arrows disabled, 4 keep shown
    bool Visible = false;
    win::SCROLLINFO ScrollInfo{};
    int ArrowLength = -1;
    int Thickness = -1;
    int ExtraBefore = 0;
    int ExtraAfter = 0;
    bool ExtraBeforeShown = false;
    bool ExtraAfterShown = false;
    std::uint16_t BarKind = 0;  // 0 horizontal, 1 vertical
    std::uint16_t DrawStyle = 0;
    int MinThumbSize = 10;
    TmvScrollWnd* Owner = nullptr;
};

// The handler of a window whose scroll bars are skinned.
class TmvScrollWnd : public TmvMainWnd {
    FW_CLASS(TmvScrollWnd, TmvMainWnd)
public:
    using TmvMainWnd::TmvMainWnd;
    ~TmvScrollWnd() override;
    void Attach(bool Repaint) override;
    void mvWndProc(fw::TMessage& Message) override;

protected:
    // The bars are given back with the window (UninitializeMVScroll).
    void LetGoOfWindow() override;

public:
    std::unique_ptr<TmvScrollBar> HorzBar;
    std::unique_ptr<TmvScrollBar> VertBar;
    bool ThumbTracking = false;
    bool LeftScrollBar = false;
    int LeftEdge = 0;
    int RightEdge = 0;
    int TopEdge = 0;
    int BottomEdge = 0;
    bool PreventStyleChange = false;

    // Where the bars' background lies in the image it is taken from, when it is not the window's own
    // place (an MDI client's bars lie over its parent form's image): true with Offset set.
    virtual bool BarImageOffset(win::HWND Wnd, win::POINT& Offset) const;
    // True when the window keeps the mouse capture after a press on its bars ends (the open
    // drop-down list of a combo box still watches the mouse).
    virtual bool KeepsCaptureAfterPress() const { return false; }
};

// ---- Attaching and detaching ------------------------------------------------------------------------------

void InitializeMVWnd(TmvMainWnd* Handler, win::HWND Wnd);
void InitializeMVScrolls(TmvScrollWnd* Handler, win::HWND Wnd, bool Repaint);
// Detaches the handler; with FreeHandler frees it and clears the variable.
void UninitializeMVWnd(win::HWND Wnd, bool FreeHandler, bool Repaint, TmvMainWnd*& Handler);
void UninitializeMVScroll(win::HWND Wnd, bool FreeHandler, bool Repaint, TmvScrollWnd*& Handler);
template <class T>
void UninitializeMVWndAs(win::HWND Wnd, bool FreeHandler, bool Repaint, T*& Handler) {
    TmvMainWnd* h = Handler;
    UninitializeMVWnd(Wnd, FreeHandler, Repaint, h);
    Handler = static_cast<T*>(h);
}
void PrepareCache(TsCommonData* SkinData, win::HWND Wnd, bool BorderMode);
// A plain scroll handler for a window without one (null when it has one already).
TmvScrollWnd* HookScrollWnd(win::HWND Wnd, TsSkinManager* SkinManager, TsCommonData* SkinData);
void InitControl(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager);
bool Scrolls_SetStyle(win::HWND Wnd, int Bar, int Style);

// ---- Scroll-bar engine ------------------------------------------------------------------------------------

// Part codes of a point on a bar (0 .. 3 and 5 are also the scroll request codes).
constexpr int spFirstArrow = 0, spSecondArrow = 1, spTrackBefore = 2, spTrackAfter = 3, spThumb = 5,
              spNone = -1;
// Timer ids on the handled window.
constexpr win::UINT_PTR kHoverTimerId = 0xFFF2, kFirstRepeatTimerId = 0xFFFD, kRepeatTimerId = 0xFFFE;
constexpr win::UINT kHoverInterval = 20, kFirstRepeatInterval = 300, kRepeatInterval = 55;

// The press and hover state shared by all scroll handlers (one press at a time: the engine captures
// the mouse).
struct TmvScrollState {
    int ClickedPart = -1;
    int ActivePart = -1;
    int PressedBar = -1;
    win::UINT ScrollMessage = 0;
    win::UINT_PTR RepeatTimer = 0;
    win::HWND HotWindow = nullptr;
    int HoverBar = -1;
    int HoverPart = -1;
    int LastHoverPart = -1;
    win::UINT_PTR HoverTimer = 0;
    win::RECT HoverRect{};
    int ThumbSize = 0;
    int ThumbPos = 0;
    win::RECT ThumbBounds{};
    int ThumbMouseOffset = 0;
};

void RefreshScrolls(TsCommonData* SkinData, TmvScrollWnd*& Handler);
// Gives the control of SkinData the scroll handler Make makes (attached) while it is skinned and
// takes it away while it is not; Flat: the control's flat scroll bars are switched off and on with
// it. The edit and tree-view handlers are given this way by skin/windows/scroll_refresh.h.
using TScrollHandlerMaker = TmvScrollWnd* (*)(win::HWND Wnd, TsCommonData* SkinData);
void RefreshScrollHandler(TsCommonData* SkinData, TmvScrollWnd*& Handler, bool Flat,
                          TScrollHandlerMaker Make);
void UpdateScrolls(TmvScrollWnd* Handler, bool Repaint);
int GetScrollMetric(const TmvScrollBar* Bar, int Metric, bool UseSkin);
void MV_GetHScrollRect(const TmvScrollWnd* Handler, win::HWND Wnd, win::RECT& R);
void MV_GetVScrollRect(const TmvScrollWnd* Handler, win::HWND Wnd, win::RECT& R);
bool IsAtParentCorner(const TmvScrollWnd* Handler, win::HWND Wnd, const win::RECT& C);
int Mv_NCPaint(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM UpdateRgn, win::LPARAM LParam, int ThumbPos,
               win::HDC DC);
TmvMainWnd* Mv_GetScrollWndFromHwnd(win::HWND Wnd);
TmvScrollBar* Mv_GetScrollBarFromHwnd(win::HWND Wnd, std::uint16_t Bar);
void Mv_RedrawNonClient(win::HWND Wnd, bool FrameChanged);
bool Mv_SetMinThumbSize(win::HWND Wnd, std::uint16_t Bar, std::uint16_t Size);
inline int Mv_GetDefaultMinThumbSize() {
    return 10;
}
bool Mv_IsScrollbarActive(const TmvScrollBar* Bar);
bool Mv_IsScrollInfoActive(const win::SCROLLINFO& Info);
bool Mv_CalcThumbSize(const TmvScrollBar* Bar, const win::RECT& R, int& Size, int& Pos, bool Flag = false);
int Mv_GetHorzPortion(const TmvScrollBar* Bar, win::HWND Wnd, const win::RECT& R, int X, int Y);
int Mv_GetVertPortion(const TmvScrollBar* Bar, win::HWND Wnd, const win::RECT& R, int X, int Y);
int Mv_GetHorzScrollPortion(const TmvScrollBar* Bar, win::HWND Wnd, const win::RECT& R, int X, int Y);
int Mv_GetVertScrollPortion(const TmvScrollBar* Bar, win::HWND Wnd, const win::RECT& R, int X, int Y);
void Mv_GetRealScrollRect(const TmvScrollBar* Bar, win::RECT& R);
void RotateRect0(const TmvScrollBar* Bar, win::RECT& R);
int Mv_NCDrawHScrollbar(TmvScrollBar* Bar, win::HWND Wnd, win::HDC DC, const win::RECT& R, int Part,
                        int ThumbPos);
int Mv_NCDrawVScrollbar(TmvScrollBar* Bar, win::HWND Wnd, win::HDC DC, const win::RECT& R, int Part,
                        int ThumbPos);
int Mv_NCDrawScrollbar(TmvScrollBar* Bar, win::HWND Wnd, win::HDC DC, const win::RECT& R, int Part,
                       int ThumbPos);
win::LRESULT Mv_NCCalcSize(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);

// ---- Scroll-bar input -------------------------------------------------------------------------------------

win::LRESULT Mv_NCHitTest(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT Mv_NCMouseMove(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT Mv_NCLButtonDown(TmvScrollWnd* Handler, win::HWND Wnd, win::UINT Msg, win::WPARAM wParam,
                              win::LPARAM lParam);
win::LRESULT Mv_MouseMove(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT Mv_LButtonUp(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT Mv_Timer(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT Mv_StyleChange(TmvScrollWnd* Handler, win::HWND Wnd, win::WPARAM wParam, win::LPARAM lParam);
void Mv_ThumbTrackHorz(TmvScrollBar* Bar, win::HWND Wnd, int X, int Y);
void Mv_ThumbTrackVert(TmvScrollBar* Bar, win::HWND Wnd, int X, int Y);
void SendScrollMessage(win::HWND Wnd, win::UINT Msg, int Code, int Pos);
int Mv_SetScrollInfo(win::HWND Wnd, int Bar, const win::SCROLLINFO& Info, bool Redraw);

// ---- Helpers of the handler families ----------------------------------------------------------------------

void MorvantBroadCastCheck(fw::TControl* Control, win::HWND Wnd, fw::TMessage& Message);
bool MayBeHot(const TsCommonData* SkinData);
void InitCtrlData(win::HWND Wnd, win::HWND& Parent, win::RECT& Bounds, win::RECT& ParentBounds,
                  win::SIZE& Extent, win::POINT& Origin);
fw::TComponent* FindControlByHandle(win::HWND Handle, fw::TComponent* Root);
void NotifyTopLevelAdapter(win::HWND Wnd);

}  // namespace skin
