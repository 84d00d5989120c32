// The manual's text as a manual page for the system's `man` command, made by the build from the
// same source ORVUMAN carries, so that `man orvu` and ORVUMAN never disagree.
//
// A page holds its own sections first (DESCRIPTION, OPTIONS, EXIT STATUS, ...), from a short
// source of their own, then a chosen set of the manual's topics, each a section of the page
// headed by the topic's own heading line. It shows what a printout shows, but for the launch tags
// that run ORVU from the screen: screen-only lines and the tags are left out. Prose paragraphs are
// filled to the reader's terminal; tables, examples and anything else laid out in columns keep
// their lines exactly.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewer/store/manual_source.h"

namespace orvuman {

struct ManPageRequest {
  std::string name;  // the command the page is for ("orvu"); its title is this in capitals
  int section = 1;
  // The texts below are written in the manual's own markup ({b}orvu{/b} {u}files{/u}).
  std::string summary;                // the NAME line: "orvu \- <summary>"
  std::vector<std::string> synopsis;  // one line each
  // The topics of the page, in the manual's order: these only (every topic when empty), less
  // the skipped ones. A name the manual lacks is refused, so a renamed topic stops the build.
  std::vector<std::string> topics;
  std::vector<std::string> skip_topics;
  // The page's own sections, written in the manual's markup, one @topic each (DESCRIPTION,
  // OPTIONS, EXIT STATUS, ...): they come before the manual's topics. Besides what a topic
  // may hold, a paragraph whose first line starts at the left edge and whose other lines are
  // indented by four blanks or more is a tagged paragraph: the first line is the tag (an
  // option, a status, a variable, a command), the rest its text, filled.
  std::optional<ManualSource> sections;
  std::vector<std::string> see_also;  // pages written name(section): "orvuman(1)"
  std::string date;                   // the date at the page's foot
};

struct ManPage {
  std::string text;                  // the page in the man macros (roff), ASCII only
  std::optional<std::string> error;  // why no page was made
};

ManPage make_man_page(const ManualSource& manual, const ManPageRequest& request);

}  // namespace orvuman
