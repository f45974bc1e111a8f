// Textured 2D quads under a screen-space mask: as the plain user-interface shader, plus the
// mask's texture coordinates from the pixel position.
//   vertex c46       colour multiplier of the batch
//   vertex c99       mask rectangle in pixels (left, top, width, height)
//   vertex c100-103  screen transform (ZRSetViewport)

float4 gColorMultiplier : register( c46 );
float4 gMaskRect : register( c99 );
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

struct ZUVertexInput
{
	float4 mPosition : POSITION;
	float4 mColor : COLOR0;
	float2 mUV : TEXCOORD0;
};

struct ZUVertexOutput
{
	float4 mPosition : POSITION;
	float4 mColor : COLOR0;
	float2 mUV : TEXCOORD0;
	float2 mMaskUV : TEXCOORD1;
};

ZUVertexOutput main( ZUVertexInput inVertex )
{
	ZUVertexOutput o;
	o.mPosition = ZFScreenToClip( inVertex.mPosition );
	o.mColor = inVertex.mColor * gColorMultiplier;
	o.mUV = inVertex.mUV;
	o.mMaskUV = ( inVertex.mPosition.xy - gMaskRect.xy ) / max( gMaskRect.zw, float2( 1.0, 1.0 ) );
	return o;
}
