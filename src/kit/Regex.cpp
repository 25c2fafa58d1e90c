#include "Regex.h"

namespace bw {

QRegularExpression makeRegex(const QString &pattern, QRegularExpression::PatternOptions extra)
{
    QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption | extra);
    // Patterns are constants of the program: compile now rather than on the first match, so
    // that the object is only read afterwards, from any thread.
    re.optimize();
    Q_ASSERT_X(re.isValid(), "makeRegex", qPrintable(re.errorString() + u": "_qs + pattern));
    return re;
}

} // namespace bw
