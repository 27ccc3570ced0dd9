#pragma once

// The price of an offer: a cash line and a points line, each hidden at zero,
// written in the short number form and coloured when the company cannot pay
// it. Confirming anyway answers false and makes the display of what is
// missing blink and shake: cash at once, points at once or, after a cash
// signal, a quarter second later.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Color.h"

namespace TallowinCommonCore
{
    class Logger;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class AppRoot;
    class IPanelHost;
    class GameConfig;
    class IGameSession;

    class PriceLabel : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(PriceLabel, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> text;
        // Non-empty: the amount goes through the localized price pattern.
        mrt::Ref<mrt::String> formatSwitch;

        // The start-up message; later colour changes are not picked up.
        void CacheColour();
        // A label whose colour was read before it started keeps that colour.
        void Start()
        {
            if (!colourCached)
                CacheColour();
        }
        void SetText(const mrt::Ref<mrt::String>& value);
        void SetColour(const VezozEngine::Color& colour);
        // Read from the text at the first ask when the label has not started
        // yet (a row filled right after it was copied).
        VezozEngine::Color get_BaseColour();

        static void Bind(mrt::ClassBuilder<PriceLabel>& c);

    private:
        VezozEngine::Color baseColour;
        bool colourCached = false;
    };

    class PriceTag : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(PriceTag, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr float kPointsSignalDelay = 0.25f;

        PriceTag();

        // Unset: the handed root's, else the running game's.
        mrt::Ref<GameConfig> assets;
        mrt::Ref<IGameSession> director;
        mrt::Ref<AppRoot> appRoot;
        mrt::Ref<TallowinCommonCore::Logger> logger;

        mrt::Ref<PriceLabel> cashLabel;
        mrt::Ref<PriceLabel> pointsLabel;
        bool useConfigColour = true;
        VezozEngine::Color shortColour{1.0f, 0.0f, 0.0f, 1.0f};

        void SetCosts(double cash, double points);
        void SetCost(int32_t index, double amount);
        // 0 is cash, 1 points; any other index is never affordable.
        bool IsAffordable(int32_t index, double amount);
        // Any index but 0 and 1 is logged and gives none.
        mrt::Ref<PriceLabel> GetLabel(int32_t index);
        bool CheckAffordable(double cash, double points);

        static void Bind(mrt::ClassBuilder<PriceTag>& c);

    private:
        mrt::Ref<GameConfig> Assets() const;
        mrt::Ref<IPanelHost> Panels() const;
    };

    void RegisterPriceTagClasses(mrt::Assembly& assembly);
}
