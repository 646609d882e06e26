// Matrix4x4f::GetRotation: the rotation of an arbitrary matrix. Rotations and
// positively scaled rotations exit early; everything else goes through a
// fixed-cost 3x3 SVD (Jacobi eigenanalysis with approximate Givens rotations
// held as quaternions, then a Givens QR), whose polar rotation is returned.

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rotations.h"

namespace
{
constexpr float kOrthonormalTolerance = 1e-6f;
constexpr float kGamma = 5.8284273f; // 3 + 2 sqrt(2)
constexpr float kCosPiOver8 = 0.9238795f;
constexpr float kSinPiOver8 = 0.38268343f;
constexpr float kQRTolerance = 1e-15f;
constexpr float kQuarterTurn = 0.70710677f;

// Hardware estimate (about 12 bits) refined by one Newton step; the scale just
// below 1 keeps the refined value from overshooting.
inline float RefinedRsqrt(float x)
{
    const float estimate = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
    const float r0 = std::min(estimate * 0.99999982f, 3.4028235e38f);
    return r0 * 0.5f * (3.0000002f - x * r0 * r0);
}

struct Columns
{
    Vector3f c[3];
};

Quaternionf ColumnsToQuaternion(const Columns& columns)
{
    Matrix3x3f m;
    m.SetBasis(columns.c[0], columns.c[1], columns.c[2]);
    Quaternionf q;
    Matrix3x3ToQuaternion(m, q);
    return q;
}

// Symmetric 3x3 as a full array; only the conjugated entries are rewritten.
struct Symmetric3
{
    float m[3][3];
};

// One approximate Givens rotation of the Jacobi sweep on the pair (p, q),
// rotating about the remaining axis r: S = Q^T S Q, V = V * q. The indices are
// constants so that S and V stay in registers.
template<int p, int q, int r> inline void JacobiStep(Symmetric3& s, Quaternionf& v, bool updateS)
{
    float ch = 2.0f * (s.m[p][p] - s.m[q][q]);
    float sh = s.m[q][p];
    if (!(kGamma * sh * sh < ch * ch))
    {
        ch = kCosPiOver8;
        sh = kSinPiOver8;
    }
    const float scale = RefinedRsqrt(ch * ch + sh * sh);
    ch *= scale;
    sh *= scale;

    // V * (sh along axis r, ch): the Hamilton product with its zero terms left out.
    const Quaternionf a = v;
    if constexpr (r == 0)
        v = Quaternionf(a.w * sh + a.x * ch, a.y * ch + a.z * sh, a.z * ch - a.y * sh, a.w * ch - a.x * sh);
    else if constexpr (r == 1)
        v = Quaternionf(a.x * ch - a.z * sh, a.w * sh + a.y * ch, a.z * ch + a.x * sh, a.w * ch - a.y * sh);
    else
        v = Quaternionf(a.x * ch + a.y * sh, a.y * ch - a.x * sh, a.w * sh + a.z * ch, a.w * ch - a.z * sh);
    if (!updateS)
        return;

    // The rotation matrix of the quaternion in the (p, q) plane: cos and sin
    // of the full angle from the half-angle pair.
    const float c = ch * ch - sh * sh;
    const float sn = 2.0f * sh * ch;
    const float spp = s.m[p][p], sqq = s.m[q][q], spq = s.m[p][q];
    const float spr = s.m[p][r], sqr = s.m[q][r];
    const float newPP = c * c * spp + 2.0f * c * sn * spq + sn * sn * sqq;
    const float newQQ = sn * sn * spp - 2.0f * c * sn * spq + c * c * sqq;
    const float newPQ = (c * c - sn * sn) * spq + c * sn * (sqq - spp);
    const float newPR = c * spr + sn * sqr;
    const float newQR = -sn * spr + c * sqr;
    s.m[p][p] = newPP;
    s.m[q][q] = newQQ;
    s.m[p][q] = s.m[q][p] = newPQ;
    s.m[p][r] = s.m[r][p] = newPR;
    s.m[q][r] = s.m[r][q] = newQR;
}

inline void QRRotation(float a1, float a2, float& ch, float& sh)
{
    const float rho = std::sqrt(a1 * a1 + a2 * a2);
    sh = rho > kQRTolerance ? a2 : 0.0f;
    ch = std::fabs(a1) + std::max(rho, kQRTolerance);
    if (a1 < 0.0f)
        std::swap(ch, sh);
    const float scale = RefinedRsqrt(ch * ch + sh * sh);
    ch *= scale;
    sh *= scale;
}

// Rows i and j of B (row-major b[row][column]) turned by Q^T of a Givens pair.
inline void RotateRows(float b[3][3], int i, int j, float c, float s)
{
    for (int column = 0; column < 3; ++column)
    {
        const float bi = b[i][column], bj = b[j][column];
        b[i][column] = c * bi + s * bj;
        b[j][column] = -s * bi + c * bj;
    }
}

Quaternionf PolarRotation(const Columns& a)
{
    Symmetric3 s;
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            s.m[i][j] = s.m[j][i] = Dot(a.c[i], a.c[j]);

    // Five sweeps over the pairs (0,1), (1,2), (2,0) about z, x and y; the
    // last rotation only updates V.
    Quaternionf v = Quaternionf::identity();
    for (int sweep = 0; sweep < 5; ++sweep)
    {
        JacobiStep<0, 1, 2>(s, v, true);
        JacobiStep<1, 2, 0>(s, v, true);
        JacobiStep<2, 0, 1>(s, v, sweep != 4);
    }

    // B = A * rot(V), held row-major; columns sorted by decreasing length,
    // each exchange a quarter turn so that V stays a rotation.
    Matrix3x3f rv;
    QuaternionToMatrix3x3(v, rv);
    float b[3][3];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            b[row][column] =
                a.c[0][row] * rv.Get(0, column) + a.c[1][row] * rv.Get(1, column) + a.c[2][row] * rv.Get(2, column);
    float rho[3];
    for (int column = 0; column < 3; ++column)
        rho[column] = b[0][column] * b[0][column] + b[1][column] * b[1][column] + b[2][column] * b[2][column];
    struct Exchange
    {
        int first, second;
        Quaternionf turn;
    };
    static const Exchange kExchanges[3] = {{0, 1, Quaternionf(0.0f, 0.0f, kQuarterTurn, kQuarterTurn)},
                                           {0, 2, Quaternionf(0.0f, -kQuarterTurn, 0.0f, kQuarterTurn)},
                                           {1, 2, Quaternionf(kQuarterTurn, 0.0f, 0.0f, kQuarterTurn)}};
    for (const Exchange& exchange : kExchanges)
    {
        if (rho[exchange.first] < rho[exchange.second])
        {
            for (int row = 0; row < 3; ++row)
            {
                const float old = b[row][exchange.first];
                b[row][exchange.first] = b[row][exchange.second];
                b[row][exchange.second] = -old;
            }
            std::swap(rho[exchange.first], rho[exchange.second]);
            v = v * exchange.turn;
        }
    }

    // QR of B by three Givens rotations: U = Q1 * Q2 * Q3.
    float ch, sh;
    QRRotation(b[0][0], b[1][0], ch, sh);
    const Quaternionf q1(0.0f, 0.0f, sh, ch);
    RotateRows(b, 0, 1, ch * ch - sh * sh, 2.0f * sh * ch);
    QRRotation(b[0][0], b[2][0], ch, sh);
    const Quaternionf q2(0.0f, -sh, 0.0f, ch);
    RotateRows(b, 0, 2, ch * ch - sh * sh, 2.0f * sh * ch);
    QRRotation(b[1][1], b[2][1], ch, sh);
    const Quaternionf q3(sh, 0.0f, 0.0f, ch);
    const Quaternionf u = (q1 * q2) * q3;

    // R = rot(U) * rot(V)^T, the rotation of U * conj(V).
    Matrix3x3f r;
    QuaternionToMatrix3x3(u * Conjugate(v), r);
    Quaternionf result;
    Matrix3x3ToQuaternion(r, result);
    return result;
}
} // namespace

Quaternionf Matrix4x4f::GetRotation() const
{
    Columns columns = {{GetAxisX(), GetAxisY(), GetAxisZ()}};
    const float det = Dot(Cross(columns.c[0], columns.c[1]), columns.c[2]);
    // The test looks at the determinant only.
    if (std::fabs(1.0f - det) < kOrthonormalTolerance)
        return ColumnsToQuaternion(columns);

    if (std::fabs(det) > kOrthonormalTolerance)
    {
        Columns normalized = columns;
        for (Vector3f& c : normalized.c)
            c *= RefinedRsqrt(SqrMagnitude(c));
        const float normalizedDet = Dot(Cross(normalized.c[0], normalized.c[1]), normalized.c[2]);
        if (std::fabs(1.0f - normalizedDet) < kOrthonormalTolerance)
            return ColumnsToQuaternion(normalized);
    }

    // The Jacobi sweeps drive the off-diagonal terms far below the normal
    // float range, where denormal arithmetic would cost many times the whole
    // decomposition; flush them to zero for its duration only.
    const unsigned int savedControl = _mm_getcsr();
    _mm_setcsr(savedControl | 0x8040u); // flush-to-zero and denormals-are-zero
    const Quaternionf rotation = PolarRotation(columns);
    _mm_setcsr(savedControl);
    return rotation;
}
