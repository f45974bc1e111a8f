// Bloom's blur in one direction: fifteen weighted taps.
//   pixel c0-7    the fifteen offsets, two per register (xy, zw)
//   pixel c8-22   the fifteen weights (w, w, w, 1)
//   sampler s0    the source

float4 gOffsets[8] : register( c0 );
float4 gWeights[15] : register( c8 );
sampler2D gSource : register( s0 );

float4 main( float4 inColor : COLOR0, float2 inUV : TEXCOORD0 ) : COLOR0
{
	float3 sum = float3( 0.0, 0.0, 0.0 );
	for ( int i = 0; i < 15; i++ )
	{
		float4 pair = gOffsets[i / 2];
		float2 offset = ( i - ( i / 2 ) * 2 ) == 0 ? pair.xy : pair.zw;
		sum += tex2D( gSource, inUV + offset ).rgb * gWeights[i].rgb;
	}
	return float4( sum, 1.0 );
}
