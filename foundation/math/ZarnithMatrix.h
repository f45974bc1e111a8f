// Rotations and transforms: quaternions, Euler rotations and the 4x4 matrix.
//
// Matrices are row-major and act on column vectors, with the translation in elements 3, 7
// and 11. Angles in ZCEulerRot are integers with 65536 units per turn; only their low 16 bits
// are used.
#pragma once

class ZORecord;

#include "foundation/math/ZarnithMath.h"

// ---------------------------------------------------------------------------------------------
// Rotations

struct ZCQuat
{
  // The record type the reflection bootstrap registers for this structure.
  static ZORecord* sRecord;
  float mX;
  float mY;
  float mZ;
  float mW;

  ZCQuat() = default;
  constexpr ZCQuat(float inX, float inY, float inZ, float inW) : mX(inX), mY(inY), mZ(inZ), mW(inW) {}

  ZCQuat operator+(const ZCQuat& inQ) const
  {
    return ZCQuat(mX + inQ.mX, mY + inQ.mY, mZ + inQ.mZ, mW + inQ.mW);
  }
  ZCQuat operator-(const ZCQuat& inQ) const
  {
    return ZCQuat(mX - inQ.mX, mY - inQ.mY, mZ - inQ.mZ, mW - inQ.mW);
  }
  ZCQuat operator*(float inScale) const
  {
    return ZCQuat(mX * inScale, mY * inScale, mZ * inScale, mW * inScale);
  }
  // Hamilton product: the rotation of the right operand first, then this one.
  ZCQuat operator*(const ZCQuat& inQ) const;
  // The same rotation, from the other hemisphere.
  ZCQuat operator-() const { return ZCQuat(-mX, -mY, -mZ, -mW); }
  // The inverse rotation of a unit quaternion.
  ZCQuat GetConjugate() const { return ZCQuat(-mX, -mY, -mZ, mW); }

  float Dot(ZCQuat inQ) const { return mW * inQ.mW + mX * inQ.mX + mY * inQ.mY + mZ * inQ.mZ; }

  // Leaves a quaternion whose squared length is within 0.0001 of 1 untouched.
  void Normalize();
  ZCQuat& SetFromMatrix(const ZCMatrix& inMatrix);
  // Rotation by the angle in radians about the axis (any non-zero length).
  ZCQuat& SetFromAxisAngle(const ZCVector3& inAxis, float inRadians);
};

// normalise(a (1 - t) + b t).
ZCQuat& ZFLerpQuat(ZCQuat& outQuat, float inT, const ZCQuat& inA, const ZCQuat& inB);
// Spherical blend without a hemisphere check: opposite hemispheres follow the longer arc, so
// callers negate one end first when they want the shorter one. Not renormalised.
ZCQuat& ZFSlerpQuat(ZCQuat& outQuat, float inT, const ZCQuat& inA, const ZCQuat& inB);

struct ZCEulerRot
{
  // The record type the reflection bootstrap registers for this structure.
  static ZORecord* sRecord;
  int32 mPitch;
  int32 mYaw;
  int32 mRoll;

  ZCEulerRot() = default;
  constexpr ZCEulerRot(int32 inPitch, int32 inYaw, int32 inRoll) : mPitch(inPitch), mYaw(inYaw), mRoll(inRoll)
  {
  }

  ZCEulerRot& SetFromQuat(const ZCQuat& inQuat);
  // True when both rotations turn +X onto the same direction (within 0.0001).
  bool IsCongruent(const ZCEulerRot& inOther) const;
};

struct ZCMatrix
{
  // The record type the reflection bootstrap registers for this structure.
  static ZORecord* sRecord;
  float mElements[16];

  ZCMatrix() = default;
  constexpr ZCMatrix(float in00, float in01, float in02, float in03, float in10, float in11, float in12,
                     float in13, float in20, float in21, float in22, float in23, float in30, float in31,
                     float in32, float in33)
      : mElements{in00, in01, in02, in03, in10, in11, in12, in13,
                  in20, in21, in22, in23, in30, in31, in32, in33}
  {
  }
  // Rotation only.
  explicit ZCMatrix(const ZCEulerRot& inRot) { SetFromEulerRot(inRot); }

  // Builders; each returns this matrix.
  ZCMatrix& SetIdentity();
  ZCMatrix& SetFromEulerRot(const ZCEulerRot& inRot);
  ZCMatrix& SetFromTranslation(const ZCVector3& inTranslation);
  ZCMatrix& SetFromTranslationAndEulerRot(const ZCVector3& inTranslation, const ZCEulerRot& inRot);
  // Column j of the rotation is multiplied by scale component j.
  ZCMatrix& SetFromTranslationEulerRotAndScale(const ZCVector3& inTranslation, const ZCEulerRot& inRot,
                                               const ZCVector3& inScale);
  ZCMatrix& SetFromQuat(const ZCQuat& inQuat);
  ZCMatrix& SetFromQuatAndTranslation(const ZCQuat& inQuat, const ZCVector3& inTranslation);
  // Right-hand rotation by an angle in units about a unit axis.
  ZCMatrix& SetAxisAngleRotation(const ZCVector3& inAxis, int inAngle);
  // World to view of a camera at the eye looking along its forward axis; view space looks
  // down -Z (LH: +Z).
  ZCMatrix& SetViewMatrix(const ZCVector3& inEye, const ZCEulerRot& inRot);
  ZCMatrix& SetViewMatrixLH(const ZCVector3& inEye, const ZCEulerRot& inRot);
  // Depth 0 at near and 1 at far.
  ZCMatrix& SetPerspective(float inFieldOfView, float inAspect, float inNear, float inFar);
  ZCMatrix& SetPerspectiveLH(float inFieldOfView, float inAspect, float inNear, float inFar);
  ZCMatrix& SetOrthographic(float inWidth, float inHeight, float inNear, float inFar);
  // Maps [0, width] x [0, height] to [-0.5, 0.5].
  ZCMatrix& SetPixelToCentredUnit(float inWidth, float inHeight);
  ZCMatrix& SetRow(int inRow, float inA, float inB, float inC, float inD);
  ZCMatrix& SetColumn(int inColumn, const ZCVector3& inV);
  // this = a x b (b applied first). Either operand may be this matrix.
  ZCMatrix& SetToProduct(const ZCMatrix& inA, const ZCMatrix& inB);
  ZCMatrix operator*(const ZCMatrix& inB) const;

  // Queries and edits.
  ZCEulerRot GetEulerRot() const;
  ZCEulerRot& GetEulerRot(ZCEulerRot& outRot) const;
  ZCVector3 GetTranslation() const { return ZCVector3(mElements[3], mElements[7], mElements[11]); }
  const ZCMatrix& CopyTranslationTo(ZCVector3& outTranslation) const
  {
    outTranslation = GetTranslation();
    return *this;
  }
  ZCMatrix& AddTranslation(const ZCVector3& inV);
  // Column i of the rotation part: 0 forward, 1 left, 2 up (times that axis's scale).
  ZCVector3 GetAxis(int inIndex) const
  {
    return ZCVector3(mElements[inIndex], mElements[4 + inIndex], mElements[8 + inIndex]);
  }
  // The lengths of the first three ROWS (not columns).
  ZCVector3& GetScale(ZCVector3& outScale) const;
  ZCVector3 GetScale() const;
  ZCMatrix& ScaleRows(const ZCVector3& inV);
  ZCMatrix& GetTransposed(ZCMatrix& outMatrix) const;
  ZCMatrix& SetTransposed(const ZCMatrix& inMatrix);
  float GetDeterminant() const;
  // The general inverse, or the identity when the determinant is exactly 0.
  ZCMatrix& SetInverse(const ZCMatrix& inMatrix);
  // Copies with the first three columns normalised (a zero column is copied as it is).
  ZCMatrix& SetWithoutScale(const ZCMatrix& inMatrix);
  ZCMatrix& SetRotationWithoutScale(const ZCMatrix& inMatrix);
  ZCMatrix& SetInverseRotationWithoutScale(const ZCMatrix& inMatrix);

  ZCVector3 TransformPoint(const ZCVector3& inP) const
  {
    const float* m = mElements;
    return ZCVector3(m[0] * inP.mX + m[1] * inP.mY + m[2] * inP.mZ + m[3],
                     m[4] * inP.mX + m[5] * inP.mY + m[6] * inP.mZ + m[7],
                     m[8] * inP.mX + m[9] * inP.mY + m[10] * inP.mZ + m[11]);
  }
  ZCVector3 TransformDirection(const ZCVector3& inD) const
  {
    const float* m = mElements;
    return ZCVector3(m[0] * inD.mX + m[1] * inD.mY + m[2] * inD.mZ,
                     m[4] * inD.mX + m[5] * inD.mY + m[6] * inD.mZ,
                     m[8] * inD.mX + m[9] * inD.mY + m[10] * inD.mZ);
  }
  ZCVector4 TransformVector4(const ZCVector4& inV) const;

  // Every element pair within the tolerance (ZFIsNearlyEqual), compared in element order.
  bool IsAlmostEqual(const ZCMatrix& inOther, float inTolerance) const;

  // Writes the 16 elements to the log, one row per line.
  void LogElements() const;
};
