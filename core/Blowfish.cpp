// The Blowfish block cipher.
#include "core/Blowfish.h"

#include <cstring>

#include "core/BlowfishTables.h"
#include "core/ByteOrder.h"

namespace {

inline uint32_t F(const BlowfishState *s, uint32_t x) {
  return ((s->S[0][x >> 24] + s->S[1][(x >> 16) & 0xFF]) ^ s->S[2][(x >> 8) & 0xFF]) + s->S[3][x & 0xFF];
}

using hbacore::Be32;
using hbacore::PutBe32;

}  // namespace

extern "C" {

void BlowfishEncrypt(const BlowfishState *s, uint32_t *left, uint32_t *right) {
  uint32_t l = *left, r = *right;
  for (int i = 0; i < 16; i++) {
    l ^= s->P[i];
    r ^= F(s, l);
    uint32_t t = l;
    l = r;
    r = t;
  }
  uint32_t t = l;
  l = r;
  r = t;
  r ^= s->P[16];
  l ^= s->P[17];
  *left = l;
  *right = r;
}

void BlowfishDecrypt(const BlowfishState *s, uint32_t *left, uint32_t *right) {
  uint32_t l = *left, r = *right;
  for (int i = 17; i > 1; i--) {
    l ^= s->P[i];
    r ^= F(s, l);
    uint32_t t = l;
    l = r;
    r = t;
  }
  uint32_t t = l;
  l = r;
  r = t;
  r ^= s->P[1];
  l ^= s->P[0];
  *left = l;
  *right = r;
}

void BlowfishInit(BlowfishState *s, const uint8_t *key, uint32_t keyLength) {
  if (!s) return;
  memcpy(s->P, hbacore::kBlowfishInitP, sizeof s->P);
  memcpy(s->S, hbacore::kBlowfishInitS, sizeof s->S);
  if (key && keyLength) {
    uint32_t j = 0;
    for (int i = 0; i < 18; i++) {
      uint32_t d = 0;
      for (int k = 0; k < 4; k++) {
        d = (d << 8) | key[j];
        j = (j + 1) % keyLength;
      }
      s->P[i] ^= d;
    }
  }
  uint32_t l = 0, r = 0;
  for (int i = 0; i < 18; i += 2) {
    BlowfishEncrypt(s, &l, &r);
    s->P[i] = l;
    s->P[i + 1] = r;
  }
  for (int b = 0; b < 4; b++)
    for (int i = 0; i < 256; i += 2) {
      BlowfishEncrypt(s, &l, &r);
      s->S[b][i] = l;
      s->S[b][i + 1] = r;
    }
}

void BlowfishEncryptBlock(const BlowfishState *s, uint8_t *out, uint32_t outOffset, const uint8_t *in,
                          uint32_t inOffset) {
  uint32_t l = Be32(in + inOffset), r = Be32(in + inOffset + 4);
  BlowfishEncrypt(s, &l, &r);
  PutBe32(out + outOffset, l);
  PutBe32(out + outOffset + 4, r);
}

void BlowfishDecryptBlock(const BlowfishState *s, uint8_t *out, uint32_t outOffset, const uint8_t *in,
                          uint32_t inOffset) {
  uint32_t l = Be32(in + inOffset), r = Be32(in + inOffset + 4);
  BlowfishDecrypt(s, &l, &r);
  PutBe32(out + outOffset, l);
  PutBe32(out + outOffset + 4, r);
}

uint32_t BlowfishEncryptBuffer(const BlowfishState *s, uint8_t *out, const uint8_t *in, uint32_t length) {
  uint32_t n = length / 8 * 8;
  for (uint32_t i = 0; i < n; i += 8) BlowfishEncryptBlock(s, out, i, in, i);
  return n;
}

uint32_t BlowfishDecryptBuffer(const BlowfishState *s, uint8_t *out, const uint8_t *in, uint32_t length) {
  uint32_t n = length / 8 * 8;
  for (uint32_t i = 0; i < n; i += 8) BlowfishDecryptBlock(s, out, i, in, i);
  return n;
}

}  // extern "C"
