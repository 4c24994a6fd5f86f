// The distributions the methods beyond the pooled estimates use, in double precision without
// promotion to long double and without exceptions: a figure that fails comes back as a
// non-finite number, which the methods turn into "cannot be computed".
#pragma once

#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

namespace stats {

using MethodPolicy = boost::math::policies::policy<
    boost::math::policies::promote_double<false>, boost::math::policies::promote_float<false>,
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::rounding_error<boost::math::policies::ignore_error>>;

using Normal = boost::math::normal_distribution<double, MethodPolicy>;
using StudentT = boost::math::students_t_distribution<double, MethodPolicy>;
using NoncentralT = boost::math::non_central_t_distribution<double, MethodPolicy>;

}  // namespace stats
