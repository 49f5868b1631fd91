// The sensor frames: one temperature (ДТ), density (ДП), pressure (ДД) or gas (ДЗО) sensor of a
// channel, with its values, its status and a picture of the sensor. "Применить " writes the shown
// sensor into the channel's record at once; "Применить ко всем" writes the same values into every
// existing sensor of the kind.
//
// The pictures are stored under the picture class "TPNGGraphic", which must be registered as a
// picture format (the skinning library's start-up) before the first sensor frame is created.
#pragma once

#include "app/channels.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/graphic_controls.h"
#include "framework/vcl/radiogroup.h"
#include "framework/vcl/stdctrls.h"

namespace app {

// What the four frames share.
struct TSensorControls {
    fw::TLabel* Channel = nullptr;  // Label2: the channel's number
    fw::TLabel* Sensor = nullptr;   // the sensor's number (position + 1)
    fw::TCheckBox* CheckBox1 = nullptr;
    fw::TComboBox* ComboBox1 = nullptr;
    fw::TBitBtn* BitBtn1 = nullptr;
    fw::TBitBtn* BitBtn2 = nullptr;
    fw::TImage* Image1 = nullptr;
};

class TFrameDT : public fw::TFrame {
    FW_CLASS(TFrameDT, fw::TFrame)
public:
    explicit TFrameDT(fw::TComponent* owner);
    // Shows sensor `sensor` of record `record`.
    void Fill(int record, int sensor);
    void BitBtn1Click(fw::TObject* Sender);
    void BitBtn2Click(fw::TObject* Sender);
    void CheckBox1Click(fw::TObject* Sender);
    void UpDown1ChangingEx(fw::TObject* Sender, bool& AllowChange, short NewValue,
                           fw::TUpDownDirection Direction);
    void UpDown3ChangingEx(fw::TObject* Sender, bool& AllowChange, short NewValue,
                           fw::TUpDownDirection Direction);
    void Edit1KeyPress(fw::TObject* Sender, char& Key);
    void Edit3KeyPress(fw::TObject* Sender, char& Key);
    void ComboBox1KeyPress(fw::TObject* Sender, char& Key);
    static void Publish(fw::TPublisher<TFrameDT>& p);

    TSensorControls C;
    fw::TEdit* Edit1 = nullptr;  // temperature
    fw::TEdit* Edit3 = nullptr;  // height
    fw::TUpDown* UpDown3 = nullptr;

private:
    TDTRec Build(bool heightAsInteger);
};

class TFrameDP : public fw::TFrame {
    FW_CLASS(TFrameDP, fw::TFrame)
public:
    explicit TFrameDP(fw::TComponent* owner);
    void Fill(int record, int sensor);
    void BitBtn1Click(fw::TObject* Sender);
    void BitBtn2Click(fw::TObject* Sender);
    void CheckBox1Click(fw::TObject* Sender);
    void FloatSpin(fw::TObject* Sender, bool& AllowChange, short NewValue, fw::TUpDownDirection Direction);
    void Edit1KeyPress(fw::TObject* Sender, char& Key);
    void Edit5KeyPress(fw::TObject* Sender, char& Key);
    void Edit5KeyDown(fw::TObject* Sender, win::WORD& Key, fw::TShiftState Shift);
    void ComboBox1KeyPress(fw::TObject* Sender, char& Key);
    static void Publish(fw::TPublisher<TFrameDP>& p);

    TSensorControls C;
    fw::TEdit* Edit1 = nullptr;  // density, kg/m³
    fw::TEdit* Edit3 = nullptr;  // temperature
    fw::TEdit* Edit5 = nullptr;  // height

private:
    TDPRec Build();
};

class TFrameDDD : public fw::TFrame {
    FW_CLASS(TFrameDDD, fw::TFrame)
public:
    explicit TFrameDDD(fw::TComponent* owner);
    void Fill(int record, int sensor);
    void BitBtn1Click(fw::TObject* Sender);
    void BitBtn2Click(fw::TObject* Sender);
    void CheckBox1Click(fw::TObject* Sender);
    void UpDown1ChangingEx(fw::TObject* Sender, bool& AllowChange, short NewValue,
                           fw::TUpDownDirection Direction);
    void Edit1KeyPress(fw::TObject* Sender, char& Key);
    void ComboBox1KeyPress(fw::TObject* Sender, char& Key);
    static void Publish(fw::TPublisher<TFrameDDD>& p);

    TSensorControls C;
    fw::TEdit* Edit1 = nullptr;  // pressure

private:
    TDDRec Build();
};

class TFrameDDZO : public fw::TFrame {
    FW_CLASS(TFrameDDZO, fw::TFrame)
public:
    explicit TFrameDDZO(fw::TComponent* owner);
    void Fill(int record, int sensor);
    void BitBtn1Click(fw::TObject* Sender);
    void BitBtn2Click(fw::TObject* Sender);
    void CheckBox1Click(fw::TObject* Sender);
    void UpDown1ChangingEx(fw::TObject* Sender, bool& AllowChange, short NewValue,
                           fw::TUpDownDirection Direction);
    void Edit1KeyPress(fw::TObject* Sender, char& Key);
    void ComboBox1KeyPress(fw::TObject* Sender, char& Key);
    static void Publish(fw::TPublisher<TFrameDDZO>& p);

    TSensorControls C;
    fw::TEdit* Edit1 = nullptr;  // concentration
    fw::TRadioGroup* RadioGroup1 = nullptr;

private:
    TDZORec Build();
};

// Registers the four frame classes (and the controls they use) for form descriptions.
void RegisterSensorFrames();

}  // namespace app
