// Vector-graphics shapes: 2D positions in the graphic's own coordinates.
//   vertex c14-c17  projection x current matrix (rows)
//   vertex c41      x: the fill mode (0 flat colour, 1 bitmap, 2 linear gradient, 3 radial gradient)
//   vertex c42-c45  the fill transform (rows): shape coordinates to bitmap or gradient space
//   vertex c46      the stereo depth vector (1 in the flat view, which is the only one here)

float4 gTransform0 : register( c14 );
float4 gTransform1 : register( c15 );
float4 gTransform2 : register( c16 );
float4 gTransform3 : register( c17 );
float4 gMode : register( c41 );
float4 gFillTransform0 : register( c42 );
float4 gFillTransform1 : register( c43 );
float4 gFillTransform2 : register( c44 );
float4 gFillTransform3 : register( c45 );
float4 gDepth : register( c46 );

struct VertexOutput
{
	float4 mPosition : POSITION;
	float2 mFillCoordinates : TEXCOORD0;
};

VertexOutput main( float2 inPosition : POSITION )
{
	float4 p = float4( inPosition, 0.0, 1.0 );
	VertexOutput result;
	result.mPosition = float4( dot( gTransform0, p ), dot( gTransform1, p ), dot( gTransform2, p ),
	                           dot( gTransform3, p ) );
	// Flat colours read no coordinates.
	result.mFillCoordinates = gMode.x > 0.5 ? float2( dot( gFillTransform0, p ), dot( gFillTransform1, p ) )
	                                         : float2( 0.0, 0.0 );
	return result;
}
