// The instruction sets a vectorised routine of the library can run on.
//
// The library is built for the baseline of its target (SSE2 on x86-64) and
// carries wider variants compiled for AVX2 and AVX-512 through function
// attributes; which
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

// Marks a function compiled for AVX-512F with FMA inside a build for the
// SSE2 baseline; it runs only where simd_path_available(SimdPath::avx512)
// holds. The build's -ffp-contract=off keeps the compiler from fusing a
// multiply and an add by itself: a fused multiply-add happens only where a
// function asks for one with an explicit intrinsic.
#if QUADRATURE_SIMD_X86
#define QUADRATURE_TARGET_AVX512 __attribute__((target("avx512f,fma")))
#else
#define QUADRATURE_TARGET_AVX512
#endif

namespace quadrature {

/// A variant of a vectorised routine: one value at a time, 2 double lanes
/// per register (SSE2), 4 (AVX2) or 8 (AVX-512F). Every path gives the same
/// bits.
enum class SimdPath { scalar, sse2, avx2, avx512 };

/// Every path, from the narrowest to the widest (tests run each of them).
inline constexpr SimdPath all_simd_paths[] = {SimdPath::scalar, SimdPath::sse2, SimdPath::avx2,
                                              SimdPath::avx512};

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
    case SimdPath::avx512:
      // The processor's flags as the operating system enables them (the
      // check includes that it saves the 512-bit registers).
      return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("fma") != 0;
#else
    case SimdPath::sse2:
    case SimdPath::avx2:
    case SimdPath::avx512:
      return false;
#endif
  }
  return false;
}

/// The widest path this processor can run.
inline SimdPath widest_simd_path() noexcept {
  if (simd_path_available(SimdPath::avx512)) return SimdPath::avx512;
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
    case SimdPath::avx512:
      return "avx512";
  }
  return "?";
}

}  // namespace quadrature
