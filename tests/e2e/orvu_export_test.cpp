// ORVU's ASC and SDF exports as a teacher runs them: on the sample gradebook and on small
// hand-made courses, with answers on standard input or typed at a terminal. The expected
// files are worked out here from the course files' bytes, apart from ORVU's own code.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/course_files.h"
#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Runs orvu on small folders, checks its messages and exit status, and compares the ASC and SDF
// files with the bytes that expected_asc and expected_sdf build from a decoded course file and an
// Export. Answers reach the program as the input given to run_captured or, at a terminal, through
// a PtySession. In a folder without SET_UP.ORV the question for the teacher's name comes first and
// takes the start of that input; chemistry_folder writes the file, so its tests go straight to the
// question they are about.
const std::string ORVU = std::string(ORVU_BIN_DIR) + "/orvu";

// The items are name, homeroom, number, absences, unauthorised absences, lates and average.
// Between them the students cover a double quote in a name, an average of -1, empty texts, and
// numbers that fill a column of three.
const std::vector<Student> CHEMISTRY = {
    {"O\"Hara, Sean", "A-309", "12345678", 3, 1, 2, 85},
    {"Young, Ann", "B-1", "555", 0, 0, 0, -1},
    {"Zhou, Li", "", "", 12, 4, 100, 100},
};

// --- The tests ----------------------------------------------------------------------------

void export_samples(const std::string& pattern, const std::string& sw, const std::string& suffix,
                    const std::string& target_suffix) {
  const std::string dir = samples_copy("export_samples_" + sw);
  const auto sources = names_with_suffix(dir, suffix);
  ASSERT_FALSE(sources.empty()) << "no " << suffix << " files among the samples";
  const auto before = snapshot(dir);
  const std::string teacher = teacher_of(dir);

  const Captured run = run_captured(ORVU, {pattern, sw}, dir, "");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("\nDone!\n"), std::string::npos) << run.out;

  std::size_t at = 0;
  for (const std::string& name : sources) {
    const std::string base = name.substr(0, name.find('.'));
    const std::string target = base + "." + target_suffix;
    for (const std::string& line :
         {"Reading " + name + "...", std::string("Processing..."), "Writing " + target + "..."}) {
      // The newlines on both sides make sure a whole line is matched. The search resumes at the
      // first character of that line, not after it, because its closing newline is also the
      // opening one of the next line.
      const std::size_t found = run.out.find("\n" + line + "\n", at);
      ASSERT_NE(found, std::string::npos) << line << "\n" << run.out;
      at = found + 1;
    }
    // Decodes the bytes saved before the run, so the expected export does not depend on what the
    // program may have done to the source.
    const Course course = decode(before.at(name));
    const Export e{base, teacher, file_date(dir + "/" + name)};
    const std::string expected =
        target_suffix == "ASC" ? expected_asc(course, e) : expected_sdf(course, e);
    EXPECT_EQ(read_file(dir + "/" + target), expected) << target;
  }
  // The sources, and everything else that was there, are as they were.
  auto after = snapshot(dir);
  // after[name] gives an empty text for a file that has vanished, so a lost source fails here too.
  for (const auto& [name, bytes] : before) EXPECT_EQ(after[name], bytes) << name;
}

TEST(OrvuExport, SamplesToCommaDelimited) {
  export_samples("*.ORX", "a", ".ORX", "ASC");
}

TEST(OrvuExport, SamplesToSystemDataFormat) {
  export_samples("*.ORP", "s", ".ORP", "SDF");
}

// The longest description a course file holds (60 characters), with trailing blanks that
// the exports keep.
const std::string CHEMISTRY_DESCRIPTION =
    "Chemistry 11 \"Lab\" University Prep., Room 204, Period 3     ";

// A folder with the chemistry course and a set-up file naming the teacher.
std::string chemistry_folder(const std::string& name,
                             const std::string& teacher = "Dr. \"Doc\" Brown") {
  const std::string dir = make_scratch_dir(name);
  // The base name has 8 characters, as many as the course-name column of SDF, and so fills it
  // completely.
  write_file(dir + "/CHE-3A1!.ORX",
             encode("ab", "Northfield \"North\" School", CHEMISTRY_DESCRIPTION, CHEMISTRY));
  std::string set_up = "0\r\n";
  for (int line = 2; line <= 23; ++line) set_up += (line == 13 ? teacher : "x") + "\r\n";
  write_file(dir + "/SET_UP.ORV", set_up);
  return dir;
}

TEST(OrvuExport, HandMadeCourseWithQuotesBothWays) {
  const std::string dir = chemistry_folder("export_quotes");
  const auto before = snapshot(dir);
  const Course course = decode(before.at("CHE-3A1!.ORX"));
  const Export e{"CHE-3A1!", "Dr. \"Doc\" Brown", file_date(dir + "/CHE-3A1!.ORX")};

  // The file name in small letters here, and the switch with a slash in the second run, are
  // expected to work like the plain forms.
  Captured run = run_captured(ORVU, {"che-3a1!.orx", "a"}, dir, "");
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string asc = read_file(dir + "/CHE-3A1!.ASC");
  EXPECT_EQ(asc, expected_asc(course, e));
  EXPECT_EQ(asc.substr(0, 40), "0,\"O'Hara, Sean\",\"12345678\",\"A-309\",\"Nor");
  EXPECT_NE(asc.find("\"Dr. 'Doc' Brown\""), std::string::npos);  // the set-up file's quotes
  EXPECT_NE(asc.find(",\"Chemistry 11 'Lab' University Prep., Room 204, Period 3     \",85,"),
            std::string::npos);

  run = run_captured(ORVU, {"CHE-3A1!.ORX", "/s"}, dir, "");
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string sdf = read_file(dir + "/CHE-3A1!.SDF");
  EXPECT_EQ(sdf, expected_sdf(course, e));
  EXPECT_EQ(sdf.size(), 236u * 3 + 1);
  // The description starts after 10 + 22 + 12 + 12 + 50 + 14 + 8 + 26 + 8 = 162 columns and is 60
  // wide. The 3 columns of the average follow, so " 85" stands right after the five trailing
  // blanks of the description.
  EXPECT_EQ(sdf.substr(162, 63), "Chemistry 11 'Lab' University Prep., Room 204, Period 3      85");
  EXPECT_EQ(read_file(dir + "/SET_UP.ORV"), before.at("SET_UP.ORV"));
  EXPECT_EQ(read_file(dir + "/CHE-3A1!.ORX"), before.at("CHE-3A1!.ORX"));
}

TEST(OrvuExport, RenamingAnExistingTargetAsksOnce) {
  for (const char* answer : {"y", ""}) {  // typed, or the default when no answer comes
    const std::string dir =
        chemistry_folder(std::string("export_rename_") + (*answer ? "typed" : "default"));
    write_file(dir + "/CHE-3A1!.ASC", "older export");
    // With AS0 taken as well, the search for a free name has to go on to AS1 without asking again.
    write_file(dir + "/CHE-3A1!.AS0", "oldest export");
    const auto before = snapshot(dir);

    const Captured run = run_captured(ORVU, {"CHE-3A1!.ORX", "a"}, dir, answer);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(
        run.out.find("CHE-3A1!.ASC already exists.\n"
                     "Create a new target file with a renamed file suffix (e.g. .AS0)? [Y/N] Y\n"
                     "Renaming to CHE-3A1!.AS0...\n"
                     "Renaming to CHE-3A1!.AS1...\n"
                     "Writing CHE-3A1!.AS1...\n"),
        std::string::npos)
        << run.out;
    EXPECT_EQ(count_of(run.out, "Create a new target file"), 1u);
    const Export e{"CHE-3A1!", "Dr. \"Doc\" Brown", file_date(dir + "/CHE-3A1!.ORX")};
    EXPECT_EQ(read_file(dir + "/CHE-3A1!.AS1"), expected_asc(decode(before.at("CHE-3A1!.ORX")), e));
    auto after = snapshot(dir);
    for (const auto& [name, bytes] : before) EXPECT_EQ(after[name], bytes) << name;
  }

  // Answered No: nothing is written and there is no closing "Done!".
  const std::string dir = chemistry_folder("export_rename_no");
  write_file(dir + "/CHE-3A1!.ASC", "older export");
  const Captured run = run_captured(ORVU, {"CHE-3A1!.ORX", "a"}, dir, "n");
  // A declined rename ends with status 4, while a run that passes over an unreadable file ends
  // with 3 in a later test. The two have to stay distinct.
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.out.find("Done!"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(dir + "/CHE-3A1!.AS0"));
}

TEST(OrvuExport, TwoEditionsOfOneCourseInOneRun) {
  const std::string dir = make_scratch_dir("export_math_twice");
  write_file(dir + "/MATH.ORX", encode("ab", "Base School", "Math base", CHEMISTRY));
  write_file(dir + "/MATH.ORP", encode("orvp22", "Plus School", "Math plus", {CHEMISTRY[1]}));
  const auto before = snapshot(dir);
  // With no set-up file and no input, the teacher's name falls back to empty, which is why `e` has
  // none, and the rename question takes its default Y.
  const Captured run = run_captured(ORVU, {"MATH.*", "a"}, dir, "");
  EXPECT_EQ(run.status, 0) << run.out;
  // MATH.ORP comes first in name order and takes MATH.ASC; MATH.ORX then asks and renames.
  EXPECT_NE(run.out.find("Reading MATH.ORX...\nProcessing...\nMATH.ASC already exists.\n"),
            std::string::npos)
      << run.out;
  const Export e{"MATH", "", ""};
  Export plus = e, base = e;
  plus.date = file_date(dir + "/MATH.ORP");
  base.date = file_date(dir + "/MATH.ORX");
  EXPECT_EQ(read_file(dir + "/MATH.ASC"), expected_asc(decode(before.at("MATH.ORP")), plus));
  EXPECT_EQ(read_file(dir + "/MATH.AS0"), expected_asc(decode(before.at("MATH.ORX")), base));
}

TEST(OrvuExport, AFolderWithoutSetUpFileAsksForTheTeacherOnce) {
  const std::string dir = make_scratch_dir("export_ask_teacher");
  write_file(dir + "/A.ORX", encode("ab", "School", "First", CHEMISTRY));
  write_file(dir + "/B.ORX", encode("ab", "School", "Second", {CHEMISTRY[2]}));
  // The name and its Enter are the whole input. If the question came again for B.ORX, nothing
  // would be left to answer it and the second export would lack the name.
  const Captured run = run_captured(ORVU, {"*.ORX", "a"}, dir, "Mr. Typed\r");
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string prompt =
      "Teacher name not found. Type in a name or press Esc/Enter to leave blank:";
  EXPECT_EQ(count_of(run.out, prompt), 1u) << run.out;
  // The question has to come before the first course is read, so that one answer serves the whole
  // run.
  EXPECT_LT(run.out.find(prompt), run.out.find("Reading A.ORX..."));
  for (const char* name : {"A", "B"}) {
    const std::string path = dir + "/" + name + ".ORX";
    EXPECT_EQ(read_file(dir + "/" + name + ".ASC"),
              expected_asc(decode(read_file(path)), {name, "Mr. Typed", file_date(path)}));
  }
  EXPECT_FALSE(fs::exists(dir + "/SET_UP.ORV"));  // ORVU never writes the set-up file
}

TEST(OrvuExport, EscEnterAndTheDefaultLeaveTheInstructorEmpty) {
  // Four ways to give no name: Esc, Enter, Esc after some letters, which throws them away, and an
  // input that has already ended.
  for (const char* keys : {"\x1b", "\r", "Typed\x1b", ""}) {
    const std::string dir = make_scratch_dir("export_no_teacher");
    write_file(dir + "/A.ORX", encode("ab", "School", "First", CHEMISTRY));
    const Captured run = run_captured(ORVU, {"A.ORX", "s"}, dir, keys);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("\nNo teacher name.\n"), std::string::npos) << run.out;
    const std::string sdf = read_file(dir + "/A.SDF");
    ASSERT_EQ(sdf.size(), 236u * 3 + 1);
    // The widths in front of the instructor add up to 128, and all 26 columns of that field must
    // be blank.
    EXPECT_EQ(sdf.substr(10 + 22 + 12 + 12 + 50 + 14 + 8, 26), std::string(26, ' '));
  }
}

TEST(OrvuExport, APipeWithNoInputLeftNeverWaitsOnACountdown) {
  // A teacher prompt, an unreadable file and a rename question: three countdowns of 20
  // seconds each, all answered at once by their defaults.
  const std::string dir = make_scratch_dir("export_no_waiting");
  write_file(dir + "/A.ORX", "not a course file\r\n");
  write_file(dir + "/B.ORX", encode("ab", "School", "Second", CHEMISTRY));
  write_file(dir + "/B.ASC", "old");
  const auto start = std::chrono::steady_clock::now();
  const Captured run = run_captured(ORVU, {"*.ORX", "a"}, dir, "", {}, 15);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(run.timed_out);
  // Waiting out the three countdowns would take 60 seconds. A bound of 5 tells immediate defaults
  // apart from even one countdown and still leaves room for a slow machine.
  EXPECT_LT(seconds, 5.0);
  // One unreadable file sets the status to 3, even though B.ORX is exported and the run still
  // closes with "Done!".
  EXPECT_EQ(run.status, 3) << run.out;
  EXPECT_NE(run.out.find("Try the next file? (Y/N) Y"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Writing B.AS0..."), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nDone!\n"), std::string::npos);
  EXPECT_EQ(read_file(dir + "/A.ORX"), "not a course file\r\n");
  EXPECT_EQ(read_file(dir + "/B.ASC"), "old");
  EXPECT_FALSE(fs::exists(dir + "/A.ASC"));
}

TEST(OrvuExport, ANumberTooWideForItsColumnStopsTheSdfFile) {
  const std::string dir = chemistry_folder("export_too_wide");
  std::vector<Student> students = CHEMISTRY;
  // The student in the middle is the one who does not fit, so a file written row by row would
  // already hold the line before. None of it may be left.
  students[1].absences = 1000;
  write_file(dir + "/WIDE.ORX", encode("ab", "School", "Wide", students));
  const Captured sdf = run_captured(ORVU, {"WIDE.ORX", "s"}, dir, "");
  EXPECT_NE(sdf.out.find("Cannot export WIDE.ORX:\nYoung, Ann has ABSENCES 1000, which does not "
                         "fit its 3 columns."),
            std::string::npos)
      << sdf.out;
  EXPECT_FALSE(fs::exists(dir + "/WIDE.SDF"));
  EXPECT_EQ(sdf.out.find("Done!"), std::string::npos);
  // ASC has no columns: the number is written whole.
  const Captured asc = run_captured(ORVU, {"WIDE.ORX", "a"}, dir, "");
  EXPECT_EQ(asc.status, 0);
  // The line ends with average, absences, unauthorised absences and lates, so the 1000 stands
  // second, after Young's average of -1.
  EXPECT_NE(read_file(dir + "/WIDE.ASC").find(",-1,1000,0,0\r\n"), std::string::npos);
}

TEST(OrvuExport, TypingTheTeacherNameAtATerminal) {
  const std::string dir = make_scratch_dir("export_terminal");
  write_file(dir + "/A.ORX", encode("ab", "School", "First", CHEMISTRY));
  PtySession tty(ORVU, {"A.ORX", "a"}, dir);
  ASSERT_TRUE(tty.started());
  ASSERT_TRUE(tty.read_until("leave blank:"));
  // The short pauses give the program time to take in and echo what came before, so that the keys
  // arrive one group at a time.
  tty.read_for(0.2);
  ASSERT_TRUE(tty.send("Ms. Pty"));
  tty.read_for(0.2);
  // If Backspace did nothing, the name would come out as "Ms. Ptyy", so the exported name shows
  // whether the key worked.
  ASSERT_TRUE(
      tty.send("\x7f"
               "y\r"));  // Backspace, then the last letter again
  EXPECT_EQ(tty.wait_exit(), 0);
  EXPECT_NE(strip_escapes(tty.output()).find("Done!"), std::string::npos);
  EXPECT_EQ(read_file(dir + "/A.ASC"), expected_asc(decode(read_file(dir + "/A.ORX")),
                                                    {"A", "Ms. Pty", file_date(dir + "/A.ORX")}));
}

// A copy of ORVU whose limits block counts down `seconds` instead of 20, patched as a user
// would patch it with a byte editor.
std::string orvu_with_pause(const std::string& dir, int seconds) {
  std::string image = read_file(ORVU);
  const std::string mark = "20<<Seconds pause";
  const std::size_t at = image.find(mark);
  EXPECT_NE(at, std::string::npos);
  // With a second copy of the text in the program, the one patched here might not be the one it
  // reads, and the countdown would stay at 20.
  EXPECT_EQ(image.find(mark, at + 1), std::string::npos);  // the one copy that counts
  if (at == std::string::npos) return ORVU;
  // Two digits replace two digits, 1 becoming "01", so nothing else in the program image moves.
  // `seconds` has to lie between 0 and 99.
  image[at] = static_cast<char>('0' + seconds / 10);
  image[at + 1] = static_cast<char>('0' + seconds % 10);
  const std::string program = dir + "/orvu";
  write_file(program, image);
  // The written copy has to be executable before PtySession can start it.
  fs::permissions(program, fs::perms::owner_all);
  return program;
}

TEST(OrvuExport, AtATerminalTheCountdownsAnswerTheQuestions) {
  // Nobody types: the teacher-name prompt and the rename question each count down and
  // take their defaults (no name; Y).
  const std::string bin = make_scratch_dir("export_countdown_bin");
  // At 20 seconds the two questions together would outlast the 15 allowed to wait_exit below; at 1
  // they take about 4.
  const std::string program = orvu_with_pause(bin, 1);
  const std::string dir = make_scratch_dir("export_countdown");
  write_file(dir + "/CHE-3A1!.ORX", encode("ab", "Northfield School", "Chemistry 11", CHEMISTRY));
  write_file(dir + "/CHE-3A1!.ASC", "older export");
  write_file(dir + "/CHE-3A1!.AS0", "oldest export");
  const auto start = std::chrono::steady_clock::now();
  PtySession tty(program, {"CHE-3A1!.ORX", "a"}, dir);
  ASSERT_TRUE(tty.started());
  EXPECT_EQ(tty.wait_exit(15), 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 4.0);  // two whole seconds for each question
  const std::string raw = tty.output();
  // The countdown in light red beside each question: 1, then 0.
  EXPECT_GE(count_of(raw, "\x1b[91m1 "), 2u) << raw;
  EXPECT_GE(count_of(raw, "\x1b[91m0 "), 2u) << raw;
  // The colour codes are counted in the raw output first, because strip_escapes takes them out;
  // the messages are then searched for without them.
  const std::string shown = strip_escapes(raw);
  for (const std::string& line :
       {std::string("No teacher name."), std::string("CHE-3A1!.ASC already exists."),
        // (the countdown digits stand between the question and its echoed answer)
        std::string("Create a new target file with a renamed file suffix (e.g. .AS0)? [Y/N] "),
        std::string(" Y\nRenaming to CHE-3A1!.AS0..."), std::string("Renaming to CHE-3A1!.AS1..."),
        std::string("Writing CHE-3A1!.AS1..."), std::string("Done!")}) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  }
  const Export e{"CHE-3A1!", "", file_date(dir + "/CHE-3A1!.ORX")};
  EXPECT_EQ(read_file(dir + "/CHE-3A1!.AS1"),
            expected_asc(decode(read_file(dir + "/CHE-3A1!.ORX")), e));
  EXPECT_EQ(read_file(dir + "/CHE-3A1!.ASC"), "older export");
  EXPECT_EQ(read_file(dir + "/CHE-3A1!.AS0"), "oldest export");
}

}  // namespace
}  // namespace e2e
