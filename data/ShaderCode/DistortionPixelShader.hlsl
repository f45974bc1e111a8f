// The distortion composite: the scene copy read through the distortion offsets.
//   sampler s0  the scene as it was before the distortion layer ("DistortionPassSceneTexture")
//   sampler s1  distortion offsets in texture units (red, green)

sampler2D gScene : register( s0 );
sampler2D gDistortionOffsets : register( s1 );

float4 main( float4 inColor : COLOR0, float2 inUV : TEXCOORD0 ) : COLOR0
{
	float2 offset = tex2D( gDistortionOffsets, inUV ).xy;
	return float4( tex2D( gScene, inUV + offset ).rgb, 1.0 );
}
