/*
 * Checks that the input modules, the event trigger and the event system keep their settings when
 * written to bytes and read back, and that data written under former field names lands in the
 * present fields. A test fills a source component, writes it, reads the bytes into a fresh
 * component and compares what the getters return. The Old components act as writers only: their
 * bound names are the former keys, and reading with the writer's own type tree lets the reader see
 * them. The fixture registers the classes before its base set-up, then offers one helper for the
 * two read paths and one that builds a trigger entry with a stored call.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "managed/ui/EventSystems/Tests/InputModuleTestSupport.h"
#include "managed/ui/EventSystems/Tests/StoredFormSupport.h"

namespace InputModuleStoredFormTestsFile
{
    using namespace InputModuleTest;
    using namespace StoredFormTest;

    // Components as older data stored them, under the former keys.
    class OldStandalone : public VE::MonoBehaviour
    {
        MRT_CLASS(OldStandalone, VE::MonoBehaviour)
    public:
        // The test leaves this at true and expects forceModuleActive to be true on the new module,
        // so the initial value here is the data under test.
        bool m_AllowActivationOnMobileDevice = true;
        static void Bind(mrt::ClassBuilder<OldStandalone>& c)
        {
            // The name given here is the key the old data carries. Renaming it to match the
            // present module would leave the test passing without covering the former key.
            c.Field("m_AllowActivationOnMobileDevice", &OldStandalone::m_AllowActivationOnMobileDevice).Private().Attr<VE::SerializeField>();
        }
    };
    class OldTouch : public VE::MonoBehaviour
    {
        MRT_CLASS(OldTouch, VE::MonoBehaviour)
    public:
        // The touch module's former key differs from the standalone one, yet both must end up in
        // forceModuleActive.
        bool m_AllowActivationOnStandalone = true;
        static void Bind(mrt::ClassBuilder<OldTouch>& c)
        {
            c.Field("m_AllowActivationOnStandalone", &OldTouch::m_AllowActivationOnStandalone).Private().Attr<VE::SerializeField>();
        }
    };
    class OldTrigger : public VE::MonoBehaviour
    {
        MRT_CLASS(OldTrigger, VE::MonoBehaviour)
    public:
        // Created together with the object, so the test can add entries straight after adding the
        // component.
        mrt::Ref<UI::EventTrigger::EntryList> delegates = mrt::New<UI::EventTrigger::EntryList>();
        // Bound without Private or SerializeField, unlike the fields of the other old classes.
        static void Bind(mrt::ClassBuilder<OldTrigger>& c) { c.Field("delegates", &OldTrigger::delegates); }
    };

    class OldSystem : public VE::MonoBehaviour
    {
        MRT_CLASS(OldSystem, VE::MonoBehaviour)
    public:
        // The test compares the reference itself after the read, so the stored reference has to
        // resolve to this very object and not to a copy.
        mrt::Ref<VE::GameObject> m_Selected;
        static void Bind(mrt::ClassBuilder<OldSystem>& c) { c.Field("m_Selected", &OldSystem::m_Selected).Private().Attr<VE::SerializeField>(); }
    };

    // The target of the stored listener.
    class StoredListener : public VE::MonoBehaviour
    {
        MRT_CLASS(StoredListener, VE::MonoBehaviour)
    public:
        // Holds the last record passed to Took. It keeps its value between calls, so a test that
        // dispatches twice has to clear it in between.
        mrt::Ref<UI::BaseEventData> received;
        void Took(const mrt::Ref<UI::BaseEventData>& eventData) { received = eventData; }
        // The stored call finds its method by the text "Took", so this name and the one in
        // ListenedEntry must change together.
        static void Bind(mrt::ClassBuilder<StoredListener>& c) { c.Method("Took", &StoredListener::Took, {"eventData"}); }
    };

    class InputStoredForm : public Fixture
    {
    protected:
        void SetUp() override
        {
            RegisterClasses();
            RegisterInputTestClasses();
            // The lambda runs only the first time SetUp gets here. Later tests in the same process
            // skip it, so no class is registered twice.
            static const bool s_Registered = [] {
                // The result is dereferenced at once, so Game.dll must already be known to the
                // registry by this point.
                mrt::Assembly& game = *mrt::Registry::Get().FindAssembly("Game.dll");
                game.Register<OldStandalone>("Game", "OldStandalone");
                game.Register<OldTouch>("Game", "OldTouch");
                game.Register<OldTrigger>("Game", "OldTrigger");
                game.Register<OldSystem>("Game", "OldSystem");
                game.Register<StoredListener>("Game", "StoredListener");
                return true;
            }();
            (void)s_Registered;
            Fixture::SetUp();
        }
        // Reads data written from one object into another, either way.
        bool Read(mrt::Object* written, mrt::Object* target, const dynamic_array<uint8_t>& data, bool withTree)
        {
            // The tree path also needs the object that wrote the data, to describe the layout. The
            // binary path gets only the target and the bytes, so it suits a writer and a target of
            // the same class.
            return withTree ? ReadWithOwnTree(written, target, data) : ReadBinary(target, data);
        }
        // Builds an entry whose callback holds one persistent call to the listener's Took. The
        // call goes into the stored list and not in as a runtime listener, so it can travel with
        // the written data.
        mrt::Ref<UI::EventTrigger::Entry> ListenedEntry(UI::EventTriggerType type, const mrt::Ref<StoredListener>& listener)
        {
            const mrt::Ref<UI::EventTrigger::Entry> entry = mrt::New<UI::EventTrigger::Entry>();
            entry->eventID = type;
            const mrt::Ref<VE::Events::PersistentCall> call = mrt::New<VE::Events::PersistentCall>();
            call->m_Target = listener;
            call->m_MethodName = mrt::Str("Took");
            entry->callback->GetPersistentCalls()->m_Calls->Add(call);
            return entry;
        }
    };

    // Each setting gets a value of its own, so two fields swapped during the read would show up as
    // a mismatch.
    TEST_F(InputStoredForm, TheStandaloneModulesSettingsRoundTrip)
    {
        const mrt::Ref<UI::StandaloneInputModule> source = Add<UI::StandaloneInputModule>(NewGameObject("Source"));
        source->set_horizontalAxis(mrt::Str("Sideways"));
        source->set_verticalAxis(mrt::Str("Upways"));
        source->set_submitButton(mrt::Str("Fire1"));
        source->set_cancelButton(mrt::Str("Fire2"));
        // Both 4.0 and 0.25 are exact in binary floating point, so the plain equality checks below
        // need no tolerance.
        source->set_inputActionsPerSecond(4.0f);
        source->set_repeatDelay(0.25f);
        source->set_forceModuleActive(true);
        // Written once and read twice, so both read paths are judged on the same bytes.
        const dynamic_array<uint8_t> data = Write(source.Get());
        for (bool withTree : {false, true})
        {
            SCOPED_TRACE(withTree ? "type tree" : "binary");
            // A fresh target for each pass, since values left by the binary read could otherwise
            // hide a failed type tree read.
            const mrt::Ref<UI::StandaloneInputModule> target = Add<UI::StandaloneInputModule>(NewGameObject("Target"));
            ASSERT_TRUE(Read(source.Get(), target.Get(), data, withTree));
            EXPECT_EQ(mrt::ToUtf8(target->get_horizontalAxis()), "Sideways");
            EXPECT_EQ(mrt::ToUtf8(target->get_verticalAxis()), "Upways");
            EXPECT_EQ(mrt::ToUtf8(target->get_submitButton()), "Fire1");
            EXPECT_EQ(mrt::ToUtf8(target->get_cancelButton()), "Fire2");
            EXPECT_EQ(target->get_inputActionsPerSecond(), 4.0f);
            EXPECT_EQ(target->get_repeatDelay(), 0.25f);
            EXPECT_TRUE(target->get_forceModuleActive());
        }

        const mrt::Ref<UI::TouchInputModule> touchSource = Add<UI::TouchInputModule>(NewGameObject("TouchSource"));
        touchSource->set_forceModuleActive(true);
        const dynamic_array<uint8_t> touchData = Write(touchSource.Get());
        for (bool withTree : {false, true})
        {
            const mrt::Ref<UI::TouchInputModule> target = Add<UI::TouchInputModule>(NewGameObject("TouchTarget"));
            ASSERT_TRUE(Read(touchSource.Get(), target.Get(), touchData, withTree));
            EXPECT_TRUE(target->get_forceModuleActive());
        }
    }

    // Runs the four old classes through the same read, first with a null cache and then with a
    // cache built for the target's class, because the two routes obtain their command lists
    // differently.
    TEST_F(InputStoredForm, DataUnderTheFormerKeysLoadsIntoTheNewFields)
    {
        for (bool cached : {false, true})
        {
            SCOPED_TRACE(cached ? "cached command lists" : "command lists made for the read");
            // The class's cache of command lists, or none.
            const auto cacheOf = [cached](const mrt::Ref<mrt::Object>& target) {
                return cached ? BuildMonoScriptCache(target->GetClass(), nullptr, 0) : nullptr;
            };
            const auto read = [&](const mrt::Ref<VE::MonoBehaviour>& old, const mrt::Ref<VE::MonoBehaviour>& target) {
                MonoScriptCache* cache = cacheOf(target);
                // The bytes come from the old object and so does the tree, while the cache belongs
                // to the target's class. The result is kept in a variable so that the cache is
                // released whether or not the read succeeds.
                const bool ok = ReadWithOwnTree(old.Get(), target.Get(), Write(old.Get()), cache);
                if (cache != nullptr)
                    ReleaseMonoScriptCache(cache);
                return ok;
            };

            const mrt::Ref<OldStandalone> oldStandalone = Add<OldStandalone>(NewGameObject("OldStandalone"));
            const mrt::Ref<UI::StandaloneInputModule> standalone = Add<UI::StandaloneInputModule>(NewGameObject("Standalone"));
            ASSERT_TRUE(read(oldStandalone, standalone));
            EXPECT_TRUE(standalone->get_forceModuleActive());
            EXPECT_EQ(mrt::ToUtf8(standalone->get_horizontalAxis()), "Horizontal") << "what the old data lacks keeps its default";

            const mrt::Ref<OldTouch> oldTouch = Add<OldTouch>(NewGameObject("OldTouch"));
            const mrt::Ref<UI::TouchInputModule> touch = Add<UI::TouchInputModule>(NewGameObject("Touch"));
            ASSERT_TRUE(read(oldTouch, touch));
            EXPECT_TRUE(touch->get_forceModuleActive());

            const mrt::Ref<VE::GameObject> go = NewGameObject("OldTrigger");
            const mrt::Ref<OldTrigger> oldTrigger = Add<OldTrigger>(go);
            const mrt::Ref<StoredListener> listener = Add<StoredListener>(go);
            // One entry goes in under "delegates" and has to come out of get_triggers. Drop is
            // used so that the check does not rest on the event type a new entry starts with.
            oldTrigger->delegates->Add(ListenedEntry(UI::EventTriggerType::Drop, listener));
            const mrt::Ref<UI::EventTrigger> trigger = Add<UI::EventTrigger>(NewGameObject("Trigger"));
            ASSERT_TRUE(read(oldTrigger, trigger));
            // An assertion that stops the test, because the next line indexes the first element.
            ASSERT_EQ(trigger->get_triggers()->Count(), 1);
            EXPECT_EQ((*trigger->get_triggers())[0]->eventID, UI::EventTriggerType::Drop);

            const mrt::Ref<OldSystem> oldSystem = Add<OldSystem>(NewGameObject("OldSystem"));
            oldSystem->m_Selected = NewGameObject("Chosen");
            const mrt::Ref<UI::EventSystem> system = Add<UI::EventSystem>(NewGameObject("System"));
            ASSERT_TRUE(read(oldSystem, system));
            EXPECT_EQ(system->get_firstSelectedGameObject(), oldSystem->m_Selected);
        }
    }

    TEST_F(InputStoredForm, TheTriggersEntriesAndTheirStoredListenersRoundTrip)
    {
        const mrt::Ref<VE::GameObject> go = NewGameObject("Source");
        const mrt::Ref<UI::EventTrigger> source = Add<UI::EventTrigger>(go);
        const mrt::Ref<StoredListener> listener = Add<StoredListener>(go);
        source->get_triggers()->Add(ListenedEntry(UI::EventTriggerType::Scroll, listener));
        // This entry is left as created and must come back as PointerClick, which shows that an
        // untouched entry survives and keeps its place after the Scroll one.
        source->get_triggers()->Add(mrt::New<UI::EventTrigger::Entry>());
        const dynamic_array<uint8_t> data = Write(source.Get());
        const mrt::Ref<UI::EventSystem> system = Add<UI::EventSystem>(NewGameObject("Events"));
        for (bool withTree : {false, true})
        {
            SCOPED_TRACE(withTree ? "type tree" : "binary");
            const mrt::Ref<UI::EventTrigger> target = Add<UI::EventTrigger>(NewGameObject("Target"));
            ASSERT_TRUE(Read(source.Get(), target.Get(), data, withTree));
            ASSERT_EQ(target->get_triggers()->Count(), 2);
            EXPECT_EQ((*target->get_triggers())[0]->eventID, UI::EventTriggerType::Scroll);
            EXPECT_EQ((*target->get_triggers())[1]->eventID, UI::EventTriggerType::PointerClick);

            const mrt::Ref<UI::PointerEventData> record = mrt::New<UI::PointerEventData>(system);
            // Without this reset the record from the binary pass would still be here when the type
            // tree pass runs.
            listener->received = nullptr;
            // Calls the handler directly, without an input module. The entry stored for Scroll has
            // to match the event and then reach the listener through its stored target and method
            // name.
            target->OnScroll(record);
            EXPECT_EQ(listener->received, mrt::Ref<UI::BaseEventData>(record)) << "the stored listener gets the record";
        }
    }
}
