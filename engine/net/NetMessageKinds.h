// Every network message kind of the engine and the game: the byte that starts a message's data
// on a channel. The numbers are one space across all channels: an object's channel hands the
// kinds it does not read to the engine object (ZONetworkObject::ReceivePacket), so one number
// means one message wherever it arrives. The game (velmora) has no kinds of its own: the one it
// reads, SECTOR_WAS_LOADED, is sent by the engine, so it is declared here with the rest.
//
// Each line: what follows the kind byte, then the file that reads it, whose top comment holds
// the detailed format. Multi-byte values are in the sender's byte order; a string is i32 n, then
// n bytes (-n: n UTF-16 units). Numbers not listed are free.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// u32 mark PKT_ZARNITH_BOM, u8 invited, u32 join cookie (0 until the host sent one).
// engine/session/HostingJoining.cpp
inline constexpr uint8 PKT_TYPE_HELLO = 0;
// string path, member record (i32 count, per member u32 index and body); editor only.
// engine/session/EngineNetworking.cpp
inline constexpr uint8 PKT_TYPE_UPDATE_OBJECT_BY_NAME = 1;
// u32 mark, u32 parity, string sector name, server-info block. engine/session/HostingJoining.cpp
inline constexpr uint8 PKT_TYPE_LOAD_SECTOR = 2;
// Nothing; client to host. velmora/rules/SkirmishGameLogic.cpp (the game logic's
// HandleSessionPacket, which sees channel-0 packets first)
inline constexpr uint8 PKT_TYPE_SECTOR_WAS_LOADED = 3;
// u16 channel ID, u16 template container index, u16 row, entity placement, i32 count and
// members; on channel 0. engine/net/NetworkObject.cpp (ZONetworkObject::ReceiveCreate)
inline constexpr uint8 PKT_TYPE_OBJECT_CREATE = 4;
// f32 time, u8 loss, f32 latency, f32 game time; any channel, consumed by the connection.
// engine/net/NetConnection.cpp
inline constexpr uint8 PKT_TYPE_PING = 5;
// f32 the ping's time, u8 loss; any channel, consumed by the connection.
// engine/net/NetConnection.cpp
inline constexpr uint8 PKT_TYPE_PONG = 6;
// u32 n, n x u32 avatar channel index. engine/session/EngineNetworking.cpp
inline constexpr uint8 PKT_TYPE_VOIP_HELLO = 7;
// u32 the host's join cookie (never 0); host to a joiner whose HELLO it has not yet proven.
// engine/session/HostingJoining.cpp
inline constexpr uint8 PKT_TYPE_JOIN_COOKIE = 8;
// u32 next host's avatar channel, u32 n, n x (u16 first, u16 extra).
// engine/session/HostMigration.cpp
inline constexpr uint8 PKT_TYPE_NEW_HOST = 9;
// i32 count, per member u32 index and body; on the object's channel.
// engine/net/NetworkObject.cpp
inline constexpr uint8 PKT_TYPE_OBJECT_MEMBERS = 10;
// u32 function index, parameter record; on the object's channel, reliable.
// engine/net/NetworkObject.cpp
inline constexpr uint8 PKT_TYPE_OBJECT_CALL = 11;
// u32 n, n bytes for the platform. engine/session/EngineNetworking.cpp
inline constexpr uint8 PKT_TYPE_MIGRATE_SESSION = 12;
// f32 x, f32 y, u16 yaw, heading, speed, desired heading, desired speed, desired yaw; on the
// entity's channel, unreliable. engine/world/Entities.cpp (ReadPeriodicReplicationData). A ship's:
// i16 x, y, u16 heading, speed, u8 desired yaw and health, yaw, flags, u16 homing channel, u8 aim
// (not for bombers). velmora/ships/ShipReplication.cpp
inline constexpr uint8 PKT_TYPE_ENTITY_MOVEMENT = 13;
// The entity class's own; on the entity's channel. engine/net/NetworkObject.cpp hands it
// whole to ZONetworkObject::HandleEntityMessage14 (no class reads it)
inline constexpr uint8 PKT_TYPE_ENTITY_MESSAGE_14 = 14;
// As 14, to HandleEntityMessage15. engine/net/NetworkObject.cpp
inline constexpr uint8 PKT_TYPE_ENTITY_MESSAGE_15 = 15;
// u32 n, n x (string container name, u32 CRC); under 1000 bytes each.
// engine/session/EngineNetworking.cpp
inline constexpr uint8 PKT_TYPE_LEVEL_REQUIREMENTS = 16;
// u32 0. engine/session/HostingJoining.cpp
inline constexpr uint8 PKT_TYPE_END_LEVEL_REQUIREMENTS = 17;
// u32 entity index, u32 channel index. engine/session/EngineNetworking.cpp
inline constexpr uint8 PKT_TYPE_ENTITY_NETCHANNEL = 18;
// i32 ticket length n, n ticket bytes; client to host. engine/session/EngineNetworking.cpp
// routes it to the profile manager (windows/online/SteamProfileManager.cpp).
inline constexpr uint8 PKT_TYPE_PLATFORM_AUTH_19 = 19;
// i32 approved (1 accepted, 0 refused); host to client. Routed as kind 19.
inline constexpr uint8 PKT_TYPE_PLATFORM_AUTH_20 = 20;
// The platform's own. engine/platform/PlatformProfileManager.h (HandlePlatformPacket, through
// engine/session/EngineNetworking.cpp)
inline constexpr uint8 PKT_TYPE_PROFILE_MANAGER = 26;
// string the sector the host loads next. engine/session/SessionEnd.cpp
inline constexpr uint8 PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER = 32;
// Nothing. engine/session/EngineNetworking.cpp
inline constexpr uint8 PKT_TYPE_PLEASE_DC_ME = 33;
// u32 channel indices (at most 294), u32 0xFFFFFFFF. engine/session/EngineNetworking.cpp
inline constexpr uint8 PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS = 34;
// Nothing. engine/session/EngineNetworking.cpp
inline constexpr uint8 PKT_TYPE_GAME_FULL = 35;

// The session kinds only the host sends: a client takes them only from the host's side
// (engine/session/EngineNetworking.cpp refuses them from anyone else).
constexpr bool ZFIsHostOnlyKind(uint8 inKind)
{
  switch (inKind)
  {
    case PKT_TYPE_LOAD_SECTOR:
    case PKT_TYPE_JOIN_COOKIE:
    case PKT_TYPE_OBJECT_CREATE:
    case PKT_TYPE_LEVEL_REQUIREMENTS:
    case PKT_TYPE_END_LEVEL_REQUIREMENTS:
    case PKT_TYPE_ENTITY_NETCHANNEL:
    case PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER:
    case PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS:
    case PKT_TYPE_GAME_FULL:
      return true;
    default:
      return false;
  }
}
