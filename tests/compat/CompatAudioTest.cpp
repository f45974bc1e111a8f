// Where the default sound output is looked for before OpenAL Soft is asked to open it: a machine
// without a sound server or card gets no attempt (and no screen of ALSA errors).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "compat/CompatAudio.h"

namespace
{
namespace fs = std::filesystem;

struct OutputCase
{
  const char* mName;
  const char* mCardList;  // null: no list file
  const char* mSocket;    // a file made in the runtime folder, or null
  bool mExpected;
};

TEST(CompatAudioTest, TheDefaultOutputIsTriedOnlyWithASoundServerOrCard)
{
  const char* savedServer = std::getenv("PULSE_SERVER");
  const std::string server = savedServer ? savedServer : "";
  unsetenv("PULSE_SERVER");

  const OutputCase cases[] = {
      {"no list, no server", nullptr, nullptr, false},
      {"a list without cards", "--- no soundcards ---\n", nullptr, false},
      {"an empty list", "", nullptr, false},
      {"one card", " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n                      at 0xf7f10000 irq 32\n",
       nullptr, true},
      {"no card, a PulseAudio socket", "--- no soundcards ---\n", "pulse/native", true},
      {"no list, a PipeWire socket", nullptr, "pipewire-0", true},
      {"an unrelated socket", nullptr, "dbus-1", false},
  };
  for (const OutputCase& c : cases)
  {
    const fs::path root = fs::temp_directory_path() / ("compat_audio_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "run");
    const fs::path list = root / "cards";
    if (c.mCardList)
      std::ofstream(list) << c.mCardList;
    if (c.mSocket)
    {
      fs::create_directories((root / "run" / c.mSocket).parent_path());
      std::ofstream(root / "run" / c.mSocket).put(' ');
    }
    EXPECT_EQ(CompatAudioHasOutputDevice(list.c_str(), (root / "run").c_str()), c.mExpected) << c.mName;
    fs::remove_all(root);
  }

  // A server named in the environment answers for itself.
  setenv("PULSE_SERVER", "unix:/nowhere", 1);
  EXPECT_TRUE(CompatAudioHasOutputDevice(nullptr, nullptr));
  if (savedServer)
    setenv("PULSE_SERVER", server.c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
}
}  // namespace
