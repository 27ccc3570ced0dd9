#pragma once

// The coroutine scheduler kit's host in the game: the kit's clock is the
// engine's scaled game time, and one behaviour, kept across scene loads,
// steps the kit once per frame on the main thread. Exceptions of the kit's
// iterators go to the engine log.

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    class CoroutineKitRunner final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(CoroutineKitRunner, VezozEngine::MonoBehaviour)
    public:
        static constexpr const char* kGameObjectName = "CoroutineKit";

        // Makes the game the kit's host (once; later calls change nothing).
        // The stepping behaviour is created on the kit's first Run.
        static void Install();
        // The live stepping behaviour, or null before the first Run.
        static mrt::Ref<CoroutineKitRunner> GetRunner();

        void Awake();
        void Update();
        void OnDestroy();

        static void Bind(mrt::ClassBuilder<CoroutineKitRunner>& c);
    };

    void RegisterCoroutineKitRunnerClasses(mrt::Assembly& assembly);
}
