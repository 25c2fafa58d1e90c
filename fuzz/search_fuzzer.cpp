// The search field's matcher on any search and any row. The input holds the search, the row's
// text, its category and its amount, separated by NUL bytes. Besides surviving, a search for one
// word that occurs in the row's text must find the row: the pair summary that skips rows must
// never skip one that holds the word.

#include "FuzzCheck.h"

#include "kit/Transaction.h"
#include "store/SearchMatcher.h"

namespace {

QStringList pieces(const QByteArray &bytes)
{
    QStringList parts;
    for (const QByteArray &part : bytes.split('\0'))
        parts.append(QString::fromUtf8(part));
    while (parts.size() < 4)
        parts.append(QString());
    return parts;
}

// A word of the search language: no separator, no leading "-", no blank at either end.
bool isPlainWord(const QString &word)
{
    if (word.isEmpty() || word.startsWith(u'-') || word.contains(u' ') || word.contains(u',') || word.contains(u'|'))
        return false;
    return !word.front().isSpace() && !word.back().isSpace();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList parts = pieces(bw::fuzz::bytes(data, size));
    const QString text = bw::upperCased(parts.at(1));
    const QString category = bw::upperCased(parts.at(2));
    const bw::Decimal amount = bw::Decimal::fromString(parts.at(3)).value_or(bw::Decimal());

    if (const std::optional<bw::SearchMatcher> matcher = bw::SearchMatcher::parse(parts.at(0)))
        matcher->matches(text, category, amount);

    // Every part of the row's text between two of its own positions, taken as a one-word search.
    const qsizetype n = text.size();
    if (n == 0)
        return 0;
    const QByteArray shape = parts.at(0).toUtf8();
    const qsizetype from = shape.isEmpty() ? 0 : quint8(shape.at(0)) % n;
    const qsizetype length = shape.size() < 2 ? n - from : 1 + quint8(shape.at(1)) % (n - from);
    QString word = text.mid(from, length);
    if (!isPlainWord(word))
        return 0;
    // Upper-casing the word again must leave it as it stands in the row's text for it to be found.
    if (bw::upperCased(word) != word)
        return 0;
    const std::optional<bw::SearchMatcher> one = bw::SearchMatcher::parse(word);
    FUZZ_CHECK(one, u"no matcher for "_qs + word);
    FUZZ_CHECK(one->matches(text, category, amount), u"\""_qs + word + u"\" not found in \""_qs + text + u'"');
    return 0;
}
