/*
 * Moves channel data between the stored records and the editing frames. Fill copies a record into
 * the controls, the event handlers change only the controls or mark the subtree, and Apply parses
 * the controls back into a record. The probe frame works through CurrentPPP, which Fill loads and
 * Apply completes and stores, so Fill has to run before Apply. The two sensor group frames share
 * one base class and differ in which count they edit. ApplyChannelFrame is the entry that picks
 * the frame's Apply by channel type.
 */
#include "app/frames_channel.h"

#include <cstring>
#include <limits>
#include <mutex>

#include "app/frames_common.h"
#include "app/state.h"
#include "framework/rtl/sysutils.h"

namespace app {

namespace {

// Names the three controls that edit one measured value and gives the factor between stored and
// shown numbers. With scale 1000, a stored density of 0.75 is shown as 750.
struct TRowSpec {
    const char* edit;
    const char* upDown;
    const char* status;
    double scale;  // shown value = stored value * scale
};

// Indexed by PPPValue.
constexpr TRowSpec kRows[kValuePairs] = {
    {"Edit6", "UpDown5", "ComboBox3", 1.0},        // level
    {"Edit16", "UpDown16", "ComboBox8", 1.0},      // mass
    {"Edit8", "UpDown8", "ComboBox5", 1.0},        // volume
    {"Edit10", "UpDown10", "ComboBox4", 1000.0},   // density
    {"Edit12", "UpDown12", "ComboBox7", 1.0},      // temperature
    {"Edit14", "UpDown14", "ComboBox6", 1.0},      // bottom-water level
    {"Edit30", "UpDown29", "ComboBox14", 1000.0},  // surface density
    {"Edit24", "UpDown23", "ComboBox12", 1.0},     // surface temperature
    {"Edit34", "UpDown22", "ComboBox13", 1000.0},  // vapour density
    {"Edit22", "UpDown21", "ComboBox10", 1.0},     // vapour temperature
    {"Edit28", "UpDown27", "ComboBox9", 1.0},      // vapour pressure
    {"Edit26", "UpDown25", "ComboBox11", 1.0},     // maximum volume
};

// The order of the rows on the frame, top to bottom.
constexpr PPPValue kRowOrder[kValuePairs] = {pvLevel,          pvDensity,           pvVolume,
                                             pvWaterLevel,     pvTemperature,       pvMass,
                                             pvVapourPressure, pvVapourTemperature, pvSurfaceTemperature,
                                             pvVapourDensity,  pvSurfaceDensity,    pvMaxVolume};

// A record copy with every sensor slot at its default.
void DefaultSensors(TChannelRec& rec) {
    for (int i = 0; i < kMaxDT; ++i) rec.DT[i] = DefaultDT(i);
    for (int i = 0; i < kMaxDP; ++i) rec.DP[i] = DefaultDP(i);
    for (int i = 0; i < kMaxDD; ++i) rec.DD[i] = DefaultDD(i);
    for (int i = 0; i < kMaxDZO; ++i) rec.DZO[i] = DefaultDZO(i);
}

// Shared by both sensor group frames: `dd` chooses between DDCount and DZOCount. An index without
// a record leaves the controls as they were.
void FillGroup(int record, fw::TLabel* number, fw::TCheckBox* connected, fw::TCheckBox* phys,
               fw::TEdit* count, fw::TUpDown* spin, bool dd) {
    const TChannelRec* stored = ChannelAt(record);
    if (stored == nullptr) return;
    const TChannelRec rec = *stored;
    number->SetCaption(std::to_string(rec.Number));
    connected->SetChecked(rec.Connected != 0);
    phys->SetChecked(rec.PhysConnected != 0);
    const int n = dd ? rec.DDCount : rec.DZOCount;
    // The bound spin button writes its position into the field when its window is made: it holds the
    // same count, so the field keeps what was filled in.
    if (spin != nullptr) spin->SetPosition(n);
    count->SetText(std::to_string(n));
}

}  // namespace

// Each frame constructor calls this too, so the classes are known whichever comes first; after the
// first call it does nothing.
void RegisterChannelFrames() {
    static std::once_flag once;
    std::call_once(once, [] {
        fw::RegisterStandardControlClasses();
        fw::RegisterClasses<TFramePPP, TFrameDD, TFrameDZO>();
    });
}

// ---- TFramePPP -----------------------------------------------------------------------------------

TFramePPP::TFramePPP(fw::TComponent* owner) : fw::TFrame(owner) {
    // The classes are registered before InitFrame reads the description, and the lookups follow it
    // because they search for the controls by name.
    RegisterChannelFrames();
    InitFrame();
    // Fill and Apply use these pointers directly, so a control renamed in the description must be
    // renamed here as well.
    Label3 = FindAs<fw::TLabel>(this, "Label3");
    CheckBox1 = FindAs<fw::TCheckBox>(this, "CheckBox1");
    CheckBox2 = FindAs<fw::TCheckBox>(this, "CheckBox2");
    Edit1 = FindAs<fw::TEdit>(this, "Edit1");
    Edit2 = FindAs<fw::TEdit>(this, "Edit2");
    Edit3 = FindAs<fw::TEdit>(this, "Edit3");
    Edit4 = FindAs<fw::TEdit>(this, "Edit4");
    Edit5 = FindAs<fw::TEdit>(this, "Edit5");
    UpDown2 = FindAs<fw::TUpDown>(this, "UpDown2");
    UpDown3 = FindAs<fw::TUpDown>(this, "UpDown3");
    UpDown4 = FindAs<fw::TUpDown>(this, "UpDown4");
    ComboBox1 = FindAs<fw::TComboBox>(this, "ComboBox1");
    // Values and kRows share the index k, which is also the PPPValue of CurrentPPP.Values; the
    // three must stay in the same order.
    for (int k = 0; k < kValuePairs; ++k) {
        Values[k].Edit = FindAs<fw::TEdit>(this, kRows[k].edit);
        Values[k].UpDown = FindAs<fw::TUpDown>(this, kRows[k].upDown);
        Values[k].Status = FindAs<fw::TComboBox>(this, kRows[k].status);
    }
    Edit18 = FindAs<fw::TEdit>(this, "Edit18");
    Edit20 = FindAs<fw::TEdit>(this, "Edit20");
    ComboBox15 = FindAs<fw::TComboBox>(this, "ComboBox15");
    Edit32 = FindAs<fw::TEdit>(this, "Edit32");
}

// Loads the record into CurrentPPP and then into the controls. A channel of type ctNew starts from
// defaults: its sensor slots are written to the stored record at once, while the default probe
// block stays in CurrentPPP until Apply.
void TFramePPP::Fill(int record) {
    TChannelRec* stored = ChannelAt(record);
    if (stored == nullptr) return;
    TChannelRec rec = *stored;
    if (rec.ChannelType == ctNew) {
        CurrentPPP = DefaultPPP();
        DefaultSensors(rec);
        *stored = rec;  // keeps its type and the probe block it had
    } else {
        CurrentPPP = rec.PPP;
    }
    Label3->SetCaption(std::to_string(rec.Number));
    CheckBox1->SetChecked(rec.Connected != 0);
    CheckBox2->SetChecked(rec.PhysConnected != 0);
    Edit1->SetText(FloatToText2(CurrentPPP.ProbeLength));
    // Bound spin buttons write their position into their fields when their windows are made.
    UpDown2->SetPosition(rec.DTCount);
    UpDown3->SetPosition(rec.DPCount);
    UpDown4->SetPosition(CurrentPPP.Version);
    Edit2->SetText(std::to_string(rec.DTCount));
    Edit3->SetText(std::to_string(rec.DPCount));
    ComboBox1->SetItemIndex(CurrentPPP.Product);
    Edit4->SetText(GetFactoryNumber(CurrentPPP));
    Edit5->SetText(std::to_string(CurrentPPP.Version));
    // Values are stored in base units and multiplied for display; Apply uses the inverse factor.
    // Both pass the same status list for k, so a chosen item maps back to the code it was shown
    // for.
    for (int k = 0; k < kValuePairs; ++k) {
        const TValueState& v = CurrentPPP.Values[k];
        Values[k].Edit->SetText(FloatToText2(static_cast<double>(v.Value) * kRows[k].scale));
        ShowStatus(Values[k].Status, ValueStatusCodes(k), v.State);
    }
    Edit18->SetText(std::to_string(CurrentPPP.DUTLevel));
    // The temperature is stored in tenths: 215 is shown as 21.5.
    Edit20->SetText(FloatToText2(static_cast<double>(CurrentPPP.DUTTemperature) / 10.0));
    ShowStatus(ComboBox15, StatusCodesDUT, CurrentPPP.DUTState);
    Edit32->SetText(std::to_string(CurrentPPP.Offset));
}

// Reverse of Fill. Parsed values go into CurrentPPP first, so what has no control on the frame
// keeps the value that Fill loaded.
void TFramePPP::Apply(TChannelRec& rec) {
    rec.Number = TextToInt(Label3->Caption());
    rec.DTCount = TextToIntRange(Edit2->Text(), 0, kMaxDT);
    rec.DPCount = TextToIntRange(Edit3->Text(), 0, kMaxDP);
    rec.Connected = CheckBox1->Checked() ? 1 : 0;
    rec.PhysConnected = CheckBox2->Checked() ? 1 : 0;

    CurrentPPP.ProbeLength = TextToSingle(Edit1->Text());
    SetFactoryNumber(CurrentPPP, Edit4->Text());
    // An index of -1 means that nothing is selected; the product then stays as it was.
    if (ComboBox1->ItemIndex() >= 0) CurrentPPP.Product = ComboBox1->ItemIndex();
    CurrentPPP.Version = TextToInt(Edit5->Text());
    // Goes through the rows as they stand on the frame, which differs from the PPPValue order; k
    // still indexes the controls, the specs and the values alike.
    for (const PPPValue k : kRowOrder) {
        TValueState& v = CurrentPPP.Values[k];
        // Undoes the display scale: 750 with scale 1000 is multiplied by 0.001 and stored as 0.75.
        v.Value = TextToSingleScaled(Values[k].Edit->Text(), 1.0 / kRows[k].scale);
        v.State = SelectedStatus(Values[k].Status, ValueStatusCodes(k), v.State);
    }
    CurrentPPP.DUTLevel = TextToInt16(Edit18->Text());
    // Undoes the division in Fill: 21.5 times 10 gives 215. The 16-bit limits are passed because
    // the result is cast to int16, which spans -3276.8 to 3276.7 in shown units.
    CurrentPPP.DUTTemperature = static_cast<std::int16_t>(
        TextToTruncated(Edit20->Text(), 10.0, std::numeric_limits<std::int16_t>::min(),
                        std::numeric_limits<std::int16_t>::max()));
    CurrentPPP.DUTState = SelectedStatus(ComboBox15, StatusCodesDUT, CurrentPPP.DUTState);
    CurrentPPP.Offset = static_cast<std::int32_t>(TextToTruncated(Edit32->Text(), 1.0,
                                                                  std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    // The probe block reaches the record only here; edits that are not applied are lost when the
    // next Fill reloads CurrentPPP.
    rec.PPP = CurrentPPP;
}

// Finds the field that a spin button steps. Four buttons have no member pointer and are matched by
// name, the value rows by pointer. UpDown2, UpDown3 and UpDown4 are not mapped and give nullptr,
// which the callers ignore.
fw::TEdit* TFramePPP::EditOfSpin(fw::TObject* upDown) {
    auto* ud = dynamic_cast<fw::TUpDown*>(upDown);
    if (ud == nullptr) return nullptr;
    const std::string& name = ud->Name();
    if (name == "UpDown1") return Edit1;
    if (name == "UpDown17") return Edit18;
    if (name == "UpDown19") return Edit20;
    if (name == "UpDown31") return Edit32;
    for (const TPPPRow& row : Values)
        if (row.UpDown == ud) return row.Edit;
    return nullptr;
}

// The proposed position and the permission flag are not used: the field's text is the value, and
// it is stepped directly in the given direction.
void TFramePPP::FloatUpDownChangingEx(fw::TObject* Sender, bool&, short, fw::TUpDownDirection Direction) {
    if (fw::TEdit* e = EditOfSpin(Sender)) SpinFloat(e, Direction);
}

void TFramePPP::IntUpDownChangingEx(fw::TObject* Sender, bool&, short, fw::TUpDownDirection Direction) {
    fw::TEdit* e = EditOfSpin(Sender);
    if (e == nullptr) return;
    // The offset stops at 0; the ДУТ level is a 16-bit value.
    if (e == Edit32) {
        SpinInteger(e, Direction, true);
        return;
    }
    // Stepping up stops at 32767 and stepping down at 0. A negative value can only be stepped up:
    // from -5 the up arrow gives -4 and the down arrow does nothing.
    const int v = TextToInt16(e->Text());
    if (Direction == fw::updUp && v < std::numeric_limits<std::int16_t>::max())
        e->SetText(std::to_string(v + 1));
    else if (Direction == fw::updDown && v > 0)
        e->SetText(std::to_string(v - 1));
}

// A different number of DT sensors calls for a new subtree. Only the mark is set here; the count
// itself enters the record in Apply.
void TFramePPP::UpDown2Click(fw::TObject*, fw::TUDBtnType) {
    SubtreeMode = smRebuild;
}
// The same mark for the DP count.
void TFramePPP::UpDown3Click(fw::TObject*, fw::TUDBtnType) {
    SubtreeMode = smRebuild;
}

// The filter sees the text before the key is added, and its result replaces the key. A sender that
// is not an edit control leaves the key unchanged.
void TFramePPP::Edit6KeyPress(fw::TObject* Sender, char& Key) {
    if (auto* e = dynamic_cast<fw::TCustomEdit*>(Sender)) Key = FilterUnsigned(e->Text(), Key, 8);
}
void TFramePPP::Edit24KeyPress(fw::TObject* Sender, char& Key) {
    if (auto* e = dynamic_cast<fw::TCustomEdit*>(Sender)) Key = FilterSigned(e->Text(), Key, 7);
}
void TFramePPP::Edit18KeyPress(fw::TObject* Sender, char& Key) {
    if (auto* e = dynamic_cast<fw::TCustomEdit*>(Sender)) Key = FilterDigits(e->Text(), Key, 6);
}
// A zero key drops the typed character. It serves the two counts, the version and the product,
// which are changed by spin button or list choice instead.
void TFramePPP::SwallowKeyPress(fw::TObject*, char& Key) {
    Key = 0;
}
// Clearing the key at this stage also stops keys that produce no character, such as Delete and the
// arrows.
void TFramePPP::ComboBox3KeyDown(fw::TObject*, win::WORD& Key, fw::TShiftState) {
    Key = 0;
}
// Does nothing, but Publish still offers its name for a description to bind to.
void TFramePPP::Edit1Change(fw::TObject*) {}

// Binds event names to methods as plain strings, so a name changed here must be changed in the
// description too. Many names share one handler, which tells the buttons apart by Sender.
void TFramePPP::Publish(fw::TPublisher<TFramePPP>& p) {
    for (const char* n :
         {"UpDown1ChangingEx", "UpDown5ChangingEx", "UpDown8ChangingEx", "UpDown10ChangingEx",
          "UpDown12ChangingEx", "UpDown14ChangingEx", "UpDown16ChangingEx", "UpDown19ChangingEx",
          "UpDown21ChangingEx", "UpDown22ChangingEx", "UpDown23ChangingEx", "UpDown25ChangingEx",
          "UpDown27ChangingEx", "UpDown29ChangingEx"})
        p.Method(n, &TFramePPP::FloatUpDownChangingEx);
    // These two fields hold whole numbers, so they get the integer handler instead of the
    // fractional one above.
    p.Method("UpDown17ChangingEx", &TFramePPP::IntUpDownChangingEx);
    p.Method("UpDown31ChangingEx", &TFramePPP::IntUpDownChangingEx);
    p.Method("UpDown2Click", &TFramePPP::UpDown2Click);
    p.Method("UpDown3Click", &TFramePPP::UpDown3Click);
    p.Method("Edit6KeyPress", &TFramePPP::Edit6KeyPress);
    p.Method("Edit24KeyPress", &TFramePPP::Edit24KeyPress);
    p.Method("Edit18KeyPress", &TFramePPP::Edit18KeyPress);
    for (const char* n : {"Edit2KeyPress", "Edit3KeyPress", "Edit5KeyPress", "ComboBox1KeyPress"})
        p.Method(n, &TFramePPP::SwallowKeyPress);
    p.Method("ComboBox3KeyDown", &TFramePPP::ComboBox3KeyDown);
    p.Method("Edit1Change", &TFramePPP::Edit1Change);
}

// ---- TFrameDD / TFrameDZO ------------------------------------------------------------------------

void TFrameSensorGroup::FindComponents() {
    Label4 = FindAs<fw::TLabel>(this, "Label4");
    CheckBox1 = FindAs<fw::TCheckBox>(this, "CheckBox1");
    CheckBox2 = FindAs<fw::TCheckBox>(this, "CheckBox2");
    Edit1 = FindAs<fw::TEdit>(this, "Edit1");
    UpDown1 = FindAs<fw::TUpDown>(this, "UpDown1");
}

// `pressure_` selects which count is shown, and Apply writes back the same one.
void TFrameSensorGroup::Fill(int record) {
    FillGroup(record, Label4, CheckBox1, CheckBox2, Edit1, UpDown1, pressure_);
}

// Writes only this group's own count, limited to its number of slots; the other count and the
// probe block are left alone.
void TFrameSensorGroup::Apply(TChannelRec& rec) {
    rec.Number = TextToInt(Label4->Caption());
    rec.Connected = CheckBox1->Checked() ? 1 : 0;
    rec.PhysConnected = CheckBox2->Checked() ? 1 : 0;
    if (pressure_)
        rec.DDCount = TextToIntRange(Edit1->Text(), 0, kMaxDD);
    else
        rec.DZOCount = TextToIntRange(Edit1->Text(), 0, kMaxDZO);
}

// Typed characters are dropped, so the count is stepped with UpDown1 and not typed.
void TFrameSensorGroup::Edit1KeyPress(fw::TObject*, char& Key) {
    Key = 0;
}

void TFrameSensorGroup::Publish(fw::TPublisher<TFrameSensorGroup>& p) {
    p.Method("Edit1KeyPress", &TFrameSensorGroup::Edit1KeyPress);
}

// The flag passed to the base selects DDCount; TFrameDZO passes false for DZOCount. Registration,
// reading the description and looking up the controls have to follow in this order.
TFrameDD::TFrameDD(fw::TComponent* owner) : TFrameSensorGroup(owner, true) {
    RegisterChannelFrames();
    InitFrame();
    FindComponents();
}

TFrameDZO::TFrameDZO(fw::TComponent* owner) : TFrameSensorGroup(owner, false) {
    RegisterChannelFrames();
    InitFrame();
    FindComponents();
}

// ---- The channel Apply ---------------------------------------------------------------------------

bool ApplyChannelFrame(fw::TFrame* frame, int typeItem) {
    // Works on the record at CurrentIndex; without one it returns false and changes nothing.
    TChannelRec* rec = ChannelAt(CurrentIndex);
    if (rec == nullptr) return false;
    // The type is stored whatever the frame is. If the frame's class does not match it, or the
    // type has no frame here, the other fields stay as they are and the result is still true.
    rec->ChannelType = typeItem;
    if (typeItem == ctDDGroup) {
        if (auto* f = dynamic_cast<TFrameDD*>(frame)) f->Apply(*rec);
    } else if (typeItem == ctDZOGroup) {
        if (auto* f = dynamic_cast<TFrameDZO*>(frame)) f->Apply(*rec);
    } else if (typeItem == ctPPP) {
        if (auto* f = dynamic_cast<TFramePPP*>(frame)) f->Apply(*rec);
    }
    // Both the type and the sensor counts shape the subtree, so each apply asks for a rebuild,
    // even when the values are unchanged.
    SubtreeMode = smRebuild;
    return true;
}

}  // namespace app
