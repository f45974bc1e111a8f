// Motion blur's velocity accumulation: this frame's velocity plus the faded history; depth
// from this frame.
//   pixel c1     x: the blur constant (how much of the history stays)
//   sampler s0   the current velocity texture (xy velocity, z depth)
//   sampler s1   the history velocity texture

float4 gMotionBlurParams : register( c1 );
sampler2D gCurrentVelocity : register( s0 );
sampler2D gHistoryVelocity : register( s1 );

float4 main( float4 inColor : COLOR0, float2 inUV : TEXCOORD0 ) : COLOR0
{
	float4 current = tex2D( gCurrentVelocity, inUV );
	float4 history = tex2D( gHistoryVelocity, inUV );
	return float4( current.xy + history.xy * gMotionBlurParams.x, current.z, 1.0 );
}
