// Test controls for the skin command tests: windowed and graphic controls, skinned (with a skin
// state whose default handling answers skin commands) or not, that write every skin command they
// receive into one shared log; and a fixture with a skin manager holding hand-made sections.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "tests/skin/library_state_test.h"

namespace qorvel::test {

// One skin command as a control saw it.
struct SeenCommand {
    std::string name;
    int command = 0;
    int value = 0;
    win::LPARAM lParam = 0;
};
using CommandLog = std::vector<SeenCommand>;

inline void NoteCommand(CommandLog* log, const std::string& name, const fw::TMessage& m) {
    if (log != nullptr && m.Msg == skin::SM_MORVANTCMD)
        log->push_back({name, skin::SkinCommandOf(m.WParam), skin::SkinCommandValueOf(m.WParam), m.LParam});
}

// A windowed control without skinning: it does not answer skin commands.
class PlainWin : public fw::TWinControl {
    FW_CLASS(PlainWin, fw::TWinControl)
public:
    PlainWin(fw::TComponent* owner, CommandLog* log) : fw::TWinControl(owner), log_(log) {}
    void WndProc(fw::TMessage& m) override {
        NoteCommand(log_, Name(), m);
        fw::TWinControl::WndProc(m);
    }

private:
    CommandLog* log_;
};

// A graphic control without skinning.
class PlainGraphic : public fw::TGraphicControl {
    FW_CLASS(PlainGraphic, fw::TGraphicControl)
public:
    PlainGraphic(fw::TComponent* owner, CommandLog* log) : fw::TGraphicControl(owner), log_(log) {}
    void WndProc(fw::TMessage& m) override {
        NoteCommand(log_, Name(), m);
        fw::TGraphicControl::WndProc(m);
    }

private:
    CommandLog* log_;
};

// A skinned windowed control: skin commands first go to the default handling of its skin state.
class SkinnedWin : public fw::TWinControl {
    FW_CLASS(SkinnedWin, fw::TWinControl)
public:
    SkinnedWin(fw::TComponent* owner, CommandLog* log, int ctrlCode = 51)
        : fw::TWinControl(owner), skinData(std::make_unique<skin::TsCommonData>(this, true)), log_(log) {
        skinData->CtrlCode = ctrlCode;
    }
    void WndProc(fw::TMessage& m) override {
        NoteCommand(log_, Name(), m);
        if (skin::CommonWndProc(m, skinData.get())) return;
        fw::TWinControl::WndProc(m);
    }
    std::unique_ptr<skin::TsCommonData> skinData;

private:
    CommandLog* log_;
};

// A skinned graphic control.
class SkinnedGraphic : public fw::TGraphicControl {
    FW_CLASS(SkinnedGraphic, fw::TGraphicControl)
public:
    SkinnedGraphic(fw::TComponent* owner, CommandLog* log, int ctrlCode = 92)
        : fw::TGraphicControl(owner), skinData(std::make_unique<skin::TsCommonData>(this, true)), log_(log) {
        skinData->CtrlCode = ctrlCode;
    }
    void WndProc(fw::TMessage& m) override {
        NoteCommand(log_, Name(), m);
        if (skin::CommonWndProc(m, skinData.get())) return;
        fw::TGraphicControl::WndProc(m);
    }
    std::unique_ptr<skin::TsCommonData> skinData;

private:
    CommandLog* log_;
};

template <class T, class... A>
T* Make(fw::TWinControl* parent, const std::string& name, A&&... args) {
    T* c = new T(parent, std::forward<A>(args)...);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}

// One section of a hand-made skin.
inline skin::TsGeneralData Section(const std::string& name, fw::TColor color, int transparency = 0,
                                   int gradientPercent = 0, int imagePercent = 0, int states = 1) {
    skin::TsGeneralData s;
    s.SectionName = name;
    s.States = states;
    s.Color = static_cast<std::int32_t>(color);
    s.Transparency = transparency;
    s.GradientPercent = gradientPercent;
    s.ImagePercent = imagePercent;
    for (auto& p : s.Props) {
        p.Color = s.Color;
        p.Transparency = transparency;
        p.GradientPercent = gradientPercent;
        p.ImagePercent = imagePercent;
        if (gradientPercent > 0) p.GradientArray = {skin::TsGradPie{0xFFFFFF, 0, 100, 0}};
    }
    return s;
}

// A form owned by the application, a default skin manager whose sections are set by the test.
class SkinStateTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        skin::MessagesStartup();
        manager = new skin::TsSkinManager(nullptr);
        ASSERT_EQ(skin::DefaultManager, manager);
        form = new fw::TForm(fw::Application);
        form->SetBounds(10, 10, 400, 300);
    }
    void TearDown() override {
        delete form;
        delete manager;
        skin::MessagesShutdown();
        SkinLibraryTest::TearDown();
    }

public:
    // Replaces the manager's sections.
    void SetSections(std::vector<skin::TsGeneralData> sections) { manager->Sections = std::move(sections); }

    skin::TsSkinManager* manager = nullptr;
    fw::TForm* form = nullptr;
    CommandLog log;
};

}  // namespace qorvel::test
