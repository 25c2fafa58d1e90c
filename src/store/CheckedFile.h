#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace bw {

// Whether text can be read as a workspace file at all: UTF-8 without a zero byte. False with
// the reason in *error.
bool isLoadableText(QByteArrayView bytes, QString *error);

// The bytes of the file at `path`, checked as isLoadableText() does; a file that cannot be
// opened or read fails with the system's reason.
std::optional<QByteArray> readCheckedFile(const QString &path, QString *error);

} // namespace bw
