#pragma once

#include <QRegularExpression>
#include <QString>


namespace bw {

// Patterns here follow ICU: \d \s \w \b are Unicode-aware. Build each once (a function-local
// static) and reuse it; QRegularExpression is safe to match from several threads.
//
// A pattern whose "." or "$" must stop at any line end (CR, LF, U+2028, ...), as in ICU,
// starts with "(*ANY)".
QRegularExpression makeRegex(const QString &pattern,
                             QRegularExpression::PatternOptions extra = QRegularExpression::NoPatternOption);

} // namespace bw
