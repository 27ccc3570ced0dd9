// Reads arbitrary bytes as the stored settings of a grid group, a horizontal
// group, an aspect ratio fitter or a scroll rect, with the binary reader or
// the type-tree reader under the class's own tree, then lays the small scene
// out once and runs one frame step of the scroll rect: no crash, no hang, no
// unbounded allocation, whatever sizes, counts and ratios the bytes give.
//
// First byte: bits 0-1 the component, bit 2 type-tree read. The rest is the
// stored component.

#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "managed/ui/Layout/GridLayoutGroup.h"
#include "managed/ui/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "managed/ui/Layout/LayoutElement.h"
#include "managed/ui/Layout/LayoutRebuilder.h"
#include "testing/ManagedUiProgram.h"

namespace FuzzLayoutComponents
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;

    void Read(mrt::Object* instance, const uint8_t* begin, const uint8_t* end, bool withTree)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(begin, end);
        MemoryCacheReader source(bytes);
        if (withTree)
        {
            TypeTree tree;
            TypeTreeBuildVisitor builder(tree);
            builder.BeginTransfer("Base", instance->GetClass()->Name().c_str(), nullptr, 0);
            TransferManagedFields(builder, instance, instance->GetClass(), nullptr);
            builder.EndTransfer();
            TypeTreeReadVisitor reader;
            reader.Begin(&source, tree.Root(), 0, bytes.size());
            reader.BeginTransfer("Base", instance->GetClass()->Name().c_str(), nullptr, kAcceptAnyType);
            TransferManagedFields(reader, instance, instance->GetClass(), nullptr);
            reader.EndTransfer();
            reader.End();
        }
        else
        {
            BinaryReadVisitor reader;
            reader.Begin(&source, 0, bytes.size());
            TransferManagedFields(reader, instance, instance->GetClass(), nullptr);
            reader.End();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzLayoutComponents;
    StartManagedUiProgram();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const bool withTree = (mode & 4) != 0;

    // A root with three children, each with a layout element.
    const mrt::Ref<VE::RectTransform> root = NewProgramRect("Root", nullptr, VE::Vector2(300.0f, 200.0f));
    mrt::Ref<VE::RectTransform> children[3];
    for (int i = 0; i < 3; ++i)
    {
        children[i] = NewProgramRect("Child", root, VE::Vector2(20.0f, 20.0f));
        mrt::Ref<VUI::LayoutElement> element = children[i]->get_gameObject()->AddComponent<VUI::LayoutElement>();
        element->set_preferredWidth(10.0f * static_cast<float>(i + 1));
    }
    const mrt::Ref<VE::GameObject> go = root->get_gameObject();
    mrt::Ref<VUI::ScrollRect> scroll;
    mrt::Ref<mrt::Object> instance;
    switch (mode & 3)
    {
    case 0:
        instance = go->AddComponent<VUI::GridLayoutGroup>();
        break;
    case 1:
        instance = go->AddComponent<VUI::HorizontalLayoutGroup>();
        break;
    case 2:
        instance = children[0]->get_gameObject()->AddComponent<VUI::AspectRatioFitter>();
        break;
    default:
        scroll = go->AddComponent<VUI::ScrollRect>();
        instance = scroll;
        break;
    }
    Read(instance.Get(), data + 1, data + size, withTree);
    if (scroll)
    {
        // Stored references name nothing here: the content is the first child.
        scroll->set_content(children[0]);
        scroll->set_viewport(root);
        scroll->set_horizontalScrollbar(nullptr);
        scroll->set_verticalScrollbar(nullptr);
        scroll->set_velocity(VE::Vector2(1000.0f, -1000.0f));
    }
    VUI::LayoutRebuilder::ForceRebuildLayoutImmediate(root);
    if (mrt::Ref<VUI::AspectRatioFitter> fitter = mrt::As<VUI::AspectRatioFitter>(instance))
        fitter->Update();
    if (scroll)
    {
        scroll->Rebuild(VUI::CanvasUpdate::Prelayout);
        scroll->Rebuild(VUI::CanvasUpdate::PostLayout);
        scroll->LateUpdate();
    }
    VE::Object::DestroyImmediate(go);
    EndManagedUiInput();
    return 0;
}
