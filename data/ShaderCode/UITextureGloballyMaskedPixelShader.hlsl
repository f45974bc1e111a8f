// Textured 2D quads under a screen-space mask: the mask's alpha scales the result.
//   sampler s0  the texture
//   sampler s1  the mask

sampler2D gTexture : register( s0 );
sampler2D gMask : register( s1 );

float4 main( float4 inColor : COLOR0, float2 inUV : TEXCOORD0, float2 inMaskUV : TEXCOORD1 ) : COLOR0
{
	float4 color = tex2D( gTexture, inUV ) * inColor;
	color.a *= tex2D( gMask, inMaskUV ).a;
	return color;
}
