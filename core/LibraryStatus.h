// The library's status codes that the subsystems return alike. Each
// subsystem keeps the rest of its own status table next to its functions.
#pragma once

namespace hbacore {

// No such port or adapter: a NULL device record, or none of the given
// instance, name or number.
constexpr int kNoDevice = 8;
// The adapter port is in maintenance mode: the command is refused and
// nothing is changed.
constexpr int kMaintenanceMode = 66;

}  // namespace hbacore
