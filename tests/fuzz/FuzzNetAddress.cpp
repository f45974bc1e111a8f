// Address texts and impairment texts, both typed by people (command line, configuration,
// environment). Input: a mode byte, then
//   mode even: a port (2 bytes) and UTF-16 units of an address text;
//   mode odd: the bytes of an impairment text, then (after a 0 byte) datagrams to run through
//   a layer impaired that way: each a length byte and that many bytes.
// An address that parses prints as a dotted text that parses back to itself; an impairment
// text that parses stays in range and the layer it makes never returns more than was sent.
#include "tests/fuzz/FuzzTarget.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compat/CompatSocket.h"
#include "engine/net/NetFunctions.h"

namespace
{
double sFuzzNow = 0;
double FuzzNow()
{
  return sFuzzNow;
}
void Quiet(const char*)
{
}

void FuzzAddressText(ZTFuzzInput& ioInput)
{
  const uint16 port = ioInput.Take<uint16>();
  std::u16string text;
  while (ioInput.Left() >= 2)
    text.push_back(ioInput.Take<char16_t>());
  const size_t end = text.find(u'\0');
  if (end != std::u16string::npos)
    text.resize(end);
  const NetAddress address = ZFNetAddressFromString(text.c_str(), port);
  if (text.size() >= 127)
  {
    ZT_FUZZ_CHECK(address.mType == ENA_None);
    return;
  }
  ZT_FUZZ_CHECK(address.mType == ENA_IPv4);
  ZT_FUZZ_CHECK(address.mSockAddr.mFamily == 2);
  ZT_FUZZ_CHECK(ZFNetworkToHost16(address.mSockAddr.mPort) == port);
  const ZUString printed = address.ToString();
  const NetAddress again = ZFNetAddressFromString(printed.GetCString(), port);
  ZT_FUZZ_CHECK(again.Equals(address));
  ZT_FUZZ_CHECK(ZFGetHostOrderAddress(again.mSockAddr) == ZFGetHostOrderAddress(address.mSockAddr));
}

void FuzzImpairment(ZTFuzzInput& ioInput)
{
  std::string text;
  while (!ioInput.AtEnd())
  {
    const char c = char(ioInput.Byte());
    if (c == 0)
      break;
    text.push_back(c);
  }
  CSImpairment spec;
  if (!CSParseImpairment(text.c_str(), &spec))
    return;
  for (double chance : {spec.mLoss, spec.mDuplicate, spec.mReorder, spec.mTruncate, spec.mFlip})
    ZT_FUZZ_CHECK(chance >= 0 && chance <= 1);
  for (double seconds : {spec.mDelay, spec.mJitter, spec.mWindow})
    ZT_FUZZ_CHECK(seconds >= 0 && seconds <= 3600);

  static bool sStarted = false;
  if (!sStarted)
  {
    sStarted = true;
    CSStartup();
    CSSetClock(&FuzzNow);
    CSSetLogFunction(&Quiet);
  }
  CSSetBackend(ECSB_Memory);
  CSSetImpairment(nullptr);
  const CSSocket from = CSCreateDatagramSocket();
  ZT_FUZZ_CHECK(CSSetImpairment(text.c_str()));
  const CSSocket to = CSCreateDatagramSocket();
  CSSetImpairment(nullptr);
  ZT_FUZZ_CHECK(CSBind(from, CSMakeAddress(0, 0)) == 0 && CSBind(to, CSMakeAddress(0, 0)) == 0);
  CSAddress bound{};
  ZT_FUZZ_CHECK(CSGetBoundAddress(to, &bound) == 0);
  const CSAddress target = CSMakeAddress(0x7F000001, CSGetPort(bound));
  int sent = 0, received = 0;
  uint8_t buffer[256];
  for (int i = 0; i < 64 && !ioInput.AtEnd(); ++i)
  {
    const size_t length = ioInput.Byte();
    const size_t take = length < ioInput.Left() ? length : ioInput.Left();
    if (CSSendTo(from, ioInput.Here(), int(take), target) == int(take))
      ++sent;
    ioInput.Skip(take);
    sFuzzNow += 0.01;
    for (int n; (n = CSReceiveFrom(to, buffer, sizeof(buffer), nullptr)) >= 0; ++received)
      ZT_FUZZ_CHECK(n <= 255);
  }
  sFuzzNow += 3600 * 3;
  for (int n; (n = CSReceiveFrom(to, buffer, sizeof(buffer), nullptr)) >= 0; ++received)
    ZT_FUZZ_CHECK(n <= 255);
  ZT_FUZZ_CHECK(received <= 2 * sent);  // at most one duplicate each, none made up
  CSResetMemoryLink();
}

int FuzzNetAddress(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  if (input.Byte() % 2 == 0)
    FuzzAddressText(input);
  else
    FuzzImpairment(input);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(netaddress, FuzzNetAddress)

// Seeds: address texts as NetAddress prints them (and a few that are no address), and
// impairment texts with a handful of datagrams.
void ZTNetAddressSeeds(const std::filesystem::path& inFolder)
{
  std::filesystem::create_directories(inFolder);
  auto save = [&](const std::string& inName, const std::vector<uint8_t>& inBytes)
  {
    std::ofstream(inFolder / inName, std::ios::binary)
        .write(reinterpret_cast<const char*>(inBytes.data()), std::streamsize(inBytes.size()));
  };
  const uint32 hosts[] = {0x7F000001, 0xC0A80114, 0xFFFFFFFF, 0x00000000, 0x0A000001};
  for (uint32 host : hosts)
  {
    const ZSockAddrIn sockAddr = ZFMakeSockAddr(host, 27015);
    NetAddress address;
    address.Set(&sockAddr, ENA_IPv4);
    std::vector<uint8_t> bytes = {0, 0x87, 0x69};
    const ZUString text = address.ToString();
    for (const ZChar* p = text.GetCString(); *p; ++p)
      bytes.insert(bytes.end(), {uint8_t(*p), uint8_t(*p >> 8)});
    save("address-" + std::to_string(host), bytes);
  }
  const char16_t* const others[] = {u"velmora-host", u"0x7f.1", u"1.2.3.4.5", u"127.0.0.\u0131"};
  int index = 0;
  for (const char16_t* text : others)
  {
    std::vector<uint8_t> bytes = {2, 0x10, 0x27};
    for (const char16_t* p = text; *p; ++p)
      bytes.insert(bytes.end(), {uint8_t(*p), uint8_t(*p >> 8)});
    save("text-" + std::to_string(index++), bytes);
  }
  const char* const specs[] = {"loss=0.05,dup=0.01,reorder=0.1,delay=0.03,seed=7",
                               "truncate=0.5,flip=0.5,jitter=0.02,window=0.1,seed=3", "dup=1", "loss=1", ""};
  index = 0;
  for (const char* spec : specs)
  {
    std::vector<uint8_t> bytes = {1};
    bytes.insert(bytes.end(), spec, spec + std::strlen(spec));
    bytes.push_back(0);
    for (int i = 0; i < 12; ++i)
    {
      bytes.push_back(uint8_t(8 + i));
      for (int j = 0; j < 8 + i; ++j)
        bytes.push_back(uint8_t('a' + (i + j) % 26));
    }
    save("impair-" + std::to_string(index++), bytes);
  }
}
