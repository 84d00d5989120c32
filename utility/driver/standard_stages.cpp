#include "utility/driver/batch_loop.h"
#include "utility/driver/run_context.h"
#include "utility/driver/run_orvu.h"
#include "utility/report/set_up_file.h"

namespace orvu {
namespace {

// The jobs that read the set-up file before any course file: the exports for the
// teacher's name, the final report for everything else it holds.
bool reads_set_up_file(Job job) {
  switch (job) {
    case Job::RawExport:
    case Job::AscExport:
    case Job::SdfExport:
    case Job::DbfExport:
    case Job::FinalReport:
      return true;
    default:
      return false;
  }
}

}  // namespace

RunStages standard_stages() {
  RunStages stages;
  stages.prepare = [](RunContext& ctx) {
    // A job this build cannot do asks nothing: the processing pass says so at once.
    if (!job_available(ctx.settings.job, nullptr)) return;
    if (!reads_set_up_file(ctx.settings.job)) return;
    ctx.set_up =
        read_set_up_file(ctx.files, ctx.console, ctx.settings.source_dir, ctx.settings.job);
    ctx.teacher_name = ctx.set_up.teacher_name;
  };
  stages.process = [](RunContext& ctx) { return process_files(ctx, ctx.teacher_name); };
  return stages;
}

}  // namespace orvu
