#pragma once

// The line of the company's current hint: its text and one of four looks
// by the hint's kind (a picture, two plain badges, a labelled and coloured
// category). Its info button opens a bubble that closes by itself after
// infoSeconds of game time; a tap while it is open changes nothing.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/FadingWidget.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Color.h"

namespace TallowinCommonCore
{
    class Logger;
}
namespace VezozEngine
{
    class Behaviour;
    namespace TextMesh
    {
        class MTX_TextBase;
    }
}

namespace Game
{
    class ISpriteLookup;

    // What a hint entry shows: the kind (one of the four kind texts), the
    // picture's name, the text and the category.
    class HintEntryRecord final : public mrt::Object
    {
        MRT_CLASS(HintEntryRecord, mrt::Object)
    public:
        mrt::Ref<mrt::String> kind;
        mrt::Ref<mrt::String> pictureName;
        mrt::Ref<mrt::String> text;
        mrt::Ref<mrt::String> category;
        static void Bind(mrt::ClassBuilder<HintEntryRecord>& c);
    };

    class HintEntry final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(HintEntry, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<ISpriteLookup> assets;
        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<VezozEngine::Behaviour> coroutineHost;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> text;
        mrt::Ref<ButtonWidget> iconVariant;
        mrt::Ref<VezozEngine::Behaviour> badgeVariantA;
        mrt::Ref<VezozEngine::Behaviour> badgeVariantB;
        mrt::Ref<ButtonWidget> categoryVariant;
        mrt::Ref<FadingWidget> infoBubble;
        mrt::Ref<ButtonWidget> infoButton;
        float infoSeconds = 3.0f;
        mrt::Ref<HintEntryRecord> record;
        // The running bubble timer, by its number; 0 while none runs.
        int32_t infoRoutine = 0;

        const mrt::Ref<HintEntryRecord>& get_Record() const { return record; }
        void SetRecord(const mrt::Ref<HintEntryRecord>& value);
        void Fill(const mrt::Ref<HintEntryRecord>& value);
        void ShowInfo();
        void SelectVariant(const mrt::Ref<VezozEngine::Component>& chosen);
        // The colour of one of the three categories; any other is logged
        // and gets the default colour.
        VezozEngine::Color CategoryColour(const mrt::Ref<mrt::String>& category);

        void Start();
        // A timer cut short by the disable would leave the bubble up for
        // good and refuse every later tap: the bubble closes with it.
        void OnDisable();

        static void Bind(mrt::ClassBuilder<HintEntry>& c);

    private:
        mrt::Ref<TallowinCommonCore::Logger> Log();
        int32_t lastRoutine = 0;
    };

    void RegisterHintEntryClasses(mrt::Assembly& assembly);
}
