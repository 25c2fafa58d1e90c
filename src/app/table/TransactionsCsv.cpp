/*
 * Builds the whole CSV in memory, then hands it as UTF-8 bytes to an atomic file writer. Text
 * fields pass through textCell; the date and the amount go in unquoted, so a minus sign gets no
 * apostrophe.
 */
#include "TransactionsCsv.h"

#include "store/AtomicFile.h"
#include "store/Fmt.h"

namespace bw::TransactionsCsv {

QString textCell(const QString &text)
{
    QString out;
    out.reserve(text.size() + 3);
    out += u'"';
    if (!text.isEmpty()) {
        switch (text.front().unicode()) {
        case u'=':
        case u'+':
        case u'-':
        case u'@':
        case u'\t':
        case u'\r':
            out += u'\'';
            break;
        default:
            break;
        }
    }
    for (QChar c : text) {
        // With the prefix above, the text -5" pipe comes out as "'-5"" pipe".
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

QString line(const Row &row)
{
    const Transaction &t = row.txn;
    QString out;
    out += Fmt::isoDate(t.date);
    out += u',';
    out += textCell(t.merchant);
    out += u',';
    out += textCell(row.category);
    out += u',';
    out += textCell(t.account);
    out += u',';
    out += t.amount.toString();
    out += u',';
    out += textCell(t.type);
    out += u',';
    out += textCell(t.details.join(detailsSeparator));
    out += u',';
    out += textCell(t.sourceFile);
    return out;
}

QString text(const QList<Row> &rows)
{
    QString out = header.toString();
    Decimal total;
    for (const Row &row : rows) {
        out += u'\n';
        out += line(row);
        total += row.amount();
    }
    // Four commas put the total in the fifth of the eight columns, under Amount, and the three
    // after it leave Type, Details and Statement empty. A change of columns has to be made in the
    // header, in line and here.
    out += u"\n,TOTAL,,,";
    out += total.toString();
    out += u",,,";
    return out;
}

bool write(const QString &path, const QString &text, QString *error)
{
    return writeFileAtomically(path, text.toUtf8(), error);
}

} // namespace bw::TransactionsCsv
