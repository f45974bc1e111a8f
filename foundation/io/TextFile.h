// The text file formats that ZUString's file services read and write (ZUString.h), the
// tokenizer the key = value parsers, the expander and the ini reader share, and the whole-file
// byte helpers.
//
// Text file encodings:
//   8-bit      one byte per character (the byte is the character code), no mark;
//   UTF-16LE   FF FE, then two bytes per character, low byte first;
//   UTF-16BE   FE FF, then two bytes per character, high byte first (read only).
// A mark followed by an odd number of bytes is not a mark: the file is read as 8-bit.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

// Texts larger than this are not read (a character count must stay within 32 bits).
constexpr uint32 kMaxTextFileBytes = 256u * 1024u * 1024u;

// Skips whitespace; in base 16 also a leading "0x" (any case) or '#'; then reads an unsigned
// number in the base (0 when there is none).
int32 ZFParseUnsigned(const ZChar* inText, int32 inBase);

// The next token from the cursor: a bracket token ('<', '[' or '{' up to and including the
// first '>', ']' or '}', or the end), or a plain word with the whitespace before and after it.
// Empty at the end of the text.
ZUString ZFReadToken(const ZChar*& ioCursor);

// Results of ZFSaveFileSafely.
enum ESaveFileResult
{
  ESFR_Saved = 0,
  ESFR_CannotCreate = 1,  // the temporary file could not be made (the file manager logged it)
  ESFR_Failed = 2,        // a write, the flush to the disk or the rename failed (logged)
};
// Writes the bytes as the whole content of the file so that it is never seen half-written: to a
// temporary file beside it, flushed to the disk and renamed over it. On any failure the old file
// stays as it was and the temporary file is removed.
int32 ZFSaveFileSafely(const ZChar* inFileName, const void* inData, int32 inByteCount);
// The same; a file that cannot be created fails the assertion "fos". True when saved.
bool ZFWriteBytesToFile(const ZChar* inFileName, const void* inData, int32 inByteCount);
// The file's bytes in a new block (free it with ZFFree). A missing file gives null and leaves
// *outByteCount as it was; an empty file gives null and a count of 0.
void* ZFReadFileBytes(const ZChar* inFileName, int32* outByteCount);
