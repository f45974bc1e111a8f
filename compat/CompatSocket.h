// Host datagram sockets: IPv4 UDP behind small numbered handles, with error numbers in the
// Winsock numbering the engine reports. This is the only code that talks to the host's
// socket interface.
//
// Each handle is served by the backend chosen when it is made:
//   - real UDP (the default): non-blocking, broadcast allowed, and the bound address read back
//     after binding, so binding port 0 reports the port the host gave;
//   - the in-memory link: a process-wide port table, datagrams delivered at (clock + link
//     delay), address-in-use on a taken port and would-block on an empty queue, for tests that
//     must not depend on the host's network;
//   - either of them under the impairment layer: datagrams taken off the inner backend are
//     dropped, duplicated, delayed, reordered, truncated or bit-flipped by the layer's own
//     seeded generator, so one seed repeats its pattern.
// The clock of delays is the caller's (CSSetClock), never read here, so a test can drive it.
//
// With ZARNITH_NET_LOOPBACK_ONLY=1 in the environment every send outside 127.0.0.0/8 is
// refused and logged, whatever the backend: tests never reach a real network.
//
// Addresses are the 16-byte IPv4 record the engine compares and prints: family 2, port and
// address in network byte order, 8 zero bytes.
#pragma once

#include <cstdint>

typedef uint64_t CSSocket;
const CSSocket CS_INVALID_SOCKET = ~CSSocket(0);
const int CS_SOCKET_ERROR = -1;

// Error numbers, Winsock's.
enum ECSError
{
  ECSE_None = 0,
  ECSE_AccessDenied = 10013,
  ECSE_Fault = 10014,
  ECSE_InvalidArgument = 10022,
  ECSE_WouldBlock = 10035,
  ECSE_NotSocket = 10038,
  ECSE_MessageSize = 10040,
  ECSE_AddressInUse = 10048,
  ECSE_AddressNotAvailable = 10049,
  ECSE_NetworkDown = 10050,
  ECSE_NetworkUnreachable = 10051,
  ECSE_ConnectionReset = 10054,
  ECSE_NoBuffers = 10055,
  ECSE_NotInitialised = 10093,
};

#pragma pack(push, 1)
struct CSAddress
{
  uint16_t mFamily;     // 2
  uint16_t mPort;       // network byte order
  uint8_t mAddress[4];  // network byte order
  uint8_t mZero[8];
};
#pragma pack(pop)
static_assert(sizeof(CSAddress) == 16, "the IPv4 socket address is 16 bytes");

// A CSAddress of family 2 for a host-order address (0x7F000001 is 127.0.0.1) and port.
CSAddress CSMakeAddress(uint32_t inHostOrderAddress, uint16_t inPort);
uint16_t CSGetPort(const CSAddress& inAddress);
uint32_t CSGetHostOrderAddress(const CSAddress& inAddress);

enum ECSBackend
{
  ECSB_UDP = 0,
  ECSB_Memory = 1,
};

// Counted start and stop of the socket layer. The last stop closes every open handle. Every
// other call fails with ECSE_NotInitialised while the layer is stopped. CSStartup takes the
// impairment of sockets made from then on from ZARNITH_NET_IMPAIR (a bad text is logged and
// ignored).
bool CSStartup();
void CSCleanup();

// The backend of the sockets made from now on.
void CSSetBackend(ECSBackend inBackend);
ECSBackend CSGetBackend();

// The impairment of sockets made from now on: a text of key=value pairs split by ',':
//   loss, dup, reorder, truncate, flip: chances in [0, 1] per datagram;
//   delay, jitter, window: seconds >= 0 (every datagram is held delay plus up to jitter; a
//     reordered one up to window more, so later ones overtake it; window defaults to 0.05);
//   span: a count of datagrams, 0 to 1024 (default 0). When above 0, a reordered datagram is
//     held instead until 1 to span later ones have arrived, so no datagram is overtaken by
//     more than span others; should no more come, it is let go after window seconds;
//   seed: the generator's start, an integer (default 1).
// Empty text (or null) turns impairment off. A bad text changes nothing and returns false.
bool CSSetImpairment(const char* inSpec);

struct CSImpairment
{
  double mLoss = 0, mDuplicate = 0, mReorder = 0, mTruncate = 0, mFlip = 0;
  double mDelay = 0, mJitter = 0, mWindow = 0.05;
  uint32_t mSpan = 0;
  uint64_t mSeed = 1;
};
// Parses an impairment text; false (and outSpec untouched) on an unknown key, a missing or
// malformed value, a value out of range, or a text of more than 1024 characters.
bool CSParseImpairment(const char* inSpec, CSImpairment* outSpec);

// The in-memory link: the delay of every datagram, and how many datagrams a socket's queue
// holds before further sends to it fail with would-block.
void CSSetMemoryLink(double inDelaySeconds, int inQueueLimit);
// Empties the link: every memory socket is closed and the port table cleared.
void CSResetMemoryLink();

// The clock of delays, in seconds; null restores the default (the host's monotonic clock).
typedef double (*CSClockFunction)();
void CSSetClock(CSClockFunction inNow);

// Where the layer's own lines go (refused sends, bad impairment texts); null restores the
// default, standard error.
typedef void (*CSLogFunction)(const char* inLine);
void CSSetLogFunction(CSLogFunction inLog);

// Whether ZARNITH_NET_LOOPBACK_ONLY is set to 1.
bool CSIsLoopbackOnly();

// A datagram socket (IPv4, UDP) on the current backend, or CS_INVALID_SOCKET.
CSSocket CSCreateDatagramSocket();
// Results: 0 on success, CS_SOCKET_ERROR with the error for CSGetLastError.
int CSClose(CSSocket inSocket);
int CSSetNonBlocking(CSSocket inSocket, bool inNonBlocking);
int CSSetBroadcast(CSSocket inSocket, bool inBroadcast);
int CSBind(CSSocket inSocket, const CSAddress& inAddress);
// The address the socket is bound to (its port as the host gave it).
int CSGetBoundAddress(CSSocket inSocket, CSAddress* outAddress);
// Bytes sent, or CS_SOCKET_ERROR.
int CSSendTo(CSSocket inSocket, const void* inData, int inSize, const CSAddress& inTo);
// Bytes received, or CS_SOCKET_ERROR (ECSE_WouldBlock when nothing is waiting). A datagram
// longer than the buffer fills it, loses the rest and reports ECSE_MessageSize.
int CSReceiveFrom(CSSocket inSocket, void* outData, int inSize, CSAddress* outFrom);
// The error of the last failed call on this thread.
int CSGetLastError();

// One IPv4 interface of the host.
enum ECSInterfaceFlags
{
  ECSIF_Up = 1,
  ECSIF_Broadcast = 2,
  ECSIF_Loopback = 4,
};
struct CSInterface
{
  uint32_t mFlags;
  CSAddress mAddress;
  CSAddress mBroadcast;
  CSAddress mNetmask;
};
// Up to inMax IPv4 interfaces in the host's order; the count, or CS_SOCKET_ERROR.
int CSGetInterfaces(CSInterface* outInterfaces, int inMax);

// The dotted IPv4 text as the host's classic parser reads it, in network byte order; all bits
// set when the text is not an address (which is also what "255.255.255.255" gives).
uint32_t CSParseIPv4(const char* inText);
