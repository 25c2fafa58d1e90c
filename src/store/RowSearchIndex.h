#pragma once

#include "Row.h"
#include "SearchMatcher.h"

#include <QList>
#include <QThreadPool>
#include <QStringList>

namespace bw {

// What the search filter needs of every row, made once for one version of the rows: the
// upper-cased search text of each transaction with its character pairs, and each row's
// category upper-cased. Upper-casing 100,000 transactions takes far longer than a frame, so
// a new index takes over the texts of the transactions whose type, merchant and details did
// not change since the last one (an edit of categories or check marks changes none). It also
// knows where each row's id is kept, which an edit of categories looks its rows up by.
class RowSearchIndex
{
public:
    RowSearchIndex() = default;
    // The index of `rows`, the version `generation` of the store's rows.
    // Long lists are indexed in ranges on the given pool's threads (the global pool by default).
    // `origins` tells for each row its position among the rows `previous` was made for (-1 for
    // a new one), when rows were put in among them; empty, each row is where it was.
    RowSearchIndex(const QList<Row> &rows, quint64 generation, const RowSearchIndex &previous,
                   QThreadPool *pool = nullptr, const QList<qsizetype> &origins = {});

    // The same index for the version `generation` of the rows, which differ from those it was
    // made for only in the categories at `positions`.
    void recategorize(const QList<Row> &rows, const QList<qsizetype> &positions, quint64 generation);

    // Where the text of each row's id lies: the rows of an edit's ids are found among these
    // addresses (ids taken from the rows share their text) without reading 100,000 ids.
    const QList<const QChar *> &idAddresses() const { return m_idAddresses; }
    // Whether no two rows have the same id text. A file edited by hand can hold two: then a row
    // found by its id's address may not be the only one with that id.
    bool idsUnique() const { return m_idsUnique; }

    bool isFor(quint64 generation) const { return m_made && m_generation == generation; }
    bool matches(const SearchMatcher &matcher, qsizetype row, const Decimal &amount) const
    {
        const qsizetype category = m_categoryOf.at(row);
        return matcher.matches(m_texts.at(row), m_pairs.at(row), m_categories.at(category),
                               m_categoryPairs.at(category), amount);
    }

private:
    // What a text was made from. Holding the strings keeps them alive, so a string of a
    // later transaction at the same address is the same string.
    struct Source
    {
        QString type;
        QString merchant;
        QStringList details;
        bool sameAs(const Transaction &t) const;
    };

    bool m_made = false;
    quint64 m_generation = 0;
    QList<Source> m_sources;
    QStringList m_texts;
    QList<SearchMatcher::Pairs> m_pairs;
    QStringList m_categories;
    QList<SearchMatcher::Pairs> m_categoryPairs;
    QList<qsizetype> m_categoryOf;
    QList<const QChar *> m_idAddresses;
    bool m_idsUnique = false;
};

} // namespace bw
