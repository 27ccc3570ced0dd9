#pragma once

// A waiting text: a caption followed by dots that come one at a time and
// start again, so the player sees that the game is still busy. Restart puts
// it back to the bare caption and begins the count anew.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class AnimatedText final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(AnimatedText, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> text;
        // The caption's key in the language table; empty: the text's own caption.
        mrt::Ref<mrt::String> captionKey;
        int32_t maxDots = 3;
        float secondsPerDot = 0.4f;

        void Awake();
        void Restart();
        void Update();
        // The dots showing now (0 .. maxDots).
        int32_t get_DotCount() const { return shownDots; }
        mrt::Ref<mrt::String> get_Caption() const { return caption; }

        static void Bind(mrt::ClassBuilder<AnimatedText>& c);

    private:
        void Show(int32_t dots);

        mrt::Ref<mrt::String> caption;
        float startedAt = 0.0f;
        int32_t shownDots = -1;
    };

    void RegisterAnimatedTextClasses(mrt::Assembly& assembly);
}
