// Encryption-in-flight configuration: the authentication configuration file
// "auth-els.conf" held as a node list, its reader and writer, the option
// records of the engine's encryption-configuration commands, the ESP and IKE
// proposal tables, the display and edit commands, and the encryption-capable
// adapter predicate.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/CoreFile.h"
#include "core/CoreInit.h"
#include "output/EngineServices.h"

struct SDMDevice;

extern "C" {

// ---------------------------------------------------------------------------
// Node list of the file.

// Node kinds.
enum {
  EDIF_KIND_GROUP = 1,    // group header or brace line
  EDIF_KIND_INTEGER = 2,  // integer member
  EDIF_KIND_STRING = 4,   // string member
  EDIF_KIND_COMMENT = 5,  // comment line
};

// Disabled modes.
enum {
  EDIF_MODE_ACTIVE = 0,
  EDIF_MODE_DISABLED = 1,  // written commented out
  EDIF_MODE_READONLY = 2,
};

// Option bit 0: a header written with this bit is followed by its own "{".
enum { EDIF_OPTION_OPEN_BRACE = 1 };

struct EDifConfigValue {
  int32_t ival;  // integer member
  char *sval;    // text value (owned)
};

struct EDifConfigNode {
  char *name;  // owned
  int16_t group;
  int16_t nameid;
  int16_t type;
  uint16_t options;
  int16_t index;
  EDifConfigValue value;
  uint8_t mode;
  EDifConfigNode *next;
};

// Character classes and word predicates: 1 yes, 0 no.
int CoreIsCommentChar(int c);
int CoreIsLeftBraceChar(int c);
int CoreIsRightBraceChar(int c);
int CoreIsDelimiterChar(int c);
int CoreIsOperatorChar(int c);
int CoreIsAssignmentChar(int c);
int CoreIsEmptyStr(const char *s);
int CoreIsIntegerStr(const char *s);
int CoreIsHexaDecimalStr(const char *s);
int CoreIsCommentStr(const char *s);
int CoreIsAuthElsGroupStr(const char *s);
int CoreIsDisabledRemotesGroupStr(const char *s);
int CoreIsRemoteMemberGroupStr(const char *s);
int CoreIsRekeyConfigGroupStr(const char *s);
int CoreIsRekeyMemberGroupStr(const char *s);
int CoreIsAuthElsMemberGroupStr(const char *s);
int CoreIsDisabledRemoteGroupMemberStr(const char *s);
int CoreIsRekeyConfigGroupMemberStr(const char *s);
int CoreIsSharedSecretConfigGroupStr(const char *s);
int CoreIsSharedSecretGroupStr(const char *s);
int CoreIsSharedSecretGroupMemberStr(const char *s);
int CoreIsAlgorithmConfigGroupStr(const char *s);
int CoreIsAlgorithmConfigGroupMemberStr(const char *s);
int CoreIsAlgorithmConfigGroupMemberEspStr(const char *s);
int CoreIsAlgorithmConfigGroupMemberIkeStr(const char *s);

// Text helpers. CoreRTrim removes trailing white space (so lines ending in a
// carriage return or a tab read like plain lines).
void CoreLTrim(char *s);
void CoreRTrim(char *s);
void CoreTrim(char *s);
char *CoreGetSubString(const char *s, int left, int right);
int CoreGetRemoteNameID(const char *s);
int CoreGetRemotePortWWN(const char *s);

// List building and upkeep.
int configAdd(EDifConfigNode **list, const char *name, int16_t group, int16_t type, int16_t index);
EDifConfigNode *configInsert(EDifConfigNode *after, const char *name, int16_t group, int16_t type,
                             int16_t index);
void configPush(EDifConfigNode **list, const char *name, int16_t group, int16_t type, int16_t index);
// Unlinks the first node with that index (also the first node of the list)
// and hands it to the caller, who frees it with configFreeNode.
EDifConfigNode *configDelete(EDifConfigNode **list, const char *name, int16_t unused, int16_t index);
void configFreeNode(EDifConfigNode *node);
void CoreEDifConfigDestroyList(EDifConfigNode **list);
void CoreEDifConfigResyncList(EDifConfigNode **list);
int configGetConfigListSize(EDifConfigNode *list);

// Value access.
int CoreEDifConfigSetInteger(EDifConfigNode *list, const char *name, int64_t value, int16_t group,
                             int16_t index, uint8_t mode);
int CoreEDifConfigSetString(EDifConfigNode *list, const char *name, const char *text, int16_t group,
                            int16_t index, uint8_t mode);
int __CoreConfigSetString(EDifConfigNode **node, const char *text, uint8_t mode);
char *CoreConfigGetString(EDifConfigNode *node);
int configSetComment(EDifConfigNode *list, const char *name, const char *text, int16_t group);
int __configSetComment(EDifConfigNode **node, const char *text);
int CoreConfigGetDisabledMode(EDifConfigNode *node);
int CoreConfigSetDisabledMode(EDifConfigNode *node, uint8_t mode);
int configGetOption(EDifConfigNode *node, uint16_t mask);
void configSetOption(EDifConfigNode *node, uint16_t mask, int on);

// Searches.
EDifConfigNode *configSearch(EDifConfigNode *list, const char *name, int16_t group, int16_t index);
EDifConfigNode *configGetGroupIndex(EDifConfigNode *list, const char *name, const char *member,
                                    int16_t group, int *position);
EDifConfigNode *configSearchGroupEntry(EDifConfigNode *list, const char *groupName, const char *member,
                                       int16_t group, int *position);
EDifConfigNode *configSearchSectionEntry(EDifConfigNode *list, const char *section, const char *member,
                                         int16_t group, int *position);
EDifConfigNode *configGetDisabledRemotesGroupIndex(EDifConfigNode *list, const char *name,
                                                   const char *member, int16_t group, int *position);
EDifConfigNode *configGetRekeyGroupIndex(EDifConfigNode *list, const char *name, const char *member,
                                         int16_t group, int *position);
EDifConfigNode *configGetSharedSecretGroupIndex(EDifConfigNode *list, const char *name,
                                                const char *member, int16_t group, int *position);
EDifConfigNode *configGetEncryptionAlgorithmGroupIndex(EDifConfigNode *list, const char *name,
                                                       const char *text, int16_t group, int *position);
int configValidateGroupName(EDifConfigNode *list, const char *name, int16_t group);
int configFindDuplicateStringValue(EDifConfigNode *list, const char *value, int16_t group);

// ---------------------------------------------------------------------------
// Reader, writer and debug display.

// 1 read; -2 cannot be opened, no status or a directory; -1 read error.
int CoreEDifConfigCreateListFromFile(EDifConfigNode **list, const char *path);
void CoreConfigParseString(EDifConfigNode **list, const char *line);
// Starts a new file: the line parser's state back to its load values.
void CoreConfigResetParser(void);
// 1 written; 0 empty list; -1 the file could not be written (the old file,
// if any, is left whole: the new one is written beside it and renamed).
int CoreEDifConfigWriteToFile(EDifConfigNode *list, const char *path);
void CoreEDifConfigDisplay(EDifConfigNode *list);

// ---------------------------------------------------------------------------
// Command-line options and option records.

enum {
  EDIF_STATUS_REFUSED = 225,
  EDIF_STATUS_NOT_CHANGED = 226,
  EDIF_STATUS_NOT_READABLE = 227,
  EDIF_STATUS_RELOAD_FAILED = 201,
};

struct EConfigParameter {
  char Group[128];
  int16_t Cmd;
  int16_t GroupID;
  int16_t Type;
  char Name[128];
  char svalue[128];
  int32_t ivalue;
  EConfigParameter *next;
};

int GetEDifCmdOption(const char *word);
const char *GetKeyName(const char *word);
const char *GetGroupMemberName(const char *word);
const char *GetGroupName(const char *word);
const char *GetSubGroupName(const char *word);
const char *GetGroupNameFromMember(const char *word);
int CheckRemoteHostName(const char *text);
const char *GetKeyValue(const char *text);
int ParseEConfigParameters(const char *cmd, const char *name, const char *value, char *message);
int ParseEConfigParametersEx(const char *cmd, const char *section, const char *name, const char *value,
                             char *message);
int AddEConfigParametersList(const char *cmd, const char *name, const char *value);
int AddEConfigParametersListEx(const char *cmd, const char *section, const char *name, const char *value);
EConfigParameter *GetEConfigParameterList(void);
void DeleteEConfigParametersList(void);
void PrintEConfigParametersList(void);

// The option validators write the engine's bParseErr, g_CmdOperation and
// targetWWPortName.

// ---------------------------------------------------------------------------
// ESP and IKE proposal tables.

struct EDifProposal {
  char name[16];
  char description[64];
  uint16_t bits;
  uint8_t flag;
};
static_assert(sizeof(((EDifProposal *)nullptr)->name) == 16, "proposal name holds 15 characters");
static_assert(sizeof(((EDifProposal *)nullptr)->description) == 64, "description holds 63 characters");

extern EDifProposal esp_proposal[4];
extern EDifProposal ike_proposal[10];

int InitESPAlgorithms(int n);
int GetESPAlgorithmCnt(int n);
int GetESPAlgorithmKeyIndex(const char *name, int n);
int ValidateESPAlgorithmKey(const char *name, int n);
int SetESPAlgorithmFlag(const char *name, int value, int n);
int GetESPAlgorithmFlag(const char *name, char *buffer, int size, int n);
int BuildESPAlgorithmKey(char *buffer, int size, int n);
int CheckdESPAlgorithmKey(const char *text);
int UpdateESPProposalKeyInfo(void);

int InitIKEAlgorithms(int n);
int GetIKEAlgorithmCount(int n);
int GetIKEAlgorithmIndex(const char *name, int n);
int ValidateIKEAlgorithmKey(const char *name, int n);
int SetIKEAlgorithmFlag(const char *name, int value, int n);
int GetIKEAlgorithmFlag(const char *name, char *buffer, int size, int n);
int BuildIKEAlgorithmKey(char *buffer, int size, int n);
int CheckIKEAlgorithmKey(const char *text);
int UpdateIKEProposalKeyInfo(void);

// ---------------------------------------------------------------------------
// Encryption-capable boards.

// 1 when the subsystem ids name a board that encrypts data in flight.
int CoreIsEncryptionBoard(uint16_t ssvid, uint16_t ssdid);
int CoreIsAdapterWithEncryption(const SDMDevice *device);

// ---------------------------------------------------------------------------
// Directory, value reader, reports and displays.

// The file path "<directory>/auth-els.conf" into a buffer of at least 260
// bytes: 0, or -1 when no directory is set (nothing is read or written at the
// file-system root) or the path would not fit.
int EDifConfigFilePath(char *path, size_t size);
int PADMSetEDiffConfigPath(void);
int GetEDifConfigAlgorithmKeyInfo(const char *member, char *buffer, int size);
int TestEDiffConfig(void);

int DisplayHostEDifConfiguration(EDifConfigNode *list, int header, int footer);
int DisplayEConfigAllRemoteGroups(void);
int GetEDifConfigOverrideLowerLimitOption(void);

int CmdLineDisplayEDifRemoteGroup(void);
int DisplayEDifConfigAuthElsLoadOption(EConfigParameter *record, int16_t group);
int DisplayEDifConfigRemotePortOption(EConfigParameter *record, int16_t group);
int DisplayEDifConfigRekeyOption(EConfigParameter *record, int16_t group);
int DisplayEDifConfigSharedSecretKeyOption(EConfigParameter *record, int16_t group);
int DisplayEDifConfigAlgorithmGroup(EConfigParameter *record, int16_t group);

// ---------------------------------------------------------------------------
// Edit commands.

int CmdLineModifyEDifCfg(void);
int ModifyEDifCfgString(const char *group, int16_t groupId, const char *name, const char *value);
int CmdLineEDifConfigSetKeySize(const char *group, int16_t groupId, const char *name, int32_t value);
int CmdLineEDifConfigSetKeyValue(const char *group, int16_t groupId, const char *name, int32_t value);
int CmdLineEDifConfigSetIKEAuthDirectChildKey(const char *group, int16_t groupId, const char *name,
                                              const char *value);
int CmdLineEDifConfigSetGMacEncryption(const char *group, int16_t groupId, const char *name,
                                       const char *value);
int CmdLineEDifConfigSetReauthTime(const char *group, int16_t groupId, const char *name, int32_t value);
int CmdLineEDifConfigSetRekeyTime(const char *group, int16_t groupId, const char *name, int32_t value);
int CmdLineEDifConfigSetReauthRekeyJitterTime(const char *group, int16_t groupId, const char *name,
                                              int32_t value);

int CmdLineAddEDifRemoteGroup(void);
int AddEDifCfgRemotePort(const char *wwpn);
int CmdLineDeleteEDifRemoteGroup(void);
int DeleteEDifCfgRemotePort(const char *remoteName, const char *wwpn);
int CmdLineAddEDifSharedSecretGroup(void);
int AddEDifCfgSharedSecretGroup(const char *secret);
int CmdLineEDifConfigSetSharedSecretKey(const char *group, int16_t groupId, const char *name,
                                        const char *secret);

// The override access code that lifts the rekey timer floors: 8 decimal
// digits (default 47390736). 0 stored, -1 refused (not 8 digits). The code
// is never logged or shown.
int EDifSetOverrideAccessCode(const char *code);
uint32_t EDifGetOverrideAccessCode(void);

}  // extern "C"
