/*
 * Connects the native RectOffset and GUIStyle values to the handler families that move managed
 * fields, and runs the managed follow-up of a style that has just been read. FillGUIValueRecords
 * turns a visitor kind into a visitor type and fills the two record slots with handlers
 * instantiated for it. The style's traits lead back from those handlers to the call functions
 * here, the array one going through the single one element by element.
 */
#include "Modules/IMGUI/GUIValueMarshal.h"

#include <algorithm>

#include "Modules/TextRendering/Font.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/Serialization/ManagedCompositeHandlers.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingLookup.h"

void CallGUIStyleAfterDeserialize(mrt::Object* style)
{
    if (style == nullptr)
        return;
    IIMGUI* gui = GetIMGUIModule();
    // Without the module klass is null too, so both cases end at the object's own class.
    ScriptingClassPtr klass = gui != nullptr ? gui->GetGUIStyleClass() : nullptr;
    if (klass == nullptr)
        klass = style->GetClass();
    ScriptingMethodPtr method = ScriptingFindMethodByName(klass, "InternalOnAfterDeserialize", -1);
    if (method == nullptr)
        return;
    // The exception is logged and goes no further, so one failing style in an array does not keep
    // the later ones from their call.
    ScriptingExceptionPtr exception;
    method->Invoke(style, nullptr, &exception);
    if (exception)
        LogScriptingException(exception, 0, nullptr);
}

void CallGUIStyleArrayAfterDeserialize(const ManagedArrayHolder& holder)
{
    if (holder.array == nullptr)
        return;
    // Clamped to the real array: with 5 elements a count of 8 gives 5, and a count of -1 gives 0.
    const int32_t count = std::min(std::max(holder.count, 0), holder.array->Length());
    for (int32_t i = 0; i < count; ++i)
        CallGUIStyleAfterDeserialize(holder.array->GetReference(i).Get());
}

namespace
{
    // The reference remap runs their own transfers between the copies (a
    // style holds its font and backgrounds by reference).
    struct RectOffsetCompositeTraits : ManagedCompositeTraits
    {
        static constexpr bool kRemapTransfers = true;
    };
    struct GUIStyleCompositeTraits : ManagedCompositeTraits
    {
        static constexpr bool kRemapTransfers = true;
        static void AfterRead(mrt::Object* style) { CallGUIStyleAfterDeserialize(style); }
        static void AfterReadArray(const ManagedArrayHolder& holder) { CallGUIStyleArrayAfterDeserialize(holder); }
    };

    template<class V>
    void FillGUIValueRecordsOf(ManagedHandlerFamily& f)
    {
        namespace H = ManagedCompositeHandlers;
        f.records[kManagedRecordRectOffset] = ManagedHandlerFamily::Record{
            &H::CompositeSingle<V, RectOffset, RectOffsetCompositeTraits>, &H::CompositeArray<V, RectOffset, RectOffsetCompositeTraits>, nullptr};
        f.records[kManagedRecordGUIStyle] = ManagedHandlerFamily::Record{
            &H::CompositeSingle<V, GUIStyle, GUIStyleCompositeTraits>, &H::CompositeArray<V, GUIStyle, GUIStyleCompositeTraits>, nullptr};
    }
}

void FillGUIValueRecords(uint8_t kind, ManagedHandlerFamily& family)
{
    switch (kind)
    {
        case kManagedVisitorBinaryRead: FillGUIValueRecordsOf<BinaryReadVisitor>(family); break;
        case kManagedVisitorBinaryWrite: FillGUIValueRecordsOf<BinaryWriteVisitor>(family); break;
        case kManagedVisitorTypeTreeBuild: FillGUIValueRecordsOf<TypeTreeBuildVisitor>(family); break;
        case kManagedVisitorRemap: FillGUIValueRecordsOf<PPtrRemapVisitor>(family); break;
        case kManagedVisitorTypeTreeRead: FillGUIValueRecordsOf<TypeTreeReadVisitor>(family); break;
        // An unlisted kind leaves the family's records as they came in.
        default: break;
    }
}
