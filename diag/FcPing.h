// FC ping: SCSI INQUIRY commands to LUN 0 of one discovered target through
// the adapter library's SCSI pass-through, with a summary text; and the
// target selection the FC ping and CT commands share.
#pragma once

#include <cstdint>
#include <string>

struct SDMDevice;
struct SDMTarget;

extern "C" {

// Pings the target with that WWPN text count times (a negative count is
// 100); stopOnError ends at the first failed command. 0 with "<n> replies
// in <ms> ms" (n the replies received); 8, 66, 46, 132, 118, 192 and 46 for
// a target that is not ready, each with its summary (written only when
// text is given and textSize is above 0; elapsedMs only with a success).
int DiagnosticsFCPing(SDMDevice *port, const char *targetWwpn, int count, int stopOnError, int *elapsedMs,
                      char *text, int textSize);

}  // extern "C"

namespace hbacore {

// Why a target could not be chosen, in the order of the checks.
enum class TargetChoice { Found, NoPort, Maintenance, NoTargets, NoText, BadText, NotReachable, NotReady };

// The first reachable target (one with LUNs) of the port whose port name is
// the given text; the checks run in the order of TargetChoice.
TargetChoice ChooseTarget(SDMDevice *port, const char *wwpnText, SDMTarget **target);
// A target is ready when its agent and ready flags are both set.
bool TargetReady(const SDMTarget *t);
// The statuses and texts of a command's refused target choices.
struct TargetRefusals {
  const char *function;  // heads the log lines
  int noPort, noTargets, badWwpn, notReachable, notReady;
  const char *notReachableText;
  const char *offlineEnd;  // after "Target <wwpn> is offline"
};
// For a choice other than Found: the summary written and the status
// returned (the maintenance-mode refusal with its warning); -1 for Found.
int RefuseTarget(TargetChoice choice, SDMDevice *port, const SDMTarget *target, char *text, int textSize,
                 const TargetRefusals &refusals);
// "xx:xx:xx:xx:xx:xx:xx:xx" of an 8-byte name.
std::string ColonWwnText(const uint8_t *w);
// Clears the summary buffer and formats into it (when given).
void WriteSummary(char *text, int textSize, const std::string &summary);
// Milliseconds of a monotonic clock.
int64_t MonotonicMs();

}  // namespace hbacore
