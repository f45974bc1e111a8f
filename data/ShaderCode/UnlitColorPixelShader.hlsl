// Coloured lines and shapes: the vertex colour.
//   no registers

float4 main( float4 inColor : COLOR0 ) : COLOR0
{
	return inColor;
}
