#pragma once
// Improved Perlin noise on the plane z = 0, mirrored about both axes and
// periodic every 256 units. Unscaled: roughly -1..1.
float PerlinNoise2D(float x, float y);
