// Material shader text generated from a stored node graph (a container's data): random node
// classes, links (cycles included), parameter identifiers and output numbers, for every light
// type. Input: u8 light type and unlit flag, u8 node count, per node u8 class, u8 identifier,
// two u8 field values; then links of u8 target node, u8 input name, u8 source node, u8 output.
// Checked: generation ends with text; the only stops are the assertions of a parameter name
// used for both kinds; no refused identifier's text reaches the code.
#include "tests/fuzz/FuzzTarget.h"

#include <string>
#include <vector>

#include "engine/render/Materials.h"
#include "engine/render/MaterialNodes.h"
#include "engine/render/Shaders.h"
#include "foundation/core/GlobalFunctions.h"
#include "tests/common/ReflectionTestSupport.h"

namespace fuzz_material_graph
{
// Fatal error texts raised while the hook is installed. The hook lambda captures nothing, so it
// stores them in this static list, which outlives one input and has to be cleared before each
// generation.
std::vector<std::u16string> sFatals;

// Registers the classes parent first: each call passes its parent's sClass by value, so the
// parent's type has to exist by then. For the same reason node and param are read only after the
// three base classes are registered.
void MakeClassTypes()
{
  ZTInitReflectionOnce();
  ZTEnsureClassType<ZOEditNetworkNode>(u"ZOEditNetworkNode", ZOObject::sClass);
  ZTEnsureClassType<ZOMaterialNode>(u"ZOMaterialNode", ZOEditNetworkNode::sClass);
  ZTEnsureClassType<ZOMaterialNodeParam>(u"ZOMaterialNodeParam", ZOMaterialNode::sClass);
  ZOClass* node = ZOMaterialNode::sClass;
  ZOClass* param = ZOMaterialNodeParam::sClass;
  ZTEnsureClassType<ZOMaterialNodeMain>(u"ZOMaterialNodeMain", node);
  ZTEnsureClassType<ZOMaterialNodeVectorParam>(u"ZOMaterialNodeVectorParam", param);
  ZTEnsureClassType<ZOMaterialNode2DTextureParam>(u"ZOMaterialNode2DTextureParam", param);
  ZTEnsureClassType<ZOMaterialNodeCubeTextureParam>(u"ZOMaterialNodeCubeTextureParam", param);
  ZTEnsureClassType<ZOMaterialNodeFilmStripTextureParam>(u"ZOMaterialNodeFilmStripTextureParam", param);
  // Registered under the plain node class, not under ZOMaterialNodeParam, although it has an
  // mParamID too. That is why SetParamID gives it a branch of its own.
  ZTEnsureClassType<ZOMaterialNode2DReliefParam>(u"ZOMaterialNode2DReliefParam", node);
// The class list macro is expanded here and again in kMakers. A class added by hand to one of the
// two places needs adding to the other, because Made reads T::sClass.
#define ZT_FUZZ_NODE_TYPE(Name) ZTEnsureClassType<ZOMaterialNode##Name>(u"ZOMaterialNode" #Name, node);
  ZMATERIALNODE_PLAIN_CLASSES(ZT_FUZZ_NODE_TYPE)
  ZT_FUZZ_NODE_TYPE(2DSceneTexture)
  ZT_FUZZ_NODE_TYPE(Cos)
  ZT_FUZZ_NODE_TYPE(DistToMainEntity)
  ZT_FUZZ_NODE_TYPE(IfThen)
  ZT_FUZZ_NODE_TYPE(Pan)
  ZT_FUZZ_NODE_TYPE(PixelDepth)
  ZT_FUZZ_NODE_TYPE(Rotate)
  ZT_FUZZ_NODE_TYPE(SwizzleAndMask)
  ZT_FUZZ_NODE_TYPE(TexCoords)
  ZT_FUZZ_NODE_TYPE(VectorConstant1)
  ZT_FUZZ_NODE_TYPE(VectorConstant2)
  ZT_FUZZ_NODE_TYPE(VectorConstant3)
  ZT_FUZZ_NODE_TYPE(VectorConstant4)
  ZT_FUZZ_NODE_TYPE(VectorConstant)
#undef ZT_FUZZ_NODE_TYPE
  ZTEnsureClassType<ZODerivedMaterial>(u"ZODerivedMaterial", ZOObject::sClass);
  ZTEnsureClassType<ZOMaterial>(u"ZOMaterial", ZODerivedMaterial::sClass);
}

// Value-initialised: zeroed as the object model's creation zeroes, then constructed.
template <class T>
ZOMaterialNode* Made()
{
  T* object = new T();
  // The object is made with plain new, so its class is set by hand. T::sClass is read at this
  // moment, so MakeClassTypes must have run before any maker is called.
  object->mClass = T::sClass;
  object->mLocalContainer = nullptr;
  return object;
}

typedef ZOMaterialNode* (*ZTNodeMaker)();
#define ZT_FUZZ_NODE_MAKER(Name) &Made<ZOMaterialNode##Name>,
// A node's class byte, modulo the table's length, picks the entry. Adding, removing or reordering
// entries therefore changes which graph an existing corpus file describes.
const ZTNodeMaker kMakers[] = {ZMATERIALNODE_PLAIN_CLASSES(ZT_FUZZ_NODE_MAKER) ZT_FUZZ_NODE_MAKER(2DSceneTexture)
                                   ZT_FUZZ_NODE_MAKER(Cos) ZT_FUZZ_NODE_MAKER(DistToMainEntity)
                                       ZT_FUZZ_NODE_MAKER(IfThen) ZT_FUZZ_NODE_MAKER(Pan)
                                           ZT_FUZZ_NODE_MAKER(PixelDepth) ZT_FUZZ_NODE_MAKER(Rotate)
                                               ZT_FUZZ_NODE_MAKER(SwizzleAndMask) ZT_FUZZ_NODE_MAKER(TexCoords)
                                                   ZT_FUZZ_NODE_MAKER(VectorConstant1)
                                                       ZT_FUZZ_NODE_MAKER(VectorConstant2)
                                                           ZT_FUZZ_NODE_MAKER(VectorConstant3)
                                                               ZT_FUZZ_NODE_MAKER(VectorConstant4)
                                                                   ZT_FUZZ_NODE_MAKER(VectorConstant)
                                                                       ZT_FUZZ_NODE_MAKER(VectorParam)
                                                                           ZT_FUZZ_NODE_MAKER(2DTextureParam)
                                                                               ZT_FUZZ_NODE_MAKER(CubeTextureParam)
                                                                                   ZT_FUZZ_NODE_MAKER(
                                                                                       FilmStripTextureParam)
                                                                                       ZT_FUZZ_NODE_MAKER(
                                                                                           2DReliefParam)};
#undef ZT_FUZZ_NODE_MAKER

// Identifiers: plain ones, and texts that must be refused (their marker "evil" never appears).
const ZChar* const kIdentifiers[] = {u"Tint", u"Albedo", u"Sky", u"Glow_2", u"x);evil(", u"9evil",
                                     u"ev il", u"evil\n#define", u"_ok", u"Tint"};
// Pin names a link can ask for. The last four are also colour functions the target generates, so a
// link into the main node can feed those functions directly; "custom" is generated too but no link
// can name it.
const ZChar* const kInputs[] = {u"A",  u"B",     u"C",         u"D",        u"In",          u"Min",
                                u"Max", u"Base", u"Exp",       u"Scalar",   u"UV",          u"UVW",
                                u"Amount", u"FrameIndex", u"diffuse", u"opacity", u"emissive", u"normal"};

// Puts the node's one identifier into whichever field its class has. Two classes hold numbers
// instead, so the name index is folded into range: index 10 gives swizzle outputs 4, 5, 0, 1 and
// condition 3. Nodes of other classes are left as made.
void SetParamID(ZOMaterialNode* ioNode, const ZUID& inID)
{
  if (ioNode->IsOfClass(ZOMaterialNodeParam::sClass))
    static_cast<ZOMaterialNodeParam*>(ioNode)->mParamID = inID;
  else if (ioNode->IsOfClass(ZOMaterialNode2DReliefParam::sClass))
    static_cast<ZOMaterialNode2DReliefParam*>(ioNode)->mParamID = inID;
  else if (ioNode->IsOfClass(ZOMaterialNode2DSceneTexture::sClass))
    static_cast<ZOMaterialNode2DSceneTexture*>(ioNode)->mSceneTextureID = inID;
  else if (ioNode->IsOfClass(ZOMaterialNodeSwizzleAndMask::sClass))
    for (int32 i = 0; i < 4; ++i)
      static_cast<ZOMaterialNodeSwizzleAndMask*>(ioNode)->mOut[i] = (inID.mNameIndex + i) % 6;
  else if (ioNode->IsOfClass(ZOMaterialNodeIfThen::sClass))
    static_cast<ZOMaterialNodeIfThen*>(ioNode)->mCondition = inID.mNameIndex % 7;
}
}  // namespace fuzz_material_graph



// Builds one graph from the input, generates shader text from it with fatal errors recorded,
// checks the text and the errors, then deletes the graph. Nothing but the registered types and the
// cleared error list carries over to the next input.
static int FuzzMaterialGraph(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  // The comma expression runs the registration once per process, when the first input arrives, and
  // not again for later ones.
  static const bool sTypes = (fuzz_material_graph::MakeClassTypes(), true);
  (void)sTypes;
  ZTFuzzInput input(inData, inSize);
  // One byte sets three things from overlapping bits: 0x8A (138) gives an unlit material, light
  // type 138 % 7 = 5 and mVdaType 17 % 8 = 1.
  const uint8_t mode = input.Byte();
  // Gives 1 to 30 nodes besides the main one: a byte of 29 gives 30, and 30 wraps round to 1.
  const int32 nodeCount = 1 + input.Byte() % 30;

  ZOMaterial* material = new ZOMaterial;
  material->mClass = ZOMaterial::sClass;
  material->mLocalContainer = nullptr;
  material->mIsUnlit = (mode & 0x80) != 0;
  auto* main = static_cast<ZOMaterialNodeMain*>(fuzz_material_graph::Made<ZOMaterialNodeMain>());
  material->mMainNode = main;
  // The main node is entry 0, so links can start or end at it and the final loop deletes it with
  // the rest. It also keeps the list from being empty, so the modulo by nodes.size() below never
  // divides by zero.
  std::vector<ZOMaterialNode*> nodes{main};
  const int32 makerCount = int32(sizeof(fuzz_material_graph::kMakers) / sizeof(fuzz_material_graph::kMakers[0]));
  const int32 identifierCount = int32(sizeof(fuzz_material_graph::kIdentifiers) / sizeof(fuzz_material_graph::kIdentifiers[0]));
  for (int32 i = 0; i < nodeCount && !input.AtEnd(); ++i)
  {
    ZOMaterialNode* node = fuzz_material_graph::kMakers[input.Byte() % makerCount]();
    fuzz_material_graph::SetParamID(node, ZUID(fuzz_material_graph::kIdentifiers[input.Byte() % identifierCount]));
    // The two field value bytes are stepped over, which keeps a node record at four bytes.
    input.Skip(2);
    nodes.push_back(node);
  }
  const int32 inputCount = int32(sizeof(fuzz_material_graph::kInputs) / sizeof(fuzz_material_graph::kInputs[0]));
  // A link needs all four bytes; one to three left over at the end are ignored.
  while (input.Left() >= 4)
  {
    // Both ends are drawn from the whole list, so a node may link to itself or back to an earlier
    // one. Each byte is read in its own statement, which fixes the order of the record's fields.
    ZOMaterialNode* to = nodes[input.Byte() % nodes.size()];
    const ZUID name(fuzz_material_graph::kInputs[input.Byte() % inputCount]);
    ZOMaterialNode* from = nodes[input.Byte() % nodes.size()];
    int32 output = input.Byte() % 6;
    // Scene coordinates assert on an output they lack, as they should; links name theirs.
    if (from->IsOfClass(ZOMaterialNodeSceneTexCoords::sClass))
      output %= 3;
    ZCEditNetworkNodeIO* pin = to->FindInput(name);
    if (!pin)
    {
      ZCEditNetworkNodeIO added{};
      added.mID = name;
      to->mInputs.Append(added);
      // Taken from the array after the append, because the entry in mInputs is the one to fill,
      // not the local copy. The pointer is not kept beyond this link, as a later append may move
      // the array.
      pin = &to->mInputs[to->mInputs.GetLength() - 1];
    }
    ZCEditNetworkNodeIOConnection connection;
    connection.mConnectedToNode = from;
    connection.mConnectedToNodeIndex = output;
    // Repeated links to the same pin pile up in input order; none replaces an earlier one.
    pin->mConnections.Append(connection);
  }

  fuzz_material_graph::sFatals.clear();
  // The hook only records the text and returns, so one input can gather several errors, each of
  // which is checked below.
  ZFSetFatalErrorHook([](const ZChar* inText) { fuzz_material_graph::sFatals.push_back(inText); });
  ZCShaderGenEnv env;
  env.mLightType = mode % 7;
  env.mVdaType = (mode >> 3) % 8;
  env.Begin(u"RigidMeshPixelShader.hlsl", 0);
  for (const ZChar* function : {u"diffuse", u"opacity", u"emissive", u"normal", u"custom"})
    material->WriteColorFunction(ZUID(function), 3, u"CalcSomething", u"0.0", env);
  // Fetched while the hook is still in place, so an error raised in putting the text together is
  // recorded as well.
  const ZUString text = env.GetShaderHeaderAndText(ZUID(u"FuzzMaterial"));
  ZFSetFatalErrorHook(nullptr);

  // Any other recorded error fails the run. The accepted one is reachable when, for example, a
  // vector parameter and a texture parameter both draw "Tint".
  for (const std::u16string& fatal : fuzz_material_graph::sFatals)
    ZT_FUZZ_CHECK(fatal.find(u"mParamType == ") != std::u16string::npos);
  // The marker is looked for only when generation ran without a recorded error.
  if (fuzz_material_graph::sFatals.empty())
    ZT_FUZZ_CHECK(text.Find(u"evil") == -1);

  // Each node is in the list once, so it is deleted once however the links loop; connections are
  // plain pointers that own nothing here.
  for (ZOMaterialNode* node : nodes)
    delete node;
  delete material;
  return 0;
}

ZT_FUZZ_TARGET(material_graph, FuzzMaterialGraph)
