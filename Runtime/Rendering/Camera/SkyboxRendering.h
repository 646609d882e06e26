#pragma once
// The skybox drawn around the viewer: a unit cube at the view's origin, each
// face a quad. A six-sided skybox gives each face a pass of its own (passes
// 0 to 5: +Z, -Z, +X, -X, +Y, -Y); other skyboxes draw the whole cube with
// every pass. Draws go to the calling thread's device.
#include <cstdint>

class Material;

// Passes of a six-sided skybox, one a face.
inline constexpr int kSixSidedSkyboxPassCount = 6;

void DrawSkyboxFacePass(Material& material, int32_t pass);
void DrawSkyboxAllPasses(Material& material);
