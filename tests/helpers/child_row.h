// Runs the current row of a test again in a child process, for cases that change the whole process.
#pragma once

namespace ChildRow {

// True in the child: `variable` is set in its environment.
bool in_child(char const* variable);

// Runs the current test function's current row in a child of this test program, with
// `variable` set, and fails the current test unless it passed there. The caller returns
// right after.
void run(char const* variable, int timeout_ms);

} // namespace ChildRow
