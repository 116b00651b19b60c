/*
 * Hashes a byte buffer to 32 bits through three working words. HashLittle takes in twelve bytes
 * per round with Word and stirs them with Mix, then adds the rest and finishes with Final. Words
 * are assembled byte by byte, so the result does not depend on alignment or the machine's byte
 * order.
 */
#include "common/Lookup3.h"

#include <cstring>

namespace {

// K must be 1 to 31; 0 would shift by 32, which is undefined.
constexpr uint32_t Rot(uint32_t X, int K) { return (X << K) | (X >> (32 - K)); }

inline void Mix(uint32_t& A, uint32_t& B, uint32_t& C) {
  A -= C; A ^= Rot(C, 4);  C += B;
  B -= A; B ^= Rot(A, 6);  A += C;
  C -= B; C ^= Rot(B, 8);  B += A;
  A -= C; A ^= Rot(C, 16); C += B;
  B -= A; B ^= Rot(A, 19); A += C;
  C -= B; C ^= Rot(B, 4);  B += A;
}

inline void Final(uint32_t& A, uint32_t& B, uint32_t& C) {
  C ^= B; C -= Rot(B, 14);
  A ^= C; A -= Rot(C, 11);
  B ^= A; B -= Rot(A, 25);
  C ^= B; C -= Rot(B, 16);
  A ^= C; A -= Rot(C, 4);
  B ^= A; B -= Rot(A, 14);
  C ^= B; C -= Rot(B, 24);
}

// Reads up to four bytes as a little-endian word, the missing high bytes zero.
inline uint32_t Word(const uint8_t* P, size_t N) {
  uint32_t W = 0;
  for (size_t I = 0; I < N && I < 4; ++I) W |= static_cast<uint32_t>(P[I]) << (8 * I);
  return W;
}

}  // namespace

uint32_t HashLittle(const void* Key, size_t Length, uint32_t InitVal) {
  uint32_t A, B, C;
  A = B = C = 0xDEADBEEFu + static_cast<uint32_t>(Length) * 4u + InitVal;
  const auto* K = static_cast<const uint8_t*>(Key);
  // Strictly greater, so a final full block of 12 goes to Final: 24 bytes take one Mix round.
  while (Length > 12) {
    A += Word(K, 4);
    B += Word(K + 4, 4);
    C += Word(K + 8, 4);
    Mix(A, B, C);
    Length -= 12;
    K += 12;
  }
  if (Length == 0) return C;
  // The last 1..12 bytes, zero-padded.
  A += Word(K, Length);
  if (Length > 4) B += Word(K + 4, Length - 4);
  if (Length > 8) C += Word(K + 8, Length - 8);
  Final(A, B, C);
  return C;
}
