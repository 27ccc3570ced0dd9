#pragma once

// The office around the staff views: the bubble widget and its factory, the
// points display, the lab rooms and the office's sounds.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    class Character;

    // The bubble widget above a staff member, beyond its symbol.
    class ISymbolBubbleWidget : public ISymbolBubble
    {
        MRT_CLASS(ISymbolBubbleWidget, ISymbolBubble)
    public:
        int32_t GetSymbol() override { return 0; }
        void SetSymbol(int32_t) override {}
        virtual void ShowSpeech(const mrt::Ref<mrt::String>& /*text*/, double /*seconds*/) {}
        virtual void SetAnchoredPosition(double /*x*/, double /*y*/) {}
        virtual void SetEfficiencyColor(double /*efficiency*/) {}
        // The two bars: opacity and value.
        virtual void SetProgressOpacity(double /*opacity*/) {}
        virtual double GetProgressOpacity() { return 0; }
        virtual void SetProgressValue(double /*value*/) {}
        virtual void SetEfficiencyOpacity(double /*opacity*/) {}
        virtual double GetEfficiencyOpacity() { return 0; }
        virtual void SetEfficiencyValue(double /*value*/) {}
        // The efficiency bar after a change or a refresh: its value, its
        // colour and its opacity (shown only below full efficiency), set in
        // that order.
        virtual void ShowEfficiency(double efficiency)
        {
            SetEfficiencyValue(efficiency);
            SetEfficiencyColor(efficiency);
            SetEfficiencyOpacity(efficiency < 1 ? 1 : 0);
        }
        virtual void Destroy() {}
    };

    class ISymbolBubbleFactory : public mrt::Object
    {
        MRT_CLASS(ISymbolBubbleFactory, mrt::Object)
    public:
        virtual mrt::Ref<ISymbolBubbleWidget> Create(Character* /*character*/) { return nullptr; }
    };

    // The game's point counters on screen.
    class IPointsDisplay : public mrt::Object
    {
        MRT_CLASS(IPointsDisplay, mrt::Object)
    public:
        virtual double GetCounterX(const mrt::Ref<mrt::String>& /*kind*/) { return 0; }
        virtual double GetCounterY(const mrt::Ref<mrt::String>& /*kind*/) { return 0; }
        virtual void Bump(const mrt::Ref<mrt::String>& /*kind*/) {}
        virtual void Refresh() {}
    };

    // A sound of a point kind, on emission or landing, and the office's
    // other sounds by name.
    // The lab rooms of the office scene, as the lab workers see them.
    class ILabOffice : public mrt::Object
    {
        MRT_CLASS(ILabOffice, mrt::Object)
    public:
        // Where a lab's workplace is.
        virtual void GetSlotPosition(int32_t /*labKind*/, int32_t slot, double& x, double& y)
        {
            x = slot;
            y = 0;
        }
        // A workplace's room element (a lamp, a screen) on or off.
        virtual void SetRoomElement(int32_t /*labKind*/, int32_t /*slot*/, bool /*on*/) {}
        // A point rising over the worker at a lab's workplace: its icon, its
        // start beside the figure (canvas units) and how far it rises.
        virtual void ShowPointSymbol(const mrt::Ref<mrt::String>& /*icon*/, int32_t /*labKind*/, int32_t /*slot*/, double /*dx*/, double /*dy*/,
                                     double /*rise*/)
        {
        }
    };

    class IOfficeSound : public mrt::Object
    {
        MRT_CLASS(IOfficeSound, mrt::Object)
    public:
        virtual void PlayKindSound(const mrt::Ref<mrt::String>& /*kind*/, bool /*landing*/) {}
        virtual void Play(const mrt::Ref<mrt::String>& /*name*/, double /*volume*/) {}
    };

    void RegisterOfficeViewClasses(mrt::Assembly& assembly);
}
