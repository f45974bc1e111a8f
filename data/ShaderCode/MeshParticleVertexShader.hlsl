// Mesh particles and shatterable donks (vdaType 4): pieces in the rigid-mesh layout with an RGB
// colour and a point size, drawn with the rigid-mesh pixel template, so the outputs are that
// template's inputs. The colour's alpha is 1; the point size only sizes the pieces on the CPU.
//   clip position      = mul( float4( position, 1 ), gWorldViewProjection )
//   world position     = mul( float4( position, 1 ), gObjectToWorld )
//   to light (world)   = gLightPosition.xyz - world position * gLightPosition.w
//   tangent space of v = ( T.v, B.v, N.v ) with v taken to object space by gWorldToObjectRotation
//   shadow coordinates = mul( float4( position, 1 ), gLightSpaceProjection )
// Registers: vertex c1-4 view projection, c5 eye, c9 light position, c10-13 light view
// projection, c14-17 world view projection, c18-21 object to world, c26-29 world to object
// rotation, c30-33 previous object to view, c34-37 light-space projection.

float4x4 gViewProjection : register( c1 );
float4 gEyeLocation : register( c5 );
float4 gLightPosition : register( c9 );
float4x4 gLightViewProjection : register( c10 );
float4x4 gWorldViewProjection : register( c14 );
float4x4 gObjectToWorld : register( c18 );
float4x4 gWorldToObjectRotation : register( c26 );
float4x4 gPrevObjectToView : register( c30 );
float4x4 gLightSpaceProjection : register( c34 );

struct ZUVertexInput
{
	float3 mPosition : POSITION;
	float3 mNormal : NORMAL;
	float3 mTangent : TANGENT;
	float3 mBinormal : BINORMAL;
	float3 mColor : COLOR0;
	float mSize : PSIZE;
	float2 mUV : TEXCOORD0;
};

struct ZUVertexOutput
{
	float4 mPosition : POSITION;
	float4 mColor : COLOR0;
	float2 mUV : TEXCOORD0;
	float3 mTangentVertToEye : TEXCOORD1;
	float3 mTangentVertToLightDir : TEXCOORD2;
	float3 mWorldVertToReflection : TEXCOORD3;
	float4 mShadowCoords : TEXCOORD4;
	float4 mClipPosition : TEXCOORD5;
	float4 mPrevClipPosition : TEXCOORD6;
	float3 mWorldVertToLight : TEXCOORD7;
};

float3 ZFToTangentSpace( float3 inWorldVector, ZUVertexInput inVertex )
{
	float3 v = mul( inWorldVector, (float3x3)gWorldToObjectRotation );
	return float3( dot( inVertex.mTangent, v ), dot( inVertex.mBinormal, v ), dot( inVertex.mNormal, v ) );
}

ZUVertexOutput main( ZUVertexInput inVertex )
{
	ZUVertexOutput o;
	float4 position = float4( inVertex.mPosition, 1.0 );
	o.mPosition = mul( position, gWorldViewProjection );
	o.mClipPosition = o.mPosition;
	o.mPrevClipPosition = mul( position, gPrevObjectToView );
	o.mColor = float4( inVertex.mColor, 1.0 );
	o.mUV = inVertex.mUV;

	float3 worldPosition = mul( position, gObjectToWorld ).xyz;
	float3 toEye = gEyeLocation.xyz - worldPosition;
	float3 toLight = gLightPosition.xyz - worldPosition * gLightPosition.w;
	o.mTangentVertToEye = ZFToTangentSpace( toEye, inVertex );
	o.mTangentVertToLightDir = ZFToTangentSpace( toLight, inVertex );
	o.mWorldVertToLight = toLight;
#ifdef USE_WORLD_REFLECTION
	float3 worldNormal = normalize( mul( inVertex.mNormal, (float3x3)gObjectToWorld ) );
	o.mWorldVertToReflection = reflect( -normalize( toEye ), worldNormal );
#else
	o.mWorldVertToReflection = float3( 0.0, 0.0, 1.0 );
#endif
#ifdef IS_DYNAMIC_SHADOW_MAP
	o.mShadowCoords = mul( position, gLightSpaceProjection );
#else
	o.mShadowCoords = float4( 0.0, 0.0, 0.0, 1.0 );
#endif
	return o;
}
