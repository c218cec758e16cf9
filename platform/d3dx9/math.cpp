// D3DX math functions: the published formulas, row-vector convention. Every
// function computes into a local first, so pOut may alias an input.
#include <d3dx9/math.h>

#include <cmath>
#include <cstring>

namespace {

// Builds and applies 4x4 transforms, quaternions and planes in storage the caller owns, keeping no
// state between calls. Normalising goes through one helper that fixes the zero-length result, and
// the rotations about x, y and z share one plane rotation. The determinant and the inverse both
// rest on unsigned 3x3 minors, expanded down the first chosen column, so those callers supply the
// alternating signs. The two view builders differ only in the direction they pass to a common
// routine, and the projections map depth zn to 0 and zf to 1.
FLOAT Cofactor3(const D3DXMATRIX& m, int r0, int r1, int r2, int c0, int c1, int c2) {
  return m.m[r0][c0] * (m.m[r1][c1] * m.m[r2][c2] - m.m[r2][c1] * m.m[r1][c2]) -
         m.m[r1][c0] * (m.m[r0][c1] * m.m[r2][c2] - m.m[r2][c1] * m.m[r0][c2]) +
         m.m[r2][c0] * (m.m[r0][c1] * m.m[r1][c2] - m.m[r1][c1] * m.m[r0][c2]);
}

// v / len into pOut, or all zeros when the length is zero.
template <class T>
T* DivideOrZero(T* pOut, const T& v, FLOAT len) {
  // Only an exact zero takes this branch; a tiny non-zero length still divides. The zeros spare
  // callers a division by zero, but they must not assume that a normalised result has length 1.
  if (len == 0.0f) {
    std::memset(pOut, 0, sizeof(T));
  } else {
    *pOut = v / len;
  }
  return pOut;
}

// The identity with a rotation by angle in the plane of axes a and b (rows
// and columns 0 to 2): a turns towards b.
D3DXMATRIX* PlaneRotation(D3DXMATRIX* pOut, int a, int b, FLOAT angle) {
  // With row vectors, row a is the image of axis a. For a = 0, b = 1 and a quarter turn, s = 1 and
  // c = 0, so (1, 0, 0) becomes (0, 1, 0).
  const FLOAT s = std::sin(angle), c = std::cos(angle);
  D3DXMatrixIdentity(pOut);
  pOut->m[a][a] = c;
  pOut->m[a][b] = s;
  pOut->m[b][a] = -s;
  pOut->m[b][b] = c;
  return pOut;
}

}  // namespace

FLOAT WINAPI D3DXVec2Length(const D3DXVECTOR2* pV) { return std::sqrt(D3DXVec2LengthSq(pV)); }

D3DXVECTOR2* WINAPI D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV) {
  return DivideOrZero(pOut, *pV, D3DXVec2Length(pV));
}

FLOAT WINAPI D3DXVec3Length(const D3DXVECTOR3* pV) { return std::sqrt(D3DXVec3LengthSq(pV)); }

D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  return DivideOrZero(pOut, *pV, D3DXVec3Length(pV));
}

D3DXVECTOR4* WINAPI D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  // The w of 1 lets the translation row take part; the result keeps its computed w, with no
  // division.
  D3DXVECTOR4 v(*pV, 1.0f);
  return D3DXVec4Transform(pOut, &v, pM);
}

D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  const D3DXMATRIX& m = *pM;
  // All four sums must be finished before pOut is written, since pOut may be pV. After that x, y
  // and z are divided by w: (2, 4, 6) with w = 2 gives (1, 2, 3).
  FLOAT x = pV->x * m._11 + pV->y * m._21 + pV->z * m._31 + m._41;
  FLOAT y = pV->x * m._12 + pV->y * m._22 + pV->z * m._32 + m._42;
  FLOAT z = pV->x * m._13 + pV->y * m._23 + pV->z * m._33 + m._43;
  FLOAT w = pV->x * m._14 + pV->y * m._24 + pV->z * m._34 + m._44;
  // w == 0 cannot be projected; the published function leaves the division to
  // the caller's data, we keep the unprojected point rather than infinities.
  FLOAT inv = w != 0.0f ? 1.0f / w : 1.0f;
  pOut->x = x * inv;
  pOut->y = y * inv;
  pOut->z = z * inv;
  return pOut;
}

D3DXVECTOR3* WINAPI D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  const D3DXMATRIX& m = *pM;
  // The fourth row is left out, so translation does not affect directions. The result is not
  // renormalised, and under non-uniform scaling a surface normal stays perpendicular only if pM is
  // the inverse transpose of the point matrix.
  D3DXVECTOR3 r(pV->x * m._11 + pV->y * m._21 + pV->z * m._31,
                pV->x * m._12 + pV->y * m._22 + pV->z * m._32,
                pV->x * m._13 + pV->y * m._23 + pV->z * m._33);
  *pOut = r;
  return pOut;
}

FLOAT WINAPI D3DXVec4Length(const D3DXVECTOR4* pV) { return std::sqrt(D3DXVec4LengthSq(pV)); }

D3DXVECTOR4* WINAPI D3DXVec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV) {
  return DivideOrZero(pOut, *pV, D3DXVec4Length(pV));
}

D3DXVECTOR4* WINAPI D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM) {
  const D3DXMATRIX& m = *pM;
  D3DXVECTOR4 r(pV->x * m._11 + pV->y * m._21 + pV->z * m._31 + pV->w * m._41,
                pV->x * m._12 + pV->y * m._22 + pV->z * m._32 + pV->w * m._42,
                pV->x * m._13 + pV->y * m._23 + pV->z * m._33 + pV->w * m._43,
                pV->x * m._14 + pV->y * m._24 + pV->z * m._34 + pV->w * m._44);
  *pOut = r;
  return pOut;
}

FLOAT WINAPI D3DXMatrixDeterminant(const D3DXMATRIX* pM) {
  const D3DXMATRIX& m = *pM;
  // Expansion along the first row: each minor leaves out row 0 and the column of its factor, and
  // the signs alternate from plus.
  return m._11 * Cofactor3(m, 1, 2, 3, 1, 2, 3) - m._12 * Cofactor3(m, 1, 2, 3, 0, 2, 3) +
         m._13 * Cofactor3(m, 1, 2, 3, 0, 1, 3) - m._14 * Cofactor3(m, 1, 2, 3, 0, 1, 2);
}

D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Row i of pM1 meets column j of pM2, so a row vector sent through the product is
      // transformed by pM1 first and pM2 second. Swapping the arguments changes the order of the
      // transforms.
      r.m[i][j] = pM1->m[i][0] * pM2->m[0][j] + pM1->m[i][1] * pM2->m[1][j] + pM1->m[i][2] * pM2->m[2][j] +
                  pM1->m[i][3] * pM2->m[3][j];
    }
  }
  *pOut = r;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixMultiplyTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  D3DXMATRIX r;
  D3DXMatrixMultiply(&r, pM1, pM2);
  return D3DXMatrixTranspose(pOut, &r);
}

D3DXMATRIX* WINAPI D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM) {
  // Writing straight into pOut would overwrite elements still to be read when both pointers name
  // the same matrix.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = pM->m[j][i];
  *pOut = r;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM) {
  const D3DXMATRIX& m = *pM;
  // Adjugate by cofactors: inverse[j][i] = (-1)^(i+j) minor(i, j) / det.
  D3DXMATRIX adj;
  for (int i = 0; i < 4; ++i) {
    int rows[3], cols[3];
    // Collects the three rows other than i in ascending order, for example 0, 2, 3 when i is 1.
    // The order matters, because swapping two rows would flip the minor's sign.
    for (int k = 0, n = 0; k < 4; ++k)
      if (k != i) rows[n++] = k;
    for (int j = 0; j < 4; ++j) {
      for (int k = 0, n = 0; k < 4; ++k)
        if (k != j) cols[n++] = k;
      FLOAT minor = Cofactor3(m, rows[0], rows[1], rows[2], cols[0], cols[1], cols[2]);
      // The swapped indices store the transpose of the cofactor matrix, which is the adjugate, so
      // no separate transpose is needed.
      adj.m[j][i] = ((i + j) & 1) ? -minor : minor;
    }
  }
  // The first row of m times the first column of the adjugate is the determinant, so the cofactors
  // already computed are reused.
  FLOAT det = m._11 * adj._11 + m._12 * adj._21 + m._13 * adj._31 + m._14 * adj._41;
  // The determinant is reported before the singularity test, so the caller receives it even on
  // failure. In that case the function returns null and leaves pOut untouched.
  if (pDeterminant) *pDeterminant = det;
  if (det == 0.0f || !std::isfinite(det)) return nullptr;
  adj *= 1.0f / det;
  *pOut = adj;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz) {
  D3DXMatrixIdentity(pOut);
  pOut->_11 = sx;
  pOut->_22 = sy;
  pOut->_33 = sz;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z) {
  D3DXMatrixIdentity(pOut);
  pOut->_41 = x;
  pOut->_42 = y;
  pOut->_43 = z;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT Angle) {
  return PlaneRotation(pOut, 1, 2, Angle);
}

D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT Angle) {
  // The axes are passed as z then x, because a positive turn about y carries z towards x. Passing
  // 0, 2 would reverse the rotation.
  return PlaneRotation(pOut, 2, 0, Angle);
}

D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT Angle) {
  return PlaneRotation(pOut, 0, 1, Angle);
}

D3DXMATRIX* WINAPI D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, FLOAT Angle) {
  D3DXVECTOR3 v;
  // The formula below holds only for a unit axis. A zero axis stays zero, which leaves cos(Angle)
  // on the first three diagonal entries and zeros beside them.
  D3DXVec3Normalize(&v, pV);
  FLOAT s = std::sin(Angle), c = std::cos(Angle), t = 1.0f - c;
  D3DXMatrixIdentity(pOut);
  pOut->_11 = t * v.x * v.x + c;
  pOut->_12 = t * v.x * v.y + s * v.z;
  pOut->_13 = t * v.x * v.z - s * v.y;
  pOut->_21 = t * v.x * v.y - s * v.z;
  pOut->_22 = t * v.y * v.y + c;
  pOut->_23 = t * v.y * v.z + s * v.x;
  pOut->_31 = t * v.x * v.z + s * v.y;
  pOut->_32 = t * v.y * v.z - s * v.x;
  pOut->_33 = t * v.z * v.z + c;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ) {
  const D3DXQUATERNION q = *pQ;
  D3DXMatrixIdentity(pOut);
  // These terms assume a unit quaternion, and nothing here normalises it. For (0, 0, 0.7071,
  // 0.7071), _11 is 1 - 2 * 0.5 = 0 and _12 is 2 * 0.5 = 1, the same as a quarter turn from
  // D3DXMatrixRotationZ.
  pOut->_11 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
  pOut->_12 = 2.0f * (q.x * q.y + q.z * q.w);
  pOut->_13 = 2.0f * (q.x * q.z - q.y * q.w);
  pOut->_21 = 2.0f * (q.x * q.y - q.z * q.w);
  pOut->_22 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  pOut->_23 = 2.0f * (q.y * q.z + q.x * q.w);
  pOut->_31 = 2.0f * (q.x * q.z + q.y * q.w);
  pOut->_32 = 2.0f * (q.y * q.z - q.x * q.w);
  pOut->_33 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, FLOAT Yaw, FLOAT Pitch, FLOAT Roll) {
  // Roll about z first, then pitch about x, then yaw about y.
  D3DXMATRIX z, x, y;
  D3DXMatrixRotationZ(&z, Roll);
  D3DXMatrixRotationX(&x, Pitch);
  D3DXMatrixRotationY(&y, Yaw);
  // Using z as both input and output works because D3DXMatrixMultiply builds its result in a
  // local.
  D3DXMatrixMultiply(&z, &z, &x);
  return D3DXMatrixMultiply(pOut, &z, &y);
}

namespace {

// Expects zaxis to be unit length already. The axes fill the columns, so each output coordinate is
// a dot product with one axis, and the last row moves eye to the origin.
D3DXMATRIX* LookAt(D3DXMATRIX* pOut, const D3DXVECTOR3& eye, const D3DXVECTOR3& zaxis, const D3DXVECTOR3& up) {
  D3DXVECTOR3 xaxis, yaxis;
  D3DXVec3Cross(&xaxis, &up, &zaxis);
  // up need not be unit length or perpendicular to zaxis. If it is parallel to zaxis the cross
  // product is zero, and xaxis and yaxis both become zero vectors.
  D3DXVec3Normalize(&xaxis, &xaxis);
  // No normalising is needed here, as the cross product of two perpendicular unit vectors is
  // already a unit vector.
  D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
  *pOut = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0.0f,
                     xaxis.y, yaxis.y, zaxis.y, 0.0f,
                     xaxis.z, yaxis.z, zaxis.z, 0.0f,
                     -D3DXVec3Dot(&xaxis, &eye), -D3DXVec3Dot(&yaxis, &eye), -D3DXVec3Dot(&zaxis, &eye), 1.0f);
  return pOut;
}

}  // namespace

D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                                      const D3DXVECTOR3* pUp) {
  D3DXVECTOR3 eye = *pEye, up = *pUp, zaxis = *pAt - *pEye;
  D3DXVec3Normalize(&zaxis, &zaxis);
  return LookAt(pOut, eye, zaxis, up);
}

D3DXMATRIX* WINAPI D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                                      const D3DXVECTOR3* pUp) {
  // The axis points from the target back to the eye, so what the camera looks at has negative z.
  // This is the only difference from the left-handed version.
  D3DXVECTOR3 eye = *pEye, up = *pUp, zaxis = *pEye - *pAt;
  D3DXVec3Normalize(&zaxis, &zaxis);
  return LookAt(pOut, eye, zaxis, up);
}

D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf) {
  FLOAT yScale = 1.0f / std::tan(fovy / 2.0f);
  // Starting from zeros rather than the identity keeps _44 at 0, so the output w is the view depth
  // alone.
  std::memset(pOut, 0, sizeof(D3DMATRIX));
  pOut->_11 = yScale / Aspect;
  pOut->_22 = yScale;
  // With zn = 1 and zf = 5, _33 is 1.25 and _43 is -1.25. Depth 1 gives 0, and depth 5 gives 5,
  // which divided by w = 5 is 1.
  pOut->_33 = zf / (zf - zn);
  pOut->_34 = 1.0f;
  pOut->_43 = -zn * zf / (zf - zn);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf) {
  FLOAT yScale = 1.0f / std::tan(fovy / 2.0f);
  std::memset(pOut, 0, sizeof(D3DMATRIX));
  pOut->_11 = yScale / Aspect;
  pOut->_22 = yScale;
  // Visible points have negative z here, so _34 = -1 makes w positive. With zn = 1 and zf = 5, z =
  // -5 gives 6.25 - 1.25 = 5 over w = 5, again 1.
  pOut->_33 = zf / (zn - zf);
  pOut->_34 = -1.0f;
  pOut->_43 = zn * zf / (zn - zf);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  std::memset(pOut, 0, sizeof(D3DMATRIX));
  // w and h measure the view volume at the near plane: x = w / 2 at depth zn gives zn, which
  // divided by the output w of zn is 1.
  pOut->_11 = 2.0f * zn / w;
  pOut->_22 = 2.0f * zn / h;
  pOut->_33 = zf / (zf - zn);
  pOut->_34 = 1.0f;
  pOut->_43 = zn * zf / (zn - zf);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixOrthoLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  // The identity leaves the output w at 1, so depth stays linear: with zn = 1 and zf = 5, z = 3
  // gives 0.75 - 0.25 = 0.5.
  D3DXMatrixIdentity(pOut);
  pOut->_11 = 2.0f / w;
  pOut->_22 = 2.0f / h;
  pOut->_33 = 1.0f / (zf - zn);
  pOut->_43 = zn / (zn - zf);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                              FLOAT zf) {
  D3DXMatrixIdentity(pOut);
  pOut->_11 = 2.0f / (r - l);
  pOut->_22 = 2.0f / (t - b);
  pOut->_33 = 1.0f / (zf - zn);
  // Shifts the range so that l lands on -1 and r on 1. For l = 0 and r = 800, _11 is 0.0025 and
  // _41 is -1. Passing b greater than t flips y, so b = 600 and t = 0 put y = 0 at the top.
  pOut->_41 = (l + r) / (l - r);
  pOut->_42 = (t + b) / (b - t);
  pOut->_43 = zn / (zn - zf);
  return pOut;
}

D3DXQUATERNION* WINAPI D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                              const D3DXQUATERNION* pQ2) {
  // The published order: the result is the rotation Q1 followed by Q2 (Q2 * Q1).
  const D3DXQUATERNION a = *pQ2, b = *pQ1;
  D3DXQUATERNION r(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                   a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                   a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                   a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
  *pOut = r;
  return pOut;
}

D3DXQUATERNION* WINAPI D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  return DivideOrZero(pOut, *pQ, std::sqrt(D3DXQuaternionDot(pQ, pQ)));
}

D3DXQUATERNION* WINAPI D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, FLOAT Angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, pV);
  // A quaternion stores half the angle because rotating a vector applies it twice, once on each
  // side.
  FLOAT s = std::sin(Angle / 2.0f);
  *pOut = D3DXQUATERNION(v.x * s, v.y * s, v.z * s, std::cos(Angle / 2.0f));
  return pOut;
}

D3DXQUATERNION* WINAPI D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM) {
  const D3DXMATRIX& m = *pM;
  FLOAT trace = m._11 + m._22 + m._33;
  D3DXQUATERNION q;
  // Each branch divides by four times the component it takes from the diagonal, choosing one that
  // cannot be near zero for a pure rotation matrix. A half turn about x has diagonal 1, -1, -1 and
  // trace -1, so the next branch gets s = 4 and returns (1, 0, 0, 0). Scaling in the matrix would
  // distort the result.
  if (trace > 0.0f) {
    FLOAT s = std::sqrt(trace + 1.0f) * 2.0f;
    q = D3DXQUATERNION((m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, 0.25f * s);
  } else if (m._11 > m._22 && m._11 > m._33) {
    FLOAT s = std::sqrt(1.0f + m._11 - m._22 - m._33) * 2.0f;
    q = D3DXQUATERNION(0.25f * s, (m._12 + m._21) / s, (m._31 + m._13) / s, (m._23 - m._32) / s);
  } else if (m._22 > m._33) {
    FLOAT s = std::sqrt(1.0f + m._22 - m._11 - m._33) * 2.0f;
    q = D3DXQUATERNION((m._12 + m._21) / s, 0.25f * s, (m._23 + m._32) / s, (m._31 - m._13) / s);
  } else {
    FLOAT s = std::sqrt(1.0f + m._33 - m._11 - m._22) * 2.0f;
    q = D3DXQUATERNION((m._31 + m._13) / s, (m._23 + m._32) / s, 0.25f * s, (m._12 - m._21) / s);
  }
  *pOut = q;
  return pOut;
}

D3DXPLANE* WINAPI D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP) {
  // The length comes from the normal alone, but d is divided too, so the plane stays where it is:
  // (0, 2, 0, -6) becomes (0, 1, 0, -3). A zero normal clears d as well.
  return DivideOrZero(pOut, *pP, std::sqrt(pP->a * pP->a + pP->b * pP->b + pP->c * pP->c));
}

D3DXPLANE* WINAPI D3DXPlaneFromPointNormal(D3DXPLANE* pOut, const D3DXVECTOR3* pPoint, const D3DXVECTOR3* pNormal) {
  *pOut = D3DXPLANE(pNormal->x, pNormal->y, pNormal->z, -D3DXVec3Dot(pPoint, pNormal));
  return pOut;
}

D3DXPLANE* WINAPI D3DXPlaneTransform(D3DXPLANE* pOut, const D3DXPLANE* pP, const D3DXMATRIX* pM) {
  // The matrix is the inverse transpose of the point transform, as published.
  D3DXVECTOR4 v(pP->a, pP->b, pP->c, pP->d);
  // The plane is treated as a four-component row vector, so d takes part like w. The result is not
  // renormalised.
  D3DXVec4Transform(&v, &v, pM);
  *pOut = D3DXPLANE(v.x, v.y, v.z, v.w);
  return pOut;
}
