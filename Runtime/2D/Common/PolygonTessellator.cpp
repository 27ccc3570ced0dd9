/*
 * Triangulates contours with the GLU tessellator. AddContour only collects copies; Tessellate then
 * feeds them all as one polygon, and GLU answers through the callbacks, which find the output
 * array and the error flag in a TessellationState passed along as polygon data. Whether the run
 * succeeded is decided after GLU has finished. The contours stay stored afterwards, so another
 * call works on them again together with those added since.
 */
#include "Runtime/2D/Common/PolygonTessellator.h"

#include <GL/glu.h>

#include <vector>

#include "Platform/AppShell/LibraryFunctions.h"

namespace
{
// The tessellator's library (and the GL dispatch it links) is opened at the
// first tessellation rather than at every start.
#define VZ_GLU_FUNCTIONS(X)                                                                                            \
    X(DeleteTess)                                                                                                      \
    X(NewTess)                                                                                                         \
    X(TessBeginContour)                                                                                                \
    X(TessBeginPolygon)                                                                                                \
    X(TessCallback)                                                                                                    \
    X(TessEndContour)                                                                                                  \
    X(TessEndPolygon)                                                                                                  \
    X(TessNormal)                                                                                                      \
    X(TessProperty)                                                                                                    \
    X(TessVertex)

// One pointer for each name in the list above, typed from the glu.h declaration. decltype does not
// evaluate its operand, so naming the functions here does not call them. A further GLU function
// has to join the list before Tessellate can use it.
struct GluFunctions
{
#define VZ_GLU_DECLARE(name) decltype(&::glu##name) name = nullptr;
    VZ_GLU_FUNCTIONS(VZ_GLU_DECLARE)
#undef VZ_GLU_DECLARE
};

VZ_OPENED_FUNCTIONS(GluLibrary, GluFunctions, "libGLU.so.1", "the polygon tessellator's library", "glu", VZ_GLU_FUNCTIONS)

const GluFunctions& Glu() { return GluLibrary().GetOrEnd(); }

// What the callbacks fill during one tessellation.
struct TessellationState
{
    // Vertices allocated by OnCombine. GLU holds on to their addresses, so they are freed only
    // after the polygon has ended.
    std::vector<GLdouble*> owned;
    dynamic_array<Vector2f>* triangles = nullptr;
    bool failed = false;
};

// Begin and end have nothing to record: with separate triangles as the only primitive, the corners
// of successive runs can simply be appended.
void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEnd(void*) {}
// Registering an edge-flag callback makes the tessellator emit separate
// triangles only (no fans or strips).
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

// The vertex pointer is either a slot of the coords array in Tessellate or an allocation from
// OnCombine, three doubles in both cases. z is dropped.
void GLAPIENTRY OnVertex(void* vertex, void* data)
{
    TessellationState& state = *static_cast<TessellationState*>(data);
    const GLdouble* p = static_cast<const GLdouble*>(vertex);
    state.triangles->push_back(Vector2f(float(p[0]), float(p[1])));
}

// GLU asks for a new vertex where edges cross: the path (0,0), (2,2), (2,0), (0,2) crosses itself
// at (1,1). The coords argument lasts only for the call, hence the heap copy. The neighbours and
// weights are ignored because a vertex carries nothing but its position.
void GLAPIENTRY OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data)
{
    TessellationState& state = *static_cast<TessellationState*>(data);
    GLdouble* p = new GLdouble[3]{coords[0], coords[1], coords[2]};
    state.owned.push_back(p);
    *out = p;
}

// GLU reports errors through this callback and not by a return value, so the flag is kept until
// Tessellate checks it at the end.
void GLAPIENTRY OnError(GLenum, void* data) { static_cast<TessellationState*>(data)->failed = true; }
}

PolygonTessellator::PolygonTessellator(WindingRule rule) : m_Rule(rule), m_Contours(kMemTempAlloc) {}
PolygonTessellator::~PolygonTessellator() {}

void PolygonTessellator::AddContour(const Vector2f* points, size_t count)
{
    dynamic_array<Vector2f> contour(kMemTempAlloc);
    contour.assign(points, points + count);
    m_Contours.push_back(contour);
}

bool PolygonTessellator::Tessellate(dynamic_array<Vector2f>& triangles)
{
    // Cleared ahead of the first exit, so a failed NewTess also leaves the list empty.
    triangles.clear();
    const GluFunctions& glu = Glu();
    GLUtesselator* tess = glu.NewTess();
    if (tess == nullptr)
        return false;
    TessellationState state;
    state.triangles = &triangles;
    // The casts erase the signatures, so the compiler cannot check them. The _DATA variants pass
    // the polygon data as an extra last argument, which each callback must declare.
    glu.TessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnBegin));
    glu.TessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnEnd));
    glu.TessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnEdgeFlag));
    glu.TessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnVertex));
    glu.TessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnCombine));
    glu.TessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnError));
    // For a square inside another with the same direction, the inner area has winding number 2:
    // even, so a hole under the odd rule, but filled under the non-zero rule.
    glu.TessProperty(tess, GLU_TESS_WINDING_RULE, m_Rule == WindingRule::kOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    // All points lie in the z = 0 plane. Without a given normal GLU would work one out from the
    // points.
    glu.TessNormal(tess, 0.0, 0.0, 1.0);
    // The tessellator keeps pointers to the coordinates until it is done.
    std::vector<GLdouble> coords;
    size_t total = 0;
    for (const dynamic_array<Vector2f>& contour : m_Contours)
        total += contour.size();
    // Sized once for all contours, since growing during the feed would move the block under GLU's
    // pointers. Contours of 4 and 3 points need 21 doubles.
    coords.resize(total * 3);
    size_t k = 0;
    glu.TessBeginPolygon(tess, &state);
    for (const dynamic_array<Vector2f>& contour : m_Contours)
    {
        if (contour.empty())
            continue;
        glu.TessBeginContour(tess);
        for (const Vector2f& p : contour)
        {
            GLdouble* c = &coords[k * 3];
            c[0] = p.x;
            c[1] = p.y;
            c[2] = 0.0;
            ++k;
            // The first c is the position GLU reads, the second the pointer it hands back to
            // OnVertex.
            glu.TessVertex(tess, c, c);
        }
        glu.TessEndContour(tess);
    }
    glu.TessEndPolygon(tess);
    glu.DeleteTess(tess);
    for (GLdouble* p : state.owned)
        delete[] p;
    // Corners that do not make whole triangles count as failure too. An empty result does not: no
    // contours give zero corners and true.
    if (state.failed || triangles.size() % 3 != 0)
    {
        triangles.clear();
        return false;
    }
    return true;
}
