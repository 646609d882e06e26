// UTF-8 to UTF-16 of mixed text against utfcpp, and Base64 encoding against
// OpenSSL. Goal: our time no more than the peer's.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <utf8.h>

#include "Runtime/Core/Base64.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/UtfConversion.h"

namespace
{
// Mostly ASCII with two-, three- and four-byte characters mixed in, as game texts are.
std::string MixedText(size_t approximateBytes)
{
    static const char* const kPieces[] = {"The quick brown fox ",
                                          "caf\xC3\xA9 ",
                                          "\xE2\x82\xAC"
                                          "12 ",
                                          "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E ",
                                          "\xF0\x9F\x98\x80 ",
                                          "jumps over the lazy dog. "};
    std::string text;
    for (size_t i = 0; text.size() < approximateBytes; ++i)
        text += kPieces[i % 6];
    return text;
}

std::vector<uint8_t> Bytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    uint32_t x = 12345;
    for (uint8_t& b : bytes)
    {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

void BM_Utf8ToUtf16_Orvix(benchmark::State& state)
{
    const std::string text = MixedText(static_cast<size_t>(state.range(0)));
    std::vector<uint16_t> units(text.size());
    for (auto _ : state)
    {
        size_t count = 0;
        Utf8ToUtf16Buffer(text.data(), text.size(), units.data(), &count);
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Utf8ToUtf16_Utfcpp(benchmark::State& state)
{
    const std::string text = MixedText(static_cast<size_t>(state.range(0)));
    std::u16string units;
    units.reserve(text.size());
    for (auto _ : state)
    {
        units.clear();
        utf8::utf8to16(text.begin(), text.end(), std::back_inserter(units));
        benchmark::DoNotOptimize(units.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Base64Encode_Orvix(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Bytes(static_cast<size_t>(state.range(0)));
    EngineString output;
    const EngineString noSeparator;
    for (auto _ : state)
    {
        Base64Encode(bytes.data(), bytes.size(), output, 0, noSeparator);
        benchmark::DoNotOptimize(output.c_str());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_Base64Encode_OpenSSL(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Bytes(static_cast<size_t>(state.range(0)));
    std::vector<unsigned char> output(4 * ((bytes.size() + 2) / 3) + 1);
    for (auto _ : state)
    {
        const int written = EVP_EncodeBlock(output.data(), bytes.data(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
} // namespace

BENCHMARK(BM_Utf8ToUtf16_Orvix)->Arg(256)->Arg(65536);
BENCHMARK(BM_Utf8ToUtf16_Utfcpp)->Arg(256)->Arg(65536);
BENCHMARK(BM_Base64Encode_Orvix)->Arg(48)->Arg(49152);
BENCHMARK(BM_Base64Encode_OpenSSL)->Arg(48)->Arg(49152);

BENCHMARK_MAIN();
