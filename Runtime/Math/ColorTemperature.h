#pragma once
struct ColorRGBA;

// Approximate colour of a black body at the given temperature, each channel in
// [0, 1], alpha 1. Below 1000 K it is the 1000 K colour, above 40000 K the 40000 K one.
ColorRGBA CorrelatedColorTemperatureToRGB(float kelvin);
