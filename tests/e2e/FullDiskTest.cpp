// The game on a full disk: its profile on a small filesystem (a size-limited tmpfs mounted in a
// mount namespace of this test process, so nothing outside sees it), filled to the last byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/e2e/Run.h"

namespace vh::e2e {
namespace {

// Mounts a tmpfs of `bytes` on `dir`, seen only by this process and its children. As root a mount
// namespace suffices; otherwise a user namespace brings the right to make one. Empty on success,
// else why not.
std::string MountSmallFilesystem(const std::string& dir, size_t bytes) {
    if (unshare(CLONE_NEWNS) != 0) {
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return std::string("private /: ") + std::strerror(errno);
    std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return std::string("mount: ") + std::strerror(errno);
    return {};
}

// Writes a file until the filesystem refuses another byte.
void FillUp(const std::string& file) {
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    char block[4096] = {};
    size_t size = sizeof block;
    while (size > 0) {
        if (write(fd, block, size) < 0) size /= 2;  // ENOSPC: try smaller pieces down to one byte
    }
    close(fd);
}

TEST(FullDisk, TheGameSaysSoKeepsPlayingOnItsValuesAndLosesNothingStored) {
    TempDir dir;
    std::string disk = dir.File("disk");
    std::filesystem::create_directory(disk);
    if (std::string why = MountSmallFilesystem(disk, 1 << 20); !why.empty()) GTEST_SKIP() << "no small filesystem here: " << why;
    std::string profile = "--profile " + disk + "/profile.db";

    Result stored = RunVornhelm(profile, "set store int Coin 1234\nset store string NamePlayer Ada\n"
                                         "set store string FirstPlayername OK\nframes 1\n", dir);
    ASSERT_EQ(stored.status, 0) << stored.out;

    // The disk fills up; the game starts on it and says so in one line, leaves the profile where
    // it is and plays the menu on the values it read, keeping its writes for this run.
    FillUp(disk + "/filler");
    Result full = RunVornhelm(profile + " --scene Menu",
                              "frames 2\nclick ChangeTypeGame\nprint store int TypeGame\nprint text coinText\n"
                              "print text namePlayerText\nprint text nameTypeGame1\n", dir);
    EXPECT_EQ(full.status, 0) << full.out;
    EXPECT_TRUE(full.Has("profile " + disk + "/profile.db: ")) << full.out;
    EXPECT_TRUE(full.Has("(is the disk full?); left in place; its values are read; this run's profile is kept in memory only"))
        << full.out;
    EXPECT_TRUE(full.Has("TypeGame: 1")) << full.out;
    EXPECT_TRUE(full.Has("coinText: 1234")) << full.out;
    EXPECT_TRUE(full.Has("namePlayerText: Ada")) << full.out;
    EXPECT_TRUE(full.Has("nameTypeGame1: RACING 1")) << full.out;

    // Still full, and again with room: what was stored before is all there.
    const std::string check = "print store int Coin\nprint store string NamePlayer\n";
    for (bool room : {false, true}) {
        SCOPED_TRACE(room ? "with room again" : "still full");
        if (room) std::filesystem::remove(disk + "/filler");
        Result after = RunVornhelm(profile, check, dir);
        EXPECT_EQ(after.status, 0) << after.out;
        EXPECT_TRUE(after.Has("Coin: 1234")) << after.out;
        EXPECT_TRUE(after.Has("NamePlayer: Ada")) << after.out;
        EXPECT_FALSE(after.Has("broken")) << after.out;
        EXPECT_EQ(after.Has("left in place"), !room) << after.out;
    }
    umount2(disk.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace vh::e2e
