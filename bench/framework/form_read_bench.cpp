// Reading a form description whose root owns n sibling components, each named and each referring
// to the one before it: creation, insertion into the owner (with its notifications), naming (with
// its uniqueness check) and the resolution of every reference. The time per component
// (Complexity) stays flat as n grows: the whole read is linear in the components. Goal: 10,000
// components in well under a second on the optimised build.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/rtl/formstream.h"

namespace {

class TBenchPart : public fw::TComponent {
    FW_CLASS(TBenchPart, fw::TComponent)
public:
    using fw::TComponent::TComponent;
    void Notification(fw::TComponent* component, fw::TOperation operation) override {
        fw::TComponent::Notification(component, operation);
        if (operation == fw::opRemove && component == buddy_) buddy_ = nullptr;
    }
    int left = 0;
    fw::TComponent* GetBuddy() const { return buddy_; }
    void SetBuddy(fw::TComponent* b) { buddy_ = b; }
    static void Publish(fw::TPublisher<TBenchPart>& p) {
        p.Int("Left", &TBenchPart::left, &TBenchPart::left);
        p.Object<fw::TComponent>("Buddy", &TBenchPart::GetBuddy, &TBenchPart::SetBuddy);
    }

private:
    fw::TComponent* buddy_ = nullptr;
};

std::string Description(int n) {
    std::string text = "object Root: TBenchPart\n";
    for (int i = 0; i < n; ++i) {
        const std::string name = "Part" + std::to_string(i);
        text += "  object " + name + ": TBenchPart\n    Left = " + std::to_string(i) + "\n";
        if (i > 0) text += "    Buddy = Part" + std::to_string(i - 1) + "\n";
        text += "  end\n";
    }
    return text + "end\n";
}

void BM_ReadSiblings(benchmark::State& state) {
    static const bool registered = [] {
        fw::RegisterClass<TBenchPart>();
        return true;
    }();
    (void)registered;
    const int n = static_cast<int>(state.range(0));
    const fw::TFormObject parsed = fw::ParseFormText(Description(n), "bench.form");
    for (auto _ : state) {
        TBenchPart root(nullptr);
        fw::TReader reader("bench.form");
        reader.ReadRootComponent(&root, parsed);
        if (root.ComponentCount() != n) state.SkipWithError("not every component was read");
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ReadSiblings)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(10000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
