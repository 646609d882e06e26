#pragma once
// The material of the motion-vector pass, made on first use from its built-in shader
// setting and forgotten by the runtime clean-up, so that the next run makes
// it again from that run's settings. Main thread only.
class Material;

// The slot itself: null until the pass first makes its material.
Material*& GetMotionVectorMaterialSlot();
// The clean-up entry.
void ClearMotionVectorMaterial(void* userData);
