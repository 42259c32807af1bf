// Failures on demand for the tests: an Env wrapping the system's that makes
// the n-th call of an operation fail as the system call would, with EIO. It
// is installed by the first FailNth or ClearFaults of a test program and stays
// installed; a library in production never holds it.
#pragma once

namespace FaultEnv {

enum class Op {
    Open,   // opening a file, creating a temporary one
    Write,  // a write, positioned or not, and a range copy
    Rename, // a rename, replacing or not
    Remove,
    Count
};

// The n-th call (1-based, counted from now) of op fails. n = 0 clears the
// fault for op.
void FailNth(Op op, int n);
void ClearFaults();
// How many calls of op ran since the last ClearFaults (for tests that sweep
// every step of an operation). Nothing is counted before the first FailNth or
// ClearFaults.
int Calls(Op op);

} // namespace FaultEnv
