/*
 * Fills the three focus sliders of a development stage and passes their changes on. The group
 * gathers its sliders in Awake and attaches its listeners in Start; Setup then pairs each area
 * with the stage's stored percentage and lets every slider fill in its own texts, icon and fit
 * hint. A moved slider redraws the share bar and has the stage panel store the values, except
 * while Setup itself is writing. Services that were not assigned come from the running game. A
 * small test component drives the group with made-up areas.
 */
#include "game/ui/widgets/FocusSliders.h"

#include <cmath>
#include <string>

#include "game/flow/SessionParts.h"
#include "game/flow/DirectorCreation.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/VectorImage.h"
#include "game/model/company/Company.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/panels/DevelopmentStagePanel.h"
#include "game/ui/widgets/IconRegistry.h"
#include "game/ui/widgets/DisplayTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Controls/Slider.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {

        // An assigned director wins, so a slider or group can be run against another session than
        // the running game's.
        mrt::Ref<IGameSession> DirectorOr(const mrt::Ref<IGameSession>& director) { return director ? director : RunningGame::Director(); }

        // The running game's experience levels, for a slider the scene gives none.
        mrt::Ref<ExperienceLevels> RootLevels()
        {
            const mrt::Ref<GameDataRegistry> data = RunningGame::Data();
            return data ? data->experience : nullptr;
        }

        // The running game's fit hints: its catalog's genre fits and what the
        // company knows; none before the interface controller has a catalog.
        mrt::Ref<FitHints> RootFitHints()
        {
            // Null here is not final: FocusSlider::Setup asks again next time as long as its
            // fitHints field is still empty.
            const mrt::Ref<GameUiController> ui = RunningGame::Ui();
            if (!ui || !ui->Catalog)
                return nullptr;
            const mrt::Ref<FitHints> hints = mrt::New<FitHints>();
            hints->configuration = ui->Catalog;
            hints->knowledge = ui->Knowledge;
            return hints;
        }

        // The root's stage panel, else the one the group sits in: the
        // stage panel waits inactive, out of the host's reach.
        mrt::Ref<DevelopmentStagePanel> StagePanel(VE::Component& group)
        {
            const mrt::Ref<IPanelHost> panels = RunningGame::Panels();
            // Only the screens' host has panels; the defaults know of none.
            if (const auto found = panels ? mrt::As<DevelopmentStagePanel>(panels->FindPanel(mrt::TypeOf<DevelopmentStagePanel>::Get())) : nullptr)
                return found;
            // This fallback walks up from the group's own place in the hierarchy, so it needs no
            // panel host.
            return group.GetComponentInParent<DevelopmentStagePanel>();
        }
    }

    void FitGrade::Bind(mrt::ClassBuilder<FitGrade>& c)
    {
        c.Field("text", &FitGrade::text);
        c.Field("fullInformation", &FitGrade::fullInformation);
    }

    // Null means there is nothing to show: no area, project, topic or catalog, or a fit of exactly
    // 0. Callers must test for it before reading the text.
    mrt::Ref<FitGrade> FitHints::GetGrade(const mrt::Ref<ConfigurationItem>& area, GameProject* project)
    {
        if (!area || !project || !project->topic || !configuration)
            return nullptr;
        const double value = configuration->GetItemGenreFit(area, project);
        if (value == 0)
            return nullptr;
        const mrt::Ref<FitGrade> grade = mrt::New<FitGrade>();
        grade->text = KnowledgeService::GetGradeLabel(true, value);
        const mrt::Ref<IGameSession> director = RunningGame::Director();
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        // Certainty needs the knowledge service, a company and a known combination together. If
        // one is missing the grade is still returned, only marked as uncertain, which the slider
        // shows with a suffix and a fainter colour.
        grade->fullInformation = knowledge && company && knowledge->IsItemCombinationKnown(company.Get(), area->id, project, false);
        return grade;
    }

    void FitHints::Bind(mrt::ClassBuilder<FitHints>& c)
    {
        c.Field("configuration", &FitHints::configuration);
        c.Field("knowledge", &FitHints::knowledge);
        c.Method("GetGrade", &FitHints::GetGrade);
    }

    // A row without a slider control reads as 0, so the group can still add up its values.
    float FocusSlider::get_Value() const { return slider ? slider->get_value() : 0.0f; }

    void FocusSlider::set_Value(float value)
    {
        if (slider)
            slider->set_value(value);
    }

    void FocusSlider::SetEffectText(double value)
    {
        // Rounded down before the cast, so 3.9 shows as 3 and a level never appears reached too
        // early. A plain cast would differ below zero, where -0.5 gives -1 here.
        VE::TextMesh::RtlTextSetter::SetCanvasText(effectText, Loc(DisplayTexts::kFocusEffectKey) +
                                                                   mrt::Str(std::to_string(static_cast<int64_t>(std::floor(value)))));
    }

    void FocusSlider::SetColour(const VE::Color& colour)
    {
        if (tint)
            tint->set_color(colour);
    }

    // Fills the whole row for one area, and may be called again for another. A null area is
    // allowed: the name and hint become empty, the effect reads 0 and the icon stays as it was.
    void FocusSlider::Setup(const mrt::Ref<ConfigurationItem>& area, float percent)
    {
        // Percentages run to 100 while the control works in fractions, so 50 becomes 0.5. This
        // write can raise the control's change event, which is why the group sets settingUp around
        // the call.
        set_Value(percent / 100.0f);
        // A slider of the scene names neither service: the running game's.
        if (!levels)
            levels = RootLevels();
        // What is found is kept in the field, so later calls reuse the same hints object with the
        // catalog and knowledge it was built with.
        if (!fitHints)
            fitHints = RootFitHints();
        SetEffectText(levels && area ? levels->GetLevel(area->experience) : 0.0);
        const mrt::Ref<ISpriteLookup> lookup = sprites ? sprites : IconRegistry::GameAssets();
        // The icon is declared only as a component, so both image kinds are tried in turn. If the
        // lookup has no sprite for the area's id, the image is given null rather than keeping the
        // previous area's picture.
        if (const mrt::Ref<VectorImage> vector = mrt::As<VectorImage>(icon); vector && lookup && area)
            vector->set_sprite(mrt::As<VE::Sprite>(lookup->FindById(area->id)));
        else if (const mrt::Ref<VE::UI::Image> image = mrt::As<VE::UI::Image>(icon); image && lookup && area)
            image->set_sprite(mrt::As<VE::Sprite>(lookup->FindById(area->id)));

        // The hint stays empty unless every condition below holds, and an empty hint hides the
        // hint object at the end.
        mrt::Ref<mrt::String> hint = mrt::String::Empty();
        float alpha = 1;
        const mrt::Ref<IGameSession> d = DirectorOr(director);
        const mrt::Ref<Company> company = d ? d->GetCompany() : nullptr;
        // The session can turn hints off, and without a current project there are no genres to
        // grade against.
        if (d && d->ShowFitHints() && company && company->currentProject && fitHints)
            if (const mrt::Ref<FitGrade> grade = fitHints->GetGrade(area, company->currentProject.Get()))
            {
                hint = grade->text ? grade->text : mrt::String::Empty();
                if (!grade->fullInformation)
                {
                    hint = hint + mrt::Str(std::u16string_view(DisplayTexts::kUncertainFitSuffix));
                    // Half as strong as a sure grade.
                    alpha = 0.5f;
                }
            }
        VE::TextMesh::RtlTextSetter::SetCanvasText(nameText, area ? StaticHelpers::LocaGet(area->nameKey ? area->nameKey : mrt::String::Empty()) : mrt::String::Empty());
        VE::TextMesh::RtlTextSetter::SetCanvasText(hintText, hint);
        // Only the alpha is replaced, so the scene's chosen colour survives. It is written for
        // sure grades as well, because the row is reused and could still be at 0.5 from an
        // uncertain one.
        if (hintText)
        {
            // The text's own colour: the one its glyphs are drawn in.
            VE::Color c = hintText->get_Color();
            c.a = alpha;
            hintText->set_Color(c);
        }
        if (hintObject)
            hintObject->SetActive(hint->Length() > 0);
    }

    void FocusSlider::Bind(mrt::ClassBuilder<FocusSlider>& c)
    {
        c.Field("unused", &FocusSlider::unused);
        c.Field("sprites", &FocusSlider::sprites);
        c.Field("levels", &FocusSlider::levels);
        c.Field("director", &FocusSlider::director);
        c.Field("fitHints", &FocusSlider::fitHints);
        c.Field("slider", &FocusSlider::slider);
        c.Field("nameText", &FocusSlider::nameText);
        c.Field("icon", &FocusSlider::icon);
        c.Field("effectText", &FocusSlider::effectText);
        c.Field("hintText", &FocusSlider::hintText);
        c.Field("hintObject", &FocusSlider::hintObject);
        c.Field("tint", &FocusSlider::tint);
    }

    // Both lists start out empty instead of null, because Start, GetValues and UpdateShareBar go
    // through them without a null test.
    FocusSliderGroup::FocusSliderGroup()
        : logger(TallowinCommonCore::Logger::For<FocusSliderGroup>()), sliders(mrt::New<Sliders>()), bars(mrt::New<Images>())
    {
    }

    void FocusSliderGroup::Awake()
    {
        // Replaces whatever the list held with the sliders found below this object, inactive ones
        // included. Their order matters from here on: index 0 takes the first area and the first
        // stored value.
        sliders = mrt::New<Sliders>();
        get_gameObject()->GetComponentsInChildren<FocusSlider>(true, sliders);
    }

    void FocusSliderGroup::CheckCount(int32_t count, const char* what)
    {
        // A wrong count is only logged. The loops that use the lists carry their own bounds, so
        // the group goes on with what it has.
        if (count != 3)
            logger->Error(mrt::Str(std::string(DisplayTexts::kFocusCountErrorStart) + std::to_string(count) + " " + what +
                                   DisplayTexts::kFocusCountErrorMiddle + "3" + DisplayTexts::kFocusCountErrorEnd));
    }

    // Relies on Awake having filled the slider list. Changes made before this point reach no
    // listener, so the bar is drawn once here from the current values.
    void FocusSliderGroup::Start()
    {
        CheckCount(sliders->Count(), "sliders");
        CheckCount(bars->Count(), "bar images");
        for (const mrt::Ref<FocusSlider>& slider : *sliders)
            BindSlider(slider);
        UpdateShareBar();
    }

    // Shows the current stage's areas with their stored percentages. It may run before Start, and
    // so redraws the bar itself rather than counting on the listeners.
    void FocusSliderGroup::Setup(const mrt::Ref<Areas>& areas)
    {
        const int32_t count = areas ? areas->Count() : 0;
        CheckCount(count, "areas");
        const mrt::Ref<IGameSession> d = DirectorOr(director);
        DirectorCreation* creation = SessionParts::AreasOf(d.Get()).creation;
        // Without a creation the stage is 0, which falls outside 1 to 3, so no stored values are
        // asked for and all sliders get the even share.
        const int32_t stage = creation ? creation->CurrentStage() : 0;
        const mrt::Ref<DevelopmentStagePanel> panel = StagePanel(*this);
        const std::vector<double>* stored = panel && stage >= 1 && stage <= 3 ? panel->GetStageDefaults(stage) : nullptr;
        // A stage without its three values shows even shares where they lack.
        if (!stored || stored->size() < 3)
            logger->Warning(mrt::Str(DisplayTexts::kFocusShortValuesWarning));
        // Each slider written below may fire its change event. Without this flag the first one
        // would make the panel store the values while the later sliders still show the previous
        // stage.
        settingUp = true;
        for (int32_t i = 0; i < 3 && i < sliders->Count(); ++i)
        {
            // The fallback works per slider: stored values of 50 and 30 give 50, 30 and 33.33. The
            // sum need not be 100, since the bar normalizes it. Sliders beyond the given areas are
            // set up with a null area.
            const float x = stored && static_cast<size_t>(i) < stored->size() ? static_cast<float>((*stored)[static_cast<size_t>(i)]) : kEvenShare;
            (*sliders)[i]->Setup(i < count ? (*areas)[i] : nullptr, x);
        }
        settingUp = false;
        UpdateShareBar();
    }

    // Takes percentages and changes nothing unless there are exactly three. It runs without
    // settingUp, so once the listeners are attached, changes made here are stored by the panel
    // like a user's.
    void FocusSliderGroup::SetValues(const std::vector<float>* values)
    {
        if (!values || values->size() != 3)
        {
            logger->Warning(mrt::Str(DisplayTexts::kFocusValuesWarning));
            return;
        }
        for (int32_t i = 0; i < 3 && i < sliders->Count(); ++i)
            (*sliders)[i]->set_Value((*values)[static_cast<size_t>(i)] / 100.0f);
    }

    // Gives the controls' own fractions, not the percentages SetValues takes: a slider set with 50
    // comes back as 0.5. There is one entry for each slider found, which need not be three.
    mrt::Ref<mrt::List<float>> FocusSliderGroup::GetValues() const
    {
        const mrt::Ref<mrt::List<float>> out = mrt::New<mrt::List<float>>();
        for (const mrt::Ref<FocusSlider>& slider : *sliders)
            out->Add(slider->get_Value());
        return out;
    }

    void FocusSliderGroup::UpdateShareBar()
    {
        std::vector<double> values;
        for (const mrt::Ref<FocusSlider>& slider : *sliders)
            values.push_back(slider->get_Value() * 100.0);
        // Forces exactly three entries, because the shares are read by fixed index below: missing
        // sliders count as 0 and surplus ones are cut off.
        values.resize(3, 0.0);
        const std::vector<double> shares = CreationState::NormalizeShares(values);
        // Start has already logged a wrong number of bars, so this just leaves them untouched.
        if (bars->Count() < 3)
            return;
        // The fills are running totals, since the bars overlap. Shares of 50, 30 and 20 fill bar 2
        // to 0.5, bar 1 to 0.8 and bar 0 to 1.0, so bar 2 must be drawn in front and bar 0 at the
        // back for all three parts to be seen.
        const float third = static_cast<float>(shares[0] / 100.0);
        const float second = third + static_cast<float>(shares[1] / 100.0);
        (*bars)[2]->set_fillAmount(third);
        (*bars)[1]->set_fillAmount(second);
        (*bars)[0]->set_fillAmount(second + static_cast<float>(shares[2] / 100.0));
    }

    void FocusSliderGroup::OnSliderChanged(float)
    {
        // The bar follows every change, including those made by Setup; only the panel's part is
        // held back by the flag.
        UpdateShareBar();
        if (settingUp)
            return;
        if (const mrt::Ref<DevelopmentStagePanel> panel = StagePanel(*this))
        {
            panel->StoreStageDefaults();
            panel->UpdateShares();
        }
    }

    void FocusSliderGroup::BindSlider(const mrt::Ref<FocusSlider>& slider)
    {
        if (!slider || !slider->slider)
            return;
        // The group holds its sliders and each slider holds its event, so a strong reference here
        // would close a circle back to the group. Once the group is gone the callback does
        // nothing.
        const mrt::WeakRef<FocusSliderGroup> self{mrt::Ref<FocusSliderGroup>(this)};
        const mrt::Ref<VE::UI::Slider::SliderEvent> event = mrt::New<VE::UI::Slider::SliderEvent>();
        event->AddListener(VE::UI::Slider::SliderEvent::Callback::FromCallable([self](float value) {
            if (const mrt::Ref<FocusSliderGroup> group = self.Lock())
                group->OnSliderChanged(value);
        }));
        // The control gets a new event in place of its old one, so binding twice does not call the
        // group twice. Listeners attached to the slider earlier are dropped with the old event.
        slider->slider->set_onValueChanged(event);
    }

    void FocusSliderGroup::Bind(mrt::ClassBuilder<FocusSliderGroup>& c)
    {
        c.Field("director", &FocusSliderGroup::director);
        c.Field("sliders", &FocusSliderGroup::sliders);
        c.Field("bars", &FocusSliderGroup::bars);
        c.Method("Awake", &FocusSliderGroup::Awake);
        c.Method("Start", &FocusSliderGroup::Start);
        c.Method("UpdateShareBar", &FocusSliderGroup::UpdateShareBar);
    }

    FocusSliderTest::FocusSliderTest() : logger(TallowinCommonCore::Logger::For<FocusSliderTest>()) {}

    void FocusSliderTest::Start()
    {
        // Inactive children are searched too. If no group is found, the component stays idle and
        // its log line is just the prefix.
        group = get_gameObject()->GetComponentInChildren<FocusSliderGroup>(true);
        if (!group)
            return;
        const mrt::Ref<FocusSliderGroup::Areas> areas = mrt::New<FocusSliderGroup::Areas>();
        for (const char16_t* name : DisplayTexts::kFocusTestAreas)
        {
            const mrt::Ref<ConfigurationItem> area = mrt::New<ConfigurationItem>();
            area->id = mrt::Str(std::u16string_view(name));
            // The id doubles as the name key, so the test needs no entries from the game's data.
            area->nameKey = area->id;
            areas->Add(area);
        }
        group->Setup(areas);
    }

    mrt::Ref<mrt::String> FocusSliderTest::ValuesLine() const
    {
        std::string line = DisplayTexts::kFocusTestPrefix;
        if (group)
        {
            const mrt::Ref<mrt::List<float>> values = group->GetValues();
            // The separator goes before every value but the first, so none trails at the end. The
            // values are the fractions from GetValues.
            for (int32_t i = 0; i < values->Count(); ++i)
                line += (i > 0 ? DisplayTexts::kFocusTestSeparator : "") + mrt::ToUtf8(StaticHelpers::FormatArgs(mrt::Str("{0}"), {(*values)[i]}));
        }
        return mrt::Str(line);
    }

    void FocusSliderTest::Update()
    {
        // True only in the frame the left button is let go, so one drag logs one line, whether or
        // not a slider was touched.
        if (VE::Input::GetMouseButtonUp(0))
            logger->Log(ValuesLine());
    }

    void FocusSliderTest::Bind(mrt::ClassBuilder<FocusSliderTest>& c)
    {
        c.Field("group", &FocusSliderTest::group);
        c.Method("Start", &FocusSliderTest::Start);
        c.Method("Update", &FocusSliderTest::Update);
    }

    void RegisterFocusSliderClasses(mrt::Assembly& a)
    {
        a.Register<FitGrade>("Game", "FitGrade");
        a.Register<FitHints>("Game", "FitHints");
        a.Register<FocusSlider>("Game", "FocusSlider");
        a.Register<FocusSliderGroup>("Game", "FocusSliderGroup");
        a.Register<FocusSliderTest>("Game", "FocusSliderTest");
    }
}
