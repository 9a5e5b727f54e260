// What a walk of an FC board configuration template finds, and where it is
// kept. The template alone decides where its fields lie for a chip family
// and a region size, so the walk is made once per template: what it found
// (a survey) serves every later access of the command, and later commands
// through a record in the installation's tmp folder, for as long as the
// template's bytes stay the same.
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

// What a survey belongs to: the template (its path, length and a digest of
// its bytes), the chip family and the region size it was walked for.
struct BoardConfigSurveyKey {
  std::string path;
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

// The survey of the template's bytes: this process's, else a sound record
// in the installation's tmp folder (the program's own, holding this key).
// True with *survey.
bool FindBoardConfigSurvey(const BoardConfigSurveyKey &key, BoardConfigSurvey *survey);

// Keeps the survey of the key, made from the file whose status is st: in
// this process, and (with record) as a record in the installation's tmp
// folder when that folder is the program's own. A record that cannot be
// written is only logged.
void KeepBoardConfigSurvey(const BoardConfigSurveyKey &key, const struct stat &st, const BoardConfigSurvey &survey,
                           bool record);

// The record of a survey: "BCWS", its version, the key, the survey and a
// digest of all the bytes before it. Decoding answers true only for a
// record that is whole, of this key, whose positions lie in the region.
std::string EncodeBoardConfigSurvey(const BoardConfigSurveyKey &key, const BoardConfigSurvey &survey);
bool DecodeBoardConfigSurvey(const std::string &bytes, const BoardConfigSurveyKey &key, BoardConfigSurvey *survey);

// The record's file for the key: "<installation>/tmp/walk-<family>-<template
// file name>" ("" without an installation directory).
std::string BoardConfigSurveyPath(const BoardConfigSurveyKey &key);

// Forgets this process's surveys (the records stay).
void ForgetBoardConfigSurveys();

}  // namespace fwarea
