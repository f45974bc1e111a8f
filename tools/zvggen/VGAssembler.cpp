/*
 * Assembles a line-based text into action bytes, constants and nested functions, and splits a
 * combined file into its object text and scripts. ZFVGAssemble tokenizes the whole text first,
 * then one Assembler walks the lines with a single cursor. A function line makes Record call
 * itself, and the inner call leaves the cursor behind its own end line, where the outer one goes
 * on. Labels and branch fixups belong to one Record call and are resolved by Finish once that body
 * is complete. The first error stops the work.
 */
#include "tools/zvggen/VGAssembler.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

namespace
{
struct Line
{
  // Counted from 1 with blank and comment lines included, so messages match the text as an editor
  // shows it.
  int mNumber;
  std::vector<std::string> mWords;  // quoted strings keep a leading '"' marker
};

// Splits at spaces, tabs, commas and carriage returns, so commas between push items are optional.
// A # starts a comment only where a word could start: a#b stays one word.
bool Tokenize(const std::string& inLine, std::vector<std::string>& outWords, std::string* outError)
{
  size_t i = 0;
  while (i < inLine.size())
  {
    const char c = inLine[i];
    if (c == '#')
      break;
    if (c == ' ' || c == '\t' || c == ',' || c == '\r')
    {
      ++i;
      continue;
    }
    if (c == '"')
    {
      // The marker tells the string "5" from the number 5 later on. It also keeps an empty string
      // from becoming an empty word, which lets Record look at a word's first character without a
      // length check.
      std::string text = "\"";
      ++i;
      bool closed = false;
      while (i < inLine.size())
      {
        // A backslash takes the next character literally: \" gives a quote and \n gives the letter
        // n, not a line break.
        if (inLine[i] == '\\' && i + 1 < inLine.size())
        {
          text += inLine[i + 1];
          i += 2;
          continue;
        }
        if (inLine[i] == '"')
        {
          closed = true;
          ++i;
          break;
        }
        text += inLine[i++];
      }
      if (!closed)
      {
        *outError = "unclosed string";
        return false;
      }
      outWords.push_back(text);
      continue;
    }
    std::string word;
    while (i < inLine.size() && inLine[i] != ' ' && inLine[i] != '\t' && inLine[i] != ',' && inLine[i] != '\r')
      word += inLine[i++];
    outWords.push_back(word);
  }
  return true;
}

// Instructions that are a single byte without operands. The numbers left out between 0 and 29 (3,
// 4, 5, 9, 16, 17, 21 and 22) belong to instructions with operands, which Record writes itself.
const std::map<std::string, int>& SimpleOpcodes()
{
  static const std::map<std::string, int> sOpcodes = {
      {"play", 0},         {"stop", 1},          {"nop", 2},         {"pop", 6},          {"getVariable", 7},
      {"callMethod", 8},   {"trace", 10},        {"setVariable", 11}, {"declare", 12},    {"setVariable2", 13},
      {"add", 14},         {"add2", 15},         {"callFunction", 18}, {"setMember", 19}, {"getMember", 20},
      {"not", 23},         {"equals", 24},       {"dup", 25},        {"toString", 26},    {"less", 27},
      {"less2", 28},       {"greater", 29},
  };
  return sOpcodes;
}

class Assembler
{
public:
  Assembler(const std::vector<Line>& inLines, std::string* outError) : mLines(inLines), mError(outError) {}

  // Assembles lines from mNext up to the matching "end" (or the end of the text at depth 0).
  bool Record(ZCVGActionsConstantsFunctions& outACF, bool inNested)
  {
    // Local to the call: a nested function's offsets start again at 0, and its label names neither
    // clash with the outer body's nor can be reached from it.
    std::vector<uint8> bytes;
    std::map<std::string, int32> labels;
    struct Fixup
    {
      size_t mAt;  // where the int16 goes
      std::string mLabel;
      int mLine;
    };
    std::vector<Fixup> fixups;
    while (mNext < mLines.size())
    {
      // The cursor moves on before the line is handled, so a nested Record starts at the line
      // after its function line.
      const Line& line = mLines[mNext++];
      const std::vector<std::string>& w = line.mWords;
      if (w.empty())
        continue;
      const std::string& op = w[0];
      auto fail = [&](const std::string& inWhat)
      {
        *mError = "line " + std::to_string(line.mNumber) + ": " + inWhat;
        return false;
      };
      // Base 0 accepts 0x10 as 16 and 010 as 8. The whole word has to be used up, so 12x and
      // quoted strings are refused.
      auto number = [&](size_t inIndex, long long* outValue)
      {
        if (inIndex >= w.size())
          return false;
        char* end = nullptr;
        *outValue = std::strtoll(w[inIndex].c_str(), &end, 0);
        return end && *end == 0 && !w[inIndex].empty();
      };
      // Low byte first; -2 becomes FE FF. Only the low 16 bits of the value are kept.
      auto put16 = [&](long long inValue)
      {
        bytes.push_back(static_cast<uint8>(inValue & 0xFF));
        bytes.push_back(static_cast<uint8>((inValue >> 8) & 0xFF));
      };
      auto put32 = [&](uint32 inValue)
      {
        for (int i = 0; i < 4; ++i)
          bytes.push_back(static_cast<uint8>(inValue >> (8 * i)));
      };
      // Writes a 16-bit length that counts the terminator, then 16-bit units: "ab" becomes 03 00
      // 61 00 62 00 00 00. An empty string is just the length 0, with no terminator after it.
      auto putString = [&](const std::string& inQuoted)
      {
        const std::string text = inQuoted.substr(1);
        if (text.empty())
        {
          put16(0);
          return;
        }
        put16(static_cast<long long>(text.size()) + 1);
        for (unsigned char c : text)
          put16(c);
        put16(0);
      };
      // A label must stand alone on its line and is tested before the opcodes, so play: is a
      // label. It marks the offset of the next byte written; a name used twice keeps the later
      // offset.
      if (op.size() > 1 && op.back() == ':' && w.size() == 1)
      {
        labels[op.substr(0, op.size() - 1)] = static_cast<int32>(bytes.size());
        continue;
      }
      if (op == "end")
      {
        if (!inNested)
          return fail("end without function");
        return Finish(bytes, labels, fixups, outACF);
      }
      auto simple = SimpleOpcodes().find(op);
      long long value = 0;
      if (simple != SimpleOpcodes().end())
        bytes.push_back(static_cast<uint8>(simple->second));
      else if (op == "byte")
      {
        if (!number(1, &value))
          return fail("byte needs a number");
        bytes.push_back(static_cast<uint8>(value));
      }
      else if (op == "gotoFrame" || op == "constantBase" || op == "storeRegister")
      {
        if (!number(1, &value))
          return fail(op + " needs a number");
        if (op == "gotoFrame")
        {
          bytes.push_back(3);
          put16(value);
        }
        else if (op == "constantBase")
        {
          bytes.push_back(9);
          put32(static_cast<uint32>(value));
        }
        else
        {
          bytes.push_back(17);
          bytes.push_back(static_cast<uint8>(value));
        }
      }
      else if (op == "gotoLabel")
      {
        if (w.size() < 2 || w[1][0] != '"')
          return fail("gotoLabel needs a string");
        bytes.push_back(4);
        putString(w[1]);
      }
      else if (op == "if" || op == "jump")
      {
        if (w.size() < 2)
          return fail(op + " needs a target");
        bytes.push_back(op == "if" ? 21 : 22);
        // A numeric target is written as the offset itself; any other word is a label, so a label
        // named like a number cannot be reached by name.
        if (number(1, &value))
          put16(value);
        else
        {
          // The opcode is already written, so the size is the position of the operand. The zero
          // below holds its two bytes until Finish, since the label may come later.
          fixups.push_back(Fixup{bytes.size(), w[1], line.mNumber});
          put16(0);
        }
      }
      else if (op == "defineFunction")
      {
        long long name = 0;
        if (!number(1, &value) || !number(2, &name))
          return fail("defineFunction needs two indices");
        bytes.push_back(16);
        put16(value);
        put16(name);
      }
      else if (op == "const")
      {
        if (w.size() < 2 || w[1][0] != '"')
          return fail("const needs a string");
        // Emits no action bytes. A constant's index is its order of appearance in this body, and
        // nested functions fill lists of their own.
        outACF.mConstants.Append(ZUString(w[1].substr(1).c_str()));
      }
      else if (op == "push")
      {
        bytes.push_back(5);
        // The item count comes before the items but is known only after them, so its byte is
        // reserved here and filled in below. For example, push int 1, null gives 05 02 05 01 00 00
        // 00 09.
        const size_t countAt = bytes.size();
        bytes.push_back(0);
        int count = 0;
        size_t i = 1;
        while (i < w.size())
        {
          const std::string& kind = w[i++];
          ++count;
          if (kind == "null")
            bytes.push_back(9);
          else if (kind == "undefined")
            bytes.push_back(10);
          else if (kind == "string")
          {
            if (i >= w.size() || w[i][0] != '"')
              return fail("string item needs a string");
            bytes.push_back(0);
            putString(w[i++]);
          }
          else if (kind == "float")
          {
            if (i >= w.size())
              return fail("float item needs a number");
            const float f = std::strtof(w[i++].c_str(), nullptr);
            uint32 bits;
            std::memcpy(&bits, &f, 4);
            bytes.push_back(1);
            put32(bits);
          }
          else if (kind == "int" || kind == "register" || kind == "const" || kind == "const16" ||
                   kind == "raw8" || kind == "item")
          {
            if (!number(i++, &value))
              return fail(kind + " item needs a number");
            // Each kind writes its type byte and then its payload; item writes the given byte
            // alone.
            if (kind == "int")
            {
              bytes.push_back(5);
              put32(static_cast<uint32>(value));
            }
            else if (kind == "register")
            {
              bytes.push_back(2);
              bytes.push_back(static_cast<uint8>(value));
            }
            else if (kind == "const")
            {
              bytes.push_back(6);
              bytes.push_back(static_cast<uint8>(value));
            }
            else if (kind == "const16")
            {
              bytes.push_back(7);
              put16(value);
            }
            else if (kind == "raw8")
            {
              bytes.push_back(4);
              // The 64-bit value goes out as two 32-bit halves, low half first.
              put32(static_cast<uint32>(value));
              put32(static_cast<uint32>(static_cast<unsigned long long>(value) >> 32));
            }
            else
              bytes.push_back(static_cast<uint8>(value));
          }
          else
            return fail("unknown push item " + kind);
        }
        // The count has to fit the one byte reserved for it.
        if (count > 255)
          return fail("more than 255 push items");
        bytes[countAt] = static_cast<uint8>(count);
      }
      else if (op == "function")
      {
        long long registers = 0;
        if (w.size() < 3 || !number(2, &registers))
          return fail("function needs a name and a register count");
        ZCVGAFunction function{};
        // A dash stands for a function without a name and gives it a default-constructed ID.
        function.mID = w[1] == "-" ? ZUID() : ZUID(ZUString(w[1].c_str()).GetCString());
        function.mRegisterCount = static_cast<int32>(registers);
        size_t i = 3;
        while (i < w.size())
        {
          // Takes three words, such as param x 2. With a word missing the test fails and the line
          // is refused as an unknown option.
          if (w[i] == "param" && i + 2 < w.size())
          {
            ZCVGAFuncParam param{};
            param.mID = ZUID(ZUString(w[i + 1].c_str()).GetCString());
            param.mRegister = static_cast<int32>(std::strtol(w[i + 2].c_str(), nullptr, 0));
            function.mRegisterParams.Append(param);
            ++function.mNumParams;
            i += 3;
          }
          else if (w[i] == "preload" && i + 1 < w.size())
          {
            const std::string& what = w[i + 1];
            if (what == "this")
              function.mShouldPreloadThis = 1;
            else if (what == "super")
              function.mShouldPreloadSuper = 1;
            else if (what == "root")
              function.mShouldPreloadRoot = 1;
            else if (what == "parent")
              function.mShouldPreloadParent = 1;
            else if (what == "arguments")
              function.mShouldPreloadArguments = 1;
            else if (what == "global")
              function.mShouldPreloadGlobal = 1;
            else
              return fail("unknown preload " + what);
            i += 2;
          }
          else
            return fail("unknown function option " + w[i]);
        }
        // The body goes into the function's own block and adds no bytes to this one. Appending
        // afterwards keeps the functions of one body in text order.
        if (!Record(function.mACF, true))
          return false;
        outACF.mFunctions.Append(function);
      }
      else
        return fail("unknown instruction " + op);
    }
    if (inNested)
    {
      *mError = "function without end";
      return false;
    }
    return Finish(bytes, labels, fixups, outACF);
  }

private:
  // A template because the fixup type is local to Record and cannot be named here.
  template <class Fixups>
  bool Finish(std::vector<uint8>& ioBytes, const std::map<std::string, int32>& inLabels, const Fixups& inFixups,
              ZCVGActionsConstantsFunctions& outACF)
  {
    for (const auto& fixup : inFixups)
    {
      auto label = inLabels.find(fixup.mLabel);
      if (label == inLabels.end())
      {
        *mError = "line " + std::to_string(fixup.mLine) + ": no label " + fixup.mLabel;
        return false;
      }
      // Offsets count from the byte after the two-byte operand. With the operand at 1, a label at
      // 10 gives 10 - 3 = 7, and a label at 0 gives -3, stored as FD FF.
      const int32 offset = label->second - static_cast<int32>(fixup.mAt + 2);
      ioBytes[fixup.mAt] = static_cast<uint8>(offset & 0xFF);
      ioBytes[fixup.mAt + 1] = static_cast<uint8>((offset >> 8) & 0xFF);
    }
    // Only the actions are replaced here; constants and functions were appended while recording,
    // so their indices start at 0 only when the caller passes an empty block.
    outACF.mActions.Clear();
    for (uint8 b : ioBytes)
      outACF.mActions.Append(b);
    return true;
  }

  const std::vector<Line>& mLines;
  std::string* mError;
  size_t mNext = 0;
};
}  // namespace

bool ZFVGAssemble(const std::string& inText, ZCVGActionsConstantsFunctions& outACF, std::string* outError)
{
  std::string scratch;
  // Lets the code below write its message without a check when the caller passes null.
  std::string* error = outError ? outError : &scratch;
  std::vector<Line> lines;
  std::istringstream stream(inText);
  std::string text;
  int number = 0;
  while (std::getline(stream, text))
  {
    Line line;
    line.mNumber = ++number;
    // Tokenize does not know its line, so the number is put before its message here.
    if (!Tokenize(text, line.mWords, error))
    {
      *error = "line " + std::to_string(number) + ": " + *error;
      return false;
    }
    lines.push_back(line);
  }
  Assembler assembler(lines, error);
  return assembler.Record(outACF, false);
}

// Each script line, header included, leaves an empty line in the object text, so line numbers
// there still match the combined file.
bool ZFSplitVGText(const std::string& inData, std::string& outObjectText, std::vector<ZCVGTextScript>& outScripts,
                   std::string& outError)
{
  std::istringstream lines(inData);
  std::string line;
  int32 number = 0;
  // Points into outScripts, whose elements may move when it grows; it is therefore set anew right
  // after each push_back.
  ZCVGTextScript* current = nullptr;
  while (std::getline(lines, line))
  {
    ++number;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty() && line[0] == '[')
    {
      // A line starting with [ ends the current script, whatever section it opens, so script text
      // cannot have such a line itself.
      current = nullptr;
      if (line.compare(0, 8, "[script ") == 0)
      {
        char sprite[256] = {};
        int frame = -1;
        char close = 0;
        // The width 255 leaves room for the terminator in the 256-byte buffer. The bracket must
        // directly follow the frame: [script Menu 3] reads Menu, 3 and ]. A sprite name cannot
        // contain spaces.
        if (std::sscanf(line.c_str(), "[script %255s %d%c", sprite, &frame, &close) != 3 || close != ']' ||
            frame < 0)
        {
          outError = "line " + std::to_string(number) + ": a script header is [script <Sprite> <frame>]";
          return false;
        }
        // Keeps the header's line number; the script's first line is the one after it in the file.
        outScripts.push_back({sprite, frame, number, {}});
        current = &outScripts.back();
        outObjectText += "\n";
        continue;
      }
    }
    if (current)
    {
      current->mText += line + "\n";
      outObjectText += "\n";
    }
    else
      outObjectText += line + "\n";
  }
  return true;
}
