#pragma once

// The flow's way to the development display and the message log without
// knowing them: each operation looks its panel up again and forwards one
// call. A panel that is not registered answers with its do-nothing default.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/flow/PanelServices.h"

namespace Game
{
    class UiFacade final : public mrt::Object
    {
        MRT_CLASS(UiFacade, mrt::Object)
    public:
        static constexpr double kDefaultProgressMs = 400;

        UiFacade() = default;
        explicit UiFacade(mrt::Ref<IPanelHost> panels) : root(std::move(panels)) {}

        // The panel registry.
        mrt::Ref<IPanelHost> root;

        mrt::Ref<IDevelopmentProgressHud> GetDevelopmentHud();
        mrt::Ref<IMessageLogPanel> GetMessageLogPanel();

        void ShowDevelopmentMode() { GetDevelopmentHud()->SetMode(1); }
        void ShowEngineMode() { GetDevelopmentHud()->SetMode(2); }
        void ShowSpecialProjectMode() { GetDevelopmentHud()->SetMode(3); }
        void SetStatusText(const mrt::Ref<mrt::String>& text) { GetDevelopmentHud()->SetStatusText(text); }
        void SetProgress(mrt::Nullable<double> value, bool animate, mrt::Nullable<double> durationMs = {});
        void ShowFullProgress(bool show);
        // Quietly nothing while no display is registered.
        void RefreshCounters();
        PanelPoint GetCounterPosition(const mrt::Ref<mrt::String>& kind) { return GetDevelopmentHud()->GetCounterPosition(kind); }
        void BumpCounter(const mrt::Ref<mrt::String>& kind, mrt::Function<void()> onDone) { GetDevelopmentHud()->BumpCounter(kind, std::move(onDone)); }
        void ShowProjectTitle() { GetDevelopmentHud()->ShowProjectTitle(); }
        void CloseHud() { GetDevelopmentHud()->Close(); }
        void CloseHudAgain() { CloseHud(); }
        void ResetHud() { GetDevelopmentHud()->Reset(); }
        void ResetAfterResult() { ResetHud(); }
        void SetMessageCounter(int32_t value) { GetMessageLogPanel()->SetCounter(value); }
        void RefreshMarkerPosition() { GetMessageLogPanel()->RefreshMarkerPosition(); }

        static void Bind(mrt::ClassBuilder<UiFacade>& c);

    private:
        // Both panels are asked for every tick.
        template <class T> mrt::Ref<T> PanelOf(KeptPanel<T>& kept);
        KeptPanel<IDevelopmentProgressHud> m_Hud;
        KeptPanel<IMessageLogPanel> m_MessageLog;
    };

    void RegisterUiFacadeClasses(mrt::Assembly& assembly);
}
