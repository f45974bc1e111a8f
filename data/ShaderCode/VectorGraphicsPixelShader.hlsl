// Vector-graphics shapes: a flat colour, a bitmap or a gradient ramp, through the colour transform.
//   pixel c8    the flat colour (mode 0)
//   pixel c9    the colour transform's multiplier
//   pixel c10   the colour transform's addend
//   pixel c11   x: the mode (0 flat colour, 1 bitmap, 2 linear gradient along u, 3 radial
//               gradient: the distance from the fill space's origin)
//   sampler s0  the bitmap or the gradient ramp

float4 gColor : register( c8 );
float4 gColorMultiplier : register( c9 );
float4 gColorAddend : register( c10 );
float4 gMode : register( c11 );
sampler2D gTexture : register( s0 );

float4 main( float2 inFillCoordinates : TEXCOORD0 ) : COLOR0
{
	// One fetch at the mode's coordinates, chosen without branches: the software rasterizer runs
	// every side of a branch for each pixel, so three fetches cost three times one.
	float2 ramp = float2( gMode.x > 2.5 ? length( inFillCoordinates ) : inFillCoordinates.x, 0.5 );
	float2 coordinates = gMode.x > 1.5 ? ramp : inFillCoordinates;
	float4 sampled = tex2D( gTexture, coordinates );
	float4 color = gMode.x > 0.5 ? sampled : gColor;
	return color * gColorMultiplier + gColorAddend;
}
