// The key decoder over any bytes a terminal or a pipe may deliver, in any pieces.
//
// An input is one byte that decides where the rest is cut into pieces (as a terminal's reads
// cut it), then the bytes themselves. Promised: decoding ends, and once the input is idle no
// byte is left pending; the keys are the same whether the bytes come all at once or piece by
// piece (a sequence split between two reads is still one key); every key is either ordinary
// (a code, no scan code) or extended (code 0 with a scan code); no key comes from nothing.
// Through a pipe every Esc byte is the Esc key.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/keys.h"

namespace {

using platform::Key;
using platform::KeyDecoder;

// Takes every complete key; with `idle`, also whatever the short wait after the last byte
// makes of the bytes held back.
void drain(KeyDecoder& decoder, bool idle, std::vector<Key>& keys) {
  while (auto key = decoder.next(false)) keys.push_back(*key);
  if (!idle) return;
  while (auto key = decoder.next(true)) keys.push_back(*key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned cuts = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  KeyDecoder whole;
  std::vector<Key> at_once;
  whole.feed(bytes);
  drain(whole, true, at_once);
  FUZZ_CHECK(!whole.has_pending_bytes());

  KeyDecoder pieces;
  std::vector<Key> piece_by_piece;
  std::size_t at = 0;
  for (unsigned n = 0; at < bytes.size(); ++n) {
    // Piece lengths 1..8, chosen by three bits of the first byte in turn.
    const std::size_t length = 1 + ((cuts >> (n % 6)) & 7);
    pieces.feed(bytes.substr(at, length));
    at += length;
    drain(pieces, false, piece_by_piece);
  }
  drain(pieces, true, piece_by_piece);
  FUZZ_CHECK(!pieces.has_pending_bytes());
  FUZZ_CHECK(piece_by_piece == at_once);

  FUZZ_CHECK(at_once.size() <= bytes.size());
  for (const Key& key : at_once) {
    FUZZ_CHECK(key.extended() ? key.scan != 0 : key.scan == 0);
  }

  // A decoder cleared halfway starts afresh: what follows decodes as on its own.
  KeyDecoder restarted;
  std::vector<Key> ignored, after_clear, alone;
  restarted.feed(bytes.substr(0, bytes.size() / 2));
  drain(restarted, false, ignored);
  restarted.clear();
  restarted.feed(bytes.substr(bytes.size() / 2));
  drain(restarted, true, after_clear);
  KeyDecoder fresh;
  fresh.feed(bytes.substr(bytes.size() / 2));
  drain(fresh, true, alone);
  FUZZ_CHECK(after_clear == alone);

  // A script's bytes through a pipe: no escape sequences, so every Esc is the Esc key, and
  // the keys do not depend on how the reads cut the bytes either.
  KeyDecoder piped(/*from_terminal=*/false), piped_pieces(/*from_terminal=*/false);
  std::vector<Key> piped_keys, piped_piece_keys;
  piped.feed(bytes);
  drain(piped, true, piped_keys);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    piped_pieces.feed(bytes.substr(i, 3));
    drain(piped_pieces, false, piped_piece_keys);
  }
  drain(piped_pieces, true, piped_piece_keys);
  FUZZ_CHECK(piped_piece_keys == piped_keys);
  std::size_t escs = 0, esc_keys = 0;
  for (char c : bytes) escs += c == '\x1b';
  for (const Key& key : piped_keys) esc_keys += key == platform::ordinary_key(27);
  FUZZ_CHECK(esc_keys == escs);
  return 0;
}
