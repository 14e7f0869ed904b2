#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher.h"

namespace {

// Compared exactly with the text in the box, so a new wording in the launcher needs the same
// change here.
constexpr const char* kMessageText =
    "Can not find ActiveSync. Please reinstall ActiveSync and than run this installation again.";
constexpr const char* kWorkDir = "C:\\vortaxa-setup-test";
constexpr const char* kPlainManager = "C:\\vortaxa-setup-test\\manager\\CEAPPMGR.EXE";
constexpr const char* kSpacedFolder = "C:\\Program Files\\Stand In";
constexpr const char* kSpacedManager = "C:\\Program Files\\Stand In\\CEAPPMGR.EXE";
// Given an unquoted command line that begins with C:\Program Files\, CreateProcess tries
// C:\Program.exe first. A program at this path reveals missing quotes.
constexpr const char* kDecoy = "C:\\Program.exe";
constexpr const char* kRecord = "C:\\vortaxa-setup-test\\record.txt";
constexpr const char* kMarker = "C:\\vortaxa-setup-test\\marker.txt";
// The launcher's current directory. It differs from the manager's folder, so the record shows
// which of the two the manager was started in.
constexpr const char* kStartDir = "C:\\vortaxa-setup-test\\start here";
// Limits each single wait, not a whole run or test.
constexpr DWORD kTimeoutMs = 60000;
constexpr int kMessageTextId = 0xFFFF;  // the static text of a message box
constexpr int kMessageIconId = 0x440;   // its icon

// Wine maps the Linux root to drive Z:.
std::string WindowsPath(const char* unixPath) {
  std::string path = std::string("Z:") + unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The condition is tested before the clock, so it runs at least once and an immediate success
// costs no sleep. False means that it did not hold within kTimeoutMs.
template <class Condition>
bool PollUntil(Condition condition) {
  const ULONGLONG deadline = GetTickCount64() + kTimeoutMs;
  while (!condition()) {
    if (GetTickCount64() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

struct Record {
  std::string module, commandLine, directory, marker;
  std::vector<std::string> args;
};

std::vector<Record> ReadRecords() {
  std::vector<Record> records;
  HANDLE file = CreateFileA(kRecord, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return records;
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  CloseHandle(file);
  std::istringstream lines(text);
  std::string line;
  // A line with the fields m, c, d, unchecked, a and b gives the four named members and args {a,
  // b}. Tabs separate the fields, so an argument holding a tab would count as two.
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    if (fields.size() < 4) {
      ADD_FAILURE() << "malformed record: " << line;
      continue;
    }
    records.push_back({fields[0], fields[1], fields[2], fields[3],
                       std::vector<std::string>(fields.begin() + 4, fields.end())});
  }
  return records;
}

// A dialog window of process id, whatever its title, so that a wrong title
// is reported and the box still closed.
HWND FindDialog(DWORD processId) {
  // The callback is a plain function pointer and its lambda can capture nothing, so input and
  // result travel through this struct in the LPARAM.
  struct Search {
    DWORD processId;
    HWND found;
  } search = {processId, nullptr};
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* s = reinterpret_cast<Search*>(parameter);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        char className[16] = {};
        GetClassNameA(window, className, sizeof className);
        // "#32770" is the system's window class for dialogs, message boxes included. A longer
        // class name is cut to 15 characters and still can not match.
        if (owner == s->processId && std::strcmp(className, "#32770") == 0 &&
            IsWindowVisible(window)) {
          // Returning FALSE ends the enumeration at the first match, so with several dialogs the
          // topmost one is taken.
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string WindowTitle(HWND window) {
  char title[128] = {};
  GetWindowTextA(window, title, sizeof title);
  return title;
}

// The control belongs to another process, where GetWindowText does not fetch a control's text, so
// WM_GETTEXT is sent. The time limit keeps a hung launcher from blocking the test, and a missing
// control comes back as a text that no expectation matches.
std::string ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return "<no control>";
  char text[512] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                      SMTO_ABORTIFHUNG, kTimeoutMs, &length);
  return text;
}

// One run of the launcher in a job, so that every process it starts is
// counted and waited for.
struct LaunchResult {
  // Every process ended on its own; without closeMessage that also means no
  // message box was left waiting.
  bool finished = false;
  // Stays in place when the launcher could not be started, so such a run is not taken for exit
  // code 0.
  DWORD exitCode = 0xDEAD;
  DWORD processes = 0;  // the launcher and everything it started
  bool messageShown = false;
  std::string messageTitle, messageText;
};

// Starts the launcher with `tail` as its arguments and returns once the whole job is empty or a
// wait has timed out. With closeMessage it first waits for a dialog, reads it and presses Ok;
// without it, an unexpected box keeps the job busy until the timeout and leaves `finished` false.
LaunchResult RunLauncher(const std::string& tail, bool closeMessage, BOOL inheritHandles = FALSE) {
  LaunchResult result;
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association = {job, port};
  // The port is attached before a process joins the job, so the message about the last process
  // ending can not be missed.
  EXPECT_TRUE(SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation,
                                      &association, sizeof association));

  std::string commandLine = "\"" + WindowsPath(VORTAXA_SETUP_EXE) + "\"";
  // An empty tail adds not even a space, so the launcher gets nothing after its own name.
  if (!tail.empty()) commandLine += " " + tail;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // Suspended, so that the launcher is in the job before its first instruction runs. A child
  // started earlier would be outside the job, neither counted nor waited for.
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, inheritHandles,
                      CREATE_SUSPENDED, nullptr, kStartDir, &startup, &process)) {
    ADD_FAILURE() << "launcher not started: " << GetLastError();
    CloseHandle(port);
    CloseHandle(job);
    return result;
  }
  EXPECT_TRUE(AssignProcessToJobObject(job, process.hProcess));
  ResumeThread(process.hThread);

  if (closeMessage) {
    HWND box = nullptr;
    // The lambda stores the window in `box` and returns it; a null window counts as false and
    // polling goes on.
    result.messageShown = PollUntil([&] { return (box = FindDialog(process.dwProcessId)); });
    if (result.messageShown) {
      result.messageTitle = WindowTitle(box);
      result.messageText = ControlText(box, kMessageTextId);
      // Posted and not sent, so this thread does not wait while the other process closes its box.
      // IDOK has the effect of the Ok button.
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  }

  // The job reports when its last process has ended.
  DWORD message = 0;
  ULONG_PTR key = 0;
  LPOVERLAPPED data = nullptr;
  // Other job messages, such as those for a new or an ended process, are passed over. Each one
  // starts a fresh timeout.
  while (GetQueuedCompletionStatus(port, &message, &key, &data, kTimeoutMs)) {
    if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
      result.finished = true;
      break;
    }
  }
  if (!result.finished) TerminateJobObject(job, 0xDEAD);
  // Termination is not immediate; without this wait the exit code could still read STILL_ACTIVE.
  WaitForSingleObject(process.hProcess, kTimeoutMs);
  GetExitCodeProcess(process.hProcess, &result.exitCode);

  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
  if (QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                sizeof accounting, nullptr)) {
    // The total includes processes that have already ended: 1 for the launcher alone, 2 when it
    // has started the manager.
    result.processes = accounting.TotalProcesses;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(port);
  CloseHandle(job);
  return result;
}

// A null value name addresses the key's default value. With null `data` the key is created but
// gets no value. A failed ASSERT leaves only this helper, and the calling test goes on.
void SetDefaultValue(DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kAppManagerKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  if (data != nullptr) {
    EXPECT_EQ(RegSetValueExA(key, nullptr, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
  }
  RegCloseKey(key);
}

void RegisterPath(const std::string& path) {
  // The size counts the terminator, as REG_SZ data should include it.
  SetDefaultValue(REG_SZ, path.c_str(), static_cast<DWORD>(path.size() + 1));
}

void InstallStandIn(const char* target) {
  ASSERT_TRUE(CopyFileA(WindowsPath(VORTAXA_STANDIN_EXE).c_str(), target, FALSE))
      << target << ": " << GetLastError();
}

class LauncherFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The results are ignored, since the folders stay behind from earlier tests and creating them
    // again fails harmlessly.
    CreateDirectoryA(kWorkDir, nullptr);
    CreateDirectoryA("C:\\vortaxa-setup-test\\manager", nullptr);
    CreateDirectoryA(kStartDir, nullptr);
    CreateDirectoryA(kSpacedFolder, nullptr);
    // Cleaned before as well as after each test, because a run that was cut short leaves its key
    // and files behind.
    Clean();
    // RunLauncher passes no environment block, so the launcher inherits this variable from the
    // test process.
    SetEnvironmentVariableA("VORTAXA_STANDIN_RECORD", kRecord);
  }
  void TearDown() override {
    Clean();
    SetEnvironmentVariableA("VORTAXA_STANDIN_HANDLE", nullptr);
    SetEnvironmentVariableA("VORTAXA_STANDIN_MARKER", nullptr);
  }
  static void Clean() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kAppManagerKey);
    for (const char* file : {kRecord, kPlainManager, kSpacedManager, kDecoy, kMarker}) {
      DeleteFileA(file);
    }
  }
};
using launcher = LauncherFixture;

struct TailCase {
  const char* tail;
  const char* passedTail;  // what follows the quoted path
  std::vector<std::string> args;
};

// With an empty tail the manager's command line is its quoted path followed by .\install.ini. Any
// other tail must arrive unchanged, quotes included: "D:\my pkg\a.ini" /x stays as typed and
// splits into two arguments.
TEST_F(launcher, starts_manager_with_tail_or_install_ini) {
  const TailCase cases[] = {
      {"", ".\\install.ini", {".\\install.ini"}},
      {"D:\\pkg\\other.ini", "D:\\pkg\\other.ini", {"D:\\pkg\\other.ini"}},
      {"first second", "first second", {"first", "second"}},
      {"\"D:\\my pkg\\a.ini\" /x", "\"D:\\my pkg\\a.ini\" /x", {"D:\\my pkg\\a.ini", "/x"}},
  };
  InstallStandIn(kPlainManager);
  RegisterPath(kPlainManager);
  for (const TailCase& c : cases) {
    SCOPED_TRACE(std::string("tail: ") + c.tail);
    DeleteFileA(kRecord);
    const LaunchResult run = RunLauncher(c.tail, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.processes, 2u);
    const std::vector<Record> records = ReadRecords();
    ASSERT_EQ(records.size(), 1u);
    // Paths are compared without regard to case, as Windows does; the command line below must
    // match exactly.
    EXPECT_STRCASEEQ(records[0].module.c_str(), kPlainManager);
    EXPECT_EQ(records[0].commandLine, std::string("\"") + kPlainManager + "\" " + c.passedTail);
    EXPECT_STRCASEEQ(records[0].directory.c_str(), kStartDir);
    EXPECT_EQ(records[0].args, c.args);
  }
}

TEST_F(launcher, path_with_spaces_starts_right_program_with_right_argument) {
  InstallStandIn(kSpacedManager);
  InstallStandIn(kDecoy);
  RegisterPath(kSpacedManager);
  const LaunchResult run = RunLauncher("", false);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.processes, 2u);
  // The decoy records too, so one record from the registered program shows
  // it was not started.
  const std::vector<Record> records = ReadRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STRCASEEQ(records[0].module.c_str(), kSpacedManager);
  EXPECT_EQ(records[0].args, std::vector<std::string>{".\\install.ini"});
}

TEST_F(launcher, started_manager_inherits_no_handles) {
  InstallStandIn(kPlainManager);
  RegisterPath(kPlainManager);
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE marker = CreateFileA(kMarker, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inheritable, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(marker, INVALID_HANDLE_VALUE);
  SetEnvironmentVariableA("VORTAXA_STANDIN_HANDLE",
                          std::to_string(reinterpret_cast<ULONG_PTR>(marker)).c_str());
  SetEnvironmentVariableA("VORTAXA_STANDIN_MARKER", kMarker);
  // The launcher itself gets the handle, so only its own start can drop it.
  const LaunchResult run = RunLauncher("", false, TRUE);
  // Closed only after the run, so that the handle was open and inheritable when the launcher
  // started.
  CloseHandle(marker);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  const std::vector<Record> records = ReadRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].marker, "not-inherited");
}

// The registered file does not exist, as Clean has deleted it, while the decoy does. A count of 1
// shows that the launcher started neither, and `finished` shows that no box was left open.
TEST_F(launcher, missing_manager_file_starts_nothing_and_shows_nothing) {
  InstallStandIn(kDecoy);
  RegisterPath(kSpacedManager);
  const LaunchResult run = RunLauncher("", false);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.processes, 1u);
  EXPECT_TRUE(ReadRecords().empty());
}

TEST_F(launcher, unregistered_manager_shows_message) {
  // With a kPathValueBytes of 260 this is 3 + 260 characters and a terminator, 264 bytes in the
  // registry.
  const std::string tooLong = "C:\\" + std::string(kPathValueBytes, 'a');
  struct Case {
    const char* name;
    void (*prepare)(const std::string&);
  } const cases[] = {
      {"no key", [](const std::string&) {}},
      {"no default value",
       [](const std::string&) {
         // The key exists but has only a value named "Path", so the message shows that a named
         // value does not stand in for the default one.
         SetDefaultValue(REG_SZ, nullptr, 0);
         HKEY key = nullptr;
         RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAppManagerKey, 0, KEY_WRITE, &key);
         RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>("C:\\"), 4);
         RegCloseKey(key);
       }},
      {"value longer than 260 bytes", [](const std::string& path) { RegisterPath(path); }},
  };
  // A working manager is in place, so only the registry can be the reason that nothing starts.
  InstallStandIn(kPlainManager);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own key; values left by the case before would change what is tested.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kAppManagerKey);
    c.prepare(tooLong);
    const LaunchResult run = RunLauncher("D:\\pkg\\other.ini", true);
    ASSERT_TRUE(run.messageShown);
    EXPECT_EQ(run.messageTitle, "Installation");
    EXPECT_EQ(run.messageText, kMessageText);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.processes, 1u);
  }
  EXPECT_TRUE(ReadRecords().empty());
}

// The icon is compared in-process: shared icons are per process.
TEST(launcher_message, shows_error_icon) {
  // The message box blocks its caller until it is closed, so it needs a thread of its own while
  // this one looks for it.
  std::thread shower(ShowAppManagerMissing);
  HWND box = nullptr;
  const bool shown = PollUntil([&] { return (box = FindDialog(GetCurrentProcessId())); });
  HICON icon = nullptr;
  std::string title;
  if (shown) {
    title = WindowTitle(box);
    icon = reinterpret_cast<HICON>(SendDlgItemMessageA(box, kMessageIconId, STM_GETICON, 0, 0));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }
  // Joined before the ASSERT, since returning with a joinable std::thread ends the whole test
  // program.
  shower.join();
  ASSERT_TRUE(shown);
  EXPECT_EQ(title, "Installation");
  EXPECT_EQ(icon, LoadIconW(nullptr, IDI_HAND));
  // Also shows that the two icons have different handles, without which the match above would
  // prove little.
  EXPECT_NE(icon, LoadIconW(nullptr, IDI_EXCLAMATION));
}

// Values that fill the buffer, or are not text, must still come back
// terminated; Wine terminates REG_SZ itself, so binary and numbers show it.
TEST(launcher_registry, value_is_terminated_whatever_its_type_and_size) {
  constexpr const char* kTestKey = "Software\\VortaxaSetupTest";
  const std::string full(kPathValueBytes, 'A');
  const std::string over(kPathValueBytes + 1, 'A');
  // Stored low byte first: 41 42 43 44, read as the text "ABCD".
  const DWORD number = 0x44434241;  // "ABCD" without a zero byte
  struct Case {
    const char* name;
    DWORD type;
    const void* data;
    DWORD size;
    bool found;
    std::string path;
  } const cases[] = {
      {"260 bytes, no terminator", REG_BINARY, full.data(), kPathValueBytes, true, full},
      {"261 bytes", REG_BINARY, over.data(), kPathValueBytes + 1, false, ""},
      {"number", REG_DWORD, &number, sizeof number, true, "ABCD"},
      {"empty", REG_BINARY, "", 0, true, ""},
      {"no value", REG_NONE, nullptr, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    if (c.data != nullptr) {
      RegSetValueExA(key, nullptr, 0, c.type, static_cast<const BYTE*>(c.data), c.size);
    }
    RegCloseKey(key);
    PathBuffer path;
    // Filled with a non-zero byte, so any terminator found later was put there by
    // ReadAppManagerPath.
    std::memset(path, 'X', sizeof path);
    EXPECT_EQ(ReadAppManagerPath(HKEY_CURRENT_USER, kTestKey, path), c.found);
    // Has to stop the test here, as building a string from an unterminated buffer would read past
    // its end.
    ASSERT_NE(std::memchr(path, '\0', sizeof path), nullptr);
    EXPECT_EQ(std::string(path), c.path);
  }
  RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
  // With the key gone altogether the answer is false too.
  PathBuffer path;
  EXPECT_FALSE(ReadAppManagerPath(HKEY_CURRENT_USER, kTestKey, path));
}

}  // namespace
