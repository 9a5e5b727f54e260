// What a walk of an FC board configuration template finds, and where it is
// kept. The template's bytes alone decide where its fields lie for a chip
// family and a region size, so a template is walked once: what the walk
// found (a survey) serves every later access of the command, and later
// commands through a record, for as long as the template's bytes stay the
// same. The build writes the records of the installation's own templates
// into its data folder; a command that walks a template writes the record
// into the installation's tmp folder.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace fwarea {

struct BoardConfigSurvey {
  uint32_t boardChecksumAt = 0;   // the first checksum field
  uint32_t serdesChecksumAt = 0;  // the last checksum field after it
  uint32_t serdesStart = 0;       // the family's SerDes start, 0 when no field starts there
  uint32_t endOffset = 0;         // where the walk ended
  uint32_t templateVendorId = 0;  // the first non-zero subsystem vendor id of the template
  uint8_t fecPorts = 0;           // bit n-1: a field that triggers port n's FEC access starts at its FEC byte
  uint8_t bbcrPorts = 0;          // bit n-1: a "BB_SC_N enable" field starts at port n's credit recovery byte
};

// What a survey belongs to: the template's bytes (their length and digest),
// the chip family and the region size it was walked for. The template's
// file name only names the record.
struct BoardConfigSurveyKey {
  std::string name;
  uint64_t length = 0;
  uint64_t digest = 0;
  uint32_t vcxType = 0;
  uint32_t regionSize = 0;
};

// This process's survey of the template at path for the family and size,
// when the file is the one it was made from, unchanged since (st: the
// file's status now; the same device, inode, size and both times, of a file
// that had not changed for some seconds when it was read). True with
// *survey.
bool FindSurveyOfFile(const std::string &path, const struct stat &st, uint32_t vcxType, uint32_t regionSize,
                      BoardConfigSurvey *survey);

// The survey of the key: this process's, else a sound record of the key in
// the installation's data folder, else in its tmp folder (each folder, and
// the record, the program's own user's, that nobody else may write). True
// with *survey.
bool FindBoardConfigSurvey(const BoardConfigSurveyKey &key, BoardConfigSurvey *survey);

// Keeps the survey of the key, made from the file at path whose status is
// st: in this process, and (with record) as a record in the installation's
// tmp folder when that folder is the program's own. A record that cannot be
// written is only logged.
void KeepBoardConfigSurvey(const std::string &path, const BoardConfigSurveyKey &key, const struct stat &st,
                           const BoardConfigSurvey &survey, bool record);

// The record of a survey: "BCWS", its version (a new one whenever what a
// walk finds changes), the key, the survey and a digest of all the bytes
// before it. Decoding answers true only for a record that is whole, of this
// key, whose positions lie in the region.
std::string EncodeBoardConfigSurvey(const BoardConfigSurveyKey &key, const BoardConfigSurvey &survey);
bool DecodeBoardConfigSurvey(const std::string &bytes, const BoardConfigSurveyKey &key, BoardConfigSurvey *survey);

// The record's file name: "<template file name>.walk-<family>".
std::string BoardConfigSurveyName(const BoardConfigSurveyKey &key);

// The record's file in the installation's tmp folder ("" when that folder is
// not the program's own).
std::string BoardConfigSurveyPath(const BoardConfigSurveyKey &key);

// Forgets this process's surveys (the records stay).
void ForgetBoardConfigSurveys();

}  // namespace fwarea
