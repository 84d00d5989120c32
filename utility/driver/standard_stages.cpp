#include "utility/driver/batch_loop.h"
#include "utility/driver/run_context.h"
#include "utility/driver/run_orvu.h"
#include "utility/driver/set_up_step.h"

namespace orvu {

RunStages standard_stages() {
  RunStages stages;
  stages.prepare = [](RunContext& ctx) {
    const JobRow& row = job_row(ctx.settings.job);
    // The conversions' caution, answered once for all the files.
    if (row.confirm) row.confirm(ctx.console, ctx.problem_lines);
    // The exports for the teacher's name, the final report for everything the file holds.
    const SetUpNeed need = row.set_up;
    if (need == SetUpNeed::None) return;
    ctx.set_up = read_set_up_file(ctx.files, ctx.console, ctx.settings.source_dir, need);
    ctx.teacher_name = ctx.set_up.teacher_name;
  };
  stages.process = [](RunContext& ctx) { return process_files(ctx, ctx.teacher_name); };
  return stages;
}

}  // namespace orvu
