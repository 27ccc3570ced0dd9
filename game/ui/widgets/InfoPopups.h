#pragma once

// Two small popups that only show localized text and close again: one with
// the panels' three shared captions, one whose message follows the
// company's extra-command option. Both stay subscribed to language changes
// while hidden, once each however often they show.

#include <cstdint>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/DisplayWidgets.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    class AppRoot;
    class IGameSession;
    class ISoundService;

    // The panels' shared texts: 0, 1 and 2 localized, any other index empty.
    class SharedTexts final : public mrt::Object
    {
        MRT_CLASS(SharedTexts, mrt::Object)
    public:
        static mrt::Ref<mrt::String> Get(int32_t index);
        static void Bind(mrt::ClassBuilder<SharedTexts>&) {}
    };

    class InfoPopup final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(InfoPopup, TallowinCommonCore::CommonBehaviour)
    public:
        // Unset, the running root and its sound.
        mrt::Ref<AppRoot> appRoot;
        mrt::Ref<ISoundService> sound;
        mrt::Ref<LabelWidget> caption0;
        mrt::Ref<LabelWidget> caption1;
        mrt::Ref<LabelWidget> caption2;
        mrt::Ref<ButtonWidget> closeButton;
        mrt::Ref<ButtonWidget> closeButton2;

        void OnEnable();
        void Localize();
        void Close();
        static void Bind(mrt::ClassBuilder<InfoPopup>& c);

    private:
        mrt::Ref<mrt::Action<>> languageHandler;
    };

    class OptionInfoPopup final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(OptionInfoPopup, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<AppRoot> appRoot;
        mrt::Ref<IGameSession> gameDirector;
        mrt::Ref<ISoundService> sound;
        mrt::Ref<LabelWidget> message;
        mrt::Ref<ButtonWidget> closeButton;
        mrt::Ref<ButtonWidget> closeButton2;

        void OnEnable();
        void Start() { Localize(); }
        void Localize();
        void Close();
        static void Bind(mrt::ClassBuilder<OptionInfoPopup>& c);

    private:
        mrt::Ref<mrt::Action<>> languageHandler;
    };

    void RegisterInfoPopupClasses(mrt::Assembly& assembly);
}
