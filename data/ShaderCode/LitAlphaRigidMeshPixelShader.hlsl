// Translucent rigid and CPU-skinned meshes with lit alpha: the plain rigid-mesh pixel template's
// passes, and in the light passes (types 4 to 6) up to two extra lights added to the pass's
// light; the colour functions follow this text.
//   pixel c102, c103   first extra light: spot parameters (unread), colour (w its inverse squared
//                      radius, 0 for a direction)
//   pixel c104, c105   second extra light, likewise
//   extra light n:     light n * ( diffuse * N.Ln + specular n ) * saturate( 1 - d^2 * w n ), with
//                      Ln from TEXCOORD8 + n and d^2 its w; an unlit slot has colour 0

DeclarePixelGlobal( float4, gSpotParams, c3 )
DeclarePixelGlobal( float4, gLightColor, c4 )
DeclarePixelGlobal( float4, gShadowFade, c6 )
DeclarePixelGlobal( float4, gExtraLightColor0, c103 )
DeclarePixelGlobal( float4, gExtraLightColor1, c105 )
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
	float4 mTangentVertToExtraLight0 : TEXCOORD8;
	float4 mTangentVertToExtraLight1 : TEXCOORD9;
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

// One extra light's share: its colour over the surface's diffuse and specular, fading to nothing
// at its radius.
float3 ZFExtraLight( float4 inColor, float4 inToLight, float3 inNormal, float3 inToEye, float3 inDiffuse, float3 inSpecular, float inPower )
{
	float3 l = normalize( inToLight.xyz );
	float3 h = normalize( l + inToEye );
	float3 share = inDiffuse * saturate( dot( inNormal, l ) ) + inSpecular * pow( saturate( dot( inNormal, h ) ), inPower );
	return inColor.rgb * share * saturate( 1.0 - inToLight.w * inColor.w );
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
	float3 surface = CalcDiffuseColor( params );
	float3 shine = CalcSpecularColor( params );
	float power = CalcSpecularPower( params );
	float3 diffuse = surface * saturate( dot( n, l ) );
	float3 specular = shine * pow( saturate( dot( n, h ) ), power );
	float spot = 1.0;
#if defined( IS_SPOT )
	spot = saturate( ( dot( normalize( inPixel.mWorldVertToLight ), gSpotParams.xyz ) - gSpotParams.w ) / max( 1.0 - gSpotParams.w, 0.0001 ) );
#endif
	// w is the light's inverse squared radius (0 for a direction): full light at the source,
	// none at the radius.
	float attenuation = saturate( 1.0 - dot( inPixel.mWorldVertToLight, inPixel.mWorldVertToLight ) * gLightColor.w );
	float3 color = gLightColor.rgb * ( diffuse + specular ) * attenuation * spot * ZFShadowTerm( inPixel );
	color += ZFExtraLight( gExtraLightColor0, inPixel.mTangentVertToExtraLight0, n, params.mTangentVertToEye, surface, shine, power );
	color += ZFExtraLight( gExtraLightColor1, inPixel.mTangentVertToExtraLight1, n, params.mTangentVertToEye, surface, shine, power );
#endif
	return float4( CalcFinalColor( color ), opacity );
#endif
}
