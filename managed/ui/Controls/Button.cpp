/*
 * Turns left clicks and submits into one click event through a shared Press step. A submit has no
 * pointer release to end the pressed look, so a coroutine ends it after the fade.
 */
#include "managed/ui/Controls/Button.h"

#include "managed/engine/Application/Time.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/UI/UIModule.h"

namespace VezozEngine::UI
{
    // The event exists before any base code could reach it.
    Button::Button() : m_OnClick(mrt::New<ButtonClickedEvent>()) {}

    void Button::Press()
    {
        if (!IsActive() || !IsInteractable())
            return;
        UISystemProfilerApi::AddMarker(mrt::Str("Button.onClick"), mrt::RefTo<Object>(this));
        m_OnClick->Invoke();
    }

    void Button::OnPointerClick(const mrt::Ref<PointerEventData>& eventData)
    {
        if (eventData->button != PointerEventData::InputButton::Left)
            return;
        Press();
    }

    void Button::OnSubmit(const mrt::Ref<BaseEventData>&)
    {
        Press();
        // A listener may have disabled the button.
        if (!IsActive() || !IsInteractable())
            return;
        DoStateTransition(SelectionState::Pressed, false);
        StartCoroutine(OnFinishSubmit());
    }

    mrt::Enumerator Button::OnFinishSubmit()
    {
        // Read once, so a colour block changed during the wait does not alter it. With a fade of
        // 0.1 and frames of 0.04 the sum runs 0.04, 0.08, 0.12, and the loop ends after three
        // yields.
        const float fadeTime = get_colors().get_fadeDuration();
        float elapsedTime = 0.0f;
        while (elapsedTime < fadeTime)
        {
            elapsedTime += Time::get_unscaledDeltaTime();
            co_yield nullptr;
        }
        // The state is asked for again here, since it may have changed during the wait.
        DoStateTransition(get_currentSelectionState(), false);
    }

    void Button::Bind(mrt::ClassBuilder<Button>& c)
    {
        c.Field("m_OnClick", &Button::m_OnClick)
            .Private()
            .Attr<SerializeField>()
            .Attr<Serialization::FormerlySerializedAsAttribute>(mrt::Str("onClick"));
    }
}
