// vornhelm-server: the room service that online matches run on.
#include <atomic>
#include <csignal>

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include "server/ServerHost.h"

namespace {

// Shared by the signal handler and the host's run loop: the handler sets it and nothing here
// clears it, so one signal is enough and repeats change nothing.
std::atomic<bool> stopRequested{false};

void RequestStop(int) { stopRequested = true; }

}  // namespace

int main(int argc, char** argv) {
    // Each option writes straight into its field here, so one left off the command line keeps the
    // default from ServerSettings.
    vh::server::ServerSettings settings;
    CLI::App cli{"Vornhelm room server"};
    cli.add_option("--port", settings.port, "UDP port to listen on (0: any free port)");
    cli.add_option("--bind", settings.bindAddress, "address to listen on");
    cli.add_option("--max-players", settings.maxPlayers, "players in rooms at once (connections: these and the spare)")
        ->check(CLI::Range(1, 4000));
    cli.add_option("--spare-slots", settings.spareSlots, "connections beyond the players (handshakes, lobbies)")
        ->check(CLI::Range(1, 1000));
    cli.add_option("--max-per-address", settings.maxPeersPerAddress, "connections from one address")
        ->check(CLI::Range(1, 4095));
    cli.add_option("--max-rooms", settings.maxRooms, "rooms at once")->check(CLI::PositiveNumber);
    cli.add_option("--max-room-size", settings.maxPlayersPerRoom, "largest room size")->check(CLI::Range(1, 255));
    cli.add_option("--max-cache", settings.maxCacheEntries, "kept spawns and calls per room")
        ->check(CLI::PositiveNumber);
    cli.add_option("--max-cache-bytes", settings.maxCacheBytes, "bytes of kept spawns and calls per room")
        ->check(CLI::Range(1024, 64 * 1024 * 1024));
    cli.add_option("--max-queued-bytes", settings.maxQueuedBytesPerPeer, "bytes queued for a slow client before it is dropped")
        ->check(CLI::Range(16 * 1024, 256 * 1024 * 1024));
    // The ceiling comes from the protocol's own constant, and the cast gives both bounds the one
    // type that Range needs.
    cli.add_option("--max-packet", settings.maxPacketBytes, "largest packet in bytes")
        ->check(CLI::Range(64, static_cast<int>(vh::protocol::kMaxPacketBytes)));
    cli.add_option("--max-rate", settings.maxMessagesPerSecond, "messages per second per client")
        ->check(CLI::PositiveNumber);
    cli.add_option("--flood-kick", settings.floodDropsToKick, "over-rate messages before a client is dropped")
        ->check(CLI::PositiveNumber);
    cli.add_option("--malformed-kick", settings.malformedToKick, "malformed packets before a client is dropped")
        ->check(CLI::PositiveNumber);
    cli.add_option("--timeout-ms", settings.peerTimeoutMs, "silence before a client is dropped")
        ->check(CLI::Range(1000, 120000));
    // In seconds, unlike --timeout-ms: the top value 0.01 is 10 ms.
    cli.add_option("--send-tick", settings.sendTickSeconds, "seconds between the starts of service passes (0: none)")
        ->check(CLI::Range(0.0, 0.01));
    cli.add_option("--ack-hold", settings.acknowledgementHoldSeconds,
                   "seconds a datagram of acknowledgements alone may wait to ride in another (0: none)")
        ->check(CLI::Range(0.0, 0.05));
    cli.add_option("--status-interval", settings.statusIntervalSeconds, "seconds between status lines (0: none)")
        ->check(CLI::NonNegativeNumber);
    // On --help or a bad value this macro returns from main, before a handler is installed or the
    // host started.
    CLI11_PARSE(cli, argc, argv);

    // Installed before Start, so a signal during startup sets the flag instead of killing the
    // process.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    vh::server::ServerHost host(settings);
    if (!host.Start()) return 1;
    // The port is asked of the host because --port 0 leaves the choice open until the start.
    fmt::print("[server] listening on {}:{}\n", settings.bindAddress, host.Port());
    // Stdout to a pipe or file is buffered in blocks, so without the flush a waiting reader might
    // not see the line while Run is busy.
    std::fflush(stdout);
    host.Run(stopRequested);
    fmt::print("[server] stopped\n");
    return 0;
}
