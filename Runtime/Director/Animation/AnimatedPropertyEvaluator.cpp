/*
 * Binds float curves to script fields and writes their sampled values into an object at each
 * evaluation. The factory offers every float curve of the clip to Bind and ignores refusals, so
 * curves without a matching field are skipped. Entries and the evaluator are built in labelled
 * memory, so each is freed by an explicit destructor call followed by FreeWithLabel with the same
 * label.
 */
#include "Runtime/Director/Animation/AnimatedPropertyEvaluator.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"

AnimatedPropertyEvaluator::~AnimatedPropertyEvaluator()
{
    for (Entry* entry : m_Entries)
    {
        entry->~Entry();
        FreeWithLabel(entry, kMemAnimation);
    }
}

bool AnimatedPropertyEvaluator::Bind(const FloatCurve& curve, mrt::Object* target)
{
    ScriptFieldBinding field;
    if (target == nullptr || !ResolveScriptFieldPath(StringRef(curve.attribute.c_str(), curve.attribute.size()), target, field))
        return false;
    Entry* entry = new (AllocateWithLabel(sizeof(Entry), kMemAnimation, alignof(Entry))) Entry();
    entry->field = field;
    entry->curve = curve.curve;
    m_Entries.push_back(entry);
    return true;
}

void AnimatedPropertyEvaluator::Evaluate(void* object, float time)
{
    if (object == nullptr)
        return;
    for (Entry* entry : m_Entries)
    {
        const AnimationCurve& curve = entry->curve;
        // A curve with a single key is a constant, so its value is used whatever the time.
        WriteAnimatedFieldValue(entry->field, object, curve.GetKeyCount() == 1 ? curve.GetKey(0).value : curve.Evaluate(time));
    }
}

AnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(AnimationClip& clip, mrt::Object* target)
{
    AnimatedPropertyEvaluator* evaluator =
        new (AllocateWithLabel(sizeof(AnimatedPropertyEvaluator), kMemAnimation, alignof(AnimatedPropertyEvaluator)))
            AnimatedPropertyEvaluator();
    for (const FloatCurve& curve : clip.GetFloatCurves())
        evaluator->Bind(curve, target);
    return evaluator;
}

void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator* evaluator)
{
    if (evaluator == nullptr)
        return;
    // The destructor is virtual, so the entries are freed here before the evaluator's own memory.
    evaluator->~IAnimatedPropertyEvaluator();
    FreeWithLabel(evaluator, kMemAnimation);
}
