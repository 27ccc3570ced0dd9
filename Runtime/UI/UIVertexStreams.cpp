/*
 * Converts UI geometry between one list of UIVertex and eight channel lists, and packs the channel
 * lists straight into mesh data. Managed lists are read through CountOf() and ItemsOf(), and
 * written between PrepareOutput() and FinishOutput(). FillUIVertexGeometry() does not check its
 * lists, so AreUIVertexStreams() must have returned true for the same lists and indices. Both use
 * the layout that UIVertexLayout() works out once and compares with UIVertex.
 */
#include "Runtime/UI/UIVertexStreams.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Platform/ManagedRuntime/Array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/UI/UIVertex.h"

// View() casts a managed object to this struct, so the fields must sit exactly here: an 8-byte
// array reference at 16, then the 4-byte size at 24 and version at 28.
static_assert(offsetof(ManagedListView, items) == 16 && offsetof(ManagedListView, size) == 24 &&
                  offsetof(ManagedListView, version) == 28,
              "the list layout the serializers read");

namespace
{
ManagedListView* View(mrt::Object* list)
{
    return reinterpret_cast<ManagedListView*>(list);
}

int32_t CountOf(mrt::Object* list)
{
    return list != nullptr ? View(list)->size : 0;
}

template<class T>
const T* ItemsOf(mrt::Object* list)
{
    if (list == nullptr || !View(list)->items)
        return nullptr;
    return static_cast<const T*>(View(list)->items->Data());
}

// Makes room for count elements of T; null when the list cannot take them.
template<class T>
T* PrepareOutput(mrt::Object* list, int32_t count, ScriptingClassPtr elementClass)
{
    if (list == nullptr)
        return nullptr;
    // An array that is already long enough is reused. Otherwise a new one replaces it without
    // copying the old elements, so callers must write all count elements themselves.
    ManagedListView& view = *View(list);
    if (!view.items || view.items->Length() < count)
    {
        if (elementClass == nullptr)
            return nullptr;
        view.items = mrt::ArrayBase::New(elementClass, count);
    }
    return static_cast<T*>(view.items->Data());
}

void FinishOutput(mrt::Object* list, int32_t count)
{
    if (list == nullptr)
        return;
    // The size is set only after the elements are written. The new version tells a running managed
    // enumerator that the list has changed.
    View(list)->size = count;
    ++View(list)->version;
}

template<class T, class Get>
void WriteChannel(mrt::Object* list, int32_t count, ScriptingClassPtr elementClass, Get get)
{
    // With a count of 0 a null pointer does no harm: the loop is skipped and FinishOutput() still
    // empties the list. With a count above 0, a list that cannot be given room keeps its old size
    // and version.
    T* out = PrepareOutput<T>(list, count, elementClass);
    if (out == nullptr && count > 0)
        return;
    for (int32_t i = 0; i < count; ++i)
        out[i] = get(i);
    FinishOutput(list, count);
}

template<class T>
T At(mrt::Object* list, int32_t index, const T& fallback)
{
    const T* items = ItemsOf<T>(list);
    return items != nullptr ? items[index] : fallback;
}

// Every UI channel in one stream in channel order, as a mesh refilled from
// the eight lists lays them out: the bytes of a UIVertex. Worked out once.
struct UIVertexLayoutInfo
{
    VertexData layout{kMemVertexData};
    bool isUIVertex = false;
};

const UIVertexLayoutInfo& UIVertexLayout()
{
    // Built by the first call and not deleted, so the returned reference stays valid until the
    // process ends.
    static const UIVertexLayoutInfo* s_Info = [] {
        UIVertexLayoutInfo* info = new UIVertexLayoutInfo();
        // Sets each bit from 0 up to the fourth texture coordinate's. If kVertexChannelTexCoord0
        // were 4, this would be (1 << 8) - 1 = 255, eight channels.
        const uint32_t channels = (1u << (kVertexChannelTexCoord0 + 4)) - 1u;
        info->layout.UpdateLayout(0, channels, 0, kVertexStreamsDefault, kDefaultChannelFormats);
        const VertexData& l = info->layout;
        auto at = [&](uint32_t channel, size_t offset) {
            return l.GetChannel(channel).stream == 0 && l.GetChannel(channel).offset == offset;
        };
        // The offsets must be 0, 12, 24, 40, 44, 52, 60 and 68 in a stride of 76, because
        // FillUIVertexGeometry() writes at UIVertex's own offsets and does not ask the layout.
        info->isUIVertex = l.GetStream(0).stride == sizeof(UIVertex) && at(kVertexChannelPosition, offsetof(UIVertex, position)) &&
                           at(kVertexChannelNormal, offsetof(UIVertex, normal)) &&
                           at(kVertexChannelTangent, offsetof(UIVertex, tangent)) &&
                           at(kVertexChannelColor, offsetof(UIVertex, color)) &&
                           at(kVertexChannelTexCoord0, offsetof(UIVertex, uv0)) &&
                           at(kVertexChannelTexCoord0 + 1, offsetof(UIVertex, uv1)) &&
                           at(kVertexChannelTexCoord0 + 2, offsetof(UIVertex, uv2)) &&
                           at(kVertexChannelTexCoord0 + 3, offsetof(UIVertex, uv3));
        return info;
    }();
    return *s_Info;
}

// MinMaxAABB::Encapsulate's comparisons, on values the compiler keeps in
// registers.
struct BoxBuilder
{
    Vector3f lo = MinMaxAABB().m_Min;
    Vector3f hi = MinMaxAABB().m_Max;

    // A NaN coordinate fails both of its comparisons and leaves that axis as it was.
    void Add(const Vector3f& p)
    {
        lo.x = p.x < lo.x ? p.x : lo.x;
        lo.y = p.y < lo.y ? p.y : lo.y;
        lo.z = p.z < lo.z ? p.z : lo.z;
        hi.x = p.x > hi.x ? p.x : hi.x;
        hi.y = p.y > hi.y ? p.y : hi.y;
        hi.z = p.z > hi.z ? p.z : hi.z;
    }
    // As a mesh keeps its bounds: centre and extent.
    AABB Result() const
    {
        const MinMaxAABB box(lo, hi);
        return AABB(box.GetCenter(), box.GetExtent());
    }
};

// The vertex limit of a mesh the vertex helper fills.
constexpr int32_t kMaxUIVertices = 65000;

[[noreturn]] void RaiseIndexOutOfRange()
{
    RaiseScriptingException(CreateManagedException("System", "ArgumentOutOfRangeException",
                                                   "Index was out of range. Must be non-negative and less than the size "
                                                   "of the collection."));
}
}

void SplitUIVertexStreams(const UIVertexStreamLists& lists, const UIVertexStreamClasses& classes)
{
    // The vertex list alone sets the count, and each output list that is present is set to it.
    // Null output lists are skipped.
    const int32_t n = CountOf(lists.vertices);
    const UIVertex* v = ItemsOf<UIVertex>(lists.vertices);
    WriteChannel<Vector3f>(lists.positions, n, classes.vector3, [&](int32_t i) { return v[i].position; });
    WriteChannel<ColorRGBA32>(lists.colors, n, classes.color32, [&](int32_t i) { return v[i].color; });
    WriteChannel<Vector2f>(lists.uv0, n, classes.vector2, [&](int32_t i) { return v[i].uv0; });
    WriteChannel<Vector2f>(lists.uv1, n, classes.vector2, [&](int32_t i) { return v[i].uv1; });
    WriteChannel<Vector2f>(lists.uv2, n, classes.vector2, [&](int32_t i) { return v[i].uv2; });
    WriteChannel<Vector2f>(lists.uv3, n, classes.vector2, [&](int32_t i) { return v[i].uv3; });
    WriteChannel<Vector3f>(lists.normals, n, classes.vector3, [&](int32_t i) { return v[i].normal; });
    WriteChannel<Vector4f>(lists.tangents, n, classes.vector4, [&](int32_t i) { return v[i].tangent; });
}

void CreateUIVertexStream(const UIVertexStreamLists& lists, mrt::Object* indices, const UIVertexStreamClasses& classes)
{
    const int32_t n = CountOf(indices);
    const int32_t* index = ItemsOf<int32_t>(indices);
    mrt::Object* const sources[] = {lists.positions, lists.colors, lists.uv0,     lists.uv1,
                                    lists.uv2,       lists.uv3,    lists.normals, lists.tangents};
    // Every index is checked against all eight lists before anything is written, so a bad one
    // leaves the output list untouched. A null list counts as empty and a short one is not padded:
    // with 4 positions and 3 colors, index 3 raises.
    for (int32_t j = 0; j < n; ++j)
        for (mrt::Object* source : sources)
            if (index[j] < 0 || index[j] >= CountOf(source))
                RaiseIndexOutOfRange();
    const UIVertex fresh;
    UIVertex* out = PrepareOutput<UIVertex>(lists.vertices, n, classes.vertex);
    if (out == nullptr && n > 0)
        return;
    for (int32_t j = 0; j < n; ++j)
    {
        // Shared entries are written out once per use: indices 0, 1, 2, 2, 3, 0 over 4 entries
        // give 6 vertices, with entries 0 and 2 appearing twice.
        const int32_t h = index[j];
        UIVertex& v = out[j];
        v.position = At<Vector3f>(lists.positions, h, fresh.position);
        v.normal = At<Vector3f>(lists.normals, h, fresh.normal);
        v.tangent = At<Vector4f>(lists.tangents, h, fresh.tangent);
        v.color = At<ColorRGBA32>(lists.colors, h, fresh.color);
        v.uv0 = At<Vector2f>(lists.uv0, h, fresh.uv0);
        v.uv1 = At<Vector2f>(lists.uv1, h, fresh.uv1);
        v.uv2 = At<Vector2f>(lists.uv2, h, fresh.uv2);
        v.uv3 = At<Vector2f>(lists.uv3, h, fresh.uv3);
    }
    FinishOutput(lists.vertices, n);
}

void SplitIndicesStreams(mrt::Object* vertices, mrt::Object* indices, const UIVertexStreamClasses& classes)
{
    // Each vertex gets its own position as its index, so 6 vertices give 0 to 5 and none is
    // shared.
    const int32_t n = CountOf(vertices);
    WriteChannel<int32_t>(indices, n, classes.int32, [](int32_t i) { return i; });
}

bool AreUIVertexStreams(const UIVertexStreamLists& lists, mrt::Object* indices)
{
    if (!UIVertexLayout().isUIVertex)
        return false;
    const int32_t n = CountOf(lists.positions);
    // At most 64999 vertices pass, so the highest index, 64998, fits the 16-bit indices that
    // FillUIVertexGeometry() writes. Only null is tested here, so the element type given to
    // ItemsOf() does not matter.
    if (n <= 0 || n >= kMaxUIVertices || ItemsOf<uint8_t>(lists.positions) == nullptr)
        return false;
    for (mrt::Object* list : {lists.colors, lists.uv0, lists.uv1, lists.uv2, lists.uv3, lists.normals, lists.tangents})
        if (CountOf(list) != n || ItemsOf<uint8_t>(list) == nullptr)
            return false;
    const int32_t indexCount = CountOf(indices);
    const int32_t* index = ItemsOf<int32_t>(indices);
    // Having no indices is accepted, even without an array. Six indices make two triangles, while
    // five are refused.
    if (indexCount % 3 != 0 || (indexCount > 0 && index == nullptr))
        return false;
    for (int32_t i = 0; i < indexCount; ++i)
        if (index[i] < 0 || index[i] >= n)
            return false;
    return true;
}

bool FillUIVertexGeometry(const UIVertexStreamLists& lists, mrt::Object* indices, MeshGeometryData& geometry, AABB& bounds)
{
    const int32_t n = CountOf(lists.positions);
    VertexData& vertices = geometry.vertexData;
    vertices.TakeLayoutForCount(UIVertexLayout().layout, uint32_t(n));
    uint8_t* data = vertices.GetDataPtr();
    // Returns before the bounds and the index data are touched, so those keep their earlier
    // contents on failure.
    if (data == nullptr)
        return false;
    const Vector3f* positions = ItemsOf<Vector3f>(lists.positions);
    const ColorRGBA32* colors = ItemsOf<ColorRGBA32>(lists.colors);
    const Vector2f* uv0 = ItemsOf<Vector2f>(lists.uv0);
    const Vector2f* uv1 = ItemsOf<Vector2f>(lists.uv1);
    const Vector2f* uv2 = ItemsOf<Vector2f>(lists.uv2);
    const Vector2f* uv3 = ItemsOf<Vector2f>(lists.uv3);
    const Vector3f* normals = ItemsOf<Vector3f>(lists.normals);
    const Vector4f* tangents = ItemsOf<Vector4f>(lists.tangents);
    BoxBuilder box;
    // Each channel goes straight to its place in the vertex: a vertex built
    // on the stack and copied whole would be read back before its stores
    // have landed.
    const auto put = [](uint8_t* vertex, size_t offset, const auto& value) { std::memcpy(vertex + offset, &value, sizeof(value)); };
    for (int32_t v = 0; v < n; ++v, data += sizeof(UIVertex))
    {
        put(data, offsetof(UIVertex, position), positions[v]);
        put(data, offsetof(UIVertex, normal), normals[v]);
        put(data, offsetof(UIVertex, tangent), tangents[v]);
        put(data, offsetof(UIVertex, color), colors[v]);
        put(data, offsetof(UIVertex, uv0), uv0[v]);
        put(data, offsetof(UIVertex, uv1), uv1[v]);
        put(data, offsetof(UIVertex, uv2), uv2[v]);
        put(data, offsetof(UIVertex, uv3), uv3[v]);
        box.Add(positions[v]);
    }
    // Covers every vertex, including those no index uses; the submesh's box below covers only the
    // indexed ones.
    bounds = box.Result();

    const int32_t indexCount = CountOf(indices);
    const int32_t* index = ItemsOf<int32_t>(indices);
    geometry.indexFormat = kMeshIndexFormat16;
    geometry.indexBuffer.resize_uninitialized(size_t(indexCount) * sizeof(uint16_t));
    uint16_t* out = reinterpret_cast<uint16_t*>(geometry.indexBuffer.data());
    BoxBuilder used;
    int32_t lowest = n, highest = -1;
    for (int32_t i = 0; i < indexCount; ++i)
    {
        out[i] = uint16_t(index[i]);
        used.Add(positions[index[i]]);
        lowest = std::min(lowest, index[i]);
        highest = std::max(highest, index[i]);
    }
    // A block used before may have come from a mesh with more in it.
    if (!geometry.bindPoses.empty() || !geometry.skinOneBone.empty() || !geometry.skinTwoBones.empty() ||
        !geometry.skinFourBones.empty())
    {
        geometry.bindPoses.clear_dealloc();
        geometry.skinOneBone.clear_dealloc();
        geometry.skinTwoBones.clear_dealloc();
        geometry.skinFourBones.clear_dealloc();
    }
    geometry.subMeshes.resize_initialized(1);
    SubMesh& subMesh = geometry.subMeshes[0];
    // Clears what a reused block may still hold. Without indices, the submesh keeps its default
    // vertex range and bounds.
    subMesh = SubMesh();
    subMesh.indexCount = uint32_t(indexCount);
    if (indexCount > 0)
    {
        // The range runs from the lowest to the highest index used: 2, 5 and 3 give firstVertex 2
        // and vertexCount 5 - 2 + 1 = 4, which counts vertex 4 though nothing refers to it.
        subMesh.firstVertex = uint32_t(lowest);
        subMesh.vertexCount = uint32_t(highest - lowest + 1);
        subMesh.localAABB = used.Result();
    }
    return true;
}
