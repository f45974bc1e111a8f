// Terrain patches (vdaType 5): one shared grid of ( u, v, w ) points, drawn once per patch of the
// terrain's quadtree and lifted to the heightmap, read in the vertex shader with tex2Dlod. Drawn
// with the rigid-mesh pixel template, so the outputs are that template's inputs.
//   vertex c1-4     view projection        vertex c5       eye location
//   vertex c9       light position         vertex c14-17   world view projection
//   vertex c18-21   object to world        vertex c26-29   world to object rotation
//   vertex c30-33   previous object to view
//   vertex c34-37   light-space projection
//   vertex c90      gBiasAndBlendFactors: the patch's corner ( a, b ), the coarse and own weights
//   vertex c91      gScaleAndLoD: the patch size, its level, the heightmap scale and offset
//   vertex c92      gHeightmapSize: heightmap texels - 1 per side
//   vertex c93      gNormalmapParams: 1 with a normal map on s1 (else 0), its texels per side
//   vertex s0       the heightmap (point filtered): mip l holds level l, texel ( x / 2, z ) the
//                   heights of samples 2x and 2x + 1 in r and g and their morph heights (the
//                   heights on the next coarser level's triangles) in b and a
//   vertex s1       the normal map: level 0's sample ( x, z ) in texel ( x, z ), rgb the normal's
//                   ( x, y, z ) in the donk's axes mapped from -1..1 to 0..1
//   terrain position t = ( a, b ) + ( u, v ) * size, in 0 to 1 over the whole terrain
//   heightmap coordinates of t = t * scale + offset, read from the patch level's mip
//   height = own * own weight + morph * coarse weight, so a patch blends into its parent's shape
//   skirt points ( w < 0 ) hang one heightmap texel below the edge, closing cracks between levels
//   tangent space: the normal from the normal map (z without one), the tangent the object's x
//            axis made perpendicular to it, the binormal normal x tangent

float4x4 gViewProjection : register( c1 );
float4 gEyeLocation : register( c5 );
float4 gLightPosition : register( c9 );
float4x4 gWorldViewProjection : register( c14 );
float4x4 gObjectToWorld : register( c18 );
float4x4 gWorldToObjectRotation : register( c26 );
float4x4 gPrevObjectToView : register( c30 );
float4x4 gLightSpaceProjection : register( c34 );
float4 gBiasAndBlendFactors : register( c90 );
float4 gScaleAndLoD : register( c91 );
float4 gHeightmapSize : register( c92 );
float4 gNormalmapParams : register( c93 );
sampler2D gHeightmap : register( s0 );
sampler2D gNormalmap : register( s1 );

// Grid points per patch side, less one.
#define TERRAIN_GRID_STEPS 14.0

struct ZUVertexInput
{
	float3 mPosition : POSITION;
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

// The own and morph heights of a grid point, from one read of its level's mip. Patch corners
// fall on even samples, so the grid column's parity is the sample's and picks the channels.
float2 ZFHeightAndMorphAt( float2 inPatchUV )
{
	float2 t = gBiasAndBlendFactors.xy + inPatchUV * gScaleAndLoD.x;
	float4 texel = tex2Dlod( gHeightmap, float4( t * gScaleAndLoD.z + gScaleAndLoD.w, 0.0, gScaleAndLoD.y ) );
	float odd = fmod( floor( inPatchUV.x * TERRAIN_GRID_STEPS + 0.5 ), 2.0 );
	return odd > 0.5 ? texel.ga : texel.rb;
}

// The surface normal at terrain position t, in the donk's (unscaled) axes. The patch grid is
// flat, so without a normal map every vertex faces straight up.
float3 ZFNormalAt( float2 t )
{
	float texels = max( gNormalmapParams.y, 1.0 );
	float2 uv = ( t * ( texels - 1.0 ) + 0.5 ) / texels;
	float3 mapped = tex2Dlod( gNormalmap, float4( uv, 0.0, 0.0 ) ).rgb * 2.0 - 1.0;
	float3 n = lerp( float3( 0.0, 0.0, 1.0 ), mapped, gNormalmapParams.x );
	return normalize( n );
}

float3 ZFToTangentSpace( float3 inWorldVector, float3 inTangent, float3 inBinormal, float3 inNormal )
{
	float3 v = mul( inWorldVector, (float3x3)gWorldToObjectRotation );
	return float3( dot( inTangent, v ), dot( inBinormal, v ), dot( inNormal, v ) );
}

ZUVertexOutput main( ZUVertexInput inVertex )
{
	ZUVertexOutput o;
	float2 patchUV = inVertex.mPosition.xy;
	float2 heights = ZFHeightAndMorphAt( patchUV );
	float height = heights.x * gBiasAndBlendFactors.w + heights.y * gBiasAndBlendFactors.z;
	if ( inVertex.mPosition.z < 0.0 )
		height -= 1.0 / max( gHeightmapSize.x, 1.0 );

	float2 t = gBiasAndBlendFactors.xy + patchUV * gScaleAndLoD.x;
	float4 position = float4( t, height, 1.0 );
	o.mPosition = mul( position, gWorldViewProjection );
	o.mClipPosition = o.mPosition;
	o.mPrevClipPosition = mul( position, gPrevObjectToView );
	o.mColor = float4( 1.0, 1.0, 1.0, 1.0 );
	o.mUV = t;

	float3 normal = ZFNormalAt( t );
	float3 tangent = normalize( float3( 1.0, 0.0, 0.0 ) - normal * normal.x );
	float3 binormal = cross( normal, tangent );

	float3 worldPosition = mul( position, gObjectToWorld ).xyz;
	float3 toEye = gEyeLocation.xyz - worldPosition;
	float3 toLight = gLightPosition.xyz - worldPosition * gLightPosition.w;
	o.mTangentVertToEye = ZFToTangentSpace( toEye, tangent, binormal, normal );
	o.mTangentVertToLightDir = ZFToTangentSpace( toLight, tangent, binormal, normal );
	o.mWorldVertToLight = toLight;
#ifdef USE_WORLD_REFLECTION
	float3 worldNormal = normalize( mul( (float3x3)gWorldToObjectRotation, normal ) );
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
