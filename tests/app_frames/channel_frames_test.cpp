// The channel frames driven as the operator drives them: what a new channel shows, typing into
// the number fields, the spin buttons, the channel Apply and its conversion errors.
#include <cstring>

#include "app/frames_channel.h"
#include "app/frames_common.h"
#include "framework/rtl/sysutils.h"
#include "platform/controls/combobox.h"
#include "platform/sys/ui_texts.h"
#include "tests/app_frames/frames_test_support.h"

namespace {

using app::Channels;

// Drives the channel frames through their public controls and checks both what they show and what
// reaches the global channel records. A test prepares a record, has a frame shown and calls Fill
// to load the record into it; it then edits texts or lists and calls ApplyChannelFrame, which
// converts the fields and writes them back. The records, CurrentIndex, CurrentPPP and SubtreeMode
// are globals, so the tests set those they depend on before acting. The later tests call the key
// filters and text conversions directly, with no frame at all.
class ChannelFramesTest : public framestest::FrameTest {
protected:
    // A channel as "Добавить канал" leaves it: a new channel numbered position + 1.
    static void NewChannel(int position) {
        // Channels outlives a single test, so the whole record is cleared before the few fields of
        // a new channel are set; otherwise counts or sensor values of an earlier test could
        // remain. Number is one above the array position: position 2 gives channel number 3, the
        // text that the frame's label then shows.
        app::TChannelRec& r = Channels[position];
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        r.ChannelType = app::ctNew;
        r.Number = position + 1;
        r.Index = position;
    }
};

TEST_F(ChannelFramesTest, NewChannelShowsTheDefaultsAndResetsItsSensors) {
    NewChannel(2);
    // A value that is not the default goes into one sensor slot before Fill. Reading 18.34 there
    // afterwards proves that Fill wrote the slot, which a slot left at zero or never touched could
    // not show.
    Channels[2].DT[4].Temperature = 99.0f;
    auto* f = Show<app::TFramePPP>();
    f->Fill(2);

    EXPECT_EQ(f->Label3->Caption(), "3");
    EXPECT_EQ(f->Values[app::pvLevel].Edit->Text(), "679.80");
    EXPECT_EQ(f->Values[app::pvDensity].Edit->Text(), "768.40");
    EXPECT_EQ(f->Values[app::pvWaterLevel].Edit->Text(), "25.00");
    EXPECT_EQ(f->Values[app::pvTemperature].Edit->Text(), "-19.23");
    EXPECT_EQ(f->Edit18->Text(), "239");
    EXPECT_EQ(f->Edit20->Text(), "-10.00");
    EXPECT_EQ(f->Edit32->Text(), "8");
    EXPECT_EQ(f->Edit5->Text(), "99");
    EXPECT_EQ(f->ComboBox1->Text(), "АИ-76");
    for (const app::TPPPRow& row : f->Values) EXPECT_EQ(row.Status->Text(), "Норма") << row.Status->Name();
    EXPECT_EQ(f->ComboBox15->Text(), "Норма");
    // The record keeps its type; its sensor slots now hold the defaults.
    EXPECT_EQ(Channels[2].ChannelType, app::ctNew);
    EXPECT_FLOAT_EQ(Channels[2].DT[4].Temperature, 18.34f);
    EXPECT_EQ(Channels[2].DT[4].No, 4);
    EXPECT_FLOAT_EQ(Channels[2].DP[0].Density, 0.7655f);
}

TEST_F(ChannelFramesTest, StatusListsHoldTheirTablesAndShowStoredCodes) {
    NewChannel(0);
    // With the type set to ctPPP, Fill shows the codes stored in the record instead of the
    // defaults of a new channel. The rest of the block starts from DefaultPPP, so just the three
    // states below differ from it.
    Channels[0].ChannelType = app::ctPPP;
    Channels[0].PPP = app::DefaultPPP();
    Channels[0].PPP.Values[app::pvSurfaceDensity].State = 0x02;
    Channels[0].PPP.Values[app::pvWaterLevel].State = 0x01;
    Channels[0].PPP.Values[app::pvMass].State = 0x33;  // not in the table
    auto* f = Show<app::TFramePPP>();
    f->Fill(0);
    EXPECT_EQ(f->Values[app::pvSurfaceDensity].Status->Text(), "Нет связи(0х02)");
    EXPECT_EQ(f->Values[app::pvWaterLevel].Status->Text(), "Вне диапазона(0х01)");
    // A code that the table lacks selects nothing, rather than falling back to a neighbouring text
    // or to the empty item.
    EXPECT_EQ(f->Values[app::pvMass].Status->ItemIndex(), -1);
    // Each list holds its table's texts, the level and water lists without the empty item.
    for (int k = 0; k < app::kValuePairs; ++k) {
        const app::StatusCodes codes = app::ValueStatusCodes(k);
        // The empty item, where there is one, follows the table's texts. A table of n codes
        // therefore fills indexes 0 to n-1 and the empty item sits at index n, so an item index up
        // to n-1 is also an index into the codes.
        const int extra = (k == app::pvLevel || k == app::pvWaterLevel) ? 0 : 1;
        ASSERT_EQ(f->Values[k].Status->Items()->Count(), static_cast<int>(codes.size()) + extra) << k;
        if (extra) {
            EXPECT_EQ(f->Values[k].Status->Items()->Get(static_cast<int>(codes.size())), "");
        }
    }
    EXPECT_EQ(f->Values[app::pvVapourPressure].Status->Items()->Get(3), "Нет градуировки(0х08)");
    EXPECT_EQ(f->ComboBox15->Items()->Get(2), "Нет поплавка(0х08)");
}

// Every status text of the probe frame shows whole in its closed list: the ink of the text inside
// the list's text area is the ink of the same text in a list wide enough for any of them, with the
// same font.
TEST_F(ChannelFramesTest, StatusListsShowEveryTextWhole) {
    NewChannel(0);
    auto* f = Show<app::TFramePPP>();
    f->Fill(0);
    auto* wide = new fw::TComboBox(host_);
    wide->SetParent(host_);
    wide->SetStyle(fw::csDropDownList);
    wide->SetBounds(0, 700, 600, 21);
    // The pixels of the text area that differ from its background (its colour at the right end).
    auto ink = [](fw::TComboBox* list) {
        // rcItem is relative to the client area while the captured image covers the window, so the
        // client offset is added to both corners before any pixel is read.
        win::COMBOBOXINFO info;
        EXPECT_TRUE(win::GetComboBoxInfo(list->Handle(), &info));
        // The selection has just changed; the repaint has to be carried out and its messages
        // served before the capture, or the image could still hold the previous text.
        win::UpdateWindow(list->Handle());
        qorvel::test::Pump();
        const qorvel::test::Image shot = qorvel::test::CaptureWindow(list->Handle());
        const win::POINT o = win::GetClientOffset(list->Handle());
        const win::RECT r{o.x + info.rcItem.left, o.y + info.rcItem.top, o.x + info.rcItem.right,
                          o.y + info.rcItem.bottom};
        // One pixel near the right end, at mid-height, gives the background colour. The count
        // relies on no glyph covering that pixel.
        const win::COLORREF back = shot.At(r.right - 2, (r.top + r.bottom) / 2);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += shot.At(x, y) != back ? 1 : 0;
        return n;
    };
    std::vector<fw::TComboBox*> lists{f->ComboBox15};
    for (const app::TPPPRow& row : f->Values) lists.push_back(row.Status);
    for (fw::TComboBox* list : lists) {
        // Font and items are copied for each list, so that index i means the same text in both and
        // the glyphs have the same pixels. Without the same font the two counts could not be
        // compared.
        wide->Font()->Assign(list->Font());
        wide->Items()->Assign(list->Items());
        for (int i = 0; i < list->Items()->Count(); ++i) {
            const std::string text = list->Items()->Get(i);
            list->SetItemIndex(i);
            wide->SetItemIndex(i);
            const int shown = ink(list), whole = ink(wide);
            EXPECT_EQ(shown, whole) << list->Name() << " \"" << text << "\"";
            // Two blank lists would also have equal counts. Requiring more than 20 pixels for a
            // text that is not empty shows that something was drawn; the empty item is exempt
            // because it has no ink.
            if (!text.empty()) {
                EXPECT_GT(whole, 20) << list->Name() << " \"" << text << "\"";
            }
        }
    }
}

TEST_F(ChannelFramesTest, ApplyWritesTheFrameBackAndTheEmptyItemKeepsTheCode) {
    NewChannel(0);
    auto* f = Show<app::TFramePPP>();
    f->Fill(0);
    // CurrentIndex is set to the same channel that Fill was given before Apply is called, so that
    // the frame and the current channel agree.
    app::CurrentIndex = 0;
    f->Edit2->SetText("3");
    f->Edit3->SetText("2");
    f->Edit4->SetText("A1234");
    f->ComboBox1->SetItemIndex(5);
    // The frame shows density at a thousand times the stored value: 812.5 typed here is stored as
    // 0.8125. The level has no such factor and is stored as 679.8, just as it is shown.
    f->Values[app::pvDensity].Edit->SetText("812.5");
    f->Values[app::pvVapourPressure].Status->SetItemIndex(4);  // "Не готов(0х10)"
    // Index 4 means different things in the two lists. The vapour pressure table has a fifth code
    // there, 0x10, whereas the mass table ends at index 3, so 4 is its empty item and carries no
    // code to write.
    f->Values[app::pvMass].Status->SetItemIndex(4);            // the empty item
    // The temperature is kept as whole tenths: -10.50 times 10 is -105. The offset below is a
    // whole number, and its fraction is cut off rather than rounded, so 12.9 becomes 12.
    f->Edit20->SetText("-10.50");
    f->Edit32->SetText("12.9");
    ASSERT_TRUE(app::ApplyChannelFrame(f, 0));

    const app::TChannelRec& r = Channels[0];
    EXPECT_EQ(r.ChannelType, app::ctPPP);
    EXPECT_EQ(r.DTCount, 3);
    EXPECT_EQ(r.DPCount, 2);
    EXPECT_EQ(app::GetFactoryNumber(r.PPP), "A1234");
    EXPECT_EQ(r.PPP.Product, 5);
    EXPECT_FLOAT_EQ(r.PPP.Values[app::pvDensity].Value, 0.8125f);
    EXPECT_FLOAT_EQ(r.PPP.Values[app::pvLevel].Value, 679.8f);
    EXPECT_EQ(r.PPP.Values[app::pvVapourPressure].State, 0x10);
    EXPECT_EQ(r.PPP.Values[app::pvMass].State, 0);  // the stored code stays
    EXPECT_EQ(r.PPP.DUTTemperature, -105);
    EXPECT_EQ(r.PPP.Offset, 12);
    EXPECT_EQ(r.PPP.Version, 99);
    EXPECT_EQ(app::SubtreeMode, app::smRebuild);

    // Shown again: -105 tenths read -10.50.
    delete f;
    // A new frame has none of the typed texts, so what it shows can only come from the record that
    // Apply wrote.
    auto* again = Show<app::TFramePPP>();
    again->Fill(0);
    EXPECT_EQ(again->Edit20->Text(), "-10.50");
    EXPECT_EQ(again->Values[app::pvDensity].Edit->Text(), "812.50");
}

// Apply is not all or nothing. The channel type and the counts go straight into the record, while
// the parameter block is collected field by field in CurrentPPP and copied to the record only
// after the last field has converted. An error midway therefore leaves new counts beside the old
// block.
TEST_F(ChannelFramesTest, ConversionErrorStopsApplyAtItsField) {
    NewChannel(0);
    auto* f = Show<app::TFramePPP>();
    f->Fill(0);
    app::CurrentIndex = 0;
    // Taken after Fill, so that the comparison covers only what Apply does.
    const app::TPPPParams before = Channels[0].PPP;
    f->Edit2->SetText("4");
    f->Values[app::pvLevel].Edit->SetText("100.00");
    // An empty text does not convert, which stops Apply here. The level typed before it is already
    // in CurrentPPP, while the 5.00 typed for the volume is never read and 1504.45 stays.
    f->Values[app::pvDensity].Edit->SetText("");  // after the level, before the volume
    f->Values[app::pvVolume].Edit->SetText("5.00");
    EXPECT_THROW(app::ApplyChannelFrame(f, 0), fw::EConvertError);
    EXPECT_EQ(Channels[0].ChannelType, app::ctPPP);  // written first
    EXPECT_EQ(Channels[0].DTCount, 4);               // the record's fields come before the block
    EXPECT_FLOAT_EQ(app::CurrentPPP.Values[app::pvLevel].Value, 100.0f);     // earlier fields kept
    EXPECT_FLOAT_EQ(app::CurrentPPP.Values[app::pvVolume].Value, 1504.45f);  // nothing past it
    EXPECT_EQ(std::memcmp(&Channels[0].PPP, &before, sizeof before), 0);     // the block is not copied
}

// One way to spoil a frame. The setter is a plain function pointer, so the lambdas in the table
// must not capture anything.
struct BadField {
    const char* what;
    void (*set)(app::TFramePPP*);
};

TEST_F(ChannelFramesTest, NumbersThatDoNotFitAreRefused) {
    // The limits behind the cases: a 16-bit field ends at 32767, so 40000 is too large, and 3300
    // degrees is too large as well because it becomes 33000 tenths. Single precision ends near
    // 3.4e38, which 1e39 exceeds; 1e300 exceeds it even after the density is divided by 1000.
    const BadField cases[] = {
        {"ДТ count above the array", [](app::TFramePPP* f) { f->Edit2->SetText("22"); }},
        {"ДП count pasted negative", [](app::TFramePPP* f) { f->Edit3->SetText("-1"); }},
        {"ДУТ level beyond 16 bits", [](app::TFramePPP* f) { f->Edit18->SetText("40000"); }},
        {"ДУТ temperature beyond 16 bits", [](app::TFramePPP* f) { f->Edit20->SetText("3300"); }},
        {"float beyond single precision",
         [](app::TFramePPP* f) { f->Values[app::pvMass].Edit->SetText("1e39"); }},
        {"density beyond single precision",
         [](app::TFramePPP* f) { f->Values[app::pvDensity].Edit->SetText("1e300"); }},
        {"not a number", [](app::TFramePPP* f) { f->Values[app::pvTemperature].Edit->SetText("-"); }},
        {"comma separator", [](app::TFramePPP* f) { f->Edit1->SetText("1,5"); }},
    };
    for (const BadField& c : cases) {
        // Each case starts from a cleared channel and a new frame, so the refusal comes from its
        // own bad field and not from one left by the case before.
        NewChannel(0);
        auto* f = Show<app::TFramePPP>();
        f->Fill(0);
        app::CurrentIndex = 0;
        const app::TChannelRec before = Channels[0];
        c.set(f);
        EXPECT_THROW(app::ApplyChannelFrame(f, 0), fw::EConvertError) << c.what;
        EXPECT_EQ(std::memcmp(&Channels[0].PPP, &before.PPP, sizeof before.PPP), 0) << c.what;
        // The counts are written ahead of the block, so they are held to the array bounds rather
        // than compared with their earlier values. A count above the bound would send later loops
        // past the sensor arrays.
        EXPECT_LE(Channels[0].DTCount, app::kMaxDT) << c.what;
        EXPECT_LE(Channels[0].DPCount, app::kMaxDP) << c.what;
        delete f;
    }
}

TEST_F(ChannelFramesTest, GroupFramesApplyTheirCounts) {
    NewChannel(1);
    Channels[1].ChannelType = app::ctDDGroup;
    Channels[1].DDCount = 4;
    Channels[1].Connected = 1;
    auto* dd = Show<app::TFrameDD>();
    dd->Fill(1);
    EXPECT_EQ(dd->Label4->Caption(), "2");
    EXPECT_EQ(dd->Edit1->Text(), "4");
    EXPECT_TRUE(dd->CheckBox1->Checked());
    app::CurrentIndex = 1;
    dd->Edit1->SetText("9");
    dd->CheckBox1->SetChecked(false);
    // The second argument is the type that the channel gets. The same record, still a ctDDGroup
    // when the other frame is filled from it below, becomes a ctDZOGroup once that frame is
    // applied.
    ASSERT_TRUE(app::ApplyChannelFrame(dd, app::ctDDGroup));
    EXPECT_EQ(Channels[1].DDCount, 9);
    EXPECT_EQ(Channels[1].Connected, 0);
    // The largest count accepted here is 9. The refused 10 leaves the earlier 9 in the record,
    // since the conversion fails before the count is stored; the other group has its limit between
    // 5 and 6.
    dd->Edit1->SetText("10");
    EXPECT_THROW(app::ApplyChannelFrame(dd, app::ctDDGroup), fw::EConvertError);
    EXPECT_EQ(Channels[1].DDCount, 9);

    auto* dzo = Show<app::TFrameDZO>();
    dzo->Fill(1);
    // The trailing space is part of the caption.
    EXPECT_EQ(dzo->CheckBox1->Caption(), "подключен ");
    dzo->Edit1->SetText("5");
    ASSERT_TRUE(app::ApplyChannelFrame(dzo, app::ctDZOGroup));
    EXPECT_EQ(Channels[1].ChannelType, app::ctDZOGroup);
    EXPECT_EQ(Channels[1].DZOCount, 5);
    dzo->Edit1->SetText("6");
    EXPECT_THROW(app::ApplyChannelFrame(dzo, app::ctDZOGroup), fw::EConvertError);
    EXPECT_EQ(Channels[1].DZOCount, 5);
}

// One typing case: the text before, the keys sent one after another, and the text that must remain
// once the filter has dropped the keys it refuses.
struct Keys {
    const char* field;  // which edit
    const char* start;
    const char* typed;
    const char* result;
};

// The keys go through the edit's own handler, so this also checks which filter each field is wired
// to. For "-1-2.3." the first sign passes into an empty text, the second is refused because the
// text now begins with one, and the last point is refused because there is one already, which
// leaves -12.3.
TEST_F(ChannelFramesTest, KeyFiltersShapeWhatIsTyped) {
    const Keys cases[] = {
        {"Edit6", "", "12.5.3", "12.53"},         // unsigned: one '.'
        {"Edit6", "", "-7a", "7"},                // unsigned: no sign, no letters
        {"Edit6", "1234567", "890", "12345678"},  // unsigned: 8 characters at most
        {"Edit24", "", "-1-2.3.", "-12.3"},       // signed: one sign, at the start
        {"Edit24", "", "+5", "+5"},
        {"Edit24", "123456", "78", "1234567"},  // signed: 7 characters at most
        {"Edit20", "", "-10.5", "-10.5"},
        {"Edit18", "", "1.2-3", "123"},         // digits only
        {"Edit18", "123456", "78", "1234567"},  // a digit passes while the text has at most 6
        {"Edit2", "3", "45", "3"},              // counts change only through their spin buttons
        {"Edit5", "99", "1", "99"},
        {"Edit4", "", "AB-12", "AB-12"},  // the factory number is free text
    };
    NewChannel(0);
    auto* f = Show<app::TFramePPP>();
    f->Fill(0);
    for (const Keys& c : cases) {
        auto* e = dynamic_cast<fw::TEdit*>(f->FindComponent(c.field));
        ASSERT_NE(e, nullptr) << c.field;
        e->SetText(c.start);
        // The caret goes to the end so that typing appends, and the selection is cleared because
        // typed keys would replace it. The byte count serves as the caret position since the
        // starting texts are plain ASCII.
        e->SetSelStart(static_cast<int>(std::string(c.start).size()));
        e->SetSelLength(0);
        Type(e, c.typed);
        EXPECT_EQ(e->Text(), c.result) << c.field << " typed " << c.typed;
    }
}

// A filter gets the present text, the key and a length limit, and returns the key to let it
// through or 0 to swallow it. Backspace passes even when the text is full, or the operator could
// not shorten it; Enter is swallowed. A limit of -1 means no limit.
TEST(KeyFilterTest, TableOfSingleKeys) {
    struct Case {
        char (*filter)(const std::string&, char, int);
        int limit;
        const char* text;
        char key;
        char expected;
    };
    const Case cases[] = {
        {app::FilterUnsigned, 8, "", app::kEnter, 0},
        {app::FilterUnsigned, 8, "12345678", app::kBackspace, app::kBackspace},
        {app::FilterUnsigned, 8, "12345678", '1', 0},
        {app::FilterUnsigned, 7, "1234567", '1', 0},  // the gas concentration's limit
        {app::FilterUnsigned, 8, "1.5", '.', 0},
        {app::FilterSigned, 7, "", app::kEnter, 0},
        {app::FilterSigned, 7, "-1", '+', 0},
        {app::FilterSigned, 7, "1", '-', '-'},              // the text does not begin with a sign
        {app::FilterSigned, 7, "ёж", '5', '5'},             // characters, not bytes
        {app::FilterDigits, -1, "123456789012", '3', '3'},  // the heights: no limit
        {app::FilterDigits, -1, "", '.', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.filter(c.text, c.key, c.limit), c.expected) << c.text << " + " << static_cast<int>(c.key);
}

struct SpinCase {
    const char* field;
    const char* upDown;
    const char* start;
    bool up;
    int presses;
    const char* result;
};

TEST_F(ChannelFramesTest, SpinButtonsStepTheirFields) {
    const SpinCase cases[] = {
        {"Edit32", "UpDown31", "1", false, 3, "0"},  // the offset stops at 0
        {"Edit32", "UpDown31", "7", true, 2, "9"},
        {"Edit18", "UpDown17", "0", false, 1, "0"},
        {"Edit6", "UpDown5", "0.50", false, 2, "-1.50"},  // the level goes below 0
        {"Edit6", "UpDown5", "679.8", true, 1, "680.80"},
        {"Edit20", "UpDown19", "-10.00", true, 1, "-9.00"},
        {"Edit10", "UpDown10", "768.40", false, 1, "767.40"},
        {"Edit1", "UpDown1", "0.00", true, 1, "1.00"},
    };
    NewChannel(0);
    auto* f = Show<app::TFramePPP>();
    f->Fill(0);
    for (const SpinCase& c : cases) {
        auto* e = dynamic_cast<fw::TEdit*>(f->FindComponent(c.field));
        auto* u = dynamic_cast<fw::TUpDown*>(f->FindComponent(c.upDown));
        ASSERT_TRUE(e && u) << c.field;
        // Only the edit is given the start value, so the expected results require the spin button
        // to count from the text and not from a position of its own.
        e->SetText(c.start);
        for (int i = 0; i < c.presses; ++i) Spin(u, c.up);
        EXPECT_EQ(e->Text(), c.result) << c.field << " from " << c.start;
    }
    // The count spin buttons mark the subtree for rebuilding.
    app::SubtreeMode = app::smCopy;
    // The mode is put at smCopy first, so smRebuild afterwards can only come from this handler.
    // The handler is called directly, without a press on the button.
    f->UpDown2->OnClick(f->UpDown2, fw::btNext);
    EXPECT_EQ(app::SubtreeMode, app::smRebuild);
}

}  // namespace

namespace {

TEST(ConversionTest, TenthsAreTruncatedTowardZeroFromTheDecimalShown) {
    struct Case {
        const char* text;
        double scale;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"2.3", 10, 23},  {"-10.3", 10, -103}, {"-10.55", 10, -105}, {"0.29", 10, 2},
        {"-0.05", 10, 0}, {"12.9", 1, 12},     {"-12.9", 1, -12},    {"4.35", 10, 43},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::TextToTruncated(c.text, c.scale, -32768, 32767), c.expected) << c.text;
    // The range applies to the scaled value: 3276.8 looks small but becomes 32768, one above the
    // limit. 1e400 does not even fit a double and is refused too.
    EXPECT_THROW(app::TextToTruncated("3276.8", 10, -32768, 32767), fw::EConvertError);
    EXPECT_THROW(app::TextToTruncated("1e400", 1, -32768, 32767), fw::EConvertError);
    EXPECT_EQ(app::TextToSingle(" 1.5 "), 1.5f);
    EXPECT_THROW(app::TextToSingle("3.5e38"), fw::EConvertError);
}

// The operator reads why a field did not convert in Russian, whatever the system's language is.
TEST(ConversionTest, ErrorsSpeakTheOperatorsLanguage) {
    // The language is global to the process. The destructor reads it from the environment again on
    // every way out of the test, so later tests do not inherit the English set below.
    struct Restore {
        ~Restore() { win::texts::ReadEnvironment(); }
    } restore;
    win::texts::SetLanguage(win::texts::Language::English);
    auto message = [](auto&& convert) {
        try {
            convert();
        } catch (const fw::EConvertError& e) {
            return e.Message();
        }
        // A conversion that succeeds yields this text, so a missing exception shows up as a
        // readable mismatch with the expected message.
        return std::string("no error");
    };
    EXPECT_EQ(message([] { app::TextToInt("1x"); }), "'1x' не является целым числом");
    EXPECT_EQ(message([] { app::TextToSingle(""); }), "'' не является числом");
    EXPECT_EQ(message([] { app::TextToSingle("-"); }), "'-' не является числом");
    // A number too large for single precision gets the same message as a text that is no number;
    // only the whole-number conversions with a range name their bounds.
    EXPECT_EQ(message([] { app::TextToSingle("3.5e38"); }), "'3.5e38' не является числом");
    EXPECT_EQ(message([] { app::TextToIntRange("300", 1, 255); }),
              "'300' не является целым числом от 1 до 255");
    EXPECT_EQ(message([] { app::TextToInt16("40000"); }),
              "'40000' не является целым числом от -32768 до 32767");
    EXPECT_EQ(message([] { app::TextToTruncated("abc", 10, -32768, 32767); }), "'abc' не является числом");
}

}  // namespace
