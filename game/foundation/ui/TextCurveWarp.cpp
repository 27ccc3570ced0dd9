/*
 * Bends mesh text by moving the vertices of each shown character after layout. Awake finds the
 * text component, Update compares its text with the last one bent, and Warp rebuilds the flat
 * mesh, has Bend rewrite the vertex arrays and pushes them back to the component. Bend keeps no
 * state of its own and works on the layout it is given. A change of curve or scale alone is not
 * noticed by Update, so it needs a call to Warp.
 */
#include "game/foundation/ui/TextCurveWarp.h"

#include <cmath>

#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Math/Quaternion.h"
#include "managed/text-mesh/components/LayoutRecords.h"

namespace Game
{
    namespace VE = VezozEngine;
    namespace TM = VezozEngine::TextMesh;

    TextCurveWarp::TextCurveWarp() : curve(DefaultCurve()), lastText(mrt::String::Empty()) {}

    mrt::Ref<VE::AnimationCurve> TextCurveWarp::DefaultCurve()
    {
        // A new curve on each call, since Warp changes the wrap modes of the curve it uses.
        mrt::Ref<VE::AnimationCurve::KeyArray> keys = mrt::Array<VE::Keyframe>::New(5);
        const float points[5][2] = {{0.0f, 0.0f}, {0.25f, 2.0f}, {0.5f, 0.0f}, {0.75f, 2.0f}, {1.0f, 0.0f}};
        for (int32_t i = 0; i < 5; ++i)
            (*keys)[i] = VE::Keyframe(points[i][0], points[i][1], 0.0f, 0.0f);
        return mrt::New<VE::AnimationCurve>(keys);
    }

    mrt::Ref<VE::AnimationCurve> TextCurveWarp::CopyCurve(const mrt::Ref<VE::AnimationCurve>& source)
    {
        if (!source)
            mrt::ThrowNullReference();
        // Just the keys are passed on; the wrap modes are set later, by Warp.
        return mrt::New<VE::AnimationCurve>(source->get_keys());
    }

    void TextCurveWarp::Awake() { textComponent = get_gameObject()->GetComponent<TM::MTX_TextBase>(); }

    void TextCurveWarp::Update()
    {
        if (!textComponent)
            mrt::ThrowNullReference();
        if (!mrt::String::Equals(textComponent->get_Text(), lastText))
            Warp();
    }

    void TextCurveWarp::Warp()
    {
        if (!textComponent || !curve)
            mrt::ThrowNullReference();
        // Remembered before the early return below, so a text that lays out no characters is not
        // rebuilt every frame.
        lastText = textComponent->get_Text();
        curve->set_preWrapMode(kWrapOnce);
        curve->set_postWrapMode(kWrapOnce);
        // The unbent vertices first.
        textComponent->set_ChangedFlag(true);
        // Without the rebuild a second Warp of the same text would bend vertices that are already
        // bent.
        textComponent->RebuildNow();
        const mrt::Ref<TM::TextLayoutInfo>& info = textComponent->get_TextInfo();
        if (!info || info->numChars == 0)
            return;
        // Read after the rebuild and before the bend, so the span is that of the flat text.
        const VE::Bounds bounds = textComponent->get_Bounds();
        Bend(*info, *curve, curveScale, bounds.get_min().x, bounds.get_max().x);
        textComponent->PushMeshData();
    }

    void TextCurveWarp::Bend(TM::TextLayoutInfo& info, VE::AnimationCurve& curve, float scale, float minX, float maxX)
    {
        // The test below is a negation so that a NaN width is turned away as well as zero, before
        // anything is divided by it.
        const float width = maxX - minX;
        // Nothing to bend along.
        if (!(width > 0.0f))
            return;
        const int32_t count = std::min<int32_t>(info.numChars, static_cast<int32_t>(info.characters.size()));
        for (int32_t i = 0; i < count; ++i)
        {
            const TM::MTX_CharacterInfo& c = info.characters[static_cast<size_t>(i)];
            if (!c.shown || c.materialSlot < 0 || c.materialSlot >= static_cast<int32_t>(info.meshes.size()))
                continue;
            mrt::Array<VE::Vector3>* positions = info.meshes[static_cast<size_t>(c.materialSlot)].positions.Get();
            // A quad is four vertices in a row from here; one that would run past the array is
            // skipped.
            const int32_t first = c.firstVertex;
            if (positions == nullptr || first < 0 || first + 4 > positions->Length())
                continue;
            // Bottom left, top left, top right, bottom right.
            mrt::Array<VE::Vector3>& v = *positions;
            // The pivot is the middle of the quad on the baseline, so letters of different heights
            // turn about the same line.
            const VE::Vector3 anchor((v[first].x + v[first + 2].x) / 2.0f, c.baselineY, 0.0f);
            // For a text from 0 to 200, an anchor at 50 gives 0.25, where the default curve is 2
            // high.
            const float t0 = (anchor.x - minX) / width;
            const float t1 = t0 + 0.0001f;
            const float y0 = curve.Evaluate(t0) * scale;
            const float y1 = curve.Evaluate(t1) * scale;
            // A second point just further along gives the direction. Its x is back in text units,
            // so width and scale both affect the tilt.
            const VE::Vector3 slope = VE::Vector3(minX + width * t1, y1, 0.0f) - VE::Vector3(anchor.x, y0, 0.0f);
            const VE::Vector3 right(1.0f, 0.0f, 0.0f);
            // Acos yields 0 to 180 degrees without a sign, so the cross product tells up from
            // down: a slope of (1, 1) stays 45, (1, -1) becomes 315, and a flat one becomes 360,
            // which is no turn.
            float angle = VE::Mathf::Acos(VE::Vector3::Dot(right, slope.get_normalized())) * 57.29578f;
            if (!(VE::Vector3::Cross(right, slope).z > 0.0f))
                angle = 360.0f - angle;
            const VE::Matrix4x4 m = VE::Matrix4x4::TRS(VE::Vector3(0.0f, y0, 0.0f), VE::Quaternion::Euler(0.0f, 0.0f, angle), VE::Vector3(1.0f, 1.0f, 1.0f));
            // Taken relative to the anchor, the corners turn about it and rise by y0 before being
            // moved back.
            for (int32_t k = 0; k < 4; ++k)
                v[first + k] = m.MultiplyPoint3x4(v[first + k] - anchor) + anchor;
        }
    }

    void TextCurveWarp::Bind(mrt::ClassBuilder<TextCurveWarp>& c)
    {
        c.Field("curve", &TextCurveWarp::curve);
        c.Field("curveScale", &TextCurveWarp::curveScale);
        c.Method("Awake", &TextCurveWarp::Awake);
        c.Method("Update", &TextCurveWarp::Update);
        c.Method("Warp", &TextCurveWarp::Warp);
    }

    void RegisterTextCurveWarpClasses(mrt::Assembly& a) { a.Register<TextCurveWarp>("Game", "TextCurveWarp"); }
}
