#pragma once
// Projection of the skybox, seen from the centre through the six faces of a
// cube, onto the nine real spherical-harmonics basis functions, each texel
// weighted by the solid angle it covers.
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

class ImageReference;
class Material;
struct SphericalHarmonicsL2;

// A face's view matrix has rows a, b and c; the texel at face coordinates
// (u, v) looks along u*a + v*b - c.
struct CubeFaceBasis
{
    Vector3f a;
    Vector3f b;
    Vector3f c;
};

inline constexpr int kCubeFaceCount = 6;
// Face order +X, -X, +Y, -Y, +Z, -Z.
extern const CubeFaceBasis CubeFaceBases[kCubeFaceCount];

// The pass of a six-sided skybox that draws a face.
int SkyboxPassForCubeFace(int face);
Matrix4x4f CubeFaceViewMatrix(int face);

// Read-back formats the projection reads: 8 bits and 32-bit floats a
// channel, alpha first.
inline constexpr int kAmbientProbeReadbackARGB32 = 5;
inline constexpr int kAmbientProbeReadbackARGBFloat = 6;

// Adds one read-back face (rows top to bottom as the device reads them once
// flipped) to the probe with weight 4 pi / (its solid-angle sum) / 6, after
// scaling each coefficient by AmbientProbeScale. Colours go through
// GammaToLinearSpace when convertToLinear. False, adding nothing, for another
// format, a face index outside 0 to 5 or an image without pixels.
bool AddCubeFaceToAmbientProbe(const ImageReference& face, int faceIndex, bool convertToLinear,
                               SphericalHarmonicsL2& probe);

// The render texture each face is drawn into is this many texels a side.
inline constexpr int kAmbientProbeFaceSize = 64;

// Sets the probe to zero, then adds the skybox's probe; false without a
// material or when nothing could be rendered.
bool ComputeSkyboxAmbientProbe(Material* skybox, SphericalHarmonicsL2& probe);
// Renders the six faces on the calling thread's device, reads each back and
// adds it to the probe. False, adding nothing, when the device is in an
// invalid state or no render texture can be had.
bool RenderSkyboxAmbientProbe(Material& skybox, SphericalHarmonicsL2& probe);
