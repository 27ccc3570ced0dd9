/*
 * Checks that a button's settings survive being stored and read back, and that copying an object
 * tree redirects its navigation references. Write turns the managed fields of one object into
 * bytes, and ReadWithOwnTree reads those bytes into a second object, guided by a type tree built
 * from the first. The tests set up a source button, take the bytes, create a new button and
 * compare the two through the public getters. The copy test goes through Instantiate instead of
 * these two helpers.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/ui/Controls/Tests/ControlsTestSupport.h"

namespace StoredFormTestsFile
{
    using namespace ControlsTest;
    using VE::Color;

    // Receiver for a stored listener. Bind publishes Count under the name "Count", which is the
    // string the persistent call in the round-trip test carries, so renaming one without the other
    // breaks the lookup.
    class ClickCounter : public VE::MonoBehaviour
    {
        MRT_CLASS(ClickCounter, VE::MonoBehaviour)
    public:
        int32_t count = 0;
        void Count() { ++count; }
        static void Bind(mrt::ClassBuilder<ClickCounter>& c) { c.Method("Count", &ClickCounter::Count); }
    };

    // Produces field data alone, with no description of its layout, so a reader has to get the
    // layout from elsewhere. Begin must come before the transfer and End after it, as the writer
    // reaches the byte array through the sink.
    dynamic_array<uint8_t> Write(mrt::Object* instance)
    {
        dynamic_array<uint8_t> data(kMemTempAlloc);
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer(0);
        writer.GetCachedWriter().Begin(&sink);
        TransferManagedFields(writer, instance, instance->GetClass(), nullptr);
        writer.GetCachedWriter().End();
        return data;
    }

    // Returns false when the reader has recorded an error, so callers should assert on the result
    // before looking at the fields of instance.
    bool ReadWithOwnTree(mrt::Object* written, mrt::Object* instance, const dynamic_array<uint8_t>& data)
    {
        // The tree is built from the written object, not from the one being filled, because it has
        // to describe the layout of the bytes. BeginTransfer and EndTransfer put a "Base" root
        // around the fields, and the reader below opens the same root before it transfers
        // anything.
        TypeTree tree;
        TypeTreeBuildVisitor builder(tree);
        builder.BeginTransfer("Base", written->GetClass()->Name().c_str(), nullptr, 0);
        TransferManagedFields(builder, written, written->GetClass(), nullptr);
        builder.EndTransfer();

        MemoryCacheReader source(data);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, data.size(), 0);
        reader.BeginTransfer("Base", instance->GetClass()->Name().c_str(), nullptr, kAcceptAnyType);
        TransferManagedFields(reader, instance, instance->GetClass(), nullptr);
        reader.EndTransfer();
        reader.End();
        return !reader.HasError();
    }

    class StoredForm : public Fixture
    {
    protected:
        void SetUp() override
        {
            // The UI assembly is requested first, then the script class is registered, and the
            // fixture is set up last, so the class is known before any test creates a
            // ClickCounter.
            UiAssembly();
            // GoogleTest builds a new fixture object for each test, so SetUp runs many times in
            // one process. The static initialiser keeps the registration to a single run.
            static const bool s_Registered = [] {
                // Where the test engine finds its scripts.
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<ClickCounter>("ControlsTest", "ClickCounter");
                return true;
            }();
            (void)s_Registered;
            Fixture::SetUp();
        }
    };

    TEST_F(StoredForm, AButtonsStylesAndStoredListenersRoundTrip)
    {
        NewEventSystem();
        const mrt::Ref<VUI::Button> source = AddControl<VUI::Button>(NewUiObject("Source"));
        VUI::ColorBlock block = source->get_colors();
        block.set_normalColor(Color(0.1f, 0.2f, 0.3f, 0.4f));
        block.set_colorMultiplier(3.0f);
        block.set_fadeDuration(0.25f);
        source->set_colors(block);
        source->set_transition(VUI::Selectable::Transition::None);
        source->get_animationTriggers()->set_highlightedTrigger(mrt::Str("Glow"));
        source->set_interactable(false);
        const mrt::Ref<ClickCounter> counter = NewGameObject("Counter")->AddComponent<ClickCounter>();
        // The listener is assembled by hand as stored data: a target object, a method name and the
        // Void mode, which suits Count because it takes no argument. AddListener would not do
        // here, since the test is about listeners that are stored.
        const mrt::Ref<VE::Events::PersistentCall> call = mrt::New<VE::Events::PersistentCall>();
        call->m_Target = counter;
        call->m_MethodName = mrt::Str("Count");
        call->m_Mode = VE::Events::PersistentListenerMode::Void;
        source->get_onClick()->GetPersistentCalls()->m_Calls->Add(call);
        const dynamic_array<uint8_t> data = Write(source.Get());

        const mrt::Ref<VUI::Button> target = AddControl<VUI::Button>(NewUiObject("Target"));
        ASSERT_TRUE(ReadWithOwnTree(source.Get(), target.Get(), data));
        EXPECT_TRUE(target->get_colors() == block);
        EXPECT_EQ(target->get_transition(), VUI::Selectable::Transition::None);
        EXPECT_EQ(mrt::ToUtf8(target->get_animationTriggers()->get_highlightedTrigger()), "Glow");
        // This trigger was not changed on the source, so the default name has to come back next to
        // the changed one.
        EXPECT_EQ(mrt::ToUtf8(target->get_animationTriggers()->get_normalTrigger()), "Normal");
        EXPECT_FALSE(target->get_interactable());
        // The read has just filled the event's stored calls; the test runs the event's
        // after-deserialize step itself before it sends a click.
        target->get_onClick()->OnAfterDeserialize();
        // The stored state left the target not interactable, so it is switched on again before the
        // click is sent.
        target->set_interactable(true);
        target->OnPointerClick(NewPointer());
        // The counter belongs to the source's listener. A count of 1 shows that the stored
        // reference led back to the same object, that the method was found by name, and that it
        // ran once.
        EXPECT_EQ(counter->count, 1);
    }

    // The two style values that hold engine objects are stored with the
    // control: explicit targets and swap sprites come back as the same
    // objects, and a target that is gone reads back as none.
    TEST_F(StoredForm, NavigationTargetsAndSwapSpritesRoundTrip)
    {
        NewEventSystem();
        ::Texture2D* native = CreateObjectOfType<::Texture2D>(kMemTexture);
        ASSERT_TRUE(native->InitTexture(8, 8, 4, 0));
        const mrt::Ref<VE::Texture2D> texture = mrt::Cast<VE::Texture2D>(ScriptingWrapperForObject(native));
        // The sprite covers the whole 8 x 8 texture with its pivot in the middle; the test relies
        // on its identity, not on its picture.
        const mrt::Ref<VE::Sprite> pressed = VE::Sprite::Create(texture, VE::Rect(0, 0, 8, 8), VE::Vector2(0.5f, 0.5f), 100.0f);

        const mrt::Ref<VUI::Button> source = AddControl<VUI::Button>(NewUiObject("Source"));
        const mrt::Ref<VUI::Button> up = AddControl<VUI::Button>(NewUiObject("Up"));
        const mrt::Ref<VUI::Button> left = AddControl<VUI::Button>(NewUiObject("Left"));
        VUI::Navigation navigation;
        navigation.set_mode(VUI::Navigation::Mode::Explicit);
        navigation.set_selectOnUp(up);
        navigation.set_selectOnLeft(left);
        source->set_navigation(navigation);
        VUI::SpriteState sprites;
        sprites.set_pressedSprite(pressed);
        source->set_spriteState(sprites);
        // The bytes are taken while every target is alive and are used twice: once now, and once
        // after the left target has been destroyed.
        const dynamic_array<uint8_t> data = Write(source.Get());

        const mrt::Ref<VUI::Button> target = AddControl<VUI::Button>(NewUiObject("Target"));
        ASSERT_TRUE(ReadWithOwnTree(source.Get(), target.Get(), data));
        EXPECT_EQ(target->get_navigation().get_mode(), VUI::Navigation::Mode::Explicit);
        EXPECT_EQ(target->get_navigation().get_selectOnUp(), up);
        EXPECT_EQ(target->get_navigation().get_selectOnLeft(), left);
        EXPECT_FALSE(target->get_navigation().get_selectOnDown());
        EXPECT_EQ(target->get_spriteState().get_pressedSprite(), pressed);
        EXPECT_FALSE(target->get_spriteState().get_highlightedSprite());
        // Goes beyond the stored field: the navigation lookup itself must return the explicit
        // target after the read.
        EXPECT_EQ(target->FindSelectableOnUp(), up);

        DestroyNow(left);
        const mrt::Ref<VUI::Button> later = AddControl<VUI::Button>(NewUiObject("Later"));
        // The bytes are the same as before, so the missing left target is settled at read time.
        // The up target in the same navigation value must not be affected.
        ASSERT_TRUE(ReadWithOwnTree(source.Get(), later.Get(), data));
        EXPECT_FALSE(later->get_navigation().get_selectOnLeft());
        EXPECT_EQ(later->get_navigation().get_selectOnUp(), up);

        // A boxed navigation is a value of its own class, never a colour block.
        EXPECT_FALSE(source->get_colors().Equals(mrt::BoxValue(source->get_navigation())));
        // Both sides still hold the destroyed left button, one in the local value and one in the
        // source, and a trip through a box must leave them equal.
        EXPECT_TRUE(mrt::Unbox<VUI::Navigation>(mrt::BoxValue(navigation)).Equals(source->get_navigation()));
        DestroyNow(pressed);
        DestroyNow(texture);
    }

    // A copy of a tree points its explicit targets at the copies of the
    // targets inside the tree, and keeps targets outside it.
    TEST_F(StoredForm, ACopiedTreeRemapsItsNavigationTargets)
    {
        NewEventSystem();
        const mrt::Ref<VE::GameObject> root = NewUiObject("Root");
        const mrt::Ref<VUI::Button> first = AddControl<VUI::Button>(NewUiObject("First", root));
        const mrt::Ref<VUI::Button> second = AddControl<VUI::Button>(NewUiObject("Second", root));
        const mrt::Ref<VUI::Button> outside = AddControl<VUI::Button>(NewUiObject("Outside"));
        // One target lies inside the tree and one outside, so a single copy exercises both
        // remapping cases.
        VUI::Navigation navigation;
        navigation.set_mode(VUI::Navigation::Mode::Explicit);
        navigation.set_selectOnDown(second);
        navigation.set_selectOnRight(outside);
        first->set_navigation(navigation);

        const mrt::Ref<VE::GameObject> copy = VE::Object::Instantiate(root);
        ASSERT_TRUE(copy);
        // The copy comes from Instantiate and not from the fixture's creation helpers, so its id
        // is added to the fixture's list by hand.
        created.push_back(copy->GetInstanceID());
        // The copied buttons are looked up by name below the copy's own transform, which keeps
        // them apart from the originals of the same name.
        const mrt::Ref<VUI::Button> copiedFirst = copy->get_transform()->Find(mrt::Str("First"))->GetComponent<VUI::Button>();
        const mrt::Ref<VUI::Button> copiedSecond = copy->get_transform()->Find(mrt::Str("Second"))->GetComponent<VUI::Button>();
        ASSERT_TRUE(copiedFirst && copiedSecond);
        EXPECT_EQ(copiedFirst->get_navigation().get_selectOnDown(), copiedSecond);
        EXPECT_EQ(copiedFirst->get_navigation().get_selectOnRight(), outside);
        // The original must still point at its own sibling, so remapping may not write into the
        // source tree.
        EXPECT_EQ(first->get_navigation().get_selectOnDown(), second);
    }
}
