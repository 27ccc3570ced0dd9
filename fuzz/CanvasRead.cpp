// Reads arbitrary bytes as a stored canvas, canvas renderer or canvas group
// (the first byte picks: bits 2 and 3 the component, bit 0 the type tree,
// bit 1 the other byte order), awakes it with the awake mode of the second
// byte and runs its consistency check: damaged values must come out clamped,
// never crash a later use.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
    // Reads, awakes and checks one component of type T. No values are compared afterwards, so for
    // these types the run only has to finish without crashing.
    template<class T>
    void ReadAndCheck(const char* className, uint8_t selector, int mode, const dynamic_array<uint8_t>& buffer)
    {
        T* object = CreateObjectOfType<T>();
        if (selector & 1)
        {
            // The tree is generated from the new object itself, so it describes the layout of T as
            // it is now. Selector 3 reads through it with swapped byte order; selector 2 has no
            // effect on the byte order, because the plain reader takes no such flag.
            TypeTree tree;
            GenerateTypeTree(*object, tree);
            ReadValueWithTypeTree(*object, className, tree, buffer, (selector & 2) ? kStoredByteOrderSwapped : 0);
        }
        else
            ReadObjectFromBuffer(*object, buffer);
        object->AwakeAfterLoad(mode);
        object->CheckConsistency();
        DestroySingleObject(object);
    }

    // Takes the same steps as the template above but keeps the canvas alive to test its ranges and
    // call its getters.
    void CheckCanvas(const dynamic_array<uint8_t>& buffer, uint8_t selector, int mode)
    {
        UI::Canvas* canvas = CreateObjectOfType<UI::Canvas>();
        if (selector & 1)
        {
            TypeTree tree;
            GenerateTypeTree(*canvas, tree);
            ReadValueWithTypeTree(*canvas, "Canvas", tree, buffer, (selector & 2) ? kStoredByteOrderSwapped : 0);
        }
        else
            ReadObjectFromBuffer(*canvas, buffer);
        canvas->AwakeAfterLoad(mode);
        canvas->CheckConsistency();
        // What the consistency check promises every later reader.
        if (!(canvas->GetScaleFactor() >= 0.001f) || !(canvas->GetSortingBucketNormalizedSize() >= 0.0f) ||
            !(canvas->GetSortingBucketNormalizedSize() <= 1.0f))
            std::abort();
        // The results are dropped: both getters only have to survive whatever mode and camera
        // reference were read.
        canvas->GetRenderMode();
        canvas->GetCamera();
        DestroySingleObject(canvas);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size < 2)
        return 0;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // An input of exactly two bytes is valid and leads to a read from an empty buffer, with the
    // copy skipped.
    buffer.resize_uninitialized(size - 2);
    if (size > 2)
        std::memcpy(buffer.data(), data + 2, size - 2);
    const uint8_t selector = data[0];
    // The mode can be any value from 0 to 255; it is not limited to modes the engine defines.
    const int mode = data[1];
    // Selector 5 is binary 0101: bits 2 and 3 give 1, the canvas renderer, and bit 0 picks the
    // type tree. Both 2 and 3 lead to the canvas group, and the upper four bits are ignored.
    switch ((selector >> 2) & 3)
    {
        case 0: CheckCanvas(buffer, selector, mode); break;
        case 1: ReadAndCheck<UI::CanvasRenderer>("CanvasRenderer", selector, mode, buffer); break;
        default:
        {
            UI::CanvasGroup* group = CreateObjectOfType<UI::CanvasGroup>();
            if (selector & 1)
            {
                TypeTree tree;
                GenerateTypeTree(*group, tree);
                ReadValueWithTypeTree(*group, "CanvasGroup", tree, buffer, (selector & 2) ? kStoredByteOrderSwapped : 0);
            }
            else
                ReadObjectFromBuffer(*group, buffer);
            group->AwakeAfterLoad(mode);
            group->CheckConsistency();
            // The range is tested as a negated condition so that NaN aborts too: each comparison
            // with NaN is false, whereas testing for below 0 or above 1 would let it through.
            if (!(group->GetAlpha() >= 0.0f && group->GetAlpha() <= 1.0f))
                std::abort();
            DestroySingleObject(group);
            break;
        }
    }
    return 0;
}
