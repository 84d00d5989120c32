#include "platform/ending_signals.h"

#include <errno.h>
#include <signal.h>

namespace platform {
namespace {

// Every signal that ends a program by default, but for those that tell of a crash.
constexpr int ENDING_SIGNALS[] = {
    SIGINT,    SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The signals of a crash: the program's own fault, or an abort.
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

constexpr int STEP_COUNT = 2;
EndingStep volatile steps[STEP_COUNT] = {};
volatile sig_atomic_t installed = 0;

// The handler runs on a stack of its own, so that a crash for want of stack still restores
// the terminal.
alignas(16) char handler_stack[64 * 1024];

void run_steps(Ending ending) {
  for (EndingStep step : steps) {
    if (step) step(ending);
  }
}

// Ends the program as `sig` does by default.
[[noreturn]] void end_as(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  // A signal whose default is to end the program ends it above; nothing comes here.
  ::_exit(128 + sig);
}

void on_ending_signal(int sig) {
  const int saved_errno = errno;
  run_steps(Ending::Signal);
  errno = saved_errno;
  end_as(sig);
}

void on_crash_signal(int sig) {
  run_steps(Ending::Crash);
  end_as(sig);
}

void handle(int sig, void (*handler)(int)) {
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  // A signal the caller of the program chose to ignore (nohup, say) stays ignored.
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  // A second signal waits until the first one's handler has ended the program.
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;
  sigaction(sig, &action, nullptr);
}

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : ENDING_SIGNALS) sigaddset(&set, sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
#endif
  return set;
}

}  // namespace

void add_ending_step(int rank, EndingStep step) {
  if (rank >= 0 && rank < STEP_COUNT) steps[rank] = step;
}

void install_ending_signal_handlers() {
  if (installed) return;
  installed = 1;
  stack_t stack{};
  stack.ss_sp = handler_stack;
  stack.ss_size = sizeof handler_stack;
  sigaltstack(&stack, nullptr);
  for (int sig : ENDING_SIGNALS) handle(sig, on_ending_signal);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) handle(sig, on_ending_signal);
#endif
  for (int sig : CRASH_SIGNALS) handle(sig, on_crash_signal);
}

EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t set = ending_set();
  sigprocmask(SIG_BLOCK, &set, &saved_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace platform
