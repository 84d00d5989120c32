// The report files' names, how the students are shared among them, and the summary of the
// whole run that ends the last of them.
#pragma once

#include <string>

#include "utility/gradebook/set_up_file.h"
#include "utility/report/report_options.h"
#include "utility/report/report_page.h"
#include "utility/report/report_tables.h"

namespace orvu {

inline constexpr int STUDENTS_PER_FILE = 100;

// "REPORT01.FIN", "REPORT02.FIN", ... for k = 1, 2, ...
std::string report_file_name(int k);

// One file with <ONE REPORT.FIN>, otherwise one for every 100 students.
int report_file_count(int student_count, bool one_file);

// v rounded to one decimal (12.5, 3, .5), and v as a percentage with one decimal ("5.3%").
std::string one_decimal(double v);
std::string percent(double v);

// The summary page: how the marks were treated, the paper needed, the printer, and the
// figures of the run, ending with the page end. Sets nothing; the totals are final by now.
std::string report_summary(const ReportOptions& options, const SetUpData& set_up,
                           const ReportTables& tables, const ReportTotals& totals,
                           const PagePlan& plan, int file_count);

}  // namespace orvu
