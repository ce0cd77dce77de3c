#pragma once
/// The small kernels of the interior-point solvers run one text at each
/// order up to a bound, its loop bounds known at compile time so that the
/// short loops and their remainders unroll, and the same text with the
/// order read at run time above it. Every instance performs the same
/// operations in the same order, so the path never changes a result.

#include <type_traits>

namespace AMath::Opt::detail {

/// An order known at compile time; 0 stands for one read at run time.
template <int Order>
using FixedOrder = std::integral_constant<int, Order>;

/// f(FixedOrder<n>{}) for 1 <= n <= Max, f(FixedOrder<0>{}) for any other
/// n. Inlined whole, with f's call operator (give the lambda
/// `__attribute__((always_inline))`), into its caller: a kernel built for
/// several instruction sets keeps each order in each of its clones. One
/// switch, so that the compiler jumps through a table: the same comparisons
/// written as a chain of ifs test the first orders one by one. An order
/// above Max falls through the cases past it to the general text.
template <int Max, typename F>
[[gnu::always_inline]] inline decltype(auto) ByFixedOrder(int n, F&& f) {
  static_assert(Max >= 1 && Max <= 8, "orders 1 to 8 have cases");
  switch (n) {
    case 1:
      return f(FixedOrder<1>{});
    case 2:
      if constexpr (Max >= 2) return f(FixedOrder<2>{});
      [[fallthrough]];
    case 3:
      if constexpr (Max >= 3) return f(FixedOrder<3>{});
      [[fallthrough]];
    case 4:
      if constexpr (Max >= 4) return f(FixedOrder<4>{});
      [[fallthrough]];
    case 5:
      if constexpr (Max >= 5) return f(FixedOrder<5>{});
      [[fallthrough]];
    case 6:
      if constexpr (Max >= 6) return f(FixedOrder<6>{});
      [[fallthrough]];
    case 7:
      if constexpr (Max >= 7) return f(FixedOrder<7>{});
      [[fallthrough]];
    case 8:
      if constexpr (Max >= 8) return f(FixedOrder<8>{});
      [[fallthrough]];
    default:
      return f(FixedOrder<0>{});
  }
}

}  // namespace AMath::Opt::detail
