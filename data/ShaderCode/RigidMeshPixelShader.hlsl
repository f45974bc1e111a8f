// Rigid and CPU-skinned meshes (vdaTypes 0 and 3), every light and shadow type; the colour
// functions follow this text.
//   depth passes (light types 0, 1):  colour = ( w, w, w, 1 ), w the clip position's w
//   velocity pass (light type 2):     colour = ( ( p - q ) / 2, w, 1 ), p and q this and the
//                                     previous screen position
//   ambient pass (light type 3):      colour = CalcFinalColor( ambient * CalcDiffuseColor
//                                     + CalcEmissiveColor + CalcAdditionalColor ), alpha CalcOpacity
//   light passes (types 4 to 6):      colour = CalcFinalColor( light * ( diffuse * N.L + specular )
//                                     * attenuation * spot * shadow ), alpha CalcOpacity
//     light = gLightColor.rgb, attenuation = saturate( 1 - d^2 * gLightColor.w ), d the distance
//     to the light (TEXCOORD7) and w the light's inverse squared radius (0 for a direction)
//     specular = CalcSpecularColor * pow( saturate( N.H ), CalcSpecularPower ), H = normalize( L + V )
//     spot = saturate( ( dot( to light, gSpotParams.xyz ) - gSpotParams.w ) / ( 1 - gSpotParams.w ) )
//            for light type 6, else 1
//     shadow = lerp( 1, the shadow map's test, gShadowFade.x ) with a shadow map, else 1

DeclarePixelGlobal( float4, gSpotParams, c3 )
DeclarePixelGlobal( float4, gLightColor, c4 )
DeclarePixelGlobal( float4, gShadowFade, c6 )
#ifdef IS_DYNAMIC_SHADOW_MAP
DeclarePixelGlobal( sampler2D, gShadowMap, s0 )
#endif

struct ZUPixelInput
{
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

float ZFShadowTerm( ZUPixelInput inPixel )
{
#ifdef IS_DYNAMIC_SHADOW_MAP
	float2 uv = inPixel.mShadowCoords.xy / inPixel.mShadowCoords.w;
	float depth = inPixel.mShadowCoords.z / inPixel.mShadowCoords.w;
#ifdef USE_DEPTH_TEXTURE_SHADOWMAP
	float lit = tex2D( gShadowMap, uv ).r;
#else
	float lit = ( depth <= tex2D( gShadowMap, uv ).r ) ? 1.0 : 0.0;
#endif
	return lerp( 1.0, lit, saturate( gShadowFade.x ) );
#else
	return 1.0;
#endif
}

float4 main( ZUPixelInput inPixel ) : COLOR0
{
#if defined( IS_DEPTH_ONLY ) || defined( IS_DOF_ONLY )
	float w = inPixel.mClipPosition.w;
	return float4( w, w, w, 1.0 );
#elif defined( IS_DOF_VELOCITY )
	float2 now = inPixel.mClipPosition.xy / inPixel.mClipPosition.w;
	float2 before = inPixel.mPrevClipPosition.xy / inPixel.mPrevClipPosition.w;
	return float4( ( now - before ) * 0.5, inPixel.mClipPosition.w, 1.0 );
#else
	ZUColorCalculationParams params;
	params.mUVs = float4( inPixel.mUV, inPixel.mClipPosition.xy / inPixel.mClipPosition.w * float2( 0.5, -0.5 ) + 0.5 );
	params.mColor = inPixel.mColor;
	params.mTangentVertToEye = normalize( inPixel.mTangentVertToEye );
	params.mTangentVertToLightDir = normalize( inPixel.mTangentVertToLightDir );
	params.mTangentVertToReflection = reflect( -params.mTangentVertToEye, float3( 0.0, 0.0, 1.0 ) );
	params.mWorldVertToReflection = inPixel.mWorldVertToReflection;
	params.mPixelDepthW = inPixel.mClipPosition.w;
	float opacity = CalcOpacity( params );
#if defined( IS_AMBIENT_EMISSIVE )
	float3 color = gLightColor.rgb * CalcDiffuseColor( params ) + CalcEmissiveColor( params ) + CalcAdditionalColor( params );
#else
	float3 n = normalize( CalcNormal( params ) );
	float3 l = params.mTangentVertToLightDir;
	float3 h = normalize( l + params.mTangentVertToEye );
	float3 diffuse = CalcDiffuseColor( params ) * saturate( dot( n, l ) );
	float3 specular = CalcSpecularColor( params ) * pow( saturate( dot( n, h ) ), CalcSpecularPower( params ) );
	float spot = 1.0;
#if defined( IS_SPOT )
	spot = saturate( ( dot( normalize( inPixel.mWorldVertToLight ), gSpotParams.xyz ) - gSpotParams.w ) / max( 1.0 - gSpotParams.w, 0.0001 ) );
#endif
	// w is the light's inverse squared radius (0 for a direction): full light at the source,
	// none at the radius.
	float attenuation = saturate( 1.0 - dot( inPixel.mWorldVertToLight, inPixel.mWorldVertToLight ) * gLightColor.w );
	float3 color = gLightColor.rgb * ( diffuse + specular ) * attenuation * spot * ZFShadowTerm( inPixel );
#endif
	return float4( CalcFinalColor( color ), opacity );
#endif
}
