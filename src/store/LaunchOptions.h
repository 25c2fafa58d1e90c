#pragma once

#include "kit/BankCSVParser.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

// The command-line options the store applies at start.
struct LaunchOptions
{
    // "--workspace NAME": the workspace to switch to, or to create when no name matches.
    std::optional<QString> workspace;
    // "--reread": read every statement of the workspace again.
    bool reread = false;
    // "--import PATH…": the arguments after it up to the next one that begins with "--",
    // made absolute against the working folder. Present but empty when "--import" is directly
    // followed by another option; absent when "--import" is missing or the last argument.
    std::optional<QStringList> importPaths;
    // "--institution NAME" with "--account NAME" (account "Checking" when missing): the label
    // of the bank exports of that import that need one.
    std::optional<BankCSVLabel> label;

    bool operator==(const LaunchOptions &other) const = default;

    // Each option is read at its first occurrence; the value of one that takes a value is the
    // argument right after it, whatever it looks like.
    static LaunchOptions parse(const QStringList &arguments, const QDir &workingFolder = QDir::current());
};

} // namespace bw
