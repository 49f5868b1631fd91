#include "skin/forms/form_locking.h"

#include <cstdint>

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "platform/sys/clock.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/startup.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/animations.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/form_anim.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/frame_paint.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/blending.h"

namespace skin {

namespace {

bool FormDestroying(const fw::TComponent* c) {
    return c != nullptr && c->HasState(fw::csDestroying);
}

bool ApplicationMinimized() {
    return fw::Application != nullptr && win::IsIconic(fw::Application->Handle()) != 0;
}

bool IsDefaultManager(fw::TComponent* manager) {
    return manager != nullptr && manager == static_cast<fw::TComponent*>(DefaultManager);
}

// The skin-change animation of the manager is on.
bool SkinChangingActive(fw::TComponent* manager) {
    if (!IsDefaultManager(manager)) return false;
    auto* m = static_cast<TsSkinManager*>(manager);
    return m->AnimEffects() != nullptr && m->AnimEffects()->SkinChanging != nullptr &&
           m->AnimEffects()->SkinChanging->Active;
}

bool FormVisible(fw::TCustomForm* form) {
    // The form's own style bit: a form whose drawing is locked (WM_SETREDRAW) is still showing.
    return form->HandleAllocated()
               ? (win::GetWindowLongPtr(form->Handle(), win::GWL_STYLE) & win::WS_VISIBLE) != 0
               : false;
}

bool FormMinimized(fw::TCustomForm* form) {
    return form->HandleAllocated() ? win::IsIconic(form->Handle()) != 0
                                   : form->WindowState() == fw::wsMinimized;
}

// The form's provider when its skin state uses the manager; null otherwise.
TsSkinProvider* ProviderUsing(fw::TCustomForm* form, fw::TComponent* manager) {
    if (!form->HandleAllocated()) return nullptr;
    auto* provider = reinterpret_cast<TsSkinProvider*>(SendAMessage(form->Handle(), SKC_GETPROVIDER, 0));
    if (provider == nullptr || provider->SkinData() == nullptr) return nullptr;
    if (static_cast<fw::TComponent*>(provider->SkinData()->GetSkinManager()) != manager) return nullptr;
    return provider;
}

// A registered form that takes part in locking: a visible top-level form (not an MDI child) whose
// provider uses the manager. With checkMinimized a minimized form does not take part.
TsSkinProvider* TakingPart(fw::TCustomForm* form, fw::TComponent* manager, bool checkMinimized) {
    if (form == nullptr || FormDestroying(form)) return nullptr;
    if (checkMinimized && FormMinimized(form)) return nullptr;
    if (form->FormStyle() == fw::fsMDIChild || form->Parent() != nullptr || !FormVisible(form))
        return nullptr;
    return ProviderUsing(form, manager);
}

void Redraw(fw::TCustomForm* form, win::UINT flags) {
    if (form->HandleAllocated()) win::RedrawWindow(form->Handle(), nullptr, nullptr, flags);
}

}  // namespace

void CopyExForms(fw::TComponent* Manager) {
    if (Manager == nullptr || ApplicationMinimized()) return;
    if (Manager->HasState(fw::csDesigning) || Manager->HasState(fw::csLoading) ||
        Manager->HasState(fw::csReading))
        return;
    if (SkinChangingActive(Manager)) CoreState().InAnimationProcess = true;
    for (std::size_t i = 0; i < HookedComponents.size(); ++i) {
        TsSkinProvider* provider = TakingPart(HookedComponents[i], Manager, true);
        if (provider == nullptr) continue;
        if (provider->ExBorder != nullptr && provider->ExBorder->BorderWindow != nullptr &&
            provider->SkinData()->CacheBitmap != nullptr) {
            provider->StateBits.Include(TsFormState::SkinChange);
            fw::TBitmap* cache = provider->SkinData()->CacheBitmap.get();
            if (provider->CoverImage == nullptr)
                provider->CoverImage = CreateBmp32(cache->Width(), cache->Height());
            PaintFormTo(provider->CoverImage.get(), provider);
        }
        provider->ShowAnimating = true;
    }
}

void LockForms(fw::TComponent* Manager) {
    if (Manager == nullptr || ApplicationMinimized()) return;
    // The change's animation runs its course from when the skin change began (from the lock, for a
    // repaint without a change of skin), so the work before it falls within its duration.
    FormsState().FormsLockedMs =
        CoreState().SkinChangeStartMs != 0 ? CoreState().SkinChangeStartMs : win::clock::NowMs();
    if (SkinChangingActive(Manager)) CoreState().InAnimationProcess = true;
    for (std::size_t i = 0; i < HookedComponents.size(); ++i) {
        fw::TCustomForm* form = HookedComponents[i];
        TsSkinProvider* provider = TakingPart(form, Manager, true);
        if (provider == nullptr) continue;
        provider->ShowAnimating = true;
        if (provider->ExBorder != nullptr && provider->ExBorder->BorderWindow != nullptr &&
            provider->ExBorder->BorderWindow->HandleAllocated()) {
            win::HWND bw = provider->ExBorder->BorderWindow->Handle();
            if (provider->CoverImage != nullptr)
                SetFormBlendValue(bw, provider->CoverImage.get(), 255, nullptr);
            win::SetWindowRgn(bw, provider->ExBorder->MakeRgn(), win::FALSE);
        }
        win::SendMessage(form->Handle(), win::WM_SETREDRAW, 0, 0);
    }
}

void UnLockForms(fw::TComponent* Manager, bool Animate) {
    if (Manager == nullptr || ApplicationMinimized()) return;
    if (IsDefaultManager(Manager)) CoreState().InAnimationProcess = false;
    // First pass: every form of the manager may draw again.
    for (std::size_t i = 0; i < HookedComponents.size(); ++i) {
        fw::TCustomForm* form = HookedComponents[i];
        if (form == nullptr || FormDestroying(form) || form->FormStyle() == fw::fsMDIChild ||
            form->Parent() != nullptr || !FormVisible(form))
            continue;
        if (ProviderUsing(form, Manager) != nullptr)
            win::SendMessage(form->Handle(), win::WM_SETREDRAW, 1, 0);
    }
    // Second pass: the taking part forms are shown again.
    for (std::size_t i = 0; i < HookedComponents.size(); ++i) {
        fw::TCustomForm* form = HookedComponents[i];
        TsSkinProvider* provider = TakingPart(form, Manager, true);
        if (provider == nullptr) continue;
        if (!Animate) {
            provider->StateBits.Exclude(TsFormState::SkinChange);
            // Released without an animation, the form is not animating either: it paints again.
            provider->ShowAnimating = false;
            provider->CoverImage.reset();
            win::SendMessage(form->Handle(), win::WM_SETREDRAW, 1, 0);
            continue;
        }
        // The animation ends with the form repainted whole in its new look.
        bool repainted = false;
        if (TmvAnimEffects* fx = static_cast<TsSkinManager*>(Manager)->AnimEffects();
            fx != nullptr && fx->SkinChanging != nullptr && fx->SkinChanging->Active) {
            if (provider->DrawNonClientArea())
                repainted = AnimShowControl(form, fx->SkinChanging->Time, 255, fx->SkinChanging->Mode,
                                            FormsState().FormsLockedMs);
            else
                repainted = AnimShowControl(form, 0, 255, atFading);
            // The animation may have ended the form's life (a handler closed it).
            if (i >= HookedComponents.size() || HookedComponents[i] != form) continue;
            provider = ProviderUsing(form, Manager);
            if (provider == nullptr) continue;
        }
        provider->StateBits.Exclude(TsFormState::SkinChange);
        provider->CoverImage.reset();
        const win::HWND wnd = form->Handle();
        if (provider->ExBorder != nullptr && win::IsZoomed(wnd)) {
            // Maximized again under its new borders, without being seen in between.
            const auto style = static_cast<win::DWORD>(win::GetWindowLong(wnd, win::GWL_STYLE));
            const win::HWND active = win::GetActiveWindow();
            win::SetWindowLong(wnd, win::GWL_STYLE, static_cast<win::LONG>(style & ~win::WS_VISIBLE));
            win::ShowWindow(wnd, win::SW_SHOWMAXIMIZED);
            win::SetWindowLong(
                wnd, win::GWL_STYLE,
                static_cast<win::LONG>(win::GetWindowLong(wnd, win::GWL_STYLE) | win::WS_VISIBLE));
            if (active != nullptr && win::IsWindow(active)) win::SetActiveWindow(active);
        }
        provider->ShowAnimating = false;
        // The MDI client leaves its wall unpainted while its form animates, and the animation's
        // closing repaint came before this: the wall and the client's edge follow the new skin now
        // (what shows around its children's rounded corners too).
        if (form->FormStyle() == fw::fsMDIForm && form->ClientHandle() != nullptr)
            win::RedrawWindow(form->ClientHandle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN |
                                  win::RDW_UPDATENOW);
        if (provider->DrawNonClientArea()) {
            if (CoreState().OSVersionInfo.dwMajorVersion < 6) win::SetWindowRgn(wnd, nullptr, win::FALSE);
            FillArOR(provider);
            UpdateRgn(provider, false);
            // Painted whole by the animation's end already, a form without extended borders is not
            // painted again: what follows changes its region, not its pixels. The extended borders
            // paint differently once the change is over.
            if (!repainted || provider->ExBorder != nullptr)
                Redraw(form,
                       win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
            if (provider->ExBorder != nullptr) provider->ExBorder->UpdateExBordersPos(true, 255);
        } else {
            Redraw(form, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                             win::RDW_FRAME);
        }
        if (provider->OnAfterAnimation) provider->OnAfterAnimation(aeSkinChanging);
    }
}

}  // namespace skin
