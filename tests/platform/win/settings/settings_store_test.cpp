/*
 * Checks the settings store that keeps registry-style keys as text files: each key path, split at
 * backslashes, becomes folders below the configuration folder, ending in a .conf file of
 * name=value lines. Every test gets a fresh temporary folder that XDG_CONFIG_HOME points at. Reads
 * go through a helper that also checks that a failed read leaves its output alone. A file listing
 * lets tests show that failed, interrupted or concurrent writes keep the stored values and leave
 * no temporaries. Further tests cover stale temporaries, damaged files, refused key paths and the
 * fallback to the home folder.
 */
#include "platform/win/settings/settings_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using win::ReadRegistryString;
using win::WriteRegistryString;

constexpr const char* kKey = "Software\\Velk Video Converter";

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
 public:
  // The old value is taken before the change so the destructor can put it back; an empty old_
  // means the variable was unset and is unset again.
  ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnvironment() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, not a copy, so the name must outlive the object; every caller here
  // passes a literal.
  const char* name_;
  std::optional<std::string> old_;
};

// Makes writes past `bytes` fail with EFBIG, as a full disk would, even for
// root.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored first because a write past the soft limit would otherwise send that signal
  // and end the test process; with it ignored, the write fails with EFBIG instead. Only the soft
  // limit is lowered, so the hard limit still allows the destructor to raise it back.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_limit_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Both saved values are restored when the scope ends, so a limit set in one test never reaches
  // later writes.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_limit_{};
  sighandler_t old_handler_;
};

class SettingsStoreTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so temp_ exists before config_ takes its path, and
  // XDG_CONFIG_HOME points at config_ before any test body runs; reordering the fields would break
  // this.
  SettingsStoreTest() : config_(temp_.Path() / "config"), xdg_("XDG_CONFIG_HOME", config_.string()) {}

  // The file kKey maps to: each backslash-separated part becomes one path component, and the last
  // part gains .conf.
  fs::path KeyFile() const { return config_ / "velk" / "Software" / "Velk Video Converter.conf"; }

  // Every file below the temporary folder, relative to it.
  std::vector<std::string> AllFiles() const {
    std::vector<std::string> files;
    // Folders are skipped, so a folder the store created but left empty does not count; only files
    // are compared with the expected key file.
    for (const auto& entry : fs::recursive_directory_iterator(temp_.Path()))
      if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), temp_.Path()).string());
    return files;
  }

  static std::string ReadText(const fs::path& path) {
    // Reads the whole file so tests can compare the exact bytes the store wrote.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::optional<std::string> Read(const std::string& name, const std::string& key = kKey) {
    // Starting from a known value lets a failed read be checked for leaving its output untouched;
    // every test then treats nullopt as "not read".
    std::string value = "untouched";
    if (!ReadRegistryString(key, name, value)) {
      EXPECT_EQ(value, "untouched") << "a failed read changed its output";
      return std::nullopt;
    }
    return value;
  }

  TempFolder temp_;
  fs::path config_;
  ScopedEnvironment xdg_;
};

TEST_F(SettingsStoreTest, ValuesComeBackByteForByte) {
  // Each pair is a name, then a value. Together they cover what a line-based format must escape or
  // keep: line ends, backslashes, an embedded NUL (kept by the s suffix), control and multi-byte
  // bytes, surrounding spaces, an '=' and a newline in a name, and the empty name, which stands
  // for the key's default value.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SavePath", "/home/user/Videos/Velk Video Converter"},
      {"Empty", ""},
      {"Home page", "http://www.example.com/a=b?c=d"},
      {"Lines", "one\ntwo\r\nthree\n"},
      {"Escapes", "back\\slash \\n not a newline \\x41\t"},
      {"Zero", "before\0after"s},
      {"Control", "\x01\x1f\x7f"},
      {"Utf8", "Gr\xc3\xb6\xc3\x9f" "e"},
      {"  Spaces  ", "  kept  "},
      {"name=with=equals", "value"},
      {"new\nline name", "v"},
      {"", "the key's default value"},
  };
  // All values are written before any is read, so each read also shows that later writes to the
  // same key kept the earlier values.
  for (const auto& [name, value] : cases) ASSERT_EQ(WriteRegistryString(kKey, value, name), 1) << name;
  for (const auto& [name, value] : cases) EXPECT_EQ(Read(name), value) << name;
}

TEST_F(SettingsStoreTest, KeyIsOnePlainTextFileBelowTheConfigFolder) {
  // A subkey is not stored as lines in its parent's file: it gets a file of its own, in a folder
  // named after the parent's file without .conf.
  ASSERT_EQ(WriteRegistryString(kKey, "3", "CurrentFormat"), 1);
  ASSERT_EQ(WriteRegistryString("Software\\Velk Video Converter\\General", "1", "ShutDown"), 1);
  EXPECT_EQ(ReadText(KeyFile()), "CurrentFormat=3\n");
  EXPECT_EQ(ReadText(config_ / "velk/Software/Velk Video Converter/General.conf"), "ShutDown=1\n");
  // Keys are separate: a subkey's value is not its parent's.
  EXPECT_EQ(Read("ShutDown"), std::nullopt);
}

// A read before anything is stored, a name missing from an existing key, and a key never written
// all fail the same way.
TEST_F(SettingsStoreTest, MissingKeysAndValuesAreNotRead) {
  EXPECT_EQ(Read("Version"), std::nullopt);
  ASSERT_EQ(WriteRegistryString(kKey, "5.4.2", "Version"), 1);
  EXPECT_EQ(Read("Help"), std::nullopt);
  EXPECT_EQ(Read("Version", "Software\\Velk DVD Ripper"), std::nullopt);
}

TEST_F(SettingsStoreTest, OverwritingAValueKeepsTheOthersAndIgnoresNameCase) {
  WriteRegistryString(kKey, "0", "CurrentFormat");
  WriteRegistryString(kKey, "0", "CurrentProfile");
  // Names match without regard to case, so this write replaces CurrentFormat's value in place
  // instead of adding a line.
  ASSERT_EQ(WriteRegistryString(kKey, "7", "currentformat"), 1);
  EXPECT_EQ(Read("CurrentFormat"), "7");
  EXPECT_EQ(Read("CURRENTFORMAT"), "7");
  EXPECT_EQ(Read("CurrentProfile"), "0");
  // Still one line per value, under the name as first written.
  EXPECT_EQ(ReadText(KeyFile()), "CurrentFormat=7\nCurrentProfile=0\n");
}

TEST_F(SettingsStoreTest, ValueMustFitTheReadBuffer) {
  // With capacity N, a value of N-1 characters reads back and one of N does not. The longer write
  // still reports success; only the read refuses it. If N were 8, seven a's would read back and
  // eight b's would not.
  const std::string longest(win::kRegistryValueCapacity - 1, 'a');
  const std::string too_long(win::kRegistryValueCapacity, 'b');
  ASSERT_EQ(WriteRegistryString(kKey, longest, "Fits"), 1);
  ASSERT_EQ(WriteRegistryString(kKey, too_long, "TooLong"), 1);
  EXPECT_EQ(Read("Fits"), longest);
  EXPECT_EQ(Read("TooLong"), std::nullopt);
}

TEST_F(SettingsStoreTest, WritesLeaveNoTemporaryFiles) {
  // Twenty rewrites of one value leave only the key file, so no write's temporary outlives it, and
  // the last value written, "19", is what is read.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(WriteRegistryString(kKey, std::to_string(i), "Counter"), 1);
  EXPECT_THAT(AllFiles(), ElementsAre("config/velk/Software/Velk Video Converter.conf"));
  EXPECT_EQ(Read("Counter"), "19");
}

TEST_F(SettingsStoreTest, FailedWriteKeepsTheStoredValuesAndLeavesNothingBehind) {
  ASSERT_EQ(WriteRegistryString(kKey, "/home/user/Videos", "SavePath"), 1);
  const std::string before = ReadText(KeyFile());
  {
    // The limit sits 16 bytes past the current file size, so rewriting with a 4096-byte value
    // fails partway, as on a full disk. The write must then return 0, keeping the old file and
    // leaving no temporary. The scope ends the limit before the checks.
    FileSizeLimit limit(before.size() + 16);
    EXPECT_EQ(WriteRegistryString(kKey, std::string(4096, 'x'), "SavePath"), 0);
  }
  EXPECT_EQ(Read("SavePath"), "/home/user/Videos");
  EXPECT_EQ(ReadText(KeyFile()), before);
  EXPECT_THAT(AllFiles(), ElementsAre("config/velk/Software/Velk Video Converter.conf"));
}

TEST_F(SettingsStoreTest, TemporariesOfInterruptedWritesGoWhenTheStoreIsNextOpened) {
  // The store as an earlier run left it: this process has not opened it.
  temp_.Write("config/velk/Software/Velk Video Converter.conf", "Kept=1\n");
  temp_.Write("config/velk/Software/Zennard/General.conf", "Kept=1\n");
  // What writes killed half way leave: the store's temporary names, beside
  // the key they were for, and in another key's folder.
  const fs::path folder = KeyFile().parent_path();
  // These three follow the store's temporary naming: a leading dot, a key file's name, then .tmp-
  // and six characters.
  temp_.Write("config/velk/Software/.Velk Video Converter.conf.tmp-a1B2c3", "half");
  temp_.Write("config/velk/Software/.Other Key.conf.tmp-ZZ9zz9", "half");
  temp_.Write("config/velk/Software/Zennard/.General.conf.tmp-000000", "half");
  // Names that only look alike are not the store's; they stay.
  const std::vector<std::string> foreign = {".notes.txt.tmp-a1B2c3", "Other.conf.tmp-a1B2c3",
                                            ".Velk Video Converter.conf.tmp-a1B2", ".x.conf.tmp-a1B2c3~"};
  for (const std::string& name : foreign) temp_.Write("config/velk/Software/" + name, "mine");
  // A write still at work holds its temporary file locked: it stays too.
  const std::string live = temp_.Write("config/velk/Software/.Live.conf.tmp-Q1w2E3", "writing");
  // The exclusive flock stands for a writer still at work, so this descriptor stays open until
  // after the checks.
  const int writer = ::open(live.c_str(), O_RDONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  // Opening one key removes stale temporaries in that key's folder, including those named for keys
  // not opened; the subfolder's temporary stays until a key in it is opened.
  EXPECT_EQ(Read("Kept"), "1");  // opens the first key
  EXPECT_FALSE(fs::exists(folder / ".Velk Video Converter.conf.tmp-a1B2c3"));
  EXPECT_FALSE(fs::exists(folder / ".Other Key.conf.tmp-ZZ9zz9"));
  EXPECT_TRUE(fs::exists(folder / "Zennard" / ".General.conf.tmp-000000")) << "not opened yet";
  for (const std::string& name : foreign) EXPECT_TRUE(fs::exists(folder / name)) << name;
  EXPECT_TRUE(fs::exists(live));
  ::close(writer);

  // Writing to the subkey opens its folder, which removes that temporary, and the write replaces
  // the old value, so "2" is read back.
  EXPECT_EQ(WriteRegistryString("Software\\Zennard\\General", "2", "Kept"), 1);
  EXPECT_FALSE(fs::exists(folder / "Zennard" / ".General.conf.tmp-000000"));
  EXPECT_EQ(Read("Kept", "Software\\Zennard\\General"), "2");
}

TEST_F(SettingsStoreTest, WritersKilledMidWriteLeaveNothingTheNextOpeningKeeps) {
  // Other processes write the store and are killed; this one opens it after.
  for (int kill = 0; kill < 10; ++kill) {
    // The pipe lets the child report its first finished write, so no kill comes before the key
    // file exists.
    int written[2];
    ASSERT_EQ(pipe(written), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never leaves this loop: it writes new values until SIGKILL ends it. It reports
    // only once, and exits at once if the report cannot be sent.
    if (child == 0) {
      close(written[0]);
      bool told = false;
      for (int i = 0;; ++i) {
        // Once one write has finished, the store exists whenever the kill comes.
        if (WriteRegistryString(kKey, std::to_string(i), "Counter") == 1 && !told) {
          const char done = 1;
          if (write(written[1], &done, 1) != 1) _exit(1);
          close(written[1]);
          told = true;
        }
      }
    }
    close(written[1]);
    // A loaded machine may take long to start the child: its first write
    // is waited for, however late.
    pollfd first{written[0], POLLIN, 0};
    // Waits up to 60000 ms for the report. On a timeout or a closed pipe, the child is killed and
    // reaped before the test fails, so no writer is left running.
    const int ready = poll(&first, 1, 60000);
    char done = 0;
    const bool wrote = ready == 1 && read(written[0], &done, 1) == 1;
    close(written[0]);
    if (!wrote) {
      ::kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      FAIL() << "the writer finished no write within a minute";
    }
    // Then let it write on for a moment, killed at a different point each time.
    usleep(static_cast<useconds_t>(kill * 700));
    ::kill(child, SIGKILL);
    // Each kill came after 700 microseconds more than the last, from 0 to 6300, so the ten kills
    // land at different points of a write; round 3, for one, waited 2100.
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
  }
  // The first read after all the kills opens the store; it must find a whole key file and remove
  // every temporary the killed writers left.
  ASSERT_TRUE(Read("Counter").has_value());  // the store is whole, and now opened
  EXPECT_THAT(AllFiles(), ElementsAre("config/velk/Software/Velk Video Converter.conf"));
}

TEST_F(SettingsStoreTest, KeyThatCannotBeCreatedIsNotWritten) {
  // A file stands where the key's folder would have to be.
  fs::create_directories(config_ / "velk");
  // A plain file named Software makes creating the key's folder fail, so the write returns 0 and
  // nothing can be read back.
  temp_.Write("config/velk/Software", "not a folder");
  EXPECT_EQ(WriteRegistryString(kKey, "1", "ShutDown"), 0);
  EXPECT_EQ(Read("ShutDown"), std::nullopt);
}

TEST_F(SettingsStoreTest, DamagedFileYieldsWhatIsIntactAndHealsOnWrite) {
  fs::create_directories(KeyFile().parent_path());
  // The file mixes good lines with a line lacking '=', a value with an unknown escape, a line of
  // raw bytes, a CRLF line and a last line cut off without a newline.
  temp_.Write(fs::relative(KeyFile(), temp_.Path()).string(),
              "Version=5.4.2\n"
              "garbage without a separator\n"
              "Broken=\\q\n"
              "\x00\xff\xfe\x01=\\x4\n"
              "ShutDown=1\r\n"
              "Truncat"s);
  // Each line that parses on its own is read: the CR of the CRLF line is not part of the value,
  // and the bad escape makes Broken unreadable rather than wrong.
  EXPECT_EQ(Read("Version"), "5.4.2");
  EXPECT_EQ(Read("ShutDown"), "1");
  EXPECT_EQ(Read("Broken"), std::nullopt);

  // A write rewrites the file from what could be parsed, so only the two intact values stay ahead
  // of the new one, and every damaged line is dropped.
  ASSERT_EQ(WriteRegistryString(kKey, "0", "IfFirstRun"), 1);
  EXPECT_EQ(ReadText(KeyFile()), "Version=5.4.2\nShutDown=1\nIfFirstRun=0\n");
}

TEST_F(SettingsStoreTest, KeyFileThatCannotBeReadIsNeitherReadNorReplaced) {
  // A folder at the key file's path can be neither read nor replaced: the write returns 0 and the
  // folder is left as it was.
  fs::create_directories(KeyFile());  // a folder where the file should be
  EXPECT_EQ(Read("Version"), std::nullopt);
  EXPECT_EQ(WriteRegistryString(kKey, "5.4.2", "Version"), 0);
  EXPECT_TRUE(fs::is_directory(KeyFile()));
}

TEST_F(SettingsStoreTest, KeyPathsThatCouldLeaveTheStoreAreRefused) {
  // Each key is empty, uses . or .. parts, starts, ends or doubles a backslash, uses forward
  // slashes or an absolute path, or holds a NUL (kept by the s suffix).
  const std::vector<std::string> hostile = {
      "",
      "..",
      ".",
      "..\\escaped",
      "Software\\..\\..\\..\\escaped",
      "Software\\.\\escaped",
      "\\Software\\escaped",
      "Software\\",
      "Software\\\\escaped",
      "Software/../../../escaped",
      "/tmp/escaped",
      "Software\0\\escaped"s,
  };
  for (const std::string& key : hostile) {
    SCOPED_TRACE(key);
    EXPECT_EQ(WriteRegistryString(key, "x", "Value"), 0);
    EXPECT_EQ(Read("Value", key), std::nullopt);
  }
  // Refused writes create nothing at all, not even the configuration folder, and the absolute key
  // did not reach /tmp either.
  EXPECT_THAT(AllFiles(), IsEmpty());
  EXPECT_FALSE(fs::exists(fs::path("/tmp/escaped.conf")));
}

TEST_F(SettingsStoreTest, WithoutAnAbsoluteConfigFolderTheHomeFolderIsUsed) {
  // HOME points into the temporary folder, so the fallback never writes to the real home folder.
  ScopedEnvironment home("HOME", (temp_.Path() / "home").string());
  // XDG_CONFIG_HOME is unset, empty or relative in turn, and each case must fall back to
  // $HOME/.config.
  for (const std::optional<std::string>& config : {std::optional<std::string>(), std::optional<std::string>(""),
                                                   std::optional<std::string>("relative/config")}) {
    SCOPED_TRACE(config.value_or("(unset)"));
    ScopedEnvironment xdg("XDG_CONFIG_HOME", config);
    ASSERT_EQ(WriteRegistryString(kKey, "1", "IfFirstRun"), 1);
    EXPECT_TRUE(fs::exists(temp_.Path() / "home/.config/velk/Software/Velk Video Converter.conf"));
    // The home folder is removed after each case, so the next existence check sees only that
    // case's file.
    fs::remove_all(temp_.Path() / "home");
  }
}

TEST_F(SettingsStoreTest, ConcurrentWritersLoseNothingAndReadersNeverMissAValue) {
  constexpr int kWriters = 6;
  constexpr int kValuesEach = 40;
  // Version is stored before the threads start, so every read during the run must find it; a read
  // that fails or returns another value while other threads rewrite the file counts as missed.
  ASSERT_EQ(WriteRegistryString(kKey, "5.4.2", "Version"), 1);
  std::atomic<bool> writing{true};
  std::atomic<int> missed{0};
  std::thread reader([&] {
    while (writing) {
      std::string value;
      if (!ReadRegistryString(kKey, "Version", value) || value != "5.4.2") ++missed;
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // Each writer stores 40 values under names of its own, with value w*1000+i: writer 2's fifth
    // index stores "2005" under "Value 2.5". Six writers give 240 names, and all must be present
    // afterwards, so no write may lose another's.
    writers.emplace_back([w] {
      for (int i = 0; i < kValuesEach; ++i)
        WriteRegistryString(kKey, std::to_string(w * 1000 + i),
                            "Value " + std::to_string(w) + "." + std::to_string(i));
    });
  }
  for (auto& writer : writers) writer.join();
  // The reader stops only once every writer has joined, so it spans the whole run.
  writing = false;
  reader.join();

  EXPECT_EQ(missed.load(), 0);
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kValuesEach; ++i)
      EXPECT_EQ(Read("Value " + std::to_string(w) + "." + std::to_string(i)), std::to_string(w * 1000 + i));
}

}  // namespace
