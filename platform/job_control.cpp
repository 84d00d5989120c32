#include "platform/job_control.h"

#include <errno.h>

#include <atomic>

#include "platform/terminal.h"

namespace platform::job_control {

namespace {

// Read and written by the handlers: lock-free atomics only.
std::atomic<bool> continued{false};
std::atomic<unsigned> continue_count{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free);

sigset_t just(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  return set;
}

void on_continue(int) {
  continued.store(true);
  continue_count.fetch_add(1);
}

// Runs with SIGTSTP blocked. Only calls a signal handler may make.
void on_stop(int) {
  const int saved_errno = errno;
  // The keyboard modes as the shell had them and, while the viewer's screen shows, the
  // normal screen (the restore sequence); nothing while a program it runs has the terminal.
  platform::restore_terminal();
  // Stopped as the signal stops a program that does not handle it.
  struct sigaction stop_now {};
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop_now, &ours);
  const sigset_t stop_signal = just(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop_signal, nullptr);
  raise(SIGTSTP);
  // Continued (or never stopped, in a process group that no shell controls).
  sigprocmask(SIG_BLOCK, &stop_signal, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  continued.store(true);
  errno = saved_errno;
}

}  // namespace

StopHandlers::StopHandlers() {
  sigaction(SIGTSTP, nullptr, &previous_stop_);
  if (previous_stop_.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  // Restarted: a stop changes nothing for what the program was doing; a wait for a key
  // (poll) still returns, so that the terminal is taken again at once.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_continue;
  sigaction(SIGCONT, &action, &previous_continue_);
  action.sa_handler = on_stop;
  sigaction(SIGTSTP, &action, nullptr);
  installed_ = true;
}

StopHandlers::~StopHandlers() {
  if (!installed_) return;
  sigaction(SIGTSTP, &previous_stop_, nullptr);
  sigaction(SIGCONT, &previous_continue_, nullptr);
}

bool take_continued() {
  return continued.exchange(false);
}

unsigned continues() {
  return continue_count.load();
}

void stop_self() {
  raise(SIGTSTP);
}

StopsDeferred::StopsDeferred() {
  const sigset_t stop_signal = just(SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop_signal, &previous_);
}

StopsDeferred::~StopsDeferred() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace platform::job_control
