// Where in the run sequence a failing operation was called.
//
// Each call site of the run sequence has its own fixed segment:offset pair,
// the same in every build, so reports tell the sites apart.
#pragma once

#include <cstdint>

struct FaultLocation {
  uint16_t segment;
  uint16_t offset;
};

enum class CallSite : uint8_t {
  Start,
  AskName,
  MakeFirstName,
  MakeSecondName,
  OpenInput,
  OpenFirstOutput,
  FirstScan,
  FirstCopy,
  CutFirstPicture,
  SecondScan,
  OpenSecondOutput,
  SecondCopy,
  CutSecondPicture,
  KeyWait,
  CloseInput,
  CloseFirstOutput,
  CloseSecondOutput,
  EndOfRun,
};

FaultLocation faultLocationOf(CallSite site);

// The run sequence names the call it is about to make.
void enterCallSite(CallSite site);
CallSite currentCallSite();
