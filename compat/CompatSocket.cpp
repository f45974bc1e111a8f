// Datagram sockets on BSD sockets, the in-memory link and the impairment layer. One lock
// guards the handle table and the link, taken once at every entry point: sockets are a
// main-thread service, the lock only keeps a stray second thread from corrupting the tables.
#include "compat/CompatSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Largest UDP payload over IPv4: 65535 minus a 20-byte IP header and an 8-byte UDP header. The
// memory link refuses more, and the impairment layer sizes its read buffer with it so that a whole
// datagram fits.
const int kMaxDatagram = 65507;
const uint16_t kFirstEphemeralPort = 49152;
const int kReceiveBufferBytes = 4 << 20;

// Per thread, so a failure on one thread does not replace the code another is about to read.
// Success does not clear it, and a successful impaired receive may even overwrite it through its
// inner socket, so read it only after a call has failed.
thread_local int tLastError = 0;

// Stores the code and returns CS_SOCKET_ERROR, so a failing path is a single return.
// CSCreateDatagramSocket, which has another failure value, uses it for the store alone.
int Fail(int inError)
{
  tLastError = inError;
  return CS_SOCKET_ERROR;
}

int FromErrno(int inErrno)
{
  switch (inErrno)
  {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Compiled only where the two codes differ; with equal values this would be a duplicate case
    // label.
    case EWOULDBLOCK:
#endif
      return ECSE_WouldBlock;
    case EADDRINUSE:
      return ECSE_AddressInUse;
    case EACCES:
    case EPERM:
      return ECSE_AccessDenied;
    case EMSGSIZE:
      return ECSE_MessageSize;
    case EADDRNOTAVAIL:
      return ECSE_AddressNotAvailable;
    case ENETUNREACH:
    case EHOSTUNREACH:
      return ECSE_NetworkUnreachable;
    case ENETDOWN:
      return ECSE_NetworkDown;
    case ECONNREFUSED:
    case ECONNRESET:
      return ECSE_ConnectionReset;
    case ENOBUFS:
    case ENOMEM:
      return ECSE_NoBuffers;
    case EBADF:
    case ENOTSOCK:
      return ECSE_NotSocket;
    case EFAULT:
      return ECSE_Fault;
    // Every errno not listed above ends here, so EINTR, for one, is reported as an invalid
    // argument.
    default:
      return ECSE_InvalidArgument;
  }
}

double HostSeconds()
{
  // The monotonic clock does not jump when the wall time is set, which would release or hold back
  // delayed datagrams. 2 s and 500000000 ns give 2.5.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void LogToStandardError(const char* inLine)
{
  std::fprintf(stderr, "%s\n", inLine);
}

sockaddr_in ToHost(const CSAddress& inAddress)
{
  sockaddr_in host{};
  host.sin_family = AF_INET;
  // No htons here: CSAddress already keeps its port and address bytes in network order, so both
  // are copied as they are.
  host.sin_port = inAddress.mPort;
  std::memcpy(&host.sin_addr, inAddress.mAddress, 4);
  return host;
}

CSAddress FromHost(const sockaddr_in& inHost)
{
  CSAddress address{};
  address.mFamily = 2;
  address.mPort = inHost.sin_port;
  std::memcpy(address.mAddress, &inHost.sin_addr, 4);
  return address;
}

// One datagram in flight, used by the memory link's queues and by the impairment layer's pending
// list. mDueTime is in seconds of the layer's clock. mOrder is a running number only in the
// impairment layer; the memory link leaves it 0 and relies on queue position.
struct Datagram
{
  std::vector<uint8_t> mBytes;
  CSAddress mFrom;
  double mDueTime;
  uint64_t mOrder;
  // With a reorder span: how many later datagrams must still be handed out before this one.
  uint32_t mHoldFor = 0;
};

// Copies a datagram out the way the engine's receive expects: a short buffer keeps the front
// and the call reports the loss.
int Deliver(const Datagram& inDatagram, void* outData, int inSize, CSAddress* outFrom)
{
  const int size = int(inDatagram.mBytes.size());
  const int copied = size < inSize ? size : inSize;
  if (copied > 0)
    std::memcpy(outData, inDatagram.mBytes.data(), size_t(copied));
  if (outFrom)
    *outFrom = inDatagram.mFrom;
  // The sender has been filled in and the front copied by now, but the caller gets an error
  // instead of a size. The datagram has already left its queue, so a retry with a larger buffer
  // cannot fetch it.
  if (size > inSize)
    return Fail(ECSE_MessageSize);
  return size;
}

// What a socket handle stands for. Calls return 0 or a byte count on success, and CS_SOCKET_ERROR
// with tLastError set on failure. The entry points call in with the layer lock held, so
// implementations use the link and the clock without locking and must not call a CS function that
// locks.
class Endpoint
{
public:
  virtual ~Endpoint() = default;
  virtual int SetNonBlocking(bool inOn) = 0;
  virtual int SetBroadcast(bool inOn) = 0;
  virtual int Bind(const CSAddress& inAddress) = 0;
  virtual int GetBound(CSAddress* outAddress) = 0;
  virtual int SendTo(const void* inData, int inSize, const CSAddress& inTo) = 0;
  virtual int ReceiveFrom(void* outData, int inSize, CSAddress* outFrom) = 0;
  virtual bool IsOnMemoryLink() const { return false; }
};

// ---- Real UDP ----

class UdpEndpoint : public Endpoint
{
public:
  // Takes ownership of the descriptor: the destructor closes it, so nobody else may.
  explicit UdpEndpoint(int inFd) : mFd(inFd) {}
  ~UdpEndpoint() override { close(mFd); }

  int SetNonBlocking(bool inOn) override
  {
    // The current flags are read first because F_SETFL replaces the whole set; only O_NONBLOCK may
    // change.
    const int flags = fcntl(mFd, F_GETFL, 0);
    if (flags < 0 || fcntl(mFd, F_SETFL, inOn ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) < 0)
      return Fail(FromErrno(errno));
    return 0;
  }
  int SetBroadcast(bool inOn) override
  {
    const int value = inOn ? 1 : 0;
    if (setsockopt(mFd, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)) < 0)
      return Fail(FromErrno(errno));
    return 0;
  }
  int Bind(const CSAddress& inAddress) override
  {
    const sockaddr_in host = ToHost(inAddress);
    if (bind(mFd, reinterpret_cast<const sockaddr*>(&host), sizeof(host)) < 0)
      return Fail(FromErrno(errno));
    return 0;
  }
  int GetBound(CSAddress* outAddress) override
  {
    sockaddr_in host{};
    socklen_t length = sizeof(host);
    if (getsockname(mFd, reinterpret_cast<sockaddr*>(&host), &length) < 0)
      return Fail(FromErrno(errno));
    *outAddress = FromHost(host);
    return 0;
  }
  int SendTo(const void* inData, int inSize, const CSAddress& inTo) override
  {
    const sockaddr_in host = ToHost(inTo);
    const ssize_t sent = sendto(mFd, inData, size_t(inSize), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&host), sizeof(host));
    if (sent < 0)
      return Fail(FromErrno(errno));
    return int(sent);
  }
  int ReceiveFrom(void* outData, int inSize, CSAddress* outFrom) override
  {
    sockaddr_in host{};
    socklen_t length = sizeof(host);
    // MSG_TRUNC returns the datagram's whole length, so a short buffer is noticed.
    const ssize_t received =
        recvfrom(mFd, outData, size_t(inSize), MSG_TRUNC, reinterpret_cast<sockaddr*>(&host), &length);
    if (received < 0)
      return Fail(FromErrno(errno));
    if (outFrom)
      *outFrom = FromHost(host);
    if (received > inSize)
      return Fail(ECSE_MessageSize);
    return int(received);
  }

private:
  int mFd;
};

// ---- The in-memory link ----

class MemoryEndpoint;

// The shared medium of all memory sockets: which endpoint owns which port, in host order. The
// pointers do not own anything; an endpoint enters itself in Bind and leaves in its destructor.
// mDelay is read at each send, so a change affects later datagrams only.
struct MemoryLink
{
  std::map<uint16_t, MemoryEndpoint*> mPorts;
  uint16_t mNextEphemeral = kFirstEphemeralPort;
  double mDelay = 0;
  size_t mQueueLimit = 4096;
};

// All state of the service, guarded by mLock. mBackend, mImpaired and mImpairment are consulted
// when a socket is created and do not alter existing ones, while the clock, the log function and
// the link settings take effect for every socket at once.
struct Layer
{
  std::mutex mLock;
  int mStartCount = 0;
  std::map<CSSocket, std::unique_ptr<Endpoint>> mSockets;
  CSSocket mNextHandle = 1;
  ECSBackend mBackend = ECSB_UDP;
  bool mImpaired = false;
  CSImpairment mImpairment;
  MemoryLink mLink;
  CSClockFunction mClock = &HostSeconds;
  CSLogFunction mLog = &LogToStandardError;
};

Layer& TheLayer()
{
  static Layer* sLayer = new Layer;  // never destroyed: sockets may be closed by late static destructors
  return *sLayer;
}

// Calls the installed clock with the layer lock held, so a clock function must not call a CS
// function that takes the lock; it would deadlock. The same goes for the log function below.
double Now()
{
  return TheLayer().mClock();
}

void Log(const char* inLine)
{
  TheLayer().mLog(inLine);
}

class MemoryEndpoint : public Endpoint
{
public:
  // Without this the link would keep a pointer to a destroyed endpoint and the next send to that
  // port would follow it. Port 0 means never bound, so there is nothing to remove.
  ~MemoryEndpoint() override
  {
    if (mPort != 0)
      TheLayer().mLink.mPorts.erase(mPort);
  }

  bool IsOnMemoryLink() const override { return true; }
  int SetNonBlocking(bool) override { return 0; }  // the link never waits
  int SetBroadcast(bool inOn) override
  {
    mBroadcast = inOn;
    return 0;
  }
  int Bind(const CSAddress& inAddress) override
  {
    // A socket gets one port for life. A second bind would leave the first entry in mPorts behind,
    // as the destructor removes only mPort.
    if (mPort != 0)
      return Fail(ECSE_InvalidArgument);
    MemoryLink& link = TheLayer().mLink;
    uint16_t port = ntohs(inAddress.mPort);
    if (port == 0)
    {
      // Looks at each of the 16384 ports 49152..65535 at most once, starting where the last search
      // stopped and wrapping from 65535 to 49152. After a reset, the first two sockets to ask get
      // 49152 and 49153. Moving on each time also keeps a just closed port from being handed out
      // again at once.
      for (int tries = 0; tries < 65536 - kFirstEphemeralPort && port == 0; ++tries)
      {
        const uint16_t candidate = link.mNextEphemeral;
        link.mNextEphemeral = candidate == 65535 ? kFirstEphemeralPort : uint16_t(candidate + 1);
        if (link.mPorts.count(candidate) == 0)
          port = candidate;
      }
      if (port == 0)
        return Fail(ECSE_NoBuffers);
    }
    else if (link.mPorts.count(port) != 0)
      return Fail(ECSE_AddressInUse);
    mPort = port;
    link.mPorts[port] = this;
    return 0;
  }
  int GetBound(CSAddress* outAddress) override
  {
    if (mPort == 0)
      return Fail(ECSE_InvalidArgument);
    *outAddress = CSMakeAddress(0, mPort);
    return 0;
  }
  int SendTo(const void* inData, int inSize, const CSAddress& inTo) override
  {
    if (inSize > kMaxDatagram)
      return Fail(ECSE_MessageSize);
    // A broadcast needs the socket's permission, as on the host.
    if (inTo.mAddress[3] == 255 && !mBroadcast)
      return Fail(ECSE_AccessDenied);
    // An unbound sender gets an ephemeral port first, so the receiver has a port to answer to.
    // Bind has set the error if none is free.
    if (mPort == 0 && Bind(CSMakeAddress(0, 0)) != 0)
      return CS_SOCKET_ERROR;
    MemoryLink& link = TheLayer().mLink;
    auto target = link.mPorts.find(ntohs(inTo.mPort));
    if (target == link.mPorts.end())
      return inSize;  // nobody listens: lost, as UDP would lose it
    MemoryEndpoint& receiver = *target->second;
    // The limit is on the receiver's queue, yet it is the sender that sees would-block. The
    // datagram is not queued.
    if (receiver.mQueue.size() >= link.mQueueLimit)
      return Fail(ECSE_WouldBlock);
    Datagram datagram;
    const uint8_t* bytes = static_cast<const uint8_t*>(inData);
    datagram.mBytes.assign(bytes, bytes + inSize);
    datagram.mFrom = CSMakeAddress(0x7F000001, mPort);
    datagram.mDueTime = Now() + link.mDelay;
    datagram.mOrder = 0;
    // Kept in due order; equal times keep the order they were sent in.
    auto place = receiver.mQueue.end();
    // Searches from the back because a new datagram usually belongs there. It goes further forward
    // when the delay was lowered: one sent at 10.0 with delay 0.5 is due at 10.5, one sent at 10.1
    // with delay 0.1 is due at 10.2 and moves ahead.
    while (place != receiver.mQueue.begin() && (place - 1)->mDueTime > datagram.mDueTime)
      --place;
    receiver.mQueue.insert(place, std::move(datagram));
    return inSize;
  }
  int ReceiveFrom(void* outData, int inSize, CSAddress* outFrom) override
  {
    if (mPort == 0)
      return Fail(ECSE_InvalidArgument);
    // The queue is sorted by due time, so if the front is not due, nothing is.
    if (mQueue.empty() || mQueue.front().mDueTime > Now())
      return Fail(ECSE_WouldBlock);
    const Datagram datagram = std::move(mQueue.front());
    mQueue.pop_front();
    return Deliver(datagram, outData, inSize, outFrom);
  }

private:
  uint16_t mPort = 0;
  bool mBroadcast = false;
  std::deque<Datagram> mQueue;
};

// ---- Impairment ----

// splitmix64: small, fast, and its own, so the engine's generator is never disturbed.
class ImpairmentRandom
{
public:
  explicit ImpairmentRandom(uint64_t inSeed) : mState(inSeed) {}
  uint64_t Next()
  {
    // The state advances by a fixed step and the result is mixed from a copy, so the sequence
    // depends on the seed alone.
    uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Dropping 11 bits leaves 53, as many as a double holds exactly; divided by 2^53 the result
  // stays below 1. The truncation and hold sums in Pull rely on that.
  double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)

private:
  uint64_t mState;
};

// Wraps another endpoint and spoils what it receives. Sends pass through untouched, so to disturb
// both directions of a conversation both sockets must be impaired. Received datagrams are pulled
// into mPending, altered once there, and handed out when due.
class ImpairedEndpoint : public Endpoint
{
public:
  // The spec is copied and the generator seeded per socket: two sockets created with the same spec
  // draw the same sequence.
  ImpairedEndpoint(std::unique_ptr<Endpoint> inInner, const CSImpairment& inSpec)
      : mInner(std::move(inInner)), mSpec(inSpec), mRandom(inSpec.mSeed)
  {
  }

  int SetNonBlocking(bool inOn) override { return mInner->SetNonBlocking(inOn); }
  int SetBroadcast(bool inOn) override { return mInner->SetBroadcast(inOn); }
  int Bind(const CSAddress& inAddress) override { return mInner->Bind(inAddress); }
  int GetBound(CSAddress* outAddress) override { return mInner->GetBound(outAddress); }
  int SendTo(const void* inData, int inSize, const CSAddress& inTo) override
  {
    return mInner->SendTo(inData, inSize, inTo);
  }
  bool IsOnMemoryLink() const override { return mInner->IsOnMemoryLink(); }

  int ReceiveFrom(void* outData, int inSize, CSAddress* outFrom) override
  {
    // Pulls before choosing, so a datagram that has just arrived without any delay can be returned
    // by this same call.
    const int innerError = Pull();
    const double now = Now();
    // An index equal to the list's size means nothing found yet. The scan is needed because
    // mPending is in arrival order, while jitter and reordering give due times in any order; equal
    // due times go by mOrder.
    size_t best = mPending.size();
    for (size_t i = 0; i < mPending.size(); ++i)
    {
      const Datagram& d = mPending[i];
      // A held datagram waits for its count to reach 0, but at most mWindow seconds past its due
      // time; without that limit it would stay forever if no later traffic came.
      if (d.mHoldFor > 0 && now < d.mDueTime + mSpec.mWindow)
        continue;
      if (d.mDueTime <= now && (best == mPending.size() || d.mDueTime < mPending[best].mDueTime ||
                                (d.mDueTime == mPending[best].mDueTime && d.mOrder < mPending[best].mOrder)))
        best = i;
    }
    // The inner error is reported only when there is nothing to hand out, so pending datagrams are
    // still delivered after the inner socket fails.
    if (best == mPending.size())
      return Fail(innerError != 0 ? innerError : int(ECSE_WouldBlock));
    const Datagram datagram = std::move(mPending[best]);
    mPending.erase(mPending.begin() + std::ptrdiff_t(best));
    // Only datagrams that arrived after a held one count towards its release. If A is held for 2
    // and B and C follow, handing out B lowers A to 1, C lowers it to 0, and the next call returns
    // A.
    for (Datagram& held : mPending)
      if (held.mHoldFor > 0 && held.mOrder < datagram.mOrder)
        --held.mHoldFor;
    return Deliver(datagram, outData, inSize, outFrom);
  }

private:
  // Checked before each pull, so a duplicate can pass it by one: 4095 pending plus two copies make
  // 4097. At the limit, further datagrams wait in the inner socket.
  static const size_t kPendingLimit = 4096;
  // Bounds the work of one receive call, so a flood arriving as fast as it is read cannot keep the
  // loop going.
  static const int kPullLimit = 256;

  // Takes what the inner backend has waiting and runs each datagram through the impairments.
  // Returns the inner backend's error when it failed with something other than would-block.
  int Pull()
  {
    std::vector<uint8_t>& buffer = mBuffer;
    if (buffer.empty())
      buffer.resize(kMaxDatagram);
    for (int pulled = 0; pulled < kPullLimit && mPending.size() < kPendingLimit; ++pulled)
    {
      CSAddress from{};
      const int size = mInner->ReceiveFrom(buffer.data(), int(buffer.size()), &from);
      // Would-block just means the inner socket is drained and counts as no error. tLastError
      // still holds the inner call's code, as nothing has run in between.
      if (size < 0)
        return tLastError == ECSE_WouldBlock ? 0 : tLastError;
      // Every datagram draws the same number of values, so one seed gives one pattern.
      const double lose = mRandom.Unit();
      const double duplicate = mRandom.Unit();
      if (lose < mSpec.mLoss)
        continue;
      const int copies = duplicate < mSpec.mDuplicate ? 2 : 1;
      for (int copy = 0; copy < copies; ++copy)
      {
        // Seven draws per copy, made whether or not the matching impairment fires. Changing the
        // truncate, flip or reorder chance therefore does not shift the draws of later datagrams.
        // Two copies draw separately, so one may be damaged or delayed and the other not.
        const double truncate = mRandom.Unit();
        const double truncateAt = mRandom.Unit();
        const double flip = mRandom.Unit();
        const uint64_t flipBit = mRandom.Next();
        const double jitter = mRandom.Unit();
        const double reorder = mRandom.Unit();
        const double reorderBy = mRandom.Unit();
        Datagram datagram;
        datagram.mBytes.assign(buffer.begin(), buffer.begin() + size);
        datagram.mFrom = from;
        // truncateAt is below 1, so at least one byte goes: 100 bytes at 0.37 keep 37, and a
        // single byte becomes an empty datagram. That is why the flip below tests for empty again;
        // its modulo would divide by zero.
        if (truncate < mSpec.mTruncate && size > 0)
          datagram.mBytes.resize(size_t(truncateAt * size));
        if (flip < mSpec.mFlip && !datagram.mBytes.empty())
        {
          // Picks one bit of the whole datagram: with 10 bytes there are 80, and bit 37 is bit 5
          // of byte 4.
          const uint64_t bit = flipBit % (datagram.mBytes.size() * 8);
          datagram.mBytes[bit / 8] ^= uint8_t(1u << (bit % 8));
        }
        // Counted from the pull, not from the arrival: a datagram that lies in the inner socket
        // until the next receive call starts its delay then.
        datagram.mDueTime = Now() + mSpec.mDelay + jitter * mSpec.mJitter;
        datagram.mOrder = mNextOrder++;
        // With a span, reordering counts datagrams; without one, it adds time. Span 4 and
        // reorderBy 0.6 hold for 1 + 2 = 3 later datagrams, while window 0.2 and reorderBy 0.25
        // add 0.15 s.
        if (reorder < mSpec.mReorder && mSpec.mSpan > 0)
          datagram.mHoldFor = 1 + uint32_t(reorderBy * mSpec.mSpan);  // 1..span
        else if (reorder < mSpec.mReorder)
          datagram.mDueTime += (1.0 - reorderBy) * mSpec.mWindow;  // (0, window]
        mPending.push_back(std::move(datagram));
      }
    }
    return 0;
  }

  std::unique_ptr<Endpoint> mInner;
  CSImpairment mSpec;
  ImpairmentRandom mRandom;
  std::vector<Datagram> mPending;
  std::vector<uint8_t> mBuffer;
  uint64_t mNextOrder = 0;
};

// ---- Handles ----

Endpoint* Find(CSSocket inSocket)
{
  Layer& layer = TheLayer();
  if (layer.mStartCount == 0)
  {
    tLastError = ECSE_NotInitialised;
    return nullptr;
  }
  auto found = layer.mSockets.find(inSocket);
  if (found == layer.mSockets.end())
  {
    tLastError = ECSE_NotSocket;
    return nullptr;
  }
  return found->second.get();
}

bool ParseNumber(const std::string& inText, double* outValue)
{
  if (inText.empty())
    return false;
  char* end = nullptr;
  const double value = std::strtod(inText.c_str(), &end);
  // The number must reach the end of the text, so "0.5x" is refused. The second test catches NaN,
  // the one value unequal to itself, which would slip through the range checks of the caller.
  if (end != inText.c_str() + inText.size() || !(value == value))
    return false;
  *outValue = value;
  return true;
}
}  // namespace

// Takes host order and stores network order, the form every CSAddress here uses. CSGetPort and
// CSGetHostOrderAddress convert back.
CSAddress CSMakeAddress(uint32_t inHostOrderAddress, uint16_t inPort)
{
  CSAddress address{};
  address.mFamily = 2;
  address.mPort = htons(inPort);
  const uint32_t network = htonl(inHostOrderAddress);
  std::memcpy(address.mAddress, &network, 4);
  return address;
}

uint16_t CSGetPort(const CSAddress& inAddress)
{
  return ntohs(inAddress.mPort);
}

uint32_t CSGetHostOrderAddress(const CSAddress& inAddress)
{
  uint32_t network = 0;
  std::memcpy(&network, inAddress.mAddress, 4);
  return ntohl(network);
}

// Fills a local spec and copies it out only when the whole text is accepted, so a refused text
// leaves outSpec unchanged. Null gives the defaults. A key given twice keeps its last value.
bool CSParseImpairment(const char* inSpec, CSImpairment* outSpec)
{
  CSImpairment spec;
  if (inSpec == nullptr)
  {
    *outSpec = spec;
    return true;
  }
  // Reads at most one character past the limit of 1024, enough to tell that a text is too long
  // without walking all of it.
  const std::string text(inSpec, strnlen(inSpec, 1025));
  if (text.size() > 1024)
    return false;
  // Every piece between commas must be a pair: "a=1," and ",a=1" are refused.
  for (size_t start = 0; !text.empty() && start <= text.size();)
  {
    size_t end = text.find(',', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string pair = text.substr(start, end - start);
    // After the last piece this is size + 1, which ends the loop. After a trailing comma it equals
    // size, so one more, empty piece is read and refused for lacking an equals sign.
    start = end + 1;
    const size_t equals = pair.find('=');
    if (equals == std::string::npos)
      return false;
    const std::string key = pair.substr(0, equals);
    double value = 0;
    if (!ParseNumber(pair.substr(equals + 1), &value))
      return false;
    struct Chance
    {
      const char* mKey;
      double* mValue;
      bool mIsChance;
    };
    const Chance fields[] = {{"loss", &spec.mLoss, true},       {"dup", &spec.mDuplicate, true},
                             {"reorder", &spec.mReorder, true}, {"truncate", &spec.mTruncate, true},
                             {"flip", &spec.mFlip, true},       {"delay", &spec.mDelay, false},
                             {"jitter", &spec.mJitter, false},  {"window", &spec.mWindow, false}};
    bool known = false;
    for (const Chance& field : fields)
    {
      if (key != field.mKey)
        continue;
      // Seconds beyond an hour are a typing mistake, not a test.
      if (value < 0 || value > (field.mIsChance ? 1.0 : 3600.0))
        return false;
      *field.mValue = value;
      known = true;
    }
    if (key == "span")
    {
      // Whole numbers only: 2.5 converts to 2 and no longer matches. The range test must come
      // first, because converting a double that does not fit the integer type is undefined.
      if (value < 0 || value > 1024 || value != double(uint32_t(value)))
        return false;
      spec.mSpan = uint32_t(value);
      known = true;
    }
    if (key == "seed")
    {
      // The limit is 2^53; up to there a double holds every whole number exactly, so the seed used
      // is the seed written.
      if (value < 0 || value > 9007199254740992.0 || value != double(uint64_t(value)))
        return false;
      spec.mSeed = uint64_t(value);
      known = true;
    }
    if (!known)
      return false;
  }
  *outSpec = spec;
  return true;
}

bool CSStartup()
{
  Layer& layer = TheLayer();
  std::lock_guard<std::mutex> lock(layer.mLock);
  // Starts are counted, and each needs its own CSCleanup. The environment is read again at every
  // start, so a valid ZARNITH_NET_IMPAIR replaces what CSSetImpairment set earlier; a refused one
  // leaves the current setting in place.
  ++layer.mStartCount;
  const char* impair = std::getenv("ZARNITH_NET_IMPAIR");
  if (impair != nullptr && impair[0] != 0)
  {
    CSImpairment spec;
    if (CSParseImpairment(impair, &spec))
    {
      layer.mImpaired = true;
      layer.mImpairment = spec;
    }
    else
      Log("ZARNITH_NET_IMPAIR is not an impairment text; datagrams pass unimpaired");
  }
  return true;
}

void CSCleanup()
{
  Layer& layer = TheLayer();
  std::lock_guard<std::mutex> lock(layer.mLock);
  if (layer.mStartCount == 0)
    return;
  // Only the last cleanup closes the sockets. The backend, impairment, clock, log and link
  // settings survive it.
  if (--layer.mStartCount == 0)
    layer.mSockets.clear();
}

void CSSetBackend(ECSBackend inBackend)
{
  Layer& layer = TheLayer();
  std::lock_guard<std::mutex> lock(layer.mLock);
  layer.mBackend = inBackend;
}

ECSBackend CSGetBackend()
{
  Layer& layer = TheLayer();
  std::lock_guard<std::mutex> lock(layer.mLock);
  return layer.mBackend;
}

bool CSSetImpairment(const char* inSpec)
{
  CSImpairment spec;
  if (!CSParseImpairment(inSpec, &spec))
    return false;
  Layer& layer = TheLayer();
  std::lock_guard<std::mutex> lock(layer.mLock);
  // Null or an empty text turns the wrapping off for sockets created from now on. Existing sockets
  // keep the spec they were created with.
  layer.mImpaired = inSpec != nullptr && inSpec[0] != 0;
  layer.mImpairment = spec;
  return true;
}

void CSSetMemoryLink(double inDelaySeconds, int inQueueLimit)
{
  Layer& layer = TheLayer();
  std::lock_guard<std::mutex> lock(layer.mLock);
  layer.mLink.mDelay = inDelaySeconds > 0 ? inDelaySeconds : 0;
  // At least 1, since with a limit of 0 every send to a bound port would report would-block.
  layer.mLink.mQueueLimit = inQueueLimit > 0 ? size_t(inQueueLimit) : 1;
}

void CSResetMemoryLink()
{
  Layer& layer = TheLayer();
  std::lock_guard<std::mutex> lock(layer.mLock);
  // Handles are collected first because erasing an entry while the loop stands on it would
  // invalidate the iterator. Impaired memory sockets are found too, as the wrapper passes the
  // question on. The link's delay and queue limit stay as set.
  std::vector<CSSocket> memorySockets;
  for (auto& entry : layer.mSockets)
  {
    if (entry.second->IsOnMemoryLink())
      memorySockets.push_back(entry.first);
  }
  for (CSSocket handle : memorySockets)
    layer.mSockets.erase(handle);
  layer.mLink.mPorts.clear();
  layer.mLink.mNextEphemeral = kFirstEphemeralPort;
}

void CSSetClock(CSClockFunction inNow)
{
  Layer& layer = TheLayer();
  std::lock_guard<std::mutex> lock(layer.mLock);
  // Datagrams already waiting keep due times taken from the old clock, so switch before any are in
  // flight.
  layer.mClock = inNow != nullptr ? inNow : &HostSeconds;
}

void CSSetLogFunction(CSLogFunction inLog)
{
  Layer& layer = TheLayer();
  std::lock_guard<std::mutex> lock(layer.mLock);
  layer.mLog = inLog != nullptr ? inLog : &LogToStandardError;
}

bool CSIsLoopbackOnly()
{
  const char* value = std::getenv("ZARNITH_NET_LOOPBACK_ONLY");
  // Exactly "1" switches it on. The variable is read at each call, so a change takes effect at the
  // next send.
  return value != nullptr && std::strcmp(value, "1") == 0;
}

CSSocket CSCreateDatagramSocket()
{
  Layer& layer = TheLayer();
  std::lock_guard<std::mutex> lock(layer.mLock);
  if (layer.mStartCount == 0)
  {
    Fail(ECSE_NotInitialised);
    return CS_INVALID_SOCKET;
  }
  std::unique_ptr<Endpoint> endpoint;
  if (layer.mBackend == ECSB_Memory)
    endpoint = std::make_unique<MemoryEndpoint>();
  else
  {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
    {
      Fail(FromErrno(errno));
      return CS_INVALID_SOCKET;
    }
    // A large receive buffer rides out a flood between two frames' reads, so the datagrams of
    // known peers behind it are not dropped by the system (it caps the size at its own limit).
    const int receiveBuffer = kReceiveBufferBytes;
    // The result is ignored on purpose of function: the socket works with a smaller buffer as
    // well.
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    endpoint = std::make_unique<UdpEndpoint>(fd);
  }
  if (layer.mImpaired)
    endpoint = std::make_unique<ImpairedEndpoint>(std::move(endpoint), layer.mImpairment);
  // Handles count upward and are not reset by cleanup or by the link reset, so an old handle is
  // reported as no socket instead of reaching a newer one.
  const CSSocket handle = layer.mNextHandle++;
  layer.mSockets[handle] = std::move(endpoint);
  return handle;
}

int CSClose(CSSocket inSocket)
{
  Layer& layer = TheLayer();
  std::lock_guard<std::mutex> lock(layer.mLock);
  if (Find(inSocket) == nullptr)
    return CS_SOCKET_ERROR;
  // Destroys the endpoint, which closes the descriptor or frees the memory port; datagrams still
  // queued in it are gone.
  layer.mSockets.erase(inSocket);
  return 0;
}

int CSSetNonBlocking(CSSocket inSocket, bool inNonBlocking)
{
  std::lock_guard<std::mutex> lock(TheLayer().mLock);
  Endpoint* endpoint = Find(inSocket);
  return endpoint != nullptr ? endpoint->SetNonBlocking(inNonBlocking) : CS_SOCKET_ERROR;
}

int CSSetBroadcast(CSSocket inSocket, bool inBroadcast)
{
  std::lock_guard<std::mutex> lock(TheLayer().mLock);
  Endpoint* endpoint = Find(inSocket);
  return endpoint != nullptr ? endpoint->SetBroadcast(inBroadcast) : CS_SOCKET_ERROR;
}

int CSBind(CSSocket inSocket, const CSAddress& inAddress)
{
  std::lock_guard<std::mutex> lock(TheLayer().mLock);
  Endpoint* endpoint = Find(inSocket);
  if (endpoint == nullptr)
    return CS_SOCKET_ERROR;
  if (inAddress.mFamily != 2)
    return Fail(ECSE_InvalidArgument);
  return endpoint->Bind(inAddress);
}

int CSGetBoundAddress(CSSocket inSocket, CSAddress* outAddress)
{
  std::lock_guard<std::mutex> lock(TheLayer().mLock);
  Endpoint* endpoint = Find(inSocket);
  if (endpoint == nullptr)
    return CS_SOCKET_ERROR;
  if (outAddress == nullptr)
    return Fail(ECSE_Fault);
  return endpoint->GetBound(outAddress);
}

int CSSendTo(CSSocket inSocket, const void* inData, int inSize, const CSAddress& inTo)
{
  std::lock_guard<std::mutex> lock(TheLayer().mLock);
  Endpoint* endpoint = Find(inSocket);
  if (endpoint == nullptr)
    return CS_SOCKET_ERROR;
  if (inSize < 0 || (inSize > 0 && inData == nullptr))
    return Fail(ECSE_Fault);
  if (inTo.mFamily != 2)
    return Fail(ECSE_InvalidArgument);
  if (inTo.mAddress[0] != 127 && CSIsLoopbackOnly())
  {
    char line[160];
    std::snprintf(line, sizeof(line),
                  "Refused a send to %d.%d.%d.%d: ZARNITH_NET_LOOPBACK_ONLY allows 127.0.0.0/8 only",
                  inTo.mAddress[0], inTo.mAddress[1], inTo.mAddress[2], inTo.mAddress[3]);
    Log(line);
    return Fail(ECSE_AccessDenied);
  }
  return endpoint->SendTo(inData, inSize, inTo);
}

int CSReceiveFrom(CSSocket inSocket, void* outData, int inSize, CSAddress* outFrom)
{
  std::lock_guard<std::mutex> lock(TheLayer().mLock);
  Endpoint* endpoint = Find(inSocket);
  if (endpoint == nullptr)
    return CS_SOCKET_ERROR;
  if (inSize < 0 || (inSize > 0 && outData == nullptr))
    return Fail(ECSE_Fault);
  return endpoint->ReceiveFrom(outData, inSize, outFrom);
}

int CSGetLastError()
{
  return tLastError;
}

int CSGetInterfaces(CSInterface* outInterfaces, int inMax)
{
  {
    // The inner scope releases the lock before the system is queried, as the rest touches no layer
    // state.
    std::lock_guard<std::mutex> lock(TheLayer().mLock);
    if (TheLayer().mStartCount == 0)
      return Fail(ECSE_NotInitialised);
  }
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0)
    return Fail(FromErrno(errno));
  int count = 0;
  for (ifaddrs* item = list; item != nullptr && count < inMax; item = item->ifa_next)
  {
    // Entries may have no address at all, and there is one entry per address: an interface with
    // two IPv4 addresses fills two slots, one with only IPv6 none.
    if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET)
      continue;
    CSInterface& out = outInterfaces[count++];
    out = CSInterface{};
    out.mFlags = ((item->ifa_flags & IFF_UP) ? ECSIF_Up : 0) |
                 ((item->ifa_flags & IFF_BROADCAST) ? ECSIF_Broadcast : 0) |
                 ((item->ifa_flags & IFF_LOOPBACK) ? ECSIF_Loopback : 0);
    out.mAddress = FromHost(*reinterpret_cast<const sockaddr_in*>(item->ifa_addr));
    if (item->ifa_netmask != nullptr && item->ifa_netmask->sa_family == AF_INET)
      out.mNetmask = FromHost(*reinterpret_cast<const sockaddr_in*>(item->ifa_netmask));
    if ((item->ifa_flags & IFF_BROADCAST) && item->ifa_broadaddr != nullptr &&
        item->ifa_broadaddr->sa_family == AF_INET)
      out.mBroadcast = FromHost(*reinterpret_cast<const sockaddr_in*>(item->ifa_broadaddr));
  }
  freeifaddrs(list);
  return count;
}

uint32_t CSParseIPv4(const char* inText)
{
  if (inText == nullptr)
    return INADDR_NONE;
  return inet_addr(inText);
}
