#include "skin/forms/menus.h"

#include "framework/vcl/forms.h"
#include "skin/core/skin_manager.h"

namespace skin {

bool mvCanHookMenu = false;

// ---- TmvMenuSupport -----------------------------------------------------------------------------

TmvMenuSupport::TmvMenuSupport() : extraLineFont_(std::make_unique<fw::TFont>()) {}
TmvMenuSupport::~TmvMenuSupport() = default;

void TmvMenuSupport::SetExtraLineFont(fw::TFont* value) {
    extraLineFont_->Assign(value);
}

void TmvMenuSupport::Publish(fw::TPublisher<TmvMenuSupport>& p) {
    p.Str("IcoLineSkin", &TmvMenuSupport::IcoLineSkin, &TmvMenuSupport::IcoLineSkin);
    p.Bool("UseExtraLine", &TmvMenuSupport::UseExtraLine, &TmvMenuSupport::UseExtraLine).SetDefault(0);
    p.Int("ExtraLineWidth", &TmvMenuSupport::ExtraLineWidth, &TmvMenuSupport::ExtraLineWidth).SetDefault(32);
    p.Object<fw::TFont>("ExtraLineFont", &TmvMenuSupport::ExtraLineFont, &TmvMenuSupport::SetExtraLineFont);
}

// ---- TsSkinableMenus ----------------------------------------------------------------------------

TsSkinableMenus::TsSkinableMenus(TsSkinManager* ownerManager)
    : OwnerManager(ownerManager), captionFont_(std::make_unique<fw::TFont>()) {}

TsSkinableMenus::~TsSkinableMenus() {
    OwnerManager = nullptr;
}

void TsSkinableMenus::SetCaptionFont(fw::TFont* value) {
    captionFont_->Assign(value);
}

fw::TAdvancedMenuDrawItemEvent TsSkinableMenus::DrawHandler() {
    return fw::TAdvancedMenuDrawItemEvent(this, &TsSkinableMenus::sAdvancedDrawItem);
}

fw::TAdvancedMenuDrawItemEvent TsSkinableMenus::LineDrawHandler() {
    return fw::TAdvancedMenuDrawItemEvent(this, &TsSkinableMenus::sAdvancedDrawLineItem);
}

bool IsTopLine(fw::TMenuItem* item) {
    if (item == nullptr || item->Parent() == nullptr) return false;
    auto* menu = dynamic_cast<fw::TMainMenu*>(item->GetParentMenu());
    return menu != nullptr && item->Parent() == menu->Items();
}

void TsSkinableMenus::ApplyRule(fw::TMenuItem* item, bool on) {
    const fw::TMenuMeasureItemEvent measure(this, &TsSkinableMenus::sMeasureItem);
    const fw::TAdvancedMenuDrawItemEvent draw = DrawHandler();
    if (on) {
        if (!item->OnAdvancedDrawItem) item->OnAdvancedDrawItem = draw;
        if (!item->OnMeasureItem) item->OnMeasureItem = measure;
    } else {
        if (item->OnAdvancedDrawItem == draw) item->OnAdvancedDrawItem = nullptr;
        if (item->OnMeasureItem == measure) item->OnMeasureItem = nullptr;
    }
}

void TsSkinableMenus::ApplyRuleDeep(fw::TMenuItem* item, bool on, bool skipTopLine) {
    for (int i = 0; i < item->Count(); ++i) {
        fw::TMenuItem* child = item->Items(i);
        if (!(skipTopLine && on && IsTopLine(child))) ApplyRule(child, on);
        ApplyRuleDeep(child, on, skipTopLine);
    }
}

void TsSkinableMenus::SetActive(bool value) {
    if (value == OwnerDrawOn) return;
    InitItems(value);
}

void TsSkinableMenus::UpdateMenus() {
    if (OwnerManager != nullptr) SetActive(OwnerManager->SkinGlobals()->SkinActive);
}

void TsSkinableMenus::InitItems(bool value) {
    OwnerDrawOn = value;
    if (OwnerManager == nullptr || OwnerManager->HasState(fw::csDesigning) || fw::Application == nullptr)
        return;
    const bool popups = value && OwnerManager->SkinnedPopups();
    std::function<void(fw::TComponent*)> visit = [&](fw::TComponent* c) {
        if (auto* mm = dynamic_cast<fw::TMainMenu*>(c)) {
            InitMenuLine(mm, value);
            for (int i = 0; i < mm->Items()->Count(); ++i) HookItem(mm->Items()->Items(i), popups);
        } else if (auto* pm = dynamic_cast<fw::TPopupMenu*>(c)) {
            HookPopupMenu(pm, popups);
        } else if (auto* mi = dynamic_cast<fw::TMenuItem*>(c)) {
            if (dynamic_cast<fw::TMainMenu*>(mi->GetParentMenu()) == nullptr) HookItem(mi, popups);
        }
        for (int i = 0; i < c->ComponentCount(); ++i) visit(c->Components(i));
    };
    for (int i = 0; i < fw::Application->ComponentCount(); ++i) visit(fw::Application->Components(i));
}

void TsSkinableMenus::HookItem(fw::TMenuItem* item, bool value) {
    if (item != nullptr) ApplyRuleDeep(item, value, true);
}

void TsSkinableMenus::HookPopupMenu(fw::TPopupMenu* menu, bool value) {
    if (menu == nullptr || OwnerManager == nullptr) return;
    menu->SetOwnerDraw(value && OwnerManager->SkinnedPopups());
    const fw::TMenuAnimation none = fw::MenuAnimationBit(fw::maNone);
    menu->SetMenuAnimation(value ? (menu->MenuAnimation() | none) : (menu->MenuAnimation() & ~none));
    ApplyRuleDeep(menu->Items(), value, false);
}

void TsSkinableMenus::InitItem(fw::TMenuItem* item, bool value) {
    if (item == nullptr || OwnerManager == nullptr) return;
    if (fw::TMenu* menu = item->GetParentMenu()) menu->SetOwnerDraw(value);
    if (value) {
        if (IsTopLine(item)) {
            item->OnAdvancedDrawItem = LineDrawHandler();
            item->OnMeasureItem = fw::TMenuMeasureItemEvent(this, &TsSkinableMenus::sMeasureLineItem);
        } else if (OwnerManager->SkinnedPopups()) {
            ApplyRule(item, true);
        }
    } else {
        ApplyRule(item, false);
    }
}

void TsSkinableMenus::InitMenuLine(fw::TMainMenu* menu, bool value) {
    if (menu == nullptr || OwnerManager == nullptr) return;
    const fw::TAdvancedMenuDrawItemEvent line = LineDrawHandler();
    const fw::TMenuMeasureItemEvent measure(this, &TsSkinableMenus::sMeasureLineItem);
    for (int i = 0; i < menu->Items()->Count(); ++i) {
        fw::TMenuItem* item = menu->Items()->Items(i);
        if (value) {
            if (!OwnerManager->SkinGlobals()->SkinActive) continue;
            if (!OwnerManager->SkinnedPopups()) return;
            item->OnAdvancedDrawItem = line;
            item->OnMeasureItem = measure;
        } else {
            if (item->OnAdvancedDrawItem == line) item->OnAdvancedDrawItem = nullptr;
            if (item->OnMeasureItem == measure) item->OnMeasureItem = nullptr;
        }
    }
    if (!menu->HasState(fw::csDestroying)) menu->SetOwnerDraw(value);
}

// Item painting and measuring belong to the menu painting work; until then hooked items keep the
// platform's own look and size.
void TsSkinableMenus::sAdvancedDrawItem(fw::TObject*, fw::TCanvas*, win::RECT, fw::TOwnerDrawState) {}
void TsSkinableMenus::sAdvancedDrawLineItem(fw::TObject*, fw::TCanvas*, win::RECT, fw::TOwnerDrawState) {}
void TsSkinableMenus::sMeasureItem(fw::TObject*, fw::TCanvas*, int&, int&) {}
void TsSkinableMenus::sMeasureLineItem(fw::TObject*, fw::TCanvas*, int&, int&) {}

void TsSkinableMenus::Publish(fw::TPublisher<TsSkinableMenus>& p) {
    p.Int("Margin", &TsSkinableMenus::Margin, &TsSkinableMenus::Margin).SetDefault(2);
    p.Int("BevelWidth", &TsSkinableMenus::BevelWidth, &TsSkinableMenus::SetBevelWidth).SetDefault(0);
    p.Int("BorderWidth", &TsSkinableMenus::BorderWidth, &TsSkinableMenus::SetBorderWidth).SetDefault(3);
    p.Object<fw::TFont>("CaptionFont", &TsSkinableMenus::CaptionFont, &TsSkinableMenus::SetCaptionFont);
    p.Int("SkinBorderWidth", &TsSkinableMenus::SkinBorderWidth, &TsSkinableMenus::SkinBorderWidth);
    p.Int("Spacing", &TsSkinableMenus::Spacing, &TsSkinableMenus::Spacing).SetDefault(8);
}

}  // namespace skin
