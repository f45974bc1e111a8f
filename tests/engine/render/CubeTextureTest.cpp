// Cube textures: a cube has a size only when six matching faces are set; faces that stop
// matching are removed with their message; skipped top mips are adopted from the faces.
#include "tests/engine/render/TextureFixture.h"

namespace
{
class CubeTextureTest : public ZTTextureTest
{
protected:
  ZO2DTexture* Face(uint32 inWidth, uint32 inHeight, int32 inFormat = EPF_A8R8G8B8, int32 inLevels = 1)
  {
    ZO2DTexture* face = Make();
    FillMips(face, inFormat, inWidth, inLevels);
    face->mHeight = inHeight;
    face->mCompressionType = inFormat == EPF_DXT1 ? ETCT_DXT1 : ETCT_None;
    face->mUsedAsCubeTextureFace = 1;
    return face;
  }
  // Sets faces 0..n-1 (the rest empty) as the editor does, one change for the whole array.
  static void SetFaces(ZOCubeTexture* ioCube, std::initializer_list<ZO2DTexture*> inFaces)
  {
    int32 i = 0;
    for (ZO2DTexture* face : inFaces)
      ioCube->mFaces[i++] = face;
    for (; i < 6; ++i)
      ioCube->mFaces[i] = nullptr;
    ioCube->OnMemberVarChanged(u"mFaces");
  }
};

TEST_F(CubeTextureTest, ACubeIsBuiltOnlyFromSixMatchingSquareFaces)
{
  ZOCubeTexture* cube = Make<ZOCubeTexture>(u"Sky");
  SetFaces(cube, {Face(128, 64)});
  EXPECT_EQ(cube->mWidth, 0u);
  EXPECT_EQ(cube->mPlatformTextureData, nullptr);

  ZO2DTexture* faces[6];
  for (ZO2DTexture*& face : faces)
    face = Face(16, 16, EPF_A8R8G8B8, 5);
  SetFaces(cube, {faces[0], faces[1], faces[2], faces[3], faces[4]});
  EXPECT_EQ(cube->mWidth, 0u);
  EXPECT_EQ(cube->mPlatformTextureData, nullptr);

  ClearCalls();
  SetFaces(cube, {faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]});
  EXPECT_EQ(cube->mWidth, 16u);
  EXPECT_EQ(cube->mMipCount, 5);
  ASSERT_NE(cube->mPlatformTextureData, nullptr);
  EXPECT_EQ(CallsNamed("CreateCubeTexture").size(), 1u);
  // Every face's own 5 levels go up first, then each into the cube: 2 x 6 x 5 locked levels.
  EXPECT_EQ(CallsNamed("UnlockRect").size(), 60u);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(CubeTextureTest, FacesThatStopMatchingAreRemovedWithTheirMessage)
{
  ZOCubeTexture* cube = Make<ZOCubeTexture>(u"Sky");
  ZO2DTexture* faces[6];
  for (ZO2DTexture*& face : faces)
    face = Face(8, 8, EPF_A8R8G8B8, 4);
  // Another compression goes when the faces change.
  faces[2]->mCompressionType = ETCT_DXT5;
  SetFaces(cube, {faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]});
  EXPECT_EQ(cube->mFaces[2], nullptr);
  EXPECT_EQ(cube->mWidth, 0u);

  // Another pixel format goes when the faces are copied.
  faces[2]->mCompressionType = ETCT_None;
  SetFaces(cube, {faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]});
  ASSERT_NE(cube->mPlatformTextureData, nullptr);
  faces[4]->mPixelFormat = EPF_X8R8G8B8;
  cube->FillFacesFromTextures();
  EXPECT_EQ(cube->mFaces[4], nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Face 4 of CubeMap '" + Utf8(cube->GetFullPath().GetCString()) +
                            "' has pixelformt 3 which doesn't match CubeMap pixelformat of 0, so we're removing it "
                            "from the cubemap");

  // A face whose chain is shorter than the cube's (stored so) is removed, not copied past its end.
  ZTestLogCapture log;
  faces[1]->mMips.RemoveAt(3);
  faces[1]->mMipCount = 3;
  cube->FillFacesFromTextures();
  EXPECT_EQ(cube->mFaces[1], nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find(u"has 3 levels which doesn't match the CubeMap's 4"), std::u16string::npos);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(CubeTextureTest, AFaceIsMarkedAsOneWithAMessageAndItsContainerToSave)
{
  ZOContainer* box = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZUID(u"FaceBox", 1), nullptr, nullptr, nullptr, 0));
  box->SetIsRoot(true);
  mRooted.push_back(box);
  ZO2DTexture* loose = Make(u"Loose", box);
  FillMips(loose, EPF_A8R8G8B8, 4, 1);
  ZOCubeTexture* cube = Make<ZOCubeTexture>();
  SetFaces(cube, {loose});
  EXPECT_EQ(loose->mUsedAsCubeTextureFace, 1);
  EXPECT_EQ(box->mNeedsSave, 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Automatically setting mUsedAsCubeTextureFace to True on texture " +
                                              Utf8(loose->GetFullPath().GetCString()) +
                                              ".  Don't forget to save its container!"});
}

TEST_F(CubeTextureTest, SkippedTopMipsOfTheFacesAreAdoptedByTheCube)
{
  gTopMipCountToSkip = 1;
  ZOCubeTexture* cube = Make<ZOCubeTexture>();
  for (int32 i = 0; i < 6; ++i)
  {
    ZO2DTexture* face = Face(256, 256, EPF_DXT1, 9);
    face->ClearFlags(EOF_IsPostLoaded);
    cube->mFaces[i] = face;
  }
  cube->mWidth = 256;
  cube->mHeight = 256;
  cube->mMipCount = 9;
  cube->mCompressionType = ETCT_DXT1;
  cube->mPixelFormat = EPF_DXT1;
  ClearCalls();
  cube->CreatePlatformResources();
  EXPECT_EQ(cube->mWidth, 128u);
  EXPECT_EQ(cube->mMipCount, 8);
  ASSERT_NE(cube->mPlatformTextureData, nullptr);
  // CreateCubeTexture(edge, levels, usage, format, pool, id)
  const std::vector<std::string> calls = CallsNamed("CreateCubeTexture");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rfind("CreateCubeTexture(128, 8, 0,", 0), 0u) << calls[0];
  for (ZO2DTexture* face : cube->mFaces)
    EXPECT_NE(face, nullptr);
  EXPECT_TRUE(Fatals().empty());
}
}  // namespace
