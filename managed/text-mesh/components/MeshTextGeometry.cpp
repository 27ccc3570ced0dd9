// The mesh form of the layout operation: scales carry 0.1 unless the text
// is flat, glyphs may be boxes, and the buffers go to the component's mesh
// and the meshes of its sub-parts.

#include "managed/text-mesh/components/MeshText.h"
#include "managed/text-mesh/components/TextGeometryBuilder.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        bool Alive(const mrt::Ref<Object>& o) { return Object::op_Implicit(o); }

        // Answers the layout builder from the component's own state and carries the finished
        // buffers to its meshes. It borrows the text by reference, so it must not outlive it;
        // BuildMesh makes a fresh one for each build.
        class MeshGeometryPolicy final : public TextGeometryPolicy
        {
        public:
            explicit MeshGeometryPolicy(MTX_MeshText& text) : m(text) {}

            float ProjectionFactor() override { return m.flatProjection ? 1.0f : 0.1f; }
            float ExtraMaterialPadding(int32_t materialIndex) override
            {
                const size_t k = static_cast<size_t>(materialIndex);
                // The slot vector is grown past the reference count and slot 0 stays empty,
                // because the main mesh has no sub-part. An empty or destroyed slot therefore adds
                // no padding.
                return k < m.subMeshes.size() && Alive(m.subMeshes[k]) ? m.subMeshes[k]->padding : 0.0f;
            }
            bool MaskingActive() override { return m.maskingActive; }
            void SwitchMaskingOn() override { m.SwitchMaskingOn(); }
            void SwitchMaskingOff() override { m.SwitchMaskingOff(); }
            bool BoxGeometry() override { return m.threeDimensional; }
            void ClearGeometry(bool upload) override { m.ClearMeshGeometry(upload); }
            void BeginPlacement() override
            {
                const mrt::Ref<Transform>& transform = m.GetTransform();
                // Read once here and kept for UvScale, which would otherwise multiply by the
                // initial values of 1.
                lossyScaleY = Alive(transform) ? transform->get_lossyScale().y : 1.0f;
                m.lastLossyScaleY = lossyScaleY;
                pixelsPerUnit = m.ScreenPixelsPerUnit();
            }
            // With a world scale of 2, 10 pixels per unit, a glyph scale of 0.5 and a squeeze of
            // 0.2 this gives 2 * 10 * 0.5 * 0.8 = 8.
            float UvScale(float glyphScale, float squeeze) override { return lossyScaleY * pixelsPerUnit * glyphScale * (1.0f - squeeze); }
            int32_t& BuildPasses() override { return m.buildPasses; }
            void Upload() override
            {
                TextLayoutInfo& info = *m.layoutInfo;
                // Quads are reordered before the upload, since the mesh receives the buffer as it
                // stands at that moment.
                if (m.quadOrder != 0)
                    info.meshes[0].OrderQuads(GeometryOrder::Reversed);
                const mrt::Ref<Mesh>& main = m.GetMesh();
                main->MarkDynamic();
                UploadBuffer(info.meshes[0], main);
                for (int32_t k = 1; k < info.numMaterials; ++k)
                {
                    MTX_MeshInfo& buffer = info.meshes[static_cast<size_t>(k)];
                    // Done ahead of the part check, so a buffer whose part is gone still loses its
                    // leftover positions.
                    buffer.ZeroUnusedPositions();
                    const size_t part = static_cast<size_t>(k);
                    if (part >= m.subMeshes.size() || !Alive(m.subMeshes[part]))
                        continue;
                    if (m.quadOrder != 0)
                        buffer.OrderQuads(GeometryOrder::Reversed);
                    UploadBuffer(buffer, m.subMeshes[part]->GetPartMesh());
                }
            }

        private:
            MTX_MeshText& m;
            float lossyScaleY = 1.0f;
            float pixelsPerUnit = 1.0f;
        };
    }

    void MTX_MeshText::BuildMesh()
    {
        MeshGeometryPolicy policy(*this);
        TextGeometryBuilder(*this, policy).Build();
    }
}
