#pragma once

// Bends a line of mesh text along a curve: each visible character is lifted
// to the curve's height at its place across the text and turned to follow
// the curve's slope. It bends again whenever the text changes; a panel may
// ask for a bend at once (Warp).

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/text-mesh/components/TextBase.h"

namespace VezozEngine::TextMesh
{
    class TextLayoutInfo;
}

namespace Game
{
    class TextCurveWarp final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(TextCurveWarp, VezozEngine::MonoBehaviour)
    public:
        // The curve's wrap outside 0..1: held at its end values.
        static constexpr int32_t kWrapOnce = 1;

        TextCurveWarp();

        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> textComponent;
        mrt::Ref<VezozEngine::AnimationCurve> curve;
        float curveScale = 1.0f;
        mrt::Ref<mrt::String> lastText;

        void Awake();
        void Update();
        void Warp();
        static mrt::Ref<VezozEngine::AnimationCurve> CopyCurve(const mrt::Ref<VezozEngine::AnimationCurve>& source);
        // The double arch: (0, 0), (0.25, 2), (0.5, 0), (0.75, 2), (1, 0).
        static mrt::Ref<VezozEngine::AnimationCurve> DefaultCurve();
        // Bends the laid-out characters' quads in their mesh buffers, the
        // text spanning minX..maxX.
        static void Bend(VezozEngine::TextMesh::TextLayoutInfo& info, VezozEngine::AnimationCurve& curve, float scale, float minX, float maxX);

        static void Bind(mrt::ClassBuilder<TextCurveWarp>& c);
    };

    void RegisterTextCurveWarpClasses(mrt::Assembly& assembly);
}
