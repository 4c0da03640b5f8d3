#pragma once
// Costing and stock rebuilding.

namespace CbFun {
// Sets the six document columns of every bala row from the live documents' month rows (balm).
// Opening quantities and amounts stay. Runs inside the caller's transaction (raises when
// none is open).
void RecountBala();
// The stock reorganisation: every goods used on a live document gets a bala row, and each row's
// columns come to the sums of the live documents; purchase receipt lines without a unit cost
// (inprice) get their price as one. What each row lacks is found from a snapshot without the
// write lock, then added in one short write transaction: sales saved meanwhile post their own
// lines and stay counted. Returns how many rows were added. Raises DbError after rolling back.
int ReorganiseStock();
} // namespace CbFun
