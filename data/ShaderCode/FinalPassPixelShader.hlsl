// Bloom's composite: the scene and the blurred bright pass, each weighted.
//   pixel c12    x: the scene's weight
//   pixel c13    x: the bloom's weight
//   sampler s0   the scene
//   sampler s1   the bloom

float4 gSceneWeight : register( c12 );
float4 gBloomWeight : register( c13 );
sampler2D gScene : register( s0 );
sampler2D gBloom : register( s1 );

float4 main( float4 inColor : COLOR0, float2 inUV : TEXCOORD0 ) : COLOR0
{
	float3 color = tex2D( gScene, inUV ).rgb * gSceneWeight.x + tex2D( gBloom, inUV ).rgb * gBloomWeight.x;
	return float4( color, 1.0 );
}
