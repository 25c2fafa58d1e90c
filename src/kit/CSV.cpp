#include "CSV.h"

#include "CsvText.h"

#include <limits>

namespace bw::CSV {

namespace {

template<typename Char>
bool hasByteOrderMark(std::basic_string_view<Char> text)
{
    if constexpr (sizeof(Char) == 1)
        return text.starts_with("\xEF\xBB\xBF");
    else
        return !text.empty() && text.front() == u'\xFEFF';
}

// Whether a unit ends a field or changes quoting. Every such unit lies at or below the comma,
// so most units of a cell take one comparison.
template<typename Char>
inline bool isSpecial(Char c)
{
    return std::make_unsigned_t<Char>(c) <= u','
        && (c == Char(',') || c == Char('"') || c == Char('\n') || c == Char('\r'));
}

template<typename Char>
QList<QStringList> splitFirstRows(std::basic_string_view<Char> text, qsizetype maxRows)
{
    QList<QStringList> rows;
    if (maxRows <= 0)
        return rows;
    RowReader<Char> reader(text);
    while (rows.size() < maxRows && reader.next()) {
        QStringList row;
        row.reserve(reader.size());
        for (const auto &field : reader.fields())
            row.append(toQString(field));
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace

QList<QStringList> parse(QStringView text)
{
    return parseFirstRows(text, std::numeric_limits<qsizetype>::max());
}

QList<QStringList> parseFirstRows(QStringView text, qsizetype maxRows)
{
    return splitFirstRows(std::u16string_view(text.utf16(), size_t(text.size())), maxRows);
}

QList<QStringList> parseFirstRows(std::string_view text, qsizetype maxRows)
{
    return splitFirstRows(text, maxRows);
}

template<typename Char>
RowReader<Char>::RowReader(View text, qsizetype from)
    : m_text(text)
    , m_pos(from)
{
    if (from == 0 && hasByteOrderMark(text))
        m_pos = sizeof(Char) == 1 ? 3 : 1;
}

template<typename Char>
bool RowReader<Char>::next()
{
    const Char *t = m_text.data();
    const qsizetype n = qsizetype(m_text.size());
    qsizetype i = m_pos;
    if (i >= n)
        return false;
    m_rowStart = i;
    m_fields.clear();
    m_unquotedFields.clear();
    m_unquoted.clear();
    for (;;) {
        const qsizetype begin = i;
        View field;
        bool plain = true;
        if (i < n && t[i] == Char('"')) {
            // "text": the common quoted field, a view into the text when nothing follows the
            // closing quote but the field's end.
            const auto close = m_text.find(Char('"'), size_t(i + 1));
            const qsizetype after = qsizetype(close) + 1;
            if (close != View::npos
                && (after == n || t[after] == Char(',') || t[after] == Char('\n') || t[after] == Char('\r'))) {
                field = View(t + i + 1, size_t(after - i - 2));
                i = after;
            } else {
                plain = false;
            }
        } else {
            while (i < n && !isSpecial(t[i]))
                ++i;
            if (i < n && t[i] == Char('"'))
                plain = false;
            else
                field = View(t + begin, size_t(i - begin));
        }
        if (!plain) {
            i = unquote(begin);
            const Span &span = m_unquotedFields.back();
            m_unquotedFields.back().field = m_fields.size();
            field = View(nullptr, 0);
            if (span.size == 0)
                m_unquotedFields.pop_back();   // an empty field needs no text
        }
        m_fields.push_back(field);

        if (i >= n) {
            m_pos = n;
            // At the end of the text a row needs something in it: a last line end adds no row.
            if (m_fields.size() == 1 && m_unquotedFields.empty() && field.empty())
                return false;
            break;
        }
        const Char end = t[i++];
        if (end == Char(','))
            continue;
        if (end == Char('\r') && i < n && t[i] == Char('\n'))
            ++i;
        m_pos = i;
        break;
    }
    // The unquoted texts are all written now: their views can be made.
    for (const Span &span : m_unquotedFields)
        m_fields[span.field] = View(m_unquoted.data() + span.begin, size_t(span.size));
    ++m_index;
    return true;
}

// Takes the quotes out of the field at `begin`, unit by unit as the splitting rule says, into
// m_unquoted; gives where the field ends.
template<typename Char>
qsizetype RowReader<Char>::unquote(qsizetype begin)
{
    const Char *t = m_text.data();
    const qsizetype n = qsizetype(m_text.size());
    const qsizetype start = qsizetype(m_unquoted.size());
    bool quoting = false;
    qsizetype i = begin;
    for (; i < n; ++i) {
        const Char c = t[i];
        if (quoting) {
            if (c == Char('"')) {
                if (i + 1 < n && t[i + 1] == Char('"')) {
                    m_unquoted.push_back(Char('"'));
                    ++i;
                } else {
                    quoting = false;
                }
            } else {
                m_unquoted.push_back(c);
            }
            continue;
        }
        if (c == Char('"'))
            quoting = true;
        else if (c == Char(',') || c == Char('\r') || c == Char('\n'))
            break;
        else
            m_unquoted.push_back(c);
    }
    if (quoting)
        m_endedInQuotes = true;
    m_unquotedFields.push_back({0, start, qsizetype(m_unquoted.size()) - start});
    return i;
}

template class RowReader<char>;
template class RowReader<char16_t>;

} // namespace bw::CSV
