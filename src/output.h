// Whether what a run printed has reached standard output, which every mode
// checks before it says it is done.
#ifndef ORVMODEL_OUTPUT_H
#define ORVMODEL_OUTPUT_H

// True when everything printed so far has reached standard output.
bool outputWritten();

#endif
