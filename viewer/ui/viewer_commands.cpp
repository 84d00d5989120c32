/*
 * Passes each command on to its free function, together with the services and the state kept here
 * between uses.
 */
#include "viewer/ui/viewer_commands.h"

#include "viewer/ui/send_to_file.h"
#include "viewer/ui/viewer.h"

namespace orvuman {

void ViewerCommands::find(Viewer& viewer) {
  find_text(viewer, find_, services_.clock, false);
}

void ViewerCommands::repeat_find(Viewer& viewer) {
  find_text(viewer, find_, services_.clock, true);
}

void ViewerCommands::print(Viewer& viewer) {
  print_range(viewer, print_, services_.printer);
}

void ViewerCommands::send_to_file(Viewer& viewer) {
  // The qualified name is needed: inside the class, plain send_to_file would find this member
  // instead.
  orvuman::send_to_file(viewer, file_name_, services_.files);
}

void ViewerCommands::launch(Viewer& viewer) {
  open_launcher(viewer, services_.runner, services_.search);
}

}  // namespace orvuman
