// The one choice of the block reading's form: the processor's features,
// found once; the fastest form they run (blockPathFor, which knows nothing
// of the processor it runs on), or the one the tests ask for; and the
// table of each form's functions, through which every entry point of
// block.h and the model check's reading of a window go.
#include "block/forms.h"

#if defined(__x86_64__) || defined(__i386__)
// What the run-time support learnt of the processor and of the system's
// support of its vector registers.
static ProcessorFeatures findProcessorFeatures() {
    __builtin_cpu_init(); // the checks may come before the run-time support's own
    ProcessorFeatures f;
    f.sse2 = __builtin_cpu_supports("sse2");
    f.ssse3 = __builtin_cpu_supports("ssse3");
    f.avx2 = __builtin_cpu_supports("avx2");
    f.avx512f = __builtin_cpu_supports("avx512f");
    f.avx512bw = __builtin_cpu_supports("avx512bw");
    f.avx512vbmi2 = __builtin_cpu_supports("avx512vbmi2");
    f.popcnt = __builtin_cpu_supports("popcnt");
    f.bmi = __builtin_cpu_supports("bmi");
    f.bmi2 = __builtin_cpu_supports("bmi2");
    return f;
}

// Each form's functions, in the order of BlockPath.
static const BlockForm forms[] = {
    {squeezeSpacesByByte, classifyByByte, squeezeLinesByByte, firstTextModeByteByByte,
     checkWindowPlain, countWindowPlain},
    {squeezeSpacesByByte, classifyBySixteen, squeezeLinesByByte, firstTextModeByteBySixteen,
     checkWindowPlain, countWindowPlain},
    {squeezeBySixteen, classifyBySixteen, squeezeLinesBySixteen, firstTextModeByteBySixteen,
     checkWindowPlain, countWindowPlain},
    {squeezeBySixteen, classifyByThirtyTwo, squeezeLinesByThirtyTwo, firstTextModeByteByThirtyTwo,
     checkWindowByBitInstructions, countWindowByBitInstructions},
    {squeezeBySixteen, classifyBySixtyFour, squeezeLinesBySixtyFour, firstTextModeByteBySixtyFour,
     checkWindowByBitInstructions, countWindowByBitInstructions},
};
#else
// A processor of another kind: none of the features, and the plain form.
static ProcessorFeatures findProcessorFeatures() {
    return ProcessorFeatures();
}

static const BlockForm forms[] = {
    {squeezeSpacesByByte, classifyByByte, squeezeLinesByByte, firstTextModeByteByByte,
     checkWindowPlain, countWindowPlain},
};
#endif

// Filled at the first call. (A static of the function would be made
// through the C++ library's guard, and bring the library in.)
static ProcessorFeatures featuresFound;
static bool featuresKnown = false;

const ProcessorFeatures &processorFeatures() {
    if (!featuresKnown) {
        featuresFound = findProcessorFeatures();
        featuresKnown = true;
    }
    return featuresFound;
}

bool blockPathRunsOn(BlockPath path, const ProcessorFeatures &f) {
    // The model check's reading of a window with the form.
    if (blockPathTakesBitInstructions(path) && !(f.popcnt && f.bmi && f.bmi2)) {
        return false;
    }
    // Each form takes the instructions of the slower ones too: the SSSE3
    // form classifies by SSE2's, the faster ones end their squeeze and
    // their search by the SSSE3 and SSE2 forms', and the compilers may
    // give code for AVX-512 any instruction of AVX2.
    switch (path) {
    case blockPlain:
        return true;
    case blockSse2:
        return f.sse2;
    case blockSsse3:
        return blockPathRunsOn(blockSse2, f) && f.ssse3;
    case blockAvx2:
        return blockPathRunsOn(blockSsse3, f) && f.avx2;
    case blockAvx512:
        return blockPathRunsOn(blockAvx2, f) && f.avx512f && f.avx512bw && f.avx512vbmi2;
    }
    return false;
}

BlockPath blockPathFor(const ProcessorFeatures &features, BlockPath upTo) {
    // The forms stand in the order of their speed: the first that runs,
    // from upTo down.
    for (int path = upTo; path > blockPlain; path--) {
        if (blockPathRunsOn(static_cast<BlockPath>(path), features)) {
            return static_cast<BlockPath>(path);
        }
    }
    return blockPlain;
}

bool blockPathRuns(BlockPath path) {
    return blockPathRunsOn(path, processorFeatures());
}

static int pathUsed = -1; // the form of the block reading, not yet chosen
static const BlockForm *formUsed = nullptr;

void useBlockPath(BlockPath path) {
    pathUsed = blockPathFor(processorFeatures(), path);
    formUsed = &forms[pathUsed];
}

BlockPath blockPathUsed() {
    if (pathUsed < 0) {
        useBlockPath(blockAvx512);
    }
    return static_cast<BlockPath>(pathUsed);
}

const BlockForm &blockForm() {
    if (formUsed == nullptr) {
        useBlockPath(blockAvx512);
    }
    return *formUsed;
}

size_t squeezeSpaces(const char *from, size_t len, char *to) {
    return blockForm().squeezeSpaces(from, len, to);
}

void classifyBlock(const char *from, size_t len, BlockClasses *c) {
    blockForm().classify(from, len, c);
}

size_t squeezeLines(const char *from, const BlockClasses *c, size_t begin, size_t end, char *to) {
    return blockForm().squeezeLines(from, c, begin, end, to);
}

size_t firstTextModeByte(const char *from, size_t len) {
    return blockForm().firstTextModeByte(from, len);
}
