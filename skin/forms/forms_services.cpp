/*
 * Adapts the folder's free functions to two abstract service interfaces, so that callers reach
 * them through a registered object. Each override passes its arguments on unchanged and keeps no
 * state of its own. RegisterFormsServices hands over one object of each kind, and must run before
 * a lookup can find them.
 */
#include "skin/forms/forms_services.h"

#include "skin/core/services.h"
#include "skin/forms/animations.h"
#include "skin/forms/form_locking.h"
#include "skin/forms/glow.h"
#include "skin/forms/menus.h"

namespace skin {

namespace {

class TFormServices final : public TsFormServices {
public:
    // Without skin:: the name would find this member and call itself without end.
    void CopyExForms(fw::TComponent* Manager) override { skin::CopyExForms(Manager); }
    void LockForms(fw::TComponent* Manager) override { skin::LockForms(Manager); }
    void UnLockForms(fw::TComponent* Manager, bool Animate) override { skin::UnLockForms(Manager, Animate); }
    bool AnimateMainWindow(TsSkinManager* Manager, fw::TMessage& Message) override {
        return skin::AnimateMainWindow(Manager, Message);
    }
    int ShowGlow(const win::RECT& R1, const win::RECT& R2, const std::string& SkinSection,
                 const std::string& GlowName, int Margin, int Alpha, win::HWND Wnd,
                 TsSkinManager* SkinManager) override {
        return skin::ShowGlow(R1, R2, SkinSection, GlowName, Margin, Alpha, Wnd, SkinManager);
    }
    void HideGlow(int Index) override { skin::HideGlow(Index); }
    void ClearGlows() override { skin::ClearGlows(); }
};

class TMenuPainterFactory final : public TsMenuPainterFactory {
public:
    std::unique_ptr<TsMenuSkin> MakeMenuSkin(TsSkinManager* Manager) override {
        return MakeSkinableMenus(Manager);
    }
};

}  // namespace

void RegisterFormsServices() {
    // Static, so the addresses registered below stay valid after this function returns.
    static TFormServices forms;
    static TMenuPainterFactory menus;
    RegisterService<TsFormServices>(&forms);
    RegisterService<TsMenuPainterFactory>(&menus);
}

}  // namespace skin
