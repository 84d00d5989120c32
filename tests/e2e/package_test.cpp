// Installing ORVU as a school's IT person would: the Debian package that CPack builds from this
// build, and `cmake --install` into a folder of one's choosing, which must give the same files.
// The package is installed with the real dpkg, but into a private root with a dpkg database of
// its own, never into this machine's /usr: `man` reads the pages from there, `orvu` runs from
// there on the samples, and dpkg's purge leaves nothing behind. Any user may run these tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string BUILD_DIR = ORVU_BUILD_DIR;
const std::string PACKAGING_DIR = std::string(ORVU_SOURCE_DIR) + "/packaging";
const std::string PACKAGE = "orvu";
// The PATH of an ordinary shell, without this build's folders.
const std::string SYSTEM_PATH = "PATH=/usr/local/bin:/usr/bin:/bin";

Captured run(const std::string& program, const std::vector<std::string>& args,
             const std::string& dir = "", const EnvChanges& env = {}) {
  return run_captured(program, args, dir, "", env, 180);
}

std::string gunzip(const std::string& path) {
  return run("/bin/gzip", {"-dc", path}).out;
}

// Every file, link and folder below `root` by its path from there; a file's bytes, a link's
// target, "/" for a folder.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    if (entry.is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "/";
    } else {
      entries[name] = read_file(entry.path().string());
    }
  }
  return entries;
}

std::vector<std::string> names(const std::map<std::string, std::string>& entries) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : entries) out.push_back(name);
  return out;
}

// cpack takes this build tree's install step, and its list of what it installed, for its own:
// one packaging test at a time in one build tree.
class BuildTreeLock {
 public:
  BuildTreeLock()
      : fd_(::open((BUILD_DIR + "/package-test.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC,
                   0644)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~BuildTreeLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  BuildTreeLock(const BuildTreeLock&) = delete;
  BuildTreeLock& operator=(const BuildTreeLock&) = delete;

 private:
  int fd_;
};

// The package CPack builds from this build, unpacked beside it.
struct BuiltPackage {
  std::string deb;                           // the .deb file
  std::map<std::string, std::string> files;  // what it installs, by path from /
  std::string failure;                       // why it could not be built
};

BuiltPackage build_package(const std::string& scratch) {
  BuiltPackage built;
  const Captured cpack = run(ORVU_CPACK, {"-G", "DEB", "--config", BUILD_DIR + "/CPackConfig.cmake",
                                          "-B", scratch + "/deb"});
  if (cpack.status != 0) {
    built.failure = "cpack failed:\n" + cpack.out + cpack.err;
    return built;
  }
  for (const auto& entry : fs::directory_iterator(scratch + "/deb")) {
    if (entry.path().extension() == ".deb") built.deb = entry.path().string();
  }
  if (built.deb.empty()) {
    built.failure = "cpack made no .deb:\n" + cpack.out;
    return built;
  }
  const Captured unpacked = run("/usr/bin/dpkg-deb", {"-x", built.deb, scratch + "/unpacked"});
  if (unpacked.status != 0) {
    built.failure = "dpkg-deb -x failed: " + unpacked.err;
    return built;
  }
  built.files = tree(scratch + "/unpacked");
  return built;
}

// The day and minute the build dates the pages and the package by: the source's last commit.
struct SourceDate {
  std::string day;     // 2026-12-24
  std::string minute;  // 2026-12-24 20:42
};

SourceDate source_date() {
  std::string epoch = run("/bin/sh", {PACKAGING_DIR + "/source_date.sh"}).out;
  while (!epoch.empty() && epoch.back() == '\n') epoch.pop_back();
  auto format = [&](const char* pattern) {
    std::string text = run("/bin/date", {"-u", "-d", "@" + epoch, pattern}).out;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };
  return {format("+%Y-%m-%d"), format("+%Y-%m-%d %H:%M")};
}

TEST(Package, DebianPackageAndCmakeInstallGiveTheSameFiles) {
  BuildTreeLock lock;
  const std::string scratch = make_scratch_dir("package-files");
  const BuiltPackage package = build_package(scratch);
  ASSERT_EQ(package.failure, "");

  const Captured fields =
      run("/usr/bin/dpkg-deb", {"-f", package.deb, "Package", "Version", "Section", "Maintainer",
                                "Depends", "Suggests", "Description", "Homepage"});
  ASSERT_EQ(fields.status, 0) << fields.err;
  EXPECT_NE(fields.out.find("Package: orvu\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Version: 1.00\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Section: education\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Maintainer: The ORVU developers <orvu@orvu.invalid>\n"),
            std::string::npos)
      << fields.out;
  // Printing (the report's closing lines, ORVUMAN's P) goes through lp.
  EXPECT_NE(fields.out.find("Suggests: cups-client\n"), std::string::npos) << fields.out;
  // The project has no web site, and the package names none.
  EXPECT_EQ(fields.out.find("Homepage:"), std::string::npos) << fields.out;
  // The libraries the programs link, found from the programs themselves.
  EXPECT_NE(fields.out.find("libc6 (>= "), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("libstdc++6 (>= "), std::string::npos) << fields.out;
  // A summary line, then the long description (not the summary once more).
  EXPECT_NE(fields.out.find("Description: course file tools for the Orvell gradebook, with a "
                            "full-screen manual\n ORVU exports"),
            std::string::npos)
      << fields.out;

  const Captured install =
      run(ORVU_CMAKE, {"--install", BUILD_DIR, "--prefix", scratch + "/prefix/usr", "--strip"});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  auto installed = tree(scratch + "/prefix");
  // The package alone tells lintian what it must not mend.
  const std::string overrides = "usr/share/lintian/overrides/orvu";
  ASSERT_TRUE(package.files.count(overrides));
  EXPECT_EQ(package.files.at(overrides), read_file(PACKAGING_DIR + "/lintian-overrides"));
  for (const std::string& name :
       {std::string("usr/share/lintian"), std::string("usr/share/lintian/overrides"), overrides}) {
    installed.emplace(name, package.files.at(name));
  }
  ASSERT_EQ(names(installed), names(package.files));
  for (const auto& [name, bytes] : package.files) {
    EXPECT_TRUE(installed.at(name) == bytes) << name << " differs";
  }

  // What is there, and that it is this build's and this tree's.
  const std::map<std::string, std::string> expected = {
      {"usr/share/man/man1/orvu.1.gz", read_file(BUILD_DIR + "/man/orvu.1.gz")},
      {"usr/share/man/man1/orvuman.1.gz", read_file(BUILD_DIR + "/man/orvuman.1.gz")},
      {"usr/share/doc/orvu/README", read_file(PACKAGING_DIR + "/README")},
      {"usr/share/bash-completion/completions/orvu",
       read_file(PACKAGING_DIR + "/orvu.bash-completion")},
      {"usr/share/doc/orvu/copyright", read_file(PACKAGING_DIR + "/copyright")},
      {"usr/share/doc/orvu/changelog.gz", read_file(BUILD_DIR + "/doc/changelog.gz")},
  };
  for (const auto& [name, bytes] : expected) {
    ASSERT_TRUE(package.files.count(name)) << name;
    EXPECT_TRUE(package.files.at(name) == bytes) << name << " is not the build's";
  }
  const std::string unpacked = scratch + "/unpacked/";
  EXPECT_EQ(gunzip(unpacked + "usr/share/man/man1/orvu.1.gz"),
            read_file(BUILD_DIR + "/man/orvu.1"));
  EXPECT_EQ(gunzip(unpacked + "usr/share/doc/orvu/changelog.gz"),
            read_file(PACKAGING_DIR + "/changelog"));
  // Compressed without the name or the time of the file (gzip's FNAME flag and MTIME field),
  // so that the same text always gives the same bytes.
  for (const auto& [name, bytes] : package.files) {
    if (!name.ends_with(".gz")) continue;
    ASSERT_GE(bytes.size(), 10u) << name;
    EXPECT_EQ(bytes[3] & 0x08, 0) << name << " carries its file name";
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << name << " carries a time";
  }
  // The copyright file in Debian's machine-readable form, under the MIT licence.
  const std::string copyright = package.files.at("usr/share/doc/orvu/copyright");
  EXPECT_TRUE(copyright.starts_with(
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
  EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 The ORVU developers\nLicense: Expat\n"),
            std::string::npos);
  // Its licence text is the one of LICENSE, as a field: each line indented, a blank line "."
  std::string license = read_file(std::string(ORVU_SOURCE_DIR) + "/LICENSE");
  license.erase(0, license.find("Permission is hereby granted"));
  std::string field;
  for (std::size_t at = 0; at < license.size(); at = license.find('\n', at) + 1) {
    const std::string line = license.substr(at, license.find('\n', at) - at);
    field += line.empty() ? " .\n" : " " + line + "\n";
  }
  EXPECT_TRUE(copyright.ends_with("\nLicense: Expat\n" + field)) << copyright;

  for (const auto& sample : fs::directory_iterator(ORVU_SAMPLES_DIR)) {
    const std::string name = "usr/share/doc/orvu/samples/" + sample.path().filename().string();
    ASSERT_TRUE(package.files.count(name)) << name;
    EXPECT_TRUE(package.files.at(name) == read_file(sample.path().string())) << name;
  }
  for (const char* program : {"orvu", "orvuman"}) {
    const fs::path path = fs::path(unpacked) / "usr/bin" / program;
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    EXPECT_NE(fs::status(path).permissions() & fs::perms::others_exec, fs::perms::none);
  }
  // Nothing of the tests or the build tools goes along.
  for (const auto& [name, bytes] : package.files) {
    EXPECT_TRUE(name == "usr" || name.starts_with("usr/bin") || name.starts_with("usr/share"))
        << name;
    EXPECT_EQ(name.find("test"), std::string::npos) << name;
  }
  EXPECT_EQ(package.files.size(),
            expected.size() + 2 /* programs */ + 9 /* folders */ +
                3 /* lintian's note and its folders */ +
                static_cast<std::size_t>(std::distance(fs::directory_iterator(ORVU_SAMPLES_DIR),
                                                       fs::directory_iterator())) +
                1 /* samples folder */);
}

// make install and make uninstall, by the scripts they run, on this build tree: uninstall
// leaves the prefix as it was before, the folders that were there (with another program in
// bin/, and an empty share/man) kept, those the install made gone; a staged install
// (DESTDIR) is removed from the stage, never from the prefix itself.
TEST(Package, MakeUninstallLeavesWhatWasThereBefore) {
  BuildTreeLock lock;
  const std::string scratch = make_scratch_dir("package-uninstall");
  const std::string prefix = scratch + "/root/usr/local";
  fs::create_directories(prefix + "/bin");
  fs::create_directories(prefix + "/share/man");
  write_file(prefix + "/bin/other", "another program\n");
  const auto before = tree(scratch + "/root");
  const std::string install = PACKAGING_DIR + "/install.cmake";
  const std::string uninstall = PACKAGING_DIR + "/uninstall.cmake";
  const std::string manifest = "-DMANIFEST=" + BUILD_DIR + "/install_manifest.txt";

  const Captured installed =
      run(ORVU_CMAKE, {"-DTREE=" + BUILD_DIR, "-DPREFIX=" + prefix, "-P", install});
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  for (const char* file : {"bin/orvu", "share/man/man1/orvu.1.gz", "share/doc/orvu/README",
                           "share/bash-completion/completions/orvu"}) {
    EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
  }
  const Captured removed = run(ORVU_CMAKE, {manifest, "-P", uninstall});
  ASSERT_EQ(removed.status, 0) << removed.out << removed.err;
  const auto after = tree(scratch + "/root");
  EXPECT_EQ(names(after), names(before));
  EXPECT_TRUE(after == before);
  EXPECT_FALSE(fs::exists(BUILD_DIR + "/install_folders.txt"));

  // Staged: the lists name the files in the stage, and uninstall takes the stage away whole.
  const std::string stage = scratch + "/stage";
  const Captured staged =
      run(ORVU_CMAKE, {"-DTREE=" + BUILD_DIR, "-DPREFIX=" + prefix, "-P", install}, "",
          {"DESTDIR=" + stage});
  ASSERT_EQ(staged.status, 0) << staged.out << staged.err;
  EXPECT_TRUE(fs::exists(stage + prefix + "/bin/orvu"));
  EXPECT_FALSE(fs::exists(prefix + "/bin/orvu"));
  EXPECT_TRUE(read_file(BUILD_DIR + "/install_manifest.txt").starts_with(stage + prefix + "/"));
  write_file(prefix + "/bin/orvu", "not the stage's\n");  // a file of the same name elsewhere
  const Captured unstaged = run(ORVU_CMAKE, {manifest, "-P", uninstall});
  ASSERT_EQ(unstaged.status, 0) << unstaged.out << unstaged.err;
  EXPECT_FALSE(fs::exists(stage));
  EXPECT_EQ(read_file(prefix + "/bin/orvu"), "not the stage's\n");
}

TEST(Package, TwoPackagesOfOneCommitAreTheSameBytesDatedByTheCommit) {
  BuildTreeLock lock;
  const std::string first_dir = make_scratch_dir("package-first");
  const std::string second_dir = make_scratch_dir("package-second");
  const BuiltPackage first = build_package(first_dir);
  ASSERT_EQ(first.failure, "");
  // A second later, so that anything dated by the clock would differ.
  ::sleep(1);
  const BuiltPackage second = build_package(second_dir);
  ASSERT_EQ(second.failure, "");
  EXPECT_TRUE(read_file(first.deb) == read_file(second.deb)) << "the two packages differ";

  const SourceDate date = source_date();
  ASSERT_EQ(date.day.size(), 10u) << date.day;
  for (const char* page : {"orvu.1", "orvuman.1"}) {
    const std::string roff = read_file(BUILD_DIR + "/man/" + page);
    std::string day = date.day;
    day.replace(7, 1, "\\-").replace(4, 1, "\\-");
    EXPECT_NE(roff.find(" 1 \"" + day + "\" "), std::string::npos)
        << page << " is not dated " << date.day << ": " << roff.substr(0, 300);
  }
  // Every file of the package carries the same date.
  const Captured listing = run("/usr/bin/dpkg-deb", {"-c", first.deb}, "", {"TZ=UTC"});
  ASSERT_EQ(listing.status, 0) << listing.err;
  std::size_t lines = 0;
  for (std::size_t at = 0; at < listing.out.size(); at = listing.out.find('\n', at) + 1) {
    const std::string line = listing.out.substr(at, listing.out.find('\n', at) - at);
    EXPECT_NE(line.find(" " + date.minute + " "), std::string::npos) << line;
    ++lines;
  }
  EXPECT_EQ(lines, first.files.size());
}

// A root of its own for dpkg: its database knows, of this machine's packages, those the
// package depends on (so dpkg checks its Depends against this machine's versions), and holds
// nothing else.
struct PrivateRoot {
  std::string dir;
  std::string admin;  // dir/var/lib/dpkg
  std::string failure;
};

PrivateRoot make_private_root(const std::string& scratch, const std::string& deb) {
  PrivateRoot root{scratch + "/root", scratch + "/root/var/lib/dpkg", ""};
  fs::create_directories(root.admin + "/info");
  fs::create_directories(root.admin + "/updates");
  const Captured depends = run("/usr/bin/dpkg-deb", {"-f", deb, "Depends"});
  std::string status;
  std::string names = depends.out + ",";
  for (char& c : names) {
    if (c == '|') c = ',';
  }
  for (std::size_t at = 0, comma; (comma = names.find(',', at)) != std::string::npos;
       at = comma + 1) {
    std::string name = names.substr(at, comma - at);
    name.erase(0, name.find_first_not_of(" \n"));
    name = name.substr(0, name.find_first_of(" (:\n"));
    if (name.empty()) continue;
    const Captured stanza = run("/usr/bin/dpkg-query", {"-s", name});
    if (stanza.status != 0) continue;  // an alternative this machine does without
    status += stanza.out + "\n";
    const Captured list = run("/usr/bin/dpkg-query", {"-W", "-f=${binary:Package}", name});
    write_file(root.admin + "/info/" + list.out + ".list", "");
  }
  if (status.empty()) root.failure = "no package of the Depends field is on this machine";
  write_file(root.admin + "/status", status);
  return root;
}

TEST(Package, InstalledByDpkgIntoAPrivateRootItsPagesShowAndOrvuRunsThenPurgeLeavesNothing) {
  if (!fs::exists("/usr/bin/dpkg") || !fs::exists("/usr/bin/man")) {
    GTEST_SKIP() << "this machine has no dpkg or no man (Debian's man-db)";
  }
  BuiltPackage package;
  const std::string scratch = make_scratch_dir("package-dpkg");
  {
    BuildTreeLock lock;
    package = build_package(scratch);
  }
  ASSERT_EQ(package.failure, "");
  const PrivateRoot root = make_private_root(scratch, package.deb);
  ASSERT_EQ(root.failure, "");

  // dpkg as any user, logging beside the root instead of in the machine's log, its own
  // programs (ldconfig) found on the system's PATH; some machines leave manual pages and
  // documents out of every package they install, these must go in.
  const std::string log = scratch + "/dpkg.log";
  const std::vector<std::string> dpkg_options = {
      "--root=" + root.dir, "--force-not-root", "--log=" + log,
      "--path-include=/usr/share/man/man1/orvu*", "--path-include=/usr/share/doc/orvu/*"};
  const EnvChanges dpkg_env = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
  std::vector<std::string> install_args = dpkg_options;
  install_args.insert(install_args.end(), {"-i", package.deb});
  const Captured dpkg = run("/usr/bin/dpkg", install_args, "", dpkg_env);
  ASSERT_EQ(dpkg.status, 0) << dpkg.out << dpkg.err;
  EXPECT_EQ(dpkg.err, "");  // no dependency left unmet, no warning
  auto status_in_root = [&] {
    return run("/usr/bin/dpkg-query", {"--admindir=" + root.admin, "-W", "-f=${Status}", PACKAGE})
        .out;
  };
  EXPECT_EQ(status_in_root(), "install ok installed");
  EXPECT_NE(read_file(log).find(" status installed orvu:"), std::string::npos) << read_file(log);
  for (const auto& [name, bytes] : package.files) {
    const std::string path = root.dir + "/" + name;
    if (bytes == "/") {
      EXPECT_TRUE(fs::is_directory(path)) << path;
    } else {
      EXPECT_TRUE(fs::exists(path) && read_file(path) == bytes) << path << " not as packaged";
    }
  }

  // The pages, as `man` finds them in the installed tree for a user.
  const std::string man_path = root.dir + "/usr/share/man";
  const EnvChanges man_env = {SYSTEM_PATH, "MANWIDTH=80", "LC_ALL=C.UTF-8", "MANPATH",
                              "MANPAGER",  "PAGER",       "MANOPT"};
  const Captured where = run("/usr/bin/man", {"-M", man_path, "-w", "orvu"}, "", man_env);
  EXPECT_EQ(where.out, man_path + "/man1/orvu.1.gz\n") << where.err;
  const Captured man_orvu = run("/usr/bin/man", {"-M", man_path, "orvu"}, "", man_env);
  EXPECT_EQ(man_orvu.status, 0) << man_orvu.err;
  EXPECT_NE(man_orvu.out.find("NAME\n       orvu - export, convert"), std::string::npos)
      << man_orvu.out.substr(0, 400);
  EXPECT_NE(man_orvu.out.find("\nStarting ORVU: the command line\n"), std::string::npos);
  const Captured man_orvuman = run("/usr/bin/man", {"-M", man_path, "1", "orvuman"}, "", man_env);
  EXPECT_EQ(man_orvuman.status, 0) << man_orvuman.err;
  EXPECT_NE(man_orvuman.out.find("\nReading this manual on the screen\n"), std::string::npos)
      << man_orvuman.out.substr(0, 400);

  // orvu from PATH does on the samples just what this build's orvu does.
  const std::string installed_path = "PATH=" + root.dir + "/usr/bin:/usr/bin:/bin";
  const Captured which =
      run("/bin/sh", {"-c", "command -v orvu; command -v orvuman"}, "", {installed_path});
  EXPECT_EQ(which.out, root.dir + "/usr/bin/orvu\n" + root.dir + "/usr/bin/orvuman\n");
  const std::string by_path = scratch + "/from-path";
  const std::string by_build = scratch + "/from-build";
  for (const std::string& dir : {by_path, by_build}) {
    fs::copy(root.dir + "/usr/share/doc/orvu/samples", dir, fs::copy_options::recursive);
  }
  const Captured from_path = run("/usr/bin/env", {"orvu", "*.ORX", "a"}, by_path, {installed_path});
  const Captured from_build =
      run(std::string(ORVU_BIN_DIR) + "/orvu", {"*.ORX", "a"}, by_build, {SYSTEM_PATH});
  EXPECT_EQ(from_path.status, 0) << from_path.out << from_path.err;
  EXPECT_EQ(from_path.out, from_build.out);
  EXPECT_NE(from_path.out.find("Done!"), std::string::npos) << from_path.out;
  const auto made = tree(by_path);
  const auto made_by_build = tree(by_build);
  ASSERT_EQ(names(made), names(made_by_build));
  for (const auto& [name, bytes] : made) {
    EXPECT_TRUE(made_by_build.at(name) == bytes) << name << " differs";
  }
  EXPECT_TRUE(made.count("MATH1G1.ASC"));
  // bash-completion finds orvu's completion where the package put it, the first time orvu is
  // completed, and it offers the roster imports for a roster.
  const std::string loader = "/usr/share/bash-completion/bash_completion";
  ASSERT_TRUE(fs::exists(loader)) << "bash-completion is not installed (tools/debian-packages.txt)";
  const Captured completed = run(
      "/bin/bash",
      {"--norc", "-c",
       "source \"$0\"; __load_completion orvu 2>/dev/null || _comp_load orvu || exit 9; "
       "COMP_WORDS=(orvu DRA-1O1.ROS ''); COMP_CWORD=2; _orvu; echo \"${COMPREPLY[*]}\"",
       loader},
      by_path, {"XDG_DATA_DIRS=" + root.dir + "/usr/share", "BASH_COMPLETION_USER_DIR=" + scratch});
  EXPECT_EQ(completed.out, "p x\n") << completed.status << completed.err;
  // The package's version is the one the programs give.
  const Captured version = run("/usr/bin/env", {"orvu", "--version"}, scratch, {installed_path});
  const Captured field = run("/usr/bin/dpkg-deb", {"-f", package.deb, "Version"});
  EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1), "ORVU " + field.out);
  // orvuman from PATH starts and, without a terminal, says so.
  const Captured viewer = run("/usr/bin/env", {"orvuman"}, scratch, {installed_path});
  EXPECT_EQ(viewer.status, 1);
  EXPECT_NE(viewer.err, "");

  std::vector<std::string> purge_args = dpkg_options;
  purge_args.insert(purge_args.end(), {"--purge", PACKAGE});
  const Captured purge = run("/usr/bin/dpkg", purge_args, "", dpkg_env);
  ASSERT_EQ(purge.status, 0) << purge.out << purge.err;
  EXPECT_EQ(purge.err, "");
  const std::string status = status_in_root();
  EXPECT_TRUE(status.empty() || status.find("not-installed") != std::string::npos) << status;
  // The package's files and folders are gone, and with them the whole of usr/.
  EXPECT_FALSE(fs::exists(root.dir + "/usr"));
  EXPECT_NE(run("/usr/bin/man", {"-M", man_path, "-w", "orvu"}, "", man_env).status, 0)
      << "man still finds a page of orvu";
}

}  // namespace
}  // namespace e2e
