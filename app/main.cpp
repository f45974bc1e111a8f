#include <cstdio>

int main(int, char**)
{
  std::printf("Velmora on Zarnith\n");
  return 0;
}
