#pragma once

// The side rooms of the headquarters as their workers see them: where each
// workplace is, the lamp of a workplace lit while its worker is in, and the
// points rising over the workers. A point is an icon of the office's point
// icons that grows, fades in, rises and fades out on game time.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/core/GameTimeScheduler.h"
#include "game/model/staff/OfficeSeams.h"
#include "game/ui/office/PointIcons.h"
#include "managed/engine/Math/Vector.h"

namespace Game
{
    class LabRooms;
    class LabWalker;
    class OfficeView;

    // One rising point: its offset from the figure's canvas point is what
    // the sequences move, the figure's place is read again at every step so
    // the point stays over its worker while the camera moves.
    class LabPointSymbol final : public TweenTarget
    {
        MRT_CLASS(LabPointSymbol, TweenTarget)
    public:
        // Its icon while it rises.
        PointIcon icon;
        mrt::WeakRef<LabRooms> owner;
        int32_t labKind = 0;
        int32_t slot = 0;
        bool inUse = false;

        void ApplyState(TweenState* state) override;
        void Draw();

        static void Bind(mrt::ClassBuilder<LabPointSymbol>&) {}

    protected:
        // Its fade is over: the icon goes back to the pool.
        void OnCleared() override;
    };

    class LabRooms final : public ILabOffice
    {
        MRT_CLASS(LabRooms, ILabOffice)
    public:
        // The flight of a point, in game milliseconds.
        static constexpr double kRiseMs = 600;
        static constexpr double kFadeMs = 150;
        static constexpr double kHoldMs = 300;
        static constexpr double kGrowMs = 300;
        // The point starts this far over the figure's feet (world units).
        static constexpr float kSymbolHeight = 1.2f;

        mrt::Ref<OfficeView> office;
        // Where the worker of a workplace stands now; the workplace itself
        // where none is given.
        mrt::Function<bool(int32_t labKind, int32_t slot, VezozEngine::Vector3& at)> figurePlace;

        void GetSlotPosition(int32_t labKind, int32_t slot, double& x, double& y) override;
        void SetRoomElement(int32_t labKind, int32_t slot, bool on) override;
        void ShowPointSymbol(const mrt::Ref<mrt::String>& icon, int32_t labKind, int32_t slot, double dx, double dy, double rise) override;

        // Where a worker's walk has brought it: its legs' paths walked one
        // after the other, the walker's progress the share of the whole
        // way. False where the scene lacks a path of its legs.
        bool WalkPoint(const LabWalker& walker, VezozEngine::Vector3& at);
        // The canvas point over the worker of the workplace.
        bool CanvasPoint(int32_t labKind, int32_t slot, VezozEngine::Vector2& at);
        void ReturnSymbol(LabPointSymbol* symbol);
        // Icons made so far (each kept for the next points).
        int32_t get_SymbolsMade() const { return icons.Made(); }
        // Points rising now.
        int32_t get_SymbolsInFlight() const { return icons.InFlight(); }
        // Hides every point in flight and drops the kept icons (the office is built again).
        void Clear();

        static int32_t RoomOf(int32_t labKind) { return labKind == 0 ? 0 : 2; }
        static void Bind(mrt::ClassBuilder<LabRooms>&) {}

    private:
        PointIconPool icons;
        std::vector<mrt::Ref<LabPointSymbol>> rising;
        std::vector<VezozEngine::Vector3> walkScratch;
    };

    void RegisterLabRoomsClasses(mrt::Assembly& assembly);
}
