#include "viewer/ui/send_to_file.h"

#include <memory>
#include <optional>

#include "viewer/store/document_store.h"
#include "viewer/ui/output_range.h"
#include "viewer/ui/viewer.h"

namespace orvuman {

namespace {

constexpr std::uint8_t KEY_ENTER = 13;
constexpr std::uint8_t KEY_ESC = 27;
constexpr std::string_view CR_LF = "\r\n";
constexpr std::string_view OVERWRITE_QUESTION = " File already exists, Overwrite? (Y/N) Y ";

// " File already exists, Overwrite? (Y/N) Y": Enter or Y replaces it, N or Esc keeps it.
bool ask_overwrite(Viewer& viewer) {
  Screen& screen = viewer.screen();
  // The cursor on the final "Y".
  const std::function<void()> draw = [&] {
    viewer.show_question(OVERWRITE_QUESTION, static_cast<int>(OVERWRITE_QUESTION.size()) - 1);
  };
  draw();
  bool replace = false;
  while (std::optional<platform::Key> key = viewer.wait_prompt_key(draw)) {
    if (key->extended()) continue;
    const std::uint8_t code = fold_key_code(key->code);
    if (code == KEY_ENTER || code == 'Y') {
      replace = true;
      break;
    }
    if (code == KEY_ESC || code == 'N') break;
  }
  screen.cursor_hidden();
  viewer.draw_status_rows();
  return replace;
}

// Bytes on their way to the file, written a buffer's worth at a time. After the first
// failed write nothing more is written.
class BufferedFile {
 public:
  explicit BufferedFile(platform::File& file) : file_(file) { buffer_.reserve(SEND_BUFFER_BYTES); }

  void put(std::string_view bytes) {
    while (!bytes.empty() && !failed_) {
      // At least 1, because a full buffer is flushed at once. With 1000 bytes waiting and 60 more
      // coming, 24 fill the buffer, it is written, and 36 stay.
      const std::size_t room = SEND_BUFFER_BYTES - buffer_.size();
      const std::size_t n = std::min(room, bytes.size());
      buffer_.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
      if (buffer_.size() == SEND_BUFFER_BYTES) flush();
    }
  }
  void flush() {
    if (!failed_ && !buffer_.empty() && !file_.write(buffer_)) failed_ = true;
    buffer_.clear();
  }
  // Writes what is left and closes; false when anything could not be written.
  bool close() {
    // There is no flush on destruction: without close() the last partial buffer is lost. The file
    // is closed even after a failed write.
    flush();
    const bool closed = static_cast<bool>(file_.close());
    return closed && !failed_;
  }
  bool failed() const { return failed_; }

 private:
  platform::File& file_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace

std::string file_line_bytes(std::string_view output_line) {
  std::string out;
  out.reserve(output_line.size() + CR_LF.size());
  for (char ch : output_line) {
    const std::uint8_t b = static_cast<std::uint8_t>(ch);
    if (is_emphasis_on(b)) {
      out += '<';
    } else if (is_emphasis_off(b)) {
      out += '>';
    } else if (b == HARD_PAGE_BREAK) {
      out += ' ';
    } else if (b != SOFT_PAGE_BREAK) {
      out += ch;
    }
  }
  out += CR_LF;
  return out;
}

PageUpdate send_to_file(Viewer& viewer, std::string& last_name, platform::FileSystem& files) {
  const std::optional<LineRange> range = choose_range(viewer);
  if (!range) return {};
  PromptAnswer answer = viewer.prompt_line("Filename to send to: ", last_name);
  last_name = answer.text;
  if (answer.escaped) return {};
  const std::string name = answer.text;
  if (files.exists(name) && !ask_overwrite(viewer)) return {};

  std::unique_ptr<platform::File> file = files.create(name);
  if (!file) {
    viewer.show_message("Cannot create " + name);
    return {};
  }
  Screen& screen = viewer.screen();
  viewer.put_key_line(" . . . sending text to " + platform::dos_upper(name) + " ",
                      viewer.state().prompt_attr);
  BufferedFile out(*file);
  out.put(CR_LF);
  out.put(CR_LF);
  const DocumentStore& store = viewer.store();
  for (int line = range->start; line <= range->end && !out.failed(); ++line) {
    if (std::optional<std::string> text = output_line(store, line)) out.put(file_line_bytes(*text));
    if (std::optional<platform::Key> key = screen.poll_key();
        key && !key->extended() && key->code == KEY_ESC) {
      // Stopped: no part of the file is left.
      file->close();
      files.remove(name);
      return PageUpdate::redraw();
    }
  }
  if (!out.close()) {
    // What was written stays on the disk.
    viewer.show_message("File write error");
    return {};
  }
  return {};
}

}  // namespace orvuman
