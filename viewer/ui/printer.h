// The printer the viewer prints on. On these systems it is the file or device that the
// environment variable ORVUMAN_PRINTER names, which receives the printout's bytes
// unchanged; without it, the lp command in raw mode (the user's default printer); without
// lp, there is no printer and it is never ready.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvuman {

inline constexpr std::string_view PRINTER_VARIABLE = "ORVUMAN_PRINTER";

// Asked every moment while a printer keeps the viewer waiting: true when the user wants the
// printout stopped (Esc).
using StopCheck = std::function<bool()>;

// How handing bytes to the printer went.
enum class SendResult {
  Sent,     // the printer took them all
  Stopped,  // the user stopped the printout while the printer was not taking them
  Failed,   // the printer stopped taking them: the printout cannot be completed
};

// One printout on its way to the printer. A printer that stops taking data (out of paper,
// offline, a scheduler that stalls) never holds the viewer: every wait asks `stop`.
class PrinterJob {
 public:
  virtual ~PrinterJob() = default;
  // Hands bytes to the printer.
  virtual SendResult send(std::string_view bytes, const StopCheck& stop) = 0;
  // Ends the printout: what was sent reaches the printer. Empty when it did (or the user
  // stopped it meanwhile), otherwise a short reason for the key line.
  virtual std::string finish(const StopCheck& stop) = 0;
  // Ends the printout at once, as the user asked: nothing more is sent or waited for.
  virtual void cancel() = 0;
};

// The key-line text of a printout the printer stopped taking before its end.
inline constexpr std::string_view PRINTOUT_INCOMPLETE = "Printout incomplete: ";

class Printer {
 public:
  virtual ~Printer() = default;
  // A printout on the printer, or nothing when the printer is not ready.
  virtual std::unique_ptr<PrinterJob> open() = 0;
};

// A file or device that takes the bytes as they are. A file is added to, never emptied:
// printouts collect in it one after another. Ready when it can be opened for writing.
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  std::unique_ptr<PrinterJob> open() override;

 private:
  std::string path_;
};

// A command that takes the printout on its standard input, such as "lp -s -o raw": each
// printout is one run of the command, started when the first bytes come. Ready when the
// command's program is there.
class CommandPrinter : public Printer {
 public:
  CommandPrinter(std::string program, std::vector<std::string> args)
      : program_(std::move(program)), args_(std::move(args)) {}
  std::unique_ptr<PrinterJob> open() override;

 private:
  std::string program_;
  std::vector<std::string> args_;
};

// No printer at all: never ready.
class NoPrinter : public Printer {
 public:
  std::unique_ptr<PrinterJob> open() override { return nullptr; }
};

// A complaint of a print command (its first line, without the full stop) as the key line
// shows it, in at most `room` characters: as it was said when it fits; otherwise without the
// command's own prefix ("lp: ", and "Error - " after it); and when that is still too long,
// cut after its last whole word that fits and ended with "..", which the key line's full
// stop makes an ellipsis.
std::string fit_complaint(std::string_view said, std::string_view program, std::size_t room);

// The printer as the environment sets it: ORVUMAN_PRINTER (when not empty), else lp found
// along PATH, else none.
std::unique_ptr<Printer> printer_from_environment();

}  // namespace orvuman
