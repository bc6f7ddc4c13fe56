/*
 * Fills a fresh reading through ProbeEelFile for the source's own file name and returns it.
 */
#include "probed_file.h"

TailReading ProbedFile::ReadTail() {
    TailReading reading;
    ProbeEelFile(Name(), reading);
    return reading;
}
