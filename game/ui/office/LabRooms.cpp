/*
 * Connects lab workers to the office scene: it finds workplaces, lights their lamps, places
 * walkers along waypoint paths and flies point icons over the figures. ShowPointSymbol takes an
 * icon from the pool and starts three sequences on one symbol, whose steps arrive in ApplyState
 * and redraw it through CanvasPoint. The end of the fade leads through OnCleared to ReturnSymbol,
 * which gives the icon back. Without a living office these calls do nothing or report failure.
 */
#include "game/ui/office/LabRooms.h"

#include "game/flow/LabWorker.h"
#include "game/foundation/core/EasingRegistry.h"
#include "game/ui/GameUiController.h"
#include "game/ui/office/OfficeLayout.h"
#include "game/ui/office/OfficeView.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        // Asks the engine's own comparison instead of testing the reference itself.
        bool LabRoomsAlive(const mrt::Ref<VE::Object>& o) { return VE::Object::op_Inequality(o, nullptr); }

        mrt::Ref<TweenState> LabRoomsState() { return mrt::New<TweenState>(); }

        // The points' gold, the colour of the display's point counters.
        const VE::Color kLabPointColour(1.0f, 0.84f, 0.32f, 0.0f);
    }

    void LabPointSymbol::ApplyState(TweenState* state)
    {
        // The base goes first so that Draw sees the new offsets, scale and alpha. A null state,
        // which ends the fade, draws nothing.
        TweenTarget::ApplyState(state);
        if (state)
            Draw();
    }

    void LabPointSymbol::Draw()
    {
        // The link to the rooms is weak, so a symbol that outlives them finds no owner here and
        // stops drawing.
        const mrt::Ref<LabRooms> rooms = owner.Lock();
        if (!inUse || !rooms || !icon)
            return;
        VE::Vector2 at;
        // The offset is added on the canvas, after the figure's world position has been converted.
        // If no canvas point is found, the icon stays where it was.
        if (rooms->CanvasPoint(labKind, slot, at))
            icon.Place(VE::Vector2(at.x + static_cast<float>(x), at.y + static_cast<float>(y)), static_cast<float>(scaleX),
                       static_cast<float>(scaleY), static_cast<float>(alpha));
    }

    void LabPointSymbol::OnCleared()
    {
        if (const mrt::Ref<LabRooms> rooms = owner.Lock())
            rooms->ReturnSymbol(this);
    }

    void LabRooms::GetSlotPosition(int32_t labKind, int32_t slot, double& x, double& y)
    {
        // Cleared first, so a caller gets 0, 0 rather than leftovers when there is no office.
        x = 0;
        y = 0;
        if (!LabRoomsAlive(office))
            return;
        const VE::Vector2 at = office->GetSeatPosition(RoomOf(labKind), slot);
        x = at.x;
        y = at.y;
    }

    void LabRooms::SetRoomElement(int32_t labKind, int32_t slot, bool on)
    {
        if (!LabRoomsAlive(office))
            return;
        const mrt::Ref<OfficeLayout> layout = office->GetCurrentLayout();
        mrt::Ref<OfficeRoom> room;
        if (LabRoomsAlive(layout) && layout->TryGetRoom(RoomOf(labKind), room) && LabRoomsAlive(room))
            room->SetSlotElement(slot, on);
    }

    bool LabRooms::WalkPoint(const LabWalker& walker, VE::Vector3& at)
    {
        // On each false return the caller's point is left untouched.
        if (!LabRoomsAlive(office) || !office->waypointPaths || walker.Legs.empty())
            return false;
        // The waypoints of every leg, a joint shared by two legs once.
        std::vector<VE::Vector3>& points = walkScratch;
        // The buffer is a member so that its memory is reused from call to call; its contents
        // matter only within one call.
        points.clear();
        for (const LabWalker::Leg& leg : walker.Legs)
        {
            if (leg.path < 0 || leg.path >= office->waypointPaths->Count())
                return false;
            const mrt::Ref<VE::Transform>& path = (*office->waypointPaths)[leg.path];
            if (!LabRoomsAlive(path) || path->get_childCount() == 0)
                return false;
            for (int32_t i = 0; i < path->get_childCount(); ++i)
            {
                const VE::Vector3 p = path->GetChild(i)->get_position();
                if (points.empty() || VE::Vector3::Distance(points.back(), p) > 1e-4f)
                    points.push_back(p);
            }
        }
        float total = 0;
        for (size_t i = 1; i < points.size(); ++i)
            total += VE::Vector3::Distance(points[i - 1], points[i]);
        // Progress outside 0 to 1 is held at the nearer end of the way.
        const double progress = walker.Progress < 0 ? 0.0 : walker.Progress > 1 ? 1.0 : walker.Progress;
        float left = static_cast<float>(progress) * total;
        // The answer if no stretch matches below: a way of a single point, or a remainder that
        // rounding left over after the last stretch.
        at = points.back();
        for (size_t i = 1; i < points.size(); ++i)
        {
            const float length = VE::Vector3::Distance(points[i - 1], points[i]);
            // With stretches of 4 and 6 and progress 0.5, left starts at 5. The first stretch is
            // too short and leaves 1, so the point lies 1/6 along the second.
            if (left <= length && length > 0)
            {
                at = VE::Vector3::Lerp(points[i - 1], points[i], left / length);
                return true;
            }
            left -= length;
        }
        return true;
    }

    bool LabRooms::CanvasPoint(int32_t labKind, int32_t slot, VE::Vector2& at)
    {
        if (!LabRoomsAlive(office))
            return false;
        VE::Vector3 world;
        // The figure's present place is preferred; the seat stands in when no callback is set or
        // it returns false.
        if (!figurePlace || !figurePlace(labKind, slot, world))
        {
            double x = 0, y = 0;
            GetSlotPosition(labKind, slot, x, y);
            world = VE::Vector3(static_cast<float>(x), static_cast<float>(y), 0);
        }
        world.y += kSymbolHeight;
        at = PointIconPool::CanvasPoint(office.Get(), world);
        return true;
    }

    void LabRooms::ShowPointSymbol(const mrt::Ref<mrt::String>& iconName, int32_t labKind, int32_t slot, double dx, double dy, double rise)
    {
        if (!LabRoomsAlive(office))
            return;
        const mrt::Ref<LabPointSymbol> symbol = mrt::New<LabPointSymbol>();
        symbol->icon = icons.Take(office.Get(), iconName, kLabPointColour);
        // Without an icon nothing has been stored or started yet, so leaving here needs no
        // cleanup.
        if (!symbol->icon)
            return;
        symbol->owner = mrt::Ref<LabRooms>(this);
        symbol->labKind = labKind;
        symbol->slot = slot;
        symbol->inUse = true;
        symbol->x = dx;
        symbol->y = dy;
        symbol->scaleX = symbol->scaleY = 0;
        symbol->alpha = 0;
        // This list holds the symbol while it flies, so that Clear can find it and cancel its
        // sequences.
        rising.push_back(symbol);
        symbol->Draw();

        const mrt::Ref<TweenTarget> target = symbol;
        // It rises from beside the figure to its height over it ...
        // (each sequence starts from its own channels, so none writes another's)
        mrt::Ref<TweenState> low = LabRoomsState();
        low->Y = dy;
        mrt::Ref<TweenState> top = LabRoomsState();
        top->Y = rise;
        mrt::New<GameTimeScheduler>(target, low)->MoveTo(top, EasingRegistry::QuadraticOut(), kRiseMs);
        // ... fades in, holds and fades out, and is then done ...
        mrt::Ref<TweenState> shown = LabRoomsState();
        shown->Alpha = 1;
        mrt::Ref<TweenState> gone = LabRoomsState();
        gone->Alpha = 0;
        LabPointSymbol* raw = symbol.Get();
        // Fade in, hold and fade out take 150 + 300 + 150 = 600 ms, the same as the rise, so both
        // can end in one frame. The closing call passes a null state, which ends the symbol's
        // flight.
        mrt::New<GameTimeScheduler>(target, gone)
            ->MoveTo(shown, nullptr, kFadeMs)
            ->Wait(kHoldMs)
            ->MoveTo(gone, nullptr, kFadeMs)
            ->Call([raw](GameTimeScheduler*) { raw->ApplyState(nullptr); });
        // ... and grows to its size.
        mrt::Ref<TweenState> none = LabRoomsState();
        none->ScaleX = 0;
        none->ScaleY = 0;
        mrt::Ref<TweenState> full = LabRoomsState();
        full->ScaleX = 1;
        full->ScaleY = 1;
        mrt::New<GameTimeScheduler>(target, none)->MoveTo(full, EasingRegistry::BackOut(), kGrowMs);
    }

    void LabRooms::ReturnSymbol(LabPointSymbol* symbol)
    {
        // A symbol already returned is ignored, so its icon cannot go back to the pool twice.
        if (!symbol || !symbol->inUse)
            return;
        // Erasing the entry below may drop the list's reference while the symbol's own OnCleared
        // is still running; this one keeps it alive until the end.
        const mrt::Ref<LabPointSymbol> keep(symbol);
        // Its rise may still end this frame: it no longer draws the icon.
        symbol->inUse = false;
        icons.Return(symbol->icon);
        symbol->icon = {};
        for (size_t i = 0; i < rising.size(); ++i)
            if (rising[i].Get() == symbol)
            {
                rising.erase(rising.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }

    void LabRooms::Clear()
    {
        for (const mrt::Ref<LabPointSymbol>& symbol : rising)
        {
            // The sequences are stopped before the symbols are let go. With inUse off, a late Draw
            // or ReturnSymbol on one of them does nothing.
            GameTimeScheduler::CancelAll(symbol.Get());
            symbol->inUse = false;
            symbol->icon = {};
        }
        rising.clear();
        // The icons are dropped as a whole here, not returned one at a time.
        icons.Clear();
    }

    void RegisterLabRoomsClasses(mrt::Assembly& a)
    {
        a.Register<LabPointSymbol>("Game", "LabPointSymbol");
        a.Register<LabRooms>("Game", "LabRooms");
    }
}
