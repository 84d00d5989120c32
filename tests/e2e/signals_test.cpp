// Stopping the programs from outside: whatever ends them (Ctrl+C, kill, a terminal closed
// under them), the user's terminal is left as it was found, and no half-written file stays.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

const std::string ORVUMAN = std::string(ORVU_BIN_DIR) + "/orvuman";

// `stty -a` of the terminal as the shell printed it just before the program started.
std::string modes_printed_before(const std::string& output) {
  const std::size_t end = output.find("\x1b");
  std::string modes = output.substr(0, end);
  std::erase(modes, '\r');
  return modes;
}

struct EndingSignal {
  int number;
  const char* name;
};
const EndingSignal ENDING_SIGNALS[] = {
    {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

TEST(EndingSignals, OrvumanLeavesTheTerminalAsItFoundIt) {
  for (const EndingSignal& sig : ENDING_SIGNALS) {
    SCOPED_TRACE(sig.name);
    // The shell shows the terminal's modes and then becomes ORVUMAN (same process).
    PtySession tty("/bin/sh", {"-c", "stty -a; exec \"$0\"", ORVUMAN}, "", 25, 80);
    ASSERT_TRUE(tty.started());
    ASSERT_TRUE(tty.read_until("Q to quit", 10)) << strip_escapes(tty.output());
    ASSERT_TRUE(tty.send("\r"));  // into the manual
    ASSERT_TRUE(tty.read_until("<Q>uit", 5));
    tty.read_for(0.1);
    const std::size_t drawn = tty.output().size();
    ASSERT_TRUE(tty.signal(sig.number));
    EXPECT_EQ(tty.wait_exit(5), 128 + sig.number);

    const std::string after = tty.output().substr(drawn);
    EXPECT_TRUE(after.find("\x1b[?1049l") != std::string::npos) << "still on the alternate screen";
    EXPECT_TRUE(after.find("\x1b[?25h") != std::string::npos) << "the cursor left hidden";
    const std::string before = modes_printed_before(tty.output());
    ASSERT_NE(before.find("icanon"), std::string::npos) << before;
    EXPECT_EQ(terminal_modes(tty.terminal_name()), before);
  }
}

}  // namespace
}  // namespace e2e
