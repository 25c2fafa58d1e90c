#include "RowSearchIndex.h"

#include "PoolRanges.h"

#include <QHash>
#include <QSet>
#include <QStringView>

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

RowSearchIndex::RowSearchIndex(const QList<Row> &rows, quint64 generation, const RowSearchIndex &previous,
                               QThreadPool *pool, const QList<qsizetype> &origins)
    : m_made(true), m_generation(generation)
{
    const qsizetype n = rows.size();
    const bool moved = origins.size() == n;
    if (previous.m_sources.size() == n && !moved) {
        // Shared with the previous index; only a row whose text changed makes them copies.
        m_sources = previous.m_sources;
        m_texts = previous.m_texts;
        m_pairs = previous.m_pairs;
        for (qsizetype i = 0; i < n; ++i) {
            const Transaction &t = rows[i].txn;
            if (std::as_const(m_sources)[i].sameAs(t))
                continue;
            m_sources[i] = {t.type, t.merchant, t.details};
            m_texts[i] = t.searchText();
            m_pairs[i] = SearchMatcher::pairsOf(m_texts[i]);
        }
    } else {
        // Upper-casing is most of the index: ranges of rows are done on the pool's threads,
        // each writing only its own slots of the lists, reached through their data pointers
        // taken here (the lists are this index's own, so nothing detaches).
        m_sources.resize(n);
        m_texts.resize(n);
        m_pairs.resize(n);
        Source *const sources = m_sources.data();
        QString *const texts = m_texts.data();
        SearchMatcher::Pairs *const pairs = m_pairs.data();
        const QList<Source> &previousSources = previous.m_sources;
        const QStringList &previousTexts = previous.m_texts;
        const QList<SearchMatcher::Pairs> &previousPairs = previous.m_pairs;
        inPoolRanges(n, 4096, [&](qsizetype, qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i) {
                const Transaction &t = rows.at(i).txn;
                const qsizetype from = moved ? origins.at(i) : i;
                if (from >= 0 && from < previousSources.size() && previousSources.at(from).sameAs(t)) {
                    sources[i] = previousSources.at(from);
                    texts[i] = previousTexts.at(from);
                    pairs[i] = previousPairs.at(from);
                } else {
                    sources[i] = {t.type, t.merchant, t.details};
                    texts[i] = t.searchText();
                    pairs[i] = SearchMatcher::pairsOf(texts[i]);
                }
            }
        }, pool ? pool : QThreadPool::globalInstance());
    }

    // Rows share the few category strings the rules and choices hold, so most lookups are
    // settled by the string's address without reading its text. Every row is alive here, so
    // one address and length cannot stand for two texts.
    QHash<std::pair<const QChar *, qsizetype>, qsizetype> byAddress;
    QHash<QString, qsizetype> byText;
    m_categoryOf.reserve(n);
    m_idAddresses.reserve(n);
    QSet<QStringView> ids;
    ids.reserve(n);
    for (const Row &row : rows) {
        m_idAddresses.append(row.id().constData());
        ids.insert(QStringView(row.id()));
        const std::pair<const QChar *, qsizetype> address{row.category.constData(), row.category.size()};
        auto known = byAddress.constFind(address);
        if (known == byAddress.cend()) {
            auto c = byText.constFind(row.category);
            if (c == byText.cend()) {
                c = byText.insert(row.category, m_categories.size());
                m_categories.append(upperCased(row.category));
                m_categoryPairs.append(SearchMatcher::pairsOf(m_categories.constLast()));
            }
            known = byAddress.insert(address, *c);
        }
        m_categoryOf.append(*known);
    }
    m_idsUnique = ids.size() == n;
}

void RowSearchIndex::recategorize(const QList<Row> &rows, const QList<qsizetype> &positions, quint64 generation)
{
    m_generation = generation;
    QHash<QString, qsizetype> known;
    for (const qsizetype i : positions) {
        const QString &category = rows[i].category;
        auto c = known.constFind(category);
        if (c == known.cend()) {
            // Categories that upper-case alike are one for the search.
            const QString upper = upperCased(category);
            qsizetype index = m_categories.indexOf(upper);
            if (index < 0) {
                index = m_categories.size();
                m_categories.append(upper);
                m_categoryPairs.append(SearchMatcher::pairsOf(upper));
            }
            c = known.insert(category, index);
        }
        m_categoryOf[i] = *c;
    }
}

} // namespace bw
