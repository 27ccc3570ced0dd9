/*
 * Supplies the comparisons, defaults and field registration for the settings a Selectable holds by
 * value or reference: its navigation, its swap sprites and its animation trigger names. The Equals
 * methods compare content, so two separate copies with the same settings count as equal. Each Bind
 * registers the private fields under string names and marks them for serialization.
 */
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/Controls/AnimationTriggers.h"
#include "managed/ui/Controls/Navigation.h"
#include "managed/ui/Controls/Selectable.h"
#include "managed/ui/Controls/SpriteState.h"

namespace VezozEngine::UI
{
    // All three sprites must match, and the order of the tests does not affect the result.
    // Object::op_Equality applies the engine's own notion of equal objects. A sprite slot added to
    // this type has to be added here and in Bind too, or a change to it goes unnoticed.
    bool SpriteState::Equals(const SpriteState& other) const
    {
        return Object::op_Equality(m_HighlightedSprite, other.m_HighlightedSprite) &&
               Object::op_Equality(m_PressedSprite, other.m_PressedSprite) &&
               Object::op_Equality(m_DisabledSprite, other.m_DisabledSprite);
    }

    // The defaults are the names of the four selection states, so a new control has a trigger name
    // for each state before anyone edits it.
    AnimationTriggers::AnimationTriggers()
        : m_NormalTrigger(mrt::Str("Normal")),
          m_HighlightedTrigger(mrt::Str("Highlighted")),
          m_PressedTrigger(mrt::Str("Pressed")),
          m_DisabledTrigger(mrt::Str("Disabled"))
    {
    }

    void AnimationTriggers::Bind(mrt::ClassBuilder<AnimationTriggers>& c)
    {
        using Former = Serialization::FormerlySerializedAsAttribute;
        c.Serializable();
        c.Field("m_NormalTrigger", &AnimationTriggers::m_NormalTrigger).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("normalTrigger"));
        // Two former names lead to this field. Data saved as highlightedTrigger or as
        // m_SelectedTrigger loads here, which fits a control that shows selection as Highlighted.
        c.Field("m_HighlightedTrigger", &AnimationTriggers::m_HighlightedTrigger)
            .Private()
            .Attr<SerializeField>()
            .Attr<Former>(mrt::Str("highlightedTrigger"))
            .Attr<Former>(mrt::Str("m_SelectedTrigger"));
        c.Field("m_PressedTrigger", &AnimationTriggers::m_PressedTrigger).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("pressedTrigger"));
        c.Field("m_DisabledTrigger", &AnimationTriggers::m_DisabledTrigger)
            .Private()
            .Attr<SerializeField>()
            .Attr<Former>(mrt::Str("disabledTrigger"));
    }

    // Defined here, where Selectable is a complete type. Selectable holds a Navigation by value,
    // so the Navigation header can work with no more than a forward declaration of it.
    Navigation::Navigation() = default;
    Navigation::~Navigation() = default;
    Navigation::Navigation(const Navigation& other) = default;
    Navigation& Navigation::operator=(const Navigation& other) = default;

    mrt::Ref<Selectable> Navigation::get_selectOnUp() const { return m_SelectOnUp; }
    void Navigation::set_selectOnUp(const mrt::Ref<Selectable>& value) { m_SelectOnUp = value; }
    mrt::Ref<Selectable> Navigation::get_selectOnDown() const { return m_SelectOnDown; }
    void Navigation::set_selectOnDown(const mrt::Ref<Selectable>& value) { m_SelectOnDown = value; }
    mrt::Ref<Selectable> Navigation::get_selectOnLeft() const { return m_SelectOnLeft; }
    void Navigation::set_selectOnLeft(const mrt::Ref<Selectable>& value) { m_SelectOnLeft = value; }
    mrt::Ref<Selectable> Navigation::get_selectOnRight() const { return m_SelectOnRight; }
    void Navigation::set_selectOnRight(const mrt::Ref<Selectable>& value) { m_SelectOnRight = value; }

    // The starting value of every Selectable's navigation: automatic mode, with no explicit target
    // set here.
    Navigation Navigation::get_defaultNavigation()
    {
        Navigation navigation;
        navigation.m_Mode = Mode::Automatic;
        return navigation;
    }

    void Navigation::Bind(mrt::ClassBuilder<Navigation>& c)
    {
        c.Serializable();
        // The string is the name the field is registered under, so renaming one without a former
        // name cuts it off from data already saved.
        c.Field("m_Mode", &Navigation::m_Mode).Private().Attr<SerializeField>();
        c.Field("m_SelectOnUp", &Navigation::m_SelectOnUp).Private().Attr<SerializeField>();
        c.Field("m_SelectOnDown", &Navigation::m_SelectOnDown).Private().Attr<SerializeField>();
        c.Field("m_SelectOnLeft", &Navigation::m_SelectOnLeft).Private().Attr<SerializeField>();
        c.Field("m_SelectOnRight", &Navigation::m_SelectOnRight).Private().Attr<SerializeField>();
    }

    void SpriteState::Bind(mrt::ClassBuilder<SpriteState>& c)
    {
        c.Serializable();
        c.Field("m_HighlightedSprite", &SpriteState::m_HighlightedSprite).Private().Attr<SerializeField>();
        c.Field("m_PressedSprite", &SpriteState::m_PressedSprite).Private().Attr<SerializeField>();
        c.Field("m_DisabledSprite", &SpriteState::m_DisabledSprite).Private().Attr<SerializeField>();
    }

    // The mode is compared first, as the cheapest test. The four targets count even when the mode
    // is the same and makes no use of them.
    bool Navigation::Equals(const Navigation& other) const
    {
        return m_Mode == other.m_Mode && Object::op_Equality(m_SelectOnUp, other.m_SelectOnUp) &&
               Object::op_Equality(m_SelectOnDown, other.m_SelectOnDown) &&
               Object::op_Equality(m_SelectOnLeft, other.m_SelectOnLeft) &&
               Object::op_Equality(m_SelectOnRight, other.m_SelectOnRight);
    }
}
