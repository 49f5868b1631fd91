// The tables of a program's handler that frees, from an event, the control whose event it is, its
// form or the form's skin provider: the handler, the input a row plays, and the skinned stage every
// row plays on in a process of its own (so that the sanitizer build reports a use of freed memory to
// the row that made it, and one row's freed heap never hides another's).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/commctrl.h"
#include "platform/win/presenter.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "skin/library.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/win_support.h"

namespace qorvel::test::free_rows {

/// What the handler frees.
enum class Victim { Control, Form, Provider };

/// How the handler frees it: Free(), a form's Release(), a plain delete.
enum class How { Free, Release, Delete };

inline const char* VictimName(Victim v) {
    static const char* const names[] = {"Control", "Form", "Provider"};
    return names[static_cast<int>(v)];
}

inline const char* HowName(How h) {
    static const char* const names[] = {"Free", "Release", "Delete"};
    return names[static_cast<int>(h)];
}

/// The event's handler: frees its victim once, whatever the event's signature.
struct Freer {
    fw::TComponent* victim = nullptr;
    How how = How::Free;
    bool ran = false;
    template <class... A>
    void Run(A...) {
        fw::TComponent* v = std::exchange(victim, nullptr);
        if (v == nullptr) return;
        ran = true;
        switch (how) {
            case How::Free:
                v->Free();
                break;
            case How::Release:
                static_cast<fw::TCustomForm*>(v)->Release();
                break;
            case How::Delete:
                delete v;
                break;
        }
    }
};

template <class... A>
void Bind(fw::TMethod<void(A...)>& event, Freer& f) {
    event = fw::TMethod<void(A...)>(&f, &Freer::Run<A...>);
}

inline void Process() {
    fw::Application->ProcessMessages();
    Pump();
    fw::Application->ProcessMessages();
}

inline void Press(win::UINT vk) {
    win::presenter::Key(vk, true);
    Process();
    win::presenter::Key(vk, false);
    Process();
}

inline void MoveTo(fw::TControl* c, int x, int y) {
    win::presenter::MouseMove(c->ClientToScreen(win::POINT{x, y}));
    Process();
}

inline void ClickAt(fw::TControl* c, int x, int y) {
    const win::POINT at = c->ClientToScreen(win::POINT{x, y});
    win::presenter::MouseMove(at);
    Process();
    // The control may be gone after the press already: nothing of it is read after this point.
    win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, true, at);
    Process();
    win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false, at);
    Process();
}

inline void Focus(fw::TControl* c) {
    if (auto* w = dynamic_cast<fw::TWinControl*>(c)) w->SetFocus();
    Process();
}

/// Makes a `T` on the form (its owner and parent) at (20, 20).
template <class T>
T* Place(fw::TForm* form, int w = 120, int h = 26) {
    auto* c = new T(form);
    c->SetParent(form);
    c->SetBounds(20, 20, w, h);
    return c;
}

/// Exit codes of a row's process.
constexpr int kPassed = 0, kEventNotRaised = 3, kNotFreed = 4;

/// The skinned stage of a row: the library started, on the diagnostic skin, a shown form with its
/// provider, the row's control and a button far from it that comes after it in the tab order.
struct Stage {
    std::unique_ptr<skin::TsSkinManager> manager;
    fw::TForm* form = nullptr;
    skin::TsSkinProvider* provider = nullptr;
    fw::TButton* away = nullptr;
    fw::TControl* control = nullptr;
    std::unique_ptr<fw::TFreeWatch> formWatch;

    /// `configure` changes the manager before the form is made (its handler lists).
    Stage(const std::function<fw::TControl*(fw::TForm*)>& make,
          const std::function<void(skin::TsSkinManager&)>& configure = nullptr) {
        skin::SkinLibraryStartup();
        win::InitCommonControls();
        manager = diag::LoadDiagnostic();
        manager->SetAllowGlowing(false);
        if (configure) configure(*manager);
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 480, 360);
        provider = new skin::TsSkinProvider(form);
        away = new fw::TButton(form);
        away->SetParent(form);
        away->SetBounds(300, 280, 80, 26);
        control = make(form);
        away->SetTabOrder(form->ControlCount() - 1);
        form->Show();
        Process();
        if (provider->CtrlAdapter == nullptr) provider->AdapterCreate();
        Process();
        formWatch = std::make_unique<fw::TFreeWatch>(form);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    fw::TComponent* VictimOf(Victim v) const {
        switch (v) {
            case Victim::Control:
                return control;
            case Victim::Form:
                return form;
            case Victim::Provider:
                return provider;
        }
        return nullptr;
    }

    /// What is left answers a repaint and is freed, the library is closed, and the row's process
    /// ends with `code`.
    [[noreturn]] void End(int code) {
        Process();
        if (!formWatch->Freed()) {
            win::RedrawWindow(form->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN |
                                  win::RDW_UPDATENOW | win::RDW_FRAME);
            Process();
        }
        if (!formWatch->Freed()) delete form;
        formWatch.reset();
        Process();
        manager.reset();
        skin::SkinLibraryShutdown();
        // The row has checked that its victim was freed; the sanitizer build's leak scan of a whole
        // skinned heap at the process's end (a quarter of a row's time) is left to the test program.
        std::fflush(nullptr);
        _exit(code);
    }
};

}  // namespace qorvel::test::free_rows
