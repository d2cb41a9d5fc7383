// The wire protocol: every message reads back what was written, and no damaged or hostile
// packet decodes.
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "protocol/Messages.h"
#include "protocol/ObjectTable.h"
#include "protocol/Protocol.h"

namespace vh::protocol {
namespace {

// One sample of every message with fields away from their defaults, as encoded bytes and a
// decoder that reports whether the bytes read back to the sample.
struct Sample {
    std::string name;
    std::vector<uint8_t> bytes;
    std::function<bool(std::span<const uint8_t>)> decodesToSample;
};

// Builds a sample from one message. The lambda keeps its own copy of the message, so the check
// still works after the argument is gone, and it passes only when decoding succeeds and the result
// equals that copy.
template <class M>
Sample Make(const M& message) {
    Sample s{std::string(ToString(M::kType)), {}, [message](std::span<const uint8_t> b) {
                 M decoded;
                 return Decode(b, decoded) && decoded == message;
             }};
    EXPECT_TRUE(Encode(message, s.bytes)) << s.name;
    return s;
}

std::vector<Sample> Samples() {
    Properties props = {{"VornhelmTypeGame0SizeRoom2", Value{std::string("VornhelmTypeGame0SizeRoom2")}},
                        {"level", Value{int32_t{-3}}}};
    // Integer, float, bool, string, both vectors and the quaternion travel together in one
    // argument list, so a value read with the wrong size would shift those after it and break the
    // comparison.
    std::vector<Value> everyKind = {int32_t{-7},           2.5f,
                                    true,                  std::string("Ann"),
                                    WireVector2{1, -2},    WireVector3{1, 2, 3},
                                    WireQuaternion{0, 0.7071f, 0, 0.7071f}};
    // The list is kept by hand, as is the chain in DecodesAsAnyMessage. A new message type has to
    // be added to both, or the round trip, truncation and damage tests pass without ever touching
    // it.
    return {
        Make(Hello{"1.6"}),
        Make(Welcome{}),
        Make(JoinLobby{}),
        Make(LobbyJoined{}),
        Make(JoinRandomRoom{props, 2, MatchmakingMode::Serial}),
        Make(CreateRoom{4, props, {"VornhelmTypeGame0SizeRoom2"}}),
        Make(RequestFailed{MessageType::CreateRoom, RoomError::RoomLimitReached}),
        Make(JoinedRoom{"Room7", 3, 1, 4, false, props, {1, 3}}),
        Make(PlayerChange{PlayerChange::Kind::MasterSwitched, 2}),
        Make(RoomOpen{false}),
        Make(Spawn{2, 200000, 2, "Gameplay1/Gameplay1Player5", {1, 2, 3}, {0, 1, 0, 0}}),
        Make(Destroy{200000}),
        Make(Rpc{200000, "SetIDStartPositionAndSkin", true, everyKind}),
        Make(StateStream{200000, everyKind}),
    };
}

template <class M>
bool DecodesAs(std::span<const uint8_t> bytes) {
    M message;
    return Decode(bytes, message);
}

bool DecodesAsAnyMessage(std::span<const uint8_t> bytes) {
    // The chain stops at the first decoder that accepts, so a false result means that all fourteen
    // refused the bytes. Tests of damaged packets need this, because a changed type byte could
    // turn a packet into a valid message of another type.
    return DecodesAs<Hello>(bytes) || DecodesAs<Welcome>(bytes) || DecodesAs<JoinLobby>(bytes) ||
           DecodesAs<LobbyJoined>(bytes) || DecodesAs<JoinRandomRoom>(bytes) || DecodesAs<CreateRoom>(bytes) ||
           DecodesAs<RequestFailed>(bytes) || DecodesAs<JoinedRoom>(bytes) || DecodesAs<PlayerChange>(bytes) ||
           DecodesAs<RoomOpen>(bytes) || DecodesAs<Spawn>(bytes) || DecodesAs<Destroy>(bytes) ||
           DecodesAs<Rpc>(bytes) || DecodesAs<StateStream>(bytes);
}

TEST(ProtocolTest, EveryMessageReadsBackWhatWasWritten) {
    for (const Sample& s : Samples()) EXPECT_TRUE(s.decodesToSample(s.bytes)) << s.name;
}

TEST(ProtocolTest, EveryTruncationAndAnyTrailingByteFailToDecode) {
    for (const Sample& s : Samples()) {
        // Cuts run from the empty packet up to one byte short of the whole, so each field boundary
        // and each position inside a field is tried as an end.
        for (size_t length = 0; length < s.bytes.size(); ++length)
            EXPECT_FALSE(s.decodesToSample(std::span(s.bytes).first(length))) << s.name << " cut to " << length;
        std::vector<uint8_t> longer = s.bytes;
        longer.push_back(0);
        EXPECT_FALSE(s.decodesToSample(longer)) << s.name << " with a trailing byte";
    }
}

TEST(ProtocolTest, OutOfBoundsFieldsAreRefusedWhenWriting) {
    std::vector<uint8_t> bytes;
    // One past the limit, the smallest count that must be refused; the other size checks below use
    // the same limit plus one. The values themselves are valid, so only their number can cause the
    // refusal.
    std::vector<Value> tooMany(kMaxArguments + 1, Value{int32_t{1}});
    EXPECT_FALSE(Encode(Rpc{200000, "SyncScore", false, {Value{NAN}}}, bytes)) << "NaN";
    EXPECT_FALSE(Encode(Rpc{200000, "SyncScore", false, {Value{INFINITY}}}, bytes)) << "infinity";
    EXPECT_FALSE(Encode(Rpc{200000, "SyncScore", false, tooMany}, bytes)) << "too many arguments";
    EXPECT_FALSE(Encode(Rpc{200000, "", false, {}}, bytes)) << "empty name";
    EXPECT_FALSE(Encode(Rpc{0, "SyncScore", false, {}}, bytes)) << "id 0";
    EXPECT_FALSE(Encode(Rpc{200000, std::string(kMaxNameLength + 1, 'x'), false, {}}, bytes)) << "long name";
    EXPECT_FALSE(Encode(Rpc{200000, "Name", false, {Value{std::string(kMaxStringLength + 1, 'x')}}}, bytes))
        << "long string";
    EXPECT_FALSE(Encode(Spawn{2, 200000, 0, "Gun", {}, {}}, bytes)) << "no views";
    EXPECT_FALSE(Encode(Spawn{2, 200000, kMaxViewsPerObject + 1, "Gun", {}, {}}, bytes)) << "too many views";
    EXPECT_FALSE(Encode(Spawn{2, 200000, 1, "Gun", {NAN, 0, 0}, {}}, bytes)) << "NaN position";
    EXPECT_FALSE(Encode(Hello{std::string(kMaxVersionLength + 1, '1')}, bytes)) << "long version";
    EXPECT_FALSE(Encode(CreateRoom{0, {}, {}}, bytes)) << "room of 0";
    EXPECT_FALSE(Encode(CreateRoom{2, {{"k", Value{1}}, {"k", Value{2}}}, {}}, bytes)) << "duplicate keys";
    EXPECT_FALSE(Encode(StateStream{5, std::vector<Value>(kMaxStreamValues + 1, Value{true})}, bytes))
        << "too many stream values";
}

// Damage a valid packet at one byte and check it no longer decodes.
TEST(ProtocolTest, HostileFieldValuesFailToDecode) {
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
    };
    auto encoded = [](const auto& message) {
        std::vector<uint8_t> bytes;
        Encode(message, bytes);
        return bytes;
    };
    // Takes the packet by value, so one encoded packet can serve several cases. It overwrites in
    // place and never grows the buffer: the offset plus the patch length must stay within the
    // packet.
    auto patched = [](std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> with) {
        std::memcpy(bytes.data() + at, with.data(), with.size());
        return bytes;
    };
    // Rpc layout: type, id (4), name length (2), name, kept, count (2), then kind + value.
    std::vector<uint8_t> floatRpc = encoded(Rpc{200000, "F", false, {Value{1.0f}}});
    // The sum is 11: the type is byte 0, the id 1 to 4, the name length 5 and 6, "F" 7, the kept
    // flag 8 and the count 9 and 10. The kind is therefore byte 11 and the float starts at 12. A
    // change to the layout or to the name's length moves both.
    size_t kindAt = 1 + 4 + 2 + 1 + 1 + 2;
    // A quiet NaN: all exponent bits set and a nonzero fraction. It is patched in as raw bytes
    // because Encode refuses to write a NaN.
    uint32_t nanBits = 0x7fc00000;
    std::vector<uint8_t> nan(4);
    std::memcpy(nan.data(), &nanBits, 4);
    std::vector<uint8_t> twoBool = encoded(RoomOpen{true});
    // Patched numbers are low byte first: {16, 0} claims 16 characters where "1.6" has three, and
    // {0, 0, 0, 0x80} sets the sign bit of the id. The duplicate key offset adds up to 14: type
    // and room size (2), property count (2), first key length (2), "a" (1), its integer value with
    // kind (5), second key length (2). Byte 14 is thus the "b" that becomes a second "a".
    std::vector<Case> cases = {
        {"unknown value kind", patched(floatRpc, kindAt, {kValueKindCount})},
        {"NaN float", patched(floatRpc, kindAt + 1, nan)},
        {"bool of 2", patched(twoBool, 1, {2})},
        {"unknown message type", patched(twoBool, 0, {kMessageTypeEnd})},
        {"type 0", patched(twoBool, 0, {0})},
        {"string length past the end", patched(encoded(Hello{"1.6"}), 1, {16, 0})},
        {"string longer than allowed", patched(encoded(Hello{"1.6"}), 1, {kMaxVersionLength + 1, 0})},
        {"negative object id", patched(encoded(Destroy{5}), 1, {0, 0, 0, 0x80})},
        {"failure for a request that cannot fail",
         patched(encoded(RequestFailed{MessageType::JoinRandomRoom, RoomError::NoMatchingRoom}), 1,
                 {static_cast<uint8_t>(MessageType::Hello)})},
        {"duplicate property keys",
         patched(encoded(CreateRoom{2, {{"a", Value{1}}, {"b", Value{1}}}, {}}), 2 + 2 + 2 + 1 + 5 + 2, {'a'})},
    };
    for (const Case& c : cases) EXPECT_FALSE(DecodesAsAnyMessage(c.packet)) << c.what;
}

// Random buffers with valid type bytes through every decoder: none may crash, assert or read
// out of bounds (the sanitizers of the test build watch every read).
TEST(ProtocolTest, RandomBytesAreReadSafely) {
    // The fixed seed gives the same buffers on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Lengths are 1 to 64; never zero, because the type byte is written into the first element
        // below.
        std::vector<uint8_t> bytes(1 + random() % 64);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        // Yields 1 to kMessageTypeEnd - 1, leaving out the two type values the test above expects
        // to be refused, so that decoding can get past the type byte.
        bytes[0] = static_cast<uint8_t>(1 + random() % (kMessageTypeEnd - 1));
        // The result is ignored on purpose: random bytes may happen to form a valid message.
        DecodesAsAnyMessage(bytes);
    }
}

TEST(ObjectTableTest, IdRangesBelongToTheirOwners) {
    // Actor 2 owns the ids from 2 * kIdsPerActor to 3 * kIdsPerActor - 1, and every view of an
    // object has to fit in there. Two views starting at the last id but one just fit; starting at
    // the last id, the second view would be actor 3's first id.
    EXPECT_TRUE(ObjectTable::InOwnerRange(2, 2 * kIdsPerActor, 1));
    EXPECT_TRUE(ObjectTable::InOwnerRange(2, 3 * kIdsPerActor - 2, 2));
    EXPECT_FALSE(ObjectTable::InOwnerRange(2, 3 * kIdsPerActor - 1, 2)) << "last view spills into actor 3";
    EXPECT_FALSE(ObjectTable::InOwnerRange(2, 2 * kIdsPerActor - 1, 1)) << "actor 1's last id";
    EXPECT_TRUE(ObjectTable::InOwnerRange(kRoomOwner, kSceneIdEnd, 1));
    EXPECT_FALSE(ObjectTable::InOwnerRange(kRoomOwner, kSceneIdEnd - 1, 1)) << "scene ids are fixed";
    EXPECT_FALSE(ObjectTable::InOwnerRange(kMaxActorNumber + 1, kIdsPerActor, 1));
}

TEST(ObjectTableTest, ViewsAreFoundAndFreeIdsSkipTakenOnesAndWrapAround) {
    ObjectTable table;
    int32_t base = 2 * kIdsPerActor;
    table.Add({base, 2, 3});  // views base .. base + 2
    EXPECT_EQ(table.FindView(base + 2)->id, base);
    EXPECT_EQ(table.FindView(base + 3), nullptr);
    // Two views from base - 1 would also need base, which is taken, so a free first id is not
    // enough.
    EXPECT_FALSE(table.IsFree(base - 1, 2));
    // The search starts at base and passes the block's three ids, base to base + 2.
    EXPECT_EQ(table.FreeId(2, 1, base), base + 3);
    // Near the top of the range the search wraps to the bottom, past the taken block.
    int32_t top = 3 * kIdsPerActor - 1;
    // Takes the very last id of actor 2's range, so that no pair of ids is left at the top.
    table.Add({top, 2, 1});
    // The pair top - 1 and top fails because top is taken, and a pair from top would leave the
    // range. The search goes on at base, passes the three taken ids and finds base + 3 and base +
    // 4 free.
    EXPECT_EQ(table.FreeId(2, 2, top - 1), base + 3);
    EXPECT_EQ(table.RemoveOwnedBy(2), (std::vector<int32_t>{base, top}));
    EXPECT_EQ(table.Size(), 0u);
}

TEST(ObjectTableTest, ObjectsAddedInAnyOrderAreFoundByEachOfTheirViews) {
    // Owners join and spawn in any order; each object is found by every view it holds and by no
    // other, also after objects around it left.
    ObjectTable table;
    // Each entry is first id, owner and view count. Owners and ids are deliberately unsorted, and
    // each block is followed by at least one unused id, which the check past its end relies on:
    // actor 1 holds kIdsPerActor and then + 2 to + 4, leaving + 1 empty.
    const std::vector<ObjectTable::Entry> spawned{
        {3 * kIdsPerActor + 10, 3, 2}, {kIdsPerActor, 1, 1}, {kSceneIdEnd, kRoomOwner, 4},
        {3 * kIdsPerActor, 3, 1},      {kIdsPerActor + 2, 1, 3}, {2 * kIdsPerActor + 5, 2, 1}};
    for (const auto& entry : spawned) table.Add(entry);
    EXPECT_TRUE(table.Remove(kIdsPerActor));
    EXPECT_FALSE(table.Remove(kIdsPerActor)) << "already removed";
    // This id is the middle view of the object at kIdsPerActor + 2. Views can be looked up, but
    // removal takes only the first id, and the loop below confirms that the object is still whole.
    EXPECT_FALSE(table.Remove(kIdsPerActor + 3)) << "a view, not an object's first id";
    for (const auto& entry : spawned) {
        bool removed = entry.id == kIdsPerActor;
        EXPECT_EQ(table.Find(entry.id) != nullptr, !removed) << entry.id;
        for (int view = 0; view < entry.viewCount; ++view) {
            const ObjectTable::Entry* found = table.FindView(entry.id + view);
            if (removed) {
                EXPECT_EQ(found, nullptr) << entry.id;
            } else {
                ASSERT_NE(found, nullptr) << entry.id + view;
                EXPECT_EQ(found->id, entry.id);
                EXPECT_EQ(found->owner, entry.owner);
            }
        }
        // The id just after a block must not be credited to the object before it, whether that
        // object is still there or was removed.
        EXPECT_EQ(table.FindView(entry.id + entry.viewCount), nullptr) << "past " << entry.id;
    }
    // The ids come back in ascending order although + 10 was added first. Of six objects one was
    // removed by id and two go here, which leaves three.
    EXPECT_EQ(table.RemoveOwnedBy(3), (std::vector<int32_t>{3 * kIdsPerActor, 3 * kIdsPerActor + 10}));
    EXPECT_EQ(table.Size(), 3u);
}

}  // namespace
}  // namespace vh::protocol
