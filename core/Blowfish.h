// The Blowfish block cipher (64-bit blocks, ECB over whole blocks; each
// block's halves are read and written most significant byte first).
#pragma once

#include <cstdint>

struct BlowfishState {
  uint32_t P[18];
  uint32_t S[4][256];
};

extern "C" {
void BlowfishInit(BlowfishState *state, const uint8_t *key, uint32_t keyLength);
void BlowfishEncrypt(const BlowfishState *state, uint32_t *left, uint32_t *right);
void BlowfishDecrypt(const BlowfishState *state, uint32_t *left, uint32_t *right);
void BlowfishEncryptBlock(const BlowfishState *state, uint8_t *out, uint32_t outOffset, const uint8_t *in,
                          uint32_t inOffset);
void BlowfishDecryptBlock(const BlowfishState *state, uint8_t *out, uint32_t outOffset, const uint8_t *in,
                          uint32_t inOffset);
// Whole blocks of length; returns the number of bytes processed.
uint32_t BlowfishEncryptBuffer(const BlowfishState *state, uint8_t *out, const uint8_t *in, uint32_t length);
uint32_t BlowfishDecryptBuffer(const BlowfishState *state, uint8_t *out, const uint8_t *in, uint32_t length);
}
