#pragma once

// Small helpers shared by the statement reader tests: readable failure output for Qt types,
// exact decimals from text, fixture files in a temporary folder, and checks of what was read.

#include "kit/Decimal.h"
#include "kit/Transaction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <span>

[[maybe_unused]] static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

[[maybe_unused]] static void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", " : "") << '"' << list.at(i).toStdString() << '"';
    *os << ']';
}

[[maybe_unused]] static void PrintTo(const QDate &date, std::ostream *os)
{
    *os << date.toString(Qt::ISODate).toStdString();
}

namespace bw {
[[maybe_unused]] static void PrintTo(const Decimal &value, std::ostream *os)
{
    *os << value.toString().toStdString();
}
} // namespace bw

namespace testsupport {

inline bw::Decimal dec(const char *text)
{
    const auto value = bw::Decimal::fromString(QString::fromLatin1(text));
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(bw::Decimal());
}

// Writes the bytes to a file in the folder and gives its path.
inline QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

// The merchant of every transaction, in order.
inline QStringList merchants(const bw::ParsedStatement &statement)
{
    QStringList out;
    for (const bw::Transaction &t : statement.transactions)
        out.append(t.merchant);
    return out;
}

// Every field of two statements alike, amounts by their exact text (so that "NaN" matches
// "NaN", which never equals itself as a number).
inline void expectSameStatement(const bw::ParsedStatement &actual, const bw::ParsedStatement &expected)
{
    EXPECT_EQ(actual.fileName, expected.fileName);
    EXPECT_EQ(actual.periodStart, expected.periodStart);
    EXPECT_EQ(actual.periodEnd, expected.periodEnd);
    EXPECT_EQ(actual.warnings, expected.warnings);
    ASSERT_EQ(actual.transactions.size(), expected.transactions.size());
    for (qsizetype i = 0; i < actual.transactions.size(); ++i) {
        const bw::Transaction &a = actual.transactions[i];
        const bw::Transaction &e = expected.transactions[i];
        EXPECT_EQ(a.id, e.id) << i;
        EXPECT_EQ(a.date, e.date) << i;
        EXPECT_EQ(a.amount.toString(), e.amount.toString()) << i;
        EXPECT_EQ(a.balance.toString(), e.balance.toString()) << i;
        EXPECT_EQ(a.account, e.account) << i;
        EXPECT_EQ(a.type, e.type) << i;
        EXPECT_EQ(a.details, e.details) << i;
        EXPECT_EQ(a.merchant, e.merchant) << i;
        EXPECT_EQ(a.sourceFile, e.sourceFile) << i;
        EXPECT_EQ(a.page, e.page) << i;
        EXPECT_EQ(a.institution, e.institution) << i;
    }
}

// An amount as printed and the number it reads as; nullptr where it reads as no amount.
struct AmountCase
{
    QString text;
    const char *expected;
};

template<typename Read>
void expectAmounts(Read read, std::span<const AmountCase> cases)
{
    for (const AmountCase &c : cases) {
        const std::optional<bw::Decimal> value = read(c.text);
        if (c.expected) {
            ASSERT_TRUE(value) << c.text.toStdString();
            EXPECT_EQ(value->toString(), QString::fromLatin1(c.expected)) << c.text.toStdString();
        } else {
            EXPECT_FALSE(value) << c.text.toStdString();
        }
    }
}

} // namespace testsupport
