// The hand-written shaders of the user interface, vector graphics and post-processing, their
// fixed vertex layouts and linked shaders. They live in the shader table so that later runs only
// make their device shaders; the two user-interface texture shaders are compiled once more at
// start-up, before any data is loaded, to draw the start-up pictures.
#pragma once

#include "engine/render/Shaders.h"
#include "foundation/core/ZarnithTypes.h"

class ZUVertexDeclaration;
class ZUD3DLinkedShader;

extern ZUVertexDeclaration* gUITextureVertexDeclaration;
extern ZUVertexDeclaration* gUITextureGloballyMaskedVertexDeclaration;
extern ZUVertexDeclaration* gVectorGraphicsVertexDeclaration;
extern ZUVertexDeclaration* gUnlitColorVertexDeclaration;

extern ZUVertexShader* gUnlitColorVertexShader;
extern ZUPixelShader* gUnlitColorPixelShader;
extern ZUPixelShader* gReliefMapGenerationPixelShader;
extern ZUVertexShader* gUITextureVertexShader;
extern ZUPixelShader* gUITexturePixelShader;
extern ZUVertexShader* gVectorGraphicsVertexShader;
extern ZUPixelShader* gVectorGraphicsPixelShader;
extern ZUPixelShader* gDistortionPixelShader;
extern ZUPixelShader* gUITextureGloballyMaskedPixelShader;
extern ZUVertexShader* gUITextureGloballyMaskedVertexShader;
extern ZUPixelShader* gMotionBlurPixelShader;
extern ZUPixelShader* gBrightPassFilterPixelShader;
extern ZUPixelShader* gBloomPixelShader;
extern ZUPixelShader* gMergeVelocityPixelShader;
extern ZUPixelShader* gFinalPassPixelShader;
extern ZUPixelShader* gDepthOfFieldPixelShader;

extern ZUD3DLinkedShader* gUITextureLinkedShader;
extern ZUD3DLinkedShader* gUITextureGloballyMaskedLinkedShader;
extern ZUD3DLinkedShader* gUnlitColorLinkedShader;
extern ZUD3DLinkedShader* gVectorGraphicsLinkedShader;

// ZRInitStartupScreenShaders, ZRCreateFixedVertexDeclarations, ZRInitFixedShaders and
// ZRReleaseStartupShaders are declared with the device (d3d/D3D.h), which calls two of them.

// "BaseDefines.hlsl" into gBaseDefinesText, the part of ZRInitStartupScreenShaders that every
// later shader build needs: a start-up whose pictures nobody sees compiles no shader for them.
void ZRLoadBaseDefines();

// A fixed template file of the shader-code folder compiled with the platform defines and the
// stage's define; the shader has its device shader.
ZUVertexShader* ZRCompileFixedVertexShader(const ZChar* inFileName);
ZUPixelShader* ZRCompileFixedPixelShader(const ZChar* inFileName);
ZUVertexShader* ZRCompileFixedRigidMeshVertexShader(const ZChar* inFileName);

// At shutdown, with or without a device: the start-up release, then every fixed layout and
// linked shader left (the shared device declarations go before the foundation does).
void ZRReleaseFixedShaderData();

// Switches the alpha test off, then binds the user-interface shaders of a 2D batch kind:
// 2 textured, 4 unlit colour, 8 globally masked; any other kind binds nothing.
void ZRBindUIShader(int32 inKind);

// True when the shader build leaves a container alone: its file path holds one of the skipped
// folder or file names (letter case counts).
bool ZRIsSkippedByShaderBuild(const ZUString& inPath);
