#!/usr/bin/env python3
"""Writes the reference rows of ColorTemperatureTests.cpp.

The published rational approximation of the Planckian locus in sRGB, computed
here in double precision, apart from the engine's single-precision code.
Run it and paste its output into the table when the approximation changes.
"""


def clamp(c):
    return min(max(c, 0.0), 1.0)


def correlated_color_temperature_to_rgb(kelvin):
    t = kelvin / 1000.0
    t2 = t * t
    forced_red = None
    if kelvin < 1000.0:
        t, t2, forced_red = 1.0, 1.0, 1.0
    elif kelvin > 40000.0:
        t, t2, forced_red = 40.0, 1600.0, 0.32911316
    if forced_red is not None:
        red = forced_red
    elif t < 6.57:
        red = 1.0
    else:
        red = (0.216422 * t + 1.35651 + 0.000633715 * t2) / (0.918711 * t - 3.24223)
    if t < 6.57:
        green = (414.271 * t - 399.809 + 111.543 * t2) / (164.143 * t + 2779.24 + 84.7356 * t2)
    else:
        green = (734.616 * t + 1370.38 + 0.689955 * t2) / (1699.87 * t - 4625.69)
    if t > 6.57:
        blue = 1.0
    else:
        blue = (348.963 - 523.53 * t + 183.62 * t2) / (2848.82 - 214.52 * t + 78.8614 * t2)
    return clamp(red), clamp(green), clamp(blue)


KELVINS = [0, 500, 999, 1000, 1200, 1500, 1800, 2000, 2500, 2700, 3000, 3500, 4000, 4500, 5000, 5500, 6000,
           6500, 6570, 6600, 7000, 7500, 8000, 9000, 10000, 12000, 15000, 20000, 25000, 30000, 35000, 40000,
           40001, 100000]

def literal(value):
    text = "%.9g" % value
    return (text if "." in text or "e" in text else text + ".0") + "f"


for k in KELVINS:
    r, g, b = correlated_color_temperature_to_rgb(float(k))
    print("        {%s, %s, %s, %s}," % (literal(k), literal(r), literal(g), literal(b)))
