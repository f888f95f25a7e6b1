#pragma once

#include "app/Console.h"
#include "app/Options.h"
#include "core/String.h"

// quorlin --batch JOBS [TEMPLATE]: one document per record of the jobs
// file (CSV with a header row, or JSON Lines; "-" reads standard input),
// each made exactly as a separate run with the record's values would make
// it (see runDocument). Columns or keys: output (required), log and input
// (optional; the template otherwise), and every other one a value given as
// -D gives it. One record's failure never stops the others; a jobs file
// that cannot be read further stops the batch at that row, the records
// before it done. The result: 0 when every record succeeded, 1 when any
// failed, 2 when the jobs file is bad.
int runBatch(const Options& options, Console& console, const String& programDirectory);
