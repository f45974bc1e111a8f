// Textured 2D quads: the texture times the vertex colour; the copy shader of post-processing.
//   sampler s0  the texture

sampler2D gTexture : register( s0 );

float4 main( float4 inColor : COLOR0, float2 inUV : TEXCOORD0 ) : COLOR0
{
	return tex2D( gTexture, inUV ) * inColor;
}
