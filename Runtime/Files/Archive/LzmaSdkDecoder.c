/* The LZMA SDK's decoder, compiled from the sources that lzma-dev installs.
   Only this file sees the SDK's own code; LZMADecompressor.cpp uses its header. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <lzma/LzmaDec.c>
#pragma GCC diagnostic pop
