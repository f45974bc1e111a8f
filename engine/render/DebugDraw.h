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

// --- Debug shapes: every shape adds its lines (world positions) to gDebugDrawBatch, which the
// camera view draws with its transforms (ZRFlushDebugDraw) and empties. Each call is also
// recorded in gDebugDrawShapeCalls until the next flush or reset, so callers' tests can ask what
// was drawn without decoding lines. ---

class ZUPrimitiveBatch;

// The frame's 3D debug lines (non-screen-space, emptied at every flush).
extern ZUPrimitiveBatch gDebugDrawBatch;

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
  ZCVector3 mA;  // box: half extents; sphere, capsule: centre; triangle, arrow: first point; cone: apex
  ZCVector3 mB;  // capsule: axis; triangle, arrow: second point; cone: axis times length
  ZCVector3 mC;  // triangle: third point
  ZCMatrix mMatrix;  // box: box to world
  float mSize;       // sphere, capsule: radius; arrow: head length; cone: half angle (radians)
  int32 mSegments;
  ZCByteColor mColor;
};

// The shapes drawn since the last flush or reset.
extern ZUArray<ZCDebugDrawShapeCall> gDebugDrawShapeCalls;

// The stock colours of the debug drawing.
extern const ZCByteColor kDebugHitColor;
extern const ZCByteColor kDebugNoHitColor;
extern const ZCByteColor kDebugWhiteColor;

// Angles are radians; rings and arcs step through the 65536-entry tables (segments 1 to 65536).
void ZRDrawDebugTriangle(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC, const ZCByteColor& inColor);
void ZRDrawDebugArrow(const ZCVector3& inFrom, const ZCVector3& inTo, float inHeadLength, const ZCByteColor& inColor);
void ZRDrawDebugArc(const ZCVector3& inCenter, const ZCVector3& inRadius, const ZCVector3& inAxis, float inAngle,
                    int32 inSpokes, int32 inSegments, ZCVector3* outEndPoint, const ZCByteColor& inColor);
// From the apex along the unit axis for inLength, opening by inHalfAngle.
void ZRDrawDebugCone(const ZCVector3& inApex, float inLength, const ZCVector3& inAxis, float inHalfAngle,
                     int32 inSegments, const ZCByteColor& inColor);
void ZRDrawDebugConePair(const ZCVector3& inCenter, const ZCVector3& inRadius, const ZCVector3& inAxis, float inAngle,
                         int32 inSegments, const ZCByteColor& inColor);
void ZRDrawDebugOrientedBox(const ZCVector3& inHalfExtents, const ZCMatrix& inBoxToWorld, const ZCByteColor& inColor);
void ZRDrawDebugSphere(const ZCVector3& inCenter, float inRadius, const ZCByteColor& inColor, int32 inSegments);
// Around the segment inAxis centred on inCenter.
void ZRDrawDebugCapsule(const ZCVector3& inCenter, const ZCVector3& inAxis, float inRadius, int32 inSegments,
                        const ZCByteColor& inColor);
// Opaque blending, then the batch is drawn and emptied.
void ZRFlushDebugDraw();
// Empties the batch without drawing (once per frame).
void ZRResetDebugDraw();
// Points the foundation's ZRDrawDebugLine and ZRDrawDebugBox at the batch.
void ZRInstallDebugDrawHandlers();
// A text block in white with the mid font at the top of the screen, through its own drawer.
void ZRDrawScreenText(const ZUString& inText);
