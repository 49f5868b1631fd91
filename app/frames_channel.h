// The channel frames: TFramePPP (a tank probe, and a channel not yet applied), TFrameDD (a group
// of pressure sensors) and TFrameDZO (a group of gas sensors), and the channel Apply that writes
// the shown frame back into the channel's record.
#pragma once

#include <array>

#include "app/channels.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"

namespace app {

// One value row of the probe frame: its field, its spin button and its status list.
struct TPPPRow {
    fw::TEdit* Edit = nullptr;
    fw::TUpDown* UpDown = nullptr;
    fw::TComboBox* Status = nullptr;
};

class TFramePPP : public fw::TFrame {
    FW_CLASS(TFramePPP, fw::TFrame)
public:
    explicit TFramePPP(fw::TComponent* owner);

    // Shows record `record` of Channels. A channel not yet applied starts from the defaults: its
    // probe block and every sensor slot are reset in the record (its type stays).
    void Fill(int record);
    // Writes the frame into record `record`: the record's fields, then the working copy of the
    // probe block, which is copied into the record last. A text that is not a number (or does
    // not fit) raises the conversion error and stops at its field.
    void Apply(TChannelRec& rec);

    // Event handlers named in the description.
    void FloatUpDownChangingEx(fw::TObject* Sender, bool& AllowChange, short NewValue,
                               fw::TUpDownDirection Direction);
    void IntUpDownChangingEx(fw::TObject* Sender, bool& AllowChange, short NewValue,
                             fw::TUpDownDirection Direction);
    void UpDown2Click(fw::TObject* Sender, fw::TUDBtnType Button);
    void UpDown3Click(fw::TObject* Sender, fw::TUDBtnType Button);
    void Edit6KeyPress(fw::TObject* Sender, char& Key);   // unsigned numbers
    void Edit24KeyPress(fw::TObject* Sender, char& Key);  // signed numbers
    void Edit18KeyPress(fw::TObject* Sender, char& Key);  // digits
    void SwallowKeyPress(fw::TObject* Sender, char& Key);
    void ComboBox3KeyDown(fw::TObject* Sender, win::WORD& Key, fw::TShiftState Shift);
    void Edit1Change(fw::TObject* Sender);
    static void Publish(fw::TPublisher<TFramePPP>& p);

    fw::TLabel* Label3 = nullptr;
    fw::TCheckBox* CheckBox1 = nullptr;
    fw::TCheckBox* CheckBox2 = nullptr;
    fw::TEdit* Edit1 = nullptr;  // probe length
    fw::TEdit* Edit2 = nullptr;  // ДТ count
    fw::TEdit* Edit3 = nullptr;  // ДП count
    fw::TEdit* Edit4 = nullptr;  // factory number
    fw::TEdit* Edit5 = nullptr;  // version
    fw::TUpDown* UpDown2 = nullptr;
    fw::TUpDown* UpDown3 = nullptr;
    fw::TUpDown* UpDown4 = nullptr;
    fw::TComboBox* ComboBox1 = nullptr;  // product
    // The twelve values, indexed by PPPValue.
    std::array<TPPPRow, kValuePairs> Values{};
    fw::TEdit* Edit18 = nullptr;          // ДУТ level
    fw::TEdit* Edit20 = nullptr;          // ДУТ temperature
    fw::TComboBox* ComboBox15 = nullptr;  // ДУТ state
    fw::TEdit* Edit32 = nullptr;          // offset

private:
    fw::TEdit* EditOfSpin(fw::TObject* upDown);
};

// A channel that is a group of sensors of one kind: its number, the two connection boxes and the
// number of sensors. TFrameDD (pressure) and TFrameDZO (gas) differ only in that kind and keep
// their own class names, which their form descriptions use.
class TFrameSensorGroup : public fw::TFrame {
    FW_CLASS(TFrameSensorGroup, fw::TFrame)
public:
    void Fill(int record);
    void Apply(TChannelRec& rec);
    void Edit1KeyPress(fw::TObject* Sender, char& Key);
    static void Publish(fw::TPublisher<TFrameSensorGroup>& p);

    fw::TLabel* Label4 = nullptr;
    fw::TCheckBox* CheckBox1 = nullptr;
    fw::TCheckBox* CheckBox2 = nullptr;
    fw::TEdit* Edit1 = nullptr;
    fw::TUpDown* UpDown1 = nullptr;

protected:
    // `pressure`: a group of pressure sensors, else of gas sensors. The derived constructor loads
    // its description, then calls FindComponents.
    TFrameSensorGroup(fw::TComponent* owner, bool pressure) : fw::TFrame(owner), pressure_(pressure) {}
    void FindComponents();

private:
    bool pressure_;
};

class TFrameDD : public TFrameSensorGroup {
    FW_CLASS(TFrameDD, TFrameSensorGroup)
public:
    explicit TFrameDD(fw::TComponent* owner);
};

class TFrameDZO : public TFrameSensorGroup {
    FW_CLASS(TFrameDZO, TFrameSensorGroup)
public:
    explicit TFrameDZO(fw::TComponent* owner);
};

// The channel Apply ("Применить" beside the type group): record CurrentIndex takes the type
// `typeItem` (the type group's selection), then the fields of `frame` when it is the frame of
// that type. Returns true when everything was written; the caller then rebuilds the channel's
// sensor nodes (SubtreeMode smRebuild). A conversion error propagates with the fields before it
// kept.
bool ApplyChannelFrame(fw::TFrame* frame, int typeItem);

// Registers the three frame classes (and the controls they use) for form descriptions.
void RegisterChannelFrames();

}  // namespace app
