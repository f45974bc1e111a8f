// Debug drawing of the frame: on-screen debug texts and debug shapes.
#pragma once

#include "engine/render/DebugText.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"

// ---- Debug text ----
// The engine object's list of on-screen debug texts; the engine object points this at its own
// mDebugTextRecords while it exists (render sits below it and cannot name it). Null: no list.
extern ZUArray<ZCDebugTextRecord>* gDebugTextRecords;

// When "ShowDebugText" of [Debug] in Config is 1 (read at every call), keeps inText on screen
// for inDuration seconds of engine time in inColor; otherwise nothing.
void ZRAddDebugText(const ZUString& inText, float inDuration, const ZCByteColor& inColor);
// ---- End of debug text ----

// --- Debug shapes: every call is recorded for the frame and drawn as lines through the
// foundation's ZRDrawDebugLine; ZRResetDebugDraw empties the record once per frame. ---

enum EDebugDrawShape : int32
{
  EDDS_OrientedBox = 0,
  EDDS_Sphere = 1,
  EDDS_Capsule = 2,
  EDDS_Triangle = 3,
  EDDS_Arrow = 4,
  EDDS_Cone = 5,
};

// One recorded call: the points, vectors and sizes its kind takes (others zero).
struct ZCDebugDrawShapeCall
{
  int32 mKind;
  ZCVector3 mA;  // box: half extents; sphere, capsule: centre; triangle, arrow: first point
  ZCVector3 mB;  // capsule: axis; triangle, arrow: second point; cone: axis (its length the cone's)
  ZCVector3 mC;  // triangle: third point
  ZCMatrix mMatrix;  // box: box to world
  float mSize;       // sphere, capsule: radius; arrow: head length; cone: half angle (radians)
  int32 mSegments;
  ZCByteColor mColor;
};

// The shapes drawn since the last reset.
extern ZUArray<ZCDebugDrawShapeCall> gDebugDrawShapeCalls;

// The stock colours of the debug drawing.
extern const ZCByteColor kDebugHitColor;
extern const ZCByteColor kDebugNoHitColor;
extern const ZCByteColor kDebugWhiteColor;

void ZRDrawDebugOrientedBox(const ZCVector3& inHalfExtents, const ZCMatrix& inBoxToWorld, const ZCByteColor& inColor);
void ZRDrawDebugSphere(const ZCVector3& inCenter, float inRadius, const ZCByteColor& inColor, int32 inSegments);
// From inCenter along inAxis, inRadius around that segment.
void ZRDrawDebugCapsule(const ZCVector3& inCenter, const ZCVector3& inAxis, float inRadius, int32 inSegments,
                        const ZCByteColor& inColor);
void ZRDrawDebugTriangle(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC, const ZCByteColor& inColor);
void ZRDrawDebugArrow(const ZCVector3& inFrom, const ZCVector3& inTo, float inHeadLength, const ZCByteColor& inColor);
// From the apex inApex along inAxis (its length the cone's), opening by inHalfAngle radians.
void ZRDrawDebugCone(const ZCVector3& inApex, const ZCVector3& inAxis, float inHalfAngle, const ZCByteColor& inColor,
                     int32 inSegments);
// Draws what was recorded and empties the record.
void ZRFlushDebugDraw();
// Empties the frame's record (once per frame).
void ZRResetDebugDraw();
