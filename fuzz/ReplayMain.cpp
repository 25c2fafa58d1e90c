// The fuzz targets built without libFuzzer: every file named on the command line, and every file
// under every folder named there, is given to LLVMFuzzerTestOneInput once, in name order. The
// seed corpus and the kept crash reproducers run this way in the normal test suite, so a crash
// once fixed stays fixed. A folder that does not exist counts as empty; finding no input at all
// is a failure, so that a mistyped path cannot pass unnoticed.

#include "FuzzCheck.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(arg);
        if (info.isFile()) {
            files.append(arg);
        } else if (info.isDir()) {
            QStringList found;
            QDirIterator it(arg, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                found.append(it.next());
            found.sort();
            files += found;
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "no input found\n");
        return 1;
    }
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray data = file.readAll();
        std::fprintf(stderr, "%s\n", qPrintable(path));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    }
    std::fprintf(stderr, "%lld inputs, no failure\n", static_cast<long long>(files.size()));
    return 0;
}
