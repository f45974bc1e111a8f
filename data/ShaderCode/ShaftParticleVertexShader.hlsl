// Shaft (ribbon) particles (vdaType 6): the ribbons are built on the CPU, already facing the
// camera when their unit asks for it, so the vertex shader only places them. Matrices are
// applied as mul( v, M ).
//   vertex c14-17   world view projection (the view projection for world-space vertices)
//   vertex c30-33   previous object to view
//   POSITION the ribbon's edge point, COLOR0 its colour, TEXCOORD0 ( u along the shaft, v across )

float4x4 gWorldViewProjection : register( c14 );
float4x4 gPrevObjectToView : register( c30 );

struct ZUVertexInput
{
	float3 mPosition : POSITION;
	float4 mColor : COLOR0;
	float2 mUV : TEXCOORD0;
};

struct ZUVertexOutput
{
	float4 mPosition : POSITION;
	float4 mColor : COLOR0;
	float2 mUV : TEXCOORD0;
	float4 mClipPosition : TEXCOORD5;
	float4 mPrevClipPosition : TEXCOORD6;
};

ZUVertexOutput main( ZUVertexInput inVertex )
{
	ZUVertexOutput o;
	float4 position = float4( inVertex.mPosition, 1.0 );
	o.mPosition = mul( position, gWorldViewProjection );
	o.mClipPosition = o.mPosition;
	o.mPrevClipPosition = mul( position, gPrevObjectToView );
	o.mColor = inVertex.mColor;
	o.mUV = inVertex.mUV;
	return o;
}
