/*
 * Supplies what the bundle tests share: a small serializable asset class, a reader that goes
 * through a type tree, and a log capture. The asset type is registered through the engine's start
 * options, so it is known before a test creates one.
 */
#include "Modules/AssetBundle/Tests/AssetBundleTestSupport.h"

#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "testing/EngineTestEnvironment.h"

RUNTIME_TYPE_RECORD(BundleTestAsset, &NamedObject::s_TypeRecord, "BundleTestAsset", "", kBundleTestAssetClassID, 0, 0);
IMPLEMENT_OBJECT_SERIALIZE(BundleTestAsset)

void ReadBundleThroughTree(AssetBundle& bundle, const TypeTree& tree, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    TypeTreeReadVisitor visitor;
    visitor.Begin(&source, tree.Root(), 0, data.size());
    // The root has to be opened by hand, because the bundle's transfer function only handles the
    // fields below it.
    visitor.BeginTransfer("Base", "AssetBundle", nullptr, kAcceptAnyType);
    bundle.TransferTypeTreeRead(visitor);
    visitor.EndTransfer();
    visitor.End();
}

namespace
{
void RegisterAssetBundleTestTypes()
{
    RegisterTypeWithModule(BundleTestAsset::s_TypeRecord, "Core", ProduceHelper<BundleTestAsset>);
}

void FillOptions(EngineStartOptions& options) { options.registerNativeTypes.push_back(&RegisterAssetBundleTestTypes); }
// Constructed during static initialization, which hooks FillOptions in before main runs.
const EngineTestSetup s_Setup(&FillOptions);

void Capture(void* userData, const LogEntry& entry, LogType, bool)
{
    static_cast<BundleLogCapture*>(userData)->messages.push_back(entry.message ? entry.message : "");
}
} // namespace

// The callback keeps a pointer to this object, so the destructor must unregister the same pair.
BundleLogCapture::BundleLogCapture() { RegisterLogCallback(Capture, this); }
BundleLogCapture::~BundleLogCapture() { UnregisterLogCallback(Capture, this); }

bool BundleLogCapture::Has(const std::string& text) const
{
    for (const std::string& message : messages)
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}
