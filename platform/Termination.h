#pragma once

// While one of these lives, Ctrl+C (SIGINT), SIGTERM and SIGHUP do not end
// the process: they wait until the last one is gone, and then end it as they
// would have. A change of several files is held together with it, so that a
// process told to stop finishes the change first. A signal the process
// ignores or handles itself is left as it is.
class DeferTermination {
public:
    DeferTermination();
    ~DeferTermination();
    DeferTermination(const DeferTermination &) = delete;
    DeferTermination &operator=(const DeferTermination &) = delete;
};
