#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/common-framework/Localization/LocalizedTextBase.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"
#include "managed/common-framework/Ui/EffectComponents.h"
#include "managed/common-framework/Ui/ListViewBuilder.h"
#include "managed/common-framework/Ui/UiComponents.h"
#include "managed/common-framework/Ui/Widgets.h"
#include "managed/engine/EngineTypes.h"
#include "managed/engine/Graphics/QualitySettings.h"
#include "managed/ui/Layout/GridLayoutGroup.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace UiComponentsTestsFile
{
    using namespace TallowinCommonCore;
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;

    struct Set
    {
        std::string item;
        mrt::Ref<mrt::Object> data;
        bool flag;
    };
    std::vector<Set>& Sets()
    {
        static std::vector<Set> s_Sets;
        return s_Sets;
    }

    class TestItem : public ListViewItem
    {
        MRT_CLASS(TestItem, ListViewItem)
    public:
        void SetData(const mrt::Ref<mrt::Object>& data, bool flag) override
        {
            Sets().push_back({mrt::ToUtf8(get_name()), data, flag});
        }
    };

    class TestBuilder : public ListViewBuilder
    {
        MRT_CLASS(TestBuilder, ListViewBuilder)
    public:
        std::vector<mrt::Ref<mrt::Object>> created;
        int cleared = 0;

    protected:
        void OnItemCreated(const mrt::Ref<ListViewItem>& item, const mrt::Ref<mrt::Object>& data) override
        {
            // Given its data before it is reported.
            EXPECT_TRUE(!Sets().empty() && Sets().back().data.Get() == data.Get());
            EXPECT_TRUE(instances->Contains(item));
            created.push_back(data);
        }
        void OnCleared() override { ++cleared; }
    };

    class FrameworkUi : public UiTest::UiTestWorld
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses(+[](mrt::Assembly& a) {
                a.Register<TestItem>("UiComponentsTest", "TestItem");
                a.Register<TestBuilder>("UiComponentsTest", "TestBuilder");
            });
            UiTestWorld::SetUp();
            LocaTest::UseFrameworkScripts();
            Logger::Sink = LogSink::FromCallable([this](LogCategory c, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> m) {
                messages.push_back(LocaTest::Message{c, l, mrt::ToUtf8(m)});
            });
            PrefabSpawner::ResetForTests();
            LocalizedTextBase::IsRightToLeft = false;
            Sets().clear();
        }
        void TearDown() override
        {
            Logger::Sink = nullptr;
            LocalizedTextBase::IsRightToLeft = false;
            GetTimeManager().SetTimeScale(1.0f);
            UiTestWorld::TearDown();
            PrefabSpawner::ResetForTests();
        }
        mrt::Ref<VE::GameObject> UiObject(const char* name, const mrt::Ref<VE::Transform>& parent = nullptr)
        {
            return NewRect(name, parent)->get_gameObject();
        }
        mrt::Ref<VUI::Text> NewText(const char* name) { return NewGraphic<VUI::Text>(name, nullptr); }
        mrt::Ref<VUI::Image> NewImage(const char* name) { return NewGraphic<VUI::Image>(name, nullptr); }

        std::vector<LocaTest::Message> messages;
    };

    // Builder, content and template (an inactive item) for the list tests.
    class ListViews : public FrameworkUi
    {
    protected:
        void SetUp() override
        {
            FrameworkUi::SetUp();
            builder = NewGameObject("List")->AddComponent<TestBuilder>();
            content = NewRect("Content", nullptr, 300.0f, 10.0f);
            builder->content = content;
            builder->template_ = UiObject("Item")->AddComponent<TestItem>();
            builder->template_->get_transform()->set_localScale(VE::Vector3(2.0f, 2.0f, 2.0f));
            for (int i = 0; i < 5; ++i)
                builder->data->Add(mrt::Str("d" + std::to_string(i)));
        }
        mrt::Ref<TestBuilder> builder;
        mrt::Ref<VE::RectTransform> content;
    };

    TEST_F(ListViews, BuildMakesTheFirstEntriesUnderTheContentAndFitsTheGrid)
    {
        const mrt::Ref<VUI::GridLayoutGroup> grid = content->get_gameObject()->AddComponent<VUI::GridLayoutGroup>();
        grid->set_cellSize(VE::Vector2(100.0f, 40.0f));
        grid->set_spacing(VE::Vector2(0.0f, 4.0f));
        builder->set_MaxEntries(3);
        builder->Build();
        ASSERT_EQ(builder->instances->Count(), 3);
        EXPECT_FALSE(builder->template_->get_gameObject()->get_activeSelf());
        for (int32_t i = 0; i < 3; ++i)
        {
            const mrt::Ref<ListViewItem> item = (*builder->instances)[i];
            EXPECT_TRUE(item->get_gameObject()->get_activeSelf());
            EXPECT_TRUE(VUI::SameObject(item->get_transform()->get_parent(), content));
            EXPECT_EQ(item->get_transform()->get_localScale().x, 1.0f);
            EXPECT_EQ(Sets()[i].data.Get(), (*builder->data)[i].Get());
            EXPECT_TRUE(Sets()[i].flag);
        }
        EXPECT_EQ(builder->created.size(), 3u);
        EXPECT_FLOAT_EQ(content->get_sizeDelta().y, 132.0f);
        EXPECT_FLOAT_EQ(content->get_sizeDelta().x, 300.0f);
    }

    TEST_F(ListViews, WithoutLimitOrGridEveryEntryIsMadeAndTheContentKeepsItsSize)
    {
        const mrt::Ref<ListViewItem> header = UiObject("Header")->AddComponent<TestItem>();
        builder->header = header;
        builder->set_HeaderData(mrt::Str("head"));
        builder->Build();
        ASSERT_FALSE(Sets().empty());
        EXPECT_EQ(Sets()[0].item, "Header");
        EXPECT_EQ(mrt::ToUtf8(mrt::Cast<mrt::String>(Sets()[0].data)), "head");
        EXPECT_TRUE(Sets()[0].flag);
        EXPECT_EQ(builder->instances->Count(), 5);
        builder->Build();
        EXPECT_EQ(builder->instances->Count(), 10);
        EXPECT_EQ(content->get_sizeDelta().y, 10.0f);
    }

    TEST_F(ListViews, ClearEmptiesDataAndInstancesAndTheNextBuildMakesNothing)
    {
        builder->Build();
        const mrt::Ref<VE::GameObject> first = (*builder->instances)[0]->get_gameObject();
        builder->Clear();
        EXPECT_EQ(builder->data->Count(), 0);
        EXPECT_EQ(builder->instances->Count(), 0);
        EXPECT_EQ(builder->cleared, 1);
        EXPECT_TRUE(VE::Object::op_Implicit(first)) << "destroyed at the end of the frame";
        PumpFrame();
        EXPECT_FALSE(VE::Object::op_Implicit(first));
        EXPECT_EQ(content->get_childCount(), 0);
        builder->Build();
        EXPECT_EQ(builder->instances->Count(), 0);

        builder->template_ = nullptr;
        EXPECT_THROW(builder->Build(), mrt::NullReferenceException::Throwable);
        const mrt::FieldInfo* field = mrt::TypeOf<ListViewBuilder>::Get()->FindField("maxEntries");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(mrt::ToUtf8(field->GetAttribute<VE::TooltipAttribute>()->m_Tooltip),
                  "When set to 0: All entries will be drawn. When set to > 0, only the first N number of entries are drawn");
    }

    TEST_F(FrameworkUi, ClickRunsEveryListenerOnce)
    {
        const mrt::Ref<ClickButton> button = UiObject("Button")->AddComponent<ClickButton>();
        int a = 0, b = 0;
        button->get_onClick()->AddListener(VE::Events::EventCallback<>::FromCallable([&] { ++a; }));
        button->get_onClick()->AddListener(VE::Events::EventCallback<>::FromCallable([&] { ++b; }));
        button->Click();
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 1);
    }

    TEST_F(FrameworkUi, TheFaderRunsItsCurveOnRealTime)
    {
        const mrt::Ref<VE::GameObject> go = UiObject("Panel");
        const mrt::Ref<CanvasGroupFader> fader = go->AddComponent<CanvasGroupFader>();
        EXPECT_EQ(fader->duration, 1.0f);
        EXPECT_FALSE(fader->playOnStart);
        const mrt::Ref<VE::AnimationCurve::KeyArray> keys = fader->curve->get_keys();
        ASSERT_EQ(keys->Length(), 2);
        for (int32_t i = 0; i < 2; ++i)
        {
            const VE::Keyframe k = (*keys)[i];
            EXPECT_EQ(k.m_Time, static_cast<float>(i));
            EXPECT_EQ(k.m_Value, 1.0f - static_cast<float>(i));
            EXPECT_EQ(k.m_InTangent, 0.0f);
            EXPECT_EQ(k.m_OutTangent, 0.0f);
        }
        // No canvas group yet.
        EXPECT_THROW(fader->ShowStart(), mrt::NullReferenceException::Throwable);
        EXPECT_THROW(fader->ShowAt(0.5f), mrt::NullReferenceException::Throwable);

        const mrt::Ref<VE::CanvasGroup> group = go->AddComponent<VE::CanvasGroup>();
        fader->ShowEnd();
        EXPECT_EQ(group->get_alpha(), 0.0f);
        fader->ShowStart();
        EXPECT_EQ(group->get_alpha(), 1.0f);
        fader->ShowAt(0.5f);
        EXPECT_NEAR(group->get_alpha(), 0.5f, 1e-5f);

        GetTimeManager().SetTimeScale(0.0f);
        for (bool forward : {true, false})
        {
            fader->Play(forward);
            for (int frame = 0; frame < 11; ++frame)
                PumpFrame(0.1f);
            EXPECT_EQ(group->get_alpha(), forward ? 0.0f : 1.0f) << forward;
        }
    }

    TEST_F(FrameworkUi, PlayOnStartFadesForward)
    {
        const mrt::Ref<VE::GameObject> go = UiObject("Panel");
        go->SetActive(false);
        const mrt::Ref<VE::CanvasGroup> group = go->AddComponent<VE::CanvasGroup>();
        go->AddComponent<CanvasGroupFader>()->playOnStart = true;
        go->SetActive(true);
        for (int frame = 0; frame < 12; ++frame)
            PumpFrame(0.1f);
        EXPECT_EQ(group->get_alpha(), 0.0f);
    }

    TEST_F(FrameworkUi, TheGraphicControlSetsAlphaAndEnabled)
    {
        const mrt::Ref<GraphicControl> control = NewGameObject("Control")->AddComponent<GraphicControl>();
        EXPECT_THROW(control->set_Alpha(0.5f), mrt::NullReferenceException::Throwable);
        const mrt::Ref<VUI::Image> image = NewImage("Red");
        image->set_color(VE::Color(1.0f, 0.0f, 0.0f, 1.0f));
        control->graphic = image;
        control->set_Alpha(0.25f);
        EXPECT_TRUE(image->get_color() == VE::Color(1.0f, 0.0f, 0.0f, 0.25f));
        EXPECT_EQ(control->get_Alpha(), 0.25f);
        EXPECT_FALSE(control->get_Enabled());
        control->set_Enabled(false);
        EXPECT_FALSE(image->get_enabled());
        control->set_Enabled(true);
        EXPECT_TRUE(image->get_enabled());
    }

    TEST_F(FrameworkUi, ARankingRowShowsPositionNameAndValue)
    {
        const mrt::Ref<RankingRow> row = NewGameObject("Row")->AddComponent<RankingRow>();
        row->positionText = NewText("Position");
        row->nameText = NewText("Name");
        const auto shown = [&] {
            return mrt::ToUtf8(row->positionText->get_text()) + "|" + mrt::ToUtf8(row->nameText->get_text()) + "|" +
                   (row->valueText ? mrt::ToUtf8(row->valueText->get_text()) : std::string("-"));
        };
        row->SetEntry(mrt::New<RankingEntry>(0, mrt::Str("Ann"), mrt::Str("9")), 1);
        EXPECT_EQ(shown(), "1|Ann|-");
        EXPECT_THROW(row->SetEntry(nullptr, 0), mrt::NullReferenceException::Throwable);
        row->valueText = NewText("Value");
        row->SetEntry(mrt::New<RankingEntry>(-1, mrt::Str("Bob"), mrt::Str("7")), 1);
        EXPECT_EQ(shown(), std::string(RankingRow::kNoPosition) + "|Bob|7");
        row->SetEntry(nullptr, 0);
        EXPECT_EQ(shown(), "||");

        row->valueText = nullptr;
        const VE::Color blue(0.0f, 0.0f, 1.0f, 1.0f);
        row->SetColor(blue);
        EXPECT_TRUE(row->positionText->get_color() == blue);
        EXPECT_TRUE(row->nameText->get_color() == blue);

        const mrt::Ref<IconLabel> icon = NewGameObject("Icon")->AddComponent<IconLabel>();
        icon->text = NewText("Label");
        icon->image = NewImage("Image");
        icon->SetLabel(mrt::Str("x"));
        icon->SetIcon(nullptr);
        EXPECT_EQ(mrt::ToUtf8(icon->text->get_text()), "x");
        EXPECT_FALSE(icon->image->get_sprite());
    }

    TEST_F(FrameworkUi, AProgressBarShowsWholePercentsAndASmallStart)
    {
        const mrt::Ref<ProgressBar> bar = NewGameObject("Bar")->AddComponent<ProgressBar>();
        bar->fill = NewImage("Fill");
        bar->label = NewText("Label");
        const std::string small = std::string(ProgressBar::kSmallProgress) + "%";
        const struct
        {
            float progress;
            std::string label;
            float fill;
        } cases[] = {
            {0.0f, "0%", 0.0f},
            {0.005f, small, 0.005f},
            {0.015f, "1%", 0.015f},
            {0.999f, "99%", 0.999f},
            {1.0f, "100%", 1.0f},
            {1.5f, "150%", 1.0f},
            {std::numeric_limits<float>::quiet_NaN(), "0%", 0.0f},
        };
        for (const auto& c : cases)
        {
            bar->SetProgress(c.progress, mrt::Str("%"));
            EXPECT_EQ(mrt::ToUtf8(bar->label->get_text()), c.label) << c.progress;
            EXPECT_FLOAT_EQ(bar->fill->get_fillAmount(), c.fill) << c.progress;
        }
        bar->SetProgress(0.5f);
        EXPECT_EQ(mrt::ToUtf8(bar->label->get_text()), "50");
    }

    TEST_F(FrameworkUi, AValueBarFillsUpToItsMaximum)
    {
        const mrt::Ref<ValueBar> bar = NewGameObject("Bar")->AddComponent<ValueBar>();
        bar->fill = NewImage("Fill");
        bar->label = NewText("Label");
        bar->background = NewImage("Background");
        const struct
        {
            float current, maximum;
            const char* suffix;
            float fill;
            std::string label;
        } cases[] = {
            {7.0f, 5.0f, "", 1.0f, "5"},
            {2.5f, 10.0f, " pts", 0.25f, "2.5 pts"},
            {0.0f, 0.0f, "", 0.0f, "0"},
        };
        for (const auto& c : cases)
        {
            bar->SetValue(c.current, c.maximum, mrt::Str(c.suffix));
            EXPECT_FLOAT_EQ(bar->fill->get_fillAmount(), c.fill) << c.label;
            EXPECT_EQ(mrt::ToUtf8(bar->label->get_text()), c.label);
        }
    }

    TEST_F(FrameworkUi, TheBarsSwitchOnlyTheirOwnParts)
    {
        const mrt::Ref<ValueBar> value = NewGameObject("Value")->AddComponent<ValueBar>();
        value->fill = NewImage("Fill");
        value->label = NewText("Label");
        value->background = NewImage("Background");
        value->set_Enabled(false);
        EXPECT_FALSE(value->label->get_enabled());
        EXPECT_FALSE(value->fill->get_enabled());
        EXPECT_TRUE(value->background->get_enabled());
        value->SetFillVisible(false);
        EXPECT_FALSE(value->fill->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(value->background->get_gameObject()->get_activeSelf());
        value->SetBarVisible(false);
        EXPECT_FALSE(value->background->get_gameObject()->get_activeSelf());

        const mrt::Ref<ProgressBar> progress = NewGameObject("Progress")->AddComponent<ProgressBar>();
        progress->fill = NewImage("Fill");
        progress->set_Enabled(false);
        progress->SetBarVisible(false);
        progress->SetLabelVisible(false);
        EXPECT_FALSE(progress->fill->get_enabled());
        EXPECT_FALSE(progress->fill->get_gameObject()->get_activeSelf());
        progress->background = NewImage("Background");
        progress->label = NewText("Label");
        progress->set_Enabled(false);
        progress->SetBarVisible(false);
        progress->SetLabelVisible(false);
        EXPECT_FALSE(progress->background->get_enabled());
        EXPECT_FALSE(progress->label->get_enabled());
        EXPECT_FALSE(progress->background->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(progress->label->get_gameObject()->get_activeSelf());
    }

    TEST_F(FrameworkUi, AFloatingTextRisesAndFadesOnRealTimeThenGoes)
    {
        const mrt::Ref<VE::GameObject> go = UiObject("Floating");
        go->SetActive(false);
        go->get_transform()->set_localPosition(VE::Vector3(3.0f, 4.0f, 0.0f));
        const mrt::Ref<FloatingText> floating = go->AddComponent<FloatingText>();
        floating->label = NewGraphic<VUI::Text>("Label", go->get_transform());
        floating->alphaOverTime = VE::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.2f);
        go->SetActive(true);
        GetTimeManager().SetTimeScale(0.0f);
        PumpFrame(0.0f);
        for (int frame = 0; frame < 10; ++frame)
            PumpFrame(0.1f);
        EXPECT_NEAR(go->get_transform()->get_localPosition().y, 4.0f + 25.0f, 1e-3f);
        EXPECT_NEAR(floating->label->get_canvasRenderer()->GetColor().a, 0.6f, 1e-4f);
        for (int frame = 0; frame < 9; ++frame)
            PumpFrame(0.1f);
        EXPECT_TRUE(VE::Object::op_Implicit(go));
        PumpFrame(0.1f);
        // Moved in the frame it went.
        PumpFrame(0.0f);
        EXPECT_FALSE(VE::Object::op_Implicit(go));
    }

    TEST_F(FrameworkUi, TheFloatingTextsSettersWarnOnlyThroughTheTextProperty)
    {
        const mrt::Ref<FloatingText> floating = NewGameObject("Floating")->AddComponent<FloatingText>();
        floating->label = NewText("Label");
        LocalizedTextBase::IsRightToLeft = true;
        floating->set_Text(mrt::Str("a"));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].category, LogCategory::Notice);
        EXPECT_EQ(messages[0].level, LogLevel::Warning);
        floating->SetText(mrt::Str("b"), VE::Color(0.0f, 1.0f, 0.0f, 1.0f));
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(mrt::ToUtf8(floating->label->get_text()), "b");
        floating->SetText(mrt::Str("c"));
        EXPECT_TRUE(floating->label->get_color() == VE::Color(1.0f, 1.0f, 1.0f, 1.0f));
        const mrt::MethodInfo* method = mrt::TypeOf<FloatingText>::Get()->FindMethod("SetText", 1);
        ASSERT_NE(method, nullptr);
        const mrt::Ref<mrt::ObsoleteAttribute> obsolete = method->GetAttribute<mrt::ObsoleteAttribute>();
        ASSERT_TRUE(obsolete);
        EXPECT_EQ(mrt::ToUtf8(obsolete->Message), FloatingText::kSetTextObsolete);
    }

    TEST_F(FrameworkUi, TheSpawnerPlacesACopyUntilTheApplicationQuits)
    {
        const mrt::Ref<VE::GameObject> prefab = NewGameObject("Prefab");
        PrefabSpawner::Spawn(nullptr, VE::Vector3());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].level, LogLevel::Error);
        EXPECT_EQ(messages[0].category, LogCategory::General);

        const mrt::Ref<VE::GameObject> spawnerObject = NewGameObject("Spawner");
        spawnerObject->get_transform()->set_position(VE::Vector3(1.0f, 2.0f, 3.0f));
        spawnerObject->AddComponent<PrefabSpawner>()->prefab = prefab;
        DestroyNow(spawnerObject);
        const mrt::Ref<VE::GameObject> copy = VE::GameObject::Find(mrt::Str("Prefab(Clone)"));
        ASSERT_TRUE(copy);
        created.push_back(copy->GetInstanceID());
        EXPECT_EQ(copy->get_transform()->get_position().z, 3.0f);

        const mrt::Ref<PrefabSpawner> spawner = NewGameObject("Quitter")->AddComponent<PrefabSpawner>();
        spawner->MarkQuitting();
        PrefabSpawner::Spawn(prefab, VE::Vector3());
        PrefabSpawner::Spawn(nullptr, VE::Vector3());
        EXPECT_EQ(messages.size(), 1u);
        const mrt::Ref<mrt::Array<mrt::Ref<VE::GameObject>>> all = VE::Object::FindObjectsOfType<VE::GameObject>();
        int copies = 0;
        for (int32_t i = 0; i < all->Length(); ++i)
            copies += mrt::ToUtf8((*all)[i]->get_name()) == "Prefab(Clone)";
        EXPECT_EQ(copies, 1);
    }

    TEST_F(FrameworkUi, TheFrameRateSetupRecordsTheScreenAndTurnsVSyncOff)
    {
        screen.width = 320;
        screen.height = 200;
        VE::QualitySettings::set_vSyncCount(1);
        const mrt::Ref<VE::GameObject> go = NewGameObject("Setup");
        const mrt::Ref<FrameRateSetup> setup = go->AddComponent<FrameRateSetup>();
        const VE::Rect r = setup->get_ScreenRect();
        EXPECT_EQ(r.get_x(), 0.0f);
        EXPECT_EQ(r.get_y(), 0.0f);
        EXPECT_EQ(r.get_width(), 320.0f);
        EXPECT_EQ(r.get_height(), 200.0f);
        EXPECT_EQ(VE::QualitySettings::get_vSyncCount(), 0);
        EXPECT_EQ(setup->normalFrameRate, 30);
        EXPECT_EQ(setup->reducedFrameRate, 15);
        EXPECT_FALSE(setup->get_Flag());
        go->AddComponent<EmptyMarker>();
        EXPECT_TRUE(go->GetComponent<EmptyMarker>());
    }
}
