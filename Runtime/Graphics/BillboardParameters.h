#pragma once

// The three built-in vectors and the keyword that billboard shaders orient
// their camera-facing quads by, set for every view a camera or a shadow
// caster renders.

#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderValues.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// "BILLBOARD_FACE_CAMERA_POS": on when billboards face the viewer's position,
// off when they face the view plane. -1 while no keyword table exists.
int32_t GetBillboardFaceCameraPosKeyword();
// The keyword, the billboard renderer's property ids; nothing when done.
void RegisterBillboardShaderIds();

// Sets or clears the keyword and writes "vezoz_BillboardTangent",
// "vezoz_BillboardNormal" and "vezoz_BillboardCameraParams" from the view
// (world-to-camera) matrix and the viewer's position.
void SetBillboardParameters(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values, bool faceCameraPosition,
                            const Matrix4x4f& view, const Vector3f& viewerPosition);

// Sets the parameters for another view (a light's) and puts the saved ones
// back when it ends; a scope never applied changes nothing.
class BillboardParameterScope
{
public:
    BillboardParameterScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values);
    ~BillboardParameterScope();
    BillboardParameterScope(const BillboardParameterScope&) = delete;
    BillboardParameterScope& operator=(const BillboardParameterScope&) = delete;

    void Apply(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& viewerPosition);

private:
    ShaderKeywordSet* m_Keywords;
    BuiltinShaderParamValues* m_Values;
    Vector4f m_Tangent;
    Vector4f m_Normal;
    Vector4f m_CameraParams;
    bool m_KeywordWasOn;
    bool m_Applied;
};
