// The build settings file: any text either loads or fails with a message naming the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/foundation/BuildSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One file per fuzzing process, written for each input and removed after it (the fuzzer
    // ends its process without running exit handlers).
    static const std::string path = "/tmp/vornhelm-fuzz-settings-" + std::to_string(getpid()) + ".toml";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::string error;
    auto settings = vh::BuildSettings::Load(path, error);
    std::remove(path.c_str());
    if (!settings && error.rfind(path, 0) != 0) std::abort();  // a failure says which file
    if (settings && settings->titles.size() != 20) std::abort();
    return 0;
}
