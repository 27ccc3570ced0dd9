/*
 * Writes a component with a former field name to memory and reads the bytes into a current
 * graphic, to show that old data still loads. The same TransferManagedFields function runs three
 * times with different visitors: one writes the bytes, one builds the type tree that describes
 * them, one reads them back by that tree.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace StoredGraphicTestsFile
{
using namespace UiTest;
namespace UI = VezozEngine::UI;

// The graphic's fields as an older version stored them, material under its former name.
class OldGraphic final : public VE::MonoBehaviour
{
    MRT_CLASS(OldGraphic, VE::MonoBehaviour)
public:
    mrt::Ref<VE::Material> m_Mat;
    // Four different channel values, so swapped channels would fail the comparison.
    VE::Color m_Color{0.25f, 0.5f, 0.75f, 1.0f};
    bool m_RaycastTarget = false;
    static void Bind(mrt::ClassBuilder<OldGraphic>& c)
    {
        // The name given here goes into the type tree, and it is what the reader has to match to
        // the graphic's present field.
        c.Field("m_Mat", &OldGraphic::m_Mat).Attr<VE::SerializeField>();
        c.Field("m_Color", &OldGraphic::m_Color).Attr<VE::SerializeField>();
        c.Field("m_RaycastTarget", &OldGraphic::m_RaycastTarget).Attr<VE::SerializeField>();
    }
};

void RegisterClasses(mrt::Assembly& a) { a.Register<OldGraphic>("UiTest", "OldGraphic"); }

class StoredGraphic : public UiTestWorld
{
protected:
    void SetUp() override
    {
        RegisterTestClasses(&RegisterClasses);
        UiTestWorld::SetUp();
    }
};

TEST_F(StoredGraphic, AGraphicReadsItsMaterialFromTheFormerFieldName)
{
    mrt::Ref<OldGraphic> old = NewGameObject("Old")->AddComponent<OldGraphic>();
    // A new material and not the default one itself, so the identity check at the end cannot pass
    // through a fallback to the default.
    old->m_Mat = VE::Material::New(VE::Canvas::GetDefaultCanvasMaterial());
    dynamic_array<uint8_t> data(kMemTempAlloc);
    {
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer(0);
        writer.GetCachedWriter().Begin(&sink);
        TransferManagedFields(writer, old.Get(), old->GetClass(), nullptr);
        writer.GetCachedWriter().End();
    }
    TypeTree tree;
    TypeTreeBuildVisitor builder(tree);
    builder.BeginTransfer("Base", old->GetClass()->Name().c_str(), nullptr, 0);
    TransferManagedFields(builder, old.Get(), old->GetClass(), nullptr);
    builder.EndTransfer();

    mrt::Ref<TestGraphic> graphic = NewGraphic("New", nullptr);
    MemoryCacheReader source(data);
    TypeTreeReadVisitor reader;
    reader.Begin(&source, tree.Root(), 0, data.size(), 0);
    // The root types differ in name, OldGraphic in the tree and the graphic's class here;
    // kAcceptAnyType lets the root match all the same.
    reader.BeginTransfer("Base", graphic->GetClass()->Name().c_str(), nullptr, kAcceptAnyType);
    TransferManagedFields(reader, graphic.Get(), graphic->GetClass(), nullptr);
    reader.EndTransfer();
    reader.End();
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(graphic->get_color(), VE::Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_FALSE(graphic->get_raycastTarget());
    EXPECT_EQ(graphic->get_material().Get(), old->m_Mat.Get());
}
}
