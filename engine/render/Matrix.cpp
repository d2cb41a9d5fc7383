/*
 * Builds and combines the 4×4 matrices for placing, viewing and projecting. Vectors are columns,
 * so translation sits in column 3 and a product applies its right-hand factor first. The factories
 * start from a default Mat4 and write only what differs, which relies on that default being the
 * identity. View and the projections follow OpenGL: the camera looks along −z and depth ends up in
 * -1..1.
 */
#include "engine/render/Matrix.h"

#include <cmath>

namespace vh {

Mat4 Mat4::operator*(const Mat4& b) const {
    // Sums go into a separate result, so a matrix can be multiplied by itself.
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += At(row, k) * b.At(k, c);
            r.At(row, c) = s;
        }
    return r;
}

Vector3 Mat4::TransformPoint(Vector3 p) const {
    float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
    float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
    float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
    float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
    // w is 1 for plain poses and varies under a perspective matrix. Near 0 it is replaced by a
    // tiny positive number, which gives huge coordinates instead of a division by zero.
    if (std::fabs(w) < 1e-12f) w = 1e-12f;
    return {x / w, y / w, z / w};
}

Mat4 Mat4::Inverse() const {
    // Cofactor expansion (the classic 4×4 inverse).
    const float* a = m.data();
    // Holds the transposed cofactors, not yet divided by the determinant. Transposing a matrix
    // transposes its inverse, so the index pattern works for row and column storage alike.
    std::array<float, 16> inv{};
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along four elements of a whose cofactors are already in inv, so no further minors
    // are needed.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A matrix that cannot be inverted yields the default Mat4. The limit is absolute: a uniform
    // scale of 1e-6 has determinant 1e-18 and is inverted, one of 1e-7 has 1e-21 and is not.
    if (std::fabs(det) < 1e-20f) return r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

Mat4 Mat4::Translation(Vector3 t) {
    Mat4 r;
    r.At(0, 3) = t.x;
    r.At(1, 3) = t.y;
    r.At(2, 3) = t.z;
    return r;
}

Mat4 Mat4::Rotation(Quaternion q) {
    Mat4 r;
    // The formula assumes a unit quaternion; another length would bring in scaling. For 90° about
    // y, y = w = 0.7071, so element (0,2) is 1 and (2,0) is -1, and the point (0,0,1) turns to
    // (1,0,0).
    float x = q.x, y = q.y, z = q.z, w = q.w;
    r.At(0, 0) = 1 - 2 * (y * y + z * z);
    r.At(0, 1) = 2 * (x * y - w * z);
    r.At(0, 2) = 2 * (x * z + w * y);
    r.At(1, 0) = 2 * (x * y + w * z);
    r.At(1, 1) = 1 - 2 * (x * x + z * z);
    r.At(1, 2) = 2 * (y * z - w * x);
    r.At(2, 0) = 2 * (x * z - w * y);
    r.At(2, 1) = 2 * (y * z + w * x);
    r.At(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

Mat4 Mat4::Scale(Vector3 s) {
    Mat4 r;
    r.At(0, 0) = s.x;
    r.At(1, 1) = s.y;
    r.At(2, 2) = s.z;
    return r;
}

// Equals Translation * Rotation * Scale without the two products. With scale 2 on x, no rotation
// and translation (5,0,0), the point (1,0,0) goes to (7,0,0).
Mat4 Mat4::Pose(Vector3 t, Quaternion q, Vector3 s) {
    Mat4 r = Rotation(q);
    // Scaling the columns is the same as multiplying by Scale on the right, so scale acts along
    // the object's own axes before rotation.
    for (int row = 0; row < 3; ++row) {
        r.At(row, 0) *= s.x;
        r.At(row, 1) *= s.y;
        r.At(row, 2) *= s.z;
    }
    r.At(0, 3) = t.x;
    r.At(1, 3) = t.y;
    r.At(2, 3) = t.z;
    return r;
}

// fovY is in degrees and covers the full vertical angle. aspect must not be 0, and nearZ and farZ
// must differ.
Mat4 Mat4::Perspective(float fovY, float aspect, float nearZ, float farZ) {
    Mat4 r;
    float f = 1.0f / std::tan(fovY * 0.5f * kDeg2Rad);
    r.At(0, 0) = f / aspect;
    r.At(1, 1) = f;
    // With near 1 and far 3 these two elements are -2 and -3. A point at z = -1 gets (2 - 3) / 1 =
    // -1, one at z = -3 gets (6 - 3) / 3 = 1.
    r.At(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    r.At(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
    // Puts -z, the distance in front of the camera, into w, so the later division shrinks far
    // things.
    r.At(3, 2) = -1;
    // Clears the 1 left by the identity, which would otherwise be added to that distance.
    r.At(3, 3) = 0;
    return r;
}

// Maps the box to -1..1 on each axis; opposite sides must differ. With l = 0 and rt = 800, x = 200
// gives 0.5 - 1 = -0.5. n and f are distances along −z, hence the minus in the z scale.
Mat4 Mat4::Orthographic(float l, float rt, float b, float t, float n, float f) {
    Mat4 r;
    r.At(0, 0) = 2 / (rt - l);
    r.At(1, 1) = 2 / (t - b);
    r.At(2, 2) = -2 / (f - n);
    r.At(0, 3) = -(rt + l) / (rt - l);
    r.At(1, 3) = -(t + b) / (t - b);
    r.At(2, 3) = -(f + n) / (f - n);
    return r;
}

Mat4 Mat4::View(Vector3 position, Quaternion rotation) {
    // World to camera-local (inverse pose), then z → −z so that "forward" is OpenGL's −z.
    Mat4 toLocal = Rotation(rotation.Inverse()) * Translation(-position);
    // A camera at (0,0,-10) without rotation sees the origin at local z 10, which becomes -10. The
    // mirroring also reverses the winding of triangles.
    return Scale({1, 1, -1}) * toLocal;
}

// Keeps normals perpendicular to surfaces under uneven scaling. Scale (2,1,1) gives the diagonal
// (0.5, 1, 1), so results are not unit length. Translation plays no part.
std::array<float, 9> NormalMatrix(const Mat4& a) {
    // Inverse transpose of the 3×3 = cofactor matrix / determinant.
    float m00 = a.At(0, 0), m01 = a.At(0, 1), m02 = a.At(0, 2);
    float m10 = a.At(1, 0), m11 = a.At(1, 1), m12 = a.At(1, 2);
    float m20 = a.At(2, 0), m21 = a.At(2, 1), m22 = a.At(2, 2);
    // The factors are ordered so that the alternating signs of the cofactors are already included.
    float c00 = m11 * m22 - m12 * m21, c01 = m12 * m20 - m10 * m22, c02 = m10 * m21 - m11 * m20;
    float c10 = m02 * m21 - m01 * m22, c11 = m00 * m22 - m02 * m20, c12 = m01 * m20 - m00 * m21;
    float c20 = m01 * m12 - m02 * m11, c21 = m02 * m10 - m00 * m12, c22 = m00 * m11 - m01 * m10;
    float det = m00 * c00 + m01 * c01 + m02 * c02;
    // Avoids dividing by zero for a flattened object, such as one with scale 0 on an axis.
    if (std::fabs(det) < 1e-20f) det = 1e-20f;
    float k = 1.0f / det;
    // Column-major: element (row r, col c) at [c*3 + r]; the inverse transpose equals cofactors / det.
    return {c00 * k, c10 * k, c20 * k, c01 * k, c11 * k, c21 * k, c02 * k, c12 * k, c22 * k};
}

}  // namespace vh
