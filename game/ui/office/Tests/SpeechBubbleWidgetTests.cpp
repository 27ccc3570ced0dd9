/*
 * Checks the bubble over a staff member: its symbol, speech, bars, level button and skill popups,
 * and at the end the factory and view that hand it to the rest of the game. The fixture builds the
 * bubble part by part and calls Init last, with a view made from `member`; tests then change
 * `member` and ask the bubble to refresh. Time moves only in steps the tests take: TimedFrame
 * advances the clock, and bubble->Update is called by hand where the popup queue or the symbol's
 * alpha has to move on. A recording sound and a small sprite list take the place of the office's
 * services.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/VectorImage.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/staff/CharacterView.h"
#include "game/model/staff/OfficeSeams.h"
#include "game/ui/GameUiController.h"
#include "game/ui/office/OfficeTexts.h"
#include "game/ui/office/SpeechBubbleWidget.h"
#include "game/ui/office/Tests/OfficeSceneSupport.h"
#include "game/ui/widgets/SmallWidgets.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/UI/UIModule.h"

// This file's own names: its test program compiles as one unit.
namespace SpeechBubbleWidgetTestsFile
{
    using namespace OfficeTest;
    using Game::SpeechBubbleWidget;
    using WidgetTest::MTX_CanvasText;
    namespace VUI = VezozEngine::UI;

    // Writes down each name and volume in call order and plays nothing. An empty or unchanged list
    // therefore proves that a tap or popup stayed silent.
    class RecordingSound final : public Game::IOfficeSound
    {
        MRT_CLASS(RecordingSound, Game::IOfficeSound)
    public:
        void Play(const mrt::Ref<mrt::String>& name, double volume) override { played.push_back({mrt::ToUtf8(name), volume}); }
        std::vector<std::pair<std::string, double>> played;
    };

    // Answers only the graphic names it was given.
    class SymbolLookup final : public Game::ISpriteLookup
    {
        MRT_CLASS(SymbolLookup, Game::ISpriteLookup)
    public:
        // Lookups by id and both defaults answer null, so a graphic on the symbol can only have
        // come from `sprites` by its file name.
        mrt::Ref<mrt::Object> FindById(const mrt::Ref<mrt::String>&) override { return nullptr; }
        // Searches in the order the sprites were added, so the first of two equal names wins. An
        // unknown name gives null.
        mrt::Ref<mrt::Object> FindByFileName(const mrt::Ref<mrt::String>& name) override
        {
            for (const auto& [key, sprite] : sprites)
                if (key == mrt::ToUtf8(name))
                    return sprite;
            return nullptr;
        }
        mrt::Ref<mrt::Object> DefaultSpriteA() override { return nullptr; }
        mrt::Ref<mrt::Object> DefaultSpriteB() override { return nullptr; }
        std::vector<std::pair<std::string, mrt::Ref<VE::Sprite>>> sprites;
    };

    // A complete bubble for one staff member. `view` is made from `member`, so a test sets the
    // member's fields directly and the bubble meets the new values at its next refresh or tap.
    class SpeechBubbleTest : public OfficeFixture
    {
    protected:
        void SetUp() override
        {
            // A static local is initialized a single time, so both types are registered on the
            // first SetUp of the process and not again for later tests. This comes before the
            // mrt::New calls that create them.
            static const bool s_Registered = [] {
                mrt::Assembly* a = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                a->Register<RecordingSound>("GameTests", "BubbleRecordingSound");
                a->Register<SymbolLookup>("GameTests", "BubbleSymbolLookup");
                return true;
            }();
            (void)s_Registered;
            OfficeFixture::SetUp();
            root = UiObject("Bubble");
            bubble = root->AddComponent<SpeechBubbleWidget>();
            sound = mrt::New<RecordingSound>();
            lookup = mrt::New<SymbolLookup>();
            bubble->sound = sound;
            bubble->assetLookup = lookup;
            bubble->director = director;
            bubble->rootRect = root->GetComponent<VE::RectTransform>();

            mrt::Ref<VE::GameObject> speech = UiObject("Speech", root);
            // The text is a child of the speech object, where SpeechText looks for it.
            UiObject("Text", speech)->AddComponent<MTX_CanvasText>();
            bubble->speechObject = speech->AddComponent<VUI::Image>();
            bubble->taskBar = Bar("TaskBar");
            bubble->statusBar = Bar("StatusBar");
            mrt::Ref<VE::GameObject> levelObject = UiObject("LevelBar", root);
            // A fill amount only shows on an image of type Filled.
            levelObject->AddComponent<VUI::Image>()->set_type(VUI::Image::Type::Filled);
            UiObject("Label", levelObject)->AddComponent<MTX_CanvasText>();
            mrt::Ref<VE::GameObject> second = UiObject("Colour", levelObject);
            // Added after the image and the label, so both are there when the component wakes.
            bubble->levelBar = levelObject->AddComponent<Game::LevelBar>();
            bubble->levelBar->secondFill = second->AddComponent<VUI::Image>();
            mrt::Ref<VE::GameObject> buttonObject = ButtonObject("LevelButton");
            // The button moves under the level bar and so disappears with it. False keeps its
            // local placement under the new parent.
            buttonObject->get_transform()->SetParent(levelObject->get_transform(), false);
            bubble->levelButton = buttonObject->AddComponent<Game::ButtonWidget>();
            mrt::Ref<VE::GameObject> symbolObject = UiObject("Symbol", root);
            symbolObject->AddComponent<VUI::Image>();
            bubble->symbolImage = symbolObject->AddComponent<Game::VectorImage>();

            mrt::Ref<VE::GameObject> popupObject = UiObject("Popup", root);
            mrt::Ref<Game::SkillPopup> popup = popupObject->AddComponent<Game::SkillPopup>();
            popup->icon = UiObject("Icon", popupObject)->AddComponent<VUI::Image>();
            popup->valueText = UiObject("Value", popupObject)->AddComponent<MTX_CanvasText>();
            popup->gainText = UiObject("Gain", popupObject)->AddComponent<MTX_CanvasText>();
            // The template is a child of the root like the popups made from it, so Popups() has to
            // leave it out.
            bubble->popupTemplate = popup;
            // Five colours with red rising from 0.2 at index 0 to 1.0 at index 4. A bubble given
            // four logs an error in Init.
            for (int i = 0; i < 5; ++i)
                bubble->levelColours->Add(VE::Color(0.2f * static_cast<float>(i + 1), 0, 0, 1));

            member = Staff(1);
            member->name = mrt::Str("Ada");
            // Above zero, so SetupButton shows the level bar; with 0 it hides it.
            member->boostMaxLevel = 3;
            view = mrt::New<Game::CharacterView>(member);
            // Runs last, when the services, parts, colours and member are all in place.
            bubble->Init(view);
        }
        // Lets go of the member, its view and the bubble before the base class takes the scene
        // down.
        void TearDown() override
        {
            view = nullptr;
            member = nullptr;
            bubble = nullptr;
            root = nullptr;
            OfficeFixture::TearDown();
        }
        // Makes a filled image with a label below it and a CanvasGroup, which gives the bar an
        // alpha of its own. The FillBar comes last, after the parts it works with.
        mrt::Ref<Game::FillBar> Bar(const char* name)
        {
            mrt::Ref<VE::GameObject> go = UiObject(name, root);
            go->AddComponent<VUI::Image>()->set_type(VUI::Image::Type::Filled);
            UiObject("Label", go)->AddComponent<MTX_CanvasText>();
            go->AddComponent<VE::CanvasGroup>();
            return go->AddComponent<Game::FillBar>();
        }
        std::string SpeechText()
        {
            return mrt::ToUtf8(bubble->speechObject->get_gameObject()->GetComponentInChildren<MTX_CanvasText>()->get_Text());
        }
        bool SpeechShown() { return bubble->speechObject->get_gameObject()->get_activeSelf(); }
        // Counts the popups directly under the root, without the template. Inactive children count
        // too, so one waiting in the pool is still included.
        int Popups()
        {
            int n = 0;
            for (int i = 0; i < root->get_transform()->get_childCount(); ++i)
            {
                mrt::Ref<VE::GameObject> child = root->get_transform()->GetChild(i)->get_gameObject();
                n += child->GetComponent<Game::SkillPopup>() && child != bubble->popupTemplate->get_gameObject() ? 1 : 0;
            }
            return n;
        }
        // Counts lines at error level that contain the text, whatever their category. A test that
        // wants only its own lines clears `lines` first.
        int ErrorsContaining(const char* text)
        {
            int n = 0;
            for (const CategorizedLine& l : lines)
                n += l.level == LogLevel::Error && l.text.find(text) != std::string::npos ? 1 : 0;
            return n;
        }
        // A record whose numbers agree: 0.6 - 0.5 = 0.1.
        mrt::Ref<Game::SkillPopupRecord> Record()
        {
            mrt::Ref<Game::SkillPopupRecord> r = mrt::New<Game::SkillPopupRecord>();
            r->sprite = NewSprite();
            r->oldValue = 0.5;
            r->newValue = 0.6;
            r->gain = 0.1;
            return r;
        }

        mrt::Ref<VE::GameObject> root;
        mrt::Ref<SpeechBubbleWidget> bubble;
        mrt::Ref<RecordingSound> sound;
        mrt::Ref<SymbolLookup> lookup;
        mrt::Ref<Game::Character> member;
        mrt::Ref<Game::CharacterView> view;
    };

    TEST_F(SpeechBubbleTest, SymbolsOutsideOneToSevenDisableTheImageAndAnUnknownNameKeepsItOnWithoutAGraphic)
    {
        const mrt::Ref<VE::Sprite> seventh = NewSprite();
        // Symbols count from 1 and the table from 0, so symbol 7 is index 6. This is the only
        // graphic the lookup knows.
        lookup->sprites.push_back({mrt::ToUtf8(mrt::Str(Game::OfficeTexts::kSymbolGraphics[6])), seventh});
        const struct
        {
            int32_t symbol;
            bool enabled;
            // Whether the seventh sprite is expected on the image. Symbol 2 is in range but
            // unknown to the lookup: enabled, without a graphic.
            bool graphic;
        } cases[] = {{7, true, true}, {0, false, false}, {8, false, false}, {-1, false, false}, {2, true, false}};
        // The order matters: 7 puts the sprite on first, so the cases after it also show that it
        // is taken off again.
        for (const auto& c : cases)
        {
            bubble->SetSymbol(c.symbol);
            // The number is kept as given even when it is out of range; only the drawing is
            // switched off.
            EXPECT_EQ(bubble->get_Symbol(), c.symbol);
            EXPECT_EQ(bubble->symbolImage->get_enabled(), c.enabled) << c.symbol;
            EXPECT_EQ(bubble->symbolImage->get_gameObject()->GetComponent<VUI::Image>()->get_enabled(), c.enabled)
                << "the image the symbol draws through follows: " << c.symbol;
            EXPECT_EQ(bubble->symbolImage->get_sprite() == seventh, c.graphic) << c.symbol;
            EXPECT_EQ(bubble->symbolImage->get_sprite() != nullptr, c.graphic) << c.symbol;
        }
    }

    TEST_F(SpeechBubbleTest, ANewHiresSymbolFadesAsTheStatusRisesAndTheAlphaIsWrittenOnlyOnChange)
    {
        bubble->SetSymbol(1);
        // From a status of 0.5 the alpha falls from 1 to 0 at twice the rate: 0.75 gives (1 -
        // 0.75) x 2 = 0.5.
        const struct
        {
            float status;
            float alpha;
        } cases[] = {{0.5f, 1.0f}, {0.75f, 0.5f}, {1.0f, 0.0f}};
        for (const auto& c : cases)
        {
            bubble->statusBar->SetFillAmount(c.status);
            bubble->Update();
            EXPECT_FLOAT_EQ(bubble->lastSymbolAlpha, c.alpha) << c.status;
        }
        // One write for each case above, the first at alpha 1 included. The two updates that
        // follow find the same status and must add none.
        const int32_t writes = bubble->symbolAlphaWrites;
        EXPECT_EQ(writes, 3);
        bubble->Update();
        bubble->Update();
        EXPECT_EQ(bubble->symbolAlphaWrites, writes);
        // Any other symbol shows at full alpha, whatever the status.
        bubble->SetSymbol(2);
        bubble->Update();
        // The status bar still stands at 1.0, where symbol 1 would have faded out completely.
        EXPECT_FLOAT_EQ(bubble->lastSymbolAlpha, 1.0f);
    }

    TEST_F(SpeechBubbleTest, PopupsQueuedInOneFrameStartAThirdOfASecondApartAndComeBackToThePool)
    {
        // With 1 the popup sound plays; the second half of the test sets 2 to silence it.
        director->Company->progress->CameraStop = 1;
        for (int i = 0; i < 3; ++i)
            bubble->QueuePopup(Record());
        std::vector<float> starts;
        int seen = 0;
        // 150 frames of 0.01 s make 1.5 s, enough for three starts with two gaps between them.
        for (int frame = 0; frame < 150; ++frame)
        {
            TimedFrame(0.01);
            bubble->Update();
            // A start is read from the queue getting shorter. At most one is noted per frame, so
            // two popups leaving together would be recorded 0.01 s apart and fail the gap checks
            // below.
            if (bubble->popupQueue->Count() < 3 - seen)
            {
                ++seen;
                starts.push_back(VE::Time::get_time());
            }
        }
        ASSERT_EQ(starts.size(), 3u);
        // A third of a second falls between two frames, so the next start comes on the 34th frame.
        // The tolerance is one frame and a little.
        EXPECT_NEAR(starts[1] - starts[0], 0.34f, 0.011f);
        EXPECT_NEAR(starts[2] - starts[1], 0.34f, 0.011f);
        ASSERT_EQ(sound->played.size(), 3u);
        EXPECT_EQ(sound->played[0].first, mrt::ToUtf8(mrt::Str(Game::OfficeTexts::kPopupSound)));
        EXPECT_DOUBLE_EQ(sound->played[0].second, 0.1);
        EXPECT_EQ(Popups(), 3);

        // Each counts, lingers a second and comes back: the next ones reuse them.
        for (int frame = 0; frame < 250; ++frame)
            TimedFrame(0.01);
        // Finished popups are kept, not destroyed, and so go on counting in Popups().
        EXPECT_EQ(bubble->popupPool->Count(), 3);
        director->Company->progress->CameraStop = 2;
        // Each round queues one popup and runs for 2 s, so it is back in the pool before the next
        // one is queued. A fresh clone would raise the count to 4.
        for (int round = 0; round < 4; ++round)
        {
            bubble->QueuePopup(Record());
            for (int frame = 0; frame < 200; ++frame)
            {
                TimedFrame(0.01);
                bubble->Update();
            }
        }
        EXPECT_EQ(Popups(), 3) << "no popup is cloned while one waits in the pool";
        EXPECT_EQ(sound->played.size(), 3u) << "the popup sound plays only while the progress value is 1";
    }

    // The first Show starts the wait. A second one during that wait changes the words but neither
    // restarts nor extends it.
    TEST_F(SpeechBubbleTest, TheFirstShowsWaitHidesTheBubbleAlsoOverASecondText)
    {
        // The 2000.0 does not set the display time in this test: the bubble goes after 0.8 s.
        bubble->Show(mrt::Str("Coffee first."), 2000.0);
        EXPECT_TRUE(SpeechShown());
        EXPECT_EQ(SpeechText(), "Coffee first.");
        for (int i = 0; i < 40; ++i)
            TimedFrame(0.01);
        bubble->Show(mrt::Str("Then the engine."));
        EXPECT_EQ(SpeechText(), "Then the engine.");
        // 40 and 39 frames make 0.79 s since the first Show, just short of the end; the three
        // frames after that reach 0.82 s.
        for (int i = 0; i < 39; ++i)
            TimedFrame(0.01);
        EXPECT_TRUE(SpeechShown());
        for (int i = 0; i < 3; ++i)
            TimedFrame(0.01);
        EXPECT_FALSE(SpeechShown()) << "0.8 s after the first show, not after the second";
        // The old wait is over, so this call has to show the bubble again.
        bubble->Show(mrt::Str("Again."));
        EXPECT_TRUE(SpeechShown());
    }

    // The bubble's pop clip as the builder writes it: it plays on Show, the
    // bubble grows past its size and settles, and the clip's length is the
    // display time.
    TEST_F(SpeechBubbleTest, ShowPlaysThePopClipAndWaitsItsLength)
    {
        // A native object made by the test, which also destroys it at the end.
        AnimationClip* pop = CreateObjectOfType<AnimationClip>(kMemAnimation);
        pop->SetName("Speech Bubble Pop");
        // The Animation component plays legacy clips only, so the mark is set before the clip is
        // handed over.
        pop->SetLegacy(true);
        AnimationCurveVector3 scale;
        // The scale starts at 0.2, reaches 1.1 at 0.12 s and is back at 1 by 0.2 s. The last key
        // changes nothing in size but stretches the clip to 0.6 s.
        scale.GetArray().push_back(KeyframeVector3(0.0f, Vector3f(0.2f, 0.2f, 1.0f)));
        scale.GetArray().push_back(KeyframeVector3(0.12f, Vector3f(1.1f, 1.1f, 1.0f)));
        scale.GetArray().push_back(KeyframeVector3(0.2f, Vector3f(1.0f, 1.0f, 1.0f)));
        scale.GetArray().push_back(KeyframeVector3(0.6f, Vector3f(1.0f, 1.0f, 1.0f)));
        pop->AddScaleCurve(scale, "");
        const mrt::Ref<VE::GameObject> speech = bubble->speechObject->get_gameObject();
        mrt::Ref<VE::Animation> animation = speech->AddComponent<VE::Animation>();
        // The clip is native, so it goes to the native component, which the managed one keeps as a
        // cached pointer.
        auto* native = static_cast<Animation*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(animation.Get())));
        // Off, so that Show starts the clip and not the component itself.
        native->m_PlayAutomatically = false;
        native->SetClip(pop);
        native->AddClip(pop, pop->GetName());
        bubble->speechAnimation = animation;

        // One step of time, followed by an update of the legacy animations, so that the scale read
        // afterwards belongs to that frame.
        auto frame = [&] {
            TimedFrame(0.01);
            GetLegacyAnimationManager()->Update();
        };
        bubble->Show(mrt::Str("Ship it."));
        for (int i = 0; i < 12; ++i)
            frame();
        EXPECT_NEAR(speech->get_transform()->get_localScale().x, 1.1f, 0.02f) << "past its size at 0.12 s";
        // 32 frames in all: 0.32 s is past the key at 0.2 s, so the size rests at 1 while the
        // bubble is still up.
        for (int i = 0; i < 20; ++i)
            frame();
        EXPECT_NEAR(speech->get_transform()->get_localScale().x, 1.0f, 1e-4f) << "settled";
        EXPECT_TRUE(SpeechShown());
        // 62 frames in all: 0.62 s lies between the clip's 0.6 s and the stored 0.8 s, so it tells
        // which of the two was used.
        for (int i = 0; i < 30; ++i)
            frame();
        EXPECT_FALSE(SpeechShown()) << "hidden after the clip's 0.6 s, not the stored 0.8 s";
        // The component goes first, then the clip it refers to.
        DestroyNow(mrt::Ref<VE::Object>(animation));
        DestroySingleObject(pop);
    }

    TEST_F(SpeechBubbleTest, TheSymbolTriggerFiresOnceAfterItsRealTimeDelayAndNotWhenSwitchedOff)
    {
        bubble->SetAnimating(true);
        for (int i = 0; i < 20; ++i)
            TimedFrame(0.01);
        // Comes while the first delay is still running, and must not lead to a second trigger in
        // the half second that follows.
        bubble->SetAnimating(true);
        for (int i = 0; i < 50; ++i)
            TimedFrame(0.01);
        EXPECT_EQ(bubble->symbolTriggersFired, 1);

        // Started the same way but switched off after 0.2 s, before the delay is over. The count
        // must then hold for another 0.6 s.
        bubble->SetAnimating(true);
        for (int i = 0; i < 20; ++i)
            TimedFrame(0.01);
        bubble->SetAnimating(false);
        for (int i = 0; i < 60; ++i)
            TimedFrame(0.01);
        EXPECT_EQ(bubble->symbolTriggersFired, 1);
    }

    TEST_F(SpeechBubbleTest, TheLevelBarFillsAtLevelThreeAndAReadyTapPlaysMarksAndLocks)
    {
        bubble->SetupButton();
        ASSERT_TRUE(bubble->levelBar->get_gameObject()->get_activeSelf());
        // The level outweighs the gauge: at level 3 the bar reads 1.0, not 0.2.
        member->boostLevel = 3;
        member->boostGauge = 0.2;
        bubble->RefreshLevel();
        EXPECT_FLOAT_EQ(bubble->levelBar->GetFillAmount(), 1.0f);
        EXPECT_EQ(mrt::ToUtf8(bubble->levelBar->get_gameObject()->GetComponentInChildren<MTX_CanvasText>()->get_Text()), "Lv 3");

        // Away: the tap does nothing, though the level is ready.
        member->state = Game::StaffState::Vacation;
        bubble->levelButton->InvokeClick();
        EXPECT_TRUE(sound->played.empty());
        EXPECT_FALSE(member->boostActive);

        member->state = Game::StaffState::Idle;
        // The other way to be ready: no level value, but a full gauge.
        member->boostLevel = {};
        member->boostGauge = 1.0;
        bubble->levelButton->InvokeClick();
        ASSERT_EQ(sound->played.size(), 1u);
        EXPECT_EQ(sound->played[0].first, mrt::ToUtf8(mrt::Str(Game::OfficeTexts::kLevelSound)));
        EXPECT_DOUBLE_EQ(sound->played[0].second, 0.065);
        // The tap marks the boost as active and locks the button, besides playing its sound.
        EXPECT_TRUE(member->boostActive);
        EXPECT_FALSE(bubble->levelButton->IsInteractable());

        // Not ready: progress short of 1 and no level value.
        member->boostActive = false;
        member->boostGauge = 0.5;
        bubble->levelButton->InvokeClick();
        EXPECT_EQ(sound->played.size(), 1u);
        EXPECT_FALSE(member->boostActive);
    }

    TEST_F(SpeechBubbleTest, ABarWithoutTheLevelSwitchHidesAndTheStatusColourRunsFromRedToGreen)
    {
        member->boostMaxLevel = 0;
        bubble->SetupButton();
        EXPECT_FALSE(bubble->levelBar->get_gameObject()->get_activeSelf());
        // Red is 1 minus the status and green is the status itself, so 0.25 gives 0.75 red and
        // 0.25 green.
        bubble->SetStatusColour(0.25f);
        const VE::Color c = bubble->statusBar->GetFill()->get_color();
        EXPECT_FLOAT_EQ(c.r, 0.75f);
        EXPECT_FLOAT_EQ(c.g, 0.25f);
        bubble->SetPosition(12, -3);
        EXPECT_EQ(bubble->rootRect->get_anchoredPosition(), VE::Vector2(12, -3));
    }

    TEST_F(SpeechBubbleTest, FourLevelColoursLogOneErrorNamingFiveAndOddLevelsDrawTransparentWhite)
    {
        // A second, bare bubble, since the fixture's own has already been through Init with five
        // colours.
        const mrt::Ref<VE::GameObject> other = UiObject("Other");
        const mrt::Ref<SpeechBubbleWidget> b = other->AddComponent<SpeechBubbleWidget>();
        for (int i = 0; i < 4; ++i)
            b->levelColours->Add(VE::Color(1, 1, 1, 1));
        // Drops the lines logged so far, so that the count covers Init alone.
        lines.clear();
        b->Init(view);
        EXPECT_EQ(Errors(), 1);
        // The message must name the number expected, not the four colours found.
        EXPECT_EQ(ErrorsContaining("5"), 1);

        // The level colour goes only to the retired setters: each says so once per bar.
        bubble->SetupButton();
        lines.clear();
        // 7 lies outside the five colours. Three refreshes reach both setters, which would make
        // six lines if each call logged; two are expected.
        for (int level : {7, 2, 0})
        {
            member->boostLevel = level;
            bubble->RefreshLevel();
        }
        EXPECT_EQ(ErrorsContaining("SetFillColour"), 1);
        EXPECT_EQ(ErrorsContaining("SetBackColour"), 1);
        EXPECT_EQ(Errors(), 2);
    }

    TEST_F(SpeechBubbleTest, ResetHidesTheBubblesPartsAndHideAllAlsoTheTaskBar)
    {
        // Symbol, speech and level bar are switched on first, so that Reset has something to hide.
        bubble->SetSymbol(2);
        bubble->Show(mrt::Str("Hi"));
        bubble->SetupButton();
        bubble->Reset();
        EXPECT_FALSE(bubble->symbolImage->get_enabled());
        EXPECT_FALSE(SpeechShown());
        EXPECT_FALSE(bubble->levelBar->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(bubble->popupTemplate->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(bubble->taskBar->get_gameObject()->get_activeSelf());
        bubble->HideAll();
        EXPECT_FALSE(bubble->taskBar->get_gameObject()->get_activeSelf());
    }

    TEST_F(SpeechBubbleTest, TheFactoryCopiesTheTemplateUnderTheLayerAndTheViewsCallsReachTheCopy)
    {
        const mrt::Ref<Game::SpeechBubbleFactory> factory = mrt::New<Game::SpeechBubbleFactory>();
        EXPECT_FALSE(factory->Create(member.Get())) << "no template, no bubble";
        // The copy takes over the template's inactive state, so finding it active below shows that
        // the factory switches it on.
        root->SetActive(false);
        factory->bubbleTemplate = bubble;
        factory->layer = UiObject("Bubble Layer")->get_transform();
        factory->sound = sound;
        const mrt::Ref<Game::SpeechBubbleView> made = mrt::As<Game::SpeechBubbleView>(factory->Create(member.Get()));
        ASSERT_TRUE(made);
        const mrt::Ref<SpeechBubbleWidget> copy = made->widget;
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.Get(), bubble.Get());
        EXPECT_EQ(copy->get_transform()->get_parent().Get(), factory->layer.Get());
        EXPECT_TRUE(copy->get_gameObject()->get_activeSelf());
        EXPECT_EQ(copy->sound.Get(), sound.Get());

        made->SetSymbol(4);
        EXPECT_EQ(copy->get_Symbol(), 4);
        EXPECT_EQ(made->GetSymbol(), 4);
        made->SetAnchoredPosition(8, 9);
        EXPECT_EQ(copy->rootRect->get_anchoredPosition(), VE::Vector2(8, 9));
        made->SetProgressOpacity(1);
        EXPECT_DOUBLE_EQ(made->GetProgressOpacity(), 1.0);
        made->SetEfficiencyOpacity(0);
        EXPECT_DOUBLE_EQ(made->GetEfficiencyOpacity(), 0.0);
        // What the view calls efficiency is the widget's status bar.
        made->SetEfficiencyValue(0.4);
        EXPECT_FLOAT_EQ(copy->statusBar->GetFillAmount(), 0.4f);
        // On its way into the queue the event becomes a popup record: `style` turns into `sprite`
        // and `delta` into `gain`. No Update runs in between, so the record is still waiting when
        // it is read.
        const mrt::Ref<Game::SkillGainEvent> gain = mrt::New<Game::SkillGainEvent>();
        gain->style = NewSprite();
        gain->oldValue = 0.2;
        gain->newValue = 0.26;
        gain->delta = 0.06;
        made->AddSkillGainEvent(gain);
        ASSERT_EQ(copy->popupQueue->Count(), 1);
        const mrt::Ref<Game::SkillPopupRecord> queued = (*copy->popupQueue)[0];
        EXPECT_EQ(queued->sprite.Get(), gain->style.Get());
        EXPECT_DOUBLE_EQ(queued->oldValue, 0.2);
        EXPECT_DOUBLE_EQ(queued->newValue, 0.26);
        EXPECT_DOUBLE_EQ(queued->gain, 0.06);
        made->ShowSpeech(mrt::Str("Shipping it."), 2);
        EXPECT_TRUE(copy->speechObject->get_gameObject()->get_activeSelf());
        // Held past Destroy. The reference itself stays non-null, so op_Implicit has to tell
        // whether the engine object still lives.
        const mrt::Ref<VE::GameObject> object = copy->get_gameObject();
        made->Destroy();
        // Destruction takes effect at the end of a frame, so one has to pass before the check.
        TimedFrame(0.01);
        EXPECT_FALSE(VE::Object::op_Implicit(object));
        // The view outlives its widget. A late SetSymbol must be dropped, and GetSymbol then gives
        // 0, neither the 4 set earlier nor this 2.
        made->SetSymbol(2);
        EXPECT_EQ(made->GetSymbol(), 0) << "a destroyed bubble answers as none";
    }
}
