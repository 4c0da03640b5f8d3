#pragma once
// Costing and stock rebuilding.

namespace CbFun {
// Sets the six document columns of every bala row from the live documents (djm/djd).
// Opening quantities and amounts stay. Runs inside the caller's transaction.
void RecountBala();
} // namespace CbFun
