#pragma once
// The store's prices in diamonds. The store's buttons charge and show these; the career
// simulator reads them too, so what it pays is what a player pays.
namespace sky::store_prices {

// By kind: wooden, iron, golden, diamond.
inline constexpr int cases[4] = {10, 20, 30, 40};
// Tornado, ice strike, coin bonus.
inline constexpr int boosts[3] = {20, 15, 10};

}  // namespace sky::store_prices
