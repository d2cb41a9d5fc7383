#pragma once
// Constants both ends of the room service agree on: the protocol version, the channels, the
// layout of networked-object ids and the hard bounds of every field on the wire.
#include <cstddef>
#include <cstdint>

namespace vh::protocol {

// Sent as the transport's connect data; a server refuses any other value.
constexpr uint32_t kProtocolVersion = 2;

// The port of `vornhelm-server` and of the embedded server unless configured otherwise.
constexpr uint16_t kDefaultPort = 47123;

// Operations, remote calls, spawns and destroys: reliable and ordered.
constexpr uint8_t kReliableChannel = 0;
// State streams: unreliable, sequenced (a late packet is dropped, never delivered out of order).
constexpr uint8_t kStreamChannel = 1;
constexpr uint8_t kChannelCount = 2;

// Object ids. Actor a allocates ids in [a * kIdsPerActor, (a + 1) * kIdsPerActor); the room's
// own range [0, kIdsPerActor) holds the scene objects' fixed ids [1, kSceneIdEnd) and, above
// them, the ids the master client allocates for room objects. 0 is never an object id.
constexpr int32_t kIdsPerActor = 100000;
constexpr int32_t kSceneIdEnd = 1000;
constexpr int32_t kMaxActorNumber = INT32_MAX / kIdsPerActor - 1;
// The owner field of a room object (spawned by the master, kept when any player leaves).
constexpr int32_t kRoomOwner = 0;

// Scene objects are built with the scene on every client; their ids are fixed by the scene.
constexpr bool IsSceneId(int32_t id) { return id >= 1 && id < kSceneIdEnd; }

// Field bounds: a read that finds a longer or larger value fails.
constexpr size_t kMaxVersionLength = 32;
constexpr size_t kMaxNameLength = 64;        // template names, remote-call names, room names
constexpr size_t kMaxStringLength = 256;     // string values
constexpr size_t kMaxPropertyKeyLength = 32;
constexpr size_t kMaxProperties = 8;
constexpr size_t kMaxArguments = 16;         // values of one remote call
constexpr size_t kMaxStreamValues = 32;      // values of one object's stream packet
constexpr uint8_t kMaxViewsPerObject = 16;   // networked views of one spawned template
constexpr size_t kMaxRoomPlayers = 255;      // the player count fits one byte
constexpr size_t kMaxPacketBytes = 4096;     // no message encodes or decodes larger

}  // namespace vh::protocol
