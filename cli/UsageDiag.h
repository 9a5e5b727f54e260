// Usage texts of the diagnostics and monitoring commands.
#pragma once

extern "C" {
// These functions have C linkage, so their symbols carry no parameter types and the linker will
// not notice if a declaration here and its definition disagree on arguments. Change both sides
// together when a signature changes.
void DisplayDiagnosticsTestUsage(void);
void DisplayDiagnosticsFCPingUsage(void);
void DisplayDiagnosticsCTPingUsage(void);
void DisplayDiagnosticsCTFabricTracerouteUsage(void);
void DisplayDiagnosticElsEchoPingUsage(void);
void DisplaySwitchPortBeaconUsage(void);
void DisplayAdapterDPortUsage(void);
void DisplayAdapterRDPUsage(void);
void DisplayHBAStatisticsUsage(void);
void DisplayLinkStatusUsage(void);
void DisplayHBAReadThermalTempUsage(void);
void DisplayHBAThermalTemperatureMonitoringUsage(void);
void DisplayAdapterHostFECSupportsUsage(void);
void DisplayAdapterBBCreditsUsage(void);
void DisplayAdapterScmUsage(void);
}
