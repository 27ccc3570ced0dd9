/*
 * Works out the tangent, normal and camera vector that billboard shaders read, and writes them
 * with one keyword into the keyword set and value table the caller passes in.
 * SetBillboardParameters does the arithmetic, and small helpers find each vector's slot by name
 * and skip a name that has none. The scope class reads the same slots when it is built, lets Apply
 * overwrite them and writes the saved values back when it ends. Nested scopes must therefore end
 * in the reverse order of their creation.
 */
#include "Runtime/Graphics/BillboardParameters.h"

#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
    enum BillboardVector
    {
        kBillboardNormal,
        kBillboardTangent,
        kBillboardCameraParams,
        kBillboardVectorCount
    };
    const char* const kVectorNames[kBillboardVectorCount] = {"vezoz_BillboardNormal", "vezoz_BillboardTangent",
                                                             "vezoz_BillboardCameraParams"};

    Vector4f* FindVector(BuiltinShaderParamValues& values, BillboardVector which)
    {
        // A name that is unknown, or whose number falls outside the vector table, gives null;
        // writers then do nothing and ReadVector gives zeros.
        int32_t number = -1;
        if (!FindBuiltinVectorParam(kVectorNames[which], &number) || number < 0 || number >= kShaderVecCount)
            return nullptr;
        return &values.vectors[number];
    }

    void WriteVector(BuiltinShaderParamValues& values, BillboardVector which, const Vector4f& value)
    {
        if (Vector4f* slot = FindVector(values, which))
        {
            *slot = value;
            values.isDirty = 1;
        }
    }

    Vector4f ReadVector(BuiltinShaderParamValues& values, BillboardVector which)
    {
        const Vector4f* slot = FindVector(values, which);
        return slot != nullptr ? *slot : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }

    void SetKeyword(ShaderKeywordSet& keywords, bool on)
    {
        const int32_t keyword = GetBillboardFaceCameraPosKeyword();
        if (keyword < 0)
            return;
        if (on)
            keywords.Enable(keyword);
        else
            keywords.Disable(keyword);
    }
}

int32_t GetBillboardFaceCameraPosKeyword()
{
    // Looked up each time: the keyword table is rebuilt when the engine restarts.
    if (!ShaderKeywordsExist())
        return -1;
    return GetShaderKeywordIndex("BILLBOARD_FACE_CAMERA_POS", kShaderKeywordTypeEngineModule);
}

void RegisterBillboardShaderIds()
{
    // Keyword index, then the renderer's property ids.
    GetBillboardFaceCameraPosKeyword();
    for (const char* name : {"vezoz_BillboardInfo", "vezoz_BillboardSize", "vezoz_BillboardImageTexCoords"})
        GetPropertyNameId(name);
}

void SetBillboardParameters(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values, bool faceCameraPosition,
                            const Matrix4x4f& view, const Vector3f& viewerPosition)
{
    SetKeyword(keywords, faceCameraPosition);
    const Vector3f z(view.Get(2, 0), view.Get(2, 1), view.Get(2, 2));
    const Vector3f up(0.0f, 1.0f, 0.0f);
    // The view's third row is its z axis in world space. With z = (0, 0, 1) the tangent is (-1, 0,
    // 0) and the normal below is (0, 0, 1). The tangent is horizontal, so billboards stay upright
    // when the view pitches. Looking along the up axis makes this product nearly zero, and it
    // could not be normalized.
    Vector3f tangent = Cross(z, up);
    // Looking straight up or down: the view's own x axis, as it stands.
    if (SqrMagnitude(tangent) <= 0.000001f)
        tangent = Vector3f(view.Get(0, 0), view.Get(0, 1), view.Get(0, 2));
    else
        tangent = Normalize(tangent);
    const Vector3f normal = Normalize(Cross(up, tangent));
    // Angle of the tangent about the up axis, moved into 0 to 2 pi. Tangent (-1, 0, 0) gives pi /
    // 2, while (1, 0, 0) gives -pi / 2, which becomes about 4.712.
    float heading = std::atan2(-tangent.x, tangent.z);
    if (heading < 0.0f)
        heading += 6.2831855f;
    WriteVector(values, kBillboardTangent, Vector4f(tangent.x, tangent.y, tangent.z, 0.0f));
    WriteVector(values, kBillboardNormal, Vector4f(normal.x, normal.y, normal.z, 0.0f));
    WriteVector(values, kBillboardCameraParams, Vector4f(viewerPosition.x, viewerPosition.y, viewerPosition.z, heading));
}

BillboardParameterScope::BillboardParameterScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values)
    : m_Keywords(&keywords),
      m_Values(&values),
      m_Tangent(ReadVector(values, kBillboardTangent)),
      m_Normal(ReadVector(values, kBillboardNormal)),
      m_CameraParams(ReadVector(values, kBillboardCameraParams)),
      m_KeywordWasOn(GetBillboardFaceCameraPosKeyword() >= 0 && keywords.IsEnabled(GetBillboardFaceCameraPosKeyword())),
      m_Applied(false)
{
}

BillboardParameterScope::~BillboardParameterScope()
{
    // Without this test, a scope that was never applied would overwrite values set by others since
    // it was built.
    if (!m_Applied)
        return;
    SetKeyword(*m_Keywords, m_KeywordWasOn);
    WriteVector(*m_Values, kBillboardTangent, m_Tangent);
    WriteVector(*m_Values, kBillboardNormal, m_Normal);
    WriteVector(*m_Values, kBillboardCameraParams, m_CameraParams);
}

void BillboardParameterScope::Apply(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& viewerPosition)
{
    SetBillboardParameters(*m_Keywords, *m_Values, faceCameraPosition, view, viewerPosition);
    m_Applied = true;
}
