// Sprite particles, billboard sprites (vdaType 1) and film-strip particles (vdaType 7): one quad
// per instance, its corner from stream 0, the particle from stream 1. Matrices are applied as
// mul( v, M ).
//   vertex c5       eye location
//   vertex c7, c8   the camera's right and up directions in the world (ZRSetViewConstants)
//   vertex c14-17   world view projection      vertex c26-29   world to object rotation
//   vertex c30-33   previous object to view
//   vertex c38      film strip: one frame's width and height in texture coordinates
//   vertex c39      w: billboard orientation value (0 faces the camera)
//   instance: POSITION centre, COLOR0 colour, TEXCOORD0 ( width, height, rotation in radians,
//             film-strip frame ), NORMAL velocity (oriented layouts only)
//   corner TEXCOORD1 in 0 to 1 ( 0, 0 bottom left )
//   camera-facing quad: ( corner - 0.5 ) * size, turned by the rotation, along right and up
//   oriented quad (c39.w = o not 0): its up axis is the velocity across the screen and the
//   particle sits o * half the quad's height behind the quad's centre (1: at the trailing edge,
//   -1: at the leading edge); a particle at rest faces the camera
//   film strip: texture coordinates = corner * frame size + the frame's corner, frames in rows

float4 gEyeLocation : register( c5 );
float4 gCameraRight : register( c7 );
float4 gCameraUp : register( c8 );
float4x4 gWorldViewProjection : register( c14 );
float4x4 gWorldToObjectRotation : register( c26 );
float4x4 gPrevObjectToView : register( c30 );
float4 gFilmStripFrameSize : register( c38 );
float4 gBillboardOrientation : register( c39 );

struct ZUVertexInput
{
	float3 mPosition : POSITION;
	float4 mColor : COLOR0;
#ifdef USE_FLIP_BOOK_COORDINATES
	float4 mSizeRotationFrame : TEXCOORD0;
#else
	float3 mSizeRotationFrame : TEXCOORD0;
#endif
	float2 mCorner : TEXCOORD1;
	float3 mVelocity : NORMAL;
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
	// The corners are taken right to left: the shared indices then wind every quad as a front
	// face, so a one-sided material draws it. Position and texture coordinates follow the same
	// corner, so the picture is unchanged.
	float2 corner = float2( 1.0 - inVertex.mCorner.x, inVertex.mCorner.y );
	float3 right = normalize( gCameraRight.xyz );
	float3 up = normalize( gCameraUp.xyz );
	float2 offset = ( corner - 0.5 ) * inVertex.mSizeRotationFrame.xy;
	float s = sin( inVertex.mSizeRotationFrame.z );
	float c = cos( inVertex.mSizeRotationFrame.z );
	offset = float2( c * offset.x - s * offset.y, s * offset.x + c * offset.y );

	float orientation = gBillboardOrientation.w;
	float3 forward = cross( right, up );
	float3 across = inVertex.mVelocity - dot( inVertex.mVelocity, forward ) * forward;
	if ( orientation != 0.0 && dot( across, across ) > 1e-8 )
	{
		up = normalize( across );
		right = normalize( cross( up, forward ) );
		offset = ( corner - float2( 0.5, 0.5 - 0.5 * orientation ) ) * inVertex.mSizeRotationFrame.xy;
	}
	// The axes are the world's; object-space particles turn them into the object's.
	right = mul( right, (float3x3)gWorldToObjectRotation );
	up = mul( up, (float3x3)gWorldToObjectRotation );
	float4 position = float4( inVertex.mPosition + offset.x * right + offset.y * up, 1.0 );

	o.mPosition = mul( position, gWorldViewProjection );
	o.mClipPosition = o.mPosition;
	o.mPrevClipPosition = mul( position, gPrevObjectToView );
	o.mColor = inVertex.mColor;
#ifdef USE_FLIP_BOOK_COORDINATES
	float frame = trunc( inVertex.mSizeRotationFrame.w );
	float2 frameSize = gFilmStripFrameSize.xy;
	float2 frameCorner = float2( frac( frame * frameSize.x ), trunc( frame * frameSize.x ) * frameSize.y );
	o.mUV = float2( corner.x, 1.0 - corner.y ) * frameSize + frameCorner;
#else
	o.mUV = float2( corner.x, 1.0 - corner.y );
#endif
	return o;
}
