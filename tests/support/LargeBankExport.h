#pragma once

// A credit union's transaction export of any size, for benchmarks of reading and importing
// large files: 13 columns, newest row first, a running balance that checks out, about 150
// bytes a row. The same file for the same arguments.

#include <QDate>
#include <QString>

namespace bw::testing {

struct LargeBankExport
{
    int rows = 100'000;
    QDate newest = QDate(2026, 1, 1);
    // On average this many rows a day (a day ends after a row with a chance of one in it).
    int rowsPerDay = 3;
};

// Writes the export to `path`; false when it could not be written.
bool writeLargeBankExport(const QString &path, const LargeBankExport &shape = {});

} // namespace bw::testing
