// Reading a component's part of a form description through its ReadState (so a class can act
// before and after its data is read), and subcomponents written and read inside their owner.
#include <gtest/gtest.h>

#include "framework/rtl/formstream.h"

using namespace fw;

namespace {

// Records when its ReadState starts, when its property is set and when ReadState ends, so a test
// can compare the order of these calls as plain strings. The log is shared by the instances and
// outlives them, so a test must clear it first.
class TStateLog : public TComponent {
    FW_CLASS(TStateLog, TComponent)
public:
    explicit TStateLog(TComponent* owner) : TComponent(owner) {}
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    int Value() const { return value_; }
    void SetValue(int v) {
        value_ = v;
        // reading_ is true just between the begin and end entries, so a setter call outside
        // ReadState would be logged without the suffix.
        Log().push_back(Name() + " value " + std::to_string(v) + (reading_ ? " while reading" : ""));
    }
    void ReadState(TReader* reader) override {
        reading_ = true;
        Log().push_back(Name() + " begins, parent " +
                        (reader->Parent() ? reader->Parent()->Name() : std::string("none")));
        TComponent::ReadState(reader);
        TComponent::ReadState(reader);  // a second call reads nothing more
        reading_ = false;
        Log().push_back(Name() + " ends");
    }
    static void Publish(TPublisher<TStateLog>& p) {
        p.Int("Value", &TStateLog::Value, &TStateLog::SetValue).SetDefault(0);
    }

private:
    int value_ = 0;
    bool reading_ = false;
};

class TGauge : public TComponent {
    FW_CLASS(TGauge, TComponent)
public:
    explicit TGauge(TComponent* owner) : TComponent(owner) {}
    int Limit() const { return limit_; }
    void SetLimit(int v) { limit_ = v; }
    static void Publish(TPublisher<TGauge>& p) {
        p.Int("Limit", &TGauge::Limit, &TGauge::SetLimit).SetDefault(0);
    }

private:
    int limit_ = 0;
};

class TMeter : public TComponent {
    FW_CLASS(TMeter, TComponent)
public:
    // The gauge exists before anything is read, so a dotted name such as Gauge.Limit has an object
    // to land in. SetSubComponent marks it as a part of the meter rather than a separate child.
    explicit TMeter(TComponent* owner) : TComponent(owner), gauge_(new TGauge(this)) {
        gauge_->SetName("Gauge");
        gauge_->SetSubComponent(true);
    }
    TGauge* Gauge() const { return gauge_; }
    static void Publish(TPublisher<TMeter>& p) { p.Object<TGauge>("Gauge", &TMeter::Gauge); }

private:
    TGauge* gauge_;
};

// The constructor of this static object registers the classes before the tests run, so the reader
// can create Inner from the class name in the text.
struct StateClassesRegistered {
    StateClassesRegistered() { RegisterClasses<TStateLog, TMeter, TGauge>(); }
} stateClassesRegistered;

TEST(ReadState, EachComponentReadsItsOwnPartInsideItsReadState) {
    TStateLog::Log().clear();
    TStateLog root(nullptr);
    ReadComponentFromText(&root, R"(object Root: TStateLog
  Value = 1
  object Inner: TStateLog
    Value = 2
  end
end
)",
                          "state.form");
    // Inner's entries sit between Root's value and Root's end, so a child is read within its
    // parent's ReadState. The root is reported as its own parent. Each value appears once, so the
    // second inherited call added nothing.
    std::vector<std::string> expected{"Root begins, parent Root",
                                      "Root value 1 while reading",
                                      "Inner begins, parent Root",
                                      "Inner value 2 while reading",
                                      "Inner ends",
                                      "Root ends"};
    EXPECT_EQ(TStateLog::Log(), expected);
    auto* inner = dynamic_cast<TStateLog*>(root.FindComponent("Inner"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->Value(), 2);
}

TEST(SubComponents, AreWrittenAndReadInsideTheirOwner) {
    TMeter m(nullptr);
    m.SetName("Meter1");
    EXPECT_TRUE(m.Gauge()->ComponentStyle() & csSubComponent);
    m.Gauge()->SetLimit(250);
    std::string text = WriteComponentToText(&m);
    EXPECT_NE(text.find("Gauge.Limit = 250"), std::string::npos) << text;
    EXPECT_EQ(text.find("object Gauge"), std::string::npos) << text;
    // Its constructor makes a gauge with Limit 0, so the 250 checked below can come only from the
    // text.
    TMeter back(nullptr);
    ReadComponentFromText(&back, text, "meter.form");
    EXPECT_EQ(back.Gauge()->Limit(), 250);
    m.Gauge()->SetSubComponent(false);
    EXPECT_FALSE(m.Gauge()->ComponentStyle() & csSubComponent);
}

}  // namespace
