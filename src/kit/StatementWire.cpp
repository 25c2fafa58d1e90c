#include "StatementWire.h"

#include <QDataStream>
#include <QIODevice>

namespace bw::StatementWire {

namespace {

// "BWST", then the layout's version; the statement ends with "END." so that a write cut short
// anywhere is told apart from a whole one.
constexpr quint32 magic = 0x42575354;
constexpr quint8 version = 1;
constexpr quint32 endMark = 0x454E442E;
constexpr auto streamVersion = QDataStream::Qt_6_4;
// The fewest bytes a text (its length) and a transaction (five texts, a count of details, a
// day, two amounts of at least one digit, a page and a flag) take.
constexpr qsizetype textBytes = 4;
constexpr qsizetype transactionBytes = 5 * textBytes + 4 + 8 + 2 * (textBytes + 1) + 4 + 1;

void writeText(QDataStream &out, const QString &text)
{
    out << text.toUtf8();
}

void writeAmount(QDataStream &out, const Decimal &amount)
{
    out << amount.toString().toLatin1();
}

void writeDay(QDataStream &out, const std::optional<QDate> &day)
{
    out << quint8(day.has_value());
    if (day)
        out << *day;
}

class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_bytes(QByteArray::fromRawData(bytes.data(), bytes.size())), m_in(m_bytes)
    {
        m_in.setVersion(streamVersion);
    }

    bool ok() const { return m_in.status() == QDataStream::Ok; }
    bool atEnd() const { return m_in.atEnd(); }

    template<typename T>
    T value()
    {
        T v{};
        m_in >> v;
        return v;
    }

    QString text() { return QString::fromUtf8(value<QByteArray>()); }

    // A count of items that each take at least `itemBytes` bytes: a count that the bytes
    // cannot hold is refused before it is used to reserve room.
    std::optional<quint32> count(qsizetype itemBytes)
    {
        const auto n = value<quint32>();
        if (!ok() || qsizetype(n) > m_bytes.size() / itemBytes)
            return std::nullopt;
        return n;
    }

    std::optional<QDate> day()
    {
        if (value<quint8>() == 0)
            return std::nullopt;
        return value<QDate>();
    }

    // Only the text encode() writes is taken, so that a value cannot come back other than it left.
    std::optional<Decimal> amount()
    {
        const QString text = QString::fromLatin1(value<QByteArray>());
        if (text == u"NaN")
            return Decimal::nan();
        const auto parsed = Decimal::fromString(text);
        if (!parsed || parsed->toString() != text)
            return std::nullopt;
        return parsed;
    }

    std::optional<QStringList> texts()
    {
        const auto n = count(textBytes);
        if (!n)
            return std::nullopt;
        QStringList list;
        list.reserve(*n);
        for (quint32 i = 0; i < *n && ok(); ++i)
            list.append(text());
        return list;
    }

private:
    QByteArray m_bytes;
    QDataStream m_in;
};

std::optional<Transaction> readTransaction(Reader &in)
{
    Transaction t;
    t.id = in.text();
    t.date = in.value<QDate>();
    const auto amount = in.amount();
    const auto balance = in.amount();
    if (!amount || !balance)
        return std::nullopt;
    t.amount = *amount;
    t.balance = *balance;
    t.account = in.text();
    t.type = in.text();
    const auto details = in.texts();
    if (!details)
        return std::nullopt;
    t.details = *details;
    t.merchant = in.text();
    t.sourceFile = in.text();
    t.page = in.value<qint32>();
    if (in.value<quint8>() != 0)
        t.institution = in.text();
    if (!in.ok())
        return std::nullopt;
    return t;
}

} // namespace

QByteArray encode(const ParsedStatement &statement)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << magic << version;
    writeText(out, statement.fileName);
    writeDay(out, statement.periodStart);
    writeDay(out, statement.periodEnd);
    out << quint32(statement.warnings.size());
    for (const QString &warning : statement.warnings)
        writeText(out, warning);
    out << quint32(statement.transactions.size());
    for (const Transaction &t : statement.transactions) {
        writeText(out, t.id);
        out << t.date;
        writeAmount(out, t.amount);
        writeAmount(out, t.balance);
        writeText(out, t.account);
        writeText(out, t.type);
        out << quint32(t.details.size());
        for (const QString &detail : t.details)
            writeText(out, detail);
        writeText(out, t.merchant);
        writeText(out, t.sourceFile);
        out << qint32(t.page) << quint8(t.institution.has_value());
        if (t.institution)
            writeText(out, *t.institution);
    }
    out << endMark;
    return bytes;
}

std::optional<ParsedStatement> decode(QByteArrayView bytes)
{
    Reader in(bytes);
    if (in.value<quint32>() != magic || in.value<quint8>() != version || !in.ok())
        return std::nullopt;
    ParsedStatement statement;
    statement.fileName = in.text();
    statement.periodStart = in.day();
    statement.periodEnd = in.day();
    const auto warnings = in.texts();
    if (!warnings)
        return std::nullopt;
    statement.warnings = *warnings;
    const auto transactions = in.count(transactionBytes);
    if (!transactions)
        return std::nullopt;
    statement.transactions.reserve(*transactions);
    for (quint32 i = 0; i < *transactions; ++i) {
        auto t = readTransaction(in);
        if (!t)
            return std::nullopt;
        statement.transactions.append(std::move(*t));
    }
    if (in.value<quint32>() != endMark || !in.ok() || !in.atEnd())
        return std::nullopt;
    return statement;
}

} // namespace bw::StatementWire
