// A small assembler for vector-graphics scripts, so tests, fuzz seeds and the fixture graphics
// are written as text rather than bytes. One instruction per line; '#' starts a comment.
//
//   label:                      a jump target (jumps take a label or a number)
//   play | stop | nop | pop | getVariable | callMethod | trace | setVariable | declare
//   setVariable2 | add | add2 | callFunction | setMember | getMember | not | equals | dup
//   toString | less | less2 | greater
//   gotoFrame N    gotoLabel "text"    constantBase N    storeRegister N
//   if LABEL       jump LABEL          defineFunction F N    byte N (any raw byte)
//   push ITEM, ITEM, ...   items: string "text" | float 1.5 | register N | int N | const N |
//                          const16 N | null | undefined | raw8 N (eight bytes of N) | item N
//   const "text"                appends to the constant pool
//   function NAME REGISTERS [param NAME REGISTER]... [preload this|super|root|parent|arguments|global]...
//     ...body...
//   end                         functions nest; NAME "-" is the null (anonymous) name
// Strings take \" and \\ escapes; their count includes the stored terminator ("" has count 0).
#pragma once

#include <string>
#include <vector>

#include "engine/ui/VectorGraphics.h"

// Fills outACF from the text; false with a message naming the line on a mistake.
bool ZFVGAssemble(const std::string& inText, ZCVGActionsConstantsFunctions& outACF, std::string* outError);

// A vector-graphics text: an object text (tools/zsectorgen/SectorWriter.h) with frame scripts.
// A line "[script <Sprite> <frame>]" starts a script; the lines up to the next line that starts
// with '[' are its assembler text.
struct ZCVGTextScript
{
  std::string mSprite;
  int32 mFrame = 0;
  int32 mLine = 0;
  std::string mText;
};

// Splits the scripts off. Their lines stay in outObjectText as empty lines, so the object text's
// errors name the lines of the file. False with "line N: ..." on a bad script header.
bool ZFSplitVGText(const std::string& inData, std::string& outObjectText, std::vector<ZCVGTextScript>& outScripts,
                   std::string& outError);
