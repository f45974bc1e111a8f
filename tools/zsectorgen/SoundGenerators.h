// Sounds for object texts: raw sound data imported from the WAV files that zwavgen wrote into the
// build tree, so a container carries the game's sounds without a binary file in the sources.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class ZOClass;
class ZOObject;

// The folder "WaveSound" reads its files from (zsectorgen --sounds).
void ZFSetGeneratedSoundFolder(const std::filesystem::path& inFolder);

ZOClass* ZFSoundGeneratorClass();
// "WaveSound <file>": imports <file> of the sound folder (a plain file name) through the engine's
// WAV import, which takes 16-bit PCM or MS-ADPCM of one or two channels.
bool ZFGenerateWaveSound(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError);
