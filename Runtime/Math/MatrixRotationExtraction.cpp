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
constexpr float kGamma = 5.8284273f;     // 3 + 2 sqrt(2)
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

// Q^T * S * Q for symmetric S.
void Conjugate(Matrix3x3f& s, const Matrix3x3f& q)
{
    Matrix3x3f qt = q;
    qt.Transpose();
    qt *= s;
    qt *= q;
    s = qt;
}

// One approximate Givens rotation of the Jacobi sweep on the pair (p, q),
// rotating about the remaining axis.
Quaternionf JacobiRotation(const Matrix3x3f& s, int p, int q, int axis)
{
    float ch = 2.0f * (s.Get(p, p) - s.Get(q, q));
    float sh = s.Get(q, p);
    if (!(kGamma * sh * sh < ch * ch))
    {
        ch = kCosPiOver8;
        sh = kSinPiOver8;
    }
    const float scale = RefinedRsqrt(ch * ch + sh * sh);
    ch *= scale;
    sh *= scale;
    Quaternionf rotation(0.0f, 0.0f, 0.0f, ch);
    rotation[axis] = sh;
    return rotation;
}

void QRRotation(float a1, float a2, float& ch, float& sh)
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

Matrix3x3f RotationMatrix(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return m;
}

// B = Q^T * B.
void ApplyTransposed(Matrix3x3f& b, const Quaternionf& q)
{
    Matrix3x3f qt = RotationMatrix(q);
    qt.Transpose();
    qt *= b;
    b = qt;
}

Quaternionf PolarRotation(const Matrix3x3f& a)
{
    // S = A^T A.
    Matrix3x3f s;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s.Get(i, j) = Dot(a.GetColumn(i), a.GetColumn(j));

    // Five sweeps over the pairs (0,1), (1,2), (2,0) about z, x and y.
    static const int kPairs[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    Quaternionf v = Quaternionf::identity();
    for (int sweep = 0; sweep < 5; ++sweep)
    {
        for (int pair = 0; pair < 3; ++pair)
        {
            const Quaternionf q = JacobiRotation(s, kPairs[pair][0], kPairs[pair][1], kPairs[pair][2]);
            const bool last = sweep == 4 && pair == 2;
            if (!last)
                Conjugate(s, RotationMatrix(q));
            v = v * q;
        }
    }

    // B = A * rot(V), columns sorted by decreasing length; each exchange is a
    // quarter turn, so V stays a rotation.
    Matrix3x3f b = a;
    b *= RotationMatrix(v);
    float rho[3];
    for (int i = 0; i < 3; ++i)
        rho[i] = SqrMagnitude(b.GetColumn(i));
    struct Exchange
    {
        int first, second;
        Quaternionf turn;
    };
    const Exchange exchanges[3] = {
        {0, 1, Quaternionf(0.0f, 0.0f, kQuarterTurn, kQuarterTurn)},
        {0, 2, Quaternionf(0.0f, -kQuarterTurn, 0.0f, kQuarterTurn)},
        {1, 2, Quaternionf(kQuarterTurn, 0.0f, 0.0f, kQuarterTurn)}};
    for (const Exchange& exchange : exchanges)
    {
        if (rho[exchange.first] < rho[exchange.second])
        {
            for (int r = 0; r < 3; ++r)
            {
                const float old = b.Get(r, exchange.first);
                b.Get(r, exchange.first) = b.Get(r, exchange.second);
                b.Get(r, exchange.second) = -old;
            }
            std::swap(rho[exchange.first], rho[exchange.second]);
            v = v * exchange.turn;
        }
    }

    // QR of B by three Givens rotations: U = Q1 * Q2 * Q3.
    float ch, sh;
    QRRotation(b.Get(0, 0), b.Get(1, 0), ch, sh);
    const Quaternionf q1(0.0f, 0.0f, sh, ch);
    ApplyTransposed(b, q1);
    QRRotation(b.Get(0, 0), b.Get(2, 0), ch, sh);
    const Quaternionf q2(0.0f, -sh, 0.0f, ch);
    ApplyTransposed(b, q2);
    QRRotation(b.Get(1, 1), b.Get(2, 1), ch, sh);
    const Quaternionf q3(sh, 0.0f, 0.0f, ch);
    const Quaternionf u = (q1 * q2) * q3;

    // R = rot(U) * rot(V)^T.
    Matrix3x3f r = RotationMatrix(u);
    Matrix3x3f vt = RotationMatrix(v);
    vt.Transpose();
    r *= vt;
    Quaternionf result;
    Matrix3x3ToQuaternion(r, result);
    return result;
}
}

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

    Matrix3x3f a;
    a.SetBasis(columns.c[0], columns.c[1], columns.c[2]);
    return PolarRotation(a);
}
