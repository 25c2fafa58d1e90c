#pragma once

#include <QString>

#include <cstring>

namespace bw {

// A quick 64-bit fingerprint of a transaction id, for telling whether the list of rows a view
// shows has changed without copying the ids. Ids are short ASCII texts, so this reads them
// eight bytes at a time with one multiply per step; Qt's own string hash, seeded and built
// to resist chosen collisions, costs several times as much over 100,000 ids and buys nothing
// here: a collision can only make a view repaint a row where it would have re-inserted it.
inline size_t idKey(const QString &id)
{
    constexpr quint64 multiplier = 0x9E3779B97F4A7C15ull;
    const char *bytes = reinterpret_cast<const char *>(id.constData());
    size_t left = size_t(id.size()) * sizeof(QChar);
    quint64 h = left * multiplier;
    while (left >= 8) {
        quint64 chunk;
        std::memcpy(&chunk, bytes, 8);
        h = (h ^ chunk) * multiplier;
        h ^= h >> 29;
        bytes += 8;
        left -= 8;
    }
    if (left > 0) {
        quint64 chunk = 0;
        std::memcpy(&chunk, bytes, left);
        h = (h ^ chunk) * multiplier;
        h ^= h >> 29;
    }
    return size_t(h);
}

} // namespace bw
