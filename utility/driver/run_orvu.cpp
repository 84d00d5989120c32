#include "utility/driver/run_orvu.h"

#include "utility/base/console_helpers.h"
#include "utility/driver/batch_loop.h"
#include "utility/driver/collection.h"
#include "utility/driver/command_line.h"
#include "utility/driver/error_trap.h"

namespace orvu {
namespace {

// The steps from the screen set-up to the closing message; ends by throwing RunEnded.
[[noreturn]] void run_steps(RunContext& ctx, const std::vector<std::string>& args,
                            const RunStages& stages) {
  Console& console = ctx.console;
  // The per-file tables are sized for the most files a run may select; lack of memory
  // shows here, before any work is done.
  ctx.settings.file_list.reserve(static_cast<std::size_t>(ctx.limits.max_courses));
  ctx.settings.file_dates.reserve(static_cast<std::size_t>(ctx.limits.max_courses));

  console.clear_screen();
  console.set_colour(COLOUR_LIGHT_BLUE);
  console.move_cursor(1, 1);
  console.show_cursor(false);

  parse_command_line(ctx, args);
  if (ctx.settings.job == Job::None) choose_job_from_menu(ctx);
  // A job that keeps no dates (the final report) does not hold their table either.
  if (!job_row(ctx.settings.job).keeps_dates) ctx.settings.file_dates = {};
  check_before_collecting(ctx);
  collect_files(ctx);
  if (stages.prepare) stages.prepare(ctx);
  if (stages.process) ctx.work_done = stages.process(ctx);
  // "Done!" promises that every target is on the disk.
  commit_targets(ctx);

  console.end_line();
  console.set_colour(COLOUR_WHITE);
  if (ctx.work_done) {
    console.print_line("Done!");
    console.end_line();
  }
  finish_run(console);
}

// Start-up to the end; ends by throwing RunEnded (or a failure for the trap).
[[noreturn]] void run(const std::vector<std::string>& args, Console& console,
                      platform::FileSystem& files, const RunStages& stages,
                      const std::string& limits_text) {
  const Limits limits = parse_limits(limits_text);
  console.seconds_pause = limits.seconds_pause;
  if (!limits_fit_tables(limits)) raise_failure(FAILURE_TABLE_SIZE);
  RunContext ctx(console, files, limits);
  try {
    run_steps(ctx, args, stages);
  } catch (RunEnded& ended) {
    // Targets completed before the run ended some other way are put on the disk too.
    commit_targets(ctx);
    // The ordinary end tells what the run did; the trap, an interrupt and a lost console
    // keep their own status.
    if (ended.exit_status == EXIT_NORMAL)
      ended.exit_status = exit_status_of(ctx.progress, ctx.settings.file_list.size());
    throw;
  } catch (...) {
    // An unexpected failure: the targets completed before it are put on the disk, and what
    // the disk did not keep is said, before the trap shows the failure.
    const int code = failure_code(std::current_exception());
    try {
      commit_targets(ctx);
    } catch (const RunEnded&) {
      throw;
    } catch (...) {
      // No console left to say it on: the commit itself is done.
    }
    error_trap(console, code);
  }
}

}  // namespace

int exit_status_of(const RunProgress& progress, std::size_t files_selected) {
  if (progress.help_shown) return EXIT_NORMAL;
  if (!progress.processing) return EXIT_REFUSED;
  if (progress.files_completed >= files_selected) return EXIT_NORMAL;
  return progress.files_completed > 0 ? EXIT_PARTLY_DONE : EXIT_NOTHING_DONE;
}

int run_orvu(const std::vector<std::string>& args, Console& console, platform::FileSystem& files,
             const RunStages& stages, const std::string& limits_text) {
  try {
    try {
      run(args, console, files, stages, limits_text);
    } catch (const RunEnded&) {
      throw;
    } catch (...) {
      // A failure before the run's context was made: nothing was written yet.
      error_trap(console, failure_code(std::current_exception()));
    }
  } catch (const RunEnded& ended) {
    return ended.exit_status;
  } catch (...) {
    return EXIT_TRAPPED;  // the trap itself could not finish (no console left)
  }
}

int run_orvu(const std::vector<std::string>& args, Console& console, platform::FileSystem& files,
             const RunStages& stages) {
  return run_orvu(args, console, files, stages, limits_block());
}

}  // namespace orvu
