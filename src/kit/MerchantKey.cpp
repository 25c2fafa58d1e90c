#include "MerchantKey.h"

#include "Regex.h"
#include "Transaction.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace bw::MerchantKey {

namespace {

// The clean-up patterns, applied in this order; each removes every match.
const QList<QRegularExpression> &cleanupPatterns()
{
    static const QList<QRegularExpression> patterns = {
        // payment-processor prefix such as "SQ *", "TST* ", "PAYPAL *"
        makeRegex(QStringLiteral(
            "^(SQ|TST|SP|DNH|ACI|WEB|LS|IN|PY|SPO|PP|PAYPAL|CKE|WCI|MED|FACEBK|GOOGLE|AMZN) ?\\*\\s*")),
        // store or order number
        makeRegex(QStringLiteral("(*ANY)\\s*#.*$")),
        // reference code after an asterisk
        makeRegex(QStringLiteral("(*ANY)\\*[A-Z0-9]{6,}.*$")),
        // phone number
        makeRegex(QStringLiteral("(*ANY)\\s+\\d{3}-\\d{3,}.*$")),
        // store number, zip code and the like
        makeRegex(QStringLiteral("(*ANY)\\s+\\d{3,}.*$")),
        // web domain
        makeRegex(QStringLiteral("(*ANY)\\s+[A-Z0-9.-]+\\.(COM|IO|NET|AI|APP|ORG)\\b.*$")),
        // trailing state code
        makeRegex(QStringLiteral("(*ANY)\\s+[A-Z]{2}$")),
    };
    return patterns;
}

QString firstWords(const QString &text, int count)
{
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    return words.mid(0, count).join(u' ');
}

bool isTrimmed(QChar c)
{
    return c == u' ' || c == u'-' || c == u'*' || c == u'_';
}

// A key this short says nothing about the shop, whatever its code units: count what a
// reader sees as characters.
bool hasAtMostCharacters(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count > limit)
            return false;
    }
    return true;
}

} // namespace

QString normalize(const QString &merchant)
{
    const QString upper = upperCased(merchant);

    QString key = upper;
    for (const QRegularExpression &re : cleanupPatterns())
        key.replace(re, QString());
    key = firstWords(key, 3);

    qsizetype begin = 0;
    qsizetype end = key.size();
    while (begin < end && isTrimmed(key.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(key.at(end - 1)))
        --end;
    key = key.mid(begin, end - begin);

    // Stripping can eat a short name whole ("SP * XY" leaves "XY"): keep the printed words.
    if (hasAtMostCharacters(key, 3))
        return firstWords(upper, 3);
    return key;
}

} // namespace bw::MerchantKey
