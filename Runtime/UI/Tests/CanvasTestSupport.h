#pragma once

// Canvas scenes built in the test: element entries over quad meshes, as the
// canvas renderers would register them, with a device whose buffers are
// plain memory so that the written geometry can be read back.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/CanvasBatching.h"

namespace CanvasTestSupport
{
enum MeshColors
{
    kMeshColorsWhite32,
    kMeshColorsBrightFloat, // (2, 0.5, 0, 1)
    kMeshColorsNone,
    kMeshColorsTransparent32,
};

struct ElementSpec
{
    char label = 'A';
    int32_t material = 0;
    int32_t texture = 0;
    float x = 0, y = 0, width = 10, height = 10;
    bool outOfPlane = false;
    bool nested = false;
    bool culled = false;
    bool cullTransparent = false;
    bool clip = false;
    Vector4f clipRect = Vector4f(0, 0, 0, 0);
    bool alpha8 = false;
    int32_t alphaTexture = 0;
    Vector4f textureParameters = Vector4f(0, 0, 0, 0);
    MeshColors colors = kMeshColorsWhite32;
    Vector4f color = Vector4f(1, 1, 1, 1);
    float inheritedAlpha = 1;
    uint32_t quadsPerMesh = 1;
    uint32_t leadingVertices = 0;
};

inline ElementSpec Image(char label, int32_t material, int32_t texture, float x, float y)
{
    ElementSpec e;
    e.label = label;
    e.material = material;
    e.texture = texture;
    e.x = x;
    e.y = y;
    return e;
}
inline ElementSpec OutOfPlane(ElementSpec e)
{
    e.outOfPlane = true;
    return e;
}
inline ElementSpec Culled(ElementSpec e)
{
    e.culled = true;
    return e;
}
inline ElementSpec Transparent(ElementSpec e)
{
    e.cullTransparent = true;
    e.colors = kMeshColorsTransparent32;
    return e;
}
inline ElementSpec Nested(char label)
{
    ElementSpec e;
    e.label = label;
    e.nested = true;
    return e;
}

// Makes the mesh of a spec: leading unused vertices, then its quads.
Mesh* NewQuadMesh(const ElementSpec& spec);
void DestroyTestObject(Object* object);
int32_t NewTestMaterialId(std::vector<Object*>& made);

// The device and the objects of one test.
class CanvasBatchingTest : public testing::Test
{
protected:
    CanvasBatchingTest();
    ~CanvasBatchingTest() override;

    int32_t NewMaterialId() { return NewTestMaterialId(m_Made); }

public:
    GeometryTestDevice device;

private:
    GfxDevice* m_Previous;
    std::vector<Object*> m_Made;
};

class Scene
{
public:
    Scene(CanvasBatchingTest& test, const std::vector<ElementSpec>& specs);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Builds and waits.
    void Build();

    std::vector<uint8_t> Vertex(uint32_t index, uint32_t stride) const;
    std::vector<uint8_t> VertexBytes() const;
    std::vector<uint8_t> IndexBytes() const;
    std::vector<uint16_t> Indices(uint32_t firstByte, uint32_t count) const;
    // Every reference the test's mesh geometry blocks carry.
    int32_t MeshReferences() const;

    std::vector<ElementSpec> specs;
    std::vector<Mesh*> meshes;
    std::vector<CanvasElementEntry> entries;
    CanvasBatchData data;
    CanvasBatchOptions options;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    int32_t workers = -1; // -1: the job system's own
    int32_t entryCountOverride = -1;
    GeometryTestDevice& device;
};

// The batches of the last build, each in brackets with its sub-batches split
// by '|' and the labels of their quads in vertex order; nested canvases as N.
std::string DrawOrder(const Scene& scene);

int32_t TextureIdOf(const ShaderPropertySheet& sheet, int32_t name);

// Answers the colour space for GetActiveColorSpace while it lives.
class ScopedColorSpace
{
public:
    explicit ScopedColorSpace(bool linear);
    ~ScopedColorSpace();
};

class LogCapture : public GfxLogCapture
{
public:
    int CountContaining(const char* text) const
    {
        int n = 0;
        for (const std::string& m : messages)
            n += m.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
};
}
