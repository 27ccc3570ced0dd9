/*
 * Describes the masking, clipping and mesh effect classes to the managed runtime, so that they
 * carry the names, interfaces and attributes scripts and the editor expect. RegisterMaskingClasses
 * adds them to the UI assembly, with the clipping and masking interfaces ahead of the graphic that
 * implements them. The Bind functions of the two retired vertex types are defined here too and add
 * their member-level details.
 */
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/Core/BaseMeshEffect.h"
#include "managed/ui/Core/Culling/IClippable.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/Culling/RectangularVertexClipper.h"
#include "managed/ui/Core/MaskableGraphic.h"
#include "managed/ui/Core/Masking/IMaskable.h"
#include "managed/ui/Core/Masking/Mask.h"
#include "managed/ui/Core/Shadow.h"

namespace VezozEngine::UI
{
    namespace
    {
        // The runtime type object that the two masks pass to their required-component attribute.
        mrt::Ref<mrt::Type> RectTransformType() { return mrt::TypeOf<RectTransform>::Get()->GetTypeObject(); }
    }

    void BaseVertexEffect::Bind(mrt::ClassBuilder<BaseVertexEffect>& c)
    {
        // The true flag makes the obsolete mark an error instead of a warning, so managed code
        // that uses the type does not compile. The method below carries the same flag.
        c.Abstract().Attr<mrt::ObsoleteAttribute>("Use BaseMeshEffect instead", true);
        c.Method("ModifyVertices", &BaseVertexEffect::ModifyVertices, {"vertices"})
            .Attr<mrt::ObsoleteAttribute>("Use BaseMeshEffect.ModifyMeshes instead", true);
    }

    void IVertexModifier::Bind(mrt::ClassBuilder<IVertexModifier>& c)
    {
        c.Method("ModifyVertices", &IVertexModifier::ModifyVertices, {"verts"})
            .Attr<mrt::ObsoleteAttribute>("use IMeshModifier.ModifyMesh (VertexHelper verts)  instead", true);
    }

    // The strings are the names managed code and reflection see. Renaming a C++ class must not
    // change them.
    void RegisterMaskingClasses(mrt::Assembly& ui)
    {
        constexpr const char* kNamespace = "VezozEngine.UI";
        ui.Register<IClippable>(kNamespace, "IClippable");
        ui.Register<IMaskable>(kNamespace, "IMaskable");
        ui.Register<RectangularVertexClipper>(kNamespace, "RectangularVertexClipper");

        // The interfaces are listed by hand next to the C++ base classes, so a change to the
        // inheritance in the header has to be repeated here.
        ui.Register<MaskableGraphic>(kNamespace, "MaskableGraphic")
            .Abstract()
            .Implements<IClippable>()
            .Implements<IMaskable>()
            .Implements<IMaterialModifier>();
        // A nested class is named outer/inner. It has to be serializable because the graphic keeps
        // an instance in its serialized m_OnCullStateChanged field.
        ui.Register<MaskableGraphic::CullStateChangedEvent>(kNamespace, "MaskableGraphic/CullStateChangedEvent").Serializable();

        // ExecuteAlways makes the mask work in edit mode as well, and the required RectTransform
        // is what its raycast test measures against.
        ui.Register<Mask>(kNamespace, "Mask")
            .Implements<ICanvasRaycastFilter>()
            .Implements<IMaterialModifier>()
            .Attr<AddComponentMenu>("UI/Mask", 13)
            .Attr<ExecuteAlways>()
            .Attr<RequiredComponentsAttribute>(RectTransformType())
            .Attr<DisallowMultipleComponent>();
        ui.Register<RectMask2D>(kNamespace, "RectMask2D")
            .Implements<IClipper>()
            .Implements<ICanvasRaycastFilter>()
            .Attr<AddComponentMenu>("UI/Rect Mask 2D", 13)
            .Attr<DisallowMultipleComponent>()
            .Attr<RequiredComponentsAttribute>(RectTransformType());

        // Abstract, so it cannot be added to an object itself; the concrete effects below get menu
        // entries instead.
        ui.Register<BaseMeshEffect>(kNamespace, "BaseMeshEffect").Abstract().Implements<IMeshModifier>();
        ui.Register<Shadow>(kNamespace, "Shadow").Attr<AddComponentMenu>("UI/Effects/Shadow", 14);
        ui.Register<Outline>(kNamespace, "Outline").Attr<AddComponentMenu>("UI/Effects/Outline", 15);
        ui.Register<PositionAsUV1>(kNamespace, "PositionAsUV1").Attr<AddComponentMenu>("UI/Effects/Position As UV1", 16);

        // Its abstract and obsolete marks are set in its Bind above, whereas the next type gets
        // its type-level mark on this registration.
        ui.Register<BaseVertexEffect>(kNamespace, "BaseVertexEffect");
        ui.Register<IVertexModifier>(kNamespace, "IVertexModifier").Attr<mrt::ObsoleteAttribute>("Use IMeshModifier instead", true);
    }
}
