// The conversion's speed on a large generated model file, in bytes of
// model file a second; and the field of a model of degree 12 at a million
// random places, in places a second.
#include "field.h"
#include "modelcheck.h"
#include "record.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

// The conversion, with the model check (check) or without.
void convertModel(benchmark::State &state, bool check) {
    static TextFile text;
    static ModelCheck modelCheck;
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
        checkStart(&modelCheck);
        ConvertResult result = convert(&text, out, check ? &modelCheck : nullptr);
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

void BM_Convert(benchmark::State &state) {
    convertModel(state, false);
}

void BM_ConvertChecked(benchmark::State &state) {
    convertModel(state, true);
}

BENCHMARK(BM_Convert)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertChecked)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_Field(benchmark::State &state) {
    // Coefficients of the published models' size; the figures do not change
    // the time.
    std::unique_ptr<FieldModel> model(new FieldModel());
    model->epoch = 2025.0;
    model->degree = 12;
    std::mt19937_64 random(12);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int n = 1; n <= model->degree; n++) {
        for (int m = 0; m <= n; m++) {
            model->coefficients[fieldIndex(n, m)] = {
                unit(random) * 30000 / (n * n), m > 0 ? unit(random) * 30000 / (n * n) : 0,
                unit(random) * 20 / n, m > 0 ? unit(random) * 20 / n : 0};
        }
    }
    std::vector<FieldPlace> places(1000000);
    for (FieldPlace &p : places) {
        p = {90 * unit(random), 180 * unit(random), 425 + 425 * unit(random),
             2027.5 + 2.5 * unit(random)};
    }
    for (auto _ : state) {
        double sum = 0;
        for (const FieldPlace &p : places) {
            FieldValues v;
            computeField(model.get(), &p, &v);
            sum += v.d;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(places.size()));
}

BENCHMARK(BM_Field)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
