// Motion blur: eight taps of the scene along the accumulated velocity.
//   pixel c1     (blur constant, samples, 0, 0)
//   sampler s0   the scene
//   sampler s1   the accumulated velocity (xy in clip units)
//   sampler s2   the history velocity

float4 gMotionBlurParams : register( c1 );
sampler2D gScene : register( s0 );
sampler2D gAccumulatedVelocity : register( s1 );
sampler2D gHistoryVelocity : register( s2 );

float4 main( float4 inColor : COLOR0, float2 inUV : TEXCOORD0 ) : COLOR0
{
	// Clip-space velocity to texture units: y points down in textures.
	float2 velocity = tex2D( gAccumulatedVelocity, inUV ).xy * float2( 0.5, -0.5 );
	float3 sum = float3( 0.0, 0.0, 0.0 );
	for ( int i = 0; i < 8; i++ )
		sum += tex2D( gScene, inUV - velocity * ( i / 7.0 ) ).rgb;
	return float4( sum / 8.0, 1.0 );
}
