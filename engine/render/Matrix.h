#pragma once
// A 4×4 float matrix in column-major order, as OpenGL takes it, with the few constructions the
// renderer needs. Internal to the renderer.
#include <array>

#include "engine/core/Math.h"

namespace vh {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }
    const float* Data() const { return m.data(); }

    Mat4 operator*(const Mat4& b) const;
    Vector3 TransformPoint(Vector3 p) const;  // with the perspective divide
    Mat4 Inverse() const;

    static Mat4 Translation(Vector3 t);
    static Mat4 Rotation(Quaternion q);
    static Mat4 Scale(Vector3 s);
    // Translation · rotation · scale.
    static Mat4 Pose(Vector3 t, Quaternion q, Vector3 s);
    // OpenGL's right-handed perspective (camera looks along −z); fovY in degrees.
    static Mat4 Perspective(float fovY, float aspect, float nearZ, float farZ);
    static Mat4 Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
    // The view of a camera at `position` turned by `rotation` in the left-handed world (looking
    // along its +z), with z flipped into OpenGL's right-handed eye space.
    static Mat4 View(Vector3 position, Quaternion rotation);
};

// The upper 3×3 of inverse(transpose(m)), for normals, column-major.
std::array<float, 9> NormalMatrix(const Mat4& model);

}  // namespace vh
