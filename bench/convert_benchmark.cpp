// The conversion's speed on a large generated model file, in bytes of
// model file a second.
#include "record.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// A model file of some size bytes in the usual column layout.
std::string generatedModel(size_t size) {
    std::string model = "    2025.0            BENCH           11/13/2024\n";
    char line[96];
    for (unsigned i = 0; model.size() < size; i++) {
        unsigned n = 1 + i % 99; // "%3u" keeps a leading space
        snprintf(line, sizeof line, "%3u%3u%12.1f%11.1f%11.1f%11.1f\n", n, i % (n + 1),
                 -29380.2 + i % 7919, 4640.3 - i % 613, -11.3 + i % 37, 0.4 * (i % 11));
        model += line;
    }
    return model + std::string(48, '9') + "\n";
}

void BM_Convert(benchmark::State &state) {
    static TextFile text;
    const std::string model = generatedModel(static_cast<size_t>(state.range(0)));
    FILE *in = fmemopen(const_cast<char *>(model.data()), model.size(), "rb");
    FILE *out = fopen("/dev/null", "wb");
    if (in == nullptr || out == nullptr) {
        state.SkipWithError("could not open the streams");
        return;
    }
    for (auto _ : state) {
        rewind(in);
        textOpen(&text, in, textBufferSize);
        ConvertResult result = convert(&text, out);
        if (result.status != convertDone || !result.terminated) {
            state.SkipWithError("the model was not converted");
            break;
        }
        benchmark::DoNotOptimize(result.recordSize);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(model.size()));
    fclose(in);
    fclose(out);
}

BENCHMARK(BM_Convert)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
