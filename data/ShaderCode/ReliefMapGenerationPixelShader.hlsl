// A relief map from a height map: the tangent-space normal in rgb, the height in alpha.
//   pixel c0   (1 / width, 1 / height, bump scale, 0)
//   sampler s0 the height map (red)

float4 gTexelSizeAndScale : register( c0 );
sampler2D gHeightMap : register( s0 );

float4 main( float2 inUV : TEXCOORD0 ) : COLOR0
{
	float2 texel = gTexelSizeAndScale.xy;
	float left = tex2D( gHeightMap, inUV - float2( texel.x, 0.0 ) ).r;
	float right = tex2D( gHeightMap, inUV + float2( texel.x, 0.0 ) ).r;
	float up = tex2D( gHeightMap, inUV - float2( 0.0, texel.y ) ).r;
	float down = tex2D( gHeightMap, inUV + float2( 0.0, texel.y ) ).r;
	float3 normal = normalize( float3( ( left - right ) * gTexelSizeAndScale.z, ( up - down ) * gTexelSizeAndScale.z, 1.0 ) );
	return float4( normal * 0.5 + 0.5, tex2D( gHeightMap, inUV ).r );
}
