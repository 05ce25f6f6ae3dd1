// DOS's reports of a failure turned into the codes of the run: device
// failures from its critical-error interrupt, and sharing violations.
#pragma once

#include "base/error_codes.h"
#include "platform/seam/services.h"

// The code that mapDeviceFailure raises for a failure (after a write-protect
// failure it also has DOS write out its disk buffers).
RunErrorCode deviceFailureCode(const platform::DeviceFailure& failure);

// Turns a device failure into its code and raises it.
[[noreturn]] void mapDeviceFailure(const platform::DeviceFailure& failure);

// Whether a DOS error code is a sharing or lock violation.
bool isSharingViolation(uint16_t dosError);

// Whether DOS's extended error (asked of DOS 3 or later only) is a sharing
// or lock violation.
bool sharingViolationReported();
