#include "skin/core/skinned_forms.h"

#include "framework/graphics/graphics.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/services.h"
#include "skin/core/startup.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"

namespace skin {

std::vector<fw::TCustomForm*> HookedComponents;
std::unique_ptr<fw::TIcon> AppIcon;
std::unique_ptr<fw::TIcon> AppIconLarge;

namespace {

int g_skinnedFormsStartCount = 0;

// Flags of the shell's file-icon query.
constexpr unsigned kIconLarge = 0x100;
constexpr unsigned kIconSmall = 0x100 | 0x1;

bool FormDestroying(const fw::TComponent* c) {
    return c != nullptr && c->HasState(fw::csDestroying);
}

// The MDI client window of an MDI parent form, or null.
win::HWND MdiClientOf(fw::TCustomForm* form) {
    if (form->FormStyle() != fw::fsMDIForm || !form->HandleAllocated()) return nullptr;
    return win::FindWindowEx(form->Handle(), nullptr, "MDICLIENT", nullptr);
}

// The message to the form's window, its control tree and its MDI client.
void SendToForm(fw::TCustomForm* form, fw::TMessage& message) {
    if (form->HandleAllocated())
        win::SendMessage(form->Handle(), message.Msg, message.WParam, message.LParam);
    MorvantBroadCast(form, message);
    if (win::HWND client = MdiClientOf(form))
        win::SendMessage(client, message.Msg, message.WParam, message.LParam);
}

}  // namespace

void IntSkinForm(fw::TCustomForm* Form) {
    if (Form == nullptr) return;
    HookedComponents.push_back(Form);
}

void IntUnSkinForm(fw::TCustomForm* Form) {
    // Every entry of the form is overwritten by the last entry, which is dropped; the list never
    // holds the form afterwards and no entry past its end is read.
    for (std::size_t i = 0; i < HookedComponents.size();) {
        if (HookedComponents[i] == Form) {
            HookedComponents[i] = HookedComponents.back();
            HookedComponents.pop_back();
        } else {
            ++i;
        }
    }
}

void AppBroadCastS(fw::TMessage& Message) {
    if (fw::Application != nullptr) {
        for (int i = fw::Application->ComponentCount() - 1; i >= 0; --i) {
            // Receivers may free components: a count that fell to the index ends the broadcast.
            if (fw::Application->ComponentCount() <= i) return;
            fw::TComponent* c = fw::Application->Components(i);
            if (!c->Is<fw::TCustomForm>() || FormDestroying(c) || c->HasState(fw::csLoading)) continue;
            auto* form = static_cast<fw::TCustomForm*>(c);
            if (form->FormStyle() == fw::fsMDIChild) continue;
            // Forms with a skin provider are reached through the registry below.
            if (form->HandleAllocated() && GetBoolMsg(form->Handle(), SKC_ISSKINNED)) continue;
            SendToForm(form, Message);
        }
    }
    SendToHooked(Message);
}

void SendToHooked(fw::TMessage& Message) {
    // A receiver may unregister forms: the size is read again at every step.
    for (std::size_t i = 0; i < HookedComponents.size(); ++i) {
        fw::TCustomForm* form = HookedComponents[i];
        if (form == nullptr || FormDestroying(form)) continue;
        SendToForm(form, Message);
    }
    RequireService<TsCreationHook>().SendToSkinnedDialogs(Message);
}

void SkinnedFormsStartup() {
    if (g_skinnedFormsStartCount++ != 0) return;
    VclUtilsStartup();
    AppIcon.reset(GetIconForFile(fw::ParamStr(0), kIconSmall));
    AppIconLarge.reset(GetIconForFile(fw::ParamStr(0), kIconLarge));
}

void SkinnedFormsShutdown() {
    if (g_skinnedFormsStartCount == 0 || --g_skinnedFormsStartCount != 0) return;
    VclUtilsShutdown();
    // The icon handles belong to the shell's image list: they are detached, not destroyed.
    for (std::unique_ptr<fw::TIcon>* icon : {&AppIcon, &AppIconLarge}) {
        if (*icon != nullptr) (*icon)->ReleaseHandle();
        icon->reset();
    }
    HookedComponents.clear();
    CoreState().GlobalSectionName.clear();
}

}  // namespace skin
