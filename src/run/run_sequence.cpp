#include "run/run_sequence.h"

#include "base/stops.h"
#include "extract/marker_scan.h"
#include "extract/picture_copy.h"
#include "files/channels.h"
#include "platform/seam/services.h"
#include "run/fault_location.h"
#include "run/field_rules.h"
#include "run/keyboard.h"
#include "run/line_editor.h"
#include "run/output_names.h"
#include "run/screen.h"

namespace {

constexpr unsigned inputChannel = 1;
constexpr unsigned firstOutputChannel = 2;
constexpr unsigned secondOutputChannel = 3;

// The run's texts, printed exactly as they stand.
constexpr std::string_view bannerTitle = "Wexa Imager...";
constexpr std::string_view bannerCredit = "Made by the wexaimgr developers.";
constexpr std::string_view namePrompt = "Wexa File (Include path if not in current directory): ";
constexpr std::string_view exitWord = "exit";
constexpr std::string_view searchingText = "Searching for bitmap(s) in: ";
constexpr std::string_view notFoundText = "Bitmap Not Found!  This may not be a Wexa file.";
constexpr std::string_view firstFoundText = "One Bitmap Found...Reading...";
constexpr std::string_view secondFoundText = "2nd Bitmap Found...Reading...";
constexpr std::string_view twoFinishedText = "Finished.  Two Bitmaps Found & Repaired.";
constexpr std::string_view oneFinishedText = "Finished.  One Bitmap Found & Repaired.";
constexpr std::string_view noneFinishedText = "Finished.  NO BITMAP FOUND!!";
constexpr std::string_view strikeKeyText = "Strike any key to close...";

// What the run found, as the outcome line tells it.
enum class ExtractOutcome : int8_t { NoPicture = -1, OnePicture = 0, TwoPictures = 1 };

// The run's values, alive for the whole run.
struct RunValues {
  Text inputName;
  ExtractOutcome outcome;
  uint8_t byteBuffer;  // the one-byte read buffer of the scans and copies
  Text firstOutputName;
  Text secondOutputName;
  Text header;
};

RunValues run;

void printEmptyLine() {
  printLine(std::string_view());
}

void printBanner() {
  printLine(bannerTitle);
  printEmptyLine();
  printEmptyLine();
  printLine(bannerCredit);
  printEmptyLine();
  printEmptyLine();
  printEmptyLine();
}

bool isExitWord(const Text& name) {
  // Large scratch texts are static: the DOS program's stack is 2 KiB.
  static Text folded;
  foldToLower(name, folded);
  static Text word;
  setText(word, exitWord);
  return sameBytes(folded, word);
}

// An output that would overwrite the input, or the second output that would
// overwrite the first, is refused before it is opened.
void refuseIfAlreadyOpen(const Text& outputName, unsigned lastChannel) {
  for (unsigned channel = inputChannel; channel <= lastChannel; ++channel) {
    if (channelHoldsFile(channel, outputName)) raiseError(RunErrorCode::FileAlreadyOpen);
  }
}

// The same check on what was opened, before a byte is written to it: a name
// that led elsewhere when it was checked (a link swapped in meanwhile) cannot
// get the input or the first picture overwritten.
// A picture is never written into the file standard output or standard
// error goes to.
void refuseIfSameOpenFile(unsigned outputChannel) {
  for (unsigned channel = inputChannel; channel < outputChannel; ++channel) {
    if (channelsShareFile(outputChannel, channel)) raiseError(RunErrorCode::FileAlreadyOpen);
  }
  if (channelReachesStandardOutput(outputChannel, false)) {
    raiseError(RunErrorCode::FileAlreadyOpen);
  }
  cutAtEveryEnd(outputChannel);
}

// Cuts a picture file to the bytes just written, so no tail of an older,
// longer file stays behind.
void cutPicture(unsigned channel, CallSite site) {
  enterCallSite(site);
  cutAtPosition(channel);
}

// The steps from the search to the outcome line; returns with run.outcome set.
void extractPictures() {
  enterCallSite(CallSite::OpenInput);
  openChannel(run.inputName, inputChannel, MissingFile::Refuse);
  // Standard output or error into the input: the screen's text would be
  // read as the input, or the input's bytes grow by it.
  if (channelReachesStandardOutput(inputChannel, true)) raiseError(RunErrorCode::FileAlreadyOpen);
  enterCallSite(CallSite::OpenFirstOutput);
  refuseIfAlreadyOpen(run.firstOutputName, inputChannel);
  openChannel(run.firstOutputName, firstOutputChannel);
  refuseIfSameOpenFile(firstOutputChannel);

  enterCallSite(CallSite::FirstScan);
  if (findFirstMarker(inputChannel, run.byteBuffer) == ScanResult::NotFound) {
    printEmptyLine();
    printLine(notFoundText);
    run.outcome = ExtractOutcome::NoPicture;
    return;
  }
  printLine(firstFoundText);
  enterCallSite(CallSite::FirstCopy);
  CopyResult first = writePicture(inputChannel, firstOutputChannel, run.header, run.byteBuffer);
  cutPicture(firstOutputChannel, CallSite::CutFirstPicture);
  if (first == CopyResult::InputEnded) return;

  enterCallSite(CallSite::SecondScan);
  if (findNextMarker(inputChannel, run.byteBuffer) == ScanResult::NotFound) return;
  enterCallSite(CallSite::OpenSecondOutput);
  refuseIfAlreadyOpen(run.secondOutputName, firstOutputChannel);
  openChannel(run.secondOutputName, secondOutputChannel);
  refuseIfSameOpenFile(secondOutputChannel);
  printLine(secondFoundText);
  run.outcome = ExtractOutcome::TwoPictures;
  printEmptyLine();
  printEmptyLine();
  printEmptyLine();
  enterCallSite(CallSite::SecondCopy);
  writePicture(inputChannel, secondOutputChannel, run.header, run.byteBuffer);
  cutPicture(secondOutputChannel, CallSite::CutSecondPicture);
}

void printOutcome() {
  if (run.outcome == ExtractOutcome::TwoPictures) printLine(twoFinishedText);
  if (run.outcome == ExtractOutcome::OnePicture) printLine(oneFinishedText);
  if (run.outcome == ExtractOutcome::NoPicture) printLine(noneFinishedText);
}

}  // namespace

void runSequence() {
  run = RunValues{};
  run.outcome = ExtractOutcome::OnePicture;
  run.byteBuffer = ' ';

  static uint8_t tail[128];
  uint8_t tailLength = platform::commandTail(tail, sizeof tail);
  takeCommandTail(tail, tailLength, run.inputName);
  bool exitTyped = false;
  if (run.inputName.length == 0) {
    clearScreen();
    printBanner();
    enterCallSite(CallSite::AskName);
    askText(namePrompt, run.inputName);
    exitTyped = isExitWord(run.inputName);
    if (!exitTyped) printEmptyLine();
  }

  if (exitTyped) {
    run.outcome = ExtractOutcome::NoPicture;
  } else {
    run.byteBuffer = ' ';
    run.outcome = ExtractOutcome::OnePicture;
    enterCallSite(CallSite::MakeFirstName);
    makeFirstOutputName(run.inputName, run.firstOutputName);
    enterCallSite(CallSite::MakeSecondName);
    makeSecondOutputName(run.inputName, run.secondOutputName);
    makeBitmapHeader(run.header);
    printText(searchingText);
    printLine(run.inputName);
    printEmptyLine();
    extractPictures();
  }

  printOutcome();
  printEmptyLine();
  printLine(strikeKeyText);
  enterCallSite(CallSite::KeyWait);
  waitForKey();
  enterCallSite(CallSite::CloseInput);
  closeChannel(inputChannel);
  enterCallSite(CallSite::CloseFirstOutput);
  closeChannel(firstOutputChannel);
  enterCallSite(CallSite::CloseSecondOutput);
  closeChannel(secondOutputChannel);
  clearScreen();
}
