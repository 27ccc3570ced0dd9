#pragma once

// The loading screen's bar and caption: it follows the scene start-up's
// progress and maps it onto the bar so that the bar is never shown empty.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Flow/SceneStartup.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    class LoadingProgressDisplay final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(LoadingProgressDisplay, TallowinCommonCore::CommonBehaviour)
    public:
        // The bar's fill at progress 0.
        static constexpr float kLowestFill = 0.1f;

        mrt::Ref<VezozEngine::UI::Image> bar;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> caption;
        mrt::Ref<TallowinCommonCore::SceneStartup> startup;

        // Connect when it wakes, Begin when it starts.
        void Awake() { Connect(); }
        void Start() { Begin(); }
        void Connect();
        void Begin();
        void OnLoadingProgress(float progress);
        void SetProgress(float fill);
        void Show(const mrt::Ref<mrt::String>& text, float fill);
        void SetCaption(const mrt::Ref<mrt::String>& text);

        static void Bind(mrt::ClassBuilder<LoadingProgressDisplay>& c);
    };

    void RegisterLoadingProgressDisplayClasses(mrt::Assembly& assembly);
}
