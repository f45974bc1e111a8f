// Main of the GL device's tests: Mesa's shader cache goes to the build folder (never the
// user's), and the rasterizer gets two threads, as ctest runs these tests side by side.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
  setenv("MESA_SHADER_CACHE_DIR", ZARNITH_GL_SHADER_CACHE, 1);
  setenv("LP_NUM_THREADS", "2", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
