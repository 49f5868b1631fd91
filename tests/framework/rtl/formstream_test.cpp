/*
 * Turns form text into live components and back, using small classes that publish properties of
 * many kinds. ParseFormText gives a tree of objects and values, ReadComponentFromText creates and
 * fills components from such text, and WriteComponentToText must reproduce it. The static Publish
 * functions supply the names, order and defaults that both directions depend on. Ownership and
 * nesting are separate: the form owns the controls it reads, while parent and kids hold the tree.
 * The last test reaches the same published properties by name, without form text.
 */
#include "framework/rtl/formstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "framework/rtl/typinfo.h"

using namespace fw;

namespace {

// Names in the order in which Loaded was called. It is shared by the tests, so a test that checks
// it has to clear it first.
std::vector<std::string> gLoaded;

enum TAlign { alNone, alTop, alBottom, alClient };

class TFontish : public TPersistent {
    FW_CLASS(TFontish, TPersistent)
public:
    std::string name;
    // The initial value has to equal the default published below. The writer leaves out a property
    // at its default, which is why Panel1 and Label1 in kForm have no Font lines.
    int size = 8;
    std::uint32_t style = 0;
    int color = 0;
    static void Publish(TPublisher<TFontish>& p) {
        p.Str("Name", &TFontish::name, &TFontish::name);
        p.Int("Size", &TFontish::size, &TFontish::size).SetDefault(8);
        // An element's place in this list is its bit: fsBold is bit 0 and fsUnderline bit 2, so
        // [fsBold, fsUnderline] is stored as 1 + 4 = 5.
        p.Set("Style", {"fsBold", "fsItalic", "fsUnderline"}, &TFontish::style, &TFontish::style)
            .SetDefault(0);
        auto& c = p.Int("Color", &TFontish::color, &TFontish::color).SetDefault(0);
        // The two converters must mirror each other, or a colour read by name would not be written
        // back by that name. For other input they return false and leave the output argument
        // untouched.
        c.IdentToInt = [](const std::string& s, std::int64_t& v) {
            if (s == "clRed")
                v = 0xFF;
            else if (s == "clBlack")
                v = 0;
            else
                return false;
            return true;
        };
        c.IntToIdent = [](std::int64_t v, std::string& s) {
            if (v == 0xFF)
                s = "clRed";
            else if (v == 0)
                s = "clBlack";
            else
                return false;
            return true;
        };
    }
};

class TPic : public TPersistent {
    FW_CLASS(TPic, TPersistent)
public:
    std::string data;
    void DefineProperties(TFiler* filer) override {
        // The last argument tells the filer whether there is anything to write. With empty data it
        // is false, so controls without a picture get no Picture.Data block.
        filer->DefineBinaryProperty(
            "Data", [this](TStream& s) { data = s.ReadAllRemaining(); },
            [this](TStream& s) { s.WriteString(data); }, !data.empty());
    }
};

class TColumn : public TCollectionItem {
    FW_CLASS(TColumn, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    int width = 0;
    std::string title;
    static void Publish(TPublisher<TColumn>& p) {
        p.Int("Width", &TColumn::width, &TColumn::width);
        p.Str("Title", &TColumn::title, &TColumn::title);
    }
};

class TCtl : public TComponent {
    FW_CLASS(TCtl, TComponent)
public:
    // The collection is created for TColumn, so each "item" block of the text becomes a TColumn
    // and the tests may cast its items statically.
    explicit TCtl(TComponent* owner) : TComponent(owner), columns(TCollection::Create<TColumn>()) {}
    // The order matters. Owned controls go first, while kids still exists, because their
    // destructors erase themselves from their parent's kids; left to the base destructor, this
    // would happen after the members are gone. Children that survive, such as Button1 when Panel1
    // is freed before it, get a null parent so they don't reach into a dead one later. Last, the
    // control leaves its own parent's list, where SetParentComponent put it.
    ~TCtl() override {
        DestroyComponents();
        for (TCtl* k : kids) k->parent = nullptr;
        if (parent) parent->kids.erase(std::find(parent->kids.begin(), parent->kids.end(), this));
    }
    std::string caption;
    int left = 0, width = 0;
    TAlign align = alNone;
    bool enabled = true;
    double ratio = 0;
    char hotkey = 0;
    TFontish font;
    TStringList items;
    TComponent* buddy = nullptr;
    std::unique_ptr<TCollection> columns;
    TNotifyEvent onClick;
    TPic picture;
    TCtl* parent = nullptr;
    std::vector<TCtl*> kids;

    // Hands out the live member rather than a copy, so subproperties such as Font.Size land in
    // this control. The cast is needed because the getter is const.
    TFontish* GetFont() const { return const_cast<TFontish*>(&font); }
    void SetFont(TFontish* f) { font.name = f->name; }
    TStringList* GetItems() const { return const_cast<TStringList*>(&items); }
    void SetItems(TStringList* s) { items.Assign(s); }
    TComponent* GetBuddy() const { return buddy; }
    void SetBuddy(TComponent* b) { buddy = b; }
    TCollection* GetColumns() const { return columns.get(); }
    TPic* GetPicture() const { return const_cast<TPic*>(&picture); }

    // The writer follows this order, so the lines of each object in kForm have to follow it too.
    // Adding or moving a property here can change the expected text.
    static void Publish(TPublisher<TCtl>& p) {
        p.Str("Caption", &TCtl::caption, &TCtl::caption);
        p.Int("Left", &TCtl::left, &TCtl::left).SetDefault(0);
        p.Int("Width", &TCtl::width, &TCtl::width).SetDefault(0);
        // Names are matched to enum values by position, so this list must keep the order of
        // TAlign: alTop is second in both and has the value 1.
        p.Enum("Align", {"alNone", "alTop", "alBottom", "alClient"}, &TCtl::align, &TCtl::align)
            .SetDefault(alNone);
        // The default is true, so the text mentions Enabled just when it is False.
        p.Bool("Enabled", &TCtl::enabled, &TCtl::enabled).SetDefault(1);
        p.Float("Ratio", &TCtl::ratio, &TCtl::ratio);
        p.Char("Hotkey", &TCtl::hotkey, &TCtl::hotkey).SetDefault(0);
        p.Object<TFontish>("Font", &TCtl::GetFont, &TCtl::SetFont);
        p.Object<TStringList>("Items", &TCtl::GetItems, &TCtl::SetItems);
        p.Object<TComponent>("Buddy", &TCtl::GetBuddy, &TCtl::SetBuddy);
        // Columns and Picture have no setter: reading fills the object that the getter returns,
        // and assigning another object is refused.
        p.Object<TCollection>("Columns", &TCtl::GetColumns);
        p.Event<void(TObject*)>("OnClick", &TCtl::onClick, &TCtl::onClick);
        p.Object<TPic>("Picture", &TCtl::GetPicture);
    }
    // Sets both sides of the link together, which the destructor relies on. Null, a component that
    // is not a TCtl, and the present parent are ignored, so repeating a call adds no second entry
    // to kids.
    void SetParentComponent(TComponent* value) override {
        if (auto* p = dynamic_cast<TCtl*>(value); p && p != parent) {
            parent = p;
            p->kids.push_back(this);
        }
    }
    TComponent* GetParentComponent() const override { return parent; }
    bool HasParent() const override { return true; }
    // The writer nests by this list and not by owner. That puts Button1 inside Panel1 in the text
    // although the form owns both, and siblings come out in the order they were parented.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override {
        for (TCtl* k : kids) proc(k);
    }
    void Loaded() override {
        TComponent::Loaded();
        gLoaded.push_back(Name());
    }
};

// The root of the forms read here. Event values in the text are looked up among its published
// methods; WrongShape takes an int, so binding it to OnClick must fail on its signature.
class TTestForm : public TCtl {
    FW_CLASS(TTestForm, TCtl)
public:
    using TCtl::TCtl;
    int clicks = 0;
    void Button1Click(TObject*) { ++clicks; }
    void WrongShape(int) {}
    static void Publish(TPublisher<TTestForm>& p) {
        p.Method("Button1Click", &TTestForm::Button1Click);
        p.Method("WrongShape", &TTestForm::WrongShape);
    }
};

// Registers the classes during static initialisation, before a test runs, since the reader finds a
// component class by the name in the text. TFontish, TPic and TColumn need no entry: their objects
// are made by the control or its collection.
struct FormClassesRegistered {
    FormClassesRegistered() { RegisterClasses<TCtl, TTestForm>(); }
} formClassesRegistered;

// Serves as input and as expected output, so it has to stay exactly as the writer would print it:
// properties in published order, defaults left out, the same indentation. Buddy names Label1
// before that object appears, to exercise a forward reference.
const char* kForm = R"(object MainForm: TTestForm
  Caption = 'Main'
  object Panel1: TCtl
    Left = 8
    Align = alTop
    object Button1: TCtl
      Caption = 'It''s'#13#10'Привет'
      Width = -5
      Enabled = False
      Ratio = 0.25
      Hotkey = 65
      Font.Name = 'Sans'
      Font.Size = 12
      Font.Style = [fsBold, fsUnderline]
      Font.Color = clRed
      Items.Strings = (
        'one'
        'two')
      Buddy = Label1
      Columns = <
        item
          Width = 10
        end
        item
          Width = 20
          Title = 'x'
        end>
      OnClick = Button1Click
    end
  end
  object Label1: TCtl
    Picture.Data = {
      0954657374496D616765010203}
  end
end
)";

TEST(FormReader, BuildsLiveComponentsAndWritesSameText) {
    gLoaded.clear();
    TTestForm form(nullptr);
    ReadComponentFromText(&form, kForm, "main.form");
    EXPECT_EQ(form.Name(), "MainForm");
    EXPECT_EQ(form.caption, "Main");
    auto* panel = dynamic_cast<TCtl*>(form.FindComponent("Panel1"));
    auto* button = dynamic_cast<TCtl*>(form.FindComponent("Button1"));
    auto* label = dynamic_cast<TCtl*>(form.FindComponent("Label1"));
    ASSERT_TRUE(panel && button && label);
    EXPECT_EQ(button->Owner(), &form);  // owned by the form, parented by the panel
    EXPECT_EQ(button->parent, panel);
    EXPECT_EQ(panel->align, alTop);
    EXPECT_EQ(button->caption, "It's\r\nПривет");
    EXPECT_EQ(button->width, -5);
    EXPECT_FALSE(button->enabled);
    EXPECT_DOUBLE_EQ(button->ratio, 0.25);
    EXPECT_EQ(button->hotkey, 'A');
    EXPECT_EQ(button->font.size, 12);
    EXPECT_EQ(button->font.style, 5u);
    EXPECT_EQ(button->font.color, 0xFF);
    EXPECT_EQ(button->items.ToVector(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(button->buddy, label);  // forward reference resolved after reading
    ASSERT_EQ(button->columns->Count(), 2);
    EXPECT_EQ(static_cast<TColumn*>(button->columns->Items(1))->title, "x");
    // The handler runs on the form, not on the button that holds the event, so the form's counter
    // goes up.
    button->onClick(button);
    EXPECT_EQ(form.clicks, 1);
    EXPECT_EQ(label->picture.data, std::string("\x09TestImage\x01\x02\x03"));
    // Loaded reaches the form first and then the controls in text order, a parent before its
    // children.
    EXPECT_EQ(gLoaded, (std::vector<std::string>{"MainForm", "Panel1", "Button1", "Label1"}));
    EXPECT_FALSE(button->HasState(csLoading));
    EXPECT_FALSE(button->HasState(csReading));

    EXPECT_EQ(WriteComponentToText(&form), kForm);
}

TEST(FormReader, ParserRoundTripAndValueForms) {
    const char* text =
        "object X: TCtl\n"
        "  A = $10\n"
        "  B = -2.5E3\n"
        "  C = 'a' +\n"
        "    'b'#$41\n"
        "  D = []\n"
        "  E = ()\n"
        "  F = <>\n"
        "  G = {}\n"
        "end\n";
    TFormObject o = ParseFormText(text, "x.form");
    ASSERT_EQ(o.props.size(), 7u);
    EXPECT_EQ(o.props[0].value.i, 16);
    EXPECT_DOUBLE_EQ(o.props[1].value.f, -2500.0);
    // The plus sign joins literals across a line break, and #$41 is a character code in hex, 65 or
    // 'A', giving "abA".
    EXPECT_EQ(o.props[2].value.s, "abA");
    EXPECT_EQ(o.props[3].line, 6);
    // Writing normalises the forms a value may take: $10 becomes 16, -2.5E3 becomes -2500.0 and
    // the joined string becomes one literal.
    EXPECT_EQ(FormObjectToText(o),
              "object X: TCtl\n  A = 16\n  B = -2500.0\n  C = 'abA'\n  D = []\n  E = ()\n  F = <>\n  G = "
              "{}\nend\n");
}

TEST(FormReader, ClearErrorsWithFileAndLine) {
    const struct {
        const char* body;  // inserted as line 2 of an object
        const char* message;
    } cases[] = {
        {"  Nope = 1", "bad.form(2): Error reading MainForm.Nope: property Nope does not exist"},
        {"  Font.Nope = 1", "bad.form(2): Error reading MainForm.Font.Nope: property Nope does not exist"},
        {"  Left = 'x'", "bad.form(2): Error reading MainForm.Left: invalid property value"},
        {"  Left = 99999999999", "bad.form(2): Error reading MainForm.Left: invalid property value"},
        {"  Hotkey = 256", "bad.form(2): Error reading MainForm.Hotkey: invalid property value"},
        {"  Align = alSideways",
         "bad.form(2): Error reading MainForm.Align: invalid property value alSideways"},
        {"  Font.Style = [fsBold, fsWide]",
         "bad.form(2): Error reading MainForm.Font.Style: invalid set element fsWide"},
        {"  OnClick = Missing",
         "bad.form(2): Error reading MainForm.OnClick: method Missing not found in TTestForm"},
        {"  OnClick = WrongShape",
         "bad.form(2): Error reading MainForm.OnClick: method WrongShape has another signature"},
        {"  Buddy = Ghost", "bad.form(2): Error reading MainForm.Buddy: component Ghost not found"},
        {"  Items.Strings = 'x'", "bad.form(2): List expected"},
        {"  Picture.Data = 5", "bad.form(2): Error reading Data: binary value expected"},
        {"  object B: TUnknownThing\n  end", "bad.form(2): Class TUnknownThing not found"},
    };
    for (const auto& c : cases) {
        TTestForm form(nullptr);
        std::string text = std::string("object MainForm: TTestForm\n") + c.body + "\nend\n";
        // An unknown class is expected as EClassNotFound and the other cases as EReadError. Either
        // way the message is compared in full, with its file and line.
        try {
            ReadComponentFromText(&form, text, "bad.form");
            ADD_FAILURE() << c.body;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message);
        } catch (const EClassNotFound& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_FALSE(form.HasState(csLoading));  // a failed read leaves no loading state behind
    }
    const struct {
        const char* text;
        const char* message;
    } parse[] = {
        {"object A: TCtl\n  X = 'open\nend\n", "p.form(2): Unterminated string"},
        {"object A: TCtl\n  X =\nend\n", "p.form(3): Property value expected"},
        {"object A: TCtl\n  X = 1\n", "p.form(3): 'end' expected"},
        {"object A: TCtl\n  X = {0G}\nend\n", "p.form(2): Invalid binary value"},
        {"object A: TCtl\n  X = [a,]\nend\n", "p.form(2): Set element expected"},
        {"object A: TCtl\nend\nextra", "p.form(3): End of file expected"},
        {"thing A: TCtl\nend\n", "p.form(1): 'object' expected"},
        {"object A: TCtl\n  X = #99999999\nend\n", "p.form(2): Invalid character code"},
    };
    for (const auto& c : parse) {
        try {
            ParseFormText(c.text, "p.form");
            ADD_FAILURE() << c.text;
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// Objects and lists nest through different syntax, so both are tried at 1000 levels. Each must end
// in an EParserError, not in an exhausted stack.
TEST(FormReader, DeepNestingIsRefused) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "object A: TCtl\n";
    EXPECT_THROW(ParseFormText(text), EParserError);
    std::string lists = "object A: TCtl\n  X = " + std::string(1000, '(') + "\nend\n";
    EXPECT_THROW(ParseFormText(lists), EParserError);
}

TEST(FormReader, InheritedAndInlineFindExistingComponents) {
    TTestForm form(nullptr);
    ReadComponentFromText(&form, "object F: TTestForm\n  object Edit: TCtl\n    Width = 1\n  end\nend\n");
    // Reads into the form that already holds Edit. The inherited block changes the existing
    // control, so Width keeps the 1 from the first read, Left becomes 3, and no second component
    // is made.
    ReadComponentFromText(&form, "object F: TTestForm\n  inherited Edit: TCtl\n    Left = 3\n  end\nend\n");
    auto* edit = dynamic_cast<TCtl*>(form.FindComponent("Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->width, 1);
    EXPECT_EQ(edit->left, 3);
    EXPECT_EQ(form.ComponentCount(), 1);
    try {
        ReadComponentFromText(&form, "object F: TTestForm\n  inherited Gone: TCtl\n  end\nend\n", "i.form");
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "i.form(2): Ancestor for 'Gone' not found");
    }
}

TEST(TypInfo, LookupsAndTypedAccess) {
    TTestForm form(nullptr);
    auto list = GetPropList(&form);
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0]->Name, "Name");  // inherited properties first
    EXPECT_EQ(list[1]->Name, "Tag");
    EXPECT_TRUE(IsPublishedProp(&form, "caption"));
    EXPECT_FALSE(IsPublishedProp(&form, "Nothing"));
    EXPECT_EQ(PropType(&form, "Align"), tkEnumeration);
    SetStrProp(&form, "Caption", "hello");
    EXPECT_EQ(GetStrProp(&form, "Caption"), "hello");
    SetOrdProp(&form, "Left", 42);
    EXPECT_EQ(GetOrdProp(&form, "Left"), 42);
    SetEnumProp(&form, "Align", "alClient");
    EXPECT_EQ(form.align, alClient);
    // A Boolean property can be read as an enumeration, with its value given as a name.
    EXPECT_EQ(GetEnumProp(&form, "Enabled"), "True");
    SetFloatProp(&form, "Ratio", 1.5);
    EXPECT_DOUBLE_EQ(GetFloatProp(&form, "Ratio"), 1.5);
    TFontish* font = form.GetFont();
    // Set text is accepted with brackets here and without them below. Reading gives no brackets
    // unless the third argument asks for them, and puts no space after the comma.
    SetSetProp(font, "Style", "[fsItalic, fsUnderline]");
    EXPECT_EQ(GetSetProp(font, "Style"), "fsItalic,fsUnderline");
    EXPECT_EQ(GetSetProp(font, "Style", true), "[fsItalic,fsUnderline]");
    EXPECT_THROW(SetSetProp(font, "Style", "fsBold,fsNope"), EPropertyConvertError);
    EXPECT_EQ(GetObjectProp(&form, "Font"), font);
    // The class argument acts as a filter: a font is not a TCollection, so the result is null
    // rather than an exception.
    EXPECT_EQ(GetObjectProp(&form, "Font", TCollection::StaticClass()), nullptr);
    TCtl other(nullptr);
    SetObjectProp(&form, "Buddy", &other);
    EXPECT_EQ(form.buddy, &other);
    EXPECT_THROW(SetObjectProp(&form, "Buddy", font), EPropertyError);  // not a component
    // The lookup ignores case, while MethodName below gives back the published spelling.
    SetMethodProp(&form, "OnClick", form.MethodAddress("button1click"));
    form.onClick(nullptr);
    EXPECT_EQ(form.clicks, 1);
    EXPECT_EQ(form.MethodName(GetMethodProp(&form, "OnClick").Code), "Button1Click");
    EXPECT_THROW(SetMethodProp(&form, "OnClick", form.MethodAddress("WrongShape")), EPropertyError);
    try {
        GetOrdProp(&form, "Missing");
        ADD_FAILURE();
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), "Property Missing does not exist");
    }
    EXPECT_THROW(GetOrdProp(&form, "Caption"), EPropertyError);              // another kind
    EXPECT_THROW(SetObjectProp(&form, "Columns", nullptr), EPropertyError);  // read-only
}

}  // namespace
