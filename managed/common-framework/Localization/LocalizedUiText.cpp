#include "managed/common-framework/Localization/LocalizedUiText.h"

namespace TallowinCommonCore
{
    namespace
    {
        using VezozEngine::TextAnchor;

        // A null Text fails as a managed null dereference would.
        VezozEngine::UI::Text& Require(const mrt::Ref<VezozEngine::UI::Text>& text)
        {
            if (!text)
                mrt::Throw<mrt::NullReferenceException>("Object reference not set to an instance of an object.");
            return *text;
        }
    }

    void LocalizedUiText::Awake()
    {
        uiText = GetComponent<VezozEngine::UI::Text>();
        recordedAlignment = Require(uiText).get_alignment();
        LocalizedTextBase::Awake();
    }

    void LocalizedUiText::MirrorAlignment()
    {
        VezozEngine::UI::Text& text = Require(uiText);
        switch (recordedAlignment)
        {
        case TextAnchor::UpperLeft: text.set_alignment(TextAnchor::UpperRight); break;
        case TextAnchor::UpperRight: text.set_alignment(TextAnchor::UpperLeft); break;
        case TextAnchor::MiddleLeft: text.set_alignment(TextAnchor::MiddleRight); break;
        case TextAnchor::MiddleRight: text.set_alignment(TextAnchor::MiddleLeft); break;
        case TextAnchor::LowerLeft: text.set_alignment(TextAnchor::LowerRight); break;
        case TextAnchor::LowerRight: text.set_alignment(TextAnchor::LowerLeft); break;
        default: break;
        }
    }

    void LocalizedUiText::SetText(const mrt::Ref<mrt::String>& text) { SetTextChecked(uiText, text); }

    void LocalizedUiText::SetFont(const mrt::Ref<VezozEngine::Font>& font) { Require(uiText).set_font(font); }

    mrt::Ref<mrt::String> LocalizedUiText::GetText() { return Require(uiText).get_text(); }

    void LocalizedUiText::SetTextChecked(const mrt::Ref<VezozEngine::UI::Text>& uiText, const mrt::Ref<mrt::String>& text)
    {
        if (IsRightToLeft)
            GetLogger()->WarningMessage(LogCategory::Notice,
                                        mrt::Str("Right-to-left text is shown as given: a UI text does not shape or reorder it"));
        Require(uiText).set_text(text);
    }

    void LocalizedUiText::Bind(mrt::ClassBuilder<LocalizedUiText>& c)
    {
        c.Method("Awake", &LocalizedUiText::Awake);
    }
}
