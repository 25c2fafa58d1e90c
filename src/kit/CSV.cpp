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
    return std::make_unsigned_t<Char>(c) <= u',' && (c == Char(',') || c == Char('"') || c == Char('\n') || c == Char('\r'));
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
    const qsizetype n = qsizetype(m_text.size());
    if (m_pos >= n)
        return false;
    m_rowStart = m_pos;
    m_spans.clear();
    m_unquoted.clear();
    for (;;) {
        Span span{};
        const FieldEnd end = readField(span);
        m_spans.push_back(span);
        if (end == FieldEnd::Comma)
            continue;
        // At the end of the text a row needs something in it: a last line end adds no row.
        if (end == FieldEnd::TextEnd && span.size == 0 && m_spans.size() == 1)
            return false;
        break;
    }
    m_fields.clear();
    m_fields.reserve(m_spans.size());
    for (const Span &span : m_spans) {
        const Char *base = span.unquoted ? m_unquoted.data() : m_text.data();
        m_fields.emplace_back(base + span.begin, size_t(span.size));
    }
    ++m_index;
    return true;
}

// Reads one field from m_pos, leaves m_pos after what ended it and tells what that was.
template<typename Char>
typename RowReader<Char>::FieldEnd RowReader<Char>::readField(Span &span)
{
    const Char *t = m_text.data();
    const qsizetype n = qsizetype(m_text.size());
    const qsizetype begin = m_pos;
    qsizetype i = begin;

    bool plain = true;
    if (i < n && t[i] == Char('"')) {
        // "text": the common quoted field, a view into the text when nothing follows the
        // closing quote but the field's end.
        const auto close = m_text.find(Char('"'), size_t(i + 1));
        const qsizetype after = qsizetype(close) + 1;
        if (close != View::npos
            && (after == n || t[after] == Char(',') || t[after] == Char('\n') || t[after] == Char('\r'))) {
            span = {i + 1, after - i - 2, false};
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
            span = {begin, i - begin, false};
    }
    if (!plain) {
        // Quotes inside the field: take them out into the reader's buffer, one unit at a time
        // as the splitting rule says.
        const qsizetype start = qsizetype(m_unquoted.size());
        bool quoting = false;
        for (i = begin; i < n; ++i) {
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
        span = {start, qsizetype(m_unquoted.size()) - start, true};
    }

    if (i >= n) {
        m_pos = n;
        return FieldEnd::TextEnd;
    }
    m_pos = i + 1;
    if (t[i] == Char(','))
        return FieldEnd::Comma;
    if (t[i] == Char('\r') && m_pos < n && t[m_pos] == Char('\n'))
        ++m_pos;
    return FieldEnd::LineEnd;
}

template class RowReader<char>;
template class RowReader<char16_t>;

} // namespace bw::CSV
