#pragma once

// The saved form of a lab worker, kept in the company's lab lists.

#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    // Fractional work points carried from one tick to the next.
    class LabPointAccumulator final : public mrt::Object
    {
        MRT_CLASS(LabPointAccumulator, mrt::Object)
    public:
        double Value = 0;
        static void Bind(mrt::ClassBuilder<LabPointAccumulator>& c) { c.Field("Value", &LabPointAccumulator::Value); }
    };

    // Where a worker's walk along its path stands.
    class LabWalkerState final : public mrt::Object
    {
        MRT_CLASS(LabWalkerState, mrt::Object)
    public:
        double Progress = 0;
        double Intensity = 0;
        static void Bind(mrt::ClassBuilder<LabWalkerState>& c)
        {
            c.Field("Progress", &LabWalkerState::Progress);
            c.Field("Intensity", &LabWalkerState::Intensity);
        }
    };

    class LabWorkerData final : public mrt::Object
    {
        MRT_CLASS(LabWorkerData, mrt::Object)
    public:
        double Visibility = 0;
        double Activity = 0;
        mrt::Nullable<float> BarAlpha;
        int32_t Slot = 0;
        double BarValue = 0;
        mrt::Ref<LabPointAccumulator> Accumulator;
        mrt::Ref<LabWalkerState> WalkerState;
        int32_t LabKind = 0;
        static void Bind(mrt::ClassBuilder<LabWorkerData>& c)
        {
            c.Field("Visibility", &LabWorkerData::Visibility);
            c.Field("Activity", &LabWorkerData::Activity);
            c.Field("BarAlpha", &LabWorkerData::BarAlpha);
            c.Field("Slot", &LabWorkerData::Slot);
            c.Field("BarValue", &LabWorkerData::BarValue);
            c.Field("Accumulator", &LabWorkerData::Accumulator);
            c.Field("WalkerState", &LabWorkerData::WalkerState);
            c.Field("LabKind", &LabWorkerData::LabKind);
        }
    };

    // What sits in a lab list at run time and is saved as its record.
    class ILabWorkerRecord : public mrt::Object
    {
        MRT_CLASS(ILabWorkerRecord, mrt::Object)
    public:
        virtual mrt::Ref<LabWorkerData> ToSaveData() = 0;
    };

    inline void RegisterLabWorkerDataClasses(mrt::Assembly& a)
    {
        a.Register<LabPointAccumulator>("Game", "LabPointAccumulator");
        a.Register<LabWalkerState>("Game", "LabWalkerState");
        a.Register<LabWorkerData>("Game", "LabWorkerData");
        a.Register<ILabWorkerRecord>("Game", "ILabWorkerRecord").Abstract();
    }
}
