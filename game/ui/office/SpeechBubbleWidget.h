#pragma once

// The widget above every figure of the office: a speech bubble that pops up
// and goes by itself, the symbol icon, the task and status bars, the level
// bar with its tap target, and the skill popups spawned one at a time from a
// pool. It decides nothing about the simulation; the character, its view and
// the running game set what it shows.

#include <cstdint>

#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/DisplayWidgets.h"
#include "game/model/staff/OfficeSeams.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Color.h"

namespace VezozEngine
{
    class Canvas;
}

namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{
    class ButtonWidget;
    class CameraHolder;
    class Character;
    class CharacterView;
    class IGameSession;
    class IOfficeSound;
    class ISpriteLookup;
    class OfficeView;
    class SkillPopup;
    class SkillPopupRecord;
    class VectorImage;

    // The level bar: a fill bar with an active and an inactive colour. Its
    // two colour setters are retired: each says so once per bar.
    class LevelBar final : public FillBar
    {
        MRT_CLASS(LevelBar, FillBar)
    public:
        VezozEngine::Color activeColour = VezozEngine::Color(1, 1, 1, 1);
        VezozEngine::Color inactiveColour = VezozEngine::Color(0.5f, 0.5f, 0.5f, 1);
        mrt::Nullable<int32_t> shownLevel;
        bool shownTapped = false;
        bool fillColourOnce = true;
        bool backColourOnce = true;

        void ApplyStateColour(bool active);
        void SetFillColour(VezozEngine::Color colour);
        void SetBackColour(VezozEngine::Color colour);

        static void Bind(mrt::ClassBuilder<LevelBar>& c);
    };

    class SpeechBubbleWidget final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SpeechBubbleWidget, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr int32_t kLevelColourCount = 5;
        static constexpr int32_t kSymbolCount = 7;
        static constexpr double kPopupSoundVolume = 0.1;
        static constexpr double kLevelSoundVolume = 0.065;
        // A spawned popup ends this long after its count has run.
        static constexpr float kPopupLingerSeconds = 1.0f;

        SpeechBubbleWidget();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<IOfficeSound> sound;
        mrt::Ref<ISpriteLookup> assetLookup;
        mrt::Ref<IGameSession> director;
        // The bubble; its text is the first mesh text among its children.
        mrt::Ref<VezozEngine::Behaviour> speechObject;
        // Plays the bubble's pop clip; the clip's length is how long a
        // speech shows.
        mrt::Ref<VezozEngine::Component> speechAnimation;
        // The display time of a bubble without a pop clip.
        float popClipSeconds = 0.8f;
        mrt::Ref<FillBar> taskBar;
        mrt::Ref<FillBar> statusBar;
        mrt::Ref<LevelBar> levelBar;
        mrt::Ref<ButtonWidget> levelButton;
        mrt::Ref<VezozEngine::RectTransform> rootRect;
        mrt::Ref<SkillPopup> popupTemplate;
        mrt::Ref<mrt::List<VezozEngine::Color>> levelColours;
        VezozEngine::Color statusHighColour = VezozEngine::Color(0, 1, 0, 1);
        VezozEngine::Color statusLowColour = VezozEngine::Color(1, 0, 0, 1);
        float popupInterval = 0.33f;
        mrt::Ref<VectorImage> symbolImage;
        // Its object's animator takes the symbol trigger; the widget counts
        // what it fired.
        mrt::Ref<VezozEngine::Component> symbolAnimator;
        float symbolDelay = 0.35f;

        mrt::WeakRef<CharacterView> view;
        mrt::Ref<mrt::List<mrt::Ref<SkillPopupRecord>>> popupQueue;
        float lastPopupTime = -3.4028235e38f;
        mrt::Ref<mrt::IEnumerator> animationRoutine;
        float lastSymbolAlpha = -1;
        mrt::Ref<mrt::List<mrt::Ref<SkillPopup>>> popupPool;
        int32_t symbol = 0;
        int32_t symbolTriggersFired = 0;
        int32_t symbolAlphaWrites = 0;

        void Show(const mrt::Ref<mrt::String>& text, mrt::Nullable<double> durationMs = {});
        void SetSymbol(int32_t index);
        int32_t get_Symbol() const { return symbol; }
        void SetAnimating(bool on);
        void Init(const mrt::Ref<CharacterView>& owner);
        void Reset();
        void HideAll();
        void SetPosition(float x, float y);
        void SetupButton();
        void RefreshLevel();
        void SetStatusColour(float value);
        void QueuePopup(const mrt::Ref<SkillPopupRecord>& record);
        void ReturnToPool(const mrt::Ref<SkillPopup>& popup);
        void Update();

        mrt::Ref<FillBar> get_TaskBar() { return taskBar; }
        mrt::Ref<FillBar> get_StatusBar() { return statusBar; }
        mrt::Ref<CharacterView> get_View() { return view.Lock(); }
        void set_View(const mrt::Ref<CharacterView>& value) { view = value; }

        static mrt::Ref<mrt::String> SymbolGraphicName(int32_t index);
        static void Bind(mrt::ClassBuilder<SpeechBubbleWidget>& c);

    private:
        Character* CurrentCharacter();
        // The symbol image and the image it draws through.
        void SetSymbolShown(bool shown);
        void OnLevelTap();
        void SpawnPopup(const mrt::Ref<SkillPopupRecord>& record);
        mrt::Ref<SkillPopup> TakePopup();
        mrt::Enumerator FireTriggerLater();
        void SetSpeechText(const mrt::Ref<mrt::String>& text);
        static bool LevelReady(const Character& c);
    };

    // The bubble as a staff view drives it: the view's calls forwarded to
    // the widget on the overlay canvas.
    class SpeechBubbleView final : public ISymbolBubbleWidget
    {
        MRT_CLASS(SpeechBubbleView, ISymbolBubbleWidget)
    public:
        mrt::Ref<SpeechBubbleWidget> widget;
        // Turn the figures' world places into canvas points; without them the
        // places are taken as they come.
        mrt::Ref<CameraHolder> camera;
        mrt::Ref<VezozEngine::Canvas> canvas;

        int32_t GetSymbol() override;
        void SetSymbol(int32_t symbol) override;
        // A skill gain queues a popup: the gain's style as its icon.
        void AddSkillGainEvent(const mrt::Ref<SkillGainEvent>& gain) override;
        void SetAnimating(bool on) override;
        void ShowSpeech(const mrt::Ref<mrt::String>& text, double seconds) override;
        void SetAnchoredPosition(double x, double y) override;
        void SetEfficiencyColor(double efficiency) override;
        void SetProgressOpacity(double opacity) override;
        double GetProgressOpacity() override;
        void SetProgressValue(double value) override;
        void SetEfficiencyOpacity(double opacity) override;
        double GetEfficiencyOpacity() override;
        void SetEfficiencyValue(double value) override;
        void Destroy() override;

        static void Bind(mrt::ClassBuilder<SpeechBubbleView>& c);
    };

    // Makes each staff member's bubble: a copy of the template under the
    // bubble layer, given the office's sound, lookup and the running game.
    class SpeechBubbleFactory final : public ISymbolBubbleFactory
    {
        MRT_CLASS(SpeechBubbleFactory, ISymbolBubbleFactory)
    public:
        mrt::Ref<SpeechBubbleWidget> bubbleTemplate;
        mrt::Ref<VezozEngine::Transform> layer;
        // Injected: the template, the layer and the camera come from the office.
        mrt::Ref<OfficeView> office;
        mrt::Ref<IOfficeSound> sound;
        mrt::Ref<IGameSession> director;
        // The game's assets where none is given.
        mrt::Ref<ISpriteLookup> assetLookup;

        // Null without a template: the view then has no bubble.
        mrt::Ref<ISymbolBubbleWidget> Create(Character* character) override;

        static void Bind(mrt::ClassBuilder<SpeechBubbleFactory>& c);
    };

    void RegisterSpeechBubbleClasses(mrt::Assembly& assembly);
}
