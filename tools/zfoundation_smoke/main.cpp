// Foundation smoke program: starts the foundation as the game does (run log in the program's
// Log folder, ini files from the game's Config\PC folder), prints a setting and a matrix
// product that a test compares with the expected text, and shuts the foundation down again.
#include <cstdio>

#include "foundation/core/FoundationInit.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/math/ZarnithMatrix.h"
#include "windows/files/WindowsFileManager.h"

int main()
{
  ZFInitFoundation(u"", u"Velmora");
  // The settings engine start-up takes from Config.ini before anything else reads them.
  gLogEnabled = gIniCache.GetInt(u"Config", u"Log", u"UsePCLogging", 1);
  gUseCookedFolder = gIniCache.GetInt(u"Config", u"Game", u"UseCookedFolder", 0);

  std::printf("Display Width = %d\n", gIniCache.GetInt(u"Config", u"Display", u"Width", 640));

  const ZCMatrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1);
  const ZCMatrix b(2, 0, 1, 0, 0, 1, 0, 3, 1, 0, 2, 0, 0, 0, 0, 1);
  ZCMatrix product;
  product.SetToProduct(a, b);
  for (int row = 0; row < 4; ++row)
  {
    const float* m = product.mElements + row * 4;
    std::printf("Product row %d: %g %g %g %g\n", row, double(m[0]), double(m[1]), double(m[2]), double(m[3]));
  }
  std::fflush(stdout);

  ZFPrintf(gTextWriter, u"Foundation smoke test done");
  gIniCache.SaveChangedFiles();
  ZFShutdownFoundation();
  return 0;
}
