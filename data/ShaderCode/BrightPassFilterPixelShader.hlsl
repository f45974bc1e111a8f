// Bloom's bright pass: the mean of a 3 x 3 neighbourhood above the threshold.
//   pixel c0-8   the nine offsets (x, y, 0, 0)
//   pixel c9     x: the threshold
//   sampler s0   the scene

float4 gOffsets[9] : register( c0 );
float4 gThreshold : register( c9 );
sampler2D gScene : register( s0 );

float4 main( float4 inColor : COLOR0, float2 inUV : TEXCOORD0 ) : COLOR0
{
	float3 sum = float3( 0.0, 0.0, 0.0 );
	for ( int i = 0; i < 9; i++ )
		sum += tex2D( gScene, inUV + gOffsets[i].xy ).rgb;
	return float4( max( sum / 9.0 - gThreshold.xxx, float3( 0.0, 0.0, 0.0 ) ), 1.0 );
}
