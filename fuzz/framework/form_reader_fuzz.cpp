// Form descriptions: parsing must either succeed or raise the framework's errors; a parsed
// description prints to text that parses to the same printed text; reading into components never
// crashes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/rtl/formstream.h"

namespace {

// Collection element with a single published integer, which gives the Items collection of TFuzzCtl
// a property to read and print.
class TFuzzItem : public fw::TCollectionItem {
    FW_CLASS(TFuzzItem, fw::TCollectionItem)
public:
    using fw::TCollectionItem::TCollectionItem;
    int width = 0;
    static void Publish(fw::TPublisher<TFuzzItem>& p) {
        p.Int("Width", &TFuzzItem::width, &TFuzzItem::width);
    }
};

// Root component for the reading stage. It publishes scalar, enumerated, set, object, event and
// method members and adds one binary property, so that a single form description can reach many
// different value conversions.
class TFuzzCtl : public fw::TComponent {
    FW_CLASS(TFuzzCtl, fw::TComponent)
public:
    explicit TFuzzCtl(fw::TComponent* owner)
        : fw::TComponent(owner), items(fw::TCollection::Create<TFuzzItem>()) {}
    std::string caption;
    int left = 0;
    int align = 0;
    std::uint32_t style = 0;
    double ratio = 0;
    bool enabled = true;
    fw::TStringList lines;
    fw::TComponent* buddy = nullptr;
    std::unique_ptr<fw::TCollection> items;
    fw::TNotifyEvent onClick;
    std::string data;
    void Click(fw::TObject*) {}
    void Notification(fw::TComponent* component, fw::TOperation operation) override {
        fw::TComponent::Notification(component, operation);
        // The buddy is only referenced, not owned, so the pointer is dropped when its removal is
        // announced. Otherwise GetBuddy would go on returning a destroyed component.
        if (operation == fw::opRemove && component == buddy) buddy = nullptr;
    }
    // The published getter is const, yet the list has no setter and has to be filled in place
    // through the returned pointer, hence the cast.
    fw::TStringList* GetLines() const { return const_cast<fw::TStringList*>(&lines); }
    fw::TCollection* GetItems() const { return items.get(); }
    fw::TComponent* GetBuddy() const { return buddy; }
    void SetBuddy(fw::TComponent* b) { buddy = b; }
    static void Publish(fw::TPublisher<TFuzzCtl>& p) {
        p.Str("Caption", &TFuzzCtl::caption, &TFuzzCtl::caption);
        p.Int("Left", &TFuzzCtl::left, &TFuzzCtl::left);
        p.Enum("Align", {"alNone", "alTop", "alClient"}, &TFuzzCtl::align, &TFuzzCtl::align);
        p.Set("Style", {"fsBold", "fsItalic"}, &TFuzzCtl::style, &TFuzzCtl::style);
        p.Float("Ratio", &TFuzzCtl::ratio, &TFuzzCtl::ratio);
        p.Bool("Enabled", &TFuzzCtl::enabled, &TFuzzCtl::enabled);
        p.Object<fw::TStringList>("Lines", &TFuzzCtl::GetLines);
        p.Object<fw::TCollection>("Items", &TFuzzCtl::GetItems);
        // Buddy has a setter because it refers to another component and is replaced as a whole.
        // Lines and Items are owned here and expose only a getter.
        p.Object<fw::TComponent>("Buddy", &TFuzzCtl::GetBuddy, &TFuzzCtl::SetBuddy);
        p.Event<void(fw::TObject*)>("OnClick", &TFuzzCtl::onClick, &TFuzzCtl::onClick);
        p.Method("Click", &TFuzzCtl::Click);
    }
    void DefineProperties(fw::TFiler* filer) override {
        // The last argument reports whether there is anything to store, so an empty string
        // produces no Data entry.
        filer->DefineBinaryProperty(
            "Data", [this](fw::TStream& s) { data = s.ReadAllRemaining(); },
            [this](fw::TStream& s) { s.WriteString(data); }, !data.empty());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // The fuzzer calls this function many times in one process. The static initialiser registers
    // the class on the first call only.
    static bool once = [] {
        fw::RegisterClass<TFuzzCtl>();
        return true;
    }();
    (void)once;
    std::string text(reinterpret_cast<const char*>(bytes), size);
    fw::TFormObject parsed;
    try {
        parsed = fw::ParseFormText(text, "fuzz.form");
    } catch (const fw::EParserError&) {
        // A parser error is the accepted way to refuse input. An exception of another type is not
        // caught here and ends the run.
        return 0;
    }
    std::string printed = fw::FormObjectToText(parsed);
    try {
        // The second printing is compared with the first, not with the input, whose layout may
        // differ from the printed form.
        if (fw::FormObjectToText(fw::ParseFormText(printed, "printed.form")) != printed) std::abort();
    } catch (const fw::EParserError&) {
        std::abort();  // printed text must always parse
    }
    if (parsed.className == "TFuzzCtl") {
        TFuzzCtl root(nullptr);
        // The root lives outside the try block, so after a failed read it is still destroyed in
        // whatever half-filled state the reader left.
        try {
            fw::TReader reader("fuzz.form");
            reader.ReadRootComponent(&root, parsed);
            (void)fw::WriteComponentToText(&root);
        } catch (const fw::Exception&) {
        }
    }
    return 0;
}
