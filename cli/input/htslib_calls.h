#pragma once

// The calls of htslib that --like makes, found in the library when --like first reads a file:
// linked at the start, htslib and the five libraries it brings took more of a short run's time
// than the run itself (1.7 of 4 ms of processor time for one record of one letter).

#include <htslib/bgzf.h>
#include <htslib/hts_log.h>

struct THtslibCalls {
    decltype(&hts_set_log_level) SetLogLevel;
    decltype(&bgzf_open) Open;
    decltype(&bgzf_read) Read;
    decltype(&bgzf_close) Close;
};

// The calls, from the library loaded on the first call; nullptr when the system has no htslib
// or the library lacks one of them.
const THtslibCalls* HtslibCalls();

// The name of the library that HtslibCalls loads, for a message that it is missing.
const char* HtslibName();
