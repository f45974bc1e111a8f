// Textures read from containers and uploaded: the input's first byte picks the form.
// 0: a container stream holding textures, read through the link pass and post-load on the
//    recording device (ZO2DTexture::Serialize with ZFSerializeMipData, then the upload of what
//    was read); every texture that got a device texture reads its levels back: no more than its
//    stored chain, or without one (a blank texture of the stored size) than a full chain.
// 1: a mip chain built from the input (formats, sizes and byte counts as the input says, however
//    inconsistent) handed straight to ZRCreateTextureFromMips from an input-chosen level.
// Nothing may read or write outside the records or the device levels.
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "d3d/D3DTextures.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/render/Textures.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/TempFolder.h"
#include "tests/fuzz/FuzzD3DDevice.h"
#include "tests/fuzz/FuzzFileFolder.h"
#include "tools/zsectorgen/SectorWriter.h"
#include "windows/files/WindowsFile.h"

namespace
{
void StartTextureFuzzing()
{
  static bool sStarted = false;
  if (sStarted)
    return;
  sStarted = true;
  ZTFuzzInitOnce();
  ZTRegisterTestTypesOnce();
  ZTFuzzUseCompiledScripts({"Engine", "Editor"});
  if (!ZO2DTexture::sClass)
    ZFLoadEngineDataTypes();
  ZT_FUZZ_CHECK(ZO2DTexture::sClass != nullptr);
}

// The recording device as the back end's for one input.
class ZTDeviceForInput
{
public:
  ZTDeviceForInput() : mSavedDevice(gD3DDevice), mSavedReady(gIsRendererReady)
  {
    gD3DDevice = ZTFuzzD3DDevice::Get().Device();
    gIsRendererReady = true;
  }
  ~ZTDeviceForInput()
  {
    ZTFuzzD3DDevice::Get().EndInput();
    gD3DDevice = mSavedDevice;
    gIsRendererReady = mSavedReady;
  }

private:
  IDirect3DDevice9* mSavedDevice;
  bool mSavedReady;
};

void ReadContainer(const uint8_t* inData, size_t inSize)
{
  static TempFolder sFolder;
  const std::string hostPath = sFolder.Write("in.zo", std::string(reinterpret_cast<const char*>(inData), inSize));
  const std::u16string path = Wide(hostPath);
  ZUFileInputStream* in = new ZUFileInputStream(ZFWinOpenFileForReading(path.c_str()), path.c_str());
  ZOContainer* box = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZUID(u"TextureFuzzBox", 1), nullptr, nullptr, nullptr, 0));
  ZT_FUZZ_CHECK(box != nullptr);
  if (in->OpenObjectStream(box))
  {
    in->LinkAllObjects();
    in->CloseObjectStream();
  }
  delete in;
  for (ZUObjectIterator<ZO2DTexture> it(ZO2DTexture::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZO2DTexture* texture = it.GetCurrent();
    if (!texture->IsInContainerTree(box))
      continue;
    ZT_FUZZ_CHECK(texture->mMips.GetLength() <= int32(inSize / 4));
    if (texture->mPlatformTextureData)
    {
      ZUArray<ZCMipData> back;
      texture->mPlatformTextureData->ReadBackMips(back);
      // A stored chain is uploaded as stored. Without one the device texture is made at the
      // stored size and level count (blank, as a render target is, or from the raw image): at
      // most a full chain of that size.
      if (texture->mMips.GetLength() > 0)
        ZT_FUZZ_CHECK(back.GetLength() <= texture->mMips.GetLength());
      else
        ZT_FUZZ_CHECK(uint32(back.GetLength()) <= D3DGetFullMipCount(texture->mWidth, texture->mHeight));
    }
  }
  for (ZOObject* object : ZOObject::sObjectTable)
    if (object && object->IsInContainerTree(box))
      object->SetIsRoot(false);
  ZFCollectGarbage();
}

void UploadChain(ZTFuzzInput& ioInput)
{
  ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
  const int32 count = ioInput.Byte() % 16;
  texture->mMipsStartingLevel = int32(int8_t(ioInput.Byte()));
  for (int32 i = 0; i < count; ++i)
  {
    texture->mMips.InsertZeroed(texture->mMips.GetLength(), 1);
    ZCMipData& mip = texture->mMips.GetLast();
    mip.mFormat = int32(int8_t(ioInput.Byte()));
    mip.mWidth = ioInput.Take<uint16_t>();
    mip.mHeight = ioInput.Take<uint16_t>();
    const size_t wanted = ioInput.Take<uint16_t>();
    const size_t bytes = wanted < ioInput.Left() ? wanted : ioInput.Left();
    mip.mTexData.Clear(int32(bytes));
    mip.mTexData.SetLength(int32(bytes));
    if (bytes > 0)
      std::memcpy(mip.mTexData.GetBasePtr(), ioInput.Here(), bytes);
    ioInput.Skip(bytes);
  }
  texture->mPixelFormat = count > 0 ? texture->mMips[0].mFormat : 0;
  ZUPlatform2DTextureData* data = ZRCreateTextureFromMips(texture->mMips, texture);
  delete data;
  texture->SetIsGarbage(true);
  ZFCollectGarbage();
}

int FuzzTexture(const uint8_t* inData, size_t inSize)
{
  StartTextureFuzzing();
  ZTDeviceForInput device;
  ZTFuzzInput input(inData, inSize);
  if (input.Byte() % 2 == 0)
    ReadContainer(input.Here(), input.Left());
  else
    UploadChain(input);
  return 0;
}
}  // namespace

// The seeds: the engine's own two textures as zsectorgen writes them (a plain level and a DXT1
// chain), and upload chains that agree and that do not.
void ZTTextureSeeds(const std::filesystem::path& inFolder)
{
  StartTextureFuzzing();
  std::filesystem::create_directories(inFolder);
  const std::string text = "[Engine.ZO2DTexture White]\nmSamplerStateCache = -1\ngenerate SolidTexture 4 4 FFFFFFFF\n\n"
                           "[Engine.ZO2DTexture Checker]\nmFilterType = 2\n"
                           "generate CheckerTexture 16 4 FF000000 FFFFFFFF DXT1\n";
  ZCSectorText parsed;
  std::string error;
  ZT_FUZZ_CHECK(ZFParseSectorText(text.data(), text.size(), parsed, error));
  static TempFolder sFolder;
  const std::string hostPath = sFolder.Write("seed.zo", "");
  ZT_FUZZ_CHECK(ZFWriteSectorFile(u"TextureSeeds", parsed, ZTEnginePath(hostPath).c_str(), error));
  ZFCollectGarbage();
  std::ifstream file(hostPath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::ofstream(inFolder / "container", std::ios::binary) << '\0' << bytes;
  // One sound 4 x 4 A8R8G8B8 level, then a chain whose sizes contradict its bytes.
  std::string sound("\x01\x01\x00\x00\x04\x00\x04\x00\x40\x00", 10);
  sound += std::string(64, '\x7f');
  std::ofstream(inFolder / "chain", std::ios::binary) << sound;
  std::string broken("\x01\x03\x01\x07\x00\x20\x00\x01\x08\x00\x06\x10\x00\x02\x00\x02\x00", 17);
  broken += std::string(24, '\x11');
  std::ofstream(inFolder / "inconsistent", std::ios::binary) << broken;
}

ZT_FUZZ_TARGET(texture, FuzzTexture)
