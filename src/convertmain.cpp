// The conversion's front end; see convertmain.h.
#include "convertmain.h"

#include "charset.h"
#include "output.h"
#include "platform.h"

#include <cstdio>

// Standard output lost once (a full disk, a pipe closed early) stays lost:
// that is said once, and the files that follow are still converted.
static bool outputLost = false;

bool convertAndTell(const char *name, NamedBy namedBy, const RunNotes *notes, ModelFiles *files,
                    bool *written) {
    *written = convertModelFile(name, namedBy, notes, files, stderr);
    if (!*written) {
        return false;
    }
    ShownName model;
    ShownName pdb;
    printf("\n%s model is now ready to be loaded into your Palm OS.\n",
           shownName(files->posModelName, &model));
    printf("Use your Palm Desktop to install %s.\n", shownName(files->pdbFileName, &pdb));
    bool shown = outputWritten();
    if (!shown && !outputLost) {
        fprintf(stderr,
                "Error: could not write to standard output; %s was written, but its "
                "messages were lost\n",
                pdb.text);
        outputLost = true;
    }
    // All is said: an interruption held since the file took its place may
    // end the run now.
    releaseInterruptions();
    return shown;
}

ExitStatus convertNamedFiles(char *const *files, int fileCount) {
    static ModelFiles names;
    NotedFiles written = {nullptr, 0, 0};
    NotedFiles models = {nullptr, 0, 0};
    const RunNotes notes = {&written, &models};
    bool outOfMemory = !noteModelFiles(files, fileCount, &models);
    ExitStatus status = exitDone;
    for (int i = 0; i < fileCount && !outOfMemory; i++) {
        ArgumentFiles named;
        if (!expandArgument(files[i], &named)) {
            ShownName shown;
            fprintf(stderr, "Error: could not find %s\n", shownName(files[i], &shown));
            status = exitFailed;
        }
        // A pattern's match is a file's whole name, ".cof" or not.
        NamedBy namedBy = named.paths != nullptr ? namedByMatch : namedByArgument;
        for (const char *path; !outOfMemory && (path = nextArgumentFile(&named)) != nullptr;) {
            bool placed = false;
            if (!convertAndTell(path, namedBy, &notes, &names, &placed)) {
                status = exitFailed;
            }
            outOfMemory = placed && !noteWritten(&names, &written);
        }
    }
    if (outOfMemory) {
        fprintf(stderr, "Error: out of memory\n");
        status = exitFailed;
    }
    forgetNoted(&written);
    forgetNoted(&models);
    return status;
}
