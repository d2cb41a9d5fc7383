// The Update phase of a scene of 1,000 components on 1,000 objects against a plain loop of
// virtual calls over 1,000 objects doing the same work. Both kinds of object are defined in
// another translation unit, so the baseline is a real indirect call. The two alternate in short
// windows; each window's ratio is kept, and the median of the ratios is the figure.
//
// Target: the engine's dispatch within 1.5x of the plain virtual loop.
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/DispatchWork.h"
#include "bench/Windows.h"
#include "engine/core/App.h"

namespace {

constexpr int kCount = 1000;
constexpr int kWindows = 9;
constexpr int kPassesPerWindow = 20000;
constexpr double kTarget = 1.5;

// Seconds per pass of `pass`, over one window.
template <class F>
double TimePasses(F&& pass) {
    double start = vh::bench::ThreadSeconds();
    for (int i = 0; i < kPassesPerWindow; ++i) pass();
    return (vh::bench::ThreadSeconds() - start) / kPassesPerWindow;
}

}  // namespace

int main() {
    auto items = vh::bench::MakeSpinners(kCount);
    vh::App app;
    app.RegisterScene("S", [](vh::Scene& s) {
        for (int i = 0; i < kCount; ++i) vh::bench::AddSpinnerComponent(s.CreateObject("o"));
    });
    app.LoadScene("S");
    app.Step();  // every component has started
    vh::Scene& scene = *app.activeScene();

    std::vector<double> plain, engine, ratios;
    for (int w = 0; w < kWindows; ++w) {
        double p = TimePasses([&] {
            for (auto& item : items) item->Update();
            asm volatile("" ::: "memory");
        });
        double e = TimePasses([&] {
            scene.RunUpdate();
            asm volatile("" ::: "memory");
        });
        plain.push_back(p * 1e9);
        engine.push_back(e * 1e9);
        ratios.push_back(e / p);
    }
    auto a = vh::bench::Summarise(plain), b = vh::bench::Summarise(engine), r = vh::bench::Summarise(ratios);
    std::printf("Update of %d objects, ns per pass over %d windows of %d passes:\n", kCount, kWindows, kPassesPerWindow);
    std::printf("%-28s %10s %10s %10s\n", "", "min", "median", "max");
    std::printf("%-28s %10.0f %10.0f %10.0f\n", "plain virtual loop", a.min, a.median, a.max);
    std::printf("%-28s %10.0f %10.0f %10.0f\n", "engine update dispatch", b.min, b.median, b.max);
    std::printf("%-28s %10.2f %10.2f %10.2f\n", "ratio per window", r.min, r.median, r.max);
    std::printf("engine dispatch / plain virtual loop: %.2fx (target: within %.1fx): %s\n", r.median, kTarget,
                r.median <= kTarget ? "met" : "NOT met");
    std::printf("figure dispatch_vs_virtual_call %.2f\n", r.median);
    return 0;
}
