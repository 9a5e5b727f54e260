// ESP and IKE proposal tables: the algorithm names the configuration may
// propose, with a selection flag per row, and the checks of a user's list.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "authcfg/EDifConfig.h"
#include "core/CoreLog.h"

// Each table's rows are written once: the exported table starts with them and
// the re-initialisation copies them back.
#define HBA_ESP_PROPOSAL_ROWS \
    {"aes128gmac", "Null encryption with 128 bit AES-GMAC", 128, 0}, \
    {"aes256gmac", "Null encryption with 256 bit AES-GMAC", 256, 0}, \
    {"aes128gcm16", "128 bit AES-GCM with 128 bit ICV", 128, 0}, \
    {"aes256gcm16", "256 bit AES-GCM with 128 bit ICV", 256, 0},
#define HBA_IKE_PROPOSAL_ROWS \
    {"aes128gcm16", "128 bit AES-GCM with 128 bit ICV", 128, 0}, \
    {"aes256gcm16", "256 bit AES-GCM with 128 bit ICV", 256, 0}, \
    {"aes256", "256 bit AES-CBC", 256, 0}, \
    {"sha256", "SHA2_256_128 HMAC", 128, 0}, \
    {"aes128gmac", "Null encryption with 128 bit AES-GMAC", 128, 0}, \
    {"aes256gmac", "Null encryption with 256 bit AES-GMAC", 256, 0}, \
    {"prfsha256", "SHA2_256 PRF", 256, 0}, \
    {"prfaesxcbc", "AES XCBC PRF", 256, 0}, \
    {"curve25519", "Modulus 256 bits", 256, 0}, \
    {"modp4096", "Modulus 4096 bits", 256, 0},

extern "C" {

EDifProposal esp_proposal[4] = {
    HBA_ESP_PROPOSAL_ROWS
};

EDifProposal ike_proposal[10] = {
    HBA_IKE_PROPOSAL_ROWS
};

}  // extern "C"

namespace {

// The rows as they stand at load; the re-initialisation writes them again.
const EDifProposal kEsp[4] = {
    HBA_ESP_PROPOSAL_ROWS
};
const EDifProposal kIke[10] = {
    HBA_IKE_PROPOSAL_ROWS
};

const char kSeparators[] = ", \t-";

struct Family {
  EDifProposal *rows;
  const EDifProposal *initial;
  int size;
  const char *prefix;  // log prefix of the family's functions
};
const Family kEspFamily{esp_proposal, kEsp, 4, "ESP"};
const Family kIkeFamily{ike_proposal, kIke, 10, "IKE"};

int rowsOf(const Family &f, int n) { return n <= 0 ? 0 : (n < f.size ? n : f.size); }

int indexOf(const Family &f, const char *name, int n) {
  if (!name) return -1;
  for (int i = 0; i < rowsOf(f, n); ++i)
    if (strcasecmp(f.initial[i].name, name) == 0) return i;
  return -1;
}

int init(const Family &f, int n) {
  for (int i = 0; i < rowsOf(f, n); ++i) f.rows[i] = f.initial[i];
  return 0;
}

int count(const Family &f, int n) {
  int c = 0;
  for (int i = 0; i < rowsOf(f, n); ++i) c += f.rows[i].flag ? 1 : 0;
  return c;
}

// 0 stored, -1 no row of that name.
int setFlag(const Family &f, const char *name, int value, int n) {
  for (int i = 0; i < rowsOf(f, n); ++i) {
    if (name && strcasecmp(f.rows[i].name, name) == 0) {
      f.rows[i].flag = static_cast<uint8_t>(value & 0xff);
      return 0;
    }
  }
  return -1;
}

int getFlag(const Family &f, const char *name, char *buffer, int size, int n) {
  for (int i = 0; i < rowsOf(f, n); ++i) {
    if (name && strcasecmp(f.rows[i].name, name) == 0) {
      if (buffer && size > 0) snprintf(buffer, static_cast<size_t>(size), "%s", f.rows[i].name);
      return f.rows[i].flag;
    }
  }
  return 0;
}

int build(const Family &f, char *buffer, int size, int n, const char *fn) {
  if (!buffer || size <= 0) return -1;
  memset(buffer, 0, static_cast<size_t>(size));
  char *work = static_cast<char *>(CoreZMalloc(static_cast<size_t>(size)));
  if (!work) return -1;
  int total = count(f, n);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: iTotalKeys=%d", fn, total);
  if (total > 0) {
    size_t used = 0;
    for (int i = 0; i < rowsOf(f, n); ++i) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Key=%s flag=%d", fn, f.rows[i].name, f.rows[i].flag);
      if (!f.rows[i].flag) continue;
      int w = snprintf(work + used, static_cast<size_t>(size) - used, "%s-", f.rows[i].name);
      if (w < 0) break;
      used += static_cast<size_t>(w);
      if (used >= static_cast<size_t>(size) - 1) {
        used = strlen(work);
        break;
      }
    }
    char *dash = strrchr(work, '-');
    size_t keep = dash ? static_cast<size_t>(dash - work) : strlen(work);
    memcpy(buffer, work, keep);
    buffer[keep] = '\0';
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: pOutEncrKey=%s", fn, buffer);
  CoreFree(work);
  int rc = buffer[0] ? 0 : -1;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: return %d", fn, rc);
  return rc;
}

int check(const Family &f, const char *text, const char *fn, const char *tooMany) {
  if (!text) return -1;
  char copy[256];
  snprintf(copy, sizeof copy, "%s", text);
  int total = 0;
  int rc = -1;
  char *save = nullptr;
  for (char *t = strtok_r(copy, kSeparators, &save); t; t = strtok_r(nullptr, kSeparators, &save)) {
    rc = indexOf(f, t, f.size) >= 0 ? 0 : -1;
    if (rc != 0) break;
    ++total;
    setFlag(f, t, 1, f.size);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Total key count=%d", fn, total);
  if (total > f.size) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s", tooMany);
    rc = -2;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Return %d", fn, rc);
  return rc;
}

int update(const Family &f, const char *member, const char *fn, bool ike) {
  char value[256] = {0};
  int rc = GetEDifConfigAlgorithmKeyInfo(member, value, sizeof value);
  if (rc != 0) return rc;
  if (ike && !value[0]) return 0;
  int result = 0;
  char *save = nullptr;
  for (char *t = strtok_r(value, kSeparators, &save); t; t = strtok_r(nullptr, kSeparators, &save)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: pToken=%s", fn, t);
    if (indexOf(f, t, f.size) < 0) return -1;
    result = ike ? SetIKEAlgorithmFlag(t, 1, f.size) : setFlag(f, t, 1, f.size);
    if (!ike) result = 0;
  }
  return result;
}

}  // namespace

extern "C" {

int InitESPAlgorithms(int n) { return init(kEspFamily, n); }
int GetESPAlgorithmCnt(int n) { return count(kEspFamily, n); }
int GetESPAlgorithmKeyIndex(const char *name, int n) { return indexOf(kEspFamily, name, n); }
int ValidateESPAlgorithmKey(const char *name, int n) { return indexOf(kEspFamily, name, n) >= 0 ? 0 : -1; }
int SetESPAlgorithmFlag(const char *name, int value, int n) { return setFlag(kEspFamily, name, value, n); }
int GetESPAlgorithmFlag(const char *name, char *buffer, int size, int n) {
  return getFlag(kEspFamily, name, buffer, size, n);
}
int BuildESPAlgorithmKey(char *buffer, int size, int n) {
  return build(kEspFamily, buffer, size, n, "BuildESPAlgorithmKey");
}
int CheckdESPAlgorithmKey(const char *text) {
  return check(kEspFamily, text, "CheckdESPAlgorithmKey",
               "CheckdESPAlgorithmKey: Total Cypher key is more that expected");
}
int UpdateESPProposalKeyInfo(void) { return update(kEspFamily, "esp_proposal", "UpdateESPProposalKeyInfo", false); }

int InitIKEAlgorithms(int n) { return init(kIkeFamily, n); }
int GetIKEAlgorithmCount(int n) { return count(kIkeFamily, n); }
int GetIKEAlgorithmIndex(const char *name, int n) { return indexOf(kIkeFamily, name, n); }
int ValidateIKEAlgorithmKey(const char *name, int n) { return indexOf(kIkeFamily, name, n) >= 0 ? 0 : -1; }
int SetIKEAlgorithmFlag(const char *name, int value, int n) {
  PADMLogMessage(CORE_MSG_DEBUG, "SetIKEAlgorithmFlag: Enter...");
  int rc = setFlag(kIkeFamily, name, value, n);
  if (rc == 0)
    PADMLogMessage(CORE_MSG_DEBUG, "SetIKEAlgorithmFlag: Found keyword=%s ike proposal keyword=%s\n", name,
                   ike_proposal[indexOf(kIkeFamily, name, n)].name);
  else
    rc = EDIF_STATUS_NOT_CHANGED;
  PADMLogMessage(CORE_MSG_DEBUG, "SetIKEAlgorithmFlag: returns %d", rc);
  return rc;
}
int GetIKEAlgorithmFlag(const char *name, char *buffer, int size, int n) {
  PADMLogMessage(CORE_MSG_DEBUG, "GetIKEAlgorithmFlag: Enter...");
  int rc = getFlag(kIkeFamily, name, buffer, size, n);
  PADMLogMessage(CORE_MSG_DEBUG, "GetIKEAlgorithmFlag: returns %d", rc);
  return rc;
}
int BuildIKEAlgorithmKey(char *buffer, int size, int n) {
  return build(kIkeFamily, buffer, size, n, "BuildIKEAlgorithmKey");
}
int CheckIKEAlgorithmKey(const char *text) {
  return check(kIkeFamily, text, "CheckIKEAlgorithmKey", "CheckIKEAlgorithmKey: Too many cipher encryption algorithm!");
}
int UpdateIKEProposalKeyInfo(void) { return update(kIkeFamily, "ike_proposal", "UpdateIKEProposalKeyInfo", true); }

}  // extern "C"
