// Doubles of the services through which the skin folders reach the ones above them
// (skin/core/services.h), for tests that show a lower folder calling through a service, and for
// programs that link a lower folder alone (the fuzz targets of skin/core). Each double records its
// calls and does nothing else; ScopedService registers one for a scope and puts back what was
// registered before. Free of GoogleTest, so the fuzz targets can use it too.
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/vcl/messages.h"
#include "skin/core/menu_skin.h"
#include "skin/core/services.h"

namespace qorvel::test {

// Registers Double as the one Service for the scope; the one registered before comes back.
template <class Service>
class ScopedService {
public:
    explicit ScopedService(Service* Double) : previous_(skin::RegisterService<Service>(Double)) {}
    ~ScopedService() { skin::RegisterService<Service>(previous_); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Service* previous_;
};

// No service at all for the scope, as in a program that has not run the library's start-up.
class NoSkinServices {
public:
    NoSkinServices() = default;

private:
    ScopedService<skin::TsFormServices> forms_{nullptr};
    ScopedService<skin::TsMenuPainterFactory> menus_{nullptr};
    ScopedService<skin::TsHandlerFactory> handlers_{nullptr};
    ScopedService<skin::TsCreationHook> hook_{nullptr};
    ScopedService<skin::TsControlServices> controls_{nullptr};
    ScopedService<skin::TsCalculatorPopup> calculator_{nullptr};
};

class FakeFormServices final : public skin::TsFormServices {
public:
    struct Glow {
        win::RECT R1;
        std::string Section;
        std::string Name;
        win::HWND Wnd;
        skin::TsSkinManager* Manager;
    };
    // The index ShowGlow answers.
    int NextGlow = 7;
    std::vector<Glow> Shown;
    std::vector<int> Hidden;
    int Cleared = 0;
    // Calls of CopyExForms, LockForms and UnLockForms in their order ("lock", "unlock animated" ...).
    std::vector<std::string> Locking;
    std::vector<unsigned> Animated;

    void CopyExForms(fw::TComponent*) override { Locking.push_back("copy"); }
    void LockForms(fw::TComponent*) override { Locking.push_back("lock"); }
    void UnLockForms(fw::TComponent*, bool Animate) override {
        Locking.push_back(Animate ? "unlock animated" : "unlock");
    }
    // Consumes nothing.
    bool AnimateMainWindow(skin::TsSkinManager*, fw::TMessage& Message) override {
        Animated.push_back(Message.Msg);
        return false;
    }
    int ShowGlow(const win::RECT& R1, const win::RECT&, const std::string& SkinSection,
                 const std::string& GlowName, int, int, win::HWND Wnd,
                 skin::TsSkinManager* SkinManager) override {
        Shown.push_back({R1, SkinSection, GlowName, Wnd, SkinManager});
        return NextGlow;
    }
    void HideGlow(int Index) override { Hidden.push_back(Index); }
    void ClearGlows() override { ++Cleared; }
};

class FakeMenuPainterFactory final : public skin::TsMenuPainterFactory {
public:
    std::vector<skin::TsSkinManager*> Made;
    // No painter: the manager paints no menus.
    std::unique_ptr<skin::TsMenuSkin> MakeMenuSkin(skin::TsSkinManager* Manager) override {
        Made.push_back(Manager);
        return nullptr;
    }
};

class FakeHandlerFactory final : public skin::TsHandlerFactory {
public:
    // (kind, control) of every listed handler asked for; none is made.
    std::vector<std::tuple<int, fw::TWinControl*>> Listed;
    std::vector<fw::TControl*> SpeedButtons;
    std::vector<win::HWND> MdiClients;

    skin::TmvMainWnd* MakeListedHandler(int Kind, fw::TWinControl* Control, skin::TsCommonData*) override {
        Listed.emplace_back(Kind, Control);
        return nullptr;
    }
    skin::TmvSpeedButtonHandler* MakeSpeedButtonHandler(fw::TControl* Control, skin::TsCommonData*) override {
        SpeedButtons.push_back(Control);
        return nullptr;
    }
    void FreeSpeedButtonHandler(skin::TmvSpeedButtonHandler*) override {}
    bool SpeedButtonHandlerGone(const skin::TmvSpeedButtonHandler*) override { return false; }
    skin::TmvMDIWnd* MakeMdiClientHandler(win::HWND Client, fw::TCustomForm*,
                                          skin::TsSkinProvider*) override {
        MdiClients.push_back(Client);
        return nullptr;
    }
    void FreeMdiClientHandler(skin::TmvMDIWnd*) override {}
};

class FakeCreationHook final : public skin::TsCreationHook {
public:
    // What Install answers.
    bool Installs = true;
    int Installed = 0;
    int Removed = 0;
    int Redrawn = 0;
    std::vector<win::HWND> AsHooked;
    std::vector<unsigned> DialogMessages;

    bool Install() override {
        ++Installed;
        return Installs;
    }
    void Remove() override { ++Removed; }
    bool SkinAsHooked(win::HWND Wnd) override {
        AsHooked.push_back(Wnd);
        return true;
    }
    void RedrawHookedWindows() override { ++Redrawn; }
    void SendToSkinnedDialogs(fw::TMessage& Message) override { DialogMessages.push_back(Message.Msg); }
};

class FakeControlServices final : public skin::TsControlServices {
public:
    std::vector<std::tuple<fw::TWinControl*, std::string>> Frames;
    // The control SpeedButtonHovered answers true for.
    fw::TControl* Hovered = nullptr;

    void AdaptFrame(fw::TWinControl* Frame, const char* Section) override {
        Frames.emplace_back(Frame, Section);
    }
    bool SpeedButtonHovered(fw::TControl* Control) override {
        return Control != nullptr && Control == Hovered;
    }
};

class FakeCalculatorPopup final : public skin::TsCalculatorPopup {
public:
    std::vector<skin::TsCustomNumEdit*> Asked;
    // What PreparePopup answers (null: no popup).
    fw::TWinControl* Popup = nullptr;

    fw::TWinControl* PreparePopup(skin::TsCustomNumEdit* Edit, fw::TWinControl*) override {
        Asked.push_back(Edit);
        return Popup;
    }
};

// Doubles of every service a skin manager and a skin provider need, registered for the scope.
class FakeSkinServices {
public:
    FakeFormServices Forms;
    FakeMenuPainterFactory Menus;
    FakeHandlerFactory Handlers;
    FakeCreationHook Hook;
    FakeControlServices Controls;
    FakeCalculatorPopup Calculator;

private:
    ScopedService<skin::TsFormServices> forms_{&Forms};
    ScopedService<skin::TsMenuPainterFactory> menus_{&Menus};
    ScopedService<skin::TsHandlerFactory> handlers_{&Handlers};
    ScopedService<skin::TsCreationHook> hook_{&Hook};
    ScopedService<skin::TsControlServices> controls_{&Controls};
    ScopedService<skin::TsCalculatorPopup> calculator_{&Calculator};
};

}  // namespace qorvel::test
