#include <cstdint>

#include <gtest/gtest.h>

#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "managed/ui/Controls/Tests/ControlsTestSupport.h"

namespace StoredFormTestsFile
{
    using namespace ControlsTest;
    using VE::Color;

    class ClickCounter : public VE::MonoBehaviour
    {
        MRT_CLASS(ClickCounter, VE::MonoBehaviour)
    public:
        int32_t count = 0;
        void Count() { ++count; }
        static void Bind(mrt::ClassBuilder<ClickCounter>& c) { c.Method("Count", &ClickCounter::Count); }
    };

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

    bool ReadWithOwnTree(mrt::Object* written, mrt::Object* instance, const dynamic_array<uint8_t>& data)
    {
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
            UiAssembly();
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
        EXPECT_EQ(mrt::ToUtf8(target->get_animationTriggers()->get_normalTrigger()), "Normal");
        EXPECT_FALSE(target->get_interactable());
        target->get_onClick()->OnAfterDeserialize();
        target->set_interactable(true);
        target->OnPointerClick(NewPointer());
        EXPECT_EQ(counter->count, 1);
    }
}
