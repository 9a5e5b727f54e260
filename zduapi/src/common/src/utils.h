// The library's utility unit: world-wide name and port id text forms, number
// conversions, string cleaning and trimming, checksums and CRC-32, file and
// directory tests, console prompts and bit helpers.
//
// Status numbers of the parsers: 130 invalid WWN, 131 invalid port id, 135
// invalid argument or hex text, 115 out of memory, 140 wrong file extension,
// 15 conversion write error, 270 file not found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct SDMDevice;

extern "C" {

// World-wide names (8 bytes) and port ids (3 bytes).
int GetStringWWN(const uint8_t *wwn, char *text, int size);
int GetStringPortID(const uint8_t *id, char *text, int size);
int WWNatoi(const char *text, uint8_t *wwn);
int PortIDatoi(const char *text, uint8_t *id);
// Records of the local device list, by adapter instance or by port name.
SDMDevice *FindDeviceInDeviceListByDeviceNumber(uint32_t instance);
SDMDevice *FindDeviceInDeviceListByDeviceWWPN(const uint8_t *wwpn);

// Numbers and conversions.
int CheckNumber(const char *text);
int CheckLunID(const char *text);
int ValidateBinaryString(const char *text);
int bin2dec(const char *text);
long hexToDec(const char *text);
int32_t hexToDec2(const char *text);
int64_t HexToLong(const char *text);
uint32_t HexToULong(const char *text);
uint64_t HexToULong64(const char *text);
long TrimHexString(const char *text);
void DecToHex(int32_t value, char *text);
void int2hex(int32_t value, char *text, int size);
char *_itoa(int32_t value, char *text, int base);
void ConvertAsciiStrToHexStr(char *out, const char *text);
void BuildHexStr(const char *text, uint8_t *out, int len);
float intBitsToFloat(uint32_t bits);
int ValidateHexInput(const char *text, char *out, int len);
int CheckHexNumber(const char *text);
// Hex byte pairs, with or without '-' between them, into out (which holds
// one byte per pair of the text).
int FillDataPattern(const char *text, uint8_t *out);
int IntegerToUChar(int32_t value, uint8_t *out);
int UnIntPtrToLong(uint64_t value, int32_t *out);
int getVersion(char *text);

// Strings.
int striscmp(const char *a, const char *b);
char *strnistr(const char *text, const char *pattern, int exact);
char *strtolower(char *text);
char *strtoupper(char *text);
char *strtolwr(char *text);
int CleanStr(const char *in, char *out);
int CleanStr2(const char *in, char *out);
int CleanStr3(const char *in, char *out);
int CleanDeviceStr(const char *in, char *out);
int StripEndWhiteSpace(const char *in, char *out);
void LTrim(char *text);
void RTrim(char *text);
void Trim(char *text);
void RTrimBuf(char *text, char ch);
void LTrimBuf(char *text, char ch);
void TrimBuf(char *text, char ch);
// A new zero-filled copy (release with CoreFree), or NULL.
char *substring(const char *text, int start, int n);
char *left(const char *text, int n);
char *right(const char *text, int n);
char *mid(const char *text, int pos, int n);
int StrSafeCat(char *dst, size_t size, const char *text);
int StringToArray(const char *text, int len, char *out);
// The text after the last '.', copied into out when given; NULL without '.'.
char *GetFileExtension(const char *name, char *out);
void GetFileNameNoExtension(char *name, int size);
int CheckFileExtension(const char *extension, const char *wanted);

// Files and processes.
int isFileExists(const char *path);
int isDirExists(const char *path);
int IsFileExist(const char *path);
int CreateNewDir(const char *path);
int getFileSize(const char *path, long *out);
long filesize(FILE *stream);
long GetBinaryFileSize(const char *path);
int IsBinary(const uint8_t *buf, long len);
int FileBinary(FILE *stream);
int CheckFile(FILE *stream, const char *name, int fold);
int saveBufferToFile(const void *buf, long len, const char *path);
int WriteBufferToFile(const char *path, const char *mode, const void *buf, long len);
int ConvertDosFileToUnixFile(const char *in, const char *out, int all);
int ConvertUnixFileToDosFile(const char *in, const char *out, int all);
int BuildFileName(char *out, const char *prefix, const char *suffix, int size);
void *CoreRMalloc(void *block, size_t size);
void msleep(uint32_t ms);
void OSSMSleep(uint32_t ms);
void PrintTimeStamp(void);
void HexDump(const void *buf, long len);
void GetEnterKeystroke(void);
int _IsESX5OrAbove(void);
// The record's driver text holds "zdc" / "zda" / the pattern.
int isZDCDriver(const SDMDevice *record);
int isZDADriver(const SDMDevice *record);
int isCurrDriverType(const SDMDevice *record, const char *pattern);
int is1MBOptionROMUpdateSupport(const SDMDevice *record, const char *model);
void SetHBAHardwarePortNumber(void);
void DummyFunction(void);

// Bits and bytes.
int GetMSB(uint32_t v);
int Sign(int32_t v);
uint32_t swapshort(uint32_t v);
uint32_t swapint(uint32_t v);
uint16_t swapData(uint16_t v);
void Chg_Endian(uint8_t *buf, int len);
int findbit(uint32_t v, int n, int wide);
uint32_t bit_set(uint32_t v, int n);
uint32_t bit_clr(uint32_t v, int n);
int bit_tst(uint32_t v, int n);
uint32_t ReverseBits(uint32_t v, int n);

// Prompts of the engine. An empty entry gives "admin" (user) or the engine's
// default password, a setting (PADMSetDefaultPassword) that is never logged.
int getUserName(char *text, int size);
int GetPassword(char *text, int size);
void PADMSetDefaultPassword(const char *password);

// Checksums.
extern const uint32_t CRC32_table[256];
uint32_t GetCRC32Sum(const void *buf, uint32_t len);
uint8_t ComputeChecksum8(uint8_t *buf, uint32_t len, uint32_t idx, int store);
uint16_t ComputeChecksum16(uint8_t *buf, uint32_t len, uint32_t idx, int store);
uint32_t ComputeChecksum32(uint8_t *buf, uint32_t size, uint32_t idx, int store);
uint32_t VerifyChecksum32(const uint8_t *buf, uint32_t size, uint32_t idx);

}  // extern "C"
