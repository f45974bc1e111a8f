// Vector-graphics shapes: 2D positions in pixels of the viewport.
//   vertex c100-103  screen transform (ZRSetViewport)

float4 gScreenTransform0 : register( c100 );
float4 gScreenTransform1 : register( c101 );
float4 gScreenTransform2 : register( c102 );
float4 gScreenTransform3 : register( c103 );

// A pixel position of the viewport in clip space: the rows of the screen transform.
float4 ZFScreenToClip( float4 inPosition )
{
	return inPosition.x * gScreenTransform0 + inPosition.y * gScreenTransform1 +
	       inPosition.z * gScreenTransform2 + inPosition.w * gScreenTransform3;
}

float4 main( float2 inPosition : POSITION ) : POSITION
{
	return ZFScreenToClip( float4( inPosition, 0.0, 1.0 ) );
}
