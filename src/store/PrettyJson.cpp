/*
 * Lays out compact JSON over indented lines in a single scan that tracks only the nesting depth
 * and does not check the syntax. The same scan runs twice, first counting bytes and then writing
 * them, so both runs must take the same branches.
 */
#include "PrettyJson.h"

#include <algorithm>
#include <cstring>

namespace bw {

QByteArray prettyPrintedJson(const QByteArray &compact)
{
    const char *in = compact.constData();
    const qsizetype size = compact.size();

    // One pass to size the result, one to fill it: the workspace files run to tens of
    // megabytes and growing a buffer byte by byte would dominate saving.
    const auto run = [&](char *out) -> qsizetype {
        qsizetype o = 0;
        int depth = 0;
        const auto put = [&](char c) {
            if (out)
                out[o] = c;
            ++o;
        };
        const auto newline = [&] {
            put('\n');
            for (int i = 0; i < depth; ++i) {
                put(' ');
                put(' ');
            }
        };
        for (qsizetype i = 0; i < size; ++i) {
            const char c = in[i];
            switch (c) {
            case '"': {
                // Copy the whole string, escapes included, in one go.
                qsizetype j = i + 1;
                // A backslash takes the next byte with it, so an escaped quote does not end the
                // string.
                while (j < size && in[j] != '"')
                    j += in[j] == '\\' ? 2 : 1;
                // An unterminated string can leave j at or past the end; the limit keeps the copy
                // inside the input. For a closed "a" at i = 0, j is 2 and len is 3.
                const qsizetype len = std::min(j, size - 1) - i + 1;
                if (out)
                    memcpy(out + o, in + i, size_t(len));
                o += len;
                i += len - 1;
                break;
            }
            case '{':
            case '[':
                put(c);
                if (i + 1 < size && (in[i + 1] == '}' || in[i + 1] == ']')) {
                    put(in[++i]);
                } else {
                    ++depth;
                    newline();
                }
                break;
            case '}':
            case ']':
                // Lowered before the line break, so the bracket lines up with the line that opened
                // it.
                --depth;
                newline();
                put(c);
                break;
            case ',':
                put(c);
                newline();
                break;
            case ':':
                put(':');
                put(' ');
                break;
            default:
                put(c);
                break;
            }
        }
        put('\n');
        return o;
    };

    // The bytes can start uninitialized because the second run writes every one: {"a":1} takes 13,
    // final newline included.
    QByteArray result(run(nullptr), Qt::Uninitialized);
    run(result.data());
    return result;
}

} // namespace bw
