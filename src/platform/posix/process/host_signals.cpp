#include "platform/posix/process/host_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/posix/process/host_process.h"
#include "platform/posix/terminal/terminal.h"
#include "platform/shared/abrupt_end/abrupt_end.h"

namespace platform::posix {

namespace {

int breakPipe[2] = {-1, -1};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

void notify(char byte) {
  int saved = errno;
  [[maybe_unused]] ssize_t n = write(breakPipe[1], &byte, 1);
  errno = saved;
}

void onBreak(int) {
  notify('b');
}

void onResize(int) {
  resized = 1;
  notify('w');
}

void onContinue(int) {
  continued = 1;
  notify('c');
}

void raiseWithDefault(int signal) {
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

// The one way a signal ends the process: the terminal put back first, then
// the gathered line of standard output written, the held bytes written and
// the picture files cut to what was written, then the signal does what it
// would have done.
void onFatal(int signal) {
  restoreTerminalFromSignal();
  writeOutStandardOutputFromSignal();
  int saved = errno;
  platform::abrupt_end::settleFiles();
  errno = saved;
  raiseWithDefault(signal);
}

// A stop: the terminal's suspend character or SIGTSTP from outside, or the
// terminal's own when the process reads it, writes it or sets its mode from
// the background (SIGTTIN, SIGTTOU). The terminal is as it was found while
// stopped; the resume puts the run's modes back and redraws.
void onStop(int signal);

void installStopHandler(int signal) {
  struct sigaction action = {};
  // The other stops wait meanwhile, and the terminal can be put back even
  // from the background: a blocked SIGTTOU lets the mode be set.
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTSTP);
  sigaddset(&action.sa_mask, SIGTTIN);
  sigaddset(&action.sa_mask, SIGTTOU);
  action.sa_flags = SA_RESTART;
  action.sa_handler = onStop;
  sigaction(signal, &action, nullptr);
}

void onStop(int signal) {
  int saved = errno;
  restoreTerminalFromSignal();
  raiseWithDefault(signal);
  // Here the process has been continued.
  installStopHandler(signal);
  continued = 1;
  notify('c');
  errno = saved;
}

bool ignoredAtStart(int signal) {
  struct sigaction current = {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void installSignalHandlers() {
  if (pipe2(breakPipe, O_CLOEXEC | O_NONBLOCK) != 0) breakPipe[0] = breakPipe[1] = -1;

  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = onBreak;
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = onResize;
  sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = onContinue;
  sigaction(SIGCONT, &action, nullptr);
  for (int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    if (!ignoredAtStart(stop)) installStopHandler(stop);
  }

  // Every catchable signal whose default action ends the process, but for
  // SIGINT (Ctrl-Break), SIGPIPE and SIGXFSZ. They run on a stack of their
  // own, so that even an overflowed stack still puts the terminal back.
  static char fatalStack[64 * 1024];
  stack_t alternate = {};
  alternate.ss_sp = fatalStack;
  alternate.ss_size = sizeof fatalStack;
  sigaltstack(&alternate, nullptr);
  action.sa_flags = SA_NODEFER | SA_ONSTACK;
  action.sa_handler = onFatal;
  for (int fatal : {
           SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV,
           SIGUSR2,   SIGALRM, SIGTERM, SIGIO,   SIGSYS,  SIGXCPU, SIGVTALRM, SIGPROF,
#ifdef SIGSTKFLT
           SIGSTKFLT,
#endif
#ifdef SIGPWR
           SIGPWR,
#endif
       }) {
    if (!ignoredAtStart(fatal)) sigaction(fatal, &action, nullptr);
  }
  for (int fatal = SIGRTMIN; fatal <= SIGRTMAX; ++fatal) {
    if (!ignoredAtStart(fatal)) sigaction(fatal, &action, nullptr);
  }

  action.sa_flags = 0;
  action.sa_handler = SIG_IGN;
  // A failing write to standard output goes unnoticed; a file size limit is
  // a short write.
  sigaction(SIGPIPE, &action, nullptr);
  sigaction(SIGXFSZ, &action, nullptr);
}

int breakSignalDescriptor() {
  return breakPipe[0];
}

int takeBreakSignals() {
  char bytes[64];
  int breaks = 0;
  ssize_t n;
  while (breakPipe[0] >= 0 && (n = read(breakPipe[0], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i)
      breaks += bytes[i] == 'b';
  }
  return breaks;
}

void drainBreakSignals() {
  takeBreakSignals();
}

bool takeResizeSignal() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool takeContinuedSignal() {
  if (!continued) return false;
  continued = 0;
  return true;
}

}  // namespace platform::posix
