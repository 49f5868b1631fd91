// The control adapter of a skinned form: which controls get which handler (by exact class name),
// the OnSkinItem veto and re-section, frames, speed buttons, labels, the order of removal, a handler
// that died with its window, and controls given back even when subclassed again later.
#include "skin/forms/ctrl_adapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/speedbtn.h"
#include "framework/vcl/stdctrls.h"
#include "framework/vcl/tabs.h"
#include "platform/controls/tabctrl.h"
#include "platform/win/winuser.h"
#include "skin/controls/frame_adapter.h"
#include "skin/controls/labels.h"
#include "skin/core/services.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/library.h"
#include "skin/windows/speed_btn_handler.h"
#include "tests/skin/core/skin_state_fixture.h"
#include "tests/skin/service_doubles.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr win::UINT kProbe = win::WM_USER + 77;

// An edit of its own class that notes the probe message.
class NotingEdit : public fw::TEdit {
    FW_CLASS(NotingEdit, fw::TEdit)
public:
    explicit NotingEdit(fw::TComponent* owner) : fw::TEdit(owner) {}
    void WndProc(fw::TMessage& m) override {
        if (m.Msg == kProbe) ++probes;
        fw::TEdit::WndProc(m);
    }
    int probes = 0;
    bool quiet = false;  // its window does not tell the parent when it is made or destroyed

protected:
    void CreateParams(fw::TCreateParams& params) override {
        fw::TEdit::CreateParams(params);
        if (quiet) params.ExStyle |= win::WS_EX_NOPARENTNOTIFY;
    }
};

// An edit whose window does not tell its parent when it is made or destroyed: the form never hears
// of a re-created window, so only an explicit add attaches it again.
class QuietEdit : public fw::TEdit {
    FW_CLASS(QuietEdit, fw::TEdit)
public:
    explicit QuietEdit(fw::TComponent* owner) : fw::TEdit(owner) {}

protected:
    void CreateParams(fw::TCreateParams& params) override {
        fw::TEdit::CreateParams(params);
        params.ExStyle |= win::WS_EX_NOPARENTNOTIFY;
    }
};

// Somebody who subclasses a control after the adapter did, and lets go again.
struct LateSubclass {
    explicit LateSubclass(fw::TControl* c) : control(c), saved(c->WindowProc) {
        c->WindowProc = fw::TWndMethod(this, &LateSubclass::Proc);
    }
    void Proc(fw::TMessage& m) {
        if (m.Msg == kProbe) ++seen;
        saved(m);
    }
    void Release() { control->WindowProc = saved; }
    fw::TControl* control;
    fw::TWndMethod saved;
    int seen = 0;
};

class AdapterTest : public SkinStateTest {
protected:
    void SetUp() override {
        SkinStateTest::SetUp();
        SetSections({Section("FORM", 0x00C0C0C0), Section("EDIT", 0x00FFFFFF), Section("PANEL", 0x00808080),
                     Section("GROUPBOX", 0x00A0A0A0), Section("SPEEDBUTTON", 0x00A0A0FF),
                     Section("SPEEDBUTTON_SMALL", 0x00A0FFA0)});
        ASSERT_NE(manager->SkinGlobals(), nullptr);
        manager->SkinGlobals()->SkinActive = true;
        for (auto& list : manager->ThirdPartyLists) list->Clear();
        form->HandleNeeded();
        p = new TsSkinProvider(form);
        p->OnSkinItem = TAddItemEvent(this, &AdapterTest::SkinItem);
    }
    void TearDown() override {
        delete p;
        SkinStateTest::TearDown();
    }
    void List(int kind, const std::string& names) {
        manager->ThirdPartyLists[static_cast<std::size_t>(kind)]->SetText(names);
    }
    template <class T>
    T* Add(const std::string& name, fw::TWinControl* parent = nullptr) {
        T* c = new T(form);
        c->SetName(name);
        c->SetParent(parent != nullptr ? parent : form);
        if constexpr (std::is_base_of_v<fw::TWinControl, T>) c->HandleNeeded();
        return c;
    }
    TmvCtrlAdapter* Adapt() {
        p->AdapterCreate();
        return p->CtrlAdapter.get();
    }
    void SkinItem(fw::TComponent* item, bool& canBeAdded, std::string& section) {
        asked.push_back(item->Name());
        if (item->Name() == deleteWhenAsked) {
            deleteWhenAsked.clear();
            delete std::exchange(deleted, nullptr);
            return;
        }
        if (item->Name() == veto) canBeAdded = false;
        if (item->Name() == resection) section = "PANEL";
        if (!forcedSection.empty()) section = forcedSection;
    }
    TmvAdapterItem* ItemOf(fw::TControl* c) {
        const int i = p->CtrlAdapter->IndexOf(c);
        return i >= 0 ? p->CtrlAdapter->GetItem(i) : nullptr;
    }

    TsSkinProvider* p = nullptr;
    std::vector<std::string> asked;
    std::string veto, resection, forcedSection;
    std::string deleteWhenAsked;  // OnSkinItem asked about it deletes `deleted`
    fw::TComponent* deleted = nullptr;
};

TEST_F(AdapterTest, HandlersFollowTheListThatNamesTheClassExactly) {
    struct Row {
        const char* what;
        int kind;
        const char* names;
        const char* handler;  // null: not adapted
    };
    for (const Row& r : {Row{"edit list: the edit handler", tpEdit, "TMemo\nTEdit", "TmvEditWnd"},
                         Row{"combo list: the combo-box handler", tpComboBox, "TEdit", "TmvComboBoxWnd"},
                         Row{"list-box drop-down combos", tpwwEdit, "TEdit", "TmvWWComboBoxWnd"},
                         Row{"button list: a button handler", tpButton, "TEdit", "TmvBtnWnd"},
                         Row{"panel list: a panel handler", tpPanel, "TEdit", "TmvPanelWnd"},
                         Row{"tree list: the tree-view handler", tpTreeView, "TEdit", "TmvTreeViewWnd"},
                         Row{"list-view list", tpListView, "TEdit", "TmvListViewWnd"},
                         Row{"grid list", tpGrid, "TEdit", "TmvGridWnd"},
                         Row{"second grid family", tpGridEh, "TEdit", "TmvGridEhWnd"},
                         Row{"case differs: no match", tpEdit, "Tedit\nTEDIT", nullptr},
                         Row{"speed-button list: never a window handler", tpSpeedButton, "TEdit", nullptr},
                         Row{"no list names it", tpEdit, "TMemo", nullptr}}) {
        SCOPED_TRACE(r.what);
        for (auto& list : manager->ThirdPartyLists) list->Clear();
        List(r.kind, r.names);
        auto* edit = Add<fw::TEdit>("Edit1");
        TmvCtrlAdapter* a = Adapt();
        ASSERT_NE(a, nullptr);
        if (r.handler == nullptr) {
            EXPECT_EQ(a->Count(), 0);
            EXPECT_FALSE(GetBoolMsg(edit->Handle(), SKC_ISSKINNED));
        } else {
            ASSERT_EQ(a->Count(), 1);
            TmvAdapterItem* item = a->GetItem(0);
            EXPECT_EQ(item->AdaptedControl, edit);
            ASSERT_NE(item->WndHandler, nullptr);
            EXPECT_EQ(item->WndHandler->ClassName(), r.handler);
            EXPECT_EQ(item->WndHandler->WndHandle, edit->Handle());
            EXPECT_EQ(item->ItemSkinData->CtrlCode, 227);
            EXPECT_EQ(item->ItemSkinData->HostControl, edit);
            EXPECT_TRUE(GetBoolMsg(edit->Handle(), SKC_ISSKINNED));
        }
        p->AdapterRemove();
        EXPECT_EQ(p->CtrlAdapter, nullptr);
        EXPECT_FALSE(GetBoolMsg(edit->Handle(), SKC_ISSKINNED)) << "the control is given back";
        delete edit;
    }
}

// The simple categories get their own handler classes, which take their class's section unless the
// form's OnSkinItem gives one.
TEST_F(AdapterTest, ButtonsCheckBoxesGroupBoxesAndPanelsGetTheirHandlers) {
    struct Row {
        const char* what;
        int kind;
        std::function<fw::TWinControl*()> make;
        const char* handler;
        const char* section;
    };
    const Row rows[] = {
        {"button", tpButton, [this] { return Add<fw::TButton>("B"); }, "TmvBtnWnd", "BUTTON"},
        {"check box", tpCheckBox, [this] { return Add<fw::TCheckBox>("C"); }, "TmvCheckBoxWnd", "CHECKBOX"},
        {"radio button", tpCheckBox, [this] { return Add<fw::TRadioButton>("R"); }, "TmvCheckBoxWnd",
         "CHECKBOX"},
        {"group box", tpGroupBox, [this] { return Add<fw::TGroupBox>("G"); }, "TmvGroupBoxWnd", "GROUPBOX"},
        {"raised panel", tpPanel, [this] { return Add<fw::TPanel>("P"); }, "TmvPanelWnd", "PANEL"},
        {"lowered panel", tpPanel,
         [this] {
             auto* lowered = Add<fw::TPanel>("P");
             lowered->SetBevelOuter(fw::bvLowered);
             return lowered;
         },
         "TmvPanelWnd", "PANEL_LOW"},
    };
    for (bool forced : {false, true}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (forced ? ", section given by the form" : ""));
            for (auto& list : manager->ThirdPartyLists) list->Clear();
            forcedSection = forced ? "SPEEDBUTTON" : "";
            fw::TWinControl* c = r.make();
            List(r.kind, c->ClassName());
            const fw::TWndMethod before = c->WindowProc;
            TmvCtrlAdapter* a = Adapt();
            ASSERT_EQ(a->Count(), 1);
            TmvAdapterItem* item = a->GetItem(0);
            ASSERT_NE(item->WndHandler, nullptr);
            EXPECT_EQ(item->WndHandler->ClassName(), r.handler);
            EXPECT_EQ(item->ItemSkinData->SkinSection(), forced ? "SPEEDBUTTON" : r.section);
            EXPECT_FALSE(c->WindowProc == before);
            p->AdapterRemove();
            EXPECT_FALSE(GetBoolMsg(c->Handle(), SKC_ISSKINNED)) << "the control is given back";
            EXPECT_TRUE(c->WindowProc == before);
            delete c;
        }
    }
    forcedSection.clear();
}

TEST_F(AdapterTest, OnSkinItemVetoesOrResections) {
    List(tpEdit, "TEdit");
    auto* kept = Add<fw::TEdit>("Kept");
    auto* vetoed = Add<fw::TEdit>("Vetoed");
    auto* moved = Add<fw::TEdit>("Moved");
    veto = "Vetoed";
    resection = "Moved";
    Adapt();
    EXPECT_EQ(p->CtrlAdapter->Count(), 2);
    EXPECT_EQ(ItemOf(vetoed), nullptr);
    EXPECT_FALSE(GetBoolMsg(vetoed->Handle(), SKC_ISSKINNED));
    ASSERT_NE(ItemOf(kept), nullptr);
    EXPECT_EQ(ItemOf(kept)->ItemSkinData->SkinSection(), "EDIT") << "empty section: the item's default";
    ASSERT_NE(ItemOf(moved), nullptr);
    EXPECT_EQ(ItemOf(moved)->ItemSkinData->SkinSection(), "PANEL");

    // A control made later is adapted as soon as its window exists (the form hears of the new
    // window); the event is asked again for every control, and the veto still holds.
    asked.clear();
    auto* late = Add<fw::TEdit>("Late");
    ASSERT_NE(ItemOf(late), nullptr);
    EXPECT_TRUE(GetBoolMsg(late->Handle(), SKC_ISSKINNED));
    EXPECT_NE(std::find(asked.begin(), asked.end(), "Late"), asked.end());
    EXPECT_EQ(ItemOf(vetoed), nullptr);
    EXPECT_FALSE(GetBoolMsg(vetoed->Handle(), SKC_ISSKINNED));
    EXPECT_EQ(ItemOf(moved)->ItemSkinData->SkinSection(), "PANEL");
    EXPECT_EQ(p->CtrlAdapter->Count(), 3);
    // Adding it once more by hand: it is skinned already, nothing asked, still one item.
    asked.clear();
    p->CtrlAdapter->AddNewItem(late);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(p->CtrlAdapter->Count(), 3);
}

// OnSkinItem may delete the control it is asked about, or the panel that holds it: the adapter
// leaves it out and goes on with the rest of the form, whether it walks the form or meets one
// new control.
TEST_F(AdapterTest, OnSkinItemDeletingTheControlOrItsParentLeavesItOut) {
    enum class Path { Walk, ControlListChange };
    struct Row {
        const char* what;
        Path path;
        bool parentGoes;
    };
    for (const Row& r : {Row{"the walk of the form, the control deleted", Path::Walk, false},
                         Row{"the walk of the form, its panel deleted", Path::Walk, true},
                         Row{"a control list change, the control deleted", Path::ControlListChange, false}}) {
        SCOPED_TRACE(r.what);
        List(tpEdit, "QuietEdit");
        auto* box = Add<fw::TPanel>("Box");
        auto* victim = Add<QuietEdit>("Victim", box);
        auto* after = Add<QuietEdit>("After");
        if (r.path == Path::ControlListChange) {
            veto = "Victim";  // the adapter is there, the control not adapted yet
            Adapt();
            veto.clear();
        }
        deleteWhenAsked = "Victim";
        deleted = r.parentGoes ? static_cast<fw::TComponent*>(box) : victim;
        const fw::TFreeWatch gone(deleted);
        const fw::TFreeWatch boxGone(box);
        if (r.path == Path::Walk)
            Adapt();
        else
            form->Perform(fw::CM_CONTROLLISTCHANGE, reinterpret_cast<win::WPARAM>(victim), 1);
        ASSERT_TRUE(gone.Freed());
        EXPECT_TRUE(deleteWhenAsked.empty()) << "OnSkinItem was asked about the control";
        if (r.path == Path::Walk) {
            ASSERT_NE(ItemOf(after), nullptr) << "the walk went on past the deleted control";
            EXPECT_TRUE(GetBoolMsg(after->Handle(), SKC_ISSKINNED));
        }
        EXPECT_EQ(p->CtrlAdapter->IndexOf(victim), -1);
        p->AdapterRemove();
        if (!boxGone.Freed()) delete box;
        delete after;
    }
}

#ifndef NDEBUG
// The adapter's callers go on with the provider after OnSkinItem: deleting the provider or its form
// there stops a debug build at once with the way out (Free()).
TEST_F(AdapterTest, OnSkinItemDeletingTheProviderOrFormStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    List(tpEdit, "TEdit");
    Add<fw::TEdit>("Asked");
    for (fw::TComponent* victim : {static_cast<fw::TComponent*>(p), static_cast<fw::TComponent*>(form)}) {
        deleteWhenAsked = "Asked";
        deleted = victim;
        EXPECT_DEATH(Adapt(), "freed during its own dispatch: use Free\\(\\)");
    }
}
#endif

TEST_F(AdapterTest, FramesGetAFrameAdapterUnlessVetoed) {
    auto* frame = Add<fw::TFrame>("Frame1");
    auto* vetoed = Add<fw::TFrame>("Frame2");
    veto = "Frame2";
    Adapt();
    auto adapterOf = [](fw::TComponent* owner) -> TsFrameAdapter* {
        for (int i = 0; i < owner->ComponentCount(); ++i)
            if (owner->Components(i)->Is<TsFrameAdapter>())
                return static_cast<TsFrameAdapter*>(owner->Components(i));
        return nullptr;
    };
    TsFrameAdapter* fa = adapterOf(frame);
    ASSERT_NE(fa, nullptr);
    EXPECT_EQ(fa->SkinData()->SkinSection(), "GROUPBOX");
    EXPECT_EQ(fa->SkinData()->CtrlCode, 226);
    EXPECT_EQ(fa->SkinData()->HostControl, frame);
    EXPECT_EQ(adapterOf(vetoed), nullptr);
    EXPECT_EQ(p->CtrlAdapter->Count(), 0) << "frames are no adapter items";
    // Anything but a frame is refused as the frame adapter's owner.
    EXPECT_THROW(TsFrameAdapter{form}, fw::EInvalidOperation);
}

TEST_F(AdapterTest, SpeedButtonsTakeTheirSectionFromTheirLook) {
    List(tpSpeedButton, "TSpeedButton");
    auto* flat = Add<fw::TSpeedButton>("Flat");
    flat->SetFlat(true);
    auto* raised = Add<fw::TSpeedButton>("Raised");
    auto* vetoed = Add<fw::TSpeedButton>("Vetoed");
    veto = "Vetoed";
    forcedSection = "PANEL";  // the event's section does not count for speed buttons
    Adapt();
    ASSERT_EQ(p->CtrlAdapter->BtnItems.size(), 2u);
    auto sectionOf = [this](fw::TControl* c) -> std::string {
        for (auto& b : p->CtrlAdapter->BtnItems)
            if (b->AdaptedControl == c) return b->ItemSkinData->SkinSection();
        return "(none)";
    };
    EXPECT_EQ(sectionOf(flat), "SPEEDBUTTON_SMALL");
    EXPECT_EQ(sectionOf(raised), "SPEEDBUTTON");
    EXPECT_EQ(sectionOf(vetoed), "(none)");
    for (auto& b : p->CtrlAdapter->BtnItems) {
        ASSERT_NE(b->BtnHandler, nullptr);
        EXPECT_FALSE(b->AdaptedControl->WindowProc ==
                     fw::TWndMethod(b->AdaptedControl, &fw::TControl::WndProc));
        EXPECT_EQ(SendAMessage(b->AdaptedControl, SKC_ISSKINNED), 1) << "the handler answers for the button";
    }
    // A button whose class is in no list is not adapted.
    for (auto& list : manager->ThirdPartyLists) list->Clear();
    p->AdapterRemove();
    EXPECT_TRUE(flat->WindowProc == fw::TWndMethod(static_cast<fw::TControl*>(flat), &fw::TControl::WndProc));
    Adapt();
    EXPECT_TRUE(p->CtrlAdapter->BtnItems.empty());

    // A button freed while adapted: its item is cleaned away.
    List(tpSpeedButton, "TSpeedButton");
    p->AdapterRemove();
    Adapt();
    ASSERT_EQ(p->CtrlAdapter->BtnItems.size(), 2u);
    delete flat;
    p->CtrlAdapter->CleanItems();
    EXPECT_EQ(p->CtrlAdapter->BtnItems.size(), 1u);
}

TEST_F(AdapterTest, PlainLabelsTurnTransparentInTheSkinFontColour) {
    auto* plain = Add<fw::TLabel>("Plain");
    auto* keep = Add<fw::TLabel>("Keep");
    keep->SetTag(98);
    auto* aux = Add<fw::TLabel>("Aux");
    aux->SetTag(-98);
    auto* own = Add<TsLabel>("Own");
    for (fw::TLabel* l : {plain, keep, aux}) l->Font()->SetColor(fw::clRed);
    own->Font()->SetColor(fw::clRed);
    const bool opaqueAtStart = (plain->ControlStyle() & fw::csOpaque) != 0;

    manager->SetSkinningRules(kAllSkinningRules & ~(1u << srThirdParty));
    Adapt();
    EXPECT_EQ(plain->Font()->Color(), fw::clRed) << "without the foreign-control rule nothing is touched";
    EXPECT_EQ((plain->ControlStyle() & fw::csOpaque) != 0, opaqueAtStart);
    p->AdapterRemove();

    manager->SetSkinningRules(kAllSkinningRules);
    asked.clear();
    Adapt();
    const fw::TColor skinFont = manager->GetGlobalFontColor();
    EXPECT_EQ(plain->Font()->Color(), skinFont);
    EXPECT_EQ(plain->ControlStyle() & fw::csOpaque, 0u);
    EXPECT_EQ(keep->Font()->Color(), fw::clRed);
    EXPECT_EQ(aux->Font()->Color(), fw::clRed);
    EXPECT_EQ(own->Font()->Color(), fw::clRed);
    EXPECT_FALSE(p->CtrlAdapter->IsControlSupported(aux)) << "tag -98 marks the library's own helpers";
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "Aux"), 0);
}

TEST_F(AdapterTest, RemovalMovesTheLastItemIntoTheGap) {
    List(tpEdit, "TEdit");
    auto* a = Add<fw::TEdit>("A");
    auto* b = Add<fw::TEdit>("B");
    auto* c = Add<fw::TEdit>("C");
    TmvCtrlAdapter* ad = Adapt();
    ASSERT_EQ(ad->Count(), 3);
    EXPECT_EQ(ad->IndexOf(a), 0);
    EXPECT_EQ(ad->GetItem(3), nullptr);
    EXPECT_EQ(ad->GetItem(-1), nullptr);
    for (int i = -1; i < 4; ++i) EXPECT_EQ(ad->GetCommonData(i), nullptr);
    ad->RemoveItem(0);
    ASSERT_EQ(ad->Count(), 2);
    EXPECT_EQ(ad->GetItem(0)->AdaptedControl, c);
    EXPECT_EQ(ad->GetItem(1)->AdaptedControl, b);
    EXPECT_FALSE(GetBoolMsg(a->Handle(), SKC_ISSKINNED));
    ad->RemoveItem(5);
    EXPECT_EQ(ad->Count(), 2);

    // A control taken out of the adapter but left on the form comes back with the next window made
    // below the form: the form adapts everything on it again.
    auto* d = Add<fw::TEdit>("D");
    EXPECT_EQ(ad->Count(), 4);
    EXPECT_GE(ad->IndexOf(a), 0);
    EXPECT_GE(ad->IndexOf(d), 0);
    EXPECT_TRUE(GetBoolMsg(a->Handle(), SKC_ISSKINNED));
}

// A page control adapted before its hidden pages have windows: its handler makes them while it
// attaches, and each new window makes the form run the adapter again. The item being hooked stays,
// the controls on the pages get their own items, and freeing the provider and then the form gives
// every control back without touching freed memory.
TEST_F(AdapterTest, PageControlAdaptedBeforeItsPagesHaveWindows) {
    List(tpPageControl, "TPageControl");
    List(tpGroupBox, "TGroupBox");
    List(tpEdit, "TEdit");
    auto* pc = new fw::TPageControl(form);
    pc->SetName("Pages");
    pc->SetParent(form);
    pc->SetBounds(10, 10, 300, 200);
    std::vector<fw::TTabSheet*> sheets;
    for (const char* name : {"One", "Two", "Three"}) {
        auto* sheet = new fw::TTabSheet(form);
        sheet->SetName(name);
        sheet->SetPageControl(pc);
        sheets.push_back(sheet);
    }
    pc->SetActivePage(sheets[0]);
    auto* box = new fw::TGroupBox(form);
    box->SetName("Box");
    box->SetParent(sheets[1]);
    auto* edit = new fw::TEdit(form);
    edit->SetName("OnHiddenPage");
    edit->SetParent(sheets[2]);
    pc->HandleNeeded();
    ASSERT_FALSE(form->Visible());
    ASSERT_FALSE(sheets[2]->HandleAllocated()) << "the hidden pages must not have windows yet";
    const fw::TWndMethod boxProc = box->WindowProc;
    const fw::TWndMethod editProc = edit->WindowProc;

    TmvCtrlAdapter* ad = Adapt();
    for (fw::TTabSheet* sheet : sheets) EXPECT_TRUE(sheet->HandleAllocated());
    // The controls on the pages get their windows later; their pages tell the form.
    box->HandleNeeded();
    edit->HandleNeeded();
    for (fw::TWinControl* c : std::vector<fw::TWinControl*>{pc, box, edit}) {
        SCOPED_TRACE(c->Name());
        TmvAdapterItem* item = ItemOf(c);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->WndHandler, nullptr);
        EXPECT_FALSE(item->Hooking());
        EXPECT_EQ(item->WndHandler->WndHandle, c->Handle());
        EXPECT_TRUE(GetBoolMsg(c->Handle(), SKC_ISSKINNED));
    }
    EXPECT_EQ(ad->Count(), 3) << "one item per control";

    form->Show();
    delete p;
    p = nullptr;
    EXPECT_TRUE(box->WindowProc == boxProc) << "no handler outlives its provider";
    EXPECT_TRUE(edit->WindowProc == editProc);
    EXPECT_FALSE(GetBoolMsg(box->Handle(), SKC_ISSKINNED));
    delete form;
    form = nullptr;
}

TEST_F(AdapterTest, ReCreatedWindowsGetAFreshHandler) {
    List(tpEdit, "TEdit\nQuietEdit");
    auto* loud = Add<fw::TEdit>("Loud");
    auto* quiet = Add<QuietEdit>("Quiet");
    auto* other = Add<QuietEdit>("Other");
    TmvCtrlAdapter* ad = Adapt();
    ASSERT_EQ(ad->Count(), 3);

    // The same control twice keeps one item.
    ad->AddNewItem(quiet);
    EXPECT_EQ(ad->Count(), 3);

    // A re-created window that tells its parent is attached again on its own.
    loud->RecreateWnd();
    loud->HandleNeeded();
    ASSERT_NE(ItemOf(loud), nullptr);
    ASSERT_NE(ItemOf(loud)->WndHandler, nullptr);
    EXPECT_FALSE(ItemOf(loud)->HandlerDead());
    EXPECT_EQ(ItemOf(loud)->WndHandler->WndHandle, loud->Handle());
    EXPECT_TRUE(GetBoolMsg(loud->Handle(), SKC_ISSKINNED));
    EXPECT_EQ(ad->Count(), 3);

    // One that does not: its handler is dead until it is added again, which hooks the new window.
    quiet->RecreateWnd();
    quiet->HandleNeeded();
    const int qi = ad->IndexOf(quiet);
    ASSERT_GE(qi, 0);
    EXPECT_TRUE(ad->GetItem(qi)->HandlerDead());
    EXPECT_FALSE(GetBoolMsg(quiet->Handle(), SKC_ISSKINNED));
    ad->AddNewItem(quiet);
    EXPECT_EQ(ad->Count(), 3);
    EXPECT_EQ(ad->IndexOf(quiet), qi);
    ASSERT_NE(ad->GetItem(qi)->WndHandler, nullptr);
    EXPECT_FALSE(ad->GetItem(qi)->HandlerDead());
    EXPECT_EQ(ad->GetItem(qi)->WndHandler->WndHandle, quiet->Handle());
    EXPECT_EQ(ad->GetItem(qi)->ItemSkinData->SkinSection(), "EDIT");
    EXPECT_TRUE(GetBoolMsg(quiet->Handle(), SKC_ISSKINNED));

    // Dead handlers are cleaned away, the rest keep their order.
    const std::vector<fw::TControl*> before{ad->GetItem(0)->AdaptedControl, ad->GetItem(1)->AdaptedControl,
                                            ad->GetItem(2)->AdaptedControl};
    other->RecreateWnd();
    other->HandleNeeded();
    ad->CleanItems();
    ASSERT_EQ(ad->Count(), 2);
    std::vector<fw::TControl*> kept;
    for (fw::TControl* c : before)
        if (c != other) kept.push_back(c);
    EXPECT_EQ(ad->GetItem(0)->AdaptedControl, kept[0]);
    EXPECT_EQ(ad->GetItem(1)->AdaptedControl, kept[1]);

    // A control freed while adapted: its handler died with the window, the item goes safely.
    delete quiet;
    fw::TMessage m{win::WM_USER, 0, 0, 0};
    ad->WndProc(m);
    ad->CleanItems();
    EXPECT_EQ(ad->Count(), 1);
    EXPECT_EQ(ad->GetItem(0)->AdaptedControl, loud);
}

// Controls whose windows the form does not hear of are attached when a tab page changes and when
// the form's control list changes; a vetoed control stays untouched through both.
TEST_F(AdapterTest, TabChangesAndControlListChangesAttachNewControls) {
    List(tpEdit, "QuietEdit");
    Adapt();
    ASSERT_EQ(p->CtrlAdapter->Count(), 0);
    auto* onPage = Add<QuietEdit>("OnPage");
    auto* vetoed = Add<QuietEdit>("Vetoed");
    veto = "Vetoed";
    EXPECT_EQ(ItemOf(onPage), nullptr) << "the form heard nothing yet";

    win::NMHDR other{};
    other.hwndFrom = form->Handle();
    other.code = static_cast<win::UINT>(win::TCN_SELCHANGING);
    win::SendMessage(form->Handle(), win::WM_NOTIFY, 0, reinterpret_cast<win::LPARAM>(&other));
    EXPECT_EQ(ItemOf(onPage), nullptr) << "only the change itself attaches";

    win::NMHDR change = other;
    change.code = static_cast<win::UINT>(win::TCN_SELCHANGE);
    win::SendMessage(form->Handle(), win::WM_NOTIFY, 0, reinterpret_cast<win::LPARAM>(&change));
    ASSERT_NE(ItemOf(onPage), nullptr);
    EXPECT_TRUE(GetBoolMsg(onPage->Handle(), SKC_ISSKINNED));
    EXPECT_EQ(ItemOf(vetoed), nullptr);

    auto* inserted = Add<QuietEdit>("Inserted");
    EXPECT_EQ(ItemOf(inserted), nullptr);
    form->Perform(fw::CM_CONTROLLISTCHANGE, reinterpret_cast<win::WPARAM>(inserted), 1);
    ASSERT_NE(ItemOf(inserted), nullptr);
    EXPECT_TRUE(GetBoolMsg(inserted->Handle(), SKC_ISSKINNED));
    form->Perform(fw::CM_CONTROLLISTCHANGE, reinterpret_cast<win::WPARAM>(vetoed), 1);
    EXPECT_EQ(ItemOf(vetoed), nullptr);
    EXPECT_FALSE(GetBoolMsg(vetoed->Handle(), SKC_ISSKINNED));
    form->Perform(fw::CM_CONTROLLISTCHANGE, 0, 1);  // no control: nothing happens
    EXPECT_EQ(p->CtrlAdapter->Count(), 2);
}

TEST_F(AdapterTest, MessagesReachEveryLiveAdaptedControl) {
    List(tpEdit, "NotingEdit");
    auto* one = Add<NotingEdit>("One");
    auto* two = Add<NotingEdit>("Two");
    Adapt();
    ASSERT_EQ(p->CtrlAdapter->Count(), 2);
    fw::TMessage m{kProbe, 0, 0, 0};
    p->SendToAdapter(m);
    EXPECT_EQ(one->probes, 1);
    EXPECT_EQ(two->probes, 1);
    two->quiet = true;
    two->RecreateWnd();
    two->HandleNeeded();
    p->SendToAdapter(m);
    EXPECT_EQ(one->probes, 2);
    EXPECT_EQ(two->probes, 1) << "a control whose handler died gets nothing";
    // A re-created window the form hears of is attached again; the form adapts everything on it
    // anew, so the quiet one is attached again too.
    one->RecreateWnd();
    one->HandleNeeded();
    p->SendToAdapter(m);
    EXPECT_EQ(one->probes, 3);
    EXPECT_EQ(two->probes, 2);
}

TEST_F(AdapterTest, FreedItemsGiveTheControlBackEvenWhenSubclassedLater) {
    List(tpEdit, "NotingEdit");
    auto* edit = Add<NotingEdit>("Edit1");
    Adapt();
    ASSERT_EQ(p->CtrlAdapter->Count(), 1);
    LateSubclass late(edit);
    p->AdapterRemove();  // frees the item and its handler
    EXPECT_FALSE(GetBoolMsg(edit->Handle(), SKC_ISSKINNED));
    win::SendMessage(edit->Handle(), kProbe, 0, 0);
    EXPECT_EQ(late.seen, 1);
    EXPECT_EQ(edit->probes, 1);
    // The late subclass lets go: what it saved (the freed handler's method) still works.
    late.Release();
    win::SendMessage(edit->Handle(), kProbe, 0, 0);
    EXPECT_EQ(edit->probes, 2);
    edit->SetText("still editable");
    EXPECT_EQ(edit->Text(), "still editable");

    // The same for a speed button.
    List(tpSpeedButton, "TSpeedButton");
    auto* btn = Add<fw::TSpeedButton>("Btn");
    Adapt();
    ASSERT_EQ(p->CtrlAdapter->BtnItems.size(), 1u);
    LateSubclass lateBtn(btn);
    p->AdapterRemove();
    btn->Perform(kProbe, 0, 0);
    EXPECT_EQ(lateBtn.seen, 1);
    lateBtn.Release();
    btn->Perform(kProbe, 0, 0);
    delete btn;
}

// A control the program subclassed after the adapter, then freed: the handler left in the
// program's chain lets go of the dying control, and the adapter forgets it; a skin change, a
// repaint and removing the adapter touch neither afterwards.
TEST_F(AdapterTest, ControlsSubclassedAfterTheAdapterAndFreedAreForgotten) {
    List(tpEdit, "TEdit");
    List(tpButton, "TButton");
    const std::function<fw::TWinControl*()> makers[] = {[this] { return Add<fw::TEdit>("Edit1"); },
                                                        [this] { return Add<fw::TButton>("Button1"); }};
    for (const auto& make : makers) {
        fw::TWinControl* c = make();
        SCOPED_TRACE(c->ClassName());
        auto* keep = Add<fw::TEdit>("Kept");
        Adapt();
        ASSERT_EQ(p->CtrlAdapter->Count(), 2);
        LateSubclass late(c);
        delete c;
        EXPECT_EQ(p->CtrlAdapter->IndexOf(c), -1) << "the freed control is forgotten";
        fw::TMessage m{SM_MORVANTCMD, MakeSkinCommand(SKC_REFRESH), reinterpret_cast<win::LPARAM>(manager),
                       0};
        p->SendToAdapter(m);
        form->Show();
        win::RedrawWindow(form->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME);
        EXPECT_TRUE(GetBoolMsg(keep->Handle(), SKC_ISSKINNED)) << "the other control stays adapted";
        p->AdapterRemove();
        form->Hide();
        delete keep;
    }
}

// An owner of the focus events of a skinned form's controls that frees the provider (or the form)
// from them.
struct FocusFreer {
    void EditExit(fw::TObject*) {
        delete provider;
        provider = nullptr;
    }
    TsSkinProvider* provider = nullptr;
};

// A button that frees its form when it loses the focus.
class FormFreeingButton : public fw::TButton {
    FW_CLASS(FormFreeingButton, fw::TButton)
public:
    explicit FormFreeingButton(fw::TComponent* owner) : fw::TButton(owner) {}
    void WndProc(fw::TMessage& m) override {
        if (m.Msg == win::WM_KILLFOCUS && freeForm != nullptr) {
            fw::TForm* f = freeForm;
            freeForm = nullptr;
            delete f;
            return;
        }
        fw::TButton::WndProc(m);
    }
    fw::TForm* freeForm = nullptr;
};

// The skin state a button's handler paints with belongs to the adapter: when the adapter goes
// while the handler's procedure runs (the edit losing the focus to the button frees the provider;
// the button losing the focus frees the whole form), the handler's call still ends on live data.
TEST_F(AdapterTest, SkinStateOutlivesTheHandlersCallWhenItsOwnerGoes) {
    List(tpButton, "TButton\nFormFreeingButton");
    for (bool wholeForm : {false, true}) {
        SCOPED_TRACE(wholeForm ? "form freed by the button" : "provider freed by the edit");
        auto* f = new fw::TForm(fw::Application);
        f->SetBounds(20, 20, 300, 200);
        auto* provider = new TsSkinProvider(f);
        auto* edit = new fw::TEdit(f);
        edit->SetParent(f);
        auto* button = new FormFreeingButton(f);
        button->SetParent(f);
        button->SetTop(60);
        FocusFreer freer;
        f->Show();
        provider->AdapterCreate();
        ASSERT_NE(provider->CtrlAdapter, nullptr);
        ASSERT_EQ(provider->CtrlAdapter->Count(), 1);
        edit->SetFocus();
        ASSERT_EQ(win::GetFocus(), edit->Handle());
        if (!wholeForm) {
            freer.provider = provider;
            edit->OnExit = fw::TNotifyEvent(&freer, &FocusFreer::EditExit);
            button->SetFocus();
            EXPECT_EQ(freer.provider, nullptr) << "the provider went in the edit's exit";
            EXPECT_EQ(win::GetFocus(), button->Handle());
            delete f;
        } else {
            button->SetFocus();
            ASSERT_EQ(win::GetFocus(), button->Handle());
            button->freeForm = f;
            const fw::TFreeWatch watch(f);
            // Straight to the window: the form that would ask for it goes on the way.
            win::SetFocus(edit->Handle());
            EXPECT_TRUE(watch.Freed());
        }
        Pump();
    }
}

// The adapter reaches the handlers through the window handler factory and the frame adapters through
// the control services. Doubles in their place are asked for exactly the listed edit's handler, the
// speed button's handler and the frame's adapter, and when they make none the controls stay as they
// are; with the library's own services the same controls get their handlers and frame adapter.
TEST_F(AdapterTest, TheAdapterAsksTheServicesForHandlersAndFrameAdapters) {
    List(tpEdit, "TEdit");
    List(tpSpeedButton, "TSpeedButton");
    auto* edit = Add<fw::TEdit>("Edit1");
    auto* button = Add<fw::TSpeedButton>("Button1");
    auto* frame = Add<fw::TFrame>("Frame1");
    const fw::TWndMethod buttonProc = button->WindowProc;
    {
        FakeHandlerFactory handlers;
        FakeControlServices controls;
        const ScopedService<TsHandlerFactory> h(&handlers);
        const ScopedService<TsControlServices> c(&controls);
        Adapt();
        // A control that got nothing is asked again on the next pass: the same question each time.
        using Listed = std::tuple<int, fw::TWinControl*>;
        EXPECT_EQ(std::set<Listed>(handlers.Listed.begin(), handlers.Listed.end()),
                  std::set<Listed>{Listed(tpEdit, edit)});
        EXPECT_EQ(std::set<fw::TControl*>(handlers.SpeedButtons.begin(), handlers.SpeedButtons.end()),
                  std::set<fw::TControl*>{button});
        using Frame = std::tuple<fw::TWinControl*, std::string>;
        EXPECT_EQ(std::set<Frame>(controls.Frames.begin(), controls.Frames.end()),
                  std::set<Frame>{Frame(frame, "GROUPBOX")});
        EXPECT_EQ(p->CtrlAdapter->Count(), 0);
        EXPECT_TRUE(p->CtrlAdapter->BtnItems.empty());
        EXPECT_FALSE(GetBoolMsg(edit->Handle(), SKC_ISSKINNED));
        EXPECT_TRUE(button->WindowProc == buttonProc);
        EXPECT_EQ(frame->ComponentCount(), 0) << "no frame adapter";
        p->AdapterRemove();
    }

    Adapt();
    ASSERT_EQ(p->CtrlAdapter->Count(), 1);
    EXPECT_EQ(p->CtrlAdapter->GetItem(0)->WndHandler->ClassName(), "TmvEditWnd");
    ASSERT_EQ(p->CtrlAdapter->BtnItems.size(), 1u);
    EXPECT_FALSE(p->CtrlAdapter->BtnItems[0]->HandlerDead());
    EXPECT_FALSE(button->WindowProc == buttonProc);
    ASSERT_EQ(frame->ComponentCount(), 1);
    EXPECT_TRUE(frame->Components(0)->Is<TsFrameAdapter>());
    p->AdapterRemove();
    EXPECT_TRUE(button->WindowProc == buttonProc) << "the button is given back";
}

// A provider made before the library's start-up registered the services (a program that forgot
// to call it) fails at once, naming what it needs and what to call, and joins no form.
TEST_F(AdapterTest, AProviderMadeWithoutTheServicesFails) {
    fw::TForm other(nullptr);
    const NoSkinServices none;
    try {
        TsSkinProvider early(&other);
        ADD_FAILURE() << "a provider was made without the library's services";
    } catch (const ESkinServiceMissing& e) {
        EXPECT_NE(e.Message().find("TsSkinProvider"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("skin::SkinLibraryStartup()"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(other.ComponentCount(), 0);
}

}  // namespace
}  // namespace qorvel::test
