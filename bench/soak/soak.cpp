// soak: clients join and leave a vornhelm-server for a long time; its resident memory at the end
// against the memory after the first minute. Ten minutes (the default):
//
//     build/bench/bench/soak/soak
//
// for hours: `soak --hours 4`; against another server build: `--server-bin PATH`. It prints a
// line per sample, then `figure` lines, and exits 1 when the memory grew by more than
// --max-growth percent (or the run failed).
#include <iostream>

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include "bench/soak/SoakRun.h"

int main(int argc, char** argv) {
    vh::soak::SoakOptions options;
    options.serverBinary = VH_SERVER_BIN;
    double minutes = 10, hours = 0, maxGrowth = 10;
    options.referenceSeconds = 60;
    CLI::App cli{"Clients joining and leaving a room server for a long run, its memory sampled"};
    cli.add_option("--minutes", minutes, "length of the run")->check(CLI::PositiveNumber);
    cli.add_option("--hours", hours, "length of the run, in hours (instead of --minutes)")->check(CLI::PositiveNumber);
    cli.add_option("--reference-seconds", options.referenceSeconds, "when the reference sample is taken")
        ->check(CLI::PositiveNumber);
    cli.add_option("--sample-seconds", options.sampleSeconds, "between two memory samples")->check(CLI::PositiveNumber);
    cli.add_option("--players", options.players, "clients at once")->check(CLI::Range(1, 900));
    cli.add_option("--room-size", options.roomSize, "players per room")->check(CLI::Range(2, 16));
    cli.add_option("--stay", options.secondsInRoom, "average seconds a client stays in its room")
        ->check(CLI::PositiveNumber);
    cli.add_option("--vanish", options.vanishShare, "share of clients that leave without a goodbye")
        ->check(CLI::Range(0.0, 1.0));
    cli.add_option("--server-bin", options.serverBinary, "the vornhelm-server to run");
    cli.add_option("--seed", options.seed, "seed of the clients' choices");
    cli.add_option("--max-growth", maxGrowth, "largest growth of memory, in percent, that passes");
    cli.footer("Ten minutes (the default): soak\nFor hours: soak --hours 6");
    for (CLI::Option* option : cli.get_options()) option->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    options.seconds = hours > 0 ? hours * 3600 : minutes * 60;
    if (options.referenceSeconds >= options.seconds) {
        std::cerr << "the run must be longer than --reference-seconds\n";
        return 2;
    }

    vh::soak::SoakResult result = vh::soak::RunSoak(options, std::cout);
    if (!result.ok) {
        std::cout << "soak failed: " << result.error << "\n";
        return 1;
    }
    vh::soak::PrintFigures(result, std::cout);
    bool within = result.GrowthPercent() <= maxGrowth;
    std::cout << fmt::format("soak: after {:.0f} s the server holds {} kB, {:+.1f}% of its {} kB at {:.0f} s ({})\n",
                             result.end.seconds, result.end.rssKb, result.GrowthPercent(), result.reference.rssKb,
                             result.reference.seconds, within ? "within the bound" : "over the bound");
    return within ? 0 : 1;
}
