// In front of every generated shader: the declaration macro the material code uses, the
// parameters of the colour functions, the globals material code reads and its helpers.

#define DeclarePixelGlobal( type, name, reg ) type name : register( reg );

// What every colour function receives. mUVs: xy the mesh's coordinates, zw the screen's.
struct ZUColorCalculationParams
{
	float4 mUVs;
	float4 mColor;
	float3 mTangentVertToEye;
	float3 mTangentVertToLightDir;
	float3 mTangentVertToReflection;
	float3 mWorldVertToReflection;
	float mPixelDepthW;
};

// Material permutations only (they always carry a shadow define): the fixed post-processing
// shaders take these registers for their own inputs.
#if defined( IS_PIXEL_SHADER ) && ( defined( IS_NO_SHADOW ) || defined( IS_DYNAMIC_SHADOW_MAP ) || defined( IS_DYNAMIC_STENCIL_SHADOW ) )
// Total time, its cosine, its fractional part, 1.
DeclarePixelGlobal( float4, gTimeCosFrac, c2 )
// xyz the selection colour, w the distance to the main entity.
DeclarePixelGlobal( float4, gSelectionColorAndDistToMainEntity, c5 )
#endif

// inUV turned by inAngle radians about the origin.
float2 ZFRotate( float inAngle, float2 inUV )
{
	float s = sin( inAngle );
	float c = cos( inAngle );
	return float2( c * inUV.x - s * inUV.y, s * inUV.x + c * inUV.y );
}

#ifdef IS_PIXEL_SHADER
// Relief mapping: the texture coordinates where the view ray meets the height field (alpha of
// the relief map, 1 at the surface), by linear then binary search.
float2 ray_intersect_relaxedcone_combo( sampler2D inReliefMap, float2 inUV, float3 inTangentViewDir, float inDepthScale )
{
	float3 dir = normalize( inTangentViewDir );
	float2 step2 = -dir.xy * inDepthScale / max( abs( dir.z ), 0.05 );
	float depth = 0.0;
	float size = 1.0 / 16.0;
	for ( int i = 0; i < 16; i++ )
	{
		float height = 1.0 - tex2Dlod( inReliefMap, float4( inUV + step2 * depth, 0.0, 0.0 ) ).a;
		if ( depth < height )
			depth += size;
	}
	for ( int j = 0; j < 6; j++ )
	{
		size *= 0.5;
		float height = 1.0 - tex2Dlod( inReliefMap, float4( inUV + step2 * depth, 0.0, 0.0 ) ).a;
		depth += ( depth < height ) ? size : -size;
	}
	return inUV + step2 * depth;
}

// The tangent-space normal stored in the relief map's colour.
float3 normal_from_relief( sampler2D inReliefMap, float2 inUV )
{
	return normalize( tex2D( inReliefMap, inUV ).xyz * 2.0 - 1.0 );
}
#endif

// The colour functions the generator writes after the template.
float3 CalcDiffuseColor( ZUColorCalculationParams inCCParams );
float3 CalcSpecularColor( ZUColorCalculationParams inCCParams );
float CalcSpecularPower( ZUColorCalculationParams inCCParams );
float3 CalcNormal( ZUColorCalculationParams inCCParams );
float3 CalcEmissiveColor( ZUColorCalculationParams inCCParams );
float CalcOpacity( ZUColorCalculationParams inCCParams );
float3 CalcAdditionalColor( ZUColorCalculationParams inCCParams );
float3 CalcFinalColor( float3 inFinalColor );
