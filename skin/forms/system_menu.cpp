#include "skin/forms/system_menu.h"

#include "platform/win/winuser.h"
#include "skin/forms/skin_provider.h"

namespace skin {

namespace {

bool HasIcon(const fw::TCustomForm* form, fw::TBorderIcon icon) { return (form->BorderIcons() & fw::BorderIconBit(icon)) != 0; }
bool BigFrame(const fw::TCustomForm* form) {
    return form->BorderStyle() == fw::bsSingle || form->BorderStyle() == fw::bsSizeable;
}
bool MDIChild(const fw::TCustomForm* form) { return form->FormStyle() == fw::fsMDIChild; }
bool IconicForm(fw::TCustomForm* form) {
    return form->WindowState() == fw::wsMinimized || (form->HandleAllocated() && win::IsIconic(form->Handle()));
}

}  // namespace

TsSystemMenu::TsSystemMenu(TsSkinProvider* Provider) : fw::TPopupMenu(nullptr), provider_(Provider) {}

bool TsSystemMenu::VisibleClose() const { return provider_->SysMenuStripped; }

bool TsSystemMenu::VisibleMax() const {
    fw::TCustomForm* f = provider_->HostForm;
    return VisibleClose() && (IconicForm(f) || MDIChild(f) || (BigFrame(f) && HasIcon(f, fw::biMaximize)));
}

bool TsSystemMenu::VisibleMin() const {
    fw::TCustomForm* f = provider_->HostForm;
    return VisibleClose() && (IconicForm(f) || MDIChild(f) || (BigFrame(f) && HasIcon(f, fw::biMinimize)));
}

bool TsSystemMenu::VisibleRestore() const {
    fw::TCustomForm* f = provider_->HostForm;
    return VisibleClose() && (MDIChild(f) || BigFrame(f));
}

bool TsSystemMenu::VisibleSize() const {
    fw::TCustomForm* f = provider_->HostForm;
    return MDIChild(f) || BigFrame(f) || f->BorderStyle() == fw::bsSizeToolWin;
}

bool TsSystemMenu::EnabledMax() const {
    fw::TCustomForm* f = provider_->HostForm;
    return HasIcon(f, fw::biMaximize) && (MDIChild(f) || (f->WindowState() != fw::wsMaximized && BigFrame(f)));
}

bool TsSystemMenu::EnabledMin() const {
    fw::TCustomForm* f = provider_->HostForm;
    return HasIcon(f, fw::biMinimize) && f->WindowState() != fw::wsMinimized;
}

bool TsSystemMenu::EnabledRestore() const {
    fw::TCustomForm* f = provider_->HostForm;
    return (HasIcon(f, fw::biMaximize) && f->WindowState() != fw::wsNormal) || f->WindowState() == fw::wsMinimized;
}

}  // namespace skin
