// Object text: the hand-written form of a container's objects (fixture sectors, editor dialogs),
// read by zsectorgen and turned into a container file through the engine's own classes.
//
// Format (7-bit text, one statement per line; "\r\n" or "\n"):
//   # comment                      blank lines and lines starting with '#' are skipped
//   [<Class> <Name>]               starts the block of one object: the class by its full path
//   [<Class> <Name> template]      ("Engine.ZEEntity"), the name inside the container; a dotted
//                                  name ("Dialog.Bar") puts the object inside an object declared
//                                  above it; "template" flags it (and what is inside it) template
//                                  (names are letters, digits, '_' and '-': a mesh's tetrahedra
//                                  are "<mesh>-Tetra", which a block may declare for the
//                                  TetraMesh generator to fill, so that members can name it)
//   <member path> = <value>        sets a member of the block's object
//   <member path> += <value>       appends one element to a dynamic array member, then sets it
//                                  to the value (an empty value leaves the element zero)
//   generate <Generator> [<word> ...]
//                                  fills in what a text cannot state (a mesh's geometry, a
//                                  texture's levels, the tetrahedral mesh of a rigid mesh
//                                  (ZFBuildTetraMesh)) through the engine's own classes: the named
//                                  generator of SectorGenerators.h runs on the block's object with
//                                  the words as its arguments, after every member of every object
//                                  is set, in the order of the text
// A member path names members of the object and of its records, with element numbers for
// arrays: "mLocation.mX", "mSideLayouts.2.mNumber", "mVisibleDonks.0". Values are read by the
// engine's value-from-text conversion; numbers must be whole numbers (floats for float members),
// booleans "true" or "false", references the full path of an object that exists (in this text
// or loaded), or "None" for no object. Objects are all created first, then their members are set
// in the order of the text, so a reference may name an object declared further down.
//
// Every line of at most kMaxSectorTextLine characters is checked: an unknown statement, class,
// member, element number or a value the member cannot hold is an error naming the line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/core/ZarnithTypes.h"

class ZOContainer;

constexpr size_t kMaxSectorTextLine = 4096;

struct ZCSectorTextMember
{
  std::u16string mPath;
  std::u16string mValue;
  bool mIsAppend = false;
  int32 mLine = 0;
};

struct ZCSectorTextGenerate
{
  std::string mGenerator;
  std::vector<std::string> mArguments;
  int32 mLine = 0;
};

struct ZCSectorTextObject
{
  std::u16string mClass;
  std::u16string mName;
  bool mIsTemplate = false;
  int32 mLine = 0;
  std::vector<ZCSectorTextMember> mMembers;
  std::vector<ZCSectorTextGenerate> mGenerates;
};

struct ZCSectorText
{
  std::vector<ZCSectorTextObject> mObjects;
};

// Reads the statements of a text (no engine state needed). False, with "line N: ..." in
// outError, at the first bad line.
bool ZFParseSectorText(const char* inData, size_t inSize, ZCSectorText& outText, std::string& outError);

// Creates the container inContainerName (which must not exist yet) holding the text's objects,
// each flagged loaded-for-editing. On an error the objects made so far are left to the garbage
// collector (flags cleared) and null is answered.
ZOContainer* ZFBuildSectorContainer(const ZChar* inContainerName, const ZCSectorText& inText,
                                    std::string& outError);

// Builds the container and saves it as the user's save does (so each object's PreSave runs and
// a sector is named "<container>Sector") to inFile (an engine path), then unloads it (its
// objects are freed by the collection that follows). False with outError when anything fails;
// the file is then not written.
bool ZFWriteSectorFile(const ZChar* inContainerName, const ZCSectorText& inText, const ZChar* inFile,
                       std::string& outError);

// The text of a sector "<inName>" with inEntityCount entities on a grid, each with one
// blocking, colliding rigid mesh donk showing the engine's cube; for tests and benchmarks of large sectors.
std::string ZFMakeGeneratedSectorText(const char* inName, int32 inEntityCount);
