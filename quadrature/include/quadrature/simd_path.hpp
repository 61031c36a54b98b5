// The instruction sets a vectorised routine of the library can run on.
//
// The library is built for the baseline of its target (SSE2 on x86-64) and
// carries wider variants compiled for AVX2 through function attributes; which
// one runs is decided at run time from the processor's feature flags. The
// library keeps no state for this: the flags are read (a load and a bit
// test) when a path is asked for, and callers that evaluate many batches may
// ask once and pass the path along.
#pragma once

// 1 when the x86-64 vector paths are compiled in; a build may set it to 0 to
// leave only the scalar path.
#ifndef QUADRATURE_SIMD_X86
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define QUADRATURE_SIMD_X86 1
#else
#define QUADRATURE_SIMD_X86 0
#endif
#endif

// Marks a function compiled for AVX2 (without FMA, so that no multiply-add
// is fused) inside a build for the SSE2 baseline. Such a function runs only
// where simd_path_available(SimdPath::avx2) holds.
#if QUADRATURE_SIMD_X86
#define QUADRATURE_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define QUADRATURE_TARGET_AVX2
#endif

namespace quadrature {

/// A variant of a vectorised routine: one value at a time, 2 double lanes
/// (SSE2) or 4 double lanes (AVX2). Every path gives the same bits.
enum class SimdPath { scalar, sse2, avx2 };

/// Whether this processor (and this build) can run `path`.
inline bool simd_path_available(SimdPath path) noexcept {
  switch (path) {
    case SimdPath::scalar:
      return true;
#if QUADRATURE_SIMD_X86
    case SimdPath::sse2:
      return true;  // part of x86-64
    case SimdPath::avx2:
      return __builtin_cpu_supports("avx2") != 0;
#else
    case SimdPath::sse2:
    case SimdPath::avx2:
      return false;
#endif
  }
  return false;
}

/// The widest path this processor can run.
inline SimdPath widest_simd_path() noexcept {
  if (simd_path_available(SimdPath::avx2)) return SimdPath::avx2;
  if (simd_path_available(SimdPath::sse2)) return SimdPath::sse2;
  return SimdPath::scalar;
}

/// The path's name, for messages and benchmark labels.
constexpr const char* simd_path_name(SimdPath path) noexcept {
  switch (path) {
    case SimdPath::scalar:
      return "scalar";
    case SimdPath::sse2:
      return "sse2";
    case SimdPath::avx2:
      return "avx2";
  }
  return "?";
}

}  // namespace quadrature
