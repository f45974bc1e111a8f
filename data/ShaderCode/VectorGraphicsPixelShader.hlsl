// Vector-graphics shapes: one flat colour per shape.
//   pixel c0  the shape's colour

float4 gShapeColor : register( c0 );

float4 main() : COLOR0
{
	return gShapeColor;
}
