#pragma once
// Costing and stock rebuilding.

namespace CbFun {
// Sets the six document columns of every bala row from the live documents' month rows (balm).
// Opening quantities and amounts stay. Runs inside the caller's transaction (raises when
// none is open).
void RecountBala();
// The stock reorganisation: every goods used on a live document gets a bala row, then the
// columns are recounted, and purchase receipt lines without a unit cost (inprice) get
// their price as one; one transaction of its own. Returns how many rows were added.
// Raises DbError after rolling back.
int ReorganiseStock();
} // namespace CbFun
