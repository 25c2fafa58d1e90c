#pragma once

#include "app/window/ViewMode.h"

#include "store/LaunchOptions.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <optional>

namespace bw {

// The launch options of one start, as a second start on the same data folder hands them to the
// process that already runs there. Everything the first process needs travels resolved: import
// paths are absolute, made so against the working folder of the start that was given them.
struct LaunchRequest
{
    LaunchOptions options;
    // "--view", when it names a mode.
    std::optional<ViewMode> view;

    bool operator==(const LaunchRequest &other) const = default;

    static LaunchRequest fromArguments(const QStringList &arguments, const QDir &workingFolder = QDir::current());

    // The message body: a small JSON object.
    QByteArray encode() const;
    // The request a body describes; nothing for anything that is not exactly such a body (the
    // sender may be any local program of the same user, so nothing in it is trusted).
    static std::optional<LaunchRequest> decode(const QByteArray &body);
};

// Messages on the local connection are a 4-byte big-endian length and that many bytes.
namespace LaunchFrame {

// Far above any command line the system accepts, far below memory worth worrying about.
inline constexpr qsizetype maxBody = 4 * 1024 * 1024;

QByteArray frame(const QByteArray &body);

// Collects the bytes of one message as they arrive.
class Reader
{
public:
    enum class Status { Incomplete, Complete, Invalid };

    // Adds bytes; Invalid once a length is out of range or bytes follow the message.
    Status add(const QByteArray &bytes);
    Status status() const { return m_status; }
    // The body, once Complete.
    const QByteArray &body() const { return m_body; }

private:
    QByteArray m_buffer;
    QByteArray m_body;
    Status m_status = Status::Incomplete;
};

} // namespace LaunchFrame

} // namespace bw
