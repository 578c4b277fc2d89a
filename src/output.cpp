// Whether a run's output got out; see output.h.
#include "output.h"

#include <cstdio>

bool outputWritten() {
    return fflush(stdout) == 0 && !ferror(stdout);
}
