// The manual built into ORVUMAN: the store the build makes from viewer/manual/*.txt.
#pragma once

#include "viewer/store/document_store.h"

namespace orvuman {

// A fresh store over the embedded manual: its own copy of the header (scheme, menu style and
// topic names may be changed in it), the text block and phrase table read in place.
DocumentStore embedded_manual();

}  // namespace orvuman
