// Depth of field: twelve taps on a Poisson disc whose radius grows with the distance from the
// focus.
//   pixel c0     (circle of confusion, focus distance, 2 / range, 0)
//   pixel c1-12  the disc's taps (x / w, y / h, 0, 0)
//   sampler s0   the image
//   sampler s1   the current velocity texture (z: depth)

float4 gDepthOfFieldParams : register( c0 );
float4 gPoissonTaps[12] : register( c1 );
sampler2D gImage : register( s0 );
sampler2D gDepth : register( s1 );

float4 main( float4 inColor : COLOR0, float2 inUV : TEXCOORD0 ) : COLOR0
{
	float depth = tex2D( gDepth, inUV ).z;
	float blur = saturate( abs( depth - gDepthOfFieldParams.y ) * gDepthOfFieldParams.z ) * gDepthOfFieldParams.x;
	float3 sum = tex2D( gImage, inUV ).rgb;
	for ( int i = 0; i < 12; i++ )
		sum += tex2D( gImage, inUV + gPoissonTaps[i].xy * blur ).rgb;
	return float4( sum / 13.0, 1.0 );
}
