// The stop a piece of code raises, for the tests of the program's stops. (A
// test header; not part of the program.)
#pragma once

#include <gtest/gtest.h>

#include "zelkrchtest1/support/stop.hpp"

namespace zelk_test {

/// Runs `body` and returns the stop it raises; a body that raises none is a
/// test failure (and gives an empty stop with status -1).
template <class Body>
zelkrchtest1::Stop stop_of(Body&& body) {
  try {
    body();
  } catch (const zelkrchtest1::Stop& stop) {
    return stop;
  }
  ADD_FAILURE() << "no stop";
  return zelkrchtest1::Stop("", -1);
}

}  // namespace zelk_test
