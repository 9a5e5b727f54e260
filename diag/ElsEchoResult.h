// The result record of the ELS echo test, filled by the library over the
// echoes of one call (its caller zero-fills it).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct ElsEchoTestResult {
  uint32_t FrameSent;
  uint32_t FrameReceived;
  uint32_t ResponseLength;     // the sum over the sends of the answer's length + 4
  int32_t ElsEchoTestStatus;   // 0 success, 196 failed, 197 answer of another size
  char ElsEchoTestMessage[64];
  uint32_t ReturnCode;         // the last send's status as the API gives it
  uint32_t Status;             // as ElsEchoTestStatus
  uint32_t ElapsedTime;        // of the last send, milliseconds of processor time
};
static_assert(sizeof(ElsEchoTestResult) == 92, "echo result size");
static_assert(offsetof(ElsEchoTestResult, ElsEchoTestMessage) == 16, "echo message");
static_assert(offsetof(ElsEchoTestResult, ElapsedTime) == 88, "echo time");

}  // extern "C"
