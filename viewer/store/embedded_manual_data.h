// The store's pieces as the build embeds them in the program image (generated source).
#pragma once

#include "viewer/store/document_store.h"

namespace orvuman {

extern const StoreHeader EMBEDDED_HEADER;
extern const TextBlock EMBEDDED_TEXT;
extern const PhraseTable EMBEDDED_PHRASES;

}  // namespace orvuman
