/*
 * Makes several figure parts act as one figure: calls on the group are fanned out to its parts,
 * while questions such as position, rate and saved state are answered by the first part, the
 * leader. The leader's clip callbacks are routed back through the group, which passes them on with
 * itself as the sender. Each part has its own clip queue, so starting a sequence or restoring a
 * state copies the names into every part. SyncToLeader puts the parts back on the leader's frame.
 * Parts have to be added before they are driven, since a call reaches only those in the list at
 * that moment.
 */
#include "game/model/staff/CharacterViewGroup.h"
#include "game/foundation/office/SpriteViews.h"

namespace Game
{
    void CharacterViewGroupTag::Bind(mrt::ClassBuilder<CharacterViewGroupTag>& c) { c.Field("text", &CharacterViewGroupTag::text); }

    // The list is made here, so the other methods test its count and not whether it exists.
    CharacterViewGroup::CharacterViewGroup()
        : logger(TallowinCommonCore::Logger::For<CharacterViewGroup>()), parts(mrt::New<mrt::List<mrt::Ref<ActivityFigure>>>())
    {
    }

    void CharacterViewGroup::AddPart(const mrt::Ref<ActivityFigure>& figure)
    {
        if (parts->Count() == 0)
        {
            // Only the leader reports, so the group reports once. The group
            // holds its parts, so the leader refers back to it weakly: a
            // dropped group is freed with its parts.
            const mrt::WeakRef<CharacterViewGroup> self(mrt::Ref<CharacterViewGroup>(this));
            // Called at every clip end: the delegate's own copies are passed on, not copied again.
            CharacterViewGroup* const raw = this;
            // The raw pointer is read only after the weak reference has reported the group alive.
            // With a listener set, the group is locked for the length of the call, so it cannot be
            // freed while the listener runs.
            figure->onClipsDone = ClipsDoneCallback::FromCallable([self, raw](CharacterViewBase* part, const mrt::Ref<mrt::String>& clipName) {
                // Most groups have no listener of their own: a living one
                // without is passed by without being held.
                if (self.IsAlive() && !raw->onClipsDone)
                    return;
                if (const mrt::Ref<CharacterViewGroup> group = self.Lock())
                    group->OnPartClipsDone(part, clipName);
            });
            figure->onClipEvent = ClipEventCallback::FromCallable([self](CharacterViewBase* part, const mrt::Ref<mrt::String>& kind, bool complete,
                                                                         const mrt::Ref<ClipNameList>& queue, const mrt::Ref<mrt::String>& clipName) {
                if (const mrt::Ref<CharacterViewGroup> group = self.Lock())
                    group->OnPartClipEvent(part, kind, complete, queue, clipName);
            });
        }
        else if ((*parts)[0]->rateFactor != figure->rateFactor)
            logger->Error("A figure part plays at another rate than the first part; the parts will drift apart.");
        // A part whose rate differs is still added after the error. It joins as it is: speed,
        // opacity or a stopped flag given to the group earlier are not handed on to it.
        parts->Add(figure);
    }

    void CharacterViewGroup::OnPartClipsDone(CharacterViewBase* figure, const mrt::Ref<mrt::String>& clipName)
    {
        if (!onClipsDone)
            return;
        // The cast holds because AddPart sets this callback on ActivityFigure parts only.
        ActivityFigure* part = static_cast<ActivityFigure*>(figure);
        const mrt::Ref<ClipNameList>& q = part->queue;
        // The group reports only when the leader has nothing more to play: no queue, an empty one,
        // or a single hide name. With two names left, or one ordinary name, it stays silent.
        if (!q || q->Count() == 0 || (q->Count() == 1 && ActivityFigure::IsHideName((*q)[0])))
            onClipsDone->Invoke(this, clipName);
    }

    void CharacterViewGroup::OnPartClipEvent(CharacterViewBase*, const mrt::Ref<mrt::String>& kind, bool complete, const mrt::Ref<ClipNameList>& queue,
                                             const mrt::Ref<mrt::String>& clipName)
    {
        if (onClipEvent)
            onClipEvent->Invoke(this, kind, complete, queue, clipName);
    }

    // Does nothing unless the leader has an extraKeyRecord. Otherwise every part takes the
    // leader's frame, clip frame and clip before it gets the value and shows itself, so the parts
    // draw the same moment even if their own clocks had drifted. The leader is in the loop too,
    // where the copying changes nothing.
    void CharacterViewGroup::SyncToLeader(double value)
    {
        if (parts->Count() == 0)
            return;
        ActivityFigure* leader = (*parts)[0].Get();
        if (!leader->extraKeyRecord)
            return;
        ForEach([&](ActivityFigure* p) {
            p->frame = leader->frame;
            p->clipFrame = leader->clipFrame;
            p->currentClip = leader->currentClip;
            p->SetViewValue(value);
            p->AdvanceAndShow();
        });
    }

    void CharacterViewGroup::PlayClip(const mrt::Ref<mrt::String>& name)
    {
        ForEachStepped([&](ActivityFigure* p) { p->PlayClip(name); });
    }
    void CharacterViewGroup::Play(const mrt::Ref<mrt::String>& name)
    {
        ForEachStepped([&](ActivityFigure* p) { p->Play(name); });
    }
    void CharacterViewGroup::Prepare(const mrt::Ref<mrt::String>& name)
    {
        ForEachStepped([&](ActivityFigure* p) { p->Prepare(name); });
    }

    void CharacterViewGroup::PlaySequence(const mrt::Ref<ClipNameList>& names)
    {
        ForEachStepped([&](ActivityFigure* p) {
            // Each part keeps its own queue: the parts take names off it as
            // their clips end. A clip-end listener is handed the queue and
            // may keep it, so the part's list is refilled in place only when
            // the part alone holds it; else the part gets a new one.
            ClipNameList* own = p->queue.Get();
            // Refilling starts by clearing the list, so the given list must not be the part's own:
            // its names would be gone before they were copied.
            if (names && own && own != names.Get() && own->GetReferenceCount() == 1)
            {
                own->Clear();
                for (int32_t i = 0; i < names->Count(); ++i)
                    own->Add((*names)[i]);
            }
            else
            {
                // Dropping the reference leaves the old list intact for a listener that kept it.
                // With null names the part ends up with no queue at all, with an empty list it
                // gets an empty queue; both end in Stop below.
                p->queue = nullptr;
                if (names)
                {
                    p->queue = mrt::New<ClipNameList>(names->Count());
                    for (int32_t i = 0; i < names->Count(); ++i)
                        p->queue->Add((*names)[i]);
                }
            }
            if (names && names->Count() > 0)
            {
                // The first name is started but also stays at the head of the queue: for the names
                // A, B the part plays A while its queue holds A, B. A leading hide name is no clip
                // to play, so the part shows its last frame instead.
                if (ActivityFigure::IsHideName((*names)[0]))
                    p->ShowLastFrame();
                else
                    p->PlayClip((*names)[0]);
            }
            else
                p->Stop();
        });
    }

    void CharacterViewGroup::SetSpeed(double x)
    {
        viewSpeed = x;
        ForEach([&](ActivityFigure* p) { p->SetSpeed(x); });
    }
    void CharacterViewGroup::Stop()
    {
        ForEach([&](ActivityFigure* p) { p->Stop(); });
    }
    void CharacterViewGroup::Resume()
    {
        ForEach([&](ActivityFigure* p) { p->Resume(); });
    }
    // The flag is kept on the group as well as on the parts, as are the speed and the opacity.
    void CharacterViewGroup::SetStopped(bool flag)
    {
        stopped = flag;
        ForEach([&](ActivityFigure* p) { p->SetStopped(flag); });
    }
    void CharacterViewGroup::ShowFrame(int32_t index)
    {
        ForEach([&](ActivityFigure* p) { p->ShowFrame(index); });
    }
    void CharacterViewGroup::SetFrame(int32_t index)
    {
        ForEach([&](ActivityFigure* p) { p->SetFrame(index); });
    }
    void CharacterViewGroup::ShowLastFrame()
    {
        ForEach([&](ActivityFigure* p) { p->ShowLastFrame(); });
    }
    void CharacterViewGroup::Step()
    {
        ForEach([&](ActivityFigure* p) { p->Step(); });
    }
    void CharacterViewGroup::AdvanceAndShow() { logger->Error("A figure group does not show frames itself; sync it to its leader instead."); }
    void CharacterViewGroup::Update()
    {
        ForEach([&](ActivityFigure* p) { p->Update(); });
    }
    void CharacterViewGroup::SetPosition(double x, double y)
    {
        ForEach([&](ActivityFigure* p) { p->SetPosition(x, y); });
    }
    void CharacterViewGroup::SetTint(float r, float g, float b, float a)
    {
        ForEach([&](ActivityFigure* p) { p->SetTint(r, g, b, a); });
    }
    void CharacterViewGroup::SetViewValue(double v)
    {
        ForEach([&](ActivityFigure* p) { p->SetViewValue(v); });
    }
    void CharacterViewGroup::SetOpacity(double value)
    {
        opacity = value;
        ForEach([&](ActivityFigure* p) { p->SetOpacity(value); });
    }
    void CharacterViewGroup::Destroy()
    {
        ForEach([&](ActivityFigure* p) { p->Destroy(); });
    }

    // The leader's rate stands for the group, which is why AddPart compares each later part with
    // it. An empty group answers 1, a neutral factor.
    double CharacterViewGroup::GetRateFactor() const { return parts->Count() > 0 ? (*parts)[0]->rateFactor : 1.0; }
    double CharacterViewGroup::GetLocalX() { return parts->Count() > 0 ? (*parts)[0]->GetLocalX() : 0; }
    double CharacterViewGroup::GetLocalY() { return parts->Count() > 0 ? (*parts)[0]->GetLocalY() : 0; }

    // Only the leader's state is saved, and SetState gives that one state to every part. An empty
    // group returns a fresh state, not null.
    mrt::Ref<ActivityFigureState> CharacterViewGroup::GetState()
    {
        if (parts->Count() == 0)
            return mrt::New<ActivityFigureState>();
        return (*parts)[0]->GetState();
    }

    // Null changes nothing.
    void CharacterViewGroup::SetState(const mrt::Ref<ActivityFigureState>& state)
    {
        if (!state)
            return;
        const mrt::Ref<mrt::String> fallback = mrt::Str(std::u16string_view(ActivityFigure::kDefaultClip));
        ForEach([&](ActivityFigure* p) {
            // Each part gets its own copy of the saved queue, because parts take names off as they
            // play; a shared list would be used up by all of them together.
            p->queue = nullptr;
            if (state->queue)
            {
                p->queue = mrt::New<ClipNameList>(state->queue->Count());
                for (int32_t i = 0; i < state->queue->Count(); ++i)
                {
                    const mrt::Ref<mrt::String>& name = (*state->queue)[i];
                    // A name this part's view cannot find, or any name when it has no view,
                    // becomes the default clip, so the queue keeps its length. Saved names A, B
                    // with only B known give default, B.
                    p->queue->Add(p->view && p->view->FindClip(name) ? name : fallback);
                }
            }
            p->clipFrame = state->clipFrame;
            p->currentClipName = state->clipName;
            p->currentClip = mrt::Ref<SpriteViewClip>(p->view ? p->view->FindClip(state->clipName) : nullptr);
            // The saved clip frame counts within the saved clip, so when the default clip takes
            // its place it starts at 0. A state without a clip name gets no such replacement.
            if (state->clipName && !p->currentClip)
            {
                p->currentClipName = fallback;
                p->currentClip = mrt::Ref<SpriteViewClip>(p->view ? p->view->FindClip(fallback) : nullptr);
                p->clipFrame = 0;
            }
            // Comes after the clip and its frame are set, and before the saved stopped flag and
            // speed are put back.
            p->Advance();
            p->stopped = state->stopped;
            p->SetSpeed(state->viewSpeed);
        });
    }

    void CharacterViewGroup::Bind(mrt::ClassBuilder<CharacterViewGroup>& c)
    {
        c.Field("logger", &CharacterViewGroup::logger);
        c.Field("parts", &CharacterViewGroup::parts);
    }

    void RegisterCharacterViewGroupClasses(mrt::Assembly& a)
    {
        a.Register<CharacterViewGroupTag>("Game", "CharacterViewGroupTag");
        a.Register<CharacterViewGroup>("Game", "CharacterViewGroup");
    }
}
