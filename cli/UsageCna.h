// Usage texts of the FCoE engine, converged-adapter and encryption-configuration commands.
#pragma once

extern "C" {
void DisplayCarvaUsage(void);
void DisplayCarvaExtendedUsage(void);
void DisplayCNAUsage(void);
void DisplayEConfigUsage(void);
}
