// The driver's failover statistics switch: its failover system parameters.
#pragma once

extern "C" {
// Starts (stop 0) or stops (1) the failover statistics through the system
// parameters of the first port; 0, or -1 without a failover port or when the
// driver refuses.
int CoreFOSetParameters(int stop);
int CoreFOStartStatistics(void);
int CoreFOStopStatistics(void);
}
