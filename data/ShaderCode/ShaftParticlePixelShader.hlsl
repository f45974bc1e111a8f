// Shaft (ribbon) particles (vdaType 6); the colour functions follow this text.
//   depth passes (light types 0, 1):  colour = ( w, w, w, 1 ), w the clip position's w
//   velocity pass (light type 2):     colour = ( ( p - q ) / 2, w, 1 ), p and q this and the
//                                     previous screen position
//   ambient pass (light type 3):      colour = CalcFinalColor( ambient * CalcDiffuseColor
//                                     + CalcEmissiveColor + CalcAdditionalColor ), alpha CalcOpacity
//   light passes (types 4 to 6):      colour = CalcFinalColor( light * CalcDiffuseColor
//                                     * attenuation ), alpha CalcOpacity: the quad faces the
//                                     light whatever its place (no normal, no shadow)
//   pixel c4: the light's colour, w its attenuation (as in the rigid-mesh template)
//   the tangent-space vectors the colour functions see are all ( 0, 0, 1 )

DeclarePixelGlobal( float4, gLightColor, c4 )

struct ZUPixelInput
{
	float4 mColor : COLOR0;
	float2 mUV : TEXCOORD0;
	float4 mClipPosition : TEXCOORD5;
	float4 mPrevClipPosition : TEXCOORD6;
};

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
	params.mTangentVertToEye = float3( 0.0, 0.0, 1.0 );
	params.mTangentVertToLightDir = float3( 0.0, 0.0, 1.0 );
	params.mTangentVertToReflection = float3( 0.0, 0.0, 1.0 );
	params.mWorldVertToReflection = float3( 0.0, 0.0, 1.0 );
	params.mPixelDepthW = inPixel.mClipPosition.w;
	float opacity = CalcOpacity( params );
#if defined( IS_AMBIENT_EMISSIVE )
	float3 color = gLightColor.rgb * CalcDiffuseColor( params ) + CalcEmissiveColor( params ) + CalcAdditionalColor( params );
#else
	float3 color = gLightColor.rgb * CalcDiffuseColor( params ) * gLightColor.w;
#endif
	return float4( CalcFinalColor( color ), opacity );
#endif
}
