#pragma once

#include "Transaction.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

namespace bw {

class JsonValue;
class JsonWriter;

// One ordered keyword rule.
struct CategoryRule
{
    QUuid id;
    QString category;
    QStringList keywords;

    CategoryRule() = default;
    CategoryRule(QString category, QStringList keywords);   // a new random id
    CategoryRule(QUuid id, QString category, QStringList keywords);

    bool operator==(const CategoryRule &other) const = default;

    // {"category", "id" (upper-case UUID text), "keywords"}.
    void writeJson(JsonWriter &writer) const;
    // All three keys required; "id" must be UUID text (either case).
    static std::optional<CategoryRule> fromJson(const JsonValue &value, QString *error = nullptr);
};

size_t qHash(const CategoryRule &rule, size_t seed = 0) noexcept;

// A workspace's rules, compiled. Immutable once made; a changed rule list takes a new one.
class Categorizer
{
public:
    explicit Categorizer(QList<CategoryRule> rules);

    const QList<CategoryRule> &rules() const { return m_rules; }
    QString category(const Transaction &transaction) const;
    // The same, for a caller that already holds the transaction's search text.
    QString category(const Transaction &transaction, QStringView searchText) const;

    static const QString ownTransfer;     // "Transfers – between my accounts"
    static const QString otherTransfer;   // "Transfers – to/from others"
    static const QString income;          // "Income & Deposits"
    static const QString loans;           // "Loans & Debt Payments"
    static const QString uncategorized;   // "Uncategorized"
    static constexpr int rulesVersion = 5;

    static const QRegularExpression &shareToLoan();
    static const QSet<QString> &accidentalPrefixes();
    static const QList<CategoryRule> &defaultRules();
    static const Categorizer &defaultCategorizer();

    static QList<CategoryRule> mergeDefaults(QList<CategoryRule> rules);
    static QList<CategoryRule> markPrefixKeywords(QList<CategoryRule> rules,
                                                  const QList<Transaction> &transactions);
    static QList<Transaction> matches(const CategoryRule &rule, const QList<Transaction> &transactions);

    // A keyword's comparison form: trimmed of blanks and tabs, upper-cased, one trailing "*"
    // removed, trimmed again. Keywords of one form count as the same keyword when merging.
    static QString comparisonForm(const QString &keyword);

private:
    struct Compiled;
    QList<CategoryRule> m_rules;
    std::shared_ptr<const Compiled> m_compiled;
};

} // namespace bw
