#include "utility/driver/batch_loop.h"
#include "utility/driver/run_orvu.h"

namespace orvu {

RunStages standard_stages() {
  RunStages stages;
  stages.process = [](RunContext& ctx) { return process_files(ctx, ctx.teacher_name); };
  return stages;
}

}  // namespace orvu
