/*
 * Generates the primitive shapes' vertices and triangles in code and keeps them in OpenGL buffers.
 * Get looks up the mesh for a shape and builds it on first use: a build function fills a Builder,
 * and Upload copies its lists into a new Mesh. Building, drawing and destroying a mesh all call
 * OpenGL, so the context that owns the buffers must be current.
 */
#include "engine/render/Meshes.h"

#include <cmath>
#include <vector>

namespace vh {

namespace {

// Upload hands this layout to OpenGL as raw bytes, position first and normal right after it, so
// Vector3 must stay three plain floats.
struct Vertex {
    Vector3 position;
    Vector3 normal;
};

struct Builder {
    std::vector<Vertex> vertices;
    std::vector<unsigned> indices;

    unsigned Add(Vector3 p, Vector3 n) {
        vertices.push_back({p, n});
        return static_cast<unsigned>(vertices.size() - 1);
    }
    // A triangle wound counter-clockwise seen from the side its normal points to.
    void Triangle(unsigned a, unsigned b, unsigned c) { indices.insert(indices.end(), {a, b, c}); }

    std::unique_ptr<Mesh> Upload() const {
        auto mesh = std::make_unique<Mesh>();
        glGenVertexArrays(1, &mesh->vao);
        glBindVertexArray(mesh->vao);
        glGenBuffers(1, &mesh->vbo);
        glBindBuffer(GL_ARRAY_BUFFER, mesh->vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &mesh->ebo);
        // The vertex array records this binding, so it must be bound by now; Draw then binds only
        // the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)),
                     indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // An attribute pointer captures the GL_ARRAY_BUFFER bound at the time of the call, here
        // vbo.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(sizeof(Vector3)));
        // Unbound so that a later element buffer binding cannot replace this mesh's own.
        glBindVertexArray(0);
        mesh->indexCount = static_cast<GLsizei>(indices.size());
        return mesh;
    }
};

// Each face has its own four vertices, 24 in all, because a corner shared by three faces would
// need three normals.
std::unique_ptr<Mesh> BuildBox() {
    Builder b;
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            Vector3 n = axes[axis] * sign;
            Vector3 u = axes[(axis + 1) % 3];
            // Taking v as n × u makes i0 to i3 run counter-clockwise from outside for either sign.
            // For n = (1, 0, 0), u is (0, 1, 0), v is (0, 0, 1) and i0 is (0.5, -0.5, -0.5).
            Vector3 v = Vector3::Cross(n, u);
            Vector3 c = n * 0.5f;
            unsigned i0 = b.Add(c - u * 0.5f - v * 0.5f, n);
            unsigned i1 = b.Add(c + u * 0.5f - v * 0.5f, n);
            unsigned i2 = b.Add(c + u * 0.5f + v * 0.5f, n);
            unsigned i3 = b.Add(c - u * 0.5f + v * 0.5f, n);
            b.Triangle(i0, i1, i2);
            b.Triangle(i0, i2, i3);
        }
    return b.Upload();
}

// A sphere of radius 0.5 whose upper half is lifted by `lift` and lower half lowered by it: a
// plain sphere for 0, a capsule's body otherwise (the band between the halves is the side).
std::unique_ptr<Mesh> BuildRounded(float lift, int segments, int rings) {
    Builder b;
    // Rings from the top pole to the bottom pole; the equator ring is doubled so that the two
    // halves can be moved apart.
    std::vector<std::pair<float, float>> rows;  // (polar angle, y offset)
    for (int r = 0; r <= rings; ++r) {
        float theta = kPi * static_cast<float>(r) / static_cast<float>(rings);
        // This row lies on the equator only if rings is even: with 8 rings, row 4 is at half of
        // pi. A plain sphere needs no second row there.
        if (lift > 0 && r == rings / 2) {
            rows.push_back({theta, lift});
            rows.push_back({theta, -lift});
        } else {
            rows.push_back({theta, r < rings / 2 ? lift : -lift});
        }
    }
    // The last column repeats the first one's positions, so a + 1 needs no wrap-around at the
    // seam.
    int stride = segments + 1;
    for (auto [theta, offset] : rows)
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            b.Add(n * 0.5f + Vector3{0, offset, 0}, n);
        }
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            unsigned a = static_cast<unsigned>(r * stride + s), c = static_cast<unsigned>((r + 1) * stride + s);
            // A pole row collapses to one point, so one triangle of each pair there has no area
            // and draws nothing.
            b.Triangle(a, a + 1, c + 1);
            b.Triangle(a, c + 1, c);
        }
    return b.Upload();
}

std::unique_ptr<Mesh> BuildCylinder(int segments) {
    Builder b;
    for (int s = 0; s <= segments; ++s) {
        float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        Vector3 n{std::cos(phi), 0, std::sin(phi)};
        b.Add(n * 0.5f + Vector3{0, 0.5f, 0}, n);
        b.Add(n * 0.5f - Vector3{0, 0.5f, 0}, n);
    }
    for (int s = 0; s < segments; ++s) {
        // Side vertices alternate top and bottom: s = 1 joins 2 and 3 to 4 and 5.
        unsigned top = static_cast<unsigned>(2 * s), bottom = top + 1;
        b.Triangle(top, top + 2, bottom + 2);
        b.Triangle(top, bottom + 2, bottom);
    }
    // The caps repeat the rim with vertical normals, since the side's are horizontal and sharing
    // them would round off the edge's shading.
    for (float sign : {1.0f, -1.0f}) {
        Vector3 n{0, sign, 0};
        unsigned centre = b.Add(n * 0.5f, n);
        unsigned first = static_cast<unsigned>(b.vertices.size());
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            b.Add(Vector3{std::cos(phi) * 0.5f, sign * 0.5f, std::sin(phi) * 0.5f}, n);
        }
        for (int s = 0; s < segments; ++s) {
            unsigned a = first + static_cast<unsigned>(s);
            // Seen from below, the rim runs the other way round, so the bottom cap swaps the
            // order.
            if (sign > 0) b.Triangle(centre, a + 1, a);
            else b.Triangle(centre, a, a + 1);
        }
    }
    return b.Upload();
}

std::unique_ptr<Mesh> BuildQuad() {
    Builder b;
    Vector3 n{0, 0, -1};  // faces a camera that looks along +z
    unsigned i0 = b.Add({-0.5f, -0.5f, 0}, n), i1 = b.Add({0.5f, -0.5f, 0}, n);
    unsigned i2 = b.Add({0.5f, 0.5f, 0}, n), i3 = b.Add({-0.5f, 0.5f, 0}, n);
    b.Triangle(i0, i2, i1);
    b.Triangle(i0, i3, i2);
    return b.Upload();
}

}  // namespace

// OpenGL ignores names that are 0, so a mesh that was never uploaded can be destroyed too.
Mesh::~Mesh() {
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
}

void Mesh::Draw() const {
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
}

// Rounds to tenths and clamps to 1.0 to 20.0, which bounds the cache at 191 capsules per level of
// detail. A request of 2.34 gives 23 tenths, so 2.3.
float Meshes::CapsuleRatio(float requested) {
    int tenths = static_cast<int>(std::lround(requested * 10));
    if (tenths < 10) tenths = 10;
    if (tenths > 200) tenths = 200;
    return static_cast<float>(tenths) / 10.0f;
}

const Mesh& Meshes::Get(PrimitiveShape shape, float ratio, bool detailed) {
    int d = detailed ? 1 : 0;
    int segments = detailed ? 28 : 12, rings = detailed ? 16 : 8;
    switch (shape) {
    case PrimitiveShape::Box:
        if (!box) box = BuildBox();
        return *box;
    case PrimitiveShape::Sphere:
        if (!sphere[d]) sphere[d] = BuildRounded(0, segments, rings);
        return *sphere[d];
    case PrimitiveShape::Cylinder:
        if (!cylinder[d]) cylinder[d] = BuildCylinder(segments);
        return *cylinder[d];
    case PrimitiveShape::Quad:
        if (!quad) quad = BuildQuad();
        return *quad;
    case PrimitiveShape::Capsule: {
        float r = CapsuleRatio(ratio);
        // Rounding recovers the whole number of tenths even if r * 10 falls just below it. A new
        // key starts with a null pointer, filled through this reference.
        auto& mesh = capsules[d][static_cast<int>(std::lround(r * 10))];
        // The lift adds r - 1 to the sphere's height of 1: for r = 2 each half moves by 0.5 and
        // the capsule is 2 tall.
        if (!mesh) mesh = BuildRounded((r - 1.0f) * 0.5f, segments, rings);
        return *mesh;
    }
    }
    // A shape that no case handles is drawn as the box.
    return Get(PrimitiveShape::Box, 1, false);
}

}  // namespace vh
