#pragma once

#include "Transaction.h"

#include <QString>

#include <chrono>
#include <memory>

class QProcess;

namespace bw {

// How PDF statements are read: in a helper process (the program "brindlewick-pdf-reader",
// beside the application), so that a PDF which would take all the memory there is, never
// finish, or crash poppler costs its own reading only. Every file is read by a process of its
// own, forked by the helper (see PdfReaderHelper), which has an address-space limit, writes no
// core file, is killed when it takes longer than the time limit, and dies with the application.
//
// A value type; read() keeps no state and may run on several threads at once.
struct PdfReaderProcess
{
    // The helper program. Empty: defaultProgram().
    QString program;
    // The address space of each reading in bytes. 0: standardMemoryLimit().
    qint64 memoryLimit = 0;
    // How long one file's reading may take.
    std::chrono::milliseconds timeLimit = std::chrono::seconds(60);

    // What readPdfStatement(path) gives, read in a helper started for this file alone. When the
    // helper cannot give it, the statement holds nothing but a warning saying why.
    ParsedStatement read(const QString &path) const;

    // The helper beside the running program.
    static QString defaultProgram();
    // 1 GiB, or a quarter of the machine's memory when that is less.
    static qint64 standardMemoryLimit();
};

// A helper started for a batch of files: starting one costs about as much as reading a small
// statement (it loads Qt and poppler), so a batch starts it once and each file's reading is a
// fork of it. read() is safe to call from any number of threads at once; each call has a
// process of its own. Destroying the session ends the helper.
class PdfReaderSession
{
public:
    explicit PdfReaderSession(PdfReaderProcess settings);
    ~PdfReaderSession();
    PdfReaderSession(const PdfReaderSession &) = delete;
    PdfReaderSession &operator=(const PdfReaderSession &) = delete;

    ParsedStatement read(const QString &path) const;

private:
    PdfReaderProcess m_settings;
    std::unique_ptr<QProcess> m_helper;
    int m_socket = -1;
};

} // namespace bw
