#include "CSV.h"

#include <limits>

namespace bw::CSV {

QList<QStringList> parse(QStringView text)
{
    return parseFirstRows(text, std::numeric_limits<qsizetype>::max());
}

QList<QStringList> parseFirstRows(QStringView text, qsizetype maxRows)
{
    if (maxRows <= 0)
        return {};
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoting = false;

    // Walk UTF-16 units: every separator is ASCII, and a surrogate pair is copied unit by unit
    // into the field, which keeps the scalar intact.
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (n > 0 && text[0] == QChar(0xFEFF))
        i = 1;

    auto endRow = [&] {
        row.append(field);
        field.clear();
        rows.append(row);
        row.clear();
    };

    for (; i < n; ++i) {
        const QChar c = text[i];
        if (quoting) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoting = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        switch (c.unicode()) {
        case u'"':
            quoting = true;
            break;
        case u',':
            row.append(field);
            field.clear();
            break;
        case u'\r':
            if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRow();
            if (rows.size() == maxRows)
                return rows;
            break;
        case u'\n':
            endRow();
            if (rows.size() == maxRows)
                return rows;
            break;
        default:
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

} // namespace bw::CSV
