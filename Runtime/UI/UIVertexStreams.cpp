#include "Runtime/UI/UIVertexStreams.h"

#include <cstddef>
#include <cstring>

#include "Platform/ManagedRuntime/Array.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/UI/UIVertex.h"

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
    View(list)->size = count;
    ++View(list)->version;
}

template<class T, class Get>
void WriteChannel(mrt::Object* list, int32_t count, ScriptingClassPtr elementClass, Get get)
{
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

[[noreturn]] void RaiseIndexOutOfRange()
{
    RaiseScriptingException(CreateManagedException("System", "ArgumentOutOfRangeException",
                                                   "Index was out of range. Must be non-negative and less than the size "
                                                   "of the collection."));
}
}

void SplitUIVertexStreams(const UIVertexStreamLists& lists, const UIVertexStreamClasses& classes)
{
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
    const int32_t n = CountOf(vertices);
    WriteChannel<int32_t>(indices, n, classes.int32, [](int32_t i) { return i; });
}
