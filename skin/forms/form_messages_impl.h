// The handlers behind FormMessages: one object per message, one member per message it answers.
// The router (form_messages.cpp) picks the member; the members live in files by message family.
#pragma once

#include <memory>

#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "platform/sys/wintypes.h"
#include "platform/win/winuser.h"
#include "skin/core/effects.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/form_messages.h"
#include "skin/forms/skin_provider.h"

namespace skin {

struct FormMessagesImpl {
    TsSkinProvider& P;
    fw::TMessage& M;
    fw::TCustomForm* F;

    void PassOn() { P.CallSaved(M); }
    TsCommonData* SD() const { return P.SkinData(); }
    TsSkinManager* Mgr() const { return P.Manager(); }
    bool Showing() const { return F->Showing(); }
    bool Composition() const { return P.CompositionOn; }

    // The router (form_messages.cpp).
    bool Run();

    // Creation and the form's children (form_messages.cpp).
    void NCCreate();
    void CopyData();
    void ParentNotify();
    // The adapter, the skin state and the scroll bars meet windows made (Created) or gone below the form.
    void MeetNewWindows(bool Created);
    void Notify();
    void ControlListChange();
    void Float();

    // Caption mouse and the outline drag (form_messages_nonclient.cpp).
    int BorderHitCode();
    void NCLButtonDown();
    void NCLButtonUp();
    void NCLButtonDblClk();
    void NCRButtonDown();
    void NCRButtonUp();
    void MouseMove();
    void MouseLeave();
    void MouseEnter();
    void DropAtIcon(bool checkSkin);

    // Sizing and moving (form_messages_sizing.cpp).
    void Move();
    void WindowPosChanging();
    void ShrinkBorderFirst(const win::WINDOWPOS& wp);
    void GetMinMaxInfo();
    void Size();
    void WindowPosChanged();

    // Painting (form_messages_paint.cpp).
    void Print();
    void SetRedraw();
    void SetChildrenRedraw(bool on);
    void IconicThumbnail();
    void IconicLivePreview();
    void SysColorChange();
    void EnabledChanged();
    void SetIcon();
    void SetText();

    // Activation, showing and hiding (form_messages_activation.cpp).
    void Activate();
    void NCActivate();
    void ShowWindow();
    void ShowingChanged();
    void VisibleChanged();
    void DropMinimizeTimer();
    bool HideAnimationWanted();
    void CaptureForHide();
    bool HideAnimated();
    void Close();
    void QueryEndSession();
    void SettingChange();

    // System commands and menus (form_messages_commands.cpp).
    void SysCommand();
    void PopupSystemMenu();
    void ContextMenu();
    void ExitMenuLoop();
    void MenuChanged();
    void MeasureItem();
    void FormCommand();

    // MDI parents and children (form_messages_mdi.cpp).
    void ChildCommand(win::WPARAM command);
    void ShownWindow();
    void Create();
    void EnterMenuLoop();
    void MDIActivate();
    void ChildActivate();
    void InitMenuPopup();

    // ---- Helpers the families share ----

    static constexpr int HTSIZEFIRST = win::HTLEFT;
    static constexpr int HTSIZELAST = win::HTBOTTOMRIGHT;

    // Set while the press on an edge or the caption sends the command that starts an outline drag.
    static bool StartingOutline;

    static short XOf(win::LPARAM l) { return static_cast<short>(l & 0xFFFF); }
    static short YOf(win::LPARAM l) { return static_cast<short>((l >> 16) & 0xFFFF); }

    static bool IsSizing(win::LRESULT code) { return code >= HTSIZEFIRST && code <= HTSIZELAST; }

    static void Send(fw::TCustomForm* form, win::UINT msg, win::WPARAM w = 0, win::LPARAM l = 0) {
        if (form != nullptr && form->HandleAllocated()) win::SendMessage(form->Handle(), msg, w, l);
    }

    // The hot element changes: a press ends with it.
    static void Hot(TsSkinProvider& P, int code, bool repaint = true) {
        P.SetHotHT(code, repaint);
        P.ButtonPressed = false;
    }

    static bool IsMainForm(const fw::TCustomForm* form) {
        return fw::Application != nullptr &&
               static_cast<const fw::TCustomForm*>(fw::Application->MainForm()) == form;
    }

    // Takes item Index out of Menu and frees it (Delete leaves the item to the caller).
    static void FreeMenuItemAt(fw::TMenuItem* Menu, int Index) {
        const std::unique_ptr<fw::TMenuItem> item(Menu->Items(Index));
        Menu->Delete(Index);
    }

    // Whether the manager's animation setting is there and active.
    template <class T>
    static bool EffectActive(TsSkinManager* m, const std::unique_ptr<T>(TmvAnimEffects::*field)) {
        return m != nullptr && m->AnimEffects() != nullptr && (m->AnimEffects()->*field) != nullptr &&
               (m->AnimEffects()->*field)->Active;
    }
};

}  // namespace skin
