// The names of the files a run handles in its folder, in one place for the
// tool, its guides' tests, the page, the fuzz target and the benchmarks.
#pragma once

namespace sb {

// The exchange file as the host writes it and reads the result back.
constexpr const char* kHostExchangeName = "vxk_temp.txt";
// The two transit names of the take-over; the input stays under one of them
// while a run works on it, so that no second run can take it too.
constexpr const char* kTransitName1 = "VXK_x2x2.$$";
constexpr const char* kTransitName2 = "VXK_x2x2.$$$";
// The exchange file's own upper-case name, which a folder that ignores
// letter case gives it for good, and the host finds as its own.
constexpr const char* kExchangeName = "VXK_TEMP.TXT";
// Where a run sets the tool's own old "VXK_TEMP.TXT" aside, where it stands
// beside the host's file in a folder that finds a name in any spelling; when
// that is taken, the same with its last letter a digit from 1 to 9.
constexpr const char* kSetAsideName = "VXK_TEMP.OLD";
// The work file that receives the result.
constexpr const char* kWorkName = "VXK_TEMP.$$$";
// The lock file, which stands while a run holds the folder's lock (the
// folder's Lock in disk.h).
constexpr const char* kLockName = "VXK_TEMP.LCK";

}  // namespace sb
