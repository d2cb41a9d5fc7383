// Per-frame dispatch of component updates through the engine against a plain loop of virtual
// calls over the same work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/App.h"

namespace {

struct Work {
    virtual ~Work() = default;
    virtual void Update() = 0;
};
struct Spinner : Work {
    float angle = 0;
    void Update() override { angle += 0.5f; }
};

class SpinnerComponent : public vh::Component {
public:
    float angle = 0;
    void Update() override { angle += 0.5f; }
};

constexpr int kCount = 1000;

void PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Work>> items;
    for (int i = 0; i < kCount; ++i) items.push_back(std::make_unique<Spinner>());
    for (auto _ : state) {
        for (auto& w : items) w->Update();
        benchmark::ClobberMemory();
    }
}

// Only the Update phase of a frame, with 1000 components on 1000 objects.
void EngineUpdateDispatch(benchmark::State& state) {
    vh::App app;
    app.RegisterScene("S", [](vh::Scene& s) {
        for (int i = 0; i < kCount; ++i) s.CreateObject("o").AddComponent<SpinnerComponent>();
    });
    app.LoadScene("S");
    app.Step();
    for (auto _ : state) {
        app.activeScene()->RunUpdate();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(PlainVirtualLoop);
BENCHMARK(EngineUpdateDispatch);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Collect : benchmark::ConsoleReporter {
        std::map<std::string, double> ns;
        void ReportRuns(const std::vector<Run>& runs) override {
            for (auto& r : runs) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.ns.count("EngineUpdateDispatch") && reporter.ns.count("PlainVirtualLoop"))
        std::printf("update dispatch / plain virtual loop: %.2fx (target: within 3x)\n",
                    reporter.ns["EngineUpdateDispatch"] / reporter.ns["PlainVirtualLoop"]);
    return 0;
}
