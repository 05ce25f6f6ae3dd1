// Failing the service calls of a typical two-picture run in turn, with each
// failure the call can meet: every run must end with the right report line
// and status, every channel closed, and every byte written before the
// failure still in its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "base/error_codes.h"
#include "base/message_catalog.h"
#include "buffers/file_buffers.h"
#include "run/fault_location.h"
#include "support/channel_helpers.h"
#include "support/test_platform.h"

using namespace testworld;

namespace {

using platform::FailureKind;
using Bytes = std::vector<uint8_t>;

struct Failure {
  const char* what;
  platform::Result result;
  uint16_t extendedError;
};

platform::Result onDisk(FailureKind kind) {
  return {0, 0, {true, kind, true, false}};
}
platform::Result onDevice(FailureKind kind) {
  return {0, 0, {true, kind, false, true}};
}

// What each service can meet.
const std::map<std::string, std::vector<Failure>> failuresOf = {
    {"openFile",
     {{"file not found", refusal(2), 2},
      {"path not found", refusal(3), 3},
      {"no handle left", refusal(4), 4},
      {"access denied", refusal(5), 5},
      {"sharing violation", refusal(5), 0x20},
      {"drive not ready", onDisk(FailureKind::NotReady), 0},
      {"no such unit", onDisk(FailureKind::UnknownUnit), 0},
      {"general failure", onDisk(FailureKind::GeneralFailure), 0}}},
    {"createFile",
     {{"directory full", refusal(5), 0x52},
      {"access denied", refusal(5), 5},
      {"file not found", refusal(2), 2},
      {"path not found", refusal(3), 3},
      {"write-protected", onDisk(FailureKind::WriteProtect), 0},
      {"drive not ready", onDisk(FailureKind::NotReady), 0}}},
    {"closeFile",
     {{"invalid handle", refusal(6), 6},
      {"sharing violation", refusal(0x20), 0x20},
      {"general failure", onDisk(FailureKind::GeneralFailure), 0},
      {"write fault", onDisk(FailureKind::WriteFault), 0}}},
    {"movePointer",
     {{"invalid function", refusal(1), 1}, {"seek error", onDisk(FailureKind::SeekError), 0}}},
    {"readFile",
     {{"access denied", refusal(5), 5},
      {"sharing violation", refusal(0x20), 0x20},
      {"lock violation", refusal(0x21), 0x21},
      {"read fault", onDisk(FailureKind::ReadFault), 0},
      {"CRC error", onDisk(FailureKind::CrcError), 0},
      {"drive not ready", onDisk(FailureKind::NotReady), 0},
      {"unknown medium", onDisk(FailureKind::UnknownMedia), 0},
      {"lock violation reported", onDisk(FailureKind::GeneralFailure), 0x21}}},
    {"writeFile",
     {{"disk full", {0, 0, {}}, 0},
      {"access denied", refusal(5), 5},
      {"sharing violation", refusal(0x20), 0x20},
      {"write-protected", onDisk(FailureKind::WriteProtect), 0},
      {"write fault", onDisk(FailureKind::WriteFault), 0},
      {"drive not ready", onDisk(FailureKind::NotReady), 0},
      {"out of paper", onDevice(FailureKind::OutOfPaper), 0}}},
    {"deviceInformation",
     {{"invalid handle", refusal(6), 6},
      {"general failure", onDisk(FailureKind::GeneralFailure), 0}}},
};

// The code a device failure must give, row by row of its table.
int deviceFailureCode(const platform::DeviceFailure& f, uint16_t extendedError) {
  if (extendedError == 0x20 || extendedError == 0x21) return 70;
  switch (f.kind) {
    case FailureKind::WriteProtect:
      return 70;
    case FailureKind::UnknownUnit:
      return 68;
    case FailureKind::OutOfPaper:
      return 27;
    case FailureKind::WriteFault:
      return 25;
    default:
      break;
  }
  bool character = !f.onDisk && f.characterDevice;
  if (f.kind == FailureKind::NotReady) return character ? 24 : 71;
  if (f.kind == FailureKind::UnknownMedia && !character) return 72;
  return 57;
}

// The code a transfer's refusal must give; 0 where the outcome depends on
// what the run does next (opens, creates, device information).
int refusalCode(const std::string& service, const Failure& failure) {
  const platform::Result& r = failure.result;
  if (service == "movePointer") return 63;
  if (service == "writeFile" && r.error == 0) return 61;
  if (service == "readFile" || service == "writeFile" || service == "closeFile") {
    return r.error == 0x20 || r.error == 0x21 ? 70 : 75;
  }
  return 0;
}

struct Plain {
  Bytes input;
  std::vector<CallRecord> calls;
  std::map<std::string, Bytes> files;
  std::string stdoutBytes;
};

const std::string inputPath = "C:\\GAME\\SPOT.PET";

void setUpRun(const Bytes& input) {
  resetWorld();
  addFile(inputPath, input);
  world().commandTail = " SPOT.PET";
  world().stdinBytes = "\r";
}

Plain plainRun() {
  Plain plain;
  plain.input = {1, 2, 3, 136, 53, 0, 0};
  for (int i = 0; i < 9705; ++i)
    plain.input.push_back(uint8_t(i % 250 + (i % 7 == 0 ? 3 : 0)));
  plain.input.insert(plain.input.end(), {9, 9, 136, 53, 0, 0});
  for (int i = 0; i < 9800; ++i)
    plain.input.push_back(uint8_t(i * 13 % 256 == 136 ? 1 : i * 13));
  setUpRun(plain.input);
  EXPECT_EQ(runProgram(), 0);
  plain.calls = world().calls;
  for (auto& [path, file] : world().files)
    plain.files[path] = file.bytes;
  plain.stdoutBytes = world().stdoutBytes;
  return plain;
}

// The calls to fail: for each run of calls of one service at one call site,
// the first, the second, the last, and every 97th in between.
std::vector<uint64_t> callsToFail(const std::vector<CallRecord>& calls) {
  std::vector<uint64_t> chosen;
  std::map<std::pair<uint8_t, std::string>, std::vector<uint64_t>> groups;
  for (size_t i = 0; i < calls.size(); ++i) {
    groups[{calls[i].site, calls[i].service}].push_back(i + 1);
  }
  for (auto& [group, numbers] : groups) {
    for (size_t k = 0; k < numbers.size(); ++k) {
      if (k < 2 || k + 1 == numbers.size() || k % 97 == 0) chosen.push_back(numbers[k]);
    }
  }
  return chosen;
}

std::string lastLine(const std::string& out) {
  if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) return {};
  size_t start = out.rfind("\r\n", out.size() - 3);
  return out.substr(start == std::string::npos ? 0 : start + 2, out.size() - 2 - (start + 2));
}

std::string reportLine(int code, uint8_t site) {
  FaultLocation location = faultLocationOf(CallSite(site));
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", location.segment, location.offset);
  return std::string(messageText(RunErrorCode(code))) + " in module WEXAIMGR at address " + address;
}

// The run's end after call's failure: every channel is closed, every file
// holds a beginning of what the plain run wrote (nothing written before the
// failure is lost), and the report names the failure and the call site.
void checkFailedRun(const Plain& plain, const CallRecord& call, const Failure& failure,
                    int status) {
  EXPECT_TRUE(world().handles.empty());
  EXPECT_EQ(world().files.at(inputPath).bytes, plain.input);
  for (auto& [path, file] : world().files) {
    auto written = plain.files.find(path);
    ASSERT_NE(written, plain.files.end()) << path;
    ASSERT_LE(file.bytes.size(), written->second.size()) << path;
    EXPECT_TRUE(std::equal(file.bytes.begin(), file.bytes.end(), written->second.begin())) << path;
  }

  int expected = failure.result.failure.happened
                     ? deviceFailureCode(failure.result.failure, failure.extendedError)
                     : refusalCode(call.service, failure);
  // The start only asks whether handles 0 and 1 are the console, and the
  // cut of a picture file writes no byte that could miss its room.
  bool cut = call.site == uint8_t(CallSite::CutFirstPicture) ||
             call.site == uint8_t(CallSite::CutSecondPicture);
  if (call.site == uint8_t(CallSite::Start) || (cut && expected == 61)) expected = -1;
  if (expected > 0) {
    EXPECT_EQ(status, expected);
    EXPECT_EQ(lastLine(world().stdoutBytes), reportLine(expected, call.site));
  } else if (status == 0) {
    EXPECT_EQ(world().stdoutBytes, plain.stdoutBytes);
    EXPECT_EQ(world().files.size(), plain.files.size());
  } else {
    // An open that fell back to less access fails later, where the run is then.
    std::string line = lastLine(world().stdoutBytes);
    std::string text = std::string(messageText(RunErrorCode(status))) + " in module WEXAIMGR";
    EXPECT_EQ(line.substr(0, text.size()), text);
  }
}

// Runs the program again with call number `number` failing as failure has it,
// on the plain file access or the host's buffers.
int runFailing(const Plain& plain, uint64_t number, const Failure& failure, bool hostBuffers) {
  setUpRun(plain.input);
  if (hostBuffers) buffers::plainFileAccess = false;
  world().faults = {Fault{number, failure.result, failure.extendedError}};
  return runProgram();
}

std::string failureName(const CallRecord& call, uint64_t number, const Failure& failure) {
  return std::string(call.service) + " #" + std::to_string(number) + " at site " +
         std::to_string(call.site) + ": " + failure.what;
}

TEST(FaultSweep, EveryFailedCallEndsCleanlyAndKeepsWhatWasWritten) {
  Plain plain = plainRun();
  ASSERT_GT(plain.calls.size(), 70000u);
  std::vector<uint64_t> chosen = callsToFail(plain.calls);
  int runs = 0;
  for (uint64_t number : chosen) {
    const CallRecord& call = plain.calls[number - 1];
    auto failures = failuresOf.find(call.service);
    ASSERT_NE(failures, failuresOf.end()) << call.service;
    for (const Failure& failure : failures->second) {
      SCOPED_TRACE(failureName(call, number, failure));
      int status = runFailing(plain, number, failure, false);
      ++runs;
      checkFailedRun(plain, call, failure, status);
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(runs, 1000);
}

// The same run with the host's buffers makes a few dozen calls; each fails
// in turn. A failed read-ahead is retried for the byte the core asked for,
// so it changes nothing; every other failure ends the run as above.
TEST(FaultSweep, WithTheHostsBuffersEveryFailedCallEndsCleanlyToo) {
  Plain plain = plainRun();
  setUpRun(plain.input);
  buffers::plainFileAccess = false;
  ASSERT_EQ(runProgram(), 0);
  ASSERT_EQ(world().stdoutBytes, plain.stdoutBytes);
  std::vector<CallRecord> calls = world().calls;
  ASSERT_LT(calls.size(), 60u);
  // Each picture goes out from inside its copy.
  auto writesAt = [&](CallSite site) {
    return std::count_if(calls.begin(), calls.end(), [&](const CallRecord& call) {
      return call.site == uint8_t(site) && std::string(call.service) == "writeFile";
    });
  };
  EXPECT_EQ(writesAt(CallSite::FirstCopy), 1);
  EXPECT_EQ(writesAt(CallSite::SecondCopy), 1);
  std::set<std::string> services;
  for (uint64_t number = 1; number <= calls.size(); ++number) {
    const CallRecord& call = calls[number - 1];
    services.insert(call.service);
    auto failures = failuresOf.find(call.service);
    ASSERT_NE(failures, failuresOf.end()) << call.service;
    for (const Failure& failure : failures->second) {
      SCOPED_TRACE(failureName(call, number, failure));
      int status = runFailing(plain, number, failure, true);
      if (std::string(call.service) == "readFile") {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(world().stdoutBytes, plain.stdoutBytes);
        for (auto& [path, file] : world().files)
          EXPECT_EQ(file.bytes, plain.files.at(path)) << path;
        EXPECT_TRUE(world().handles.empty());
      } else {
        checkFailedRun(plain, call, failure, status);
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_EQ(services, (std::set<std::string>{"openFile", "createFile", "closeFile",
                                             "deviceInformation", "readFile", "writeFile"}));
}

}  // namespace
