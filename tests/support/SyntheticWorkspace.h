#pragma once

// Generated workspaces for widget tests, benchmarks and screenshots of the transaction table:
// card and bank transactions over three years, mostly money out, with income, refunds, detail
// lines and a few merchants no rule knows.

#include "store/SavedState.h"

namespace bw::testing {

// `count` transactions from 2022 to 2024 with unique ids, the same for the same seed. The
// sources name one PDF statement per account and month.
SavedState syntheticWorkspace(int count, quint32 seed = 20240514);

} // namespace bw::testing
