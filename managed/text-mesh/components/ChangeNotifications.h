#pragma once

// The package's process-wide change notifications: twelve callback lists,
// made once on first use in a fixed order. Only TextRebuilt is raised in
// this system (by the mesh generators, with the rebuilt text).

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Object.h"
#include "managed/text-mesh/core/FanOutList.h"

namespace VezozEngine::TextMesh
{
    class MTX_ChangeNotifications
    {
    public:
        using ObjectValueList = MTX_FanOutList<mrt::Ref<Object>, bool>;
        using ObjectPairList = MTX_FanOutList<mrt::Ref<Object>, mrt::Ref<Object>>;
        using ObjectTwoValuesList = MTX_FanOutList<mrt::Ref<Object>, bool, bool>;
        using ObjectList = MTX_FanOutList<mrt::Ref<Object>>;

        // The lists in the order the hub makes them.
        struct Lists
        {
            ObjectValueList materialPropertyChanged;
            ObjectPairList fontPropertyChanged;
            ObjectPairList spriteAssetPropertyChanged;
            ObjectPairList textMeshPropertyChanged;
            ObjectPairList dragAndDropMaterialChanged;
            ObjectTwoValuesList textStylePropertyChanged;
            ObjectList colorGradientPropertyChanged;
            ObjectList textPropertyChanged;
            MTX_CallbackList resourcesLoaded;
            ObjectPairList textMeshGeometryChanged;
            MTX_CallbackList settingsChanged;
            ObjectList textRebuilt;
        };

        static Lists& Get();
        static ObjectList& TextRebuiltList() { return Get().textRebuilt; }

        // Calls each handler of TextRebuilt in the order of adding.
        static void TextRebuilt(const mrt::Ref<Object>& text);
        // The other lists' raises: nothing in this system calls them.
        static void MaterialPropertyChanged(const mrt::Ref<Object>& material, bool changed);
        static void FontPropertyChanged(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b);
        static void SpriteAssetPropertyChanged(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b);
        static void TextMeshPropertyChanged(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b);
        static void DragAndDropMaterialChanged(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b);
        static void TextStylePropertyChanged(const mrt::Ref<Object>& style, bool first, bool second);
        static void ColorGradientPropertyChanged(const mrt::Ref<Object>& gradient);
        static void TextPropertyChanged(const mrt::Ref<Object>& text);
        static void ResourcesLoaded();
        static void TextMeshGeometryChanged(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b);
        static void SettingsChanged();
    };
}
