// The engine's event monitor: a loop on its own thread that about once a
// second refreshes beaconed targets, reads the queued asynchronous events of
// every port, folds them into the ports' notification status, lets the core
// handle port-state and LUN-path changes and tells the user when the
// configuration changed. It ends when the core polling loop is stopped.
#pragma once

#include <ctime>

extern "C" {

// Starts the monitor thread and returns once its polling loop has begun; 0.
int CreateGetAenThread(void);
// The thread body: starts the core polling loop and runs pollingEvents.
int startGetAenEvents(void);
// The monitor loop; the last result of handleAEN (0 or -2).
int pollingEvents(void);
// One pass over the ports of the local device list; -2 when a Link Down, SCR
// Update or Device Update event asks for a refresh of the configuration.
int handleAEN(void);

}  // extern "C"

namespace hbacore {

// The clock of the monitor loop (time() unless a test sets one; NULL
// restores it).
typedef time_t (*MonitorClock)(void);
void SetEventMonitorClock(MonitorClock clock);

// Waits until no monitor loop runs any more (after the polling loop was
// stopped, a loop ends within its pass). A monitor thread that comes to its
// start once the adapter layer is torn down does not run its loop.
void WaitForEventMonitorEnd(void);

}  // namespace hbacore
