// Process-wide math constants: colours, the identity matrix, the unit axes and zero values.
//
// They are constant-initialised (no constructor runs), so they hold their values before any
// other global is built and any global may copy them during its own construction.
#pragma once

#include "foundation/math/ZarnithMatrix.h"

inline constexpr ZCFloatColor gFloatColorWhite(1.0f, 1.0f, 1.0f, 1.0f);
inline constexpr ZCFloatColor gFloatColorBlack(0.0f, 0.0f, 0.0f, 1.0f);
inline constexpr ZCFloatColor gFloatColorGrey(0.5f, 0.5f, 0.5f, 1.0f);
inline constexpr ZCFloatColor gFloatColorRed(1.0f, 0.0f, 0.0f, 1.0f);
inline constexpr ZCFloatColor gFloatColorGreen(0.0f, 1.0f, 0.0f, 1.0f);
inline constexpr ZCFloatColor gFloatColorBlue(0.0f, 0.0f, 1.0f, 1.0f);
inline constexpr ZCFloatColor gFloatColorYellow(1.0f, 1.0f, 0.0f, 1.0f);

inline constexpr ZCByteColor gByteColorWhite(255, 255, 255, 255);
inline constexpr ZCByteColor gByteColorBlack(0, 0, 0, 255);
inline constexpr ZCByteColor gByteColorGrey(128, 128, 128, 255);
inline constexpr ZCByteColor gByteColorRed(255, 0, 0, 255);
inline constexpr ZCByteColor gByteColorGreen(0, 255, 0, 255);
inline constexpr ZCByteColor gByteColorBlue(0, 0, 255, 255);
inline constexpr ZCByteColor gByteColorYellow(255, 255, 0, 255);

// Shader time vector, filled by the frame-time update; unset until the first frame.
extern ZCVector4 gTimeVector;

// Set during engine initialisation to the localised "OkayButton" and "MessageTitle" texts.
extern ZUString gOkayButtonText;
extern ZUString gMessageTitleText;

inline constexpr ZCMatrix gIdentityMatrix(1.0f, 0.0f, 0.0f, 0.0f,  //
                                          0.0f, 1.0f, 0.0f, 0.0f,  //
                                          0.0f, 0.0f, 1.0f, 0.0f,  //
                                          0.0f, 0.0f, 0.0f, 1.0f);
inline constexpr ZCRect gZeroRect(0.0f, 0.0f, 0.0f, 0.0f);
inline constexpr ZCVector3 gXAxis(1.0f, 0.0f, 0.0f);
inline constexpr ZCVector3 gYAxis(0.0f, 1.0f, 0.0f);
inline constexpr ZCVector3 gZAxis(0.0f, 0.0f, 1.0f);
inline constexpr ZCVector3 gNegativeXAxis(-1.0f, 0.0f, 0.0f);
inline constexpr ZCVector3 gNegativeYAxis(0.0f, -1.0f, 0.0f);
inline constexpr ZCVector3 gNegativeZAxis(0.0f, 0.0f, -1.0f);
inline constexpr ZCVector3 gZeroVector(0.0f, 0.0f, 0.0f);
inline constexpr ZCVector3 gEpsilonVector(0.0001f, 0.0001f, 0.0001f);
inline constexpr ZCEulerRot gZeroEulerRot(0, 0, 0);
inline constexpr ZCVector4 gZeroVector4(0.0f, 0.0f, 0.0f, 0.0f);
