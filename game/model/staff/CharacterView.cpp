#include "game/model/staff/CharacterView.h"

#include <algorithm>
#include <cmath>

#include "Platform/Injection/Container.h"
#include "managed/engine/Physics2D/Collider2D.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/EasingRegistry.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/CharacterViewGroup.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/foundation/office/SpriteViews.h"
#include "game/model/DirectorSeams.h"
#include "game/model/root/RootServices.h"
#include "game/model/root/TutorialHints.h"

namespace Game
{
    namespace
    {
        bool Is(const mrt::Ref<mrt::String>& s, FixedKey key) { return TextIs(s, key); }

        mrt::Ref<TweenState> State() { return mrt::New<TweenState>(); }

        // A bubble of the kind that stops rising no longer takes the kind's
        // later points. Its entry is emptied, not removed: an empty entry
        // takes no points either, and the kind's next bubble is written into
        // the same place instead of the table growing by an entry per bubble
        // and being built anew every few bubbles.
        void ForgetRising(mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<PointBubbleSprite>>* rising, const mrt::Ref<mrt::String>& kind,
                          const PointBubbleSprite* sprite)
        {
            mrt::Ref<PointBubbleSprite>& listed = rising->GetOrAddDefault(kind);
            if (listed.Get() == sprite)
                listed = nullptr;
        }

        // The text of a name the table holds, made once, else a new one.
        template <size_t N> mrt::Ref<mrt::String> KnownText(const std::array<mrt::Ref<mrt::String>, N>& table, const char16_t* name)
        {
            for (const mrt::Ref<mrt::String>& known : table)
                if (known->View() == std::u16string_view(name))
                    return known;
            return mrt::Str(name);
        }

        // The bubble sprites' names, made once: a point's bubble is shown
        // many times a second. The names asked for are the view's own
        // constants, found by their address before any text is compared.
        mrt::Ref<mrt::String> SpriteNameText(const char16_t* name)
        {
            static constexpr std::array<const char16_t*, 5> kNames = {CharacterView::kSpriteTech, CharacterView::kSpriteDesign, CharacterView::kSpriteBug,
                                                                      CharacterView::kSpriteOther, CharacterView::kSpriteSkill};
            static const auto* s_Names = new std::array<mrt::Ref<mrt::String>, 5>{mrt::Str(kNames[0]), mrt::Str(kNames[1]), mrt::Str(kNames[2]),
                                                                                  mrt::Str(kNames[3]), mrt::Str(kNames[4])};
            for (size_t i = 0; i < kNames.size(); ++i)
                if (kNames[i] == name)
                    return (*s_Names)[i];
            return KnownText(*s_Names, name);
        }

        // The clip sequences the poses play, made once of the clip names
        // made once: a figure copies the sequence it is given.
        mrt::Ref<ClipNameList> Sequence(std::initializer_list<const char16_t*> clips)
        {
            static const auto* s_Clips =
                new std::array<mrt::Ref<mrt::String>, 4>{mrt::Str(ActivityFigure::kIntro), mrt::Str(ActivityFigure::kLoop), mrt::Str(ActivityFigure::kOutro),
                                                         mrt::Str(ActivityFigure::kAfter)};
            mrt::Ref<ClipNameList> names = mrt::New<ClipNameList>(static_cast<int32_t>(clips.size()));
            for (const char16_t* c : clips)
                names->Add(KnownText(*s_Clips, c));
            return names;
        }

        const mrt::Ref<ClipNameList>& IntroThenLoop()
        {
            static const auto* s_Names = new mrt::Ref<ClipNameList>(Sequence({ActivityFigure::kIntro, ActivityFigure::kLoop}));
            return *s_Names;
        }

        const mrt::Ref<ClipNameList>& LoopAlone()
        {
            static const auto* s_Names = new mrt::Ref<ClipNameList>(Sequence({ActivityFigure::kLoop}));
            return *s_Names;
        }

        const mrt::Ref<ClipNameList>& OutroThenAfter()
        {
            static const auto* s_Names = new mrt::Ref<ClipNameList>(Sequence({ActivityFigure::kOutro, ActivityFigure::kAfter}));
            return *s_Names;
        }

        // A point bubble's start opacity and start scale, each alone.
        mrt::Ref<TweenState> PointBubbleFadedState()
        {
            mrt::Ref<TweenState> s = State();
            s->Alpha = 0;
            return s;
        }

        mrt::Ref<TweenState> PointBubbleLargeState()
        {
            mrt::Ref<TweenState> s = State();
            s->ScaleX = 5;
            s->ScaleY = 5;
            return s;
        }

        // A new bubble's looks at its start, drawn or not (unfaded, large),
        // and the point it carries.
        void StartBubble(PointBubbleSprite& sprite, int32_t id)
        {
            sprite.scaleX = sprite.scaleY = 5;
            sprite.alpha = 0;
            sprite.ids->Add(id);
        }

        // A drawn bubble's path: its side step, the side, its height and its
        // rise. Drawn as a generator seeded with the id draws them, so that a
        // bubble shown again after loading takes the same path; only four
        // draws are needed, so no whole generator is made.
        struct BubblePath
        {
            double dx = 0, sign = 1, dy = 0, rise = 0;
        };
        BubblePath DrawBubblePath(int32_t id)
        {
            double draws[4];
            MersenneTwister::FirstDoubles(id, draws, 4);
            return {draws[0], draws[1] < 0.5 ? -1.0 : 1.0, draws[2], draws[3]};
        }

        // A drawn bubble fades in, stays for `shownFor`, fades out and leaves
        // its layer, while it shrinks from large to its own size. Each
        // sequence starts from its own channels only: one made from the
        // sprite's whole state would write its start place back every frame.
        void FadeAndShrink(const mrt::Ref<TweenTarget>& target, PointBubbleSprite* raw, double delay, double lifetime, double shownFor)
        {
            mrt::Ref<TweenState> shown = State();
            shown->Alpha = 1;
            mrt::Ref<TweenState> gone = State();
            gone->Alpha = 0;
            mrt::Ref<GameTimeScheduler> fade = mrt::New<GameTimeScheduler>(target, PointBubbleFadedState());
            fade->Wait(delay)
                ->MoveTo(shown, nullptr, lifetime / 8)
                ->Wait(shownFor)
                ->MoveTo(gone, nullptr, lifetime / 8)
                ->Call([raw](GameTimeScheduler*) { raw->ApplyState(nullptr); });

            mrt::Ref<TweenState> small = State();
            small->ScaleX = 1;
            small->ScaleY = 1;
            mrt::Ref<GameTimeScheduler> scale = mrt::New<GameTimeScheduler>(target, PointBubbleLargeState());
            scale->Wait(delay)->MoveTo(small, EasingRegistry::BackOut(), lifetime / 4);
        }

        bool SoundsHeard(const Company* company) { return company && company->progress && company->progress->get_soundGate() == 1; }
    }

    void GainSequenceRecord::Bind(mrt::ClassBuilder<GainSequenceRecord>& c)
    {
        c.Field("time", &GainSequenceRecord::time);
        c.Field("gains", &GainSequenceRecord::gains);
    }

    void CharacterViewFigures::Bind(mrt::ClassBuilder<CharacterViewFigures>& c)
    {
        c.Field("workAlt", &CharacterViewFigures::workAlt);
        c.Field("foreground", &CharacterViewFigures::foreground);
        c.Field("extra", &CharacterViewFigures::extra);
        c.Field("desk", &CharacterViewFigures::desk);
        c.Field("idle", &CharacterViewFigures::idle);
        c.Field("breakPose", &CharacterViewFigures::breakPose);
        c.Field("work", &CharacterViewFigures::work);
        c.Field("gainSequence", &CharacterViewFigures::gainSequence);
        c.Field("symbol", &CharacterViewFigures::symbol);
    }

    CharacterView::CharacterView(mrt::Ref<Character> character)
        : logger(TallowinCommonCore::Logger::For<CharacterView>()), model(std::move(character)),
          activeBubbles(mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<PointBubbleSprite>>>()),
          pointTweens(mrt::New<mrt::List<mrt::Ref<GameTimeScheduler>>>()), ownedFigures(mrt::New<mrt::List<mrt::Ref<CharacterViewBase>>>())
    {
        logOnce = true;
    }

    void CharacterView::AttachFigure(CharacterViewBase* figure)
    {
        if (figure)
            ownedFigures->Add(mrt::Ref<CharacterViewBase>(figure));
    }

    void CharacterView::Initialize()
    {
        rootName = mrt::Str(kRootPrefix) + (model->name ? model->name : mrt::Str(""));
        localX = 0;
        localY = 0;
        localZ = -0.1;
        animationSpeed = 0.8 + 0.2 * model->speedSkill;
        const bool alternate = model->IsAlternateSeat();

        // The desk belongs to seats that face the room.
        if (!alternate)
        {
            deskFigure = figureFactory->CreateActivityFigure(this, mrt::Str(FigureFactory::kKeyOffice), model.Get(), animationSpeed);
            if (deskFigure)
            {
                deskFigure->SetOpacity(1);
                officeLayout->AttachDeskFigure(model.Get(), deskFigure.Get(), model->IsFirstInStaff());
            }
        }
        workFigure = figureFactory->CreateActivityFigure(this, mrt::Str(Character::kWork), model.Get(), animationSpeed);
        breakFigure = figureFactory->CreateActivityFigure(this, mrt::Str(Character::kBreak), model.Get(), animationSpeed);
        idleFigure = figureFactory->CreateActivityFigure(this, mrt::Str(Character::kIdle), model.Get(), animationSpeed);
        workAltFigure = figureFactory->CreateActivityFigure(this, mrt::Str(Character::kWorkAlt), model.Get(), animationSpeed);

        if (alternate)
            foregroundFigure = figureFactory->CreateForegroundVariant(this, animationSpeed);
        else
        {
            mrt::Ref<ISpriteView> view = prefabFactory->Create(assets->EntryAt(AssetRegistry::kForeground).Get(), 4000);
            mrt::Ref<ActivityFigure> fg = container->Resolve<ActivityFigure::Factory>()->Create(view, mrt::Nullable<double>(animationSpeed));
            AttachFigure(fg.Get());
            foregroundFigure = fg;
        }

        // The view holds its figures, so their callbacks refer back to it
        // weakly: a dropped view is freed with its figures.
        const mrt::WeakRef<CharacterView> self(mrt::Ref<CharacterView>(this));
        const char16_t* keys[] = {Character::kWork, Character::kBreak, Character::kIdle, Character::kWorkAlt};
        CharacterViewBase* figures[] = {workFigure.Get(), breakFigure.Get(), idleFigure.Get(), workAltFigure.Get()};
        for (int i = 0; i < 4; ++i)
        {
            if (!figures[i])
                continue;
            mrt::Ref<mrt::String> key = mrt::Str(keys[i]);
            figures[i]->onClipEvent = ClipEventCallback::FromCallable(
                // Every clip end of every figure: the delegate's own copies are passed on, not copied again.
                [self, key](CharacterViewBase*, const mrt::Ref<mrt::String>& kind, bool complete, const mrt::Ref<ClipNameList>& queue,
                            const mrt::Ref<mrt::String>& clip) {
                    if (const mrt::Ref<CharacterView> view = self.Lock())
                        view->OnFigureClipEvent(key, kind, complete, queue, clip);
                });
        }

        if (foregroundFigure)
            foregroundFigure->Play(mrt::Str(ActivityFigure::kLoop));
        if (idleFigure)
            idleFigure->Play(mrt::Str(ActivityFigure::kLoop));
        if (deskFigure)
            deskFigure->Play(mrt::Str(ActivityFigure::kLoop));
        for (CharacterViewBase* f : {workFigure.Get(), breakFigure.Get(), workAltFigure.Get()})
            if (f)
                f->SetOpacity(0);
        if (idleFigure)
            idleFigure->SetOpacity(1);
        officeLayout->ApplyAppearance(model.Get());

        bubble = bubbleFactory->Create(model.Get());
        if (bubble)
        {
            bubble->SetProgressOpacity(0);
            bubble->SetEfficiencyOpacity(model->efficiency < 1 ? 1 : 0);
            bubble->SetEfficiencyValue(0.3);
        }
        if (model->boostActive)
            SetBoostMarks(true);
        // A member loaded (or seated again) in the middle of an activity takes
        // it up where the start state shows him idle: his cycle waits on the
        // clips of that activity's pose, which would otherwise never play.
        if (Is(model->activity, Character::kWork) || Is(model->activity, Character::kBreak) || Is(model->activity, Character::kWorkAlt))
            ShowActivity(model->activity);
        // The scene positions the bubble two frames later; without a scene now.
        PlaceBubble();
    }

    mrt::Ref<CharacterViewBase> CharacterView::FigureFor(const mrt::Ref<mrt::String>& key)
    {
        if (Is(key, Character::kWork))
            return workFigure;
        if (Is(key, Character::kBreak))
            return breakFigure;
        if (Is(key, Character::kWorkAlt))
            return workAltFigure;
        if (Is(key, Character::kIdle))
            return idleFigure;
        return nullptr;
    }

    void CharacterView::PlayOn(CharacterViewBase* figure, const mrt::Ref<ClipNameList>& names)
    {
        if (!figure)
            return;
        // Playing a pose un-pauses it: the stop of the other poses is lifted here.
        figure->SetStopped(false);
        figure->PlaySequence(names);
    }

    void CharacterView::StopAll()
    {
        for (CharacterViewBase* f : {workFigure.Get(), breakFigure.Get(), workAltFigure.Get(), idleFigure.Get()})
            if (f)
            {
                f->SetOpacity(0);
                f->Stop();
            }
        if (foregroundFigure)
            foregroundFigure->SetOpacity(1);
        if (deskFigure)
            deskFigure->Stop();
    }

    void CharacterView::ShowActivity(const mrt::Ref<mrt::String>& key)
    {
        mrt::Ref<CharacterViewBase> figure = FigureFor(key);
        if (!figure)
            return;
        StopAll();
        figure->SetOpacity(1);
        PlayOn(figure.Get(), IntroThenLoop());
        if (Is(key, Character::kWork) && deskFigure)
            deskFigure->Resume();
        if (Is(key, Character::kWorkAlt) && foregroundFigure)
            foregroundFigure->SetOpacity(0);
    }

    void CharacterView::PlayArrival()
    {
        StopAll();
        if (!idleFigure)
            return;
        idleFigure->SetOpacity(1);
        PlayOn(idleFigure.Get(), LoopAlone());
    }

    void CharacterView::ContinueWork()
    {
        if (deskFigure)
            deskFigure->Resume();
        if (workFigure)
            workFigure->Resume();
    }

    void CharacterView::LeaveActivity(const mrt::Ref<mrt::String>& key)
    {
        mrt::Ref<CharacterViewBase> figure = FigureFor(key);
        if (!figure)
            return;
        if (Is(key, Character::kWork) && deskFigure)
            deskFigure->Stop();
        PlayOn(figure.Get(), OutroThenAfter());
    }

    void CharacterView::ResumeActivity(const mrt::Ref<mrt::String>& key)
    {
        if (mrt::Ref<CharacterViewBase> figure = FigureFor(key))
            figure->Resume();
    }

    void CharacterView::OnFigureClipEvent(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& kind, bool complete,
                                          const mrt::Ref<ClipNameList>& queue, const mrt::Ref<mrt::String>& clipName)
    {
        if (Is(kind, ActivityFigure::kLoop))
        {
            model->ChooseNextActivity();
            return;
        }
        if ((kind && !Is(kind, ActivityFigure::kOutro)) || (!kind && !complete))
        {
            if (complete)
                model->ChooseNextActivity();
            else if (Is(key, Character::kIdle) && Is(clipName, ActivityFigure::kIntro) && queue && queue->Count() == 0)
                PlayOn(idleFigure.Get(), LoopAlone());
            return;
        }
        model->OnActivityEnded(key);
    }

    void CharacterView::SetBoostMarks(bool on)
    {
        ForEachFigure([on](CharacterViewBase* f) { f->boostMarks = on; });
    }

    double CharacterView::GetIdleFigureOpacity() { return idleFigure ? idleFigure->opacity : 0; }

    void CharacterView::SetIdleFigureOpacity(double opacity)
    {
        if (idleFigure)
            idleFigure->SetOpacity(opacity);
    }

    double CharacterView::CanvasScale()
    {
        const double scale = bubbleLayer ? bubbleLayer->CanvasScale() : 1.0;
        return scale > 0 ? scale : 1.0;
    }

    double CharacterView::AnchorX()
    {
        double x = localX, y = localY;
        if (bubbleLayer)
            bubbleLayer->CanvasPoint(localX, localY, x, y);
        return x + (model->IsAlternateSeat() ? 5 : 25);
    }

    double CharacterView::AnchorY()
    {
        double x = localX, y = localY;
        if (bubbleLayer)
            bubbleLayer->CanvasPoint(localX, localY, x, y);
        return y + 10;
    }

    void CharacterView::PlaceBubble()
    {
        if (destroyed || !bubble)
            return;
        bubble->SetAnchoredPosition(localX, localY + 1.5);
    }

    mrt::Ref<PointBubbleSprite> CharacterView::NewSprite(const mrt::Ref<mrt::String>& kind, const char16_t* spriteName, PointBubbleSprite* reused)
    {
        mrt::Ref<PointBubbleSprite> s = reused ? mrt::RefTo(reused) : mrt::New<PointBubbleSprite>();
        if (reused)
            s->Reset();
        s->kind = kind;
        s->sprite = SpriteNameText(spriteName);
        s->originX = localX;
        s->originY = localY;
        s->layer = bubbleLayer;
        if (bubbleLayer)
            bubbleLayer->Add(s.Get());
        return s;
    }

    CharacterView::LandedFlight CharacterView::TakeLandedFlight()
    {
        while (!m_LandedFlights.empty())
        {
            LandedFlight landed = std::move(m_LandedFlights.back());
            m_LandedFlights.pop_back();
            // One shown again from its landing (a load's record) runs still.
            if (landed.timer->CanKeepTimeAgain() && landed.flight->sprite->RunningSequences == 0)
                return landed;
        }
        return {};
    }

    bool CharacterView::DrawsBubbles() { return !bubbleLayer || bubbleLayer->DrawsBubbles(); }

    GameTimeScheduler* CharacterView::FlightTimer(const mrt::Ref<PointBubbleSprite>& sprite, double delay, double rise)
    {
        // The steps' lengths add up as the drawn flight's do, so its
        // callbacks fall on the same frames; with no target nothing is
        // stepped but the clock. The bubble is its subject, so that the
        // flight is found (and cancelled) by its bubble as a drawn one is.
        mrt::Ref<GameTimeScheduler> timer = GameTimeScheduler::KeepingTimeFor(sprite);
        return timer->Wait(delay)->Wait(rise);
    }

    void CharacterView::MarkCarried(int32_t id, double stamp)
    {
        // From the end: a point is shown as soon as it is listed.
        const mrt::Ref<mrt::List<mrt::Ref<PendingPoint>>>& points = model->pendingPoints;
        for (int32_t i = points ? points->Count() - 1 : -1; i >= 0; --i)
            if (PendingPoint* p = (*points)[i].Get(); p && p->pointId == id && !p->IsCarriedUnder(stamp))
            {
                p->carriedUnder = stamp;
                return;
            }
    }

    void CharacterView::ShowPointBubble(int32_t id, const mrt::Ref<mrt::String>& kind, double lifetime, double delay)
    {
        const double stamp = director->GetLoadStamp();
        MarkCarried(id, stamp);
        if (stamp != mergeStamp)
        {
            activeBubbles->Clear();
            mergeStamp = stamp;
        }
        mrt::Ref<PointBubbleSprite> rising;
        if (settings && settings->MergeBubbles && kind && activeBubbles->TryGetValue(kind, rising) && rising)
        {
            rising->count += 1;
            rising->sizeX = std::min(rising->sizeX + 0.2f, 2.0f);
            rising->sizeY = std::min(rising->sizeY + 0.2f, 2.0f);
            rising->ids->Add(id);
            director->ChangeBubblesInFlight(1);
            return;
        }

        const char16_t* spriteName = kSpriteOther;
        if (Is(kind, Character::kTechPoint) || Is(kind, Character::kEnginePoint))
            spriteName = kSpriteTech;
        else if (Is(kind, Character::kDesignPoint))
            spriteName = kSpriteDesign;
        else if (Is(kind, Character::kBugPoint))
            spriteName = kSpriteBug;
        if (!DrawsBubbles())
        {
            // Nothing draws it: the bubble has no path, only the time of its
            // landing, which carries its points.
            LandedFlight landed = TakeLandedFlight();
            mrt::Ref<PointBubbleSprite> sprite = NewSprite(kind, spriteName, landed.flight ? landed.flight->sprite : nullptr);
            // Its looks stay as a drawn bubble's start.
            StartBubble(*sprite, id);
            if (SoundsHeard(director->GetCompany().Get()) && sound)
                sound->PlayKindSound(kind, false);
            if (kind)
                activeBubbles->Set(kind, sprite);
            director->ChangeBubblesInFlight(1);
            std::shared_ptr<QuietFlight> flight = landed.flight ? std::move(landed.flight) : std::make_shared<QuietFlight>();
            flight->sprite = sprite.Get();
            flight->view = mrt::Ref<CharacterView>(this);
            flight->stamp = stamp;
            flight->kind = kind;
            const double rise = lifetime * 0.5;
            if (landed.timer && landed.timer->KeepTimeAgain())
            {
                // The same lengths added in the same order as a new clock's.
                landed.timer->Wait(delay)->Wait(rise)->CallAgain(0)->Wait(rise)->CallAgain(1);
                return;
            }
            FlightTimer(sprite, delay, rise)
                ->Call([flight](GameTimeScheduler*) {
                    // Later points of the kind start a bubble of their own.
                    if (flight->kind && flight->view)
                        ForgetRising(flight->view->activeBubbles.Get(), flight->kind, flight->sprite);
                })
                ->Wait(rise)
                ->Call([flight](GameTimeScheduler* timer) {
                    const mrt::Ref<CharacterView> view = std::move(flight->view);
                    if (!view)
                        return;
                    view->LandPoint(flight->sprite, flight->stamp);
                    flight->sprite->ApplyState(nullptr);
                    flight->kind = nullptr;
                    view->m_LandedFlights.push_back({mrt::RefTo(timer), flight});
                });
            return;
        }

        const BubblePath path = DrawBubblePath(id);
        const double figureX = workFigure ? workFigure->GetLocalX() : 0;
        const double figureY = workFigure ? workFigure->GetLocalY() : 0;
        const double startX = AnchorX() + figureX + 10 * path.dx * path.sign;
        const double startY = AnchorY() + figureY - 20 * path.dy;

        mrt::Ref<PointBubbleSprite> sprite = NewSprite(kind, spriteName);
        sprite->x = startX;
        sprite->y = startY;
        StartBubble(*sprite, id);
        if (SoundsHeard(director->GetCompany().Get()) && sound)
            sound->PlayKindSound(kind, false);
        if (kind)
            activeBubbles->Set(kind, sprite);
        director->ChangeBubblesInFlight(1);

        const double targetX = (pointsDisplay ? pointsDisplay->GetCounterX(kind) : 0) / CanvasScale();
        const double targetY = (pointsDisplay ? pointsDisplay->GetCounterY(kind) : 0) / CanvasScale();

        mrt::Ref<TweenTarget> target = sprite;
        mrt::Ref<CharacterView> self(this);
        mrt::Ref<TweenState> top = State();
        top->Y = AnchorY() + figureY + 80 + 20 * path.rise;
        // The fifth channel tells how far the bubble has left its figure
        // for the counter: 0 while it rises, 1 at the counter.
        mrt::Ref<TweenState> counter = State();
        counter->X = targetX;
        counter->Y = targetY;
        counter->Extra = 1;
        mrt::Ref<TweenState> from = State();
        from->X = startX;
        from->Y = startY;
        from->Extra = 0;
        mrt::Ref<GameTimeScheduler> motion = mrt::New<GameTimeScheduler>(target, from);
        // The flight ends at a counter on the screen, so the motion's x follows its steps.
        motion->FreezeScreenOffset();
        PointBubbleSprite* raw = sprite.Get();
        mrt::Ref<mrt::String> kindKey = kind;
        motion->Wait(delay)
            ->MoveTo(top, EasingRegistry::BackOut(), lifetime * 0.5)
            ->Call([self, kindKey, raw](GameTimeScheduler*) {
                // Later points of the kind start a bubble of their own.
                if (kindKey)
                    ForgetRising(self->activeBubbles.Get(), kindKey, raw);
            })
            ->MoveTo(counter, EasingRegistry::QuadraticIn(), lifetime * 0.5)
            ->Call([self, raw, stamp](GameTimeScheduler*) { self->LandPoint(raw, stamp); });
        FadeAndShrink(target, raw, delay, lifetime, lifetime * 3 / 4);
    }

    void CharacterView::LandPoint(PointBubbleSprite* sprite, double stamp)
    {
        if (stamp != director->GetLoadStamp())
            return;
        const mrt::Ref<mrt::String>& kind = sprite->kind;
        if (pointsDisplay)
            pointsDisplay->Bump(kind);
        const int32_t a = sprite->count;
        mrt::Ref<Company> company = director->GetCompany();
        GameProject* project = company ? company->currentProject.Get() : nullptr;
        if (Is(kind, Character::kTechPoint))
        {
            if (project)
                project->techPoints += a;
            else if (mrt::Ref<ContractWork> contract = director->GetContractWork())
                contract->techToDeliver -= a;
        }
        else if (Is(kind, Character::kDesignPoint))
        {
            if (project)
                project->designPoints += a;
            else if (mrt::Ref<ContractWork> contract = director->GetContractWork())
                contract->designToDeliver -= a;
        }
        else if (Is(kind, Character::kResearchPoint))
        {
            if (company)
                company->researchPoints += a;
        }
        else if (Is(kind, Character::kEnginePoint))
            director->DeliverEnginePoints(model.Get(), a);
        else if (Is(kind, Character::kBugPoint))
        {
            if (project)
                project->bugs += a;
        }
        if (SoundsHeard(company.Get()) && sound)
            sound->PlayKindSound(kind, true);
        if (pointsDisplay)
            pointsDisplay->Refresh();
        for (int32_t i = 0; i < sprite->ids->Count(); ++i)
        {
            model->RemovePendingPoint((*sprite->ids)[i]);
            director->ChangeBubblesInFlight(-1);
        }
        if (Is(kind, Character::kResearchPoint))
            if (const mrt::Ref<ResearchItem> stage = director->GetCurrentStage(); stage && !Is(stage->Id, Character::kBugFixStageId))
                if (const mrt::Ref<ITutorialHints> tutorial = IRootServices::Running()->GetTutorial())
                    tutorial->OnResearchPointsLanded();
    }

    void CharacterView::ShowBugFixedBubble(int32_t id, double lifetime, double delay)
    {
        const double stamp = director->GetLoadStamp();
        MarkCarried(id, stamp);
        if (!DrawsBubbles())
        {
            mrt::Ref<PointBubbleSprite> sprite = NewSprite(mrt::Str(Character::kBugFixedPoint), kSpriteBug);
            StartBubble(*sprite, id);
            director->ChangeBubblesInFlight(1);
            mrt::Ref<CharacterView> self(this);
            PointBubbleSprite* raw = sprite.Get();
            FlightTimer(sprite, delay, lifetime * 0.5)
                ->Call([self, raw, id, stamp, sprite](GameTimeScheduler*) {
                    self->LandBugFixed(raw, id, stamp);
                    sprite->ApplyState(nullptr);
                });
            return;
        }
        const BubblePath path = DrawBubblePath(id);
        mrt::Ref<PointBubbleSprite> sprite = NewSprite(mrt::Str(Character::kBugFixedPoint), kSpriteBug);
        sprite->x = AnchorX() + 10 * path.dx * path.sign;
        sprite->y = AnchorY() - 40 - 20 * path.dy;
        StartBubble(*sprite, id);
        director->ChangeBubblesInFlight(1);

        mrt::Ref<TweenTarget> target = sprite;
        mrt::Ref<CharacterView> self(this);
        PointBubbleSprite* raw = sprite.Get();
        mrt::Ref<TweenState> top = State();
        top->Y = AnchorY() + 80 + 60 * path.rise;
        mrt::Ref<GameTimeScheduler> motion = mrt::New<GameTimeScheduler>(target, nullptr);
        motion->Wait(delay)
            ->MoveTo(top, EasingRegistry::BackOut(), lifetime * 0.5)
            ->Call([self, raw, id, stamp](GameTimeScheduler*) { self->LandBugFixed(raw, id, stamp); });
        FadeAndShrink(target, raw, delay, lifetime, lifetime / 4);
    }

    void CharacterView::LandBugFixed(PointBubbleSprite*, int32_t id, double stamp)
    {
        if (stamp != director->GetLoadStamp())
            return;
        director->RemoveBugs(1);
        if (pointsDisplay)
            pointsDisplay->Refresh();
        if (SoundsHeard(director->GetCompany().Get()) && sound)
            sound->Play(mrt::Str(kBugFixedLandSound), 0.2);
        model->RemovePendingPoint(id);
        director->ChangeBubblesInFlight(-1);
        if (pointsDisplay)
        {
            // Made once, as the other kinds' texts are: the display knows a text it has counted before.
            static const auto* s_BugFixed = new mrt::Ref<mrt::String>(mrt::Str(Character::kBugFixedPoint));
            pointsDisplay->Bump(*s_BugFixed);
        }
    }

    void CharacterView::ShowSkillGains(const mrt::Ref<mrt::List<mrt::Ref<SkillGain>>>& gains)
    {
        if (!gains)
            return;
        const double stamp = director->GetLoadStamp();
        mrt::Ref<CharacterView> self(this);
        for (int32_t i = 0; i < gains->Count(); ++i)
        {
            mrt::Ref<SkillGain> gain = (*gains)[i];
            gain->carriedUnder = stamp;
            double skill = 0;
            if (Is(gain->kind, Character::kTechPoint))
                skill = model->techSkill;
            else if (Is(gain->kind, Character::kDesignPoint))
                skill = model->designSkill;
            else if (Is(gain->kind, Character::kResearchPoint))
                skill = model->researchSkill;
            else if (Is(gain->kind, Character::kSpeedPoint))
                skill = model->speedSkill;
            gain->previousValue = std::floor(skill * 500);

            mrt::Ref<PointBubbleSprite> sprite = NewSprite(gain->kind, kSpriteSkill);
            sprite->x = AnchorX();
            sprite->y = AnchorY() + 80;
            sprite->alpha = 0;
            mrt::Ref<TweenState> atFigure = State();
            atFigure->Y = AnchorY();
            atFigure->Alpha = 1;
            mrt::Ref<GameTimeScheduler> seq = mrt::New<GameTimeScheduler>(mrt::Ref<TweenTarget>(sprite), nullptr);
            GameTimeScheduler* rawSeq = seq.Get();
            PointBubbleSprite* raw = sprite.Get();
            // A gain in flight is shown again by a view made while it flies
            // (after an office move): only its first landing raises the skill.
            const bool inFlight = model->IsGainInFlight(gain.Get());
            seq->Wait(200)->MoveTo(atFigure, EasingRegistry::QuadraticIn(), 500)->Call([self, gain, stamp, rawSeq, raw, inFlight](GameTimeScheduler*) {
                if (stamp == self->director->GetLoadStamp() && (!inFlight || self->model->IsGainInFlight(gain.Get())))
                    self->model->ApplySkillGain(gain);
                self->pointTweens->Remove(mrt::Ref<GameTimeScheduler>(rawSeq));
                raw->ApplyState(nullptr);
            });
            pointTweens->Add(seq);
        }
        gainSequence = mrt::New<GainSequenceRecord>();
        gainSequence->time = director->GetGameTimeMs();
        gainSequence->gains = gains;
    }

    namespace
    {
        uintptr_t AddressOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }

        // The figure as a single part, for calls that need not go through its table.
        ActivityFigure* AsPart(CharacterViewBase* f) { return f->IsGroup() ? nullptr : dynamic_cast<ActivityFigure*>(f); }
    }

    void CharacterView::TakeSteppedFigures()
    {
        // What the lists were taken from: the figures, the attached list and
        // how many figures and parts there are.
        CharacterViewBase* const figures[7] = {deskFigure.Get(),       workFigure.Get(),  breakFigure.Get(), workAltFigure.Get(), idleFigure.Get(),
                                               foregroundFigure.Get(), extraFigure.Get()};
        // Asked every frame: all eight addresses are compared without a
        // branch each (written out, as the compiler keeps a loop of seven),
        // and only the groups' parts are counted.
        const std::array<uintptr_t, 8>& at = m_SteppedFromAt;
        const uintptr_t moved = (AddressOf(figures[0]) ^ at[0]) | (AddressOf(figures[1]) ^ at[1]) | (AddressOf(figures[2]) ^ at[2]) |
                                (AddressOf(figures[3]) ^ at[3]) | (AddressOf(figures[4]) ^ at[4]) | (AddressOf(figures[5]) ^ at[5]) |
                                (AddressOf(figures[6]) ^ at[6]) | (AddressOf(ownedFigures.Get()) ^ at[7]);
        int32_t count = ownedFigures ? ownedFigures->Count() : 0;
        const bool same = moved == 0;
        if (same)
        {
            // The same figures are groups or not as they were when the lists
            // were taken (a group is never null): only their parts are counted again.
            for (uint32_t k = 0; k < m_SteppedGroupCount; ++k)
                count += m_SteppedGroups[k]->parts->Count();
            if (count == m_SteppedCount)
                return;
        }
        RetakeSteppedFigures(figures, same, count);
    }

    void CharacterView::RetakeSteppedFigures(CharacterViewBase* const (&figures)[7], bool same, int32_t count)
    {
        if (!same)
        {
            m_SteppedGroupCount = 0;
            for (size_t i = 0; i < 7; ++i)
                if (CharacterViewBase* f = figures[i]; f && f->IsGroup())
                {
                    CharacterViewGroup* g = static_cast<CharacterViewGroup*>(f);
                    m_SteppedGroups[m_SteppedGroupCount++] = g;
                    count += g->parts->Count();
                }
            for (size_t i = 0; i < 7; ++i)
            {
                m_SteppedFrom[i] = mrt::Ref<mrt::Object>(figures[i]);
                m_SteppedFromAt[i] = AddressOf(figures[i]);
            }
            m_SteppedFrom[7] = mrt::Ref<mrt::Object>(ownedFigures.Get());
            m_SteppedFromAt[7] = AddressOf(ownedFigures.Get());
        }
        m_SteppedCount = count;
        m_SteppedFigures.clear();
        m_ShownFigures.clear();
        if (ownedFigures)
            for (int32_t i = 0; i < ownedFigures->Count(); ++i)
                if (CharacterViewBase* f = (*ownedFigures)[i].Get(); f->StepsMatter())
                    m_SteppedFigures.push_back({f, AsPart(f)});
        ForEachFigure([this](CharacterViewBase* f) {
            if (f->IsGroup())
            {
                CharacterViewGroup* g = static_cast<CharacterViewGroup*>(f);
                for (int32_t i = 0; i < g->parts->Count(); ++i)
                    if (ActivityFigure* part = (*g->parts)[i].Get(); part->StepsMatter())
                        m_ShownFigures.push_back({part, part});
            }
            else if (f->StepsMatter())
                m_ShownFigures.push_back({f, AsPart(f)});
        });
    }

    void CharacterView::Refresh()
    {
        // Parts were attached in draw order; stepping them in that order
        // keeps them in step. A part neither drawn nor listened to (a
        // headless office's body parts behind their leader) is left as it
        // stands: its frames reach no one. The figures stay held by the
        // view while they step, whatever their callbacks do.
        TakeSteppedFigures();
        // By index: a figure's callbacks may take the list again.
        for (size_t i = 0; i < m_SteppedFigures.size(); ++i)
            if (ActivityFigure* part = m_SteppedFigures[i].part)
                part->Update();
            else
                m_SteppedFigures[i].figure->Update();
        if (!bubble)
            return;
        if (model->state == StaffState::Researching && model->assignedItem)
        {
            if (logOnce)
            {
                logger->Log(std::string_view(kProgressLog));
                logOnce = false;
            }
            bubble->SetProgressValue(model->assignedItem->Progress);
        }
        bubble->ShowEfficiency(model->efficiency);
    }

    void CharacterView::RefreshFigures()
    {
        TakeSteppedFigures();
        ShowTakenFigures();
    }

    void CharacterView::ShowTakenFigures()
    {
        for (size_t i = 0; i < m_ShownFigures.size(); ++i)
            if (ActivityFigure* part = m_ShownFigures[i].part)
                part->AdvanceAndShow();
            else
                m_ShownFigures[i].figure->AdvanceAndShow();
    }

    void CharacterView::RefreshAndShowFigures()
    {
        // The refresh takes the lists first. Unless a clip ended while it
        // stepped the figures, nothing but their playback moved since (its
        // bubble's values are only set), so the lists stand as taken.
        const uint64_t ends = ActivityFigure::ClipEnds();
        Refresh();
        if (ActivityFigure::ClipEnds() == ends)
            ShowTakenFigures();
        else
            RefreshFigures();
    }

    void CharacterView::ShowSpeech(const mrt::Ref<mrt::String>& text, double seconds)
    {
        PlaceBubble();
        if (bubble)
            bubble->ShowSpeech(text, seconds);
    }

    mrt::Ref<VezozEngine::Collider2D> CharacterView::GetFigureCollider() { return destroyed ? nullptr : figureCollider.Lock(); }

    void CharacterView::CheckState()
    {
        if (model && model->assignedItem && model->assignedItem->DebugFlag)
            logger->Warning(mrt::Str(kTrainingDebugLog));
    }

    void CharacterView::ShowItemProgress()
    {
        if (!bubble)
            return;
        if (bubble->GetProgressOpacity() >= 1)
        {
            PlaceBubble();
            return;
        }
        bubble->SetProgressOpacity(1);
        mrt::Ref<ResearchItem> item = model->assignedItem;
        if (item && item->IsTraining && trainingCatalog)
        {
            if (mrt::Ref<TrainingDefinition> training = trainingCatalog->FindById(item->Id))
                item->DebugFlag = training->debugFlag;
            if (item->DebugFlag)
                logger->Log(std::string_view(kTrainingDebugLog));
        }
        PlaceBubble();
    }

    void CharacterView::HideItemProgress()
    {
        if (!bubble)
            return;
        bubble->SetProgressOpacity(0);
        int32_t symbol = bubble->GetSymbol();
        if (symbol == 2 || symbol == 3 || symbol == 7)
            bubble->SetSymbol(0);
    }

    void CharacterView::PlayDevelopmentCue()
    {
        if (officeLayout)
            officeLayout->PlayDevelopmentCue();
    }

    void CharacterView::ReshowTraining()
    {
        mrt::Ref<ResearchItem> item = model->assignedItem;
        if (!item || !item->DebugFlag)
            return;
        if (gainSequence && gainSequence->gains)
        {
            logger->Log(std::string_view(kReshowLog));
            ShowSkillGains(gainSequence->gains);
        }
        else
            logger->Log(std::string_view(kReshowNothingLog));
    }

    void CharacterView::ShowPendingPoints()
    {
        // Only what no bubble carries: after a load all of it; after an
        // office move none, as the old view's bubbles fly on and land.
        const double stamp = director->GetLoadStamp();
        // A copy: landing bubbles take their points off the list.
        std::vector<mrt::Ref<PendingPoint>> points;
        for (int32_t i = 0; i < model->pendingPoints->Count(); ++i)
            if (const mrt::Ref<PendingPoint>& p = (*model->pendingPoints)[i]; p && !p->IsCarriedUnder(stamp))
                points.push_back(p);
        for (const mrt::Ref<PendingPoint>& p : points)
        {
            if (Is(p->kind, Character::kBugFixedPoint))
                ShowBugFixedBubble(p->pointId, p->lifetime, p->delay);
            else
                ShowPointBubble(p->pointId, p->kind, p->lifetime, p->delay);
        }
        // The skill gains still on their way fly again from their start.
        if (model->gainsInFlight && model->gainsInFlight->Count() > 0)
        {
            auto gains = mrt::New<mrt::List<mrt::Ref<SkillGain>>>();
            for (const mrt::Ref<SkillGain>& g : *model->gainsInFlight)
                if (g && !g->IsCarriedUnder(stamp))
                    gains->Add(g);
            if (gains->Count() > 0)
                ShowSkillGains(gains);
        }
    }

    mrt::Ref<CharacterViewFigures> CharacterView::GetFigureState()
    {
        mrt::Ref<CharacterViewFigures> s = mrt::New<CharacterViewFigures>();
        auto state = [](CharacterViewBase* f) { return f ? f->GetState() : nullptr; };
        s->workAlt = state(workAltFigure.Get());
        s->foreground = state(foregroundFigure.Get());
        s->extra = state(extraFigure.Get());
        s->desk = state(deskFigure.Get());
        s->idle = state(idleFigure.Get());
        s->breakPose = state(breakFigure.Get());
        s->work = state(workFigure.Get());
        if (model->state == StaffState::Researching)
            s->gainSequence = gainSequence;
        s->symbol = bubble ? bubble->GetSymbol() : 0;
        return s;
    }

    void CharacterView::ApplyFigureState(const mrt::Ref<CharacterViewFigures>& s)
    {
        if (!s)
            return;
        auto apply = [](CharacterViewBase* f, const mrt::Ref<ActivityFigureState>& st) {
            if (f && st)
                f->SetState(st);
        };
        apply(workAltFigure.Get(), s->workAlt);
        apply(foregroundFigure.Get(), s->foreground);
        apply(extraFigure.Get(), s->extra);
        apply(deskFigure.Get(), s->desk);
        apply(idleFigure.Get(), s->idle);
        apply(breakFigure.Get(), s->breakPose);
        apply(workFigure.Get(), s->work);
        if (s->gainSequence)
            gainSequence = s->gainSequence;
        if (bubble)
            bubble->SetSymbol(s->symbol);
    }

    void CharacterView::Destroy()
    {
        destroyed = true;
        ForEachFigure([](CharacterViewBase* f) { f->Destroy(); });
        if (bubble)
            bubble->Destroy();
    }

    void CharacterView::Bind(mrt::ClassBuilder<CharacterView>& c)
    {
        using injection::InjectAttribute;
        c.Field("figureFactory", &CharacterView::figureFactory).Attr<InjectAttribute>();
        c.Field("container", &CharacterView::container).Attr<InjectAttribute>();
        c.Field("prefabFactory", &CharacterView::prefabFactory).Attr<InjectAttribute>();
        c.Field("assets", &CharacterView::assets).Attr<InjectAttribute>();
        c.Field("director", &CharacterView::director).Attr<InjectAttribute>();
        c.Field("trainingCatalog", &CharacterView::trainingCatalog).Attr<InjectAttribute>();
        c.Field("sound", &CharacterView::sound).Attr<InjectAttribute>();
        c.Field("pointsDisplay", &CharacterView::pointsDisplay).Attr<InjectAttribute>();
        c.Field("settings", &CharacterView::settings).Attr<InjectAttribute>();
        c.Field("officeLayout", &CharacterView::officeLayout).Attr<InjectAttribute>();
        c.Field("bubbleFactory", &CharacterView::bubbleFactory).Attr<InjectAttribute>();
        c.Field("bubbleLayer", &CharacterView::bubbleLayer).Attr<InjectAttribute>();
        c.Field("model", &CharacterView::model);
        c.Field("animationSpeed", &CharacterView::animationSpeed);
        c.Field("mergeStamp", &CharacterView::mergeStamp);
        c.Field("logOnce", &CharacterView::logOnce);
    }

    void RegisterCharacterViewClasses(mrt::Assembly& a)
    {
        a.Register<GainSequenceRecord>("Game", "GainSequenceRecord");
        a.Register<CharacterViewFigures>("Game", "CharacterViewFigures");
        RegisterPointBubbleSpriteClasses(a);
        a.Register<CharacterView>("Game", "CharacterView");
        a.Register<CharacterView::Factory>("Game", "CharacterView/Factory");
    }
}
