#include "game/services/OfficeViews.h"

#include "game/foundation/office/SpriteAnimationAsset.h"
#include "game/model/staff/Character.h"

namespace Game
{
    mrt::Ref<CharacterViewState> ICharacterView::GetViewState() { return nullptr; }
    void ICharacterView::ApplyViewState(const mrt::Ref<CharacterViewState>&) {}
    mrt::Ref<ClipFrameRates> ISpriteView::GetFrameRates() { return nullptr; }

    void SkillGain::Bind(mrt::ClassBuilder<SkillGain>& c)
    {
        c.Field("amount", &SkillGain::amount);
        c.Field("kind", &SkillGain::kind);
        c.Field("displayBefore", &SkillGain::displayBefore);
    }

    void SkillGainEvent::Bind(mrt::ClassBuilder<SkillGainEvent>& c)
    {
        c.Field("style", &SkillGainEvent::style);
        c.Field("oldValue", &SkillGainEvent::oldValue);
        c.Field("newValue", &SkillGainEvent::newValue);
        c.Field("delta", &SkillGainEvent::delta);
    }

    void SpriteViewClip::Bind(mrt::ClassBuilder<SpriteViewClip>& c)
    {
        c.Field("name", &SpriteViewClip::name);
        c.Field("kindName", &SpriteViewClip::kindName);
        c.Field("frames", &SpriteViewClip::frames);
        c.Field("nextClipName", &SpriteViewClip::nextClipName);
    }

    void RegisterOfficeViewClasses(mrt::Assembly& a)
    {
        a.Register<SkillGain>("Game", "SkillGain");
        a.Register<SkillGainEvent>("Game", "SkillGainEvent");
        a.Register<ICharacterView>("Game", "ICharacterView");
        a.Register<ICharacterViewEvents>("Game", "ICharacterViewEvents");
        a.Register<SpriteViewClip>("Game", "SpriteViewClip");
        a.Register<ISpriteView>("Game", "ISpriteView");
        a.Register<ISpriteViewFactory>("Game", "ISpriteViewFactory");
        a.Register<ISymbolBubbleWidget>("Game", "ISymbolBubbleWidget");
        a.Register<ISymbolBubbleFactory>("Game", "ISymbolBubbleFactory");
        a.Register<IPointsDisplay>("Game", "IPointsDisplay");
        a.Register<IOfficeLayout>("Game", "IOfficeLayout");
        a.Register<IOfficeSound>("Game", "IOfficeSound");
    }
}
