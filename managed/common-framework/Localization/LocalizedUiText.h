#pragma once

// The localized text component of the UI package's Text: the base looks the
// text up and applies it; this class puts it into the Text of its object and
// mirrors the alignment recorded at start for right-to-left languages.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Localization/LocalizedTextBase.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/ui/Text/Text.h"

namespace TallowinCommonCore
{
    class LocalizedUiText : public LocalizedTextBase
    {
        MRT_CLASS(LocalizedUiText, LocalizedTextBase)
    public:
        // Fetches the Text and records its alignment before the base registers the key.
        void Awake();

        void MirrorAlignment() override;
        void SetText(const mrt::Ref<mrt::String>& text) override;
        void SetFont(const mrt::Ref<VezozEngine::Font>& font) override;
        mrt::Ref<mrt::String> GetText() override;

        // Warns while the language is right-to-left (the text may need shaping), then sets the text.
        static void SetTextChecked(const mrt::Ref<VezozEngine::UI::Text>& uiText, const mrt::Ref<mrt::String>& text);

        static void Bind(mrt::ClassBuilder<LocalizedUiText>& c);

        mrt::Ref<VezozEngine::UI::Text> uiText;
        VezozEngine::TextAnchor recordedAlignment = VezozEngine::TextAnchor::UpperLeft;
    };
}
