#pragma once

#include <csignal>

// Holds back every signal that could end the process from outside while a
// few steps must not be cut apart (a file put in place, a run log
// written); one that arrives meanwhile acts when the guard ends. Faults of
// the program itself cannot wait and are never held back.
class SignalsHeldBack {
public:
    SignalsHeldBack() {
        sigset_t set;
        sigfillset(&set);
        for (const int fault : {SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV, SIGSYS, SIGABRT}) sigdelset(&set, fault);
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    sigset_t previous_;
};
