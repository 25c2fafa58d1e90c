#pragma once

// Generated workspaces for widget tests, benchmarks and screenshots of the transaction table:
// card and bank transactions over three years, mostly money out, with income, refunds, detail
// lines and a few merchants no rule knows.

#include "store/SavedState.h"

namespace bw::testing {

// `count` transactions from 2022 to 2024 with unique ids, the same for the same seed. The
// sources name one PDF statement per account and month.
SavedState syntheticWorkspace(int count, quint32 seed = 20240514);

// The same transactions in the order the store keeps them after imports (by date, then source
// name), as a workspace file the application wrote holds them.
SavedState storedSyntheticWorkspace(int count, quint32 seed = 20240514);

// A workspace as the store keeps one after many imports: statements of `perStatement`
// transactions each ("Statement N.pdf", one account each, in date order, with their source
// information), content ids as the store gives them, `overrides` category choices and
// `checked` check marks spread over the transactions.
struct ImportedShape
{
    int perStatement = 500;
    int overrides = 2000;
    int checked = 0;
};
SavedState importedWorkspace(int count, ImportedShape shape = {}, quint32 seed = 20240601);

} // namespace bw::testing
