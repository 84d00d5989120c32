/*
 * Hands each command to a free function with the services it needs and, except for launch, a state
 * member; find and repeat_find share one.
 */
#include "viewer/ui/viewer_commands.h"

#include "viewer/ui/send_to_file.h"
#include "viewer/ui/viewer.h"

namespace orvuman {

PageUpdate ViewerCommands::find(Viewer& viewer) {
  return find_text(viewer, find_, services_.clock, false);
}

PageUpdate ViewerCommands::repeat_find(Viewer& viewer) {
  return find_text(viewer, find_, services_.clock, true);
}

PageUpdate ViewerCommands::print(Viewer& viewer) {
  print_range(viewer, print_, services_.printer);
  return {};
}

PageUpdate ViewerCommands::send_to_file(Viewer& viewer) {
  // Qualified because the plain name would find this member function, not the free one.
  return orvuman::send_to_file(viewer, file_name_, services_.files);
}

PageUpdate ViewerCommands::launch(Viewer& viewer) {
  return open_launcher(viewer, services_.runner, services_.search);
}

}  // namespace orvuman
