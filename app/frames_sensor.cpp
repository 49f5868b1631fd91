/*
 * Shows one sensor of a channel in a frame and writes the edited values back into the channel's
 * record. Fill loads the controls from a copy of the record, Build turns the texts into a new
 * sensor record, and the two buttons store it, BitBtn1 in the shown sensor and BitBtn2 in every
 * sensor the channel counts. A frame keeps no index of what it shows: the buttons read channel and
 * sensor back from the label captions that Fill set. Build runs before the first write, so a text
 * that fails to convert leaves the record untouched.
 */
#include "app/frames_sensor.h"

#include <limits>
#include <mutex>

#include "app/frames_common.h"
#include "app/state.h"

namespace app {

namespace {

// Fills the control pointers that the four frames have in common. FindAs throws for a missing
// control, so once a constructor has finished, the handlers use these pointers without null
// checks. The sensor label's name is a parameter because the ДП frame calls it Label6 and the
// others Label4.
void FindCommon(fw::TFrame* f, const char* sensorLabel, TSensorControls& c) {
    c.Channel = FindAs<fw::TLabel>(f, "Label2");
    c.Sensor = FindAs<fw::TLabel>(f, sensorLabel);
    c.CheckBox1 = FindAs<fw::TCheckBox>(f, "CheckBox1");
    c.ComboBox1 = FindAs<fw::TComboBox>(f, "ComboBox1");
    c.BitBtn1 = FindAs<fw::TBitBtn>(f, "BitBtn1");
    c.BitBtn2 = FindAs<fw::TBitBtn>(f, "BitBtn2");
    c.Image1 = FindAs<fw::TImage>(f, "Image1");
}

// The record the channel label names and the sensor the sensor label names; null / -1 when they
// lie outside the channel array or the kind's sensor array (nothing is then written).
TChannelRec* LabelledChannel(const TSensorControls& c) {
    const int n = TextToInt(c.Channel->Caption());
    // The caption holds the channel number, counted from one, so "3" means record 2. This relies
    // on a record's Number being its index plus one. Widening before the subtraction keeps the
    // smallest int from overflowing.
    return ChannelAt(static_cast<std::int64_t>(n) - 1);
}

int LabelledSensor(const TSensorControls& c, int arraySize) {
    const int s = TextToInt(c.Sensor->Caption());
    // The bound is the size of the array, not the number of sensors the channel counts. Caption
    // "1" gives 0 and "0" gives -1.
    return s >= 1 && s <= arraySize ? s - 1 : -1;
}

// The record copy the frame shows (null when the record does not exist or the position lies
// outside the kind's array).
bool ShowCommon(TSensorControls& c, int record, int sensor, int arraySize, TChannelRec& copy) {
    const TChannelRec* stored = ChannelAt(record);
    // This test lets the callers index the sensor array without checking again. On false the
    // captions and controls stay as they were.
    if (stored == nullptr || sensor < 0 || sensor >= arraySize) return false;
    copy = *stored;
    c.Channel->SetCaption(std::to_string(copy.Number));
    c.Sensor->SetCaption(std::to_string(sensor + 1));
    return true;
}

// The hidden check box selects the first status when checked and "Выключен(0х40)" when not.
void CheckBoxSelects(const TSensorControls& c, StatusCodes table) {
    // Only the list changes here; the record takes the status when one of the buttons is clicked.
    c.ComboBox1->SetItemIndex(c.CheckBox1->Checked() ? 0 : CodeToIndex(table, StatusOff));
}

std::int16_t HeightHigh(std::int16_t height) {
    // Sign extension: the upper 16 bits of the height as a 32-bit two's complement number. A
    // height of -5 (0xFFFB) gets -1 (0xFFFF), a height of 5 gets 0.
    return height < 0 ? std::int16_t{-1} : std::int16_t{0};
}

}  // namespace

void RegisterSensorFrames() {
    static std::once_flag once;
    // Each frame constructor calls this, and the first call does the work. If registration throws,
    // the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        fw::RegisterStandardControlClasses();
        fw::RegisterClasses<TFrameDT, TFrameDP, TFrameDDD, TFrameDDZO>();
    });
}

// ---- ДТ -------------------------------------------------------------------------------------------

TFrameDT::TFrameDT(fw::TComponent* owner) : fw::TFrame(owner) {
    // The order matters: the classes must be registered before InitFrame builds the controls from
    // the description, and the controls must exist before they are looked up.
    RegisterSensorFrames();
    InitFrame();
    FindCommon(this, "Label4", C);
    Edit1 = FindAs<fw::TEdit>(this, "Edit1");
    Edit3 = FindAs<fw::TEdit>(this, "Edit3");
    UpDown3 = FindAs<fw::TUpDown>(this, "UpDown3");
}

void TFrameDT::Fill(int record, int sensor) {
    TChannelRec rec;
    if (!ShowCommon(C, record, sensor, kMaxDT, rec)) return;
    const TDTRec& s = rec.DT[sensor];
    // The check box is set before the status list, because a change of Checked may run
    // CheckBox1Click, which selects a status of its own. In the other order the stored status
    // could be lost from view.
    C.CheckBox1->SetChecked(s.Enabled != 0);
    Edit1->SetText(FloatToText2(static_cast<double>(s.Temperature)));
    ShowStatus(C.ComboBox1, StatusCodesDT, s.State);
    UpDown3->SetPosition(s.Height);
    // The text goes last, so the field ends up with the stored height whatever setting the
    // button's position did to it.
    Edit3->SetText(std::to_string(s.Height));
}

TDTRec TFrameDT::Build(bool heightAsInteger) {
    // No and State stay zero here; they depend on the target sensor, so the button handlers set
    // them.
    TDTRec r{};
    r.Enabled = C.CheckBox1->Checked() ? 1 : 0;
    r.Temperature = TextToSingle(Edit1->Text());
    // The two buttons read the height differently: for "12.7" BitBtn2 (true) raises the conversion
    // error, while BitBtn1 (false) stores 12.
    r.Height = heightAsInteger ? TextToInt16(Edit3->Text())
                               : static_cast<std::int16_t>(TextToTruncated(
                                     Edit3->Text(), 1.0, std::numeric_limits<std::int16_t>::min(),
                                     std::numeric_limits<std::int16_t>::max()));
    r.HeightHigh = HeightHigh(r.Height);
    return r;
}

void TFrameDT::BitBtn1Click(fw::TObject*) {
    TChannelRec* rec = LabelledChannel(C);
    const int s = LabelledSensor(C, kMaxDT);
    // Build runs before the target is checked, so a bad text is reported even when there is no
    // sensor to write to.
    TDTRec r = Build(false);
    if (rec == nullptr || s < 0) return;
    r.No = s + 1;
    // The old state is read before the sensor is overwritten, since it is kept when the list has
    // no selection.
    r.State = SelectedStatus(C.ComboBox1, StatusCodesDT, rec->DT[s].State);
    rec->DT[s] = r;
}

void TFrameDT::BitBtn2Click(fw::TObject*) {
    TChannelRec* rec = LabelledChannel(C);
    TDTRec r = Build(true);
    if (rec == nullptr) return;
    // The shown sensor plays no part here: the loop covers the sensors the channel counts, and
    // with a count of 0 nothing is written. It needs DTCountOf to stay within the DT array.
    for (int i = 0; i < DTCountOf(*rec); ++i) {
        r.No = i + 1;
        // The status is worked out anew for each sensor. With nothing selected, each one keeps its
        // own code instead of taking over its neighbour's.
        r.State = SelectedStatus(C.ComboBox1, StatusCodesDT, rec->DT[i].State);
        rec->DT[i] = r;
    }
}

void TFrameDT::CheckBox1Click(fw::TObject*) {
    CheckBoxSelects(C, StatusCodesDT);
}

void TFrameDT::UpDown1ChangingEx(fw::TObject*, bool&, short, fw::TUpDownDirection Direction) {
    // The step starts from the text, not from the button's position, so a value typed by hand is
    // the one that moves.
    SpinFloat(Edit1, Direction);
}

void TFrameDT::UpDown3ChangingEx(fw::TObject*, bool&, short, fw::TUpDownDirection Direction) {
    // A text outside the 16-bit range throws here. At 32767 or -32768 a further step leaves the
    // text alone.
    const int v = TextToInt16(Edit3->Text());
    if (Direction == fw::updUp && v < std::numeric_limits<std::int16_t>::max())
        Edit3->SetText(std::to_string(v + 1));
    else if (Direction == fw::updDown && v > std::numeric_limits<std::int16_t>::min())
        Edit3->SetText(std::to_string(v - 1));
}

void TFrameDT::Edit1KeyPress(fw::TObject*, char& Key) {
    Key = FilterSigned(Edit1->Text(), Key, 7);
}
void TFrameDT::Edit3KeyPress(fw::TObject*, char& Key) {
    // No length limit applies, so "99999" can be typed; TextToInt16 or TextToTruncated refuses it
    // when the value is read.
    Key = FilterDigits(Edit3->Text(), Key);
}
void TFrameDT::ComboBox1KeyPress(fw::TObject*, char& Key) {
    // Swallows typed characters, so the keyboard cannot put a free text into the status list.
    Key = 0;
}

void TFrameDT::Publish(fw::TPublisher<TFrameDT>& p) {
    // These strings are what a form description refers to, so renaming a method must leave its
    // string as it is.
    p.Method("BitBtn1Click", &TFrameDT::BitBtn1Click);
    p.Method("BitBtn2Click", &TFrameDT::BitBtn2Click);
    p.Method("CheckBox1Click", &TFrameDT::CheckBox1Click);
    p.Method("UpDown1ChangingEx", &TFrameDT::UpDown1ChangingEx);
    p.Method("UpDown3ChangingEx", &TFrameDT::UpDown3ChangingEx);
    p.Method("Edit1KeyPress", &TFrameDT::Edit1KeyPress);
    p.Method("Edit3KeyPress", &TFrameDT::Edit3KeyPress);
    p.Method("ComboBox1KeyPress", &TFrameDT::ComboBox1KeyPress);
}

// ---- ДП -------------------------------------------------------------------------------------------

TFrameDP::TFrameDP(fw::TComponent* owner) : fw::TFrame(owner) {
    RegisterSensorFrames();
    InitFrame();
    FindCommon(this, "Label6", C);
    Edit1 = FindAs<fw::TEdit>(this, "Edit1");
    Edit3 = FindAs<fw::TEdit>(this, "Edit3");
    Edit5 = FindAs<fw::TEdit>(this, "Edit5");
}

void TFrameDP::Fill(int record, int sensor) {
    TChannelRec rec;
    if (!ShowCommon(C, record, sensor, kMaxDP, rec)) return;
    const TDPRec& s = rec.DP[sensor];
    C.CheckBox1->SetChecked(s.Enabled != 0);
    // The field shows a thousand times the stored density, and Build multiplies by 0.001 to undo
    // it: 0.85 in the record appears as 850. Both factors must change together.
    Edit1->SetText(FloatToText2(static_cast<double>(s.Density) * 1000.0));
    ShowStatus(C.ComboBox1, StatusCodesDP, s.State);
    Edit3->SetText(FloatToText2(static_cast<double>(s.Temperature)));
    Edit5->SetText(FloatToText2(static_cast<double>(s.Height)));
}

TDPRec TFrameDP::Build() {
    TDPRec r{};
    r.Enabled = C.CheckBox1->Checked() ? 1 : 0;
    r.Density = TextToSingleScaled(Edit1->Text(), 0.001);
    r.Temperature = TextToSingle(Edit3->Text());
    r.Height = TextToSingle(Edit5->Text());
    return r;
}

void TFrameDP::BitBtn1Click(fw::TObject*) {
    TChannelRec* rec = LabelledChannel(C);
    const int s = LabelledSensor(C, kMaxDP);
    // All three texts are converted before the record is touched, so an error in the last one does
    // not leave a half-written sensor.
    TDPRec r = Build();
    if (rec == nullptr || s < 0) return;
    r.No = s + 1;
    r.State = SelectedStatus(C.ComboBox1, StatusCodesDP, rec->DP[s].State);
    rec->DP[s] = r;
}

void TFrameDP::BitBtn2Click(fw::TObject*) {
    TChannelRec* rec = LabelledChannel(C);
    TDPRec r = Build();
    if (rec == nullptr) return;
    for (int i = 0; i < DPCountOf(*rec); ++i) {
        r.No = i + 1;
        // Falls back to the state of sensor i itself, so it has to stay inside the loop.
        r.State = SelectedStatus(C.ComboBox1, StatusCodesDP, rec->DP[i].State);
        rec->DP[i] = r;
    }
}

void TFrameDP::CheckBox1Click(fw::TObject*) {
    CheckBoxSelects(C, StatusCodesDP);
}

void TFrameDP::FloatSpin(fw::TObject* Sender, bool&, short, fw::TUpDownDirection Direction) {
    auto* ud = dynamic_cast<fw::TComponent*>(Sender);
    if (ud == nullptr) return;
    // One handler serves three buttons and picks the field by the sender's name; another name does
    // nothing. For UpDown1 a step of one changes the stored density by 0.001, because that field
    // shows the scaled value.
    if (ud->Name() == "UpDown1")
        SpinFloat(Edit1, Direction);
    else if (ud->Name() == "UpDown3")
        SpinFloat(Edit3, Direction);
    else if (ud->Name() == "UpDown5")
        SpinFloat(Edit5, Direction);
}

void TFrameDP::Edit1KeyPress(fw::TObject* Sender, char& Key) {
    // Filters against the field that sent the key, so several fields can share this handler. A
    // sender that is not an edit leaves the key as it is.
    if (auto* e = dynamic_cast<fw::TCustomEdit*>(Sender)) Key = FilterSigned(e->Text(), Key, 7);
}
void TFrameDP::Edit5KeyPress(fw::TObject*, char& Key) {
    // Only digits can be typed, yet Build reads the height as a float, so a fraction that Fill put
    // there still converts.
    Key = FilterDigits(Edit5->Text(), Key);
}
void TFrameDP::Edit5KeyDown(fw::TObject*, win::WORD&, fw::TShiftState) {}
void TFrameDP::ComboBox1KeyPress(fw::TObject*, char& Key) {
    Key = 0;
}

void TFrameDP::Publish(fw::TPublisher<TFrameDP>& p) {
    p.Method("BitBtn1Click", &TFrameDP::BitBtn1Click);
    p.Method("BitBtn2Click", &TFrameDP::BitBtn2Click);
    p.Method("CheckBox1Click", &TFrameDP::CheckBox1Click);
    // Three published names lead to the same method, which is why FloatSpin has to look at its
    // sender.
    p.Method("UpDown1ChangingEx", &TFrameDP::FloatSpin);
    p.Method("UpDown3ChangingEx", &TFrameDP::FloatSpin);
    p.Method("UpDown5ChangingEx", &TFrameDP::FloatSpin);
    p.Method("Edit1KeyPress", &TFrameDP::Edit1KeyPress);
    p.Method("Edit5KeyPress", &TFrameDP::Edit5KeyPress);
    p.Method("Edit5KeyDown", &TFrameDP::Edit5KeyDown);
    p.Method("ComboBox1KeyPress", &TFrameDP::ComboBox1KeyPress);
}

// ---- ДД -------------------------------------------------------------------------------------------

TFrameDDD::TFrameDDD(fw::TComponent* owner) : fw::TFrame(owner) {
    RegisterSensorFrames();
    InitFrame();
    FindCommon(this, "Label4", C);
    Edit1 = FindAs<fw::TEdit>(this, "Edit1");
}

void TFrameDDD::Fill(int record, int sensor) {
    TChannelRec rec;
    if (!ShowCommon(C, record, sensor, kMaxDD, rec)) return;
    const TDDRec& s = rec.DD[sensor];
    C.CheckBox1->SetChecked(s.Enabled != 0);
    Edit1->SetText(FloatToText2(static_cast<double>(s.Pressure)));
    ShowStatus(C.ComboBox1, StatusCodesDD, s.State);
}

TDDRec TFrameDDD::Build() {
    TDDRec r{};
    r.Enabled = C.CheckBox1->Checked() ? 1 : 0;
    r.Pressure = TextToSingle(Edit1->Text());
    return r;
}

void TFrameDDD::BitBtn1Click(fw::TObject*) {
    TChannelRec* rec = LabelledChannel(C);
    const int s = LabelledSensor(C, kMaxDD);
    TDDRec r = Build();
    // Both conditions are needed: the channel may exist while the sensor caption lies outside the
    // DD array.
    if (rec == nullptr || s < 0) return;
    r.No = s + 1;
    r.State = SelectedStatus(C.ComboBox1, StatusCodesDD, rec->DD[s].State);
    rec->DD[s] = r;
}

void TFrameDDD::BitBtn2Click(fw::TObject*) {
    TChannelRec* rec = LabelledChannel(C);
    TDDRec r = Build();
    if (rec == nullptr) return;
    // Only No and State differ between the sensors; the pressure and the enabled flag from Build
    // go to all of them.
    for (int i = 0; i < DDCountOf(*rec); ++i) {
        r.No = i + 1;
        r.State = SelectedStatus(C.ComboBox1, StatusCodesDD, rec->DD[i].State);
        rec->DD[i] = r;
    }
}

void TFrameDDD::CheckBox1Click(fw::TObject*) {
    CheckBoxSelects(C, StatusCodesDD);
}

void TFrameDDD::UpDown1ChangingEx(fw::TObject*, bool&, short, fw::TUpDownDirection Direction) {
    SpinFloat(Edit1, Direction);
}

void TFrameDDD::Edit1KeyPress(fw::TObject*, char& Key) {
    Key = FilterSigned(Edit1->Text(), Key, 7);
}
void TFrameDDD::ComboBox1KeyPress(fw::TObject*, char& Key) {
    Key = 0;
}

void TFrameDDD::Publish(fw::TPublisher<TFrameDDD>& p) {
    p.Method("BitBtn1Click", &TFrameDDD::BitBtn1Click);
    p.Method("BitBtn2Click", &TFrameDDD::BitBtn2Click);
    p.Method("CheckBox1Click", &TFrameDDD::CheckBox1Click);
    p.Method("UpDown1ChangingEx", &TFrameDDD::UpDown1ChangingEx);
    p.Method("Edit1KeyPress", &TFrameDDD::Edit1KeyPress);
    p.Method("ComboBox1KeyPress", &TFrameDDD::ComboBox1KeyPress);
}

// ---- ДЗО ------------------------------------------------------------------------------------------

TFrameDDZO::TFrameDDZO(fw::TComponent* owner) : fw::TFrame(owner) {
    RegisterSensorFrames();
    InitFrame();
    FindCommon(this, "Label4", C);
    Edit1 = FindAs<fw::TEdit>(this, "Edit1");
    RadioGroup1 = FindAs<fw::TRadioGroup>(this, "RadioGroup1");
}

void TFrameDDZO::Fill(int record, int sensor) {
    TChannelRec rec;
    if (!ShowCommon(C, record, sensor, kMaxDZO, rec)) return;
    const TDZORec& s = rec.DZO[sensor];
    C.CheckBox1->SetChecked(s.Enabled != 0);
    Edit1->SetText(FloatToText2(static_cast<double>(s.Concentration)));
    ShowStatus(C.ComboBox1, StatusCodesDZO, s.State);
    // The group offers the kinds 0 and 1. Another stored value, say 3, shows as no selection, and
    // the buttons then keep that 3 instead of replacing it.
    RadioGroup1->SetItemIndex(s.Kind <= 1 ? s.Kind : -1);
}

TDZORec TFrameDDZO::Build() {
    // Kind stays 0 here like No and State, so both button handlers must set it before storing the
    // record.
    TDZORec r{};
    r.Enabled = C.CheckBox1->Checked() ? 1 : 0;
    r.Concentration = TextToSingle(Edit1->Text());
    return r;
}

void TFrameDDZO::BitBtn1Click(fw::TObject*) {
    TChannelRec* rec = LabelledChannel(C);
    const int s = LabelledSensor(C, kMaxDZO);
    TDZORec r = Build();
    if (rec == nullptr || s < 0) return;
    r.No = s + 1;
    r.State = SelectedStatus(C.ComboBox1, StatusCodesDZO, rec->DZO[s].State);
    const int kind = RadioGroup1->ItemIndex();
    // The stored kind is read before the assignment below replaces the whole sensor.
    r.Kind = kind >= 0 ? static_cast<std::uint8_t>(kind) : rec->DZO[s].Kind;
    rec->DZO[s] = r;
}

void TFrameDDZO::BitBtn2Click(fw::TObject*) {
    TChannelRec* rec = LabelledChannel(C);
    TDZORec r = Build();
    if (rec == nullptr) return;
    const int kind = RadioGroup1->ItemIndex();
    for (int i = 0; i < DZOCountOf(*rec); ++i) {
        r.No = i + 1;
        r.State = SelectedStatus(C.ComboBox1, StatusCodesDZO, rec->DZO[i].State);
        // Without a selection each sensor keeps its own kind, so a group with mixed kinds survives
        // this button.
        r.Kind = kind >= 0 ? static_cast<std::uint8_t>(kind) : rec->DZO[i].Kind;
        rec->DZO[i] = r;
    }
}

void TFrameDDZO::CheckBox1Click(fw::TObject*) {
    CheckBoxSelects(C, StatusCodesDZO);
}

void TFrameDDZO::UpDown1ChangingEx(fw::TObject*, bool&, short, fw::TUpDownDirection Direction) {
    SpinFloat(Edit1, Direction);
}

void TFrameDDZO::Edit1KeyPress(fw::TObject*, char& Key) {
    // Unlike the other sensor frames' value fields, this one accepts no typed sign, and Enter is
    // swallowed too.
    Key = FilterUnsigned(Edit1->Text(), Key, 7);
}
void TFrameDDZO::ComboBox1KeyPress(fw::TObject*, char& Key) {
    Key = 0;
}

void TFrameDDZO::Publish(fw::TPublisher<TFrameDDZO>& p) {
    p.Method("BitBtn1Click", &TFrameDDZO::BitBtn1Click);
    p.Method("BitBtn2Click", &TFrameDDZO::BitBtn2Click);
    p.Method("CheckBox1Click", &TFrameDDZO::CheckBox1Click);
    p.Method("UpDown1ChangingEx", &TFrameDDZO::UpDown1ChangingEx);
    p.Method("Edit1KeyPress", &TFrameDDZO::Edit1KeyPress);
    p.Method("ComboBox1KeyPress", &TFrameDDZO::ComboBox1KeyPress);
}

}  // namespace app
