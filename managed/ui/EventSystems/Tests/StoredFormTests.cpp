#include <cstdint>

#include <gtest/gtest.h>

#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "managed/ui/EventSystems/Tests/EventSystemsTestSupport.h"

namespace StoredFormTestsFile
{
    using namespace EventSystemsTest;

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

    bool ReadBinary(mrt::Object* instance, const dynamic_array<uint8_t>& data)
    {
        MemoryCacheReader source(data);
        BinaryReadVisitor reader(0);
        reader.Begin(&source, 0, data.size());
        TransferManagedFields(reader, instance, instance->GetClass(), nullptr);
        const bool ok = !reader.HasError();
        return reader.End() == data.size() && ok;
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

    using StoredForm = Fixture;

    TEST_F(StoredForm, TheEventSystemsSettingsRoundTrip)
    {
        const mrt::Ref<VE::GameObject> first = NewGameObject("First");
        const mrt::Ref<UI::EventSystem> source = Add<UI::EventSystem>(NewGameObject("Source"));
        source->set_firstSelectedGameObject(first);
        source->set_sendNavigationEvents(false);
        source->set_pixelDragThreshold(24);
        const dynamic_array<uint8_t> data = Write(source.Get());

        for (bool withTree : {false, true})
        {
            SCOPED_TRACE(withTree ? "type tree" : "binary");
            const mrt::Ref<UI::EventSystem> target = Add<UI::EventSystem>(NewGameObject("Target"));
            EXPECT_TRUE(target->get_sendNavigationEvents());
            EXPECT_EQ(target->get_pixelDragThreshold(), 10);
            ASSERT_TRUE(withTree ? ReadWithOwnTree(source.Get(), target.Get(), data) : ReadBinary(target.Get(), data));
            EXPECT_EQ(target->get_firstSelectedGameObject(), first);
            EXPECT_FALSE(target->get_sendNavigationEvents());
            EXPECT_EQ(target->get_pixelDragThreshold(), 24);
        }
    }

    TEST_F(StoredForm, ThePhysicsRaycastersSettingsRoundTrip)
    {
        const mrt::Ref<UI::PhysicsRaycaster> source3D = Add<UI::PhysicsRaycaster>(NewGameObject("Source3D"));
        const mrt::Ref<UI::Physics2DRaycaster> source2D = Add<UI::Physics2DRaycaster>(NewGameObject("Source2D"));
        for (const mrt::Ref<UI::PhysicsRaycaster>& source : {source3D, mrt::Ref<UI::PhysicsRaycaster>(source2D)})
        {
            EXPECT_EQ(source->get_eventMask(), -1);
            EXPECT_EQ(source->get_maxRayIntersections(), 0);
            source->set_eventMask(0x105);
            source->set_maxRayIntersections(3);
        }
        const dynamic_array<uint8_t> data3D = Write(source3D.Get()), data2D = Write(source2D.Get());
        for (bool withTree : {false, true})
        {
            const mrt::Ref<UI::PhysicsRaycaster> target3D = Add<UI::PhysicsRaycaster>(NewGameObject("Target3D"));
            const mrt::Ref<UI::Physics2DRaycaster> target2D = Add<UI::Physics2DRaycaster>(NewGameObject("Target2D"));
            ASSERT_TRUE(withTree ? ReadWithOwnTree(source3D.Get(), target3D.Get(), data3D) : ReadBinary(target3D.Get(), data3D));
            ASSERT_TRUE(withTree ? ReadWithOwnTree(source2D.Get(), target2D.Get(), data2D) : ReadBinary(target2D.Get(), data2D));
            for (const mrt::Ref<UI::PhysicsRaycaster>& target : {target3D, mrt::Ref<UI::PhysicsRaycaster>(target2D)})
            {
                EXPECT_EQ(target->get_eventMask(), 0x105);
                EXPECT_EQ(target->get_maxRayIntersections(), 3);
            }
        }
    }
}
