#pragma once
// HTML-style colour strings: a name from a fixed table ("red", "grey", ...) or
// a hex form ("#rgb", "#rgba", "#rrggbb", "#rrggbbaa"). Used by the scripting
// colour utility and by rich-text colour tags.
#include <cstddef>

struct ColorRGBA8;

// out is opaque white unless parsing succeeds; nothing is logged on failure.
bool ParseHtmlColor(const char* text, size_t length, ColorRGBA8& out);

// Any engine string type with data() and size(), so this header stays free of
// the core string header.
template<class StringType> bool ParseHtmlColor(const StringType& text, ColorRGBA8& out)
{
    return ParseHtmlColor(text.data(), size_t(text.size()), out);
}
