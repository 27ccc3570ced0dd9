#pragma once

// The list of assets that a scene's shared-assets file (or the global assets
// file) asks to be loaded before anything else, and the asset bundles those
// assets need.

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

class PreloadData : public NamedObject
{
    DECLARE_RUNTIME_TYPE(PreloadData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit PreloadData(MemLabelId label);

    dynamic_array<InstanceID>& GetAssets() { return m_Assets; }
    const dynamic_array<InstanceID>& GetAssets() const { return m_Assets; }
    std::vector<core::string>& GetDependencies() { return m_Dependencies; }
    const std::vector<core::string>& GetDependencies() const { return m_Dependencies; }
    bool GetExplicitDataLayout() const { return m_ExplicitDataLayout; }
    void SetExplicitDataLayout(bool value) { m_ExplicitDataLayout = value; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        dynamic_array<PPtr<Object> > assets(kMemTempAlloc);
        if (!transfer.IsReading())
        {
            assets.reserve(m_Assets.size());
            for (InstanceID id : m_Assets)
                assets.push_back(PPtr<Object>(id));
        }
        const bool found = transfer.Transfer(assets, "m_Assets");
        if ((transfer.IsReading() && found) || TransferFunction::IsRemapPPtrTransfer())
        {
            m_Assets.resize_uninitialized(assets.size());
            for (size_t i = 0; i < assets.size(); ++i)
                m_Assets[i] = assets[i].GetInstanceID();
        }
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_ExplicitDataLayout, "m_ExplicitDataLayout");
        transfer.Align();
    }

private:
    dynamic_array<InstanceID> m_Assets;
    std::vector<core::string> m_Dependencies;
    bool m_ExplicitDataLayout;
};

void RegisterPreloadDataType();
// The asset list of a preload data object (nothing for other objects); the
// start-up installs it for the loader of the global assets.
void ListPreloadAssets(Object& preloadData, dynamic_array<int32_t>& instanceIDs);
