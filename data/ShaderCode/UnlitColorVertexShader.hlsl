// Coloured lines and shapes in world space (the 3D debug lines of the 2D batches).
//   vertex c1-4  view projection (matrices applied as mul( v, M ))
//   vertex c46   colour multiplier of the batch

float4x4 gViewProjection : register( c1 );
float4 gColorMultiplier : register( c46 );

struct ZUVertexInput
{
	float4 mPosition : POSITION;
	float4 mColor : COLOR0;
};

struct ZUVertexOutput
{
	float4 mPosition : POSITION;
	float4 mColor : COLOR0;
};

ZUVertexOutput main( ZUVertexInput inVertex )
{
	ZUVertexOutput o;
	o.mPosition = mul( float4( inVertex.mPosition.xyz, 1.0 ), gViewProjection );
	o.mColor = inVertex.mColor * gColorMultiplier;
	return o;
}
