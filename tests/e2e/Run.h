#pragma once
// Runs the real vornhelm executable, headless or in a window, with a script and captures what it
// prints.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace vh::e2e {

struct Result {
    int status = -1;
    std::string out;  // standard output and standard error together
    bool Has(const std::string& line) const { return out.find(line) != std::string::npos; }
    // The rest of the last line that holds `key`, after it ("" when no line does).
    std::string Value(const std::string& key) const {
        size_t at = out.rfind(key);
        if (at == std::string::npos) return "";
        size_t end = out.find('\n', at + key.size());
        return out.substr(at + key.size(), end - at - key.size());
    }
};

// A fresh directory for one test's profile and files, removed at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vornhelm-e2e-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (std::filesystem::path(path) / name).string(); }
    std::string path;
};

// Runs `command` through the shell with `script` written to a file given as --script, and
// captures what it prints.
inline Result RunWithScript(std::string command, const std::string& script, const TempDir& dir) {
    std::string scriptFile = dir.File("script.txt");
    std::ofstream(scriptFile) << script;
    if (!script.empty()) command += " --script " + scriptFile;
    command += " 2>&1";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Runs `vornhelm --headless <args>` with `script` written to a file given as --script.
inline Result RunVornhelm(const std::string& args, const std::string& script, const TempDir& dir) {
    return RunWithScript(std::string(VORNHELM_BIN) + " --headless " + args, script, dir);
}

// Runs `vornhelm <args>` in a window with `script`: SDL's offscreen video driver (Mesa draws
// without any display) and its silent audio driver. Mesa's driver leaks at unload, so a
// sanitized build is told not to report leaks.
inline Result RunVornhelmWindowed(const std::string& args, const std::string& script, const TempDir& dir) {
    return RunWithScript("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                         "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 " +
                             std::string(VORNHELM_BIN) + " " + args,
                         script, dir);
}

}  // namespace vh::e2e
