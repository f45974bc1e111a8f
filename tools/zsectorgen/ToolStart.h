// What the data tools (zsectorgen, zvggen) share at their start: text and host paths in the
// engine's form, and the object model with a file manager that writes into the output folder and
// finds the module type containers of the types folder.
#pragma once

#include <filesystem>
#include <string>

class ZUWindowsFileManager;

// ASCII text widened unit by unit.
std::u16string ZFToolWide(const std::string& inText);
// A host path in the engine's form ('\' separators).
std::u16string ZFToolEnginePath(const std::filesystem::path& inPath);
// The object model's tables, and the file manager (now gFileManager) over inOutFolder with the
// Engine, Editor and Velmora type containers of inTypesFolder named.
ZUWindowsFileManager* ZFStartToolFileManager(const std::filesystem::path& inOutFolder, const std::string& inTypesFolder);
