// Reads arbitrary bytes into the stored fields of a UI text (colour,
// material, font settings, string), with the binary read visitor or the
// type-tree read visitor under the class's own tree, then gives it the
// built-in font and fills its mesh once: no crash, no read past the buffer,
// no unbounded allocation, whatever sizes, alignment, overflow modes, line
// spacing and string were stored.
//
// First byte: bit 0 type-tree read (else binary). The rest is the stored text.

#include <cstddef>
#include <cstdint>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "managed/ui/Text/Tests/TextTestSupport.h"
#include "testing/ManagedUiProgram.h"

namespace FuzzUiText
{
    void BuildOwnTree(mrt::Object* instance, TypeTree& tree)
    {
        TypeTreeBuildVisitor visitor(tree);
        visitor.BeginTransfer("Base", instance->GetClass()->Name().c_str(), nullptr, 0);
        TransferManagedFields(visitor, instance, instance->GetClass(), nullptr);
        visitor.EndTransfer();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzUiText;
    TextTest::ProgramTextWorld& world = TextTest::ProgramTextWorld::Get();
    if (size == 0)
        return 0;
    // Each input is a frame of its own, as each text of a game is drawn in
    // one: the font's glyphs of earlier inputs are then not in use in this
    // frame, and a full font texture keeps only this input's. With one frame
    // for the whole run every reset placed every glyph of every earlier input
    // again, and a long run spent most of its time there.
    if (GetTimeManagerPtr() == nullptr)
        CreateTimeManager();
    GetTimeManagerPtr()->SetFrameCount(GetTimeManagerPtr()->GetFrameCount() + 1);
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);

    const mrt::Ref<VezozEngine::UI::Text> text = world.NewText("Label", world.canvas, nullptr);
    MemoryCacheReader source(bytes);
    if (mode & 1)
    {
        TypeTree tree;
        BuildOwnTree(text.Get(), tree);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, bytes.size());
        reader.BeginTransfer("Base", text->GetClass()->Name().c_str(), nullptr, kAcceptAnyType);
        TransferManagedFields(reader, text.Get(), text->GetClass(), nullptr);
        reader.EndTransfer();
        reader.End();
    }
    else
    {
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, bytes.size());
        TransferManagedFields(reader, text.Get(), text->GetClass(), nullptr);
        reader.End();
    }
    // The stored font reference points anywhere: the text draws with the built-in one.
    text->m_FontData->set_font(nullptr);
    text->set_font(world.DejaVu());
    try
    {
        text->OnPopulateMesh(VezozEngine::UI::Graphic::SharedVertexHelper());
        (void)text->get_preferredWidth();
        (void)text->get_preferredHeight();
    }
    catch (const mrt::Exception::Throwable&)
    {
        // A managed exception is a clean refusal.
    }
    world.DestroyNow(text->get_gameObject());
    // What the input left for the next frame goes now (see EndManagedUiInput),
    // with the messages it logged, which the world would otherwise keep.
    EndManagedUiInput();
    world.log.clear();
    return 0;
}
