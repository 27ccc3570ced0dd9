#pragma once

// The layout operation of the rich-text components: it turns the prepared
// code points of a text into lines, pages and vertex buffers, and raises the
// rebuilt notification. It runs as named steps over the pass's state; the
// per-element rules it shares with the measuring pass are ElementSteps.h.
// What differs between the component that draws through a mesh renderer
// and the one that draws on a canvas (scale factor, extra padding, masking,
// quad form, clearing, the second texture coordinate's scale, the upload)
// is asked of a policy object.
//
// Restarts (auto-size steps, a soft hyphen chosen as the break, ellipsis
// and truncation) run the operation again from its set-up in a loop, with
// the state the previous run left; only the run that completes notifies.

#include <cstdint>

#include "managed/engine/Graphics/Mesh.h"
#include "managed/text-mesh/assets/MeshInfo.h"
#include "managed/text-mesh/components/TextBase.h"

namespace VezozEngine::TextMesh
{
    class TextGeometryPolicy
    {
    public:
        virtual ~TextGeometryPolicy() = default;
        // Multiplies every font scale.
        virtual float ProjectionFactor() = 0;
        // Padding of the extra material at index (1 or more).
        virtual float ExtraMaterialPadding(int32_t materialIndex) = 0;
        virtual bool MaskingActive() = 0;
        virtual void SwitchMaskingOn() = 0;
        virtual void SwitchMaskingOff() = 0;
        // Glyphs are filled as boxes (eight vertices) rather than quads.
        virtual bool BoxGeometry() = 0;
        // Empties the vertex buffers, uploading them when asked.
        virtual void ClearGeometry(bool upload) = 0;
        // Called once before the placement loop; may read the transform.
        virtual void BeginPlacement() = 0;
        // The scale word of the second texture coordinates.
        virtual float UvScale(float glyphScale, float squeeze) = 0;
        // Size passes of the auto-size search.
        virtual int32_t& BuildPasses() = 0;
        // A strikethrough cut by a change of size or baseline after the
        // line's last visible element ends at that element, not at the
        // current one.
        virtual bool StrikeEndsAtLastVisible() { return false; }
        virtual void Upload() = 0;

    protected:
        // The four streams of a buffer into a mesh, its bounds recalculated.
        static void UploadBuffer(const MTX_MeshInfo& buffer, const mrt::Ref<Mesh>& target);
    };

    class TextGeometryBuilder
    {
    public:
        // More size passes than this give the search up.
        static constexpr int32_t kPassLimit = 20;

        TextGeometryBuilder(MTX_TextBase& text, TextGeometryPolicy& policy) : t(text), policy(policy) {}
        void Build();

    private:
        enum class Outcome
        {
            Finished,
            Again,
        };
        // What a step of the per-character pass leaves to the pass: the
        // next step, the next code point, or the end of the run with the
        // pass's outcome.
        enum class Flow
        {
            Next,
            Skip,
            Stop,
        };
        struct Pass;
        struct Laying;

        Outcome RunOnce();
        // The run's set-up; false where the run ends there.
        bool StartRun(Pass& p);
        Flow LayElement(Pass& p, int32_t& i);
        void PlaceCorners(Pass& p, Laying& e);
        // The width test of a visible element: a wrap or the overflow mode.
        Flow FitWidth(Pass& p, Laying& e, int32_t& i);
        Flow WrapLine(Pass& p, Laying& e, int32_t& i);
        void StoreElement(Pass& p, Laying& e);
        Flow OverflowHeight(Pass& p, Laying& e, int32_t& i);
        Flow NextPage(Pass& p, int32_t& i);
        void Advance(Pass& p, const Laying& e);
        Flow EndLine(Pass& p, const Laying& e, int32_t i);
        void RecordPage(const Pass& p, const Laying& e);
        // The auto-size step up, else the placement.
        Outcome EndRun(Pass& p);
        Outcome PlaceAndOutput(Pass& p);
        // The shared tail of the size steps: snap, then the pass limit.
        Outcome SnapAndLimit();
        Outcome ShrinkSize();
        Outcome ShrinkWidth();
        bool LineDropDelta(float& delta);
        // Masking on or off unless it already is.
        void SwitchMasking(bool on);
        // Past the box: the masking run-past modes mask, the others and the
        // cutting ones do not; `pagedToo` has the page mode unmask as well.
        void MaskForOverflow(bool pagedToo);
        void WriteEllipsisRecord(int32_t index);
        void CompleteLine(Pass& p, bool byWrap, float advanceScale, float padding, bool currentShown);

        MTX_TextBase& t;
        TextGeometryPolicy& policy;
    };
}
