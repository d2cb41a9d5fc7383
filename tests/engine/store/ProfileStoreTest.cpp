/*
 * Checks a key-value store for ints, floats and strings that lives in an SQLite file or in memory.
 * Table-driven cases apply writes and then read the keys back as the three kinds, from memory,
 * from an open file and from a reopened one. Durability tests fork a writer, kill it and reopen
 * its file; further tests hand the store unusable, locked or unreachable paths and check the
 * message, the renamed files and the store that results. The tests share a fixture that gives them
 * a fresh temporary directory, and a store has to be closed before its file is read, damaged or
 * reopened.
 */
#include "engine/store/ProfileStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <variant>
#include <vector>

namespace vh {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

// A path that cannot be read gives an empty string, so callers that compare bytes check existence
// or file type where it matters.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are in the file when the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on a file through a plain SQLite connection, as another program would.
void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Opens a profile that must open cleanly.
std::unique_ptr<ProfileStore> OpenClean(const std::string& path) {
    std::string message;
    auto store = ProfileStore::Open(path, &message);
    EXPECT_EQ(message, "");
    // A store that fell back to memory reports an empty path, so this also proves that the file
    // itself is in use.
    EXPECT_EQ(store->Path(), path);
    return store;
}

class ProfileStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so the template must be a
        // mutable string; afterwards it holds the real directory name.
        std::string pattern = (fs::temp_directory_path() / "vh-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    // Removing the whole tree also takes the journals and the files moved aside during a test.
    void TearDown() override { fs::remove_all(dir); }

    std::string File(const std::string& name = "profile.db") const { return (dir / name).string(); }

    // Runs `writes` in a child process that is killed with SIGKILL as soon as they return.
    static void WriteThenGetKilled(const std::string& path, const std::function<void(ProfileStore&)>& writes) {
        // The child sends one byte through this pipe after its writes have returned, so the parent
        // knows when it may kill.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            auto store = ProfileStore::Open(path);
            writes(*store);
            char done = 1;
            // _exit ends the forked copy without running the test program's exit handlers or
            // flushing its buffered output a second time.
            if (write(ready[1], &done, 1) != 1) _exit(1);
            // The child stays here with the store open. Leaving the block would destroy the store,
            // and a clean close could move the journal into the main file, which is what the
            // callers want to avoid.
            for (;;) pause();
        }
        char done = 0;
        EXPECT_EQ(read(ready[0], &done, 1), 1);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(ready[0]);
        close(ready[1]);
        // Tells a death by SIGKILL from a child that exited by itself, in which case the store
        // might have been closed normally.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    fs::path dir;
};

// --- What reads return after which writes -------------------------------------------------------

using Written = std::variant<int, float, std::string>;
struct Write {
    std::string key;
    Written value;
};
// What a key must return through the three getters. Arguments left out stand for the defaults 0,
// 0.0 and the empty string, so {"Coin"} expects a key without a value and {"Elo", 0, 2.5f} expects
// a float that the other getters do not see.
struct Reads {
    Reads(std::string key, int integer = 0, float real = 0.0f, std::string text = "")
        : key(std::move(key)), integer(integer), real(real), text(std::move(text)) {}
    std::string key;
    int integer;
    float real;
    std::string text;
};
struct SemanticsCase {
    const char* name;
    std::vector<Write> writes;
    std::vector<Reads> reads;
};

// The alternative held by the variant picks the setter, so the type of the literal in a case
// decides the stored kind: 5 goes to SetInt, 2.5f to SetFloat and "OK" to SetString.
void Apply(ProfileStore& store, const Write& write) {
    if (const int* number = std::get_if<int>(&write.value)) {
        store.SetInt(write.key, *number);
    } else if (const float* real = std::get_if<float>(&write.value)) {
        store.SetFloat(write.key, *real);
    } else {
        const std::string& text = std::get<std::string>(write.value);
        // An empty value goes in as a default-constructed view, whose data() is null.
        store.SetString(write.key, text.empty() ? std::string_view() : std::string_view(text));
    }
}

// Asks for the key in all three kinds, so a value that leaks into another kind is caught as well
// as a wrong one.
void ExpectReads(const ProfileStore& store, const std::vector<Reads>& reads) {
    for (const Reads& expected : reads) {
        SCOPED_TRACE("key \"" + expected.key + "\"");
        EXPECT_EQ(store.GetInt(expected.key), expected.integer);
        // NaN does not equal itself, so a plain float comparison would fail the case that stores
        // one.
        EXPECT_THAT(store.GetFloat(expected.key), testing::NanSensitiveFloatEq(expected.real));
        EXPECT_EQ(store.GetString(expected.key), expected.text);
    }
}

const float nan = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
const std::string injection = "a'b; DROP TABLE profile; --";

// The writes of a case are applied in order, then its reads are checked. Strings with a NUL inside
// are built with an explicit length, because a plain literal would end at the NUL: "k\0x" would
// become "k", which the last case expects to be a different, unwritten key.
const SemanticsCase semanticsCases[] = {
    {"a key never written reads each kind's default", {}, {{"Coin"}, {""}}},
    {"each kind reads back, and as the other kinds reads their defaults",
     {{"Coin", 5}, {"BestDistance1", 12.75f}, {"NamePlayer", "Ana"}},
     {{"Coin", 5}, {"BestDistance1", 0, 12.75f}, {"NamePlayer", 0, 0, "Ana"}}},
    {"a later write replaces an earlier one", {{"Coin", 5}, {"Coin", -3}}, {{"Coin", -3}}},
    {"writing another kind replaces value and kind",
     {{"Coin", 5}, {"Coin", "OK"}, {"Elo", "1000"}, {"Elo", 2.5f}},
     {{"Coin", 0, 0, "OK"}, {"Elo", 0, 2.5f}}},
    {"a flag is cleared by writing the empty string", {{"FirstElo", "OK"}, {"FirstElo", ""}}, {{"FirstElo"}}},
    {"extreme integers and floats keep their value",
     {{"Low", INT_MIN}, {"High", INT_MAX}, {"Tiny", 1e-38f}, {"Far", -infinity}, {"Broken", nan}},
     {{"Low", INT_MIN}, {"High", INT_MAX}, {"Tiny", 0, 1e-38f}, {"Far", 0, -infinity}, {"Broken", 0, nan}}},
    {"composite keys are whole strings, never split or matched by prefix",
     {{"LevelMode112", "OK"}, {"CurrentLevel2", 4}},
     {{"LevelMode112", 0, 0, "OK"}, {"LevelMode11"}, {"LevelMode1"}, {"CurrentLevel2", 4}, {"CurrentLevel"},
      {"CurrentLevel20"}}},
    {"quotes and SQL in keys and values are plain text",
     {{"Coin", 9}, {injection, "x'); DELETE FROM profile; --"}, {"\"q\" 'r'", 7}},
     {{"Coin", 9}, {injection, 0, 0, "x'); DELETE FROM profile; --"}, {"\"q\" 'r'", 7}, {"a'b"}}},
    {"unicode keys and values", {{"名前", "Grüße 🙂"}, {"ключ", 1.5f}}, {{"名前", 0, 0, "Grüße 🙂"}, {"ключ", 0, 1.5f}}},
    {"the empty key and bytes after a NUL are kept",
     {{"", 3}, {std::string("k\0x", 3), std::string("a\0b", 3)}},
     {{"", 3}, {std::string("k\0x", 3), 0, 0, std::string("a\0b", 3)}, {"k"}}},
};

TEST_F(ProfileStoreTest, ReadsFollowWritesInMemoryInAFileAndAfterReopening) {
    int index = 0;
    for (const SemanticsCase& semantics : semanticsCases) {
        SCOPED_TRACE(semantics.name);
        auto memory = ProfileStore::InMemory();
        EXPECT_EQ(memory->Path(), "");
        // A file name per case (0.db, 1.db and so on) keeps the keys of one case out of the next.
        std::string path = File(std::to_string(index++) + ".db");
        auto file = OpenClean(path);
        for (const Write& write : semantics.writes) {
            Apply(*memory, write);
            Apply(*file, write);
        }
        {
            SCOPED_TRACE("in memory");
            ExpectReads(*memory, semantics.reads);
        }
        {
            SCOPED_TRACE("in a file");
            ExpectReads(*file, semantics.reads);
        }
        // Closes the first store, so that the reads below come from what the file holds and not
        // from the state of the open object.
        file.reset();
        SCOPED_TRACE("reopened");
        ExpectReads(*OpenClean(path), semantics.reads);
    }
}

// --- Durability -------------------------------------------------------------------------------

TEST_F(ProfileStoreTest, WritesSurviveTheProcessBeingKilledRightAfterThem) {
    std::string path = File();
    WriteThenGetKilled(path, [](ProfileStore& store) {
        store.SetInt("Coin", 125);
        store.SetFloat("BestDistance1", 40.5f);
        store.SetString("NamePlayer", "Ana");
        store.SetInt("Coin", 130);
    });
    // Nothing was checkpointed: the writes live only in the WAL.
    EXPECT_TRUE(fs::exists(path + "-wal"));
    // OpenClean also demands an empty message: finding a journal left by a killed process is a
    // normal start, not a broken file.
    auto store = OpenClean(path);
    ExpectReads(*store, {{"Coin", 130}, {"BestDistance1", 0, 40.5f}, {"NamePlayer", 0, 0, "Ana"}});
}

// Write number i of the burst writer: a key of 16 per kind, the kind turning with i.
Write BurstWrite(int i) {
    // Three consecutive numbers share a slot and the slots repeat after 48 writes, so the burst
    // keeps overwriting 48 keys. Number 50 gives slot 50 / 3 % 16 = 0 and kind 50 % 3 = 2, which
    // is "Text0" with "value 50"; number 2 wrote the same key before it.
    std::string slot = std::to_string(i / 3 % 16);
    switch (i % 3) {
        case 0: return {"Int" + slot, i};
        case 1: return {"Float" + slot, static_cast<float>(i)};
        default: return {"Text" + slot, "value " + std::to_string(i)};
    }
}

// Reads the key with the getter of the kind that was written. The result is a variant again, so
// comparing it with the write's value compares kind and value together.
Written Stored(const ProfileStore& store, const Write& w) {
    if (std::holds_alternative<int>(w.value)) return store.GetInt(w.key);
    if (std::holds_alternative<float>(w.value)) return store.GetFloat(w.key);
    return store.GetString(w.key);
}

// Repeats a kill and a reopen on one file, so the damage of one round would carry into the next.
// The writes follow from their numbers alone, which lets the parent rebuild the expected contents
// from the numbers the child sent.
TEST_F(ProfileStoreTest, KilledAtRandomPointsOfWriteBurstsTheProfileKeepsEveryWriteThatReturned) {
    const std::string path = File();
    // The fixed seed repeats the sequence of kill counts from run to run; the exact instant at
    // which the signal reaches the child still varies.
    std::mt19937 random(16);
    std::map<std::string, Write> lastReturned;  // by key: the last write that returned
    int next = 0;                               // the next write's number
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        int acks[2];
        ASSERT_EQ(pipe(acks), 0);
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Writes without end, telling each write's number once it has returned.
            close(acks[0]);
            auto store = ProfileStore::Open(path);
            for (int i = next;; ++i) {
                Apply(*store, BurstWrite(i));
                // The number is sent after Apply has returned and before the next write starts.
                // That order keeps the child at most one write ahead of what it has told. An int
                // is far below the size up to which pipe writes are atomic, so no number arrives
                // in halves.
                if (write(acks[1], &i, sizeof i) != sizeof i) _exit(1);
            }
        }
        // The parent must give up its own write end. Otherwise the reads below would not see the
        // end of the pipe after the child's death, and the draining loop would block forever.
        close(acks[1]);
        // Kill somewhere in the burst: after a random count of returned writes, while the child
        // is on its way through the next ones.
        const int killAfter = std::uniform_int_distribution<int>(0, 120)(random);
        // Starting at next - 1 means that nothing new has returned, so a kill before the first
        // number leaves the loop over new writes empty.
        int returned = next - 1, seen = 0, number = 0;
        while (seen < killAfter && read(acks[0], &number, sizeof number) == sizeof number) returned = number, ++seen;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
        // Every write that returned before the kill has told so by now.
        while (read(acks[0], &number, sizeof number) == sizeof number) returned = number;
        close(acks[0]);
        // Replays the returned writes in order, so a key written twice in this round ends with its
        // later value.
        for (int i = next; i <= returned; ++i) {
            Write w = BurstWrite(i);
            lastReturned.insert_or_assign(w.key, w);
        }
        next = returned + 1;

        // The file opens as a sound profile holding every returned write; only the write under
        // way at the kill may or may not have landed.
        auto store = OpenClean(path);
        // The write after the last reported one. With 52 as the last number received, next is 53
        // and write 53 is the one whose outcome is open.
        const Write inFlight = BurstWrite(next);
        // The values carry the write's number, so an older value under the same key is not
        // mistaken for this write.
        bool landed = Stored(*store, inFlight) == inFlight.value;
        // If the open write landed, its key holds the newer value and is left out of the
        // comparison; otherwise that key must still hold its previous returned value.
        for (const auto& [key, w] : lastReturned)
            if (!(landed && key == inFlight.key)) ASSERT_EQ(Stored(*store, w), w.value) << key;
        // A landed write joins the expected contents and its number is used up, so the next round
        // starts after it. The comma keeps both steps under the condition.
        if (landed) lastReturned.insert_or_assign(inFlight.key, inFlight), ++next;
    }
    EXPECT_GT(next, 100) << "the writers got some way";
}

TEST_F(ProfileStoreTest, AFailedWriteKeepsTheValueForThisRunAndSaysSo) {
    std::string path = File();
    OpenClean(path)->SetInt("Coin", 5);
    const std::string big(1 << 20, 'x');
    // A file size limit below the value's size makes the write fail as a full disk would.
    auto writeTooMuch = [&] {
        auto store = ProfileStore::Open(path);
        // The default action of SIGXFSZ ends the process. Ignored, it lets the oversized write
        // return an error that the store can report.
        signal(SIGXFSZ, SIG_IGN);
        // The limit is 64 KiB and the value is 1 MiB, sixteen times as much, so it cannot fit in
        // any file this process writes.
        rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        store->SetString("NamePlayer", big);
        // The big value must still be readable in this run although the file refused it, and the
        // earlier key must be unharmed.
        bool kept = store->GetString("NamePlayer") == big && store->GetInt("Coin") == 5;
        store.reset();
        std::exit(kept ? 0 : 1);
    };
    // EXPECT_EXIT runs the function in a child process, so the file limit and the ignored signal
    // do not reach the other tests. The text is looked for in the child's stderr.
    EXPECT_EXIT(writeTooMuch(), testing::ExitedWithCode(0), "could not store \"NamePlayer\"");
    // On disk the failed write left no trace: the name reads as unset and the older key is intact.
    ExpectReads(*OpenClean(path), {{"Coin", 5}, {"NamePlayer"}});
}

// --- Files that are not usable profiles ----------------------------------------------------------

struct BrokenCase {
    const char* name;
    std::function<void(const std::string& path)> make;
};

// Each entry puts something at the path that cannot be used as a profile. The name also serves as
// the name of the case's directory.
const BrokenCase brokenCases[] = {
    {"garbage bytes",
     [](const std::string& path) {
         std::string garbage;
         while (garbage.size() < 8192) garbage += "not a database, only bytes \x01\xfe ";
         WriteBytes(path, garbage);
     }},
    {"another program's SQLite database",
     [](const std::string& path) {
         RunSql(path, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('x', 1)");
     }},
    {"a profile of an unknown format",
     [](const std::string& path) {
         // The temporary store is closed at the end of this statement, before the plain connection
         // changes the version number of an otherwise valid profile.
         OpenClean(path)->SetInt("Coin", 5);
         RunSql(path, "PRAGMA user_version = 99");
     }},
    {"a profile with a damaged page",
     [](const std::string& path) {
         {
             // The inner scope closes the store, so its contents are in the main file before the
             // bytes are read and altered.
             auto store = OpenClean(path);
             for (int i = 0; i < 200; ++i) store->SetString("Key" + std::to_string(i), std::string(100, 'v'));
         }
         std::string bytes = ReadBytes(path);
         // The 200 values of 100 bytes take at least 20,000 bytes, above the 12,288 checked here,
         // so the overwritten range lies well inside the file.
         ASSERT_GT(bytes.size(), 3u * 4096);
         // Overwrites bytes 4096 to 8191. The first page with the file header stays intact, so the
         // file still looks like a database from its start.
         std::fill(bytes.begin() + 4096, bytes.begin() + 2 * 4096, '\xa5');  // the table's root page
         WriteBytes(path, bytes);
     }},
    {"a directory in its place", [](const std::string& path) { fs::create_directory(path); }},
};

TEST_F(ProfileStoreTest, ABrokenFileIsMovedAsideWithAMessageAndAFreshProfileWorks) {
    for (const BrokenCase& broken : brokenCases) {
        SCOPED_TRACE(broken.name);
        // With a directory of its own, each case finds no earlier broken file and must get the
        // suffix .broken-1.
        fs::create_directory(dir / broken.name);
        std::string path = (dir / broken.name / "profile.db").string();
        broken.make(path);
        // A directory has no bytes to compare; for the other cases this is the content that must
        // survive the move unchanged.
        std::string before = fs::is_regular_file(path) ? ReadBytes(path) : "";

        std::string message;
        auto store = ProfileStore::Open(path, &message);
        EXPECT_THAT(message, HasSubstr(path + ": "));
        EXPECT_THAT(message, HasSubstr("moved to " + path + ".broken-1"));
        EXPECT_THAT(message, Not(HasSubstr("\n")));
        ASSERT_TRUE(fs::exists(path + ".broken-1"));
        if (fs::is_regular_file(path + ".broken-1")) {
            EXPECT_EQ(ReadBytes(path + ".broken-1"), before);
        }

        EXPECT_EQ(store->Path(), path);
        EXPECT_EQ(store->GetInt("Coin"), 0);
        store->SetInt("Coin", 8);
        store.reset();
        // The replacement must be a real profile on disk: it opens without a message and still has
        // the value written before the close.
        EXPECT_EQ(OpenClean(path)->GetInt("Coin"), 8);
    }
}

TEST_F(ProfileStoreTest, ASecondBrokenFileDoesNotClobberTheFirst) {
    std::string path = File();
    WriteBytes(path, "first broken file");
    // The caller may pass no place for the message. The returned store is dropped at once, leaving
    // a fresh profile at the path for the next line to overwrite.
    ProfileStore::Open(path, nullptr);
    WriteBytes(path, "second broken file");
    std::string message;
    ProfileStore::Open(path, &message);
    EXPECT_THAT(message, HasSubstr("moved to " + path + ".broken-2"));
    EXPECT_EQ(ReadBytes(path + ".broken-1"), "first broken file");
    EXPECT_EQ(ReadBytes(path + ".broken-2"), "second broken file");
}

// After the kill the profile consists of two files, with the last write still in the journal. Both
// must move together, so that the old data stays complete and the new database does not start
// beside a foreign journal.
TEST_F(ProfileStoreTest, ABrokenFileTakesItsJournalAside) {
    std::string path = File();
    {
        auto store = OpenClean(path);
        for (int i = 0; i < 50; ++i) store->SetString("Key" + std::to_string(i), std::string(100, 'v'));
    }
    WriteThenGetKilled(path, [](ProfileStore& store) { store.SetInt("Coin", 7); });
    std::string bytes = ReadBytes(path);
    // An SQLite file begins with a header of 100 bytes; without it the file is not recognised as a
    // database.
    std::fill(bytes.begin(), bytes.begin() + 100, '\xa5');  // the file header
    WriteBytes(path, bytes);

    std::string message;
    auto store = ProfileStore::Open(path, &message);
    EXPECT_THAT(message, HasSubstr("moved to " + path + ".broken-1"));
    EXPECT_EQ(ReadBytes(path + ".broken-1"), bytes);
    EXPECT_TRUE(fs::exists(path + ".broken-1-wal"));
    // "Coin" was in the journal and "Key1" in the main file; neither may show up in the fresh
    // profile.
    ExpectReads(*store, {{"Coin"}, {"Key1"}});
    store->SetInt("Coin", 3);
    store.reset();
    EXPECT_EQ(OpenClean(path)->GetInt("Coin"), 3);
}

TEST_F(ProfileStoreTest, AFileLockedByAnotherProgramIsLeftInPlace) {
    std::string path = File();
    OpenClean(path)->SetInt("Coin", 5);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // The store keeps its file in WAL mode, where BEGIN EXCLUSIVE alone still lets others read.
    // The exclusive locking mode shuts them out as well.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
              SQLITE_OK);

    std::string message;
    auto store = ProfileStore::Open(path, &message);
    EXPECT_THAT(message, HasSubstr(path + ": "));
    EXPECT_THAT(message, HasSubstr("left in place"));
    EXPECT_FALSE(fs::exists(path + ".broken-1"));
    // The empty path shows that the store works in memory for this run, so the 6 written below
    // must not reach the locked file.
    EXPECT_EQ(store->Path(), "");
    store->SetInt("Coin", 6);
    EXPECT_EQ(store->GetInt("Coin"), 6);

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Once the other connection is closed, the file opens normally with the value from before the
    // lock.
    EXPECT_EQ(OpenClean(path)->GetInt("Coin"), 5);
}

TEST_F(ProfileStoreTest, APlaceWhereNoFileCanBeMadeGivesAProfileInMemory) {
    // A regular file stands where the path needs a directory. This fails even for a user whom
    // permissions would not stop.
    WriteBytes(dir / "plain", "a file, not a directory");
    std::string path = (dir / "plain" / "profile.db").string();
    std::string message;
    auto store = ProfileStore::Open(path, &message);
    EXPECT_THAT(message, HasSubstr(path + ": "));
    EXPECT_THAT(message, HasSubstr("in memory only"));
    EXPECT_EQ(store->Path(), "");
    store->SetString("NamePlayer", "Ana");
    EXPECT_EQ(store->GetString("NamePlayer"), "Ana");
}

// --- Where the profile lives ----------------------------------------------------------------------

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name(name) {
        // Copies the old value, because the pointer from getenv may not stay valid once the
        // variable is changed.
        if (const char* old = getenv(name)) previous = old;
        // No value removes the variable, while an empty string sets it to empty; the path test
        // needs to tell these two apart.
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedEnv() { previous ? setenv(name, previous->c_str(), 1) : unsetenv(name); }

private:
    // Keeps the pointer without a copy, so the name must outlive the object; the uses here pass
    // string literals.
    const char* name;
    std::optional<std::string> previous;
};

TEST_F(ProfileStoreTest, TheDefaultPathFollowsXdgDataHomeThenHome) {
    struct Case {
        std::optional<std::string> dataHome;
        std::string expected;
    };
    // An absolute XDG_DATA_HOME is used as it is. Unset, empty and relative values all lead to
    // .local/share under HOME.
    const Case cases[] = {
        {"/data/x", "/data/x/vornhelm/profile.db"},
        {std::nullopt, "/home/a/.local/share/vornhelm/profile.db"},
        {"", "/home/a/.local/share/vornhelm/profile.db"},
        {"relative/x", "/home/a/.local/share/vornhelm/profile.db"},
    };
    ScopedEnv home("HOME", "/home/a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataHome.value_or("(unset)"));
        // Lives for one turn of the loop, so the variable is restored before the next case sets
        // its own.
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(ProfileStore::DefaultPath(), c.expected);
    }
}

TEST_F(ProfileStoreTest, OpeningCreatesMissingDirectories) {
    ScopedEnv dataHome("XDG_DATA_HOME", (dir / "data").string());
    OpenClean(ProfileStore::DefaultPath())->SetInt("Coin", 1);
    // Neither "data" nor "vornhelm" existed before, so opening had to create two levels of
    // directories.
    EXPECT_TRUE(fs::is_regular_file(dir / "data" / "vornhelm" / "profile.db"));
}

}  // namespace
}  // namespace vh
