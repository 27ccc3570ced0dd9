/*
 * Drives a fill image and a text from loading progress. Connect looks up the scene start-up
 * object, Begin subscribes to its progress event and draws the first state, and later reports pass
 * through OnLoadingProgress to Show, which writes both widgets. Connect has to come before Begin,
 * because Begin throws when no start-up object was found.
 */
#include "game/foundation/ui/LoadingProgressDisplay.h"

#include "managed/engine/Math/Mathf.h"

namespace Game
{
    namespace VE = VezozEngine;

    void LoadingProgressDisplay::Connect() { startup = VE::Object::FindObjectOfType<TallowinCommonCore::SceneStartup>(); }

    void LoadingProgressDisplay::Begin()
    {
        if (!startup)
            mrt::ThrowNullReference();
        // The handler captures a weak reference, so the subscription does not keep this display
        // alive. The second test drops reports for an object the engine has destroyed but that can
        // still be locked.
        mrt::WeakRef<LoadingProgressDisplay> weak{mrt::Ref<LoadingProgressDisplay>(this)};
        startup->ProgressChanged.Add(mrt::Delegate<void(float)>::FromCallable([weak](float progress) {
            if (mrt::Ref<LoadingProgressDisplay> self = weak.Lock(); self && VE::Object::op_Implicit(self))
                self->OnLoadingProgress(progress);
        }));
        Show(mrt::String::Empty(), kLowestFill);
    }

    // Progress 0.5 gives 0.1 + 0.9 * 0.5 = 0.55. The caption is rewritten too, so a text from
    // SetCaption lasts only until the next report.
    void LoadingProgressDisplay::OnLoadingProgress(float progress) { Show(mrt::String::Empty(), VE::Mathf::Lerp(kLowestFill, 1.0f, progress)); }

    // Takes the fill as given, without the mapping that OnLoadingProgress applies.
    void LoadingProgressDisplay::SetProgress(float fill) { Show(mrt::String::Empty(), fill); }

    void LoadingProgressDisplay::Show(const mrt::Ref<mrt::String>& text, float fill)
    {
        if (!bar || !caption)
            mrt::ThrowNullReference();
        bar->set_fillAmount(fill);
        caption->set_Text(text);
    }

    void LoadingProgressDisplay::SetCaption(const mrt::Ref<mrt::String>& text)
    {
        if (!caption)
            mrt::ThrowNullReference();
        caption->set_Text(text);
    }

    void LoadingProgressDisplay::Bind(mrt::ClassBuilder<LoadingProgressDisplay>& c)
    {
        c.Field("bar", &LoadingProgressDisplay::bar);
        c.Field("caption", &LoadingProgressDisplay::caption);
        c.Method("Awake", &LoadingProgressDisplay::Awake);
        c.Method("Start", &LoadingProgressDisplay::Start);
        c.Method("OnLoadingProgress", &LoadingProgressDisplay::OnLoadingProgress, {"progress"});
    }

    void RegisterLoadingProgressDisplayClasses(mrt::Assembly& a) { a.Register<LoadingProgressDisplay>("Game", "LoadingProgressDisplay"); }
}
