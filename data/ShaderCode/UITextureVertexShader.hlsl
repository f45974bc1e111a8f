// Textured 2D quads with pre-transformed (pixel) positions; also the full-screen quad of the
// distortion pass and of post-processing.
//   vertex c46       colour multiplier of the batch
//   vertex c100-103  screen transform (ZRSetViewport): pixel position to clip space, as rows

float4 gColorMultiplier : register( c46 );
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
};

ZUVertexOutput main( ZUVertexInput inVertex )
{
	ZUVertexOutput o;
	o.mPosition = ZFScreenToClip( inVertex.mPosition );
	o.mColor = inVertex.mColor * gColorMultiplier;
	o.mUV = inVertex.mUV;
	return o;
}
