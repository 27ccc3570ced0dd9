#pragma once

#include <string_view>

#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine::TextMesh
{
    // Draws a box, two buttons and a text field through the converter on
    // every GUI event.
    class ArabicTextDemo final : public MonoBehaviour
    {
        MRT_CLASS(ArabicTextDemo, MonoBehaviour)
    public:
        static constexpr std::u16string_view kBoxCaption = u"\u0642\u0627\u0626\u0645\u0629";
        static constexpr std::u16string_view kFirstButtonCaption = u"\u0627\u0628\u062F\u0623";
        static constexpr std::u16string_view kSecondButtonCaption = u"\u062E\u0631\u0648\u062C";

        void DrawGui();
        static void Bind(mrt::ClassBuilder<ArabicTextDemo>& c);

        mrt::Ref<mrt::String> demoText = mrt::String::Empty();
    };

}
