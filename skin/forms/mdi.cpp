/*
 * Ties a skinned MDI parent to its children: it attaches a handler to the MDI client window,
 * passes commands on to the active child and has the parent's frame repainted when a child
 * changes. The handler comes from the TsHandlerFactory service and goes back to it, so refreshing
 * means freeing the old one before asking for a new one. UpdateMainForm reaches the parent through
 * the shared forms state, marks its cached picture and menu layout as out of date, and then asks
 * the system to redraw.
 */
#include "skin/forms/mdi.h"

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/services.h"
#include "skin/forms/ex_borders.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/skin_provider.h"

namespace skin {

fw::TForm* ChildIconForm = nullptr;

void FreeChildIconForm() {
    fw::TForm* f = ChildIconForm;
    // Cleared before the delete, so that code run by the form's destruction finds no window here
    // and cannot free it twice.
    ChildIconForm = nullptr;
    delete f;  // owned by the application (component ownership): freed before its owner
}

void TsSkinProvider::MdiIcoFormPaint(fw::TObject* Sender) {
    fw::TBitmap* cache = SkinData()->CacheBitmap.get();
    if (Sender == nullptr || !Sender->Is<fw::TForm>() || cache == nullptr || HostForm == nullptr ||
        !HostForm->HandleAllocated())
        return;
    auto* f = static_cast<fw::TForm*>(Sender);
    if (!f->HandleAllocated()) return;
    // The part of the frame image that lies below the window.
    win::RECT own{}, parent{};
    win::GetWindowRect(f->Handle(), &own);
    win::GetWindowRect(HostForm->Handle(), &parent);
    const win::RECT S = ShadowSize();
    // The source point is the window's offset in the parent plus the shadow that surrounds the
    // frame in the cache: a window at x 500 over a parent at 100 with a left shadow of 10 copies
    // from x 410.
    win::BitBlt(f->Canvas()->Handle(), 0, 0, own.right - own.left, own.bottom - own.top,
                cache->Canvas()->Handle(), own.left - parent.left + S.left, own.top - parent.top + S.top,
                win::SRCCOPY);
}

TsMDIForm::TsMDIForm(TsSkinProvider* Provider) : OwnerProvider(Provider) {
    if (Provider != nullptr && Provider->HostForm != nullptr) {
        MDIParent = Provider->HostForm;
        MDIParent->HandleNeeded();
    }
}

TsMDIForm::~TsMDIForm() {
    DestroyScrolls();
}

void TsMDIForm::ConnectToClient() {
    if (MDIParent == nullptr || MDIParent->HasState(fw::csDesigning) || ClientHandler != nullptr) return;
    RefreshMDIScrolls();
}

void TsMDIForm::RefreshMDIScrolls() {
    // The old handler goes before the tests, so each early return leaves ClientHandler null.
    DestroyScrolls();
    if (OwnerProvider == nullptr || MDIParent == nullptr || !OwnerProvider->SkinData()->Skinned()) return;
    win::HWND client = MDIParent->ClientHandle();
    if (client == nullptr || !win::IsWindow(client)) return;
    ClientHandler = RequireService<TsHandlerFactory>().MakeMdiClientHandler(client, MDIParent, OwnerProvider);
}

void TsMDIForm::DestroyScrolls() {
    if (ClientHandler == nullptr) return;
    TmvMDIWnd* h = ClientHandler;
    // Cleared first, so that a call coming back here during the freeing finds nothing to free.
    ClientHandler = nullptr;
    // The factory that made the handler is there to free it.
    if (auto* factory = FindService<TsHandlerFactory>()) factory->FreeMdiClientHandler(h);
}

void TsMDIForm::UpdateMDIIconItem() {
    if (OwnerProvider != nullptr) OwnerProvider->RepaintMenu();
}

void TsMDIForm::SendToActiveChild(unsigned Command) {
    if (MDIParent == nullptr) return;
    fw::TCustomForm* child = MDIParent->ActiveMDIChild();
    if (child == nullptr || !child->HandleAllocated()) return;
    // SendMessage returns after the child has handled the command; SC_CLOSE may have destroyed it
    // by then, so child is not used afterwards.
    win::SendMessage(child->Handle(), win::WM_SYSCOMMAND, Command, 0);
}

void TsMDIForm::CloseClick(fw::TObject*) {
    SendToActiveChild(win::SC_CLOSE);
}
void TsMDIForm::MinClick(fw::TObject*) {
    SendToActiveChild(win::SC_MINIMIZE);
}
void TsMDIForm::RestoreClick(fw::TObject*) {
    SendToActiveChild(win::SC_RESTORE);
}

void UpdateMainForm(bool UpdateNow) {
    TsSkinProvider* parent = FormsState().MDISkinProvider;
    if (parent == nullptr || parent->Form() == nullptr || !parent->Form()->HandleAllocated()) return;
    TsCommonData* sd = parent->SkinData();
    sd->BeginUpdate();
    if (parent->MDISupport != nullptr) parent->MDISupport->UpdateMDIIconItem();
    // Set here as well as in RepaintMenu, because that is reached only when the parent has an
    // MDISupport.
    sd->BackgroundStale = true;
    parent->ActiveTextGlow.reset();
    parent->InactiveTextGlow.reset();
    parent->MenuDirty = true;
    parent->MenuLineCount = -1;
    sd->EndUpdate(false);
    const win::HWND client = parent->Form()->ClientHandle();
    if (client != nullptr)
        win::RedrawWindow(client, nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_INTERNALPAINT | win::RDW_ERASE | win::RDW_FRAME |
                              (UpdateNow ? win::RDW_UPDATENOW : 0u));
    // The parent's own window is only invalidated, even with UpdateNow; the immediate update goes
    // to the client window above and to the extended borders below.
    win::RedrawWindow(parent->Form()->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME);
    if (UpdateNow && parent->ExBorder != nullptr) parent->ExBorder->UpdateExBordersPos(true, 255);
}

}  // namespace skin
