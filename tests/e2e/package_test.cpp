// Installing ORVU as a school's IT person would: the Debian package that CPack builds from this
// build, and `cmake --install` into a folder of one's choosing, which must give the same files.
// As root, the package is installed on this machine with dpkg, `man orvu` shows its page, `orvu`
// runs from PATH on the samples, and dpkg removes it again, leaving nothing behind. The package
// is always removed, also when a check fails; a machine on which orvu is installed already is
// left alone.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string BUILD_DIR = ORVU_BUILD_DIR;
const std::string PACKAGE = "orvu";
// The PATH of an ordinary shell, without this build's folders.
const std::string SYSTEM_PATH = "PATH=/usr/local/bin:/usr/bin:/bin";

Captured run(const std::string& program, const std::vector<std::string>& args,
             const std::string& dir = "", const EnvChanges& env = {}) {
  return run_captured(program, args, dir, "", env, 180);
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

// The package CPack builds from this build, unpacked beside it.
struct BuiltPackage {
  std::string deb;                            // the .deb file
  std::map<std::string, std::string> files;   // what it installs, by path from /
  std::string failure;                        // why it could not be built
};

BuiltPackage build_package(const std::string& scratch) {
  BuiltPackage built;
  const Captured cpack =
      run(ORVU_CPACK, {"-G", "DEB", "--config", BUILD_DIR + "/CPackConfig.cmake", "-B",
                       scratch + "/deb"});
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
  const Captured unpacked = run("/usr/bin/dpkg-deb", {"-x", built.deb, scratch + "/root"});
  if (unpacked.status != 0) {
    built.failure = "dpkg-deb -x failed: " + unpacked.err;
    return built;
  }
  built.files = tree(scratch + "/root");
  return built;
}

// One packaging test at a time on this machine, whichever build tree runs it: two never
// build from one tree at once, and only one ever installs.
class MachineLock {
 public:
  MachineLock() : fd_(::open("/tmp/orvu-package-test.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~MachineLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;

 private:
  int fd_;
};

TEST(Package, DebianPackageAndCmakeInstallGiveTheSameFiles) {
  MachineLock lock;
  const std::string scratch = make_scratch_dir("package-files");
  const BuiltPackage package = build_package(scratch);
  ASSERT_EQ(package.failure, "");

  const Captured fields = run("/usr/bin/dpkg-deb", {"-f", package.deb, "Package", "Version",
                                                    "Section", "Depends", "Description"});
  ASSERT_EQ(fields.status, 0) << fields.err;
  EXPECT_NE(fields.out.find("Package: orvu\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Version: 1.00\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Section: education\n"), std::string::npos) << fields.out;
  // The libraries the programs link, found from the programs themselves.
  EXPECT_NE(fields.out.find("libc6 (>= "), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("libstdc++6 (>= "), std::string::npos) << fields.out;
  // A summary line, then the long description (not the summary once more).
  EXPECT_NE(fields.out.find("Description: course file tools for the Orvell gradebook, with a "
                            "full-screen manual\n ORVU exports"),
            std::string::npos)
      << fields.out;

  const Captured install = run(ORVU_CMAKE, {"--install", BUILD_DIR, "--prefix",
                                            scratch + "/prefix/usr", "--strip"});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const auto installed = tree(scratch + "/prefix");
  ASSERT_EQ(names(installed), names(package.files));
  for (const auto& [name, bytes] : package.files) {
    EXPECT_TRUE(installed.at(name) == bytes) << name << " differs";
  }

  // What is there, and that it is this build's and this tree's.
  const std::map<std::string, std::string> expected = {
      {"usr/share/man/man1/orvu.1", read_file(BUILD_DIR + "/man/orvu.1")},
      {"usr/share/man/man1/orvuman.1", read_file(BUILD_DIR + "/man/orvuman.1")},
      {"usr/share/doc/orvu/README.md", read_file(ORVU_README)},
  };
  for (const auto& [name, bytes] : expected) {
    ASSERT_TRUE(package.files.count(name)) << name;
    EXPECT_TRUE(package.files.at(name) == bytes) << name << " is not the build's";
  }
  for (const auto& sample : fs::directory_iterator(ORVU_SAMPLES_DIR)) {
    const std::string name = "usr/share/doc/orvu/samples/" + sample.path().filename().string();
    ASSERT_TRUE(package.files.count(name)) << name;
    EXPECT_TRUE(package.files.at(name) == read_file(sample.path().string())) << name;
  }
  for (const char* program : {"orvu", "orvuman"}) {
    const fs::path path = fs::path(scratch) / "root/usr/bin" / program;
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    EXPECT_NE(fs::status(path).permissions() & fs::perms::others_exec, fs::perms::none);
  }
  // Nothing of the tests or the build tools goes along.
  for (const auto& [name, bytes] : package.files) {
    EXPECT_TRUE(name == "usr" || name.starts_with("usr/bin") || name.starts_with("usr/share"))
        << name;
    EXPECT_EQ(name.find("test"), std::string::npos) << name;
  }
  EXPECT_EQ(package.files.size(), expected.size() + 2 /* programs */ + 7 /* folders */ +
                                      static_cast<std::size_t>(std::distance(
                                          fs::directory_iterator(ORVU_SAMPLES_DIR),
                                          fs::directory_iterator())) +
                                      1 /* samples folder */);
}

// Marks, for as long as the test's package is on the machine, that this test installed it; a
// run stopped half-way (killed at its time limit, say) leaves the mark, and the next run
// removes the package it left.
const char* const INSTALLED_MARK = "/var/tmp/orvu-package-test.installed";

// Runs dpkg --purge when it goes out of scope while armed, so that the package never stays on
// the machine after this test, whichever check fails.
class Installed {
 public:
  ~Installed() {
    if (armed_) purge();
  }
  void arm() {
    write_file(INSTALLED_MARK, "the package orvu, installed by tests/e2e/package_test.cpp\n");
    armed_ = true;
  }
  // dpkg's result; the mark goes once the package has.
  static Captured purge() {
    Captured purged = run("/usr/bin/dpkg", {"--purge", PACKAGE});
    if (purged.status == 0) fs::remove(INSTALLED_MARK);
    return purged;
  }
  void disarm() { armed_ = false; }

 private:
  bool armed_ = false;
};

bool package_installed() {
  const Captured status = run("/usr/bin/dpkg-query", {"-W", "-f=${Status}", PACKAGE});
  return status.status == 0 && status.out.find(" installed") != std::string::npos;
}

TEST(Package, InstalledWithDpkgItsPagesShowAndOrvuRunsThenPurgeLeavesNothing) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "installing the package with dpkg needs root; run the tests as root to "
                    "check the installed package";
  }
  if (!fs::exists("/usr/bin/dpkg") || !fs::exists("/usr/bin/man")) {
    GTEST_SKIP() << "this machine has no dpkg or no man (Debian's man-db)";
  }
  MachineLock lock;
  const std::string scratch = make_scratch_dir("package-dpkg");
  const BuiltPackage package = build_package(scratch);
  ASSERT_EQ(package.failure, "");

  if (fs::exists(INSTALLED_MARK) && package_installed()) {
    const Captured left = Installed::purge();
    ASSERT_EQ(left.status, 0) << "the package a stopped run left: " << left.out << left.err;
  }
  if (package_installed()) {
    GTEST_SKIP() << "the package orvu is installed on this machine; this test leaves it alone";
  }
  for (const auto& [name, bytes] : package.files) {
    if (bytes != "/" && fs::exists("/" + name)) {
      GTEST_SKIP() << "/" << name << " exists already; this test would overwrite it";
    }
  }

  Installed installed;
  installed.arm();
  // Some machines leave manual pages and documents out of every package they install; these
  // must go in.
  const Captured dpkg = run("/usr/bin/dpkg", {"--path-include=/usr/share/man/man1/orvu*",
                                              "--path-include=/usr/share/doc/orvu/*", "-i",
                                              package.deb});
  ASSERT_EQ(dpkg.status, 0) << dpkg.out << dpkg.err;
  ASSERT_TRUE(package_installed());
  for (const auto& [name, bytes] : package.files) {
    const std::string path = "/" + name;
    if (bytes == "/") {
      EXPECT_TRUE(fs::is_directory(path)) << path;
    } else {
      EXPECT_TRUE(fs::exists(path) && read_file(path) == bytes) << path << " not as packaged";
    }
  }

  // The pages, as `man` finds them for a user.
  const EnvChanges man_env = {SYSTEM_PATH, "MANWIDTH=80", "LC_ALL=C.UTF-8", "MANPATH",
                              "MANPAGER", "PAGER", "MANOPT"};
  const Captured man_orvu = run("/usr/bin/man", {"orvu"}, "", man_env);
  EXPECT_EQ(man_orvu.status, 0) << man_orvu.err;
  EXPECT_NE(man_orvu.out.find("NAME\n       orvu - export, convert"), std::string::npos)
      << man_orvu.out.substr(0, 400);
  EXPECT_NE(man_orvu.out.find("\nStarting ORVU: the command line\n"), std::string::npos);
  const Captured man_orvuman = run("/usr/bin/man", {"1", "orvuman"}, "", man_env);
  EXPECT_EQ(man_orvuman.status, 0) << man_orvuman.err;
  EXPECT_NE(man_orvuman.out.find("\nReading this manual on the screen\n"), std::string::npos)
      << man_orvuman.out.substr(0, 400);

  // orvu from PATH does on the samples just what this build's orvu does.
  const Captured which = run("/bin/sh", {"-c", "command -v orvu; command -v orvuman"}, "", {SYSTEM_PATH});
  EXPECT_EQ(which.out, "/usr/bin/orvu\n/usr/bin/orvuman\n");
  const std::string by_path = scratch + "/from-path";
  const std::string by_build = scratch + "/from-build";
  for (const std::string& dir : {by_path, by_build}) {
    fs::copy(ORVU_SAMPLES_DIR, dir, fs::copy_options::recursive);
  }
  const Captured from_path = run("/usr/bin/env", {"orvu", "*.ORX", "a"}, by_path, {SYSTEM_PATH});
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
  // The package's version is the one the programs give.
  const Captured version = run("/usr/bin/env", {"orvu", "--version"}, scratch, {SYSTEM_PATH});
  const Captured field = run("/usr/bin/dpkg-query", {"-W", "-f=${Version}", PACKAGE});
  EXPECT_EQ(version.out, "ORVU " + field.out + "\n");
  // orvuman from PATH starts and, without a terminal, says so.
  const Captured viewer = run("/usr/bin/env", {"orvuman"}, scratch, {SYSTEM_PATH});
  EXPECT_EQ(viewer.status, 1);
  EXPECT_NE(viewer.err, "");

  const Captured purge = Installed::purge();
  ASSERT_EQ(purge.status, 0) << purge.out << purge.err;
  installed.disarm();
  EXPECT_FALSE(fs::exists(INSTALLED_MARK));
  EXPECT_FALSE(package_installed());
  const Captured status = run("/usr/bin/dpkg-query", {"-W", "-f=${Status}", PACKAGE});
  EXPECT_TRUE(status.status != 0 || status.out.find("not-installed") != std::string::npos)
      << status.out;
  for (const auto& [name, bytes] : package.files) {
    // The package's own files and folders are gone; the system's folders stay.
    if (bytes != "/" || name.starts_with("usr/share/doc/orvu")) {
      EXPECT_FALSE(fs::exists("/" + name)) << "/" << name << " left behind";
    }
  }
  EXPECT_NE(run("/usr/bin/man", {"-w", "orvu"}, "", man_env).status, 0)
      << "man still finds a page of orvu";
}

}  // namespace
}  // namespace e2e
