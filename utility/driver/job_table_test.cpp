/*
 * Checks the job table for consistency and its letter lookup against expected choices. The first
 * test walks the rows once, collecting jobs and letters in sets so that a failed insert exposes a
 * duplicate, then uses the collected jobs to find a listed job without a row. The second looks up
 * each letter together with the kind of pattern, because X, for one, chooses a different job for a
 * roster.
 */
#include "utility/driver/job_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <utility>

namespace orvu {
namespace {

// Kept by hand: a job left out here can lack a row without the test noticing.
const Job ALL_JOBS[] = {Job::RawExport,    Job::AscExport,    Job::SdfExport,  Job::DbfExport,
                        Job::PlusToBase,   Job::BaseToPlus,   Job::Template,   Job::RosterToBase,
                        Job::RosterToPlus, Job::RosterExport, Job::FinalReport};

TEST(JobTable, EveryJobHasOneRowAndEveryLetterChoosesOneJob) {
  std::set<Job> seen;
  // Keyed by letter and roster_source, so a letter may serve one roster row and one other row.
  std::set<std::pair<char, bool>> letters;
  for (const JobRow& row : job_table()) {
    EXPECT_TRUE(seen.insert(row.job).second) << row.description << " has two rows";
    // Comparing addresses shows that the lookup returns the table's own row, not a copy or a twin.
    EXPECT_EQ(&job_row(row.job), &row);
    EXPECT_FALSE(row.description.empty());
    EXPECT_GE(row.menu_item, 1) << row.description;
    EXPECT_LE(static_cast<std::size_t>(row.menu_item), menu_items().size()) << row.description;
    for (std::string_view part : {row.letters, row.hidden_letters}) {
      for (char c : part) {
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c))) << row.description;
        EXPECT_TRUE(letters.insert({c, row.roster_source}).second)
            << c << " chooses two jobs (" << row.description << ")";
      }
    }
    if (row.pass == JobPass::EachFile && !row.targets_like_pattern) {
      EXPECT_FALSE(row.targets[0].empty()) << row.description << " makes no target";
    }
    // The batch loop calls the row's writer, or for the final report its steps, unasked.
    if (row.pass == JobPass::EachFile) {
      EXPECT_NE(row.writer, nullptr) << row.description;
    } else {
      EXPECT_NE(row.report, nullptr) << row.description;
    }
  }
  for (Job job : ALL_JOBS) EXPECT_TRUE(seen.count(job)) << static_cast<int>(job) << " has no row";
  EXPECT_FALSE(seen.count(Job::None));
}

TEST(JobTable, LettersChooseTheJobForThePattern) {
  const struct {
    char letter;
    bool roster_pattern;
    Job job;
  } cases[] = {
      {'A', false, Job::AscExport},    {'A', true, Job::AscExport},
      {'R', false, Job::RawExport},    {'W', false, Job::RawExport},
      {'X', false, Job::PlusToBase},   {'X', true, Job::RosterToBase},
      {'P', false, Job::BaseToPlus},   {'P', true, Job::RosterToPlus},
      {'E', false, Job::RosterExport}, {'C', false, Job::RosterExport},
      {'F', false, Job::FinalReport},  {'T', true, Job::Template},
  };
  for (const auto& c : cases) {
    const JobRow* row = job_for_letter(c.letter, c.roster_pattern);
    ASSERT_NE(row, nullptr) << c.letter;
    EXPECT_EQ(row->job, c.job) << c.letter << " " << c.roster_pattern;
  }
  // Lower-case 'a' finds nothing although 'A' does: the lookup does not fold case.
  for (char no_switch : {'B', 'Q', 'a', '1', '\0'})
    EXPECT_EQ(job_for_letter(no_switch, false), nullptr);
}

}  // namespace
}  // namespace orvu
