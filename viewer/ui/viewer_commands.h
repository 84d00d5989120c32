// The commands of the key loop as ORVUMAN has them: find and repeat, print, send to file
// and the program launcher, with what they keep between uses for the rest of the run.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "viewer/launch/run_program.h"
#include "viewer/ui/commands.h"
#include "viewer/ui/find.h"
#include "viewer/ui/launcher.h"
#include "viewer/ui/print.h"
#include "viewer/ui/printer.h"

namespace orvuman {

// The services the commands work through; the program passes the system's, tests their
// stand-ins. All of them outlive the commands.
struct CommandServices {
  platform::Clock& clock;       // the 1.5 seconds of an unsuccessful search
  platform::FileSystem& files;  // files sent
  Printer& printer;             // printouts
  ProgramRunner& runner;        // programs launched
  ProgramSearch search;         // where programs are found
};

class ViewerCommands : public Commands {
 public:
  explicit ViewerCommands(CommandServices services) : services_(std::move(services)) {}

  PageUpdate find(Viewer& viewer) override;
  PageUpdate repeat_find(Viewer& viewer) override;
  bool has_search_text() const override { return !find_.text.empty(); }
  PageUpdate print(Viewer& viewer) override;
  PageUpdate send_to_file(Viewer& viewer) override;
  PageUpdate launch(Viewer& viewer) override;

  const FindState& find_state() const { return find_; }
  const PrintSettings& print_settings() const { return print_; }
  const std::string& last_file_name() const { return file_name_; }

 private:
  CommandServices services_;
  FindState find_;
  PrintSettings print_;
  std::string file_name_;
};

}  // namespace orvuman
