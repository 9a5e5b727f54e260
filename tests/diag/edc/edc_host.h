// The simulated host of the EDC chip tests: an adapter with the EDC chip
// (one port whose chip is clean, one whose status counts errors) and one
// without it.
#pragma once

namespace edctest {

inline const char kHost[] = R"(
[adapter E]
subvendor = 0x1d7a
subsystem = 0x0176
[port E/0]
edc_version_a = 0207
edc_version_b = 0103
edc_status = 000102
[port E/1]
edc_status = 030000
[adapter F]
[port F/0]
)";

}  // namespace edctest
