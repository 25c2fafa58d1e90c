#pragma once

// Keys numbered in order of first sight: the row passes that group rows by a text (reports,
// the category figures, the merchant and month summaries) find each row's group here.

#include <QHash>
#include <QList>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace bw {

// Keys numbered in order of first sight, found by their hash.
template<typename Key>
class HashedKeyIndex
{
public:
    const QList<Key> &keys() const { return m_keys; }
    // The key's number; a new key takes the next one.
    qsizetype index(const Key &key)
    {
        auto it = m_indexOf.constFind(key);
        if (it == m_indexOf.constEnd()) {
            it = m_indexOf.insert(key, m_keys.size());
            m_keys.append(key);
        }
        return *it;
    }

private:
    QHash<Key, qsizetype> m_indexOf;
    QList<Key> m_keys;
};

// Keys numbered in order of first sight.
template<typename Key>
class KeyIndex : public HashedKeyIndex<Key>
{
};

// Texts numbered in order of first sight. Rows share the text of a category or merchant key
// (the store hands out one string per key), so a text's address finds its number without
// hashing and comparing its characters; equal addresses and sizes are the same characters.
// The addresses go in a table open by address, half full at most; an address not in it takes
// the hash of the text.
template<>
class KeyIndex<QStringView>
{
public:
    const QList<QStringView> &keys() const { return m_byText.keys(); }
    qsizetype index(QStringView key)
    {
        // Rows that each have their own copy of a text gain nothing from the addresses: once
        // known texts come at new addresses more often than at known ones, they are left out.
        if (m_textsOnly)
            return m_byText.index(key);
        if (2 * (m_seenCount + 1) > m_seen.size())
            growSeen();
        const size_t mask = m_seen.size() - 1;
        for (size_t slot = slotOf(key.data(), mask);; slot = (slot + 1) & mask) {
            Seen &seen = m_seen[slot];
            if (seen.data == key.data() && seen.size == key.size()) {
                ++m_knownAddresses;
                return seen.index;
            }
            if (seen.size < 0) {
                const qsizetype known = m_byText.keys().size();
                const qsizetype index = m_byText.index(key);
                if (index < known && ++m_newAddresses > m_knownAddresses + 512) {
                    m_textsOnly = true;
                    std::vector<Seen>().swap(m_seen);
                    return index;
                }
                seen = {key.data(), key.size(), index};
                ++m_seenCount;
                return index;
            }
        }
    }

private:
    struct Seen
    {
        const QChar *data = nullptr;
        qsizetype size = -1;   // an empty slot: no text has a negative size
        qsizetype index = 0;
    };

    static size_t slotOf(const QChar *data, size_t mask)
    {
        return size_t(((quint64(quintptr(data)) >> 3) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }

    void growSeen()
    {
        std::vector<Seen> old(std::max<size_t>(256, 2 * m_seen.size()));
        old.swap(m_seen);
        const size_t mask = m_seen.size() - 1;
        for (const Seen &seen : old) {
            if (seen.size < 0)
                continue;
            size_t slot = slotOf(seen.data, mask);
            while (m_seen[slot].size >= 0)
                slot = (slot + 1) & mask;
            m_seen[slot] = seen;
        }
    }

    std::vector<Seen> m_seen;
    size_t m_seenCount = 0;
    qsizetype m_knownAddresses = 0;   // lookups found by address
    qsizetype m_newAddresses = 0;     // known texts at an address not seen before
    bool m_textsOnly = false;
    HashedKeyIndex<QStringView> m_byText;
};

} // namespace bw
