// The control adapter of a skinned form: which controls get which handler (by exact class name),
// the OnSkinItem veto and re-section, frames, speed buttons, labels, the order of removal, a handler
// that died with its window, and controls given back even when subclassed again later.
#include "skin/forms/ctrl_adapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/speedbtn.h"
#include "framework/vcl/stdctrls.h"
#include "platform/win/winuser.h"
#include "skin/controls/frame_adapter.h"
#include "skin/controls/labels.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/skin_provider.h"
#include "skin/windows/sb_utils.h"
#include "skin/windows/speed_btn_handler.h"
#include "tests/skin/core/skin_state_fixture.h"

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
};

TEST_F(AdapterTest, HandlersFollowTheListThatNamesTheClassExactly) {
    struct Row {
        const char* what;
        int kind;
        const char* names;
        const char* handler;  // null: not adapted
    };
    for (const Row& r : {Row{"edit list: a scrolling handler", tpEdit, "TMemo\nTEdit", "TmvScrollWnd"},
                         Row{"button list: a plain handler", tpButton, "TEdit", "TmvMainWnd"},
                         Row{"panel list", tpPanel, "TEdit", "TmvMainWnd"},
                         Row{"tree list: scrolling", tpTreeView, "TEdit", "TmvScrollWnd"},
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

    // A control inserted later is adapted through the form's notification, the event asked again.
    auto* late = Add<fw::TEdit>("Late");
    asked.clear();
    p->CtrlAdapter->AddNewItem(late);
    EXPECT_NE(ItemOf(late), nullptr);
    EXPECT_EQ(asked, std::vector<std::string>{"Late"});
}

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
        EXPECT_TRUE(b->AdaptedControl->WindowProc ==
                    fw::TWndMethod(b->BtnHandler.get(), &TmvSpeedButtonHandler::WndProc));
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

    // The same control twice keeps one item; a re-created window gets a fresh handler.
    ad->AddNewItem(b);
    EXPECT_EQ(ad->Count(), 2);
    TmvMainWnd* old = ad->GetItem(1)->WndHandler;
    b->RecreateWnd();
    b->HandleNeeded();
    EXPECT_TRUE(ad->GetItem(1)->HandlerDead());
    ad->AddNewItem(b);
    EXPECT_EQ(ad->Count(), 2);
    ASSERT_NE(ad->GetItem(1)->WndHandler, nullptr);
    EXPECT_FALSE(ad->GetItem(1)->HandlerDead());
    EXPECT_EQ(ad->GetItem(1)->WndHandler->WndHandle, b->Handle());
    EXPECT_EQ(ad->GetItem(1)->ItemSkinData->SkinSection(), "EDIT");
    EXPECT_TRUE(GetBoolMsg(b->Handle(), SKC_ISSKINNED));
    (void)old;

    // Dead handlers are cleaned away, the rest keep their order.
    c->RecreateWnd();
    c->HandleNeeded();
    ad->CleanItems();
    ASSERT_EQ(ad->Count(), 1);
    EXPECT_EQ(ad->GetItem(0)->AdaptedControl, b);

    // A control freed while adapted: its handler died with the window, the item goes safely.
    delete b;
    fw::TMessage m{win::WM_USER, 0, 0, 0};
    ad->WndProc(m);
    ad->CleanItems();
    EXPECT_EQ(ad->Count(), 0);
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
    two->RecreateWnd();
    two->HandleNeeded();
    p->SendToAdapter(m);
    EXPECT_EQ(one->probes, 2);
    EXPECT_EQ(two->probes, 1) << "a control whose handler died gets nothing";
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

}  // namespace
}  // namespace qorvel::test
