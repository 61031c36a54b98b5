// The whole integration library: every public header.
#pragma once

#include "quadrature/aaaa.hpp"
#include "quadrature/constants.hpp"
#include "quadrature/integrand.hpp"
#include "quadrature/kronrod_rules.hpp"
#include "quadrature/qag.hpp"
#include "quadrature/qagi.hpp"
#include "quadrature/qagp.hpp"
#include "quadrature/qags.hpp"
#include "quadrature/qextr.hpp"
#include "quadrature/qng.hpp"
#include "quadrature/qsort.hpp"
#include "quadrature/single.hpp"
#include "quadrature/timestamp.hpp"
