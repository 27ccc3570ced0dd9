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

    // The records as older data stored them, under their former field names.
    struct OldColorBlock
    {
        Color normalColor;
        Color m_SelectedColor;
        Color pressedColor;
        Color disabledColor;
        float m_ColorMultiplier;
        float fadeDuration;
        static void Bind(mrt::ClassBuilder<OldColorBlock>& c)
        {
            c.Serializable();
            c.Field("normalColor", &OldColorBlock::normalColor);
            c.Field("m_SelectedColor", &OldColorBlock::m_SelectedColor);
            c.Field("pressedColor", &OldColorBlock::pressedColor);
            c.Field("disabledColor", &OldColorBlock::disabledColor);
            c.Field("m_ColorMultiplier", &OldColorBlock::m_ColorMultiplier);
            c.Field("fadeDuration", &OldColorBlock::fadeDuration);
        }
    };
    class OldTriggers : public mrt::Object
    {
        MRT_CLASS(OldTriggers, mrt::Object)
    public:
        mrt::Ref<mrt::String> normalTrigger, m_SelectedTrigger, pressedTrigger, disabledTrigger;
        static void Bind(mrt::ClassBuilder<OldTriggers>& c)
        {
            c.Serializable();
            c.Field("normalTrigger", &OldTriggers::normalTrigger);
            c.Field("m_SelectedTrigger", &OldTriggers::m_SelectedTrigger);
            c.Field("pressedTrigger", &OldTriggers::pressedTrigger);
            c.Field("disabledTrigger", &OldTriggers::disabledTrigger);
        }
    };
    class OldButtonData : public mrt::Object
    {
        MRT_CLASS(OldButtonData, mrt::Object)
    public:
        OldColorBlock colors{};
        mrt::Ref<OldTriggers> animationTriggers = mrt::New<OldTriggers>();
        mrt::Ref<VUI::Button::ButtonClickedEvent> onClick = mrt::New<VUI::Button::ButtonClickedEvent>();
        static void Bind(mrt::ClassBuilder<OldButtonData>& c)
        {
            c.Field("colors", &OldButtonData::colors);
            c.Field("animationTriggers", &OldButtonData::animationTriggers);
            c.Field("onClick", &OldButtonData::onClick);
        }
    };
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
                mrt::Assembly& old = *mrt::Registry::Get().FindAssembly("Game.dll");
                // The same type names as the current records.
                old.Register<OldColorBlock>("Old", "ColorBlock");
                old.Register<OldTriggers>("Old", "AnimationTriggers");
                old.Register<OldButtonData>("Old", "Button");
                old.Register<ClickCounter>("Old", "ClickCounter");
                return true;
            }();
            (void)s_Registered;
            Fixture::SetUp();
        }
    };

    TEST_F(StoredForm, FormerFieldNamesReadIntoTheirFields)
    {
        const mrt::Ref<OldButtonData> old = mrt::New<OldButtonData>();
        old->colors.normalColor = Color(0.1f, 0.2f, 0.3f, 0.4f);
        old->colors.m_SelectedColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
        old->colors.m_ColorMultiplier = 3.0f;
        old->colors.fadeDuration = 0.25f;
        old->animationTriggers->normalTrigger = mrt::Str("Idle");
        old->animationTriggers->m_SelectedTrigger = mrt::Str("Glow");
        const mrt::Ref<ClickCounter> counter = NewGameObject("Counter")->AddComponent<ClickCounter>();
        const mrt::Ref<VE::Events::PersistentCall> call = mrt::New<VE::Events::PersistentCall>();
        call->m_Target = counter;
        call->m_MethodName = mrt::Str("Count");
        call->m_Mode = VE::Events::PersistentListenerMode::Void;
        old->onClick->GetPersistentCalls()->m_Calls->Add(call);
        const dynamic_array<uint8_t> data = Write(old.Get());

        NewEventSystem();
        const mrt::Ref<VUI::Button> button = AddControl<VUI::Button>(NewUiObject("Button"));
        ASSERT_TRUE(ReadWithOwnTree(old.Get(), button.Get(), data));
        const VUI::ColorBlock colors = button->get_colors();
        EXPECT_EQ(colors.get_normalColor(), Color(0.1f, 0.2f, 0.3f, 0.4f));
        EXPECT_EQ(colors.get_highlightedColor(), Color(0.5f, 0.5f, 0.5f, 1.0f));
        EXPECT_EQ(colors.get_colorMultiplier(), 3.0f);
        EXPECT_EQ(colors.get_fadeDuration(), 0.25f);
        EXPECT_EQ(mrt::ToUtf8(button->get_animationTriggers()->get_normalTrigger()), "Idle");
        EXPECT_EQ(mrt::ToUtf8(button->get_animationTriggers()->get_highlightedTrigger()), "Glow");
        button->get_onClick()->OnAfterDeserialize();
        button->OnPointerClick(NewPointer());
        EXPECT_EQ(counter->count, 1);
    }
}
