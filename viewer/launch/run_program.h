// Starting another program and waiting for it, as DOS's load-and-execute did for the
// viewer. On these systems the viewer never has to leave memory to make room: the program
// runs as a child process on the same terminal while the viewer waits, and the viewer's
// whole state is simply still there afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvuman {

// Results of a launch in DOS's terms, as the launcher reports them.
inline constexpr int RUN_OK = 0;
inline constexpr int RUN_FAILED = 1;  // started neither for any of the reasons below
inline constexpr int RUN_FILE_NOT_FOUND = 2;
inline constexpr int RUN_PATH_NOT_FOUND = 3;
inline constexpr int RUN_ACCESS_DENIED = 5;
inline constexpr int RUN_NOT_ENOUGH_MEMORY = 8;
inline constexpr int RUN_BAD_ENVIRONMENT = 10;
inline constexpr int RUN_BAD_FORMAT = 11;

// The DOS result for a reason (errno) the system gave for not starting a program.
int run_result_of_error(int error);

// The parameters of a command tail as a program's arguments: split at blanks, where a part
// in double quotes keeps its blanks (the quotes themselves go). No shell ever sees them.
std::vector<std::string> split_parameters(std::string_view parameters);

// Runs the program file `path` with `parameters` on the terminal as it is now, waits for
// it to end and gives RUN_OK when it ran, whatever it then reported, or the reason it could
// not be started. While it runs, Ctrl+C and Ctrl+\ are the program's: they do not end the
// viewer. When it is stopped (Ctrl+Z), the viewer stops with it as one job of the shell, and
// both go on when the job is continued.
int run_program(const std::string& path, std::string_view parameters);

// What the launcher starts programs with; tests put a stand-in in its place.
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  virtual int run(const std::string& path, std::string_view parameters) = 0;
};

class SystemProgramRunner : public ProgramRunner {
 public:
  int run(const std::string& path, std::string_view parameters) override {
    return run_program(path, parameters);
  }
};

}  // namespace orvuman
