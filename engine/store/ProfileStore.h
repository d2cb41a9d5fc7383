#pragma once
// The player's persistent profile: integers, floats and strings under string keys, kept in a
// SQLite file. Reads are served from memory; every write is durable when the call returns.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "protocol/LogSink.h"

namespace vh {

class ProfileStore {
public:
    // Opens (or creates) the profile at `path`. A file that cannot be opened or is not a valid
    // profile is moved aside (to "<path>.broken-<n>"), a fresh profile is created in its place,
    // and `message` (when given) receives a line naming the file and what was wrong.
    static std::unique_ptr<ProfileStore> Open(const std::string& path, std::string* message = nullptr);
    // A profile that lives only in memory (tests, benchmarks, throwaway runs).
    static std::unique_ptr<ProfileStore> InMemory();
    // $XDG_DATA_HOME/vornhelm/profile.db, or ~/.local/share/vornhelm/profile.db.
    static std::string DefaultPath();

    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // A key never written, or written as another kind, reads that kind's default (0, 0.0f, "").
    int GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    // A stored integer treated as input: a key never written, or holding a value outside lo..hi
    // (a damaged or hand-edited profile), reads as `fallback`.
    int GetIntInRange(std::string_view key, int lo, int hi, int fallback) const;
    // Adds `delta` to the integer read within lo..hi (else lo), holds the sum within lo..hi
    // instead of overflowing, stores it and returns it.
    int AddInt(std::string_view key, int delta, int lo, int hi);

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // Where a failed write is reported; standard error until set.
    void SetLog(LogSink sink);

    // The file this profile lives in; empty for an in-memory profile.
    const std::string& Path() const { return path; }

private:
    struct Impl;
    explicit ProfileStore(std::unique_ptr<Impl> impl, std::string path);
    std::unique_ptr<Impl> impl;
    std::string path;
};

}  // namespace vh
