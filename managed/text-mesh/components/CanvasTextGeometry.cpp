/*
 * Builds a canvas text's geometry and delivers the finished buffers to the canvas renderers.
 * BuildMesh puts the component behind a policy object and runs the shared builder over both, while
 * the policy answers from the component's own fields. BeginPlacement sets the canvas scale that
 * UvScale multiplies in, so it has to run before glyph scales are asked for. Upload reads the
 * component's layout result, which must exist by then.
 */
#include "managed/text-mesh/components/CanvasTextGeometry.h"

#include "managed/engine/Object.h"
#include "managed/text-mesh/components/SubMeshParts.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        template <class T> bool Alive(const mrt::Ref<T>& o) { return Object::op_Implicit(o); }

        // The channels the distance-field shader reads besides position,
        // colour and the first coordinates: the second coordinates, the
        // normal and the tangent.
        constexpr int32_t kTextShaderChannels = 1 | 8 | 16;
    }

    float MTX_CanvasGeometryPolicy::ExtraMaterialPadding(int32_t materialIndex)
    {
        // An index past the array or a destroyed sub-mesh object adds no padding.
        const mrt::Ref<MTX_CanvasText::SubPartArray>& parts = c.subMeshObjects;
        return materialIndex < parts->Length() && Alive((*parts)[materialIndex]) ? (*parts)[materialIndex]->padding : 0.0f;
    }

    void MTX_CanvasGeometryPolicy::ClearGeometry(bool upload)
    {
        // The canvas renderers simply lose their meshes; nothing is left to upload.
        (void)upload;
        c.ClearAllMeshes();
    }

    void MTX_CanvasGeometryPolicy::BeginPlacement()
    {
        const mrt::Ref<Transform>& transform = c.get_transform();
        const float lossyScaleY = Alive(transform) ? transform->get_lossyScale().y : 1.0f;
        // Kept as the height scale that canvasScale was computed from.
        c.lastLossyScaleY = lossyScaleY;
        canvasScale = c.CanvasScaleFactor(lossyScaleY);
    }

    void MTX_CanvasGeometryPolicy::Upload()
    {
        TextLayoutInfo& info = *c.layoutInfo;
        if (Alive(c.canvas))
        {
            const int32_t channels = static_cast<int32_t>(c.canvas->get_additionalShaderChannels());
            // Missing bits are added and the canvas's others stay: 2 becomes 2 | 25 = 27.
            if (channels != kTextShaderChannels)
                c.canvas->set_additionalShaderChannels(static_cast<AdditionalCanvasShaderChannels>(channels | kTextShaderChannels));
        }
        if (c.quadOrder != 0)
            info.meshes[0].OrderQuads(GeometryOrder::Reversed);
        const mrt::Ref<CanvasRenderer> renderer = c.get_CanvasRenderer();
        c.mesh->MarkDynamic();
        UploadBuffer(info.meshes[0], c.mesh);
        renderer->SetMesh(c.mesh);
        // Sub-mesh renderers take the main renderer's current colour, so a tint covers all
        // materials alike.
        const Color colour = renderer->GetColor();
        for (int32_t k = 1; k < info.numMaterials; ++k)
        {
            MTX_MeshInfo& buffer = info.meshes[static_cast<size_t>(k)];
            // Runs ahead of the skip below, so buffers without a sub-mesh object get it too.
            buffer.ZeroUnusedPositions();
            if (k >= c.subMeshObjects->Length() || !Alive((*c.subMeshObjects)[k]))
                continue;
            const mrt::Ref<MTX_CanvasSubPart>& part = (*c.subMeshObjects)[k];
            if (c.quadOrder != 0)
                buffer.OrderQuads(GeometryOrder::Reversed);
            const mrt::Ref<Mesh>& target = part->GetPartMesh();
            UploadBuffer(buffer, target);
            part->canvasRenderer->SetMesh(target);
            part->canvasRenderer->SetColor(colour);
        }
    }

    void MTX_CanvasText::BuildMesh()
    {
        MTX_CanvasGeometryPolicy policy(*this);
        TextGeometryBuilder(*this, policy).Build();
    }
}
