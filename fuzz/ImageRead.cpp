// Reads arbitrary bytes into the stored settings of an image or a raw image,
// with the binary read visitor or the type-tree read visitor under the
// class's own tree, then builds the mesh once with a test sprite (or
// texture) in a rectangle whose size comes from the input: no crash, no
// read past the buffer, no unbounded allocation, whatever the stored type,
// fill values or sizes (zero, infinite or NaN included).
//
// First byte: bit 0 the raw image (else the image), bit 1 type-tree read.
// Then two floats, the rectangle's width and height; the rest is the stored
// component.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Core/RawImage.h"
#include "managed/ui/UiRegistration.h"
#include "testing/EngineAssemblies.h"
#include "testing/ProgramEngine.h"

namespace FuzzImage
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;

    mrt::Ref<VE::Texture2D> s_Texture;
    mrt::Ref<VE::Sprite> s_Sprite;

    void Initialize()
    {
        RunOncePerProcess([] {
            EngineStartOptions options;
            AddEngineAssemblies(options);
            // Script components are found in the game's assembly.
            options.managedAssemblies.push_back(EngineManagedAssembly{"Game.dll", nullptr});
            StartProgramEngine(options);
            VUI::RegisterUiClasses(*mrt::Registry::Get().FindAssembly("Game.dll"));
            CreateManagedHandlerTables();

            MonoManager* monoManager = CreateObjectOfType<MonoManager>(kMemBaseObject);
            SetManagerInSlot(kMonoManagerSlot, monoManager);
            monoManager->GetAssemblyNames() = {"VezozEngine.dll", "VezozEngine.CoreModule.dll", "Game.dll", "VezozEngine.UIModule.dll",
                                               "VezozEngine.TextRenderingModule.dll"};
            monoManager->AwakeAfterLoad(0);

            ::Texture2D* texture = CreateObjectOfType<::Texture2D>(kMemTexture);
            texture->InitTexture(16, 16, 4, 0);
            s_Texture = mrt::Cast<VE::Texture2D>(ScriptingWrapperForObject(texture));
            s_Sprite = VE::Sprite::Create(s_Texture, VE::Rect(0, 0, 16, 16), VE::Vector2(0.5f, 0.5f), 100.0f, 0,
                                          VE::SpriteMeshType::FullRect, VE::Vector4(4, 4, 4, 4));
        });
    }

    void Read(mrt::Object* instance, bool withTree, const dynamic_array<uint8_t>& bytes)
    {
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
    using namespace FuzzImage;
    Initialize();
    if (size < 9)
        return 0;
    const uint8_t mode = data[0];
    float width, height;
    std::memcpy(&width, data + 1, 4);
    std::memcpy(&height, data + 5, 4);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 9, data + size);

    const mrt::Ref<VE::GameObject> go = VE::GameObject::New(mrt::Str("Fuzzed"));
    const mrt::Ref<VE::RectTransform> rect = go->AddComponent<VE::RectTransform>();
    go->AddComponent<VE::CanvasRenderer>();
    rect->set_sizeDelta(VE::Vector2(width, height));
    const mrt::Ref<VUI::VertexHelper> vh = mrt::New<VUI::VertexHelper>();
    try
    {
        if (mode & 1)
        {
            const mrt::Ref<VUI::RawImage> raw = go->AddComponent<VUI::RawImage>();
            Read(raw.Get(), (mode & 2) != 0, bytes);
            raw->set_texture(s_Texture);
            raw->OnPopulateMesh(*vh);
        }
        else
        {
            const mrt::Ref<VUI::Image> image = go->AddComponent<VUI::Image>();
            Read(image.Get(), (mode & 2) != 0, bytes);
            image->set_sprite(s_Sprite);
            image->OnPopulateMesh(*vh);
        }
    }
    catch (const mrt::Exception::Throwable&)
    {
        // A managed failure is an answer, not a crash.
    }
    vh->Dispose();
    VE::Object::DestroyImmediate(go);
    return 0;
}
