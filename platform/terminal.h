// The terminal that replaces the PC's screen and keyboard: whether standard input and
// output are terminals, raw keyboard mode and its restoration on every way out.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

bool stdin_is_terminal();
bool stdout_is_terminal();
// Whether the terminal on standard output turns each line feed written into CR LF itself.
bool stdout_adds_carriage_return();

struct WindowSize {
  int rows = 0;
  int cols = 0;
};
// Size of the terminal on standard output (or standard input), if there is one.
std::optional<WindowSize> window_size();

// What the terminal's interrupt key (Ctrl+C, and a break where the terminal sends one, as
// the Linux console does for Ctrl+Break) does in raw mode.
enum class InterruptKey {
  AsKey,     // it is a key like any other, read when the program reads keys
  AsSignal,  // it sends SIGINT at once, whatever the program is doing; the keys that would
             // stop or quit the program (Ctrl+Z, Ctrl+\) stay keys
};

// Puts a terminal on standard input into raw mode (no echo, no line editing, no signal
// keys but the interrupt key when `interrupt` asks for it, bytes as typed; output still
// turns LF into CR LF). Does nothing when standard input is not a terminal. What was typed
// before is kept. The first call also arranges the restoration: at normal exit, and on
// every signal that ends the program or tells of its crash (see ending_signals.h), after
// which the signal ends the program as usual. Returns whether raw mode is on. Calling it
// again after restore_terminal (a child program has run) puts the terminal back into raw
// mode.
bool enter_raw_mode(InterruptKey interrupt = InterruptKey::AsKey);

// Restores the terminal modes saved by enter_raw_mode and writes the restore sequence,
// once for each entry into raw mode or setting of the sequence, after what hold_stdout
// holds. Safe to call more than once and from a signal handler.
void restore_terminal();

// Bytes written to standard output when the terminal is restored, so that no way out
// leaves the screen in a strange state (show the cursor, reset colours, leave the
// alternate screen, ...). At most 255 bytes are kept. A non-empty sequence arranges the
// same restoration as enter_raw_mode, so it is written on every way out even when
// standard input is not a terminal.
void set_restore_sequence(std::string_view bytes);

// A line that the program has begun on the terminal `fd` and not ended yet (a question
// waiting for its answer): a signal that ends the program (Ctrl+C) ends that line first,
// so that the shell's prompt starts on a line of its own. -1: every line is ended.
void set_open_line(int fd);

// Writes all of `bytes` to standard output (retrying short writes), after what is held.
// False on failure.
bool write_stdout(std::string_view bytes);
// Holds `bytes` for standard output, to be written with what else is held by flush_stdout,
// by restore_terminal (also when a signal ends the program), or when the room for them is
// full. False when that write failed.
bool hold_stdout(std::string_view bytes);
bool flush_stdout();

// Where a person sees a question while standard output goes to a file or a pipe: standard
// error when it is a terminal, otherwise the process's own terminal (/dev/tty) when it has
// one. -1 when there is none. Opened once; the descriptor stays open.
int question_terminal();

// Writes all of `bytes` to the descriptor of question_terminal. False on failure.
bool write_question_terminal(std::string_view bytes);

}  // namespace platform
