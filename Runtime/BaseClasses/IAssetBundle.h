#pragma once

// How the engine core reaches the asset-bundle module without linking it:
// the module installs its one implementation in the interface slot
// (GetIAssetBundle) when it initialises and removes it at clean-up. Callers
// fetch the slot and do without bundles while it is empty.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/StringVector.h"

class Object;
struct RuntimeTypeRecord;

class IAssetBundle
{
public:
    IAssetBundle() = default;
    IAssetBundle(const IAssetBundle&) = delete;
    IAssetBundle& operator=(const IAssetBundle&) = delete;

    // The prefix of every path inside a mounted bundle archive: "archive:/".
    virtual const char* GetArchivePathPrefix() = 0;
    // The scene path, scene file and shared-assets file of a scene (by name
    // or path) held by a loaded streamed-scene bundle.
    virtual bool GetStreamedSceneFiles(const core::string& sceneNameOrPath, core::string& scenePath,
                                       core::string& sceneFile, core::string& sharedAssetsFile) = 0;
    // Adds to ids every object that must load with them, following the
    // named bundles and their dependencies; ids end in file load order.
    virtual void CollectDependencies(const StringVector& bundleNames, dynamic_array<int32_t>& ids, int sortFlag) = 0;
    // The objects that loaded bundles keep alive, ascending.
    virtual void CollectLoadedBundleObjects(dynamic_array<int32_t>& ids) = 0;
    virtual bool IsAssetBundleType(const RuntimeTypeRecord* type) = 0;
    // The preload objects of every asset of the bundle under the path.
    virtual bool CollectPreloadDataForPath(Object* bundle, const core::string& path, dynamic_array<int32_t>& ids) = 0;

protected:
    // Never deleted through the interface.
    ~IAssetBundle() = default;
};
