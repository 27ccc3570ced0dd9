#pragma once

// An asset class for the bundle tests and the registries they need, set up
// once per test program.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/Utilities/DynamicArray.h"

class AssetBundle;

class BundleTestAsset : public NamedObject
{
    DECLARE_RUNTIME_TYPE(BundleTestAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit BundleTestAsset(MemLabelId label) : NamedObject(label) {}

    int32_t value = 0;
    PPtr<Object> reference;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(value, "m_Value");
        transfer.Transfer(reference, "m_Reference");
    }
};

inline constexpr int32_t kBundleTestAssetClassID = 31101;

// Reads the bundle from data stored under the tree, as a serialized file
// with a differing layout does.
void ReadBundleThroughTree(AssetBundle& bundle, const TypeTree& tree, const dynamic_array<uint8_t>& data);

// Error and warning texts logged while it lives.
struct BundleLogCapture
{
    BundleLogCapture();
    ~BundleLogCapture();
    BundleLogCapture(const BundleLogCapture&) = delete;
    BundleLogCapture& operator=(const BundleLogCapture&) = delete;

    std::vector<std::string> messages;
    bool Has(const std::string& text) const;
};
