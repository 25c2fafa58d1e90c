#include "RowSearchIndex.h"

#include <QHash>

namespace bw {

namespace {

bool sameText(const QString &a, const QString &b)
{
    // The same string data first: cheap, and the usual case after an edit.
    return (a.size() == b.size() && a.constData() == b.constData()) || a == b;
}

} // namespace

bool RowSearchIndex::Source::sameAs(const Transaction &t) const
{
    if (!sameText(type, t.type) || !sameText(merchant, t.merchant) || details.size() != t.details.size())
        return false;
    if (details.constData() == t.details.constData())
        return true;
    for (qsizetype i = 0; i < details.size(); ++i) {
        if (!sameText(details[i], t.details[i]))
            return false;
    }
    return true;
}

RowSearchIndex::RowSearchIndex(const QList<Row> &rows, quint64 generation, const RowSearchIndex &previous)
    : m_made(true), m_generation(generation)
{
    const qsizetype n = rows.size();
    m_sources.reserve(n);
    m_texts.reserve(n);
    m_pairs.reserve(n);
    m_categoryOf.reserve(n);
    QHash<QString, qsizetype> categoryIndex;
    for (qsizetype i = 0; i < n; ++i) {
        const Row &row = rows[i];
        const Transaction &t = row.txn;
        if (i < previous.m_sources.size() && previous.m_sources[i].sameAs(t)) {
            m_sources.append(previous.m_sources[i]);
            m_texts.append(previous.m_texts[i]);
            m_pairs.append(previous.m_pairs[i]);
        } else {
            m_sources.append({t.type, t.merchant, t.details});
            m_texts.append(t.searchText());
            m_pairs.append(SearchMatcher::pairsOf(m_texts.constLast()));
        }
        auto c = categoryIndex.constFind(row.category);
        if (c == categoryIndex.cend()) {
            c = categoryIndex.insert(row.category, m_categories.size());
            m_categories.append(upperCased(row.category));
            m_categoryPairs.append(SearchMatcher::pairsOf(m_categories.constLast()));
        }
        m_categoryOf.append(*c);
    }
}

} // namespace bw
