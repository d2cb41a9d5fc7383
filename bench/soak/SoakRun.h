#pragma once
// A long run of the room server with clients joining and leaving all the time: vornhelm-server
// runs as a process of its own, and this process plays its clients (the real client library).
// Each client connects with the version of one of the online scenes, finds or creates a room of
// that game type's matching key (one in ten asks for a key of its own and stays alone), spawns an
// object, keeps a call for later joiners, sends calls and state streams for a while, replaces its
// object once, and leaves: most say goodbye, some vanish without one (they fall silent until the
// server's timeout has dropped them), a few leave before they reach a room. The server's resident
// memory is sampled as the run goes on, with the rooms, players and peers it reports.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace vh::soak {

struct SoakOptions {
    std::string serverBinary;              // the vornhelm-server to run
    int players = 60;                      // clients at once
    int roomSize = 3;
    double secondsInRoom = 4;              // how long a client stays, on average (half to one and a half of it)
    double vanishShare = 0.1;              // clients that leave without a goodbye
    double earlyLeaveShare = 0.05;         // clients that leave as soon as they are connected
    int serverTimeoutMs = 2000;            // the server's peer timeout, which drops the vanished
    double sampleSeconds = 10;             // between two memory samples
    // The reference sample is taken after `referenceSeconds` or `referenceJoins`, whichever is
    // given (the first minute of a long run; a number of joins in a short one), and the run ends
    // after `seconds` or `joins` likewise.
    double referenceSeconds = 0;
    long referenceJoins = 0;
    double seconds = 0;
    long joins = 0;
    uint32_t seed = 1;
};

struct SoakSample {
    double seconds = 0;
    long joins = 0;
    long rssKb = 0;
    std::string status;  // the server's last status line
};

struct SoakResult {
    bool ok = false;          // the server ran and every phase was reached
    std::string error;        // why not
    SoakSample reference;     // after the first phase
    SoakSample end;           // at the end of the load
    SoakSample drained;       // once every client has left
    long joins = 0, goodbyes = 0, vanished = 0, earlyLeaves = 0, refusals = 0;
    std::vector<SoakSample> samples;

    // The end's memory against the reference, in percent.
    double GrowthPercent() const;
};

// Runs the soak, printing a line per sample to `out`.
SoakResult RunSoak(const SoakOptions& options, std::ostream& out);

// Prints the result's `figure` lines.
void PrintFigures(const SoakResult& result, std::ostream& out);

}  // namespace vh::soak
