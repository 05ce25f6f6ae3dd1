#include "run/fault_location.h"

namespace {

constexpr uint16_t runSegment = 0x0EB3;

// Offsets just after each call in the run sequence, in the order of the sites.
constexpr uint16_t siteOffsets[] = {
    0x0012,  // Start
    0x00A7,  // AskName
    0x0131,  // MakeFirstName
    0x0166,  // MakeSecondName
    0x01F4,  // OpenInput
    0x0213,  // OpenFirstOutput
    0x0238,  // FirstScan
    0x0290,  // FirstCopy
    0x029B,  // CutFirstPicture
    0x02B1,  // SecondScan
    0x02D0,  // OpenSecondOutput
    0x031E,  // SecondCopy
    0x0329,  // CutSecondPicture
    0x03A5,  // KeyWait
    0x03B4,  // CloseInput
    0x03BD,  // CloseFirstOutput
    0x03C6,  // CloseSecondOutput
    0x03D2,  // EndOfRun
};

static_assert(sizeof(siteOffsets) / sizeof(siteOffsets[0]) == uint8_t(CallSite::EndOfRun) + 1);

CallSite siteUnderWay = CallSite::Start;

}  // namespace

FaultLocation faultLocationOf(CallSite site) {
  return {runSegment, siteOffsets[uint8_t(site)]};
}

void enterCallSite(CallSite site) {
  siteUnderWay = site;
}

CallSite currentCallSite() {
  return siteUnderWay;
}
