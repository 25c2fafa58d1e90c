#pragma once

#include "Transaction.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>

namespace bw {

// Decodes a transaction record from its JSON events: each key, each value, each object or list
// opened and closed, in the order the text holds them. Every reader of a saved transaction goes
// through here, whether it walks a parsed tree (Transaction::fromJson) or takes a parser's events
// as they come (the workspace file reader), so a field is decoded, and a record refused, in one
// place: the same keys required, the same kinds of value accepted, the last of duplicate keys
// winning, and the reason given for the first field (in the order id, amount, balance, account,
// type, merchant, sourceFile, date, details, page, institution) that is wrong or missing.
//
// One decoder reads any number of records in turn (begin() ... finish()), sharing the texts
// that repeat from one record to the next.
class TransactionDecoder
{
public:
    TransactionDecoder();
    ~TransactionDecoder();
    TransactionDecoder(const TransactionDecoder &) = delete;
    TransactionDecoder &operator=(const TransactionDecoder &) = delete;

    // At the record's opening brace.
    void begin();
    // A key of the record, or of anything it holds: its UTF-8 bytes.
    void key(const char *utf8, size_t length);
    // A string value as the parser hands it over: UTF-8 bytes.
    void string(const char *utf8, size_t length);
    // A string value already made.
    void string(const QString &text);
    // A number value: its exact text.
    void number(const char *text, size_t length);
    void null();
    void boolean();
    // A nested object or list inside the record, and its end.
    void startContainer(bool isArray);
    void endContainer();
    // At the record's closing brace: the transaction, or nothing and why.
    std::optional<Transaction> finish(QString *failure);

private:
    enum class Field { Id, Amount, Balance, Account, Type, Merchant, SourceFile, Date, Details, Page, Institution, Unknown };

    static unsigned bit(Field f) { return 1u << unsigned(f); }
    static Field fieldOf(const char *key, size_t length);
    static QString nameOf(Field field);

    bool takesText() const;
    void text(QString text);
    void seen();
    void wrongKind();
    void wrongDetail();
    QString wrongKindMessage(Field field) const;
    QString shared(const char *utf8, size_t length);

    Transaction m_t;
    QStringList m_details;
    // Accounts, types, source files, institutions, merchants and detail lines repeat across a
    // workspace's records: a text seen lately is shared instead of allocated again, which also
    // keeps a loaded workspace smaller. A small direct-mapped table of ASCII texts is enough;
    // made when first needed, and on the heap: pool threads may have small stacks.
    std::unique_ptr<QString[]> m_recent;
    unsigned m_seen = 0;
    unsigned m_wrong = 0;   // keys whose last value so far is of the wrong kind
    Field m_field = Field::Unknown;
    int m_skipDepth = 0;
    bool m_inDetails = false;
    bool m_detailsWrong = false;
    bool m_detailsNotAList = false;   // what was wrong with the last "details" held against the record
};

} // namespace bw
