/*
 * Builds a new DocumentStore from the embedded constants on every call, caching none.
 */
#include "viewer/store/embedded_manual.h"

#include "viewer/store/embedded_manual_data.h"

namespace orvuman {

DocumentStore embedded_manual() {
  return DocumentStore(EMBEDDED_HEADER, EMBEDDED_TEXT, EMBEDDED_PHRASES);
}

}  // namespace orvuman
