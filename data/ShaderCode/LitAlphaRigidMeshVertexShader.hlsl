// Translucent rigid and CPU-skinned meshes lit by the pass's light and up to two more (vdaTypes
// 0 and 3 with lit alpha). Everything of the plain rigid-mesh template holds here; in addition:
//   vertex c109        first extra light's position (w 0: a direction)
//   vertex c118        second extra light's position
//   (c110-117 and c119-126 carry the extra lights' views, unread: extra lights cast no shadows)
//   extra light n to light (tangent space) = TEXCOORD8 + n, w the squared world distance
// Matrices are applied as mul( v, M ).

float4x4 gViewProjection : register( c1 );
float4 gEyeLocation : register( c5 );
float4 gLightPosition : register( c9 );
float4x4 gLightViewProjection : register( c10 );
float4x4 gWorldViewProjection : register( c14 );
float4x4 gObjectToWorld : register( c18 );
float4x4 gWorldToObjectRotation : register( c26 );
float4x4 gPrevObjectToView : register( c30 );
float4x4 gLightSpaceProjection : register( c34 );
float4 gExtraLightPosition0 : register( c109 );
float4 gExtraLightPosition1 : register( c118 );

struct ZUVertexInput
{
	float3 mPosition : POSITION;
	float3 mNormal : NORMAL;
	float3 mTangent : TANGENT;
	float3 mBinormal : BINORMAL;
	float4 mColor : COLOR0;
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
	float4 mTangentVertToExtraLight0 : TEXCOORD8;
	float4 mTangentVertToExtraLight1 : TEXCOORD9;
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
	o.mColor = inVertex.mColor;
	o.mUV = inVertex.mUV;

	float3 worldPosition = mul( position, gObjectToWorld ).xyz;
	float3 toEye = gEyeLocation.xyz - worldPosition;
	float3 toLight = gLightPosition.xyz - worldPosition * gLightPosition.w;
	o.mTangentVertToEye = ZFToTangentSpace( toEye, inVertex );
	o.mTangentVertToLightDir = ZFToTangentSpace( toLight, inVertex );
	o.mWorldVertToLight = toLight;
	float3 toExtra0 = gExtraLightPosition0.xyz - worldPosition * gExtraLightPosition0.w;
	float3 toExtra1 = gExtraLightPosition1.xyz - worldPosition * gExtraLightPosition1.w;
	o.mTangentVertToExtraLight0 = float4( ZFToTangentSpace( toExtra0, inVertex ), dot( toExtra0, toExtra0 ) );
	o.mTangentVertToExtraLight1 = float4( ZFToTangentSpace( toExtra1, inVertex ), dot( toExtra1, toExtra1 ) );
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
