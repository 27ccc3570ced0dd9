#pragma once

// The three focus sliders of a development stage: each row shows an area's
// name, icon, effect value and fit hint; above them a stacked bar shows the
// normalized shares. Every change goes to the development stage panel,
// which keeps the stage's values with the director.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/VectorImage.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/ModelRecords.h"
#include "game/ui/GameUiController.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    class Logger;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine::UI
{
    class Graphic;
    class Image;
    class Slider;
}

namespace Game
{
    class ExperienceLevels;
    class GameProject;
    class IGameSession;
    class DevelopmentConfig;
    class ISpriteLookup;
    class KnowledgeService;
    class VectorImage;

    // A focus area's fit grade for a project: the grade's text and whether
    // the company knows the fit for certain.
    class FitGrade final : public mrt::Object
    {
        MRT_CLASS(FitGrade, mrt::Object)
    public:
        mrt::Ref<mrt::String> text;
        bool fullInformation = false;
        static void Bind(mrt::ClassBuilder<FitGrade>& c);
    };

    // The fit hints of the screens.
    class FitHints : public mrt::Object
    {
        MRT_CLASS(FitHints, mrt::Object)
    public:
        // The area's fit for the project's genres; a fit of 0 has no grade.
        mrt::Ref<DevelopmentConfig> configuration;
        // Whether the company has seen this area with the project's
        // combination; none: the grade is not certain.
        mrt::Ref<KnowledgeService> knowledge;
        virtual mrt::Ref<FitGrade> GetGrade(const mrt::Ref<ConfigurationItem>& area, GameProject* project);
        static void Bind(mrt::ClassBuilder<FitHints>& c);
    };

    class FocusSlider : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(FocusSlider, VezozEngine::MonoBehaviour)
    public:
        mrt::Ref<mrt::Object> unused;
        // The root's director and sprites when not set.
        mrt::Ref<ISpriteLookup> sprites;
        mrt::Ref<ExperienceLevels> levels;
        mrt::Ref<IGameSession> director;
        mrt::Ref<FitHints> fitHints;
        mrt::Ref<VezozEngine::UI::Slider> slider;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::Component> icon;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> effectText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> hintText;
        mrt::Ref<VezozEngine::GameObject> hintObject;
        mrt::Ref<VezozEngine::UI::Graphic> tint;

        const mrt::Ref<VezozEngine::UI::Slider>& get_Slider() const { return slider; }
        float get_Value() const;
        void set_Value(float value);
        void Setup(const mrt::Ref<ConfigurationItem>& area, float percent);
        void SetEffectText(double value);
        void SetColour(const VezozEngine::Color& colour);

        static void Bind(mrt::ClassBuilder<FocusSlider>& c);
    };

    class FocusSliderGroup : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(FocusSliderGroup, VezozEngine::MonoBehaviour)
    public:
        using Sliders = mrt::List<mrt::Ref<FocusSlider>>;
        using Images = mrt::List<mrt::Ref<VezozEngine::UI::Image>>;
        using Areas = mrt::List<mrt::Ref<ConfigurationItem>>;
        // What a stage without stored values shows on each slider.
        static constexpr float kEvenShare = 33.333332f;

        FocusSliderGroup();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<IGameSession> director;
        mrt::Ref<Sliders> sliders;
        // Filled images, drawn in front of each other.
        mrt::Ref<Images> bars;

        void Awake();
        void Start();
        void Setup(const mrt::Ref<Areas>& areas);
        // Percentages; an array not of three only warns.
        void SetValues(const std::vector<float>* values);
        mrt::Ref<mrt::List<float>> GetValues() const;
        void UpdateShareBar();
        void OnSliderChanged(float value);
        void BindSlider(const mrt::Ref<FocusSlider>& slider);

        static void Bind(mrt::ClassBuilder<FocusSliderGroup>& c);

    private:
        void CheckCount(int32_t count, const char* what);
        // Setup shows the stage's values; it hands nothing back.
        bool settingUp = false;
    };

    // Sets up its group with three areas and logs the slider values whenever
    // the pointer is let go: the sliders' check scene.
    class FocusSliderTest : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(FocusSliderTest, VezozEngine::MonoBehaviour)
    public:
        FocusSliderTest();
        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<FocusSliderGroup> group;
        void Start();
        void Update();
        // The line logged on a release.
        mrt::Ref<mrt::String> ValuesLine() const;
        static void Bind(mrt::ClassBuilder<FocusSliderTest>& c);
    };

    void RegisterFocusSliderClasses(mrt::Assembly& assembly);
}
