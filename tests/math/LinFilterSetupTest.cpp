/*
 * Checks how digital filters are set up and run, from argument checks through coefficient design
 * to filtering arrays along one dimension. The setup calls return a message, or a list of them,
 * with the finished filter or cutoffs written to an output argument, so the tests read both.
 * Running a filter over an array takes two steps: FindFilterLanes turns the array's extents into
 * lanes and output extents, then FilterAlongDimension uses these to filter the data. Expected
 * outputs come from calling the filter directly on one lane, or from the undecimated result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "math/LinFilterSetup.h"
#include "tests/math/MathTestUtil.h"

namespace {

using AMath::CheckFilterDesign;
using AMath::CreateButterworthFilter;
using AMath::CreateLinFilter;
using AMath::FilterDesignSpec;
using AMath::FilterLanes;
using AMath::FilterMember;
using AMath::FilterType;
using AMath::FunMsg;
using AMath::FunMsgId;
using AMath::DataIO::CFilterDirectFormIITransposed;
using osmira::test::ExpectMatrixNear;

// An absent message becomes a visible marker, so a comparison with an expected text fails readably
// instead of reading an empty optional.
std::string TextOf(const std::optional<FunMsg>& msg) { return msg ? msg->text : "<none>"; }

TEST(LinFilterSetup, UserCoefficientChecks) {
  // Stays null through the rejected calls below, which is how the test sees that a failed check
  // creates nothing.
  std::unique_ptr<CFilterDirectFormIITransposed> filter;
  // The longer of A and B has 3 coefficients, so the order is 2 and an initial condition needs 2
  // elements: z0 fits and shortZ0 is one short.
  const std::vector<double> a = {2, 1}, b = {1, 1, 1}, z0 = {0.5, 0.5}, shortZ0 = {0.5};
  // z0 has the right length here, so the clash with the automatic setting is the sole reason to
  // refuse it.
  auto msg = CreateLinFilter(a, b, {z0, true}, true, false, filter);
  EXPECT_EQ(TextOf(msg),
            "The initial condition vector must not be specified when AutomaticInitialConditionOnOff is set to on");
  EXPECT_STREQ(msg->GetMember(), "z0");
  msg = CreateLinFilter(std::vector<double>{0, 1}, b, {}, false, false, filter);
  EXPECT_EQ(TextOf(msg), "First element must be non-zero.");
  EXPECT_STREQ(msg->GetMember(), "A");
  // An empty A has no first element and gets the same message as a zero one.
  EXPECT_EQ(TextOf(CreateLinFilter({}, b, {}, false, false, filter)), "First element must be non-zero.");
  EXPECT_EQ(TextOf(CreateLinFilter(a, b, {shortZ0, true}, false, false, filter)),
            "Number of elements must be one less than the longest of A and B.");
  EXPECT_EQ(filter, nullptr);
  // No message means success. The same z0 is accepted once the automatic setting is off.
  EXPECT_FALSE(CreateLinFilter(a, b, {z0, true}, false, true, filter));
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->GetOrder(), 2);
  EXPECT_TRUE(filter->IsForwardBackward());
  // Coefficients are normalised by A's first element: B[2] = 1 / 2 = 0.5.
  EXPECT_EQ(filter->GetB()[2], 0.5);
}

// Sets type and order alone; cutoffs, sampling rate, initial condition and flags keep their
// defaults until a test fills them in.
FilterDesignSpec Spec(FilterType type, int order) {
  FilterDesignSpec spec;
  spec.type = type;
  spec.order = order;
  return spec;
}

TEST(LinFilterSetup, DesignChecksInTheirOrder) {
  const std::vector<double> one = {0.2}, two = {0.2, 0.4}, reversed = {20, 10}, fs = {100}, z3 = {0, 0, 0}, none = {},
                            nan = {std::numeric_limits<double>::quiet_NaN()}, sixty = {60}, outOfBand = {0.2, 1.0},
                            edges = {10, 50}, wReversed = {0.4, 0.2};
  // One rejected design: the exact message text and the argument it is blamed on. The member is
  // empty where the message concerns a combination of arguments rather than one of them.
  struct Case {
    const char* name;
    FilterDesignSpec spec;
    const char* text;
    const char* member;
  };
  // Takes the spec by value and returns the edited copy, so the rows can share the same base specs
  // without affecting each other.
  auto with = [](FilterDesignSpec s, auto edit) {
    edit(s);
    return s;
  };
  // Both bases have order 2, so a matching z0 has 2 elements for the low-pass and 2 * 2 = 4 for
  // the band-pass. z3, with 3, fits neither.
  const FilterDesignSpec low = Spec(FilterType::LowPass, 2), band = Spec(FilterType::BandPass, 2);
  const Case cases[] = {
      {"z0 with automatic",
       with(low,
            [&](auto& s) {
              s.W = {one, true};
              // This z0 also has the wrong length for order 2, yet the clash with the automatic
              // setting must be the one reported, so that check comes before the length check.
              s.z0 = {z3, true};
              s.automatic = true;
            }),
       "The initial condition vector must not be specified when AutomaticInitialConditionOnOff is set to on", "z0"},
      {"nothing", low, "The cutoff frequency(ies) must be specified using either Fc and Fs or W", ""},
      {"W and Fs",
       with(low,
            [&](auto& s) {
              // W is already normalised, so a sampling rate beside it is refused even without Fc.
              s.W = {one, true};
              s.Fs = {fs, true};
            }),
       "The cut-off frequency should only be defined using Fc and Fs or W. A combination is not allowed", ""},
      {"Fc alone",
       with(low,
            [&](auto& s) {
              s.Fc = {one, true};
            }),
       "The cut-off frequency should only be defined using both Fc and Fs or W.", ""},
      {"order 0",
       with(Spec(FilterType::LowPass, 0),
            [&](auto& s) {
              s.W = {one, true};
            }),
       "The filter order must be greater than zero", "N"},
      {"order 151",
       with(Spec(FilterType::LowPass, 151),
            [&](auto& s) {
              // One above the highest accepted order: the Butterworth test below designs a filter
              // of order 150.
              s.W = {one, true};
            }),
       "The filter order is too high", "N"},
      {"two Fc for low-pass",
       with(low,
            [&](auto& s) {
              s.Fc = {two, true};
              s.Fs = {fs, true};
            }),
       "For a lowpass or highpass filter, only one cutoff frequency should be specified", "Fc"},
      {"empty Fc",
       with(low,
            [&](auto& s) {
              // Flagged as given but holding no values: this must count as a wrong number of
              // cutoffs, not as a missing Fc.
              s.Fc = {none, true};
              s.Fs = {fs, true};
            }),
       "For a lowpass or highpass filter, only one cutoff frequency should be specified", "Fc"},
      {"one Fc for band-pass",
       with(band,
            [&](auto& s) {
              s.Fc = {one, true};
              s.Fs = {fs, true};
            }),
       "For a bandpass or bandstop, two cutoff frequencies should be specified", "Fc"},
      {"empty Fc for band-pass",
       with(band,
            [&](auto& s) {
              s.Fc = {none, true};
              s.Fs = {fs, true};
            }),
       "For a bandpass or bandstop, two cutoff frequencies should be specified", "Fc"},
      {"two W for low-pass",
       with(low,
            [&](auto& s) {
              s.W = {two, true};
            }),
       "When designing a lowpass or highpass filter, exactly one cutoff frequency must be specified", "W"},
      {"Fc above Nyquist",
       with(low,
            [&](auto& s) {
              // Normalised by half the sampling rate, 60 / (100 / 2) = 1.2, which is above 1. The
              // message names W although the caller gave Fc, because for a single cutoff the check
              // is on the normalised value.
              s.Fc = {sixty, true};
              s.Fs = {fs, true};
            }),
       "The normalized cutoff frequency must be between 0.0 and 1.0", "W"},
      {"NaN W",
       with(low,
            [&](auto& s) {
              // Comparisons with NaN are false, so a range check that only looks for values too
              // low or too high would let it through.
              s.W = {nan, true};
            }),
       "The normalized cutoff frequency must be between 0.0 and 1.0", "W"},
      {"one W for band-pass",
       with(band,
            [&](auto& s) {
              s.W = {one, true};
            }),
       "When designing a bandpass or bandstop filter, W must contain two frequencies", "W"},
      {"W edge 1",
       with(band,
            [&](auto& s) {
              // The range excludes its ends: 1.0 itself is refused.
              s.W = {outOfBand, true};
            }),
       "The normalized cutoff frequencies must be between 0 and 1", "W"},
      {"Fc edge above",
       with(band,
            [&](auto& s) {
              // The upper edge equals 0.5 * 100 = 50 exactly and is refused. Unlike the
              // single-cutoff case, the message speaks of Fc in its own units.
              s.Fc = {edges, true};
              s.Fs = {fs, true};
            }),
       "The cutoff frequencies must be between 0 and 0.5Fs", "Fc"},
      {"W reversed",
       with(band,
            [&](auto& s) {
              s.W = {wReversed, true};
            }),
       "The first cutoff frequency, W[0], must be lower than the last, W[1]", "W"},
      {"Fc reversed",
       with(band,
            [&](auto& s) {
              // 20 and 10 both lie inside 0 to 50, so only their order is wrong.
              s.Fc = {reversed, true};
              s.Fs = {fs, true};
            }),
       "The first cutoff frequency, Fc[0], must be lower than the last, Fc[1]", "Fc"},
      {"z0 of low-pass",
       with(low,
            [&](auto& s) {
              s.W = {one, true};
              s.z0 = {z3, true};
            }),
       "For a lowpass or highpass filter, the initial condition vector must contain N elements", "z0"},
      {"z0 of band-pass",
       with(band,
            [&](auto& s) {
              // The cutoffs are valid and rising, which lets the design reach the length check on
              // z0.
              s.W = {two, true};
              s.z0 = {z3, true};
            }),
       "For a bandpass or bandstop filter, the initial condition vector must contain 2N elements", "z0"},
  };
  for (const Case& c : cases) {
    std::vector<double> w;
    const auto msg = CheckFilterDesign(c.spec, w);
    // Stops the test here if the design was accepted, since the lines below read the message.
    ASSERT_TRUE(msg) << c.name;
    EXPECT_EQ(msg->text, c.text) << c.name;
    EXPECT_STREQ(msg->GetMember(), c.member) << c.name;
    EXPECT_EQ(msg->type, AMath::kFunMsgError) << c.name;
  }
}

TEST(LinFilterSetup, CutoffFromFcAndFs) {
  // With Fs = 100 the cutoffs are divided by 50: 10 gives 0.2 and 20 gives 0.4.
  const std::vector<double> fs = {100}, low = {10}, band = {10, 20};
  FilterDesignSpec spec = Spec(FilterType::LowPass, 2);
  spec.Fc = {low, true};
  spec.Fs = {fs, true};
  std::vector<double> w;
  EXPECT_FALSE(CheckFilterDesign(spec, w));
  EXPECT_EQ(w, std::vector<double>{0.2});
  spec.type = FilterType::BandPass;
  spec.Fc = {band, true};
  // w still holds the low-pass result, so the call must replace its contents rather than append to
  // them.
  EXPECT_FALSE(CheckFilterDesign(spec, w));
  EXPECT_EQ(w, (std::vector<double>{0.2, 0.4}));
}

TEST(LinFilterSetup, ButterworthDesignAndItsScalingWarnings) {
  const std::vector<double> w01 = {0.1};
  // Order 150 is the highest accepted, and with a cutoff as low as 0.1 the numerator coefficients
  // become tiny.
  FilterDesignSpec spec = Spec(FilterType::LowPass, 150);
  spec.W = {w01, true};
  spec.automatic = spec.forwardBackward = true;
  std::unique_ptr<CFilterDirectFormIITransposed> filter;
  std::vector<double> w;
  const AMath::FunMsgList messages = CreateButterworthFilter(spec, w, filter);
  // A warning does not stop the design: the filter exists and the message comes with it.
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->GetOrder(), 150);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0].text,
            "The numerator coefficients in the designed filter are small. The filter may have poor accuracy.");
  EXPECT_EQ(messages[0].type, AMath::kFunMsgWarning);

  spec.order = 2;
  // The same filter pointer is reused; at order 2 the scaling is harmless and the list is empty.
  EXPECT_TRUE(CreateButterworthFilter(spec, w, filter).empty());
  EXPECT_TRUE(filter->IsAutomaticInitialCondition());
  spec.order = 0;
  EXPECT_EQ(CreateButterworthFilter(spec, w, filter).at(0).text, "The filter order must be greater than zero");
  // The failed design also clears the pointer, which held the order-2 filter from the call before.
  EXPECT_EQ(filter, nullptr);
}

/// The filter of the tests below: a second-order low-pass.
std::unique_ptr<CFilterDirectFormIITransposed> LowPass(bool forwardBackward) {
  // The coefficients of A and of B both sum to about 0.26982, so a constant signal passes with
  // gain 1.
  const double a[] = {1, -1.1429805025399011, 0.41280159809618877};
  const double b[] = {0.067455273889071896, 0.13491054777814379, 0.067455273889071896};
  return std::make_unique<CFilterDirectFormIITransposed>(3, a, 3, b, true, forwardBackward);
}

// A sine on a slope, so neighbouring samples differ and a misplaced sample or row shows up in the
// result.
std::vector<double> Ramp(size_t n) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = std::sin(0.7 * i) + 0.1 * i;
  return x;
}

TEST(LinFilterSetup, FiltersEveryRowOfAMatrixAlongTheLastDimension) {
  const auto filter = LowPass(false);
  const std::vector<int> dims = {3, 10};
  const std::vector<double> x = Ramp(30);
  FilterLanes lanes;
  // With null pointers for dimension and downsampling, the last dimension is filtered and no
  // sample is dropped, so the output extents equal the input's.
  ASSERT_FALSE(AMath::FindFilterLanes(dims, nullptr, nullptr, lanes));
  EXPECT_EQ(lanes.outDims, dims);
  std::vector<double> y(30);
  ASSERT_FALSE(AMath::FilterAlongDimension(*filter, lanes, x.data(), {}, y.data()));
  for (int r = 0; r < 3; ++r) {
    std::vector<double> row(10);
    // Row r starts at 10 * r. Tolerance 0 below demands exactly what filtering that row alone
    // gives, so no state may carry over from the row before.
    filter->Filter(10, x.data() + 10 * r, row.data(), nullptr, 1);
    ExpectMatrixNear(std::vector<double>(y.begin() + 10 * r, y.begin() + 10 * r + 10), row, 0);
  }
}

TEST(LinFilterSetup, DownsamplingKeepsEveryMPlusFirstSample) {
  // Forward and backward filtering at order 2 needs more than 6 samples; 10 are enough.
  const auto filter = LowPass(true);
  const std::vector<int> dims = {10};
  const std::vector<double> x = Ramp(10);
  FilterLanes plain, down;
  // A coefficient M drops M samples after each one kept, so 0 keeps them all and 2 keeps every
  // third.
  const int two = 2, zero = 0;
  ASSERT_FALSE(AMath::FindFilterLanes(dims, nullptr, &zero, plain));
  ASSERT_FALSE(AMath::FindFilterLanes(dims, nullptr, &two, down));
  // Indices 0, 3, 6 and 9 remain: (10 - 1) / 3 + 1 = 4.
  EXPECT_EQ(down.outDims, std::vector<int>{4});
  std::vector<double> full(10), kept(4);
  ASSERT_FALSE(AMath::FilterAlongDimension(*filter, plain, x.data(), {}, full.data()));
  ASSERT_FALSE(AMath::FilterAlongDimension(*filter, down, x.data(), {}, kept.data()));
  // The kept values are those of the full-length result, so the samples are dropped after
  // filtering, not before it.
  EXPECT_EQ(kept, (std::vector<double>{full[0], full[3], full[6], full[9]}));
}

TEST(LinFilterSetup, SamplesByChannelsFilterAlongDimensionZero) {
  const auto filter = LowPass(true);
  const std::vector<int> dims = {12, 3};
  std::vector<double> x(36);
  // Channels are interleaved, and each has its own frequency, so mixing two of them would change
  // the values.
  for (int i = 0; i < 12; ++i)
    for (int c = 0; c < 3; ++c) x[i * 3 + c] = std::cos(0.3 * i * (c + 1));
  FilterLanes lanes;
  const int dimension = 0;
  ASSERT_FALSE(AMath::FindFilterLanes(dims, &dimension, nullptr, lanes));
  // Neighbouring samples of one channel lie 3 apart, the number of channels.
  EXPECT_EQ(lanes.stride, 3);
  std::vector<double> y(36);
  ASSERT_FALSE(AMath::FilterAlongDimension(*filter, lanes, x.data(), {}, y.data()));
  for (int c = 0; c < 3; ++c) {
    // Gathers one channel into a contiguous lane, filters it directly and compares it with the
    // same channel picked out of y.
    std::vector<double> lane(12), expected(12), got(12);
    for (int i = 0; i < 12; ++i) lane[i] = x[i * 3 + c];
    filter->FiltFilt(12, lane.data(), expected.data(), nullptr, 1);
    for (int i = 0; i < 12; ++i) got[i] = y[i * 3 + c];
    ExpectMatrixNear(got, expected, 1e-15);
  }
}

TEST(LinFilterSetup, LaneAndArgumentErrors) {
  const auto zeroPhase = LowPass(true);
  const std::vector<int> scalar = {}, six = {6}, seven = {7};
  FilterLanes lanes;
  const int minusOne = -1, one = 1;
  // Both arguments are bad here, a negative coefficient and a scalar; the coefficient is reported
  // first.
  EXPECT_EQ(TextOf(AMath::FindFilterLanes(scalar, nullptr, &minusOne, lanes)),
            "The downsampling cooefficient must be non-negative");
  EXPECT_EQ(TextOf(AMath::FindFilterLanes(scalar, nullptr, nullptr, lanes)),
            "The input data must be a vector (or collection of vectors) with more than one element; scalars cannot be "
            "filtered.");
  // One-dimensional data has dimension 0 alone, so 1 is past the end. The next check shows that -1
  // is refused too and does not count from the end.
  EXPECT_EQ(TextOf(AMath::FindFilterLanes(six, &one, nullptr, lanes)),
            "The dimension requested to be filter is not a valid dimension of the data to be filtered.");
  EXPECT_EQ(TextOf(AMath::FindFilterLanes(six, &minusOne, nullptr, lanes)),
            "The dimension requested to be filter is not a valid dimension of the data to be filtered.");

  const std::vector<double> x = Ramp(7);
  std::vector<double> y(7);
  // The limit is 3 * 2 = 6 for this filter and must be exceeded: 6 samples are refused and 7 are
  // the fewest accepted.
  ASSERT_FALSE(AMath::FindFilterLanes(six, nullptr, nullptr, lanes));
  EXPECT_EQ(TextOf(AMath::FilterAlongDimension(*zeroPhase, lanes, x.data(), {}, y.data())),
            "When filtering both in the forward and reverse direction, the data length must be more than 3 times the "
            "filter order");
  ASSERT_FALSE(AMath::FindFilterLanes(seven, nullptr, nullptr, lanes));
  EXPECT_FALSE(AMath::FilterAlongDimension(*zeroPhase, lanes, x.data(), {}, y.data()));
  // A filter of order 2 takes 2 initial values, so one is too few.
  const std::vector<double> z0 = {0.1};
  EXPECT_EQ(TextOf(AMath::FilterAlongDimension(*zeroPhase, lanes, x.data(), {z0, true}, y.data())),
            "The initial condition vector has wrong length");
}

TEST(LinFilterSetup, EmptyExtentGivesAnEmptyResult) {
  const auto filter = LowPass(true);
  FilterLanes lanes;
  const int two = 2;
  // The first shape has three lanes without samples, the second has samples per lane but no lanes.
  for (const std::vector<int>& dims : {std::vector<int>{3, 0}, std::vector<int>{0, 5}}) {
    // An extent of 0 must stay 0 when downsampled; (n - 1) / 3 + 1 in integer arithmetic would
    // turn it into 1.
    ASSERT_FALSE(AMath::FindFilterLanes(dims, nullptr, &two, lanes));
    int64_t count = 1;
    for (int e : lanes.outDims) count *= e;
    EXPECT_EQ(count, 0);
    // The null pointers are acceptable because there is nothing to read or write. No message may
    // come back either, although a length of 0 is below the forward-backward minimum.
    EXPECT_FALSE(AMath::FilterAlongDimension(*filter, lanes, nullptr, {}, nullptr));
  }
}

}  // namespace
