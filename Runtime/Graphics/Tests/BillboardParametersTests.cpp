/*
 * Checks the billboard tangent, normal and camera vectors that SetBillboardParameters derives from
 * a view matrix, and the shader keyword it switches along with them. The tests write into a local
 * set of values and keywords and read the vectors back by shader name, so no device is involved.
 * The last test covers BillboardParameterScope, which puts values and keyword back on destruction,
 * but only after its own Apply.
 */
#include "Runtime/Graphics/BillboardParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

// This file's own names: its test program compiles as one unit.
namespace BillboardParametersTestsFile
{

namespace
{
    class BillboardParametersTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            BuiltinShaderParamNames::Initialize();
            InitShaderKeywords();
            ResetBuiltinParameterValues(values);
            // Cleared after the reset, so that a 1 seen later comes from the call under test.
            values.isDirty = 0;
            // Looked up after InitShaderKeywords; the first test asserts that the number is not
            // negative.
            keyword = GetBillboardFaceCameraPosKeyword();
        }

        Vector4f Read(const char* name) const
        {
            int32_t number = -1;
            EXPECT_TRUE(FindBuiltinVectorParam(name, &number)) << name;
            return values.vectors[number];
        }

        // A view matrix with the given rows as its first three axes.
        static Matrix4x4f View(const Vector3f& x, const Vector3f& y, const Vector3f& z)
        {
            Matrix4x4f m;
            m.SetIdentity();
            const Vector3f rows[3] = {x, y, z};
            // Only the upper 3x3 part is replaced; the rest stays as in the identity, without
            // translation.
            for (int r = 0; r < 3; ++r)
            {
                m.Get(r, 0) = rows[r].x;
                m.Get(r, 1) = rows[r].y;
                m.Get(r, 2) = rows[r].z;
            }
            return m;
        }

        BuiltinShaderParamValues values;
        ShaderKeywordSet keywords;
        int32_t keyword = -1;
    };

    void ExpectVector(const Vector4f& actual, float x, float y, float z, float w)
    {
        EXPECT_NEAR(actual.x, x, 1e-6f);
        EXPECT_NEAR(actual.y, y, 1e-6f);
        EXPECT_NEAR(actual.z, z, 1e-6f);
        EXPECT_NEAR(actual.w, w, 1e-6f);
    }
}

TEST_F(BillboardParametersTest, VectorsFollowTheViewsThirdRow)
{
    ASSERT_GE(keyword, 0);
    // Third row (0, 0, 1): tangent (-1, 0, 0), normal (0, 0, 1), heading pi / 2.
    SetBillboardParameters(keywords, values, true, View({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), Vector3f(4, 5, 6));
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_EQ(values.isDirty, 1);
    // The expected tangents agree with the third row crossed with up: (0, 0, 1) x (0, 1, 0) = (-1,
    // 0, 0).
    ExpectVector(Read("vezoz_BillboardTangent"), -1, 0, 0, 0);
    ExpectVector(Read("vezoz_BillboardNormal"), 0, 0, 1, 0);
    ExpectVector(Read("vezoz_BillboardCameraParams"), 4, 5, 6, 1.5707964f);

    // Third row (0, 0, -1): tangent (1, 0, 0); atan2(-1, 0) is negative and wraps to 3 pi / 2.
    SetBillboardParameters(keywords, values, false, View({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}), Vector3f(0, 0, 0));
    EXPECT_FALSE(keywords.IsEnabled(keyword));
    ExpectVector(Read("vezoz_BillboardTangent"), 1, 0, 0, 0);
    ExpectVector(Read("vezoz_BillboardNormal"), 0, 0, -1, 0);
    // -pi / 2 + 2 pi = 3 pi / 2, about 4.712389. The tolerance is wider than in ExpectVector.
    EXPECT_NEAR(Read("vezoz_BillboardCameraParams").w, 3.0f * 1.5707964f, 1e-5f);

    // A tilted view still gives a unit horizontal tangent.
    const float s = std::sqrt(0.5f);
    SetBillboardParameters(keywords, values, false, View({1, 0, 0}, {0, s, -s}, {0, s, s}), Vector3f(0, 0, 0));
    // The third row (0, s, s) crossed with up gives (-s, 0, 0), about 0.707 long, so the expected
    // -1 shows that the tangent was normalised.
    ExpectVector(Read("vezoz_BillboardTangent"), -1, 0, 0, 0);
}

TEST_F(BillboardParametersTest, AViewLookingStraightDownUsesItsXAxisUnnormalised)
{
    // Third row (0, 1, 0) is parallel to up; the first row is taken as it stands.
    SetBillboardParameters(keywords, values, false, View({2, 0, 0}, {0, 0, 1}, {0, 1, 0}), Vector3f(0, 10, 0));
    // The cross product with up is zero here, so it has no direction to normalise. The tangent
    // keeps the first row's length of 2, while the normal still has length 1.
    const Vector4f tangent = Read("vezoz_BillboardTangent");
    ExpectVector(tangent, 2, 0, 0, 0);
    ExpectVector(Read("vezoz_BillboardNormal"), 0, 0, -1, 0);
    // A division by a zero length would give infinity or NaN. The heading has no expected number
    // in this test, only that it is finite.
    for (float v : {tangent.x, tangent.y, tangent.z, Read("vezoz_BillboardNormal").z, Read("vezoz_BillboardCameraParams").w})
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(BillboardParametersTest, AScopeRestoresWhatItFoundOnlyWhenApplied)
{
    SetBillboardParameters(keywords, values, true, View({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), Vector3f(1, 2, 3));
    // Snapshot with the keyword on and heading pi / 2. The keyword is not part of these values and
    // has to be put back separately below.
    BuiltinShaderParamValues before = values;
    {
        // Never applied: the camera's values are changed by someone else and stay.
        BillboardParameterScope scope(keywords, values);
        keywords.Disable(keyword);
        // Called directly, not through scope.Apply, so the scope has nothing to undo when it ends.
        SetBillboardParameters(keywords, values, false, View({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}), Vector3f(9, 9, 9));
    }
    EXPECT_FALSE(keywords.IsEnabled(keyword));
    ExpectVector(Read("vezoz_BillboardCameraParams"), 9, 9, 9, 3.0f * 1.5707964f);

    values = before;
    keywords.Enable(keyword);
    {
        BillboardParameterScope scope(keywords, values);
        scope.Apply(false, View({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}), Vector3f(7, 7, 7));
        EXPECT_FALSE(keywords.IsEnabled(keyword));
        ExpectVector(Read("vezoz_BillboardCameraParams"), 7, 7, 7, 3.0f * 1.5707964f);
        // Cleared inside the scope, so that the 1 found after it proves that restoring marks the
        // values as changed.
        values.isDirty = 0;
    }
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_EQ(values.isDirty, 1);
    // Compares the whole vector array bit by bit, not just the three billboard vectors.
    EXPECT_EQ(std::memcmp(values.vectors, before.vectors, sizeof(values.vectors)), 0);
}

}  // namespace BillboardParametersTestsFile
