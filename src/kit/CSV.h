#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace bw::CSV {

// Splits the whole text of a CSV file into rows of fields, exactly as they stand between the
// separators. A double quote anywhere toggles quoting; CR, LF and CR LF each end a row; a
// leading byte-order mark is skipped; a final line end adds no empty row. Never fails.
QList<QStringList> parse(QStringView text);

// The first `maxRows` rows of parse(text), without splitting the rest of the text: what a
// look at a file's heading needs of a file of millions of rows.
QList<QStringList> parseFirstRows(QStringView text, qsizetype maxRows);
// The same for UTF-8 text.
QList<QStringList> parseFirstRows(std::string_view text, qsizetype maxRows);

// The splitting of parse(), one row at a time, with every field a view into the text: what a
// reader of a large file uses, so that a cell costs nothing until it is kept. `Char` is char
// for UTF-8 text and char16_t for UTF-16 text; every separator is ASCII, so both split alike.
//
// A field that the quotes leave as one piece of the text ("abc", or abc) is a view into the
// text itself and stays valid as long as the text; a field that needs its quotes taken out
// ("a ""b""", or a"b"c) is a view into the reader's own buffer and stays valid only until the
// next call of next().
template<typename Char>
class RowReader
{
public:
    using View = std::basic_string_view<Char>;

    // Reads from `from` on, which must be where a row begins (0, or a rowStart() given before):
    // a row never begins inside quotes. A byte-order mark is skipped at 0 only.
    explicit RowReader(View text, qsizetype from = 0);

    // Moves to the next row; false once the text is used up.
    bool next();

    // The fields of the current row, and one field; a column the row does not have is empty.
    const std::vector<View> &fields() const { return m_fields; }
    qsizetype size() const { return qsizetype(m_fields.size()); }
    View field(qsizetype column) const
    {
        return column >= 0 && column < size() ? m_fields[size_t(column)] : View();
    }

    // 0-based index of the current row among the rows read by this reader.
    qsizetype index() const { return m_index; }
    // Where the current row begins in the text, and where the next one does.
    qsizetype rowStart() const { return m_rowStart; }
    qsizetype nextRowStart() const { return m_pos; }
    // Rows read so far (all of them once next() gave false).
    qsizetype count() const { return m_index + 1; }
    // Once next() gave false: whether the text ended inside quotes, so that one quote that
    // never closed took the rest of the text into its field.
    bool endedInQuotes() const { return m_endedInQuotes; }

private:
    // A field whose quotes were taken out: its text in m_unquoted.
    struct Span
    {
        size_t field;
        qsizetype begin;
        qsizetype size;
    };

    qsizetype unquote(qsizetype begin);

    View m_text;
    qsizetype m_pos = 0;
    qsizetype m_index = -1;
    qsizetype m_rowStart = 0;
    bool m_endedInQuotes = false;
    std::vector<View> m_fields;
    std::vector<Span> m_unquotedFields;
    std::basic_string<Char> m_unquoted;
};

extern template class RowReader<char>;
extern template class RowReader<char16_t>;

} // namespace bw::CSV
