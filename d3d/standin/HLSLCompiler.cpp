// D3DXCompileShader on glslang and SPIRV-Cross (the GLSL rules are in the header).
//
// glslang keeps the HLSL semantics only as SPV_GOOGLE_hlsl_functionality1 strings, so the
// target asks for them; glslang maps POSITION/PSIZE to built-ins only on parameters, so
// outputs get the built-in here. The constant table comes from the $Global block: register
// index = byte offset / 16, count = size / 16 rounded up. glslang does not keep the DX9
// register rules (it ignores register(iN), packs bN as a float, puts two constants on one
// register when one is placed by hand), so integer and boolean constants, overlaps and
// registers past the stage's file are refused here, naming the constant.
//
// SPIRV-Cross reports failures by throwing: the one catch of this layer is below.
#include "d3d/standin/HLSLCompiler.h"

#include "d3d/standin/ShaderByteCode.h"
#include "d3d/standin/StandInLocal.h"

#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_glsl.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_set>

namespace
{
// Sizes of the register files, not last indices: a vertex constant may end at c255 and a pixel
// constant at c223. TranslateSpirv refuses whatever reaches past them.
constexpr uint32_t kVertexFloatRegisters = 256;
constexpr uint32_t kPixelFloatRegisters = 224;
constexpr uint32_t kVertexSamplers = 4;
constexpr uint32_t kPixelSamplers = 16;

// ---------------------------------------------------------------------------------------------
// Buffers and constant tables

class D3DXBufferStandIn : public ID3DXBuffer
{
public:
  // The count starts at 1, so whoever creates the buffer owns that reference and must Release it.
  explicit D3DXBufferStandIn(size_t inSize) : mBytes(inSize, 0) {}
  uint32_t AddRef() override { return ++mRefs; }
  uint32_t Release() override
  {
    // The result is kept in a local because the object, mRefs included, is gone after the delete.
    uint32_t left = --mRefs;
    if (left == 0)
      delete this;
    return left;
  }
  void* GetBufferPointer() override { return mBytes.data(); }
  DWORD GetBufferSize() override { return (DWORD)mBytes.size(); }

private:
  std::atomic<uint32_t> mRefs{1};
  std::vector<uint8_t> mBytes;
};

ID3DXBuffer* MakeTextBuffer(const std::string& inText)
{
  // The extra byte holds the terminator, so the text can be read as a C string and GetBufferSize
  // is one more than its length.
  ID3DXBuffer* buffer = D3DXCreateBufferStandIn((DWORD)inText.size() + 1);
  if (buffer)
    std::memcpy(buffer->GetBufferPointer(), inText.c_str(), inText.size() + 1);
  return buffer;
}

// mName owns the characters that mDesc.Name points at once the entry sits in a table; until then
// mDesc.Name is null.
struct ConstantEntry
{
  std::string mName;
  D3DXCONSTANT_DESC mDesc = {};
};

class D3DXConstantTableStandIn : public ID3DXConstantTable
{
public:
  // The name pointers are set only after the vector has arrived in its final place: a short string
  // may keep its characters inside the object, so moving an entry later would leave its pointer
  // dangling. mEntries must therefore not change after construction.
  explicit D3DXConstantTableStandIn(std::vector<ConstantEntry> inEntries) : mEntries(std::move(inEntries))
  {
    for (ConstantEntry& entry : mEntries)
      entry.mDesc.Name = entry.mName.c_str();
  }
  uint32_t AddRef() override { return ++mRefs; }
  uint32_t Release() override
  {
    uint32_t left = --mRefs;
    if (left == 0)
      delete this;
    return left;
  }
  HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* outDesc) override
  {
    if (!outDesc)
      return D3DERR_INVALIDCALL;
    outDesc->Creator = "Zarnith HLSL stand-in";
    outDesc->Version = 0x0300;
    outDesc->Constants = (UINT)mEntries.size();
    return D3D_OK;
  }
  D3DXHANDLE GetConstant(D3DXHANDLE inParent, UINT inIndex) override
  {
    if (inParent || inIndex >= mEntries.size())
      return nullptr;
    // A handle is simply the address of the entry's name, so it is valid only as long as the table
    // lives. Struct members have no handles: any parent yields null.
    return mEntries[inIndex].mName.c_str();
  }
  HRESULT GetConstantDesc(D3DXHANDLE inConstant, D3DXCONSTANT_DESC* outDescs, UINT* ioCount) override
  {
    if (!inConstant || !ioCount)
      return D3DERR_INVALIDCALL;
    // Accepts a handle from GetConstant, matched by address, or a plain name, matched by text.
    for (const ConstantEntry& entry : mEntries)
      if (entry.mName.c_str() == inConstant || entry.mName == inConstant)
      {
        // On entry *ioCount is the room in outDescs, on return the number of matches. A null
        // outDescs or a room of 0 still succeeds and reports 1, so a caller can ask for the count
        // first.
        if (outDescs && *ioCount >= 1)
          outDescs[0] = entry.mDesc;
        *ioCount = 1;
        return D3D_OK;
      }
    return D3DERR_INVALIDCALL;
  }

private:
  std::atomic<uint32_t> mRefs{1};
  std::vector<ConstantEntry> mEntries;
};

// ---------------------------------------------------------------------------------------------
// Semantics

struct Semantic
{
  std::string mName;  // upper case, without the number
  uint32_t mIndex = 0;
  bool mValid = false;
};

// Splits the trailing digits off: "texcoord3" gives TEXCOORD and 3, "COLOR" gives COLOR and 0.
// mValid stays false for an empty name and for an index above 15, so callers must test it before
// using the rest.
Semantic ParseSemantic(const std::string& inText)
{
  Semantic semantic;
  size_t digits = inText.size();
  while (digits > 0 && inText[digits - 1] >= '0' && inText[digits - 1] <= '9')
    --digits;
  semantic.mName = inText.substr(0, digits);
  for (char& c : semantic.mName)
    c = (char)std::toupper((unsigned char)c);
  std::string number = inText.substr(digits);
  // More than two digits are refused before the conversion, which keeps std::stoul from throwing
  // on a number too large for it.
  if (semantic.mName.empty() || number.size() > 2)
    return semantic;
  semantic.mIndex = number.empty() ? 0 : (uint32_t)std::stoul(number);
  semantic.mValid = semantic.mIndex < 16;
  return semantic;
}

int UsageOfSemantic(const std::string& inName)
{
  // The position in this list is the D3DDECLUSAGE value, so the order must not change: TEXCOORD is
  // 5 and COLOR is 10. TranslateSpirv stores that number in the attribute table.
  static const char* const kUsages[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",     "PSIZE",
                                        "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                        "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
  for (int i = 0; i < (int)(sizeof(kUsages) / sizeof(kUsages[0])); ++i)
    if (inName == kUsages[i])
      return i;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// GLSL generation

class StandInGLSL : public spirv_cross::CompilerGLSL
{
public:
  StandInGLSL(std::vector<uint32_t> inSpirv, bool inVertex)
      : spirv_cross::CompilerGLSL(std::move(inSpirv)), mVertex(inVertex)
  {
  }

  std::string mAlphaOutput;  // the pixel stage's COLOR0 output, when it is a vec4

protected:
  // SPIRV-Cross calls this while writing the end of main, so the added lines see the final
  // outputs. In the pixel stage they form the alpha test: d3d9_atest.x switches it on and a pixel
  // whose alpha is below d3d9_atest.y is dropped.
  void emit_fixup() override
  {
    spirv_cross::CompilerGLSL::emit_fixup();
    if (mVertex)
    {
      // The offset is multiplied by w because the divide by w comes later: with w = 2 an offset of
      // 0.001 is added as 0.002 and ends up as 0.001 again. The flip follows the shift, so it
      // negates the y offset too.
      statement("gl_Position.xy += d3d9_posfix.zw * gl_Position.w;");
      statement("gl_Position.y = -gl_Position.y;");
    }
    else if (!mAlphaOutput.empty())
      statement("if (d3d9_atest.x != 0.0 && ", mAlphaOutput, ".a < d3d9_atest.y) discard;");
  }

private:
  bool mVertex;
};

// Recurses through nested structs, so one integer or boolean member deep inside makes the whole
// constant unfit. Vectors, matrices and arrays report the base type of their elements.
bool IsFloatOnly(const spirv_cross::Compiler& inCompiler, const spirv_cross::SPIRType& inType)
{
  if (inType.basetype == spirv_cross::SPIRType::Struct)
  {
    for (uint32_t member : inType.member_types)
      if (!IsFloatOnly(inCompiler, inCompiler.get_type(member)))
        return false;
    return true;
  }
  return inType.basetype == spirv_cross::SPIRType::Float;
}

struct Range
{
  std::string mName;
  uint32_t mFirst;
  uint32_t mCount;
};

// Finds two ranges that share a register; returns false and names them when there are.
bool CheckOverlaps(std::vector<Range> inRanges, const char* inKind, std::string& outError)
{
  // Once sorted by first register, comparing neighbours is enough: a range that reaches a later
  // one also reaches every start in between.
  std::sort(inRanges.begin(), inRanges.end(),
            [](const Range& inA, const Range& inB) { return inA.mFirst < inB.mFirst; });
  for (size_t i = 1; i < inRanges.size(); ++i)
  {
    const Range& previous = inRanges[i - 1];
    // A range of 4 from c0 ends before c4, so a neighbour at c4 passes and one at c3 is refused.
    // The sum is made in 64 bits so that it cannot wrap.
    if ((uint64_t)previous.mFirst + previous.mCount > inRanges[i].mFirst)
    {
      outError = std::string(inKind) + " '" + inRanges[i].mName + "' overlaps " + inKind + " '" +
                 previous.mName + "': both use register " + (inKind[0] == 's' ? "s" : "c") +
                 std::to_string(inRanges[i].mFirst);
      return false;
    }
  }
  return true;
}

// Reflection, checks and GLSL. Fills the byte code and the table; false with the reason.
bool TranslateSpirv(std::vector<uint32_t> inSpirv, bool inVertex, D3DShaderByteCode& outCode,
                    std::vector<ConstantEntry>& outConstants, std::string& outError)
{
  StandInGLSL compiler(std::move(inSpirv), inVertex);
  // The SPIR-V is not optimised, so globals that main never reaches are still declared: only
  // what its call tree uses is listed and written, as the optimiser's output was.
  std::unordered_set<spirv_cross::VariableID> active = compiler.get_active_interface_variables();
  spirv_cross::ShaderResources resources = compiler.get_shader_resources(active);
  // This must follow get_shader_resources, which reads the set that is moved away here, and must
  // precede compile, which leaves out the variables not in it.
  compiler.set_enabled_interface_variables(std::move(active));
  const char* prefix = inVertex ? "vs" : "ps";
  const uint32_t registerLimit = inVertex ? kVertexFloatRegisters : kPixelFloatRegisters;
  const uint32_t samplerLimit = inVertex ? kVertexSamplers : kPixelSamplers;

  outCode.mStage = inVertex ? ED3DSS_Vertex : ED3DSS_Pixel;
  outCode.mFloatRegisterCount = 0;

  // Float constants: the $Global block, flattened into one vec4 array.
  std::vector<Range> registers;
  for (const spirv_cross::Resource& block : resources.uniform_buffers)
  {
    const spirv_cross::SPIRType& type = compiler.get_type(block.base_type_id);
    for (uint32_t i = 0; i < (uint32_t)type.member_types.size(); ++i)
    {
      std::string name = compiler.get_member_name(block.base_type_id, i);
      const spirv_cross::SPIRType& memberType = compiler.get_type(type.member_types[i]);
      if (!IsFloatOnly(compiler, memberType))
      {
        outError =
            "constant '" + name + "': integer and boolean constants are not supported (float constants only)";
        return false;
      }
      uint32_t offset = compiler.type_struct_member_offset(type, i);
      size_t size = compiler.get_declared_struct_member_size(type, i);
      // A float4x4 at byte 64 gives register 64 / 16 = 4 and count (64 + 15) / 16 = 4, that is c4
      // to c7; a float3 of 12 bytes still takes a whole register. Two members inside the same 16
      // bytes get the same register, which CheckOverlaps then refuses.
      uint32_t first = offset / 16;
      uint64_t count = (size + 15) / 16;
      // For the pixel stage's 224 registers, 4 from c220 reach exactly 224 and pass, while 5 give
      // 225 and fail.
      if ((uint64_t)first + count > registerLimit)
      {
        outError = "constant '" + name + "' is past the last register c" + std::to_string(registerLimit - 1);
        return false;
      }
      registers.push_back({name, first, (uint32_t)count});
      // This is the highest register used plus one, not a sum, so gaps between constants placed by
      // hand are counted too.
      outCode.mFloatRegisterCount = std::max(outCode.mFloatRegisterCount, first + (uint32_t)count);

      ConstantEntry entry;
      entry.mName = name;
      D3DXCONSTANT_DESC& desc = entry.mDesc;
      desc.RegisterSet = D3DXRS_FLOAT4;
      desc.RegisterIndex = first;
      desc.RegisterCount = (UINT)count;
      desc.Type = D3DXPT_FLOAT;
      desc.Elements = memberType.array.empty() ? 1 : memberType.array[0];
      desc.Bytes = (UINT)size;
      if (memberType.basetype == spirv_cross::SPIRType::Struct)
      {
        desc.Class = D3DXPC_STRUCT;
        desc.StructMembers = (UINT)memberType.member_types.size();
      }
      else if (memberType.columns > 1)
      {
        bool rowMajor = compiler.has_member_decoration(block.base_type_id, i, spv::DecorationRowMajor);
        // glslang flips the majority word when it turns HLSL into SPIR-V.
        desc.Class = rowMajor ? D3DXPC_MATRIX_COLUMNS : D3DXPC_MATRIX_ROWS;
        desc.Rows = memberType.vecsize;
        desc.Columns = memberType.columns;
      }
      else
      {
        desc.Class = memberType.vecsize > 1 ? D3DXPC_VECTOR : D3DXPC_SCALAR;
        desc.Rows = 1;
        desc.Columns = memberType.vecsize;
      }
      outConstants.push_back(std::move(entry));
    }
    std::string arrayName = std::string(prefix) + "_c";
    compiler.set_name(block.id, arrayName);
    compiler.set_name(block.base_type_id, arrayName);
    // Flattening turns the block into a plain array of vec4, so element n of vs_c or ps_c is
    // register cn and the values can be set as ordinary uniforms without a buffer object.
    compiler.flatten_buffer_block(block.id);
  }
  if (!CheckOverlaps(registers, "constant", outError))
    return false;

  // Samplers: register sN is the binding.
  std::vector<Range> samplers;
  for (const spirv_cross::Resource& sampler : resources.sampled_images)
  {
    // The source name has to be read before set_name below replaces it: the constant table and
    // error texts use the source name, the GLSL uses one built from the register, such as ps_s3.
    std::string name = compiler.get_name(sampler.id);
    uint32_t binding = compiler.get_decoration(sampler.id, spv::DecorationBinding);
    if (binding >= samplerLimit)
    {
      outError = "sampler '" + name + "' is past the last register s" + std::to_string(samplerLimit - 1);
      return false;
    }
    const spirv_cross::SPIRType& type = compiler.get_type(sampler.type_id);
    D3DShaderSampler entry;
    entry.mRegister = binding;
    entry.mKind = type.image.dim == spv::DimCube ? ED3DSK_Cube
                  : type.image.dim == spv::Dim3D ? ED3DSK_Volume
                                                 : ED3DSK_2D;
    entry.mName = std::string(prefix) + "_s" + std::to_string(binding);
    samplers.push_back({name, binding, 1});
    compiler.set_name(sampler.id, entry.mName);
    outCode.mSamplers.push_back(entry);

    ConstantEntry constant;
    constant.mName = name;
    constant.mDesc.RegisterSet = D3DXRS_SAMPLER;
    constant.mDesc.RegisterIndex = binding;
    constant.mDesc.RegisterCount = 1;
    constant.mDesc.Class = D3DXPC_OBJECT;
    constant.mDesc.Type = entry.mKind == ED3DSK_Cube     ? D3DXPT_SAMPLERCUBE
                          : entry.mKind == ED3DSK_Volume ? D3DXPT_SAMPLER3D
                                                         : D3DXPT_SAMPLER2D;
    constant.mDesc.Rows = constant.mDesc.Columns = constant.mDesc.Elements = 1;
    constant.mDesc.Bytes = 4;
    outConstants.push_back(std::move(constant));
  }
  // A texture and a sampler state declared apart have no single register sN to stand for both, so
  // they fit neither the sampler list nor the constant table.
  if (!resources.separate_images.empty() || !resources.separate_samplers.empty())
  {
    outError =
        "separate textures and sampler states are not supported: use sampler2D, samplerCUBE or sampler3D";
    return false;
  }
  if (!CheckOverlaps(samplers, "sampler", outError))
    return false;
  // Reflection order need not be register order, so the list is sorted for the byte code. The
  // constant table is left in reflection order, float constants before samplers.
  std::sort(outCode.mSamplers.begin(), outCode.mSamplers.end(),
            [](const D3DShaderSampler& inA, const D3DShaderSampler& inB)
            { return inA.mRegister < inB.mRegister; });

  // Inputs.
  std::vector<std::string> fragCoordNames, frontFacingNames;
  for (const spirv_cross::Resource& input : resources.stage_inputs)
  {
    std::string text = compiler.get_decoration_string(input.id, spv::DecorationHlslSemanticGOOGLE);
    Semantic semantic = ParseSemantic(text);
    if (!semantic.mValid)
    {
      outError = "input '" + compiler.get_name(input.id) + "' has no usable semantic ('" + text + "')";
      return false;
    }
    // The index is always written out, so TEXCOORD and TEXCOORD0 become the same name. Vertex
    // outputs below are named in the same way, and that shared spelling is what joins the two
    // stages when the GLSL program is linked.
    std::string numbered = semantic.mName + std::to_string(semantic.mIndex);
    if (inVertex)
    {
      int usage = UsageOfSemantic(semantic.mName);
      if (usage < 0)
      {
        outError =
            "input '" + compiler.get_name(input.id) + "' has an unknown vertex semantic '" + text + "'";
        return false;
      }
      if (outCode.mAttributes.size() >= kShaderByteCodeMaxAttributes)
      {
        outError = "too many vertex inputs";
        return false;
      }
      // The location is stored beside usage and index, so that a vertex declaration's element can
      // be matched to the shader input that reads it.
      uint32_t location = compiler.get_decoration(input.id, spv::DecorationLocation);
      compiler.set_name(input.id, "a_" + numbered);
      outCode.mAttributes.push_back({(uint32_t)usage, semantic.mIndex, location});
    }
    else
    {
      std::string name = "d3d_" + numbered;
      compiler.set_name(input.id, name);
      if (semantic.mName == "VPOS")
        fragCoordNames.push_back(name);
      else if (semantic.mName == "VFACE")
        frontFacingNames.push_back(name);
    }
  }

  // Outputs.
  for (const spirv_cross::Resource& output : resources.stage_outputs)
  {
    std::string text = compiler.get_decoration_string(output.id, spv::DecorationHlslSemanticGOOGLE);
    Semantic semantic = ParseSemantic(text);
    if (!semantic.mValid)
    {
      outError = "output '" + compiler.get_name(output.id) + "' has no usable semantic ('" + text + "')";
      return false;
    }
    if (inVertex)
    {
      // With the built-in set, the output is written as gl_Position, the variable that emit_fixup
      // then adjusts. Vertex semantics not named here are no error: they pass to the pixel stage
      // by name.
      if (semantic.mName == "POSITION" || semantic.mName == "SV_POSITION")
        compiler.set_decoration(output.id, spv::DecorationBuiltIn, spv::BuiltInPosition);
      else if (semantic.mName == "PSIZE")
        compiler.set_decoration(output.id, spv::DecorationBuiltIn, spv::BuiltInPointSize);
      else
        compiler.set_name(output.id, "d3d_" + semantic.mName + std::to_string(semantic.mIndex));
    }
    else if (semantic.mName == "COLOR" || semantic.mName == "SV_TARGET")
    {
      std::string name = "d3d_Target" + std::to_string(semantic.mIndex);
      compiler.set_name(output.id, name);
      // The semantic's index is the render target: COLOR1 becomes d3d_Target1 at location 1.
      compiler.set_decoration(output.id, spv::DecorationLocation, semantic.mIndex);
      // Only a four-component target 0 has the .a that the alpha test in emit_fixup reads; for a
      // narrower one the test is left out. The name must be set before compile, which calls
      // emit_fixup.
      if (semantic.mIndex == 0 && compiler.get_type(output.type_id).vecsize == 4)
        compiler.mAlphaOutput = name;
    }
    else if (semantic.mName == "DEPTH" || semantic.mName == "SV_DEPTH")
      compiler.set_decoration(output.id, spv::DecorationBuiltIn, spv::BuiltInFragDepth);
    else
    {
      outError = "output '" + compiler.get_name(output.id) + "' has an unknown pixel semantic '" + text + "'";
      return false;
    }
  }

  spirv_cross::CompilerGLSL::Options options;
  options.version = 330;
  options.es = false;
  // Without this extension the GLSL carries no binding numbers for samplers, so the register can
  // be found only from the uniform's name, vs_sN or ps_sN.
  options.enable_420pack_extension = false;
  compiler.set_common_options(options);
  // Declares the uniforms that the lines from emit_fixup use; SPIRV-Cross knows nothing of them,
  // and the GLSL would not compile without them.
  compiler.add_header_line(inVertex ? "uniform vec4 d3d9_posfix;" : "uniform vec4 d3d9_atest;");
  // All renaming, decorating and flattening has to be done by now, since the text is produced from
  // that state.
  std::string glsl = compiler.compile();

  // VPOS and VFACE have no GLSL input: their declarations become the built-ins they read.
  auto replaceInput = [&glsl](const std::string& inName, const std::string& inValue)
  {
    std::string declarationEnd = " " + inName + ";\n";
    size_t end = glsl.find(declarationEnd);
    if (end == std::string::npos)
      return;
    size_t start = glsl.rfind('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    glsl.replace(start, end + declarationEnd.size() - start, "#define " + inName + " " + inValue + "\n");
  };
  // gl_FragCoord is 0.5 at the centre of the first pixel where VPOS is 0, hence the half taken
  // off. No flip in y is needed, as the framebuffer is kept top-down.
  for (const std::string& name : fragCoordNames)
    replaceInput(name, "(gl_FragCoord.xy - vec2(0.5))");
  for (const std::string& name : frontFacingNames)
    replaceInput(name, "(gl_FrontFacing ? 1.0 : -1.0)");
  outCode.mGLSL = std::move(glsl);
  return true;
}

std::once_flag sInitOnce;
// Shared by compiling and validating, so that only one thread at a time is inside either.
std::mutex sCompileLock;

void InitGlslang()
{
  // Process-wide set-up may run only once; threads that arrive during the first call wait until it
  // is done, so this needs no hold on sCompileLock.
  std::call_once(sInitOnce, [] { glslang::InitializeProcess(); });
}

double Seconds(std::chrono::steady_clock::time_point inStart)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inStart).count();
}

bool IsIdentifier(const char* inText)
{
  if (!inText || !*inText || !(std::isalpha((unsigned char)*inText) || *inText == '_'))
    return false;
  for (const char* c = inText; *c; ++c)
    if (!(std::isalnum((unsigned char)*c) || *c == '_'))
      return false;
  return true;
}
}  // namespace

ID3DXBuffer* D3DXCreateBufferStandIn(DWORD inSize)
{
  return new D3DXBufferStandIn(inSize);
}

// Runs the source through preamble, glslang parse and link, SPIR-V, TranslateSpirv and the byte
// code writer, stopping at the first stage that fails. The out pointers given are nulled first, so
// after a failure there is no shader or table, only the message buffer if one was asked for. The
// caller releases whatever comes back.
HRESULT D3DCompileShaderTimed(const char* inSource, UINT inSourceLength, const D3DXMACRO* inDefines,
                              const char* inFunctionName, const char* inProfile, ID3DXBuffer** outShader,
                              ID3DXBuffer** outErrorMessages, ID3DXConstantTable** outConstantTable,
                              D3DCompileTimings* outTimings)
{
  if (outShader)
    *outShader = nullptr;
  if (outErrorMessages)
    *outErrorMessages = nullptr;
  if (outConstantTable)
    *outConstantTable = nullptr;
  auto fail = [outErrorMessages](const std::string& inText)
  {
    if (outErrorMessages)
      *outErrorMessages = MakeTextBuffer(inText);
    return E_FAIL;
  };
  if (!outShader)
    return D3DERR_INVALIDCALL;
  if (!inSource)
    return fail("error: no source\n");
  if (!inFunctionName || std::strcmp(inFunctionName, "main") != 0)
    return fail("error: the entry point must be 'main'\n");
  bool vertex;
  // Only the prefix picks the stage; the version digits are ignored, so vs_2_0 and vs_3_0 give the
  // same result.
  if (inProfile && std::strncmp(inProfile, "vs_", 3) == 0)
    vertex = true;
  else if (inProfile && std::strncmp(inProfile, "ps_", 3) == 0)
    vertex = false;
  else
    return fail(std::string("error: unknown profile '") + (inProfile ? inProfile : "") + "'\n");

  // Macros become a preamble; a name or value that could end the line is refused so that a
  // define cannot inject code.
  std::string preamble;
  // The array has no count: it ends at the entry whose Name is null. A null Definition defines the
  // macro as empty.
  for (const D3DXMACRO* macro = inDefines; macro && macro->Name; ++macro)
  {
    if (!IsIdentifier(macro->Name))
      return fail(std::string("error: bad macro name '") + macro->Name + "'\n");
    const char* value = macro->Definition ? macro->Definition : "";
    // A backslash is refused with the line breaks because at the end of a line it would join the
    // next line to the define.
    if (std::strpbrk(value, "\r\n\\"))
      return fail(std::string("error: macro '") + macro->Name + "' has a line break in its value\n");
    preamble += std::string("#define ") + macro->Name + " " + value + "\n";
  }

  InitGlslang();
  std::lock_guard<std::mutex> guard(sCompileLock);
  D3DCompileTimings timings;
  auto start = std::chrono::steady_clock::now();

  EShLanguage stage = vertex ? EShLangVertex : EShLangFragment;
  EShMessages messages = (EShMessages)(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                       EShMsgHlslDX9Compatible | EShMsgHlslLegalization);
  glslang::TShader shader(stage);
  const char* sources[] = {inSource};
  // glslang takes lengths as int and reads a negative one as "up to the terminator", so a huge
  // length is capped instead of turning negative. Because a length is passed, the source needs no
  // terminator.
  const int lengths[] = {(int)std::min<UINT>(inSourceLength, INT32_MAX)};
  shader.setStringsWithLengths(sources, lengths, 1);
  // glslang keeps the pointer and does not copy the text, so preamble must stay alive and
  // unchanged until parse is done.
  shader.setPreamble(preamble.c_str());
  shader.setEntryPoint("main");
  shader.setSourceEntryPoint("main");
  shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
  shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
  shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
  shader.setEnvTargetHlslFunctionality1();
  shader.setAutoMapBindings(true);
  shader.setAutoMapLocations(true);
  if (!shader.parse(GetDefaultResources(), 100, false, messages))
    return fail(std::string(shader.getInfoLog()) + shader.getInfoDebugLog());
  // The program refers to the shader without owning it. Being declared later it is destroyed
  // first, as glslang requires.
  glslang::TProgram program;
  program.addShader(&shader);
  if (!program.link(messages) || !program.getIntermediate(stage))
    return fail(std::string(program.getInfoLog()) + program.getInfoDebugLog());
  // glslang builds an empty program when the entry point is missing: that is an error here.
  if (program.getIntermediate(stage)->getNumEntryPoints() == 0)
    return fail("error: entry point 'main' not found\n");
  timings.mParse = Seconds(start);

  start = std::chrono::steady_clock::now();
  std::vector<uint32_t> spirv;
  glslang::SpvOptions spvOptions;
  // The legaliser and optimiser took over half of a compile. The GLSL compiler inlines and
  // folds anyway, and the translator keeps only what main reaches; sampler arguments stay
  // arguments, which GLSL takes.
  spvOptions.disableOptimizer = true;
  spvOptions.validate = false;
  spv::SpvBuildLogger logger;
  glslang::GlslangToSpv(*program.getIntermediate(stage), spirv, &logger, &spvOptions);
  timings.mSpirv = Seconds(start);
  if (spirv.empty())
    return fail("error: no SPIR-V was produced\n" + logger.getAllMessages());

  start = std::chrono::steady_clock::now();
  D3DShaderByteCode code;
  std::vector<ConstantEntry> constants;
  std::string error;
  bool translated = false;
  // An exception from SPIRV-Cross leaves translated false, so it ends as an ordinary E_FAIL with
  // its text. Code and constants may be half filled by then and are not used.
  try
  {
    translated = TranslateSpirv(std::move(spirv), vertex, code, constants, error);
  }
  catch (const std::exception& inError)
  {
    error = std::string("error: ") + inError.what();
  }
  timings.mGLSL = Seconds(start);
  // Timings are handed out even when the translation failed; the earlier exits leave *outTimings
  // untouched.
  if (outTimings)
    *outTimings = timings;
  if (!translated)
    return fail("error: " + error + "\n");

  std::vector<uint8_t> bytes = D3DWriteShaderByteCode(code);
  ID3DXBuffer* buffer = D3DXCreateBufferStandIn((DWORD)bytes.size());
  std::memcpy(buffer->GetBufferPointer(), bytes.data(), bytes.size());
  *outShader = buffer;
  // The table is optional and takes the entries over by move, so constants is empty afterwards.
  if (outConstantTable)
    *outConstantTable = new D3DXConstantTableStandIn(std::move(constants));
  return D3D_OK;
}

HRESULT D3DXCompileShader(const char* inSource, UINT inSourceLength, const D3DXMACRO* inDefines,
                          void* inInclude, const char* inFunctionName, const char* inProfile, DWORD inFlags,
                          ID3DXBuffer** outShader, ID3DXBuffer** outErrorMessages,
                          ID3DXConstantTable** outConstantTable)
{
  // No include handler: the engine joins its sources itself. Flags change nothing here.
  (void)inInclude;
  (void)inFlags;
  return D3DCompileShaderTimed(inSource, inSourceLength, inDefines, inFunctionName, inProfile, outShader,
                               outErrorMessages, outConstantTable, nullptr);
}

// Checks a vertex and pixel pair as desktop GLSL 3.30 core without needing a GL context. The log
// is filled on success too, so warnings can be read.
bool D3DValidateGLSLProgram(const std::string& inVertexGLSL, const std::string& inPixelGLSL,
                            std::string* outLog)
{
  InitGlslang();
  std::lock_guard<std::mutex> guard(sCompileLock);
  glslang::TShader vertex(EShLangVertex), pixel(EShLangFragment);
  const char* vertexText = inVertexGLSL.c_str();
  const char* pixelText = inPixelGLSL.c_str();
  vertex.setStrings(&vertexText, 1);
  pixel.setStrings(&pixelText, 1);
  std::string log;
  bool ok = vertex.parse(GetDefaultResources(), 330, ECoreProfile, false, false, EShMsgDefault);
  log += vertex.getInfoLog();
  // The parse call stands before "&& ok" so that it runs even when the vertex shader failed, and
  // the log shows the errors of both stages.
  ok = pixel.parse(GetDefaultResources(), 330, ECoreProfile, false, false, EShMsgDefault) && ok;
  log += pixel.getInfoLog();
  // Linking needs two parsed shaders; it finds what neither parse can see, such as a varying whose
  // types differ between the stages.
  if (ok)
  {
    glslang::TProgram program;
    program.addShader(&vertex);
    program.addShader(&pixel);
    ok = program.link(EShMsgDefault);
    log += program.getInfoLog();
  }
  if (outLog)
    *outLog = log;
  return ok;
}
