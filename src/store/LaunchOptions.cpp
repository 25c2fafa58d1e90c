#include "LaunchOptions.h"

namespace bw {

namespace {

// The argument after the first occurrence of the option; nothing when the option is missing or
// the last argument.
std::optional<QString> valueOf(const QStringList &arguments, QLatin1StringView option)
{
    const qsizetype at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments[at + 1];
}

} // namespace

LaunchOptions LaunchOptions::parse(const QStringList &arguments, const QDir &workingFolder)
{
    LaunchOptions options;
    options.workspace = valueOf(arguments, QLatin1StringView("--workspace"));
    options.reread = arguments.contains(QLatin1StringView("--reread"));

    const qsizetype import = arguments.indexOf(QLatin1StringView("--import"));
    if (import >= 0 && import + 1 < arguments.size()) {
        QStringList paths;
        for (qsizetype i = import + 1; i < arguments.size() && !arguments[i].startsWith(QLatin1StringView("--")); ++i) {
            // An empty argument would name the working folder itself and import all of it.
            if (!arguments[i].isEmpty())
                paths.append(workingFolder.absoluteFilePath(arguments[i]));
        }
        options.importPaths = paths;
    }

    if (const auto institution = valueOf(arguments, QLatin1StringView("--institution"))) {
        options.label = BankCSVLabel{*institution, valueOf(arguments, QLatin1StringView("--account"))
                                                       .value_or(QStringLiteral("Checking"))};
    }
    return options;
}

} // namespace bw
