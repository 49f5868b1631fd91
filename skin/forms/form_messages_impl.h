// The handlers behind FormMessages: one object per message, one member per message it answers.
// The router (form_messages.cpp) picks the member; the members live in files by message family.
#pragma once

#include <memory>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "platform/sys/wintypes.h"
#include "platform/win/winuser.h"
#include "skin/core/effects.h"
#include "skin/core/skin_options.h"
#include "skin/forms/form_messages.h"
#include "skin/forms/skin_provider.h"

namespace skin {

/// The handling of one message of a skinned form by its provider: made for the message, it holds the
/// provider, the message and the form, and its members answer the messages one each (the router Run picks the
/// member).
struct FormMessagesImpl {
    TsSkinProvider& P;   ///< The provider answering.
    fw::TMessage& M;     ///< The message answered; its Result is the answer.
    fw::TCustomForm* F;  ///< The provider's form.

    /// Passes the message to the form's own window procedure (the one the provider replaced); true
    /// when the provider is still there afterwards (a handler of the form's may delete the form or
    /// the provider), so that the caller may go on.
    [[nodiscard]] bool PassOn() {
        const fw::TFreeWatch watch(&P);
        P.CallSaved(M);
        return !watch.Freed();
    }
    /// The provider's skin state.
    TsCommonData* SD() const { return P.SkinData(); }
    /// The provider's skin manager.
    TsSkinManager* Mgr() const { return P.Manager(); }
    /// True while the form shows.
    bool Showing() const { return F->Showing(); }
    /// True while desktop composition is on for the form.
    bool Composition() const { return P.CompositionOn; }

    /// The router (form_messages.cpp).
    bool Run();

    /// Creation and the form's children (form_messages.cpp).
    /// Answers WM_NCCREATE: the form prepared for skinning, its system menu taken first.
    void NCCreate();
    /// Answers WM_COPYDATA.
    void CopyData();
    /// Answers WM_PARENTNOTIFY: a child window made after the form was skinned is adapted, the scroll bars
    /// refreshed.
    void ParentNotify();
    /// The adapter, the skin state and the scroll bars meet windows made (Created) or gone below the form.
    void MeetNewWindows(bool Created);
    /// Answers WM_NOTIFY.
    void Notify();
    /// Answers CM_CONTROLLISTCHANGE: a windowed control added to the form is adapted and takes the skin
    /// state.
    void ControlListChange();
    /// Answers CM_FLOAT.
    void Float();

    /// Caption mouse and the outline drag (form_messages_nonclient.cpp).
    /// The hit-test code of a press or release the border window handed on (WParam -1), found from the border
    /// window's geometry and stored in the message; otherwise the message's own code.
    int BorderHitCode();
    /// Answers WM_NCLBUTTONDOWN: title buttons pressed, the icon's menu, the outline drag started, or the
    /// move or size left to the system.
    void NCLButtonDown();
    /// Answers WM_NCLBUTTONUP and WM_LBUTTONUP: a pressed title button released runs its command, an outline
    /// drag ends.
    void NCLButtonUp();
    /// Answers WM_NCLBUTTONDBLCLK: the caption maximizes or restores, the icon closes the form.
    void NCLButtonDblClk();
    /// Answers WM_NCRBUTTONDOWN.
    void NCRButtonDown();
    /// Answers WM_NCRBUTTONUP: the skinned system menu over the caption or the icon.
    void NCRButtonUp();
    /// Answers WM_MOUSEMOVE: an outline drag (border resize mode) follows the mouse.
    void MouseMove();
    /// Answers WM_MOUSELEAVE and CM_MOUSELEAVE: the hot title element cleared.
    void MouseLeave();
    /// Answers CM_MOUSEENTER.
    void MouseEnter();
    /// Shows the system menu below the caption's icon (checkSkin: the border measured from the skin).
    void DropAtIcon(bool checkSkin);

    /// Sizing and moving (form_messages_sizing.cpp).
    /// Answers WM_MOVE.
    void Move();
    /// Answers WM_WINDOWPOSCHANGING: snapping, the maximized placement and the border window kept in step.
    void WindowPosChanging();
    /// Shrinks the border window's client hole to the new size before the form gets smaller, so that nothing
    /// behind shows through.
    void ShrinkBorderFirst(const win::WINDOWPOS& wp);
    /// Answers WM_GETMINMAXINFO: the maximized size and place from the skin's frame and the work area.
    void GetMinMaxInfo();
    /// Answers WM_SIZE: the frame repainted, the region and the border window updated.
    void Size();
    /// Answers WM_WINDOWPOSCHANGED.
    void WindowPosChanged();

    /// Painting (form_messages_paint.cpp).
    /// Answers WM_PRINT: the skinned frame and client printed.
    void Print();
    /// Answers WM_SETREDRAW: counts the provider's redraw locks up or down, then passes the message on.
    void SetRedraw();
    /// Sends WM_SETREDRAW to every visible child control (cool bars keep drawing).
    void SetChildrenRedraw(bool on);
    /// Answers the taskbar's thumbnail request.
    void IconicThumbnail();
    /// Answers the taskbar's live-preview request.
    void IconicLivePreview();
    /// Answers WM_SYSCOLORCHANGE.
    void SysColorChange();
    /// Answers CM_ENABLEDCHANGED: the frame repainted.
    void EnabledChanged();
    /// Answers WM_SETICON: the caption's icon repainted.
    void SetIcon();
    /// Answers WM_SETTEXT: the caption repainted.
    void SetText();

    /// Activation, showing and hiding (form_messages_activation.cpp).
    /// Answers WM_ACTIVATE.
    void Activate();
    /// Answers WM_NCACTIVATE: the frame repainted in the new active state.
    void NCActivate();
    /// Answers WM_SHOWWINDOW.
    void ShowWindow();
    /// Answers CM_SHOWINGCHANGED: the show animation, or a plain show.
    void ShowingChanged();
    /// Answers CM_VISIBLECHANGED.
    void VisibleChanged();
    /// Drops the minimize timer of a form shown anew; a flight still running gives the form back to the
    /// screen at once.
    void DropMinimizeTimer();
    /// True when the manager's hide animation is on and the form can show it (a skinned frame, an image,
    /// layered windows).
    bool HideAnimationWanted();
    /// Takes the form's whole image into its cache for the hide animation.
    void CaptureForHide();
    /// Hides the form animated (its image fading in a window of its own); true when the message was handled
    /// so.
    bool HideAnimated();
    /// Answers WM_CLOSE.
    void Close();
    /// Answers WM_QUERYENDSESSION: fading forbidden and running animations waited for (at most
    /// EndSessionWaitLimit ms).
    void QueryEndSession();
    /// Answers WM_SETTINGCHANGE: the background made stale and, when the work area moved, a minimize flight
    /// retargeted.
    void SettingChange();

    /// System commands and menus (form_messages_commands.cpp).
    /// Answers WM_SYSCOMMAND: minimize, maximize, restore and close animated and repainted as the skin wants.
    void SysCommand();
    /// Answers WM_POPUPSYSTEMMENU: the skinned system menu.
    void PopupSystemMenu();
    /// Answers WM_CONTEXTMENU.
    void ContextMenu();
    /// Answers WM_EXITMENULOOP: the menu line repainted.
    void ExitMenuLoop();
    /// Answers CM_MENUCHANGED: the menu line measured and repainted.
    void MenuChanged();
    /// Answers WM_MEASUREITEM for the skinned menus.
    void MeasureItem();
    /// Answers the library's form command: 1 closes the form, 3 passes it on, 4 answers 1.
    void FormCommand();

    /// MDI parents and children (form_messages_mdi.cpp).
    /// The system command command of an MDI child: the parent's menu line repainted as the child is
    /// maximized, restored or closed.
    void ChildCommand(win::WPARAM command);
    /// After a form was shown: a maximized MDI child shows the parent's menu line again, an MDI parent takes
    /// in its children, a form on a parent takes its background anew.
    void ShownWindow();
    /// Answers WM_CREATE.
    void Create();
    /// Answers WM_ENTERMENULOOP.
    void EnterMenuLoop();
    /// Answers WM_MDIACTIVATE and WM_MDIDESTROY: the parent's menu line follows the active child.
    void MDIActivate();
    /// Answers WM_CHILDACTIVATE.
    void ChildActivate();
    /// Answers WM_INITMENUPOPUP.
    void InitMenuPopup();

    // ---- Helpers the families share ----

    /// The first and the last hit-test codes of the sizing edges.
    ///@{
    static constexpr int HTSIZEFIRST = win::HTLEFT;
    static constexpr int HTSIZELAST = win::HTBOTTOMRIGHT;
    ///@}

    /// The x coordinate of a mouse message's LParam.
    static short XOf(win::LPARAM l) { return static_cast<short>(l & 0xFFFF); }
    /// The y coordinate of a mouse message's LParam.
    static short YOf(win::LPARAM l) { return static_cast<short>((l >> 16) & 0xFFFF); }

    /// True for a hit-test code of a sizing edge.
    static bool IsSizing(win::LRESULT code) { return code >= HTSIZEFIRST && code <= HTSIZELAST; }

    /// Sends msg to form's window (nothing without one); true when the provider answering is still
    /// there afterwards (a form's OnPaint, run by a WM_NCPAINT, may delete the form or the
    /// provider), so that the caller may go on.
    [[nodiscard]] bool Send(fw::TCustomForm* form, win::UINT msg, win::WPARAM w = 0, win::LPARAM l = 0) {
        if (form == nullptr || !form->HandleAllocated()) return true;
        const fw::TFreeWatch watch(&P);
        win::SendMessage(form->Handle(), msg, w, l);
        return !watch.Freed();
    }

    /// The hot element changes: a press ends with it.
    static void Hot(TsSkinProvider& P, int code, bool repaint = true) {
        P.SetHotHT(code, repaint);
        P.ButtonPressed = false;
    }

    /// True when form is the application's main form.
    static bool IsMainForm(const fw::TCustomForm* form) {
        return fw::Application != nullptr &&
               static_cast<const fw::TCustomForm*>(fw::Application->MainForm()) == form;
    }

    /// Takes item Index out of Menu and frees it (Delete leaves the item to the caller).
    static void FreeMenuItemAt(fw::TMenuItem* Menu, int Index) {
        const std::unique_ptr<fw::TMenuItem> item(Menu->Items(Index));
        Menu->Delete(Index);
    }

    /// Whether the manager's animation setting is there and active.
    template <class T>
    static bool EffectActive(TsSkinManager* m, const std::unique_ptr<T>(TmvAnimEffects::*field)) {
        TmvAnimEffects* fx = m != nullptr ? OptionsOf(m)->AnimEffects() : nullptr;
        return fx != nullptr && (fx->*field) != nullptr && (fx->*field)->Active;
    }
};

}  // namespace skin
