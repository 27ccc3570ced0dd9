/*
 * Works out the number of dots from the real time since the last restart instead of counting
 * frames, so a slow frame skips dots and does not delay the cycle. Awake settles the caption and
 * restarts; Update then passes the current count to Show, which rewrites the text only when the
 * count changes.
 */
#include "game/ui/widgets/AnimatedText.h"

#include <cmath>

#include "game/foundation/core/StaticHelpers.h"
#include "managed/engine/Application/Time.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    void AnimatedText::Awake()
    {
        if (!mrt::String::IsNullOrEmpty(captionKey))
            caption = StaticHelpers::LocaGet(captionKey);
        else if (VezozEngine::Object::op_Implicit(text))
            caption = text->get_Text();
        Restart();
    }

    void AnimatedText::Restart()
    {
        startedAt = VezozEngine::Time::get_realtimeSinceStartup();
        // No real count equals -1, so Show(0) redraws even if the bare caption was already
        // showing.
        shownDots = -1;
        Show(0);
    }

    void AnimatedText::Update()
    {
        // Guards the division and the remainder below; the negated comparison also stops on NaN.
        if (maxDots <= 0 || !(secondsPerDot > 0.0f))
            return;
        const float elapsed = VezozEngine::Time::get_realtimeSinceStartup() - startedAt;
        const int64_t steps = elapsed > 0.0f ? static_cast<int64_t>(std::floor(elapsed / secondsPerDot)) : 0;
        // The bare caption is a step of its own, hence maxDots + 1. With 3 dots at 0.4 seconds,
        // 1.3 seconds give 3 dots and 1.7 seconds give none.
        Show(static_cast<int32_t>(steps % (maxDots + 1)));
    }

    void AnimatedText::Show(int32_t dots)
    {
        if (dots == shownDots)
            return;
        shownDots = dots;
        if (!VezozEngine::Object::op_Implicit(text))
            return;
        std::u16string line = caption ? std::u16string(caption->View()) : std::u16string();
        line.append(static_cast<size_t>(dots), u'.');
        VezozEngine::TextMesh::RtlTextSetter::SetCanvasText(text, mrt::String::New(line));
    }

    void AnimatedText::Bind(mrt::ClassBuilder<AnimatedText>& c)
    {
        c.Field("text", &AnimatedText::text);
        c.Field("captionKey", &AnimatedText::captionKey);
        c.Field("maxDots", &AnimatedText::maxDots);
        c.Field("secondsPerDot", &AnimatedText::secondsPerDot);
        c.Method("Awake", &AnimatedText::Awake);
        c.Method("Update", &AnimatedText::Update);
        c.Method("Restart", &AnimatedText::Restart);
    }

    void RegisterAnimatedTextClasses(mrt::Assembly& assembly) { assembly.Register<AnimatedText>("Game", "AnimatedText"); }
}
