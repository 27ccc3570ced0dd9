/*
 * Looks up effects by the object name of the child that carries them, shows the chosen one and
 * hides it again from a coroutine. The wake-up fills the dictionary and hides the children, so
 * Play finds names only after that. Play returns at once with half the duration, while the
 * coroutine keeps the object active for the whole of it.
 */
#include "managed/common-framework/Flow/EffectPlayer.h"

#include "managed/common-framework/Core/GUIHelper.h"
#include "managed/common-framework/Core/Logger.h"

namespace TallowinCommonCore
{
    void EffectItem::Bind(mrt::ClassBuilder<EffectItem>& c) { c.Field("duration", &EffectItem::duration); }

    EffectPlayer::EffectPlayer()
        : m_Logger(mrt::New<Logger>(mrt::TypeOf<EffectPlayer>::Get()->GetTypeObject())),
          m_Effects(mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<EffectItem>>>())
    {
    }

    void EffectPlayer::RegisterEffects()
    {
        mrt::Ref<VezozEngine::Transform::Enumerator> children = get_transform()->GetEnumerator();
        while (children->MoveNext())
        {
            mrt::Ref<VezozEngine::Transform> child = mrt::Cast<VezozEngine::Transform>(children->get_Current());
            mrt::Ref<EffectItem> item = child->GetComponent<EffectItem>();
            // The child's object name becomes the key that callers pass to Play, so names have to
            // be distinct among the children.
            if (VezozEngine::Object::op_Inequality(item, nullptr))
                m_Effects->Add(child->get_gameObject()->get_name(), item);
            else
                m_Logger->Error(mrt::String::Concat(child->get_gameObject()->get_name(), mrt::Str(u" has no EffectItem and cannot be played.")));
            // Runs for children without an EffectItem too, so nothing under the player stays
            // visible.
            child->get_gameObject()->SetActive(false);
        }
        m_IsPlaying = false;
    }

    float EffectPlayer::GetHalfDuration(const mrt::Ref<mrt::String>& effectName)
    {
        mrt::Ref<EffectItem> item;
        // A duration of 3 seconds gives 1.5. An unknown name gives 0 without a log entry, unlike
        // Play.
        return m_Effects->TryGetValue(effectName, item) ? item->get_Duration() * 0.5f : 0.0f;
    }

    float EffectPlayer::Play(const mrt::Ref<mrt::String>& effectName)
    {
        mrt::Ref<EffectItem> item;
        if (!m_Effects->TryGetValue(effectName, item))
        {
            m_Logger->Error(mrt::String::Concat(mrt::Str(u"No effect registered under the name "), effectName));
            return 0.0f;
        }
        const float half = GetHalfDuration(effectName);
        item->get_gameObject()->SetActive(true);
        m_IsPlaying = true;
        // With the default duration of 2 seconds, the caller gets 1 back now and the object is
        // hidden after 2 real seconds.
        StartCoroutine(DeactivateAfter(item, item->get_Duration()));
        return half;
    }

    // Both parameters are taken by value because the coroutine outlives the call that starts it; a
    // reference to the caller's local could dangle after the wait.
    mrt::Enumerator EffectPlayer::DeactivateAfter(mrt::Ref<EffectItem> effect, float seconds)
    {
        co_yield mrt::Ref<mrt::Object>(GUIHelper::WaitForRealSeconds(seconds));
        effect->get_gameObject()->SetActive(false);
        m_IsPlaying = false;
    }

    void EffectPlayer::Bind(mrt::ClassBuilder<EffectPlayer>& c)
    {
        // Registration runs at the wake-up, so the machine's start finds the
        // effects in place.
        c.Method("Awake", &EffectPlayer::RegisterEffects);
        c.Method("Play", &EffectPlayer::Play);
        c.Method("GetHalfDuration", &EffectPlayer::GetHalfDuration);
        c.Method("DeactivateAfter", &EffectPlayer::DeactivateAfter);
    }
}
