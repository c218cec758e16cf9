// D3DX math: the published formulas, checked with the numbers the viewer
// works out for its camera, projection, light and light marker.
#include <d3dx9.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

// Runs D3DX matrix and vector functions on small inputs whose results can be worked out by hand,
// then chains them as a scene would. ExpectMatrixNear compares matrices element by element, and a
// tolerance of 0 demands equal values. ComputeScene combines rotations, view, projection and an
// inverse into light vectors and a screen position, which a later test compares with known
// numbers.
void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << "row " << r << " col " << c;
}

// The scene's initial angles, as their single-precision bit patterns.
const float kObjectPitch = std::bit_cast<float>(0xBEE00086u);
const float kObjectYaw = 1.0f;
const float kLightPitch = std::bit_cast<float>(0x3EB08894u);
const float kLightYaw = std::bit_cast<float>(0xBF38F0FAu);

TEST(D3DXMath, LookAtFromFourUnitsInFrontIsATranslation) {
  D3DXVECTOR3 eye(0, 0, -4), at(0, 0, 0), up(0, 1, 0);
  D3DXMATRIX view;
  EXPECT_EQ(D3DXMatrixLookAtLH(&view, &eye, &at, &up), &view);
  // The camera sits at z = -4 looking along +z, so the axes stay as they are and the world origin
  // lands at z = 4 in view space.
  ExpectMatrixNear(view, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 4, 1), 0.0f);
}

TEST(D3DXMath, PerspectiveFovHasThePublishedRows) {
  D3DXMATRIX proj;
  const float aspect = 500.0f / 375.0f;
  D3DXMatrixPerspectiveFovLH(&proj, 0.785398185f, aspect, 1.0f, 100.0f);
  // Half the field of view is a little under 0.3927 radians, whose cotangent is about 2.4142. The
  // x scale is this divided by the aspect ratio of 4/3. In the z terms, depth 1 maps to 0, and
  // depth 100 maps to 100, which is 1 after division by w.
  const float s = 1.0f / std::tan(0.785398185f / 2.0f);
  EXPECT_NEAR(s, 2.4142136f, 1e-6f);
  ExpectMatrixNear(proj, D3DXMATRIX(s / aspect, 0, 0, 0, 0, s, 0, 0, 0, 0, 100.0f / 99.0f, 1, 0, 0,
                                    -100.0f / 99.0f, 0),
                   1e-6f);
}

TEST(D3DXMath, RotationsFollowTheRowVectorConvention) {
  const float a = 0.3f, c = std::cos(a), s = std::sin(a);
  D3DXMATRIX m;
  // With row vectors the first row is the image of the x axis. RotationZ therefore starts with (c,
  // s), which turns x towards y; a transposed matrix would turn it the other way.
  ExpectMatrixNear(*D3DXMatrixRotationX(&m, a), D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1), 0);
  ExpectMatrixNear(*D3DXMatrixRotationY(&m, a), D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1), 0);
  ExpectMatrixNear(*D3DXMatrixRotationZ(&m, a), D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 0);
}

TEST(D3DXMath, MultiplyAppliesTheLeftMatrixFirst) {
  D3DXMATRIX t, r, tr;
  D3DXMatrixTranslation(&t, 1, 0, 0);
  D3DXMatrixRotationZ(&r, D3DX_PI / 2);
  // The order matters: turning first would leave the origin in place, and the point would end at
  // (1, 0, 0).
  D3DXMatrixMultiply(&tr, &t, &r);
  D3DXVECTOR3 p(0, 0, 0), out;
  D3DXVec3TransformCoord(&out, &p, &tr);  // translate to (1,0,0), then turn to (0,1,0)
  EXPECT_NEAR(out.x, 0.0f, 1e-6f);
  EXPECT_NEAR(out.y, 1.0f, 1e-6f);
  // The operator is the same product, and the output may alias an input.
  ExpectMatrixNear(t * r, tr, 0.0f);
  D3DXMatrixMultiply(&t, &t, &r);
  ExpectMatrixNear(t, tr, 0.0f);
}

TEST(D3DXMath, InverseUndoesAMatrixAndReportsItsDeterminant) {
  D3DXMATRIX a, b, m, inv, product, identity;
  D3DXMatrixRotationYawPitchRoll(&a, 0.4f, -0.7f, 1.1f);
  D3DXMatrixScaling(&b, 2.0f, 3.0f, 0.5f);
  // The rotation has determinant 1 and the scaling 2 * 3 * 0.5 = 3. The translation added below
  // does not change it, so 3 is expected.
  m = a * b;
  m._41 = 5.0f;
  m._42 = -2.0f;
  float det = 0.0f;
  ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &m), &inv);
  EXPECT_NEAR(det, 3.0f, 1e-5f);
  D3DXMatrixMultiply(&product, &m, &inv);
  ExpectMatrixNear(product, *D3DXMatrixIdentity(&identity), 1e-5f);
  ASSERT_EQ(D3DXMatrixInverse(&inv, nullptr, &m), &inv);  // no determinant wanted
}

TEST(D3DXMath, SingularInverseReturnsNullAndLeavesTheOutput) {
  D3DXMATRIX singular;
  // A zero scale on y flattens space, so no inverse exists. The determinant is still reported: 7
  // must become 0, while the matrix output keeps its old values.
  D3DXMatrixScaling(&singular, 1.0f, 0.0f, 1.0f);
  D3DXMATRIX out(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const D3DXMATRIX before = out;
  float det = 7.0f;
  EXPECT_EQ(D3DXMatrixInverse(&out, &det, &singular), nullptr);
  EXPECT_EQ(det, 0.0f);
  EXPECT_TRUE(out == before);
}

TEST(D3DXMath, VectorTransformsTakeAllFourComponents) {
  D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  D3DXVECTOR4 v(1, 0, -1, 2), out;
  D3DXVec4Transform(&out, &v, &m);
  // The row vector is multiplied by each column in turn: (18, 20, 22, 24). Here w = 2 counts the
  // translation row twice.
  EXPECT_EQ(out, D3DXVECTOR4(1 - 9 + 26, 2 - 10 + 28, 3 - 11 + 30, 4 - 12 + 32));
  D3DXVECTOR3 n(1, 0, 0), tn;
  D3DXVec3TransformNormal(&tn, &n, &m);  // no translation row
  EXPECT_EQ(tn, D3DXVECTOR3(1, 2, 3));
  D3DXVECTOR3 a(1, 0, 0), b(0, 1, 0), cross;
  D3DXVec3Cross(&cross, &a, &b);
  EXPECT_EQ(cross, D3DXVECTOR3(0, 0, 1));
  D3DXVECTOR3 len(3, 4, 0), unit;
  EXPECT_FLOAT_EQ(D3DXVec3Length(&len), 5.0f);
  D3DXVec3Normalize(&unit, &len);
  EXPECT_NEAR(unit.x, 0.6f, 1e-6f);
  EXPECT_NEAR(unit.y, 0.8f, 1e-6f);
}

// What the scene computes each frame with its initial angles.
struct SceneNumbers {
  D3DXVECTOR4 worldLight, objectLight;
  float sx, sy;
};

// Builds the light and object rotations, each yaw first and then pitch, and carries the light
// through them. rotX and rotY are reused, so the light product has to be formed before the object
// angles overwrite them.
SceneNumbers ComputeScene() {
  D3DXMATRIX rotX, rotY, light, world, view, proj, inverse, viewProj;
  D3DXMatrixRotationX(&rotX, kLightPitch);
  D3DXMatrixRotationY(&rotY, kLightYaw);
  D3DXMatrixMultiply(&light, &rotY, &rotX);
  D3DXMatrixRotationY(&rotY, kObjectYaw);
  D3DXMatrixRotationX(&rotX, kObjectPitch);
  D3DXMatrixMultiply(&world, &rotY, &rotX);
  D3DXVECTOR3 eye(0, 0, -4), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, 0.785398185f, 500.0f / 375.0f, 1.0f, 100.0f);

  SceneNumbers n;
  // With w = 0 this is a direction, so no translation can affect it.
  D3DXVECTOR4 start(0, 0, -3, 0);
  D3DXVec4Transform(&n.worldLight, &start, &light);
  D3DXMatrixInverse(&inverse, nullptr, &world);
  // The inverse of the world matrix takes the light into the object's own space, where it can be
  // compared with untransformed normals.
  D3DXVec4Transform(&n.objectLight, &n.worldLight, &inverse);
  D3DXMatrixMultiply(&viewProj, &view, &proj);
  // Here the light is treated as a point. w = 1 lets the view matrix add its 4 to z; the
  // direction's w of 0 would lose that shift.
  D3DXVECTOR4 point(n.worldLight.x, n.worldLight.y, n.worldLight.z, 1.0f), clip;
  D3DXVec4Transform(&clip, &point, &viewProj);
  // After division by w, the range -1 to 1 maps to 0 to 500 across. The y term is negated because
  // screen rows count downwards.
  n.sx = 500.0f * (0.5f * clip.x / clip.w + 0.5f);
  n.sy = 375.0f * (-0.5f * clip.y / clip.w + 0.5f);
  return n;
}

TEST(D3DXMath, SceneLightAndMarkerWithTheInitialAngles) {
  SceneNumbers n = ComputeScene();
  // Rotations keep lengths, so both light vectors are still 3 long, like the start vector. For the
  // marker, view depth is 4 - 2.118 = 1.882, which gives x / w of about 1.909 and sx of about 727.
  // That lies beyond the 500-pixel width, so the marker starts off screen.
  EXPECT_NEAR(n.worldLight.x, 1.984f, 1e-3f);
  EXPECT_NEAR(n.worldLight.y, 0.761f, 1e-3f);
  EXPECT_NEAR(n.worldLight.z, -2.118f, 1e-3f);
  EXPECT_EQ(n.worldLight.w, 0.0f);
  EXPECT_NEAR(n.objectLight.x, 2.415f, 1e-3f);
  EXPECT_NEAR(n.objectLight.y, 1.586f, 1e-3f);
  EXPECT_NEAR(n.objectLight.z, 0.807f, 1e-3f);
  EXPECT_EQ(n.objectLight.w, 0.0f);
  EXPECT_NEAR(n.sx, 727.1f, 0.1f);
  EXPECT_NEAR(n.sy, 4.5f, 0.1f);
}

TEST(D3DXMath, MatrixOperatorsAndElementAccess) {
  D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // The call operator counts from 0 and the member names from 1, so (1, 2) and _23 are the same
  // element. Storage runs row by row, which puts (3, 0) at index 12.
  EXPECT_EQ(m(1, 2), 7.0f);
  EXPECT_EQ(m._23, 7.0f);
  m(3, 0) = -1.0f;
  EXPECT_EQ(static_cast<const FLOAT*>(m)[12], -1.0f);
  D3DXMATRIX twice = m + m;
  // Exact comparison works because small whole numbers have exact float values.
  EXPECT_TRUE(twice == m * 2.0f);
  EXPECT_TRUE((twice - m) == m);
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  D3DXMATRIX copy = m;
  copy *= id;
  EXPECT_TRUE(copy == m);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&id));
  D3DXMATRIX t;
  D3DXMatrixTranspose(&t, &m);
  EXPECT_EQ(t(2, 1), m(1, 2));
}

}  // namespace
