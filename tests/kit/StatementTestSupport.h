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
