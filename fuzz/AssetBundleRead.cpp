// Reads arbitrary bytes as an asset bundle's table of contents, through the
// binary read, the class's own stored layout and the first stored layout,
// then walks every lookup. Counts beyond the bytes are refused, preload
// ranges never reach outside the preload table.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/serialize/SerializedMap.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    // The first stored layout, to describe its tree.
    struct BundleVersion1
    {
        core::string m_Name;
        // Maps a name straight to a reference, whereas the current container maps it to a record
        // with an asset member. Reading through this tree therefore exercises the conversion from
        // the older shape.
        SerializedMap<core::string, PPtr<Object> > m_Container;
        PPtr<Object> m_MainAsset;
        static const char* GetTypeString() { return "AssetBundle"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The calls run in the order the fields take in the described tree, so reordering them
            // would describe another layout.
            transfer.SetVersion(1);
            transfer.Transfer(m_Name, "m_Name");
            transfer.Transfer(m_Container, "m_Container");
            transfer.Transfer(m_MainAsset, "m_MainAsset");
        }
    };

    struct Shift : public GenerateIDFunctor
    {
        // Flipping one bit gives a repeatable change that keeps distinct ids distinct: 5 becomes
        // 7, and 7 becomes 5.
        int32_t GenerateInstanceID(int32_t id, uint32_t) override { return id ^ 2; }
    };

    // Both trees are built once and kept for the life of the process; reads take them as const, so
    // inputs can share them.
    TypeTree* s_CurrentTree = nullptr;
    TypeTree* s_OldTree = nullptr;

    void Initialize()
    {
        RunOncePerProcess([] {
            StartProgramEngine();
            AssetBundle* bundle = CreateObjectOfType<AssetBundle>();
            s_CurrentTree = new TypeTree();
            GenerateTypeTree(*bundle, *s_CurrentTree);
            DestroySingleObject(bundle);
            BundleVersion1 old;
            s_OldTree = new TypeTree();
            BuildTypeTreeForValue(old, "AssetBundle", *s_OldTree);
        });
    }

    // Opens the root by hand and calls the bundle's tree read directly. No error is returned:
    // after a read that stops midway, the caller walks whatever the bundle holds by then.
    void ReadThroughTree(AssetBundle& bundle, const TypeTree& tree, const dynamic_array<uint8_t>& data)
    {
        MemoryCacheReader source(data);
        TypeTreeReadVisitor visitor;
        visitor.Begin(&source, tree.Root(), 0, data.size());
        visitor.BeginTransfer("Base", "AssetBundle", nullptr, kAcceptAnyType);
        bundle.TransferTypeTreeRead(visitor);
        visitor.EndTransfer();
        visitor.End();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    SetLogOutputHook(&Quiet);
    // The first byte is the selector, so at least one is needed. A single byte leaves an empty
    // payload, which is still read.
    if (size == 0)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);

    AssetBundle* bundle = CreateObjectOfType<AssetBundle>();
    // The remainder picks the route: 6 gives 0, the binary read; 7 gives 1, the current tree; 8
    // gives 2, the first layout.
    switch (data[0] % 3)
    {
        case 0: ReadObjectFromBuffer(*bundle, bytes); break;
        case 1: ReadThroughTree(*bundle, *s_CurrentTree, bytes); break;
        default: ReadThroughTree(*bundle, *s_OldTree, bytes); break;
    }

    uint64_t sum = 0;
    dynamic_array<InstanceID> preload(kMemTempAlloc);
    for (const auto& entry : bundle->m_Container)
    {
        // Looks each entry up by its full key and by the last part of its path. Either may find
        // nothing; an empty range merely adds 0.
        const AssetBundle::AssetRange found = bundle->FindInContainer(entry.first);
        const AssetBundle::AssetRange byName = bundle->FindInContainer(GetLastPathNameComponent(entry.first));
        sum += found.first != found.second;
        sum += byName.first != byName.second;
        bundle->CollectPreloadForAsset(entry.second.asset.GetInstanceID(), preload);
        // The cap allows each container entry the whole table once: 10 preloads and 3 entries
        // allow 30. With an empty table, nothing may be collected.
        if (preload.size() > bundle->m_PreloadTable.size() * bundle->m_Container.size())
            __builtin_trap();
        // Emptied for each entry, or the lists would add up and trip the cap wrongly.
        preload.clear();
    }
    core::string file;
    for (const auto& entry : bundle->m_SceneHashes)
        sum += bundle->FindSceneFile(entry.first, file);
    (void)sum;

    // Declared before the visitor that holds its address, so it is destroyed after it.
    Shift shift;
    PPtrRemapVisitor remap(0, true);
    remap.SetFunctor(&shift);
    bundle->TransferRemapPPtrs(remap);
    // Runs after the remap, so the bundle is written as the remap left it.
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBuffer(*bundle, written);
    DestroySingleObject(bundle);
    SetLogOutputHook(nullptr);
    return 0;
}
